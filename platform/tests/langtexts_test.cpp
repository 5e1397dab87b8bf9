/*
 * Tests the numbered texts of the user interface: built-in defaults apply until a text is set, and
 * unknown numbers give an empty string. ScopedLangTexts gives a test its own set and brings the
 * process-wide one back afterwards.
 */
#include "platform/langtexts.h"

#include <gtest/gtest.h>

using namespace LangTexts;

TEST(LangTexts, BuiltInDefaultsBeforeAnyFile)
{
    ScopedLangTexts scope;
    struct Case { int number; const char* text; };
    const Case cases[] = {
        {5005, "Error"},
        {5010, "File does not exist:"},
        {5032, "The file is in use by another program."},   // busy box heading before any file
        {94, "..."},
        {5098, "FAQ && Support: %s"},
        {6010, "Mixed"},
        {3416, "B"},    // flat-spelled B root: the bare letter, never "Bbb"
        {3534, "sol"},
        {4455, "Quarter"},
        {3583, "1 1/2"},
        {4520, ""},     // no built-in default
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangText(c.number), c.text) << c.number;
    EXPECT_TRUE(LangText(5099).ends_with("/support/"));
}

TEST(LangTexts, LaterTextReplacesAndOthersKeepTheirs)
{
    ScopedLangTexts scope;
    const std::string& error = LangText(5005);
    SetLangText(5005, "Fehler");
    // An empty text is no obstacle to a later one for the same number.
    SetLangText(12, "");
    SetLangText(12, "zwölf");
    EXPECT_EQ(error, "Fehler");   // a held reference sees the new text
    EXPECT_EQ(LangText(12), "zwölf");
    EXPECT_EQ(LangText(5010), "File does not exist:");
    // Reset() returns 5005 to its default and empties 12, which has none.
    scope.Texts().Reset();
    EXPECT_EQ(LangText(5005), "Error");
    EXPECT_EQ(LangText(12), "");
}

TEST(LangTexts, ScopeRestoresTheProcessTexts)
{
    SetLangText(777001, "outer");
    {
        ScopedLangTexts scope;
        EXPECT_EQ(LangText(777001), "");
        SetLangText(777001, "inner");
    }
    EXPECT_EQ(LangText(777001), "outer");
    // Blanks the entry again, since this one was set in the process-wide texts.
    SetLangText(777001, "");
}
