/*
 * Checks how numbered language texts find their way into the global tables and what the lookup
 * functions make of them. ScopedGlobalTexts provides tables with placeholders, AssignLanguageText
 * stores a text under its number and returns false for a number without an entry, and the tests
 * then read the entry or call the function that uses it. Grades are different: their texts are set
 * directly in LangTexts.
 */
#include "core/globaltexts.h"

#include <climits>
#include <set>
#include <span>
#include <utility>
#include <string>

#include <gtest/gtest.h>

#include "platform/langtexts.h"

using namespace GlobalTexts;

TEST(GlobalTexts, ScoreToGradeText)
{
    LangTexts::ScopedLangTexts lang;
    // Each text carries its own number, so a result shows which text was picked.
    for (int n = 250; n <= 255; ++n)
        lang.Texts().Set(n, "grade" + std::to_string(n));
    struct Case { int score; int passMark; std::string text; };
    // The pass mark is tested before the ranges: 50 with mark 55 gives 255, though 69 with the
    // same mark passes and gives 254. So -5 with mark 0 has simply failed, while with mark -10 it
    // passes, fits no range and gets the fallback, as 101 does.
    const Case cases[] = {
        {69, 55, "grade254"}, {0, 0, "grade254"},   {70, 55, "grade253"}, {79, 55, "grade253"},
        {80, 55, "grade252"}, {99, 55, "grade251"}, {100, 55, "grade250"}, {50, 55, "grade255"},
        {-5, 0, "grade255"},  // below the pass mark comes first
        {101, 55, "Its you lucky day punk!"}, {-5, -10, "Its you lucky day punk!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScoreToGradeText(c.score, c.passMark), c.text) << c.score << "/" << c.passMark;
}

TEST(GlobalTexts, RepeatLimitTextBeforeAndAfterLoading)
{
    ScopedGlobalTexts tables;
    // Before loading, 0 and 2 have placeholder texts of their own, marked with an 'x'; other
    // values, even -1, are put into a "times" text.
    EXPECT_EQ(RepeatLimitText(5), "5 times");
    EXPECT_EQ(RepeatLimitText(2), "x2 times");
    EXPECT_EQ(RepeatLimitText(0), "xNo limit");
    EXPECT_EQ(RepeatLimitText(-1), "-1 times");

    ASSERT_TRUE(AssignLanguageText(5184, "kein Limit"));
    // This one format then serves both 2 and 7, while 5184 is the text for 0.
    ASSERT_TRUE(AssignLanguageText(5186, "%d Mal"));
    EXPECT_EQ(RepeatLimitText(0), "kein Limit");
    EXPECT_EQ(RepeatLimitText(2), "2 Mal");
    EXPECT_EQ(RepeatLimitText(7), "7 Mal");

    // A broken format from a hand-edited language file must not crash.
    ASSERT_TRUE(AssignLanguageText(5186, "%s %n %d %d %"));
    (void)RepeatLimitText(2);
    (void)RepeatLimitText(9);
}

TEST(GlobalTexts, SignedNumberText)
{
    struct Case { int value; const char* text; };
    // Zero gets no sign. INT_MIN has no positive counterpart in an int, so an implementation that
    // negated the value first would go wrong here.
    const Case cases[] = {{3, "+3"}, {0, "0"}, {-2, "-2"}, {INT_MAX, "+2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        std::string text;
        SignedNumberText(c.value, text);
        EXPECT_EQ(text, c.text);
    }
}

namespace {

// Finds a table by the short name used in the cases below. The span only points into t, so it must
// not outlive the tables.
std::span<const std::string> Table(const tGlobalTextTables& t, std::string_view name)
{
    const std::pair<std::string_view, std::span<const std::string>> tables[] = {
        {"531", t.TxtTable531},   {"525", t.TxtTable525},   {"515", t.TxtTable515},
        {"520", t.TxtTable520},   {"366", t.TxtTable366},   {"362", t.TxtTable362},
        {"1770", t.TxtTable1770}, {"1775", t.TxtTable1775}, {"4381", t.TxtTable4381},
        {"5648", t.TxtTable5648}, {"songs", t.ReferenceSongTitles}, {"intervals", t.IntervalNames},
        {"exercises", t.ExerciseNames}, {"repeat", t.RepeatLimitTexts},
    };
    for (const auto& [key, table] : tables)
        if (key == name)
            return table;
    // The empty span returned after this makes the caller's ASSERT_LT stop the test before it
    // indexes anything.
    ADD_FAILURE() << "no table " << name;
    return {};
}

}   // namespace

TEST(GlobalTexts, LanguageTextsLandInTheirEntries)
{
    struct Case { int number; const char* table; std::size_t index; const char* stored; };
    // In most tables the index is the number minus the first one, as in 3212 - 3200 = 12. The 5648
    // table runs backwards: 5686 is entry 0 and 5648 is entry 5686 - 5648 = 38. Text 522 is stored
    // with "..." added.
    const Case cases[] = {
        {531, "531", 0, "T"},          {534, "531", 3, "T"},         {527, "525", 2, "T"},
        {515, "515", 0, "T"},          {522, "520", 2, "T..."},      {368, "366", 2, "T"},
        {362, "362", 0, "T"},          {1772, "1770", 2, "T"},       {1779, "1775", 4, "T"},
        {3200, "songs", 0, "T"},       {3212, "songs", 12, "T"},     {4394, "4381", 13, "T"},
        {3171, "intervals", 0, "T"},   {3179, "intervals", 8, "T"},  {5648, "5648", 38, "T"},
        {5686, "5648", 0, "T"},        {6010, "exercises", 0, "T"},  {5185, "repeat", 1, "T"},
    };
    for (const auto& c : cases) {
        ScopedGlobalTexts fresh;   // each case on untouched tables
        EXPECT_TRUE(AssignLanguageText(c.number, "T")) << c.number;
        const auto table = Table(fresh.Texts(), c.table);
        ASSERT_LT(c.index, table.size()) << c.number;
        EXPECT_EQ(table[c.index], c.stored) << c.number;
    }
    ScopedGlobalTexts scoped;
    // Neighbours of the ranges belong to no table.
    for (const int number : {530, 535, 524, 528, 514, 518, 519, 523, 361, 365, 369, 1769, 1773, 1780, 3199, 3213,
                             4380, 4395, 3170, 3180, 5647, 5687, 5183, 250, 5099})
        EXPECT_FALSE(AssignLanguageText(number, "T")) << number;
}

TEST(GlobalTexts, PlaceholdersBeforeLoading)
{
    ScopedGlobalTexts scoped;
    const tGlobalTextTables& t = scoped.Texts();
    // Most placeholders checked here start with 'x', but entry 0 of the exercises is a plain word
    // and some entries start out empty.
    EXPECT_EQ(t.ExerciseNames[0], "Mixed");
    EXPECT_EQ(t.ExerciseNames[14], "x14");
    EXPECT_EQ(t.ReferenceSongTitles[0], "xSame tone repeated");
    EXPECT_EQ(t.TxtTable4381[0], "");
    EXPECT_EQ(t.MidiEventColumnNames[0], "");
    EXPECT_EQ(t.MidiEventColumnNames[3], "xValue");
}

TEST(GlobalTexts, InstrumentAndPercussionNames)
{
    EXPECT_EQ(InstrumentName(0), "0 - Piano 1");
    EXPECT_EQ(InstrumentName(127), "127 - Gun Shot");
    EXPECT_EQ(InstrumentName(128), "");
    EXPECT_EQ(InstrumentName(-1), "");
    std::set<std::string> distinct;
    for (int p = 0; p < 128; ++p) {
        // rfind with position 0 can match only at the start, so this checks the prefix without
        // searching the rest.
        EXPECT_EQ(InstrumentName(p).rfind(std::to_string(p) + " - ", 0), 0u) << p;
        distinct.insert(InstrumentName(p));
    }
    EXPECT_EQ(distinct.size(), 128u);

    struct Case { int note; const char* name; };
    // Names run from 27 to 87 with a gap at 84. The neighbours 26 and 88, and values outside 0 to
    // 127, must give an empty text.
    const Case cases[] = {{27, "High Q"}, {28, "Slap"}, {35, "Kick Drum 2"}, {36, "Kick Drum 1"},
                          {42, "Closed Hi-hat"}, {83, "Jingle Bell"}, {84, ""}, {85, "Castanets"},
                          {87, "Open Surdo"}, {26, ""}, {88, ""}, {-1, ""}, {128, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(PercussionName(c.note), c.name) << c.note;
}
