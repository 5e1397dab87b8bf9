/*
 * Pins down the built-in tables of intervals, chords, inversions, progressions and scales. The
 * first test checks table sizes and sample rows, comparing tones with values built by a small
 * helper. The second loads language texts, applies them to the names and then resets them. Both
 * read the tables through a reference from PredefinedTones, and the second sees name changes
 * through that same reference.
 */
#include "music/builtintones.h"

#include <gtest/gtest.h>

#include "platform/langtexts.h"

namespace {
tChordItem Tones(std::initializer_list<tToneItem> items)
{
    tChordItem c;
    for (const auto& i : items)
        c.tones[c.count++] = i;
    return c;
}
}  // namespace

TEST(BuiltinTones, CountsAndSpotRows)
{
    const auto& t = PredefinedTones();
    EXPECT_EQ(t.intervals.size(), 37u);
    EXPECT_EQ(t.chords.size(), 28u);
    EXPECT_EQ(t.inversions.size(), 26u);
    EXPECT_EQ(t.progressions.size(), 35u);
    EXPECT_EQ(t.scales.size(), 31u);

    // In the rows checked here the index equals the distance in semitones: 70 - 60 = 10, 90 - 60 =
    // 30, and 36 for three octaves.
    EXPECT_EQ(t.intervals[10].chord, Tones({{60, 0}, {70, atFlat}}));
    EXPECT_EQ(t.intervals[10].name, "b7");
    EXPECT_EQ(t.intervals[30].chord, Tones({{60, 0}, {90, atFlat}}));
    EXPECT_EQ(t.intervals[30].name, "2 Octaves + b5");
    EXPECT_EQ(t.intervals[36].name, "3 Octaves");
    EXPECT_EQ(t.chords[11].chord, Tones({{60, 0}, {63, atFlat}, {66, atFlat}, {69, atDoubleFlat}}));
    EXPECT_EQ(t.chords[4].name, "+");
    EXPECT_EQ(t.chords[26].chord.tones[4], (tToneItem{75, atSharp}));
    EXPECT_EQ(t.inversions[16].chord, Tones({{58, atFlat, 7}, {60, 0, 3}, {64, 0}, {67, 0}}));
    EXPECT_EQ(t.inversions[25].chord.tones[2], (tToneItem{68, atSharp}));
    // Progression items also carry a chord quality as their fourth value, and the pitch is the
    // chord's root.
    EXPECT_EQ(t.progressions[14].chord, Tones({{62, 0, 12, cqMi7b5}, {61, atFlat, 11, cq7b5}, {60, 0, 8, cqMaj7}}));
    EXPECT_EQ(t.progressions[34].chord.count, 5);
    EXPECT_EQ(t.progressions[34].chord.tones[2], (tToneItem{53, 0, 1, cqMi}));
    EXPECT_EQ(t.scales[10].chord.count, 12);
    EXPECT_EQ(t.scales[10].chord.tones[1], (tToneItem{61, atSharp}));
    EXPECT_EQ(t.scales[13].chord, Tones({{60, 0}, {63, atFlat}, {65, 0}, {66, atSharp}, {67, 0}, {70, atFlat}, {72, 0}}));
    EXPECT_EQ(t.scales[29].name, "xDim 1-\u00bd");
    EXPECT_EQ(t.inversionNames[2], "x2.inv");
}

TEST(BuiltinTones, LanguageTextsReplaceNamesThatHaveAnId)
{
    LangTexts::ScopedLangTexts texts;
    texts.Texts().Set(3000, "Major");
    texts.Texts().Set(3148, "Two octaves");
    texts.Texts().Set(3358, "Diminished half-whole");
    texts.Texts().Set(1511, "1st inversion");
    texts.Texts().Set(3190, "%s up");
    BuiltinTones::ApplyLanguageTexts();
    const auto& t = PredefinedTones();
    EXPECT_EQ(t.chords[0].name, "Major");
    EXPECT_EQ(t.chords[1].name, "xMinor");   // no text: the placeholder stays
    EXPECT_EQ(t.intervals[24].name, "Two octaves");
    // Interval 25 has no text set and keeps its built-in name, although its neighbour 24 was
    // replaced.
    EXPECT_EQ(t.intervals[25].name, "2 Octaves + b2");
    EXPECT_EQ(t.scales[30].name, "Diminished half-whole");
    EXPECT_EQ(t.inversionNames[1], "1st inversion");
    EXPECT_EQ(t.singAscendingFormat, "%s up");
    // The names belong to tables that outlive this test, so they are put back; otherwise later
    // tests could read "Major" where they expect the placeholder.
    BuiltinTones::ResetNames();
    EXPECT_EQ(t.chords[0].name, "xMajor");
}
