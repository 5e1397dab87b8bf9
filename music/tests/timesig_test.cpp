/*
 * Checks how a time signature preset turns into lengths and positions, on a scale of 840 ticks to
 * a quarter note. Signatures are built from preset numbers and then asked about tick positions for
 * bars, groups, subgroups and subdivisions, or about beat numbers for accents. Positions may run
 * past the first bar, and the group and accent answers then depend on the place within the bar.
 * The last test covers the preset tables behind the list and the texts, where a preset's number
 * and its place in the list differ.
 */
#include "music/timesig.h"

#include <gtest/gtest.h>

namespace {
tTimeSignature Preset(int number)
{
    tTimeSignature t;
    t.SetPreset(number);
    return t;
}
}  // namespace

TEST(TimeSignature, WithoutPresetLengthsAreUnknown)
{
    // With no preset the lengths read as -1, so the position queries further down have no bar to
    // divide by. Their results are discarded: the test asks only that they return.
    const tTimeSignature t;
    EXPECT_EQ(t.BarTicks(), -1);
    EXPECT_EQ(t.BeatTicks(), -1);
    EXPECT_EQ(t.GroupTicks(0), -1);
    EXPECT_TRUE(t.IsEvenMetre());
    (void)t.IsSubgroupStart(100);
    (void)t.IsSubdivisionStart(0, 100);
    (void)t.GroupTicksAt(500);
    (void)t.TicksToGroupEnd(500);
    EXPECT_EQ(Preset(99).Preset(), 0);   // a damaged preset number reads as none
}

TEST(TimeSignature, PresetsExpandSingleGroups)
{
    struct Case {
        int preset;
        int numerator;
        int denominator;
        int bar;
        int groups;
        int firstGroup;
    };
    // An eighth is 420 ticks, so 7/8 lasts 7 * 420 = 2940. Compound metres group three eighths
    // (1260). Presets 1 and 15 are both 2/2, but 15 takes the whole bar as one group.
    const Case cases[] = {
        {4, 4, 4, 3360, 4, 840}, {6, 6, 8, 2520, 2, 1260}, {11, 12, 8, 5040, 4, 1260}, {10, 9, 8, 3780, 3, 1260},
        {5, 3, 8, 1260, 3, 420}, {9, 7, 8, 2940, 3, 840}, {14, 5, 8, 2100, 2, 1260}, {15, 2, 2, 3360, 1, 3360},
        {8, 4, 2, 6720, 4, 1680}, {1, 2, 2, 3360, 2, 1680},
    };
    for (const auto& c : cases) {
        const tTimeSignature t = Preset(c.preset);
        EXPECT_EQ(t.Numerator(), c.numerator) << c.preset;
        EXPECT_EQ(t.BeatDenominator(), c.denominator) << c.preset;
        EXPECT_EQ(t.BarTicks(), c.bar) << c.preset;
        EXPECT_EQ(t.GroupCount(), c.groups) << c.preset;
        EXPECT_EQ(t.GroupTicks(0), c.firstGroup) << c.preset;
    }
    // Groups count from 0, so index 4 is one past the last in 4/4. That gives 0, not the -1 of a
    // missing preset.
    EXPECT_EQ(Preset(4).GroupTicks(4), 0);
}

TEST(TimeSignature, GroupPositionsInSevenEight)
{
    const tTimeSignature t = Preset(9);
    struct Case {
        int ticks;
        int groupLength;
        int toGroupEnd;
        bool groupStart;
    };
    // The groups of 7/8 are 840 + 840 + 1260, with starts at 0, 840 and 1680. Tick 1260 lies in
    // the second group, which ends at 1680, so 420 remain. On a group start the distance is the
    // full length of the new group, not 0.
    const Case cases[] = {
        {0, 840, 840, true}, {839, 840, 1, false}, {840, 840, 840, true}, {1260, 840, 420, false},
        {1680, 1260, 1260, true}, {2940 + 840, 840, 840, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.GroupTicksAt(c.ticks), c.groupLength) << c.ticks;
        EXPECT_EQ(t.TicksToGroupEnd(c.ticks), c.toGroupEnd) << c.ticks;
        EXPECT_EQ(t.IsGroupStart(c.ticks), c.groupStart) << c.ticks;
    }
    // 3000 is 60 ticks into the second bar, and 2940 - 60 = 2880.
    EXPECT_EQ(t.TicksToBarEnd(3000), 2880);
    EXPECT_EQ(t.BarIndexAt(6000), 2);
}

