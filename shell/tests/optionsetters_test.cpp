/*
 * Checks the helpers that turn option values into entry indexes, timer intervals, byte positions
 * and drawing data. No window or settings record is set up: each test passes plain numbers and
 * compares the result. The one chain is the metronome, where MetronomeTag packs a beat into a tag,
 * ReadMetronomeTag unpacks it and MetronomeSlots turns that into coloured slots.
 */
#include "shell/optionsetters.h"

#include <gtest/gtest.h>

#include "core/programsettings.h"

namespace {

using namespace OptionSetters;

TEST(OptionSetters, EntryRuleTakesTheFirstTagAtLeastTheValueElseTheLast)
{
    struct Case {
        std::span<const int> tags;
        int value;
        int wantTag;
    };
    // For 4 the first delay tag that is large enough is 5, and for 11 among the time limits it is
    // 15. Values past the end, such as 99, fall back to the last tag, 30.
    const Case cases[] = {
        {kAutoNewDelays, 4, 5}, {kAutoNewDelays, 0, 0}, {kAutoNewDelays, 30, 30}, {kAutoNewDelays, 99, 30},
        {kAnswerTimeLimits, 200, 180}, {kAnswerTimeLimits, 0, 0}, {kAnswerTimeLimits, 11, 15},
        {kAutoReplayDelays, 0, 1},
    };
    for (const Case& c : cases) {
        const int i = ChooseEntry(c.tags, c.value);
        // A negative index would become a huge one in the cast below, so the test stops here.
        ASSERT_GE(i, 0);
        EXPECT_EQ(c.tags[static_cast<std::size_t>(i)], c.wantTag) << c.value;
    }
    EXPECT_EQ(ChooseEntry({}, 3), -1);
}

TEST(OptionSetters, DelayIntervalsAreOneMillisecondLonger)
{
    EXPECT_EQ(DelayInterval(0), 1);
    EXPECT_EQ(DelayInterval(5), 5001);
    EXPECT_EQ(DelayInterval(30), 30001);
}

TEST(OptionSetters, ReplayLimitOutsideTheEntriesChecksEntry0)
{
    EXPECT_EQ(EntryOrFirst(11, 11), 0);
    EXPECT_EQ(EntryOrFirst(10, 11), 10);
    EXPECT_EQ(EntryOrFirst(-1, 11), 0);
}

TEST(OptionSetters, StoredBytesByArea)
{
    const std::pair<int, std::size_t> naming[] = {{1, 1011}, {7, 1011}, {11, 1011}, {8, 2197}, {9, 2196},
                                                  {12, 2196}, {13, 2196}, {14, 2196}, {10, 1012}};
    for (const auto& [area, byte] : naming)
        EXPECT_EQ(ToneNamingByte(area), byte) << area;
    EXPECT_EQ(NoteIdentificationByte(2), 990u);
}

TEST(OptionSetters, AutoNewEntriesAndArticulation)
{
    EXPECT_EQ(AutoNewEntry(false, true), 0);
    EXPECT_EQ(AutoNewEntry(true, true), 1);
    EXPECT_EQ(AutoNewEntry(true, false), 2);
    EXPECT_TRUE(AutoNewFromTag(0).keepIfCorrect);
    EXPECT_TRUE(AutoNewFromTag(1).ifCorrect);
    EXPECT_FALSE(AutoNewFromTag(2).ifCorrect);
    EXPECT_EQ(ShownArticulation(4, true), 2);
    EXPECT_EQ(ShownArticulation(1, false), 2);
    EXPECT_EQ(ShownArticulation(1, true), 1);
    EXPECT_EQ(ShownArticulation(3, true), 3);
}

TEST(OptionSetters, MetronomeAtRestShowsFourSilverSlotsAndImage2)
{
    const tMetronomeBeat rest = ReadMetronomeTag(MetronomeTag(0, 4, 0), false);
    EXPECT_EQ(rest.image, 2);
    const auto slots = MetronomeSlots(42, 60, rest);
    ASSERT_EQ(slots.size(), 4u);
    for (const tMetronomeSlot& s : slots) {
        EXPECT_EQ(s.fill, tSlotFill::Silver);
        EXPECT_EQ(s.top, 50);
        EXPECT_EQ(s.bottom, 58);
    }
    EXPECT_EQ(slots[0].left, 2 + 2);   // d = 9: slot 1 from m - 1 + 2
    EXPECT_EQ(slots[3].right, 39);

    std::intptr_t tag = MetronomeTag(1, 4, 0);
    const tMetronomeBeat first = ReadMetronomeTag(tag, false);
    EXPECT_EQ(first.image, 1);
    EXPECT_EQ(MetronomeSlots(42, 60, first)[0].fill, tSlotFill::Orange);
    // The previous beat's tag goes in as the last argument; the picture then changes from 1 to 0,
    // and beat 3 lights the slot at index 2.
    tag = MetronomeTag(3, 4, tag);
    const tMetronomeBeat third = ReadMetronomeTag(tag, false);
    EXPECT_EQ(third.image, 0);
    const auto s3 = MetronomeSlots(42, 60, third);
    EXPECT_EQ(s3[2].fill, tSlotFill::Gold);
    EXPECT_EQ(s3[0].fill, tSlotFill::White);
    EXPECT_EQ(ReadMetronomeTag(tag, true).image, 2);   // after Stop
}

TEST(OptionSetters, ProgressColoursAtTheLevels)
{
    // A level counts as reached when it is met exactly: 60 is already Orange and 80 Green, while
    // 59 stays Red.
    EXPECT_EQ(ProgressColour(60, 60, 80), tProgressColour::Orange);
    EXPECT_EQ(ProgressColour(80, 60, 80), tProgressColour::Green);
    EXPECT_EQ(ProgressColour(59, 60, 80), tProgressColour::Red);
    EXPECT_EQ(ProgressSplit(104, 50), 52);
}

}  // namespace
