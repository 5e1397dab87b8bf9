/*
 * Checks the language-file reader from three sides: the conversion of a single key, the split of a
 * whole text into entries, and the line reader that also reports keys it could not convert. Most
 * cases are rows of input and expected result, so a new rule usually means a new row. The last
 * test passes awkward inputs to the shared fuzz entry, which parses, writes out and parses again.
 */
#include "shell/langfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/tests/langfile_fuzz.h"

using LangFile::ParseLanguageKey;
using LangFile::ParseLanguageText;
using LangFile::tLangEntry;

namespace {

// The expected entries are in file order, and the name is printed when the row fails.
struct FileCase {
    const char* name;
    std::string bytes;
    std::vector<tLangEntry> expected;
};

TEST(LangFile, EntryRules)
{
    // The key is what stands before the first equals sign: leading blanks are dropped, but a blank
    // after the digits spoils it. The byte-order mark is a separate literal because a hex escape
    // would otherwise swallow the digits that follow. The smallest key is written as a subtraction
    // since 2147483648 does not fit a 32-bit int.
    const FileCase cases[] = {
        {"plain", "12=Open", {{12, "Open"}}},
        {"leading blanks before the key", "   12=Open", {{12, "Open"}}},
        {"leading tab before the key", "\t12=Open", {{12, "Open"}}},
        {"blank before the equals sign", "12 =Open", {}},
        {"semicolon in column 1", ";12=Open", {}},
        {"semicolon after a blank", " ;12=Open", {}},
        {"empty text", "12=", {{12, ""}}},
        {"second equals sign kept", "12=a=b", {{12, "a=b"}}},
        {"blanks of the text kept", "12=  a b  ", {{12, "  a b  "}}},
        {"no equals sign", "12 Open", {}},
        {"empty key", "=Open", {}},
        {"byte-order mark spoils line 1", "\xEF\xBB\xBF" "12=Open\n13=Save", {{13, "Save"}}},
        {"byte-order mark before a comment", "\xEF\xBB\xBF; English\n12=Open", {{12, "Open"}}},
        {"duplicate ids both reported in order", "12=a\n12=b", {{12, "a"}, {12, "b"}}},
        {"hex with dollar", "$1F=x", {{31, "x"}}},
        {"hex with 0x", "0x1f=x", {{31, "x"}}},
        {"largest key", "2147483647=x", {{2147483647, "x"}}},
        {"key too large skipped", "2147483648=x\n5=y", {{5, "y"}}},
        {"negative key", "-2147483648=x", {{-2147483647 - 1, "x"}}},
        {"trailing blank after the digits", "12 =x\n12\t=y", {}},
        {"signs", "+7=a\n-7=b", {{7, "a"}, {-7, "b"}}},
        {"text with further markup kept", "5=<link>%s</link><br>", {{5, "<link>%s</link><br>"}}},
    };
    for (const FileCase& c : cases)
        EXPECT_EQ(ParseLanguageText(c.bytes), c.expected) << c.name;
}

TEST(LangFile, LineEnds)
{
    const std::vector<tLangEntry> expected = {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}};
    EXPECT_EQ(ParseLanguageText("1=a\r2=b\n3=c\r\n4=d"), expected) << "a last line without an end counts";
    // CR LF counts as one line end, and the empty lines between entries yield nothing.
    EXPECT_EQ(ParseLanguageText("1=a\r\n\r\n2=b\n\n3=c\r\r4=d\r\n"), expected);
    // A lone CR inside a text ends the line there.
    EXPECT_EQ(ParseLanguageText("1=x\ry=z"), (std::vector<tLangEntry>{{1, "x"}}));
}

TEST(LangFile, Keys)
{
    struct KeyCase {
        const char* key;
        bool valid;
        std::int32_t id;
    };
    // The limits sit side by side: $7FFFFFFF is 2147483647 and is accepted, while $80000000 is one
    // more and is refused. A sign goes before the hex prefix, so -$10 gives -16.
    const KeyCase cases[] = {
        {"0", true, 0},      {"007", true, 7},     {" \t 9", true, 9},  {"$ff", true, 255},
        {"$FF", true, 255},  {"0X10", true, 16},   {"-$10", true, -16}, {"$7FFFFFFF", true, 2147483647},
        {"$80000000", false, 0}, {"", false, 0},   {" ", false, 0},     {"+", false, 0},
        {"$", false, 0},     {"0x", false, 0},     {"12a", false, 0},   {"1 2", false, 0},
        {"--1", false, 0},   {"1.0", false, 0},    {"99999999999999999999", false, 0},
        {"\xEF\xBB\xBF" "1", false, 0},
    };
    for (const KeyCase& c : cases) {
        // No row expects -99, so a valid key whose id was never written is noticed.
        std::int32_t id = -99;
        EXPECT_EQ(ParseLanguageKey(c.key, id), c.valid) << '"' << c.key << '"';
        if (c.valid)
            EXPECT_EQ(id, c.id) << c.key;
    }
}

TEST(LangFile, ReaderReportsUnconvertibleKeysAsZero)
{
    // Four lines give three results: the comment line is skipped, while "abc" is reported as
    // invalid. Its id must be 0 and not the 7 left in the reused line object.
    LangFile::tLangLineReader reader("7=a\nabc=b\n;c=d\n8=e");
    LangFile::tLangLine line;
    std::vector<std::pair<bool, int>> seen;
    while (reader.Next(line))
        seen.emplace_back(line.KeyValid, line.Id);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, 7}, {false, 0}, {true, 8}}));
}

TEST(LangFile, ReadMissingFile)
{
    std::string bytes = "kept";
    EXPECT_FALSE(LangFile::ReadLanguageFile("/nonexistent/dir/English_US.lan", bytes));
}

}  // namespace

namespace {

TEST(LangFile, FuzzEntryOverOddInputs)
{
    // The explicit length 6 keeps the zero byte inside the string; without it the input would end
    // after "1=a".
    const std::string inputs[] = {
        "", "\r", "\n\r", "=", "==", "1=\r\n2=\r", std::string("1=a\0b\n", 6), "$=1", "-0x=1",
        "\xEF\xBB\xBF" "1=x", "2147483647=a\r\r\n-2147483648=b", " \t+0x7fffffff=c\n;1=d", "1=a=b=c\n\n\n",
    };
    // FuzzOne calls abort() when a rule is broken, so a failure ends the whole test process and
    // does not show up as a non-zero result.
    for (const std::string& input : inputs)
        EXPECT_EQ(LangFileFuzz::FuzzOne(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
}

}  // namespace