TEST(TimeSignature, SubgroupsAndSubdivisions)
{
    const tTimeSignature half = Preset(1);   // 2/2: each half divides into two quarters
    EXPECT_TRUE(half.IsSubgroupStart(840));
    EXPECT_FALSE(half.IsSubgroupStart(420));
    const tTimeSignature common = Preset(4);
    EXPECT_TRUE(common.IsSubdivisionStart(420, 630));    // on the half beat
    EXPECT_FALSE(common.IsSubdivisionStart(630, 840));   // the end is on the beat
    EXPECT_TRUE(common.IsSubdivisionStart(105, 157));    // both off the grid
}

TEST(TimeSignature, AccentsAndMetre)
{
    const tTimeSignature sixEight = Preset(6);
    EXPECT_TRUE(sixEight.IsAccentedBeat(3, 2));
    EXPECT_FALSE(sixEight.IsAccentedBeat(2, 2));
    EXPECT_TRUE(sixEight.IsAccentedBeat(0, 2));
    const tTimeSignature common = Preset(4);
    for (int beat = 0; beat < 4; ++beat)
        EXPECT_TRUE(common.IsAccentedBeat(beat, 2)) << beat;
    EXPECT_FALSE(common.IsAccentedBeat(1, 1));
    EXPECT_FALSE(common.IsAccentedBeat(1, 0));
    // One group spans the bar here, so mode 3 falls back to mode 2.
    EXPECT_EQ(Preset(15).EffectiveAccentMode(3), 2);
    const tTimeSignature twelveEight = Preset(11);   // four groups of three
    EXPECT_TRUE(twelveEight.IsAccentedBeat(9, 2));
    EXPECT_FALSE(twelveEight.IsAccentedBeat(8, 2));
    EXPECT_TRUE(twelveEight.IsAccentedBeat(15, 2));   // beat 3 of the second bar
    // Beat 2 is tick 840, inside the first group of 1260, yet it is accented.
    EXPECT_TRUE(Preset(14).IsAccentedBeat(2, 2));     // simple metres accent every beat
    const tTimeSignature wholeBar = Preset(15);       // one group of two halves
    // Beat 2 opens the second bar of 2/2, and beat 1 is the second half of the only group.
    EXPECT_TRUE(wholeBar.IsAccentedBeat(2, 3));
    EXPECT_FALSE(wholeBar.IsAccentedBeat(1, 3));

    for (const int preset : {1, 2, 4, 8, 13})
        EXPECT_TRUE(Preset(preset).IsEvenMetre()) << preset;
    for (const int preset : {3, 5, 6, 7, 9, 10, 11, 12, 14})
        EXPECT_FALSE(Preset(preset).IsEvenMetre()) << preset;
    EXPECT_TRUE(common.IsLastBeatOfBar(7));
    EXPECT_TRUE(common.IsFirstBeatOfBar(8));
}

TEST(TimeSignature, ListsAndTexts)
{
    EXPECT_EQ(MusicDef::FindTimeSignaturePreset(4, 4), 4);
    EXPECT_EQ(MusicDef::FindTimeSignaturePreset(7, 4), 0);
    EXPECT_EQ(MusicDef::FindTimeSignaturePreset(2, 2), 1);
    EXPECT_EQ(MusicDef::TimeSignatureListPosition(4), 6);
    EXPECT_EQ(MusicDef::TimeSignatureListPosition(0), 0);
    EXPECT_EQ(MusicDef::TimeSignatureListPosition(15), -1);
    // The mask has one bit per preset number. Bit 0 (no preset) and bit 15 give no text.
    EXPECT_EQ(MusicDef::TimeSignatureSetText((1 << 2) | (1 << 3) | (1 << 4)), "2/4, 3/4 & 4/4");
    EXPECT_EQ(MusicDef::TimeSignatureSetText(1 << 6), "6/8");
    EXPECT_EQ(MusicDef::TimeSignatureSetText(1 | (1 << 15)), "");
    std::vector<MusicDef::tTimeSignatureListItem> items;
    MusicDef::FillTimeSignatureList(items);
    // The entry for no preset plus presets 1 to 14. Preset 15 is not listed, hence its position of
    // -1.
    ASSERT_EQ(items.size(), 15u);
    EXPECT_EQ(items[0].text, "-/-");
    EXPECT_EQ(items[1].text, "2/2");
    EXPECT_EQ(items[14].text, "12/8");
    EXPECT_EQ(items[14].preset, 11);
    EXPECT_EQ(MusicDef::TimeSignaturePreset(9).playTicks[12], 1260);
    EXPECT_EQ(MusicDef::TimeSignaturePreset(10).playTicks[29], 1260);
    for (int i = 0; i < kTimeSignaturePresetCount; ++i)
        EXPECT_EQ(MusicDef::TimeSignaturePreset(i).playTicks[32], 0) << i;
}
