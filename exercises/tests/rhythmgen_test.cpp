/*
 * Feeds rhythm records to the generator and checks the notes it writes. A record is a byte array
 * in which note values and time signatures are bit sets; Bits and Record build it.
 * SetupRhythmItems turns it into items, then GenerateRhythm fills the voice of a GeneratorSheet.
 * Lengths are in ticks, with 840 to a quarter and 3360 to a four-four bar. Random choices run
 * under fixed seeds, so a failing seed can be repeated.
 */
#include "exercises/rhythmgen.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "exercises/tests/rhythmgen_fixture.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"
#include "platform/random.h"

namespace {

// Note values are small indexes that also serve as bit numbers in the record.
constexpr int kQuarter = 4;
constexpr int kEighth = 3;

// Sets one bit per value: {3, 4} gives 8 + 16 = 24. Values must lie in 0 to 7, as the cast keeps
// only the low byte.
std::uint8_t Bits(std::initializer_list<int> values)
{
    unsigned set = 0;
    for (int v : values)
        set |= 1u << v;
    return static_cast<std::uint8_t>(set);
}

// A rhythm record with nothing enabled but what the test sets.
tRhythmRecord Record(std::initializer_list<int> plain, int bars, std::initializer_list<int> presets = {4})
{
    // Zeroed first, so dots, tuplets, rests, patterns and ties stay off until a test sets their
    // bytes. An empty preset list leaves the signature word at 0.
    tRhythmRecord record{};
    unsigned signatures = 0;
    for (int p : presets)
        signatures |= 1u << p;
    SetRecordWord(record.data(), kRhTimeSignatures, static_cast<std::uint16_t>(signatures));
    record[kRhNoteValues] = Bits(plain);
    record[kRhBars] = static_cast<std::uint8_t>(bars);
    return record;
}

// Start and length of a note in ticks, counted from the beginning of the voice.
struct Placed {
    int start;
    int length;
};

// Adds up table lengths to find the starts, because the sheet's voice has its layout switched off.
// Three quarters give starts 0, 840 and 1680. The result has one entry per note, in the same
// order, so an index fits both.
std::vector<Placed> Positions(const tCXStaffVoice& voice)
{
    std::vector<Placed> placed;
    int position = 0;
    for (const tCXNoteEx* note : voice) {
        const int length = tVGRhythmGenerator::TableLength(note->NoteValue, note->Modifier);
        placed.push_back({position, length});
        position += length;
    }
    return placed;
}

TEST(RhythmGenerator, PlainQuartersInTwoBarsOfFourFour)
{
    Rand::ScopedRandom random(3);
    tVGRhythmGenerator generator;
    generator.SetupRhythmItems(Record({kQuarter}, 2));
    GeneratorSheet sheet;
    ASSERT_TRUE(generator.GenerateRhythm(*sheet.voice, sheet.list));
    // Two bars of 3360 ticks hold eight quarters of 840.
    ASSERT_EQ(sheet.voice->Count(), 8);
    for (int i = 0; i < 8; ++i) {
        const tCXNoteEx& note = *sheet.voice->Item(i);
        EXPECT_EQ(note.NoteValue, kQuarter);
        EXPECT_EQ(note.Modifier, 0);
        EXPECT_FALSE(note.Rest);
        EXPECT_FALSE(note.Tied);
        EXPECT_TRUE(note.Unpitched);
        // Code 2 is the final bar line, expected on the last note alone; the inner bar line after
        // the fourth note leaves no code.
        EXPECT_EQ(note.BarlineCode, i == 7 ? 2 : 0) << i;
    }
    EXPECT_EQ(sheet.list.TimeSignature().Preset(), 4);
    EXPECT_EQ(generator.GetShortestNoteValue(), kQuarter);
}

TEST(RhythmGenerator, WithoutTimeSignatureTheMeterIsFourFour)
{
    tVGRhythmGenerator generator;
    generator.SetupRhythmItems(Record({kQuarter}, 1, {}));
    EXPECT_EQ(generator.TimeSignatures(), std::vector<int>{4});
    GeneratorSheet sheet;
    ASSERT_TRUE(generator.GenerateRhythm(*sheet.voice, sheet.list));
    EXPECT_EQ(sheet.list.TimeSignature().Preset(), 4);
    EXPECT_EQ(sheet.voice->Count(), 4);
}

TEST(RhythmGenerator, FillLengths)
{
    struct Case {
        tRhythmRecord record;
        std::vector<int> fills;
    };
    tRhythmRecord dotted = Record({kQuarter}, 1);
    // The byte after the plain values holds the dotted ones, so this adds a dotted eighth of 630
    // ticks.
    dotted[kRhNoteValues + 1] = Bits({kEighth});
    // Quarter and dotted eighth give three lengths: 630, then 840, which is no multiple of 630,
    // then their sum 1470.
    const Case cases[] = {
        {Record({kQuarter, kEighth}, 1), {420}},   // 840 is a multiple of 420: no second length
        {dotted, {630, 840, 1470}},
        {Record({kQuarter}, 1), {840}},
    };
    for (const auto& c : cases) {
        tVGRhythmGenerator generator;
        generator.SetupRhythmItems(c.record);
        EXPECT_EQ(generator.FillLengths(), c.fills);
    }
}

TEST(RhythmGenerator, NoGenerationWithoutItemsLeavesTheVoice)
{
    tVGRhythmGenerator generator;
    generator.SetupRhythmItems(Record({}, 1));
    EXPECT_EQ(generator.ItemCount(), 0);
    GeneratorSheet sheet;
    // A note put in beforehand shows that a failed generation returns before it touches the voice.
    sheet.voice->AddNote(std::make_unique<tCXNoteEx>(60, atNoAccidental, 1, 7));
    EXPECT_FALSE(generator.GenerateRhythm(*sheet.voice, sheet.list));
    EXPECT_EQ(sheet.voice->Count(), 1);
}

TEST(RhythmGenerator, ARhythmOfRestsEndsOnASoundingNote)
{
    // Quarter rests are the only item: every note comes out as a rest.
    tRhythmRecord record = Record({}, 1);
    record[kRhExtraNoteValues] = Bits({kQuarter});
    tVGRhythmGenerator generator;
    generator.SetupRhythmItems(record);
    ASSERT_EQ(generator.ItemCount(), 1);
    GeneratorSheet sheet;
    ASSERT_TRUE(generator.GenerateRhythm(*sheet.voice, sheet.list));
    ASSERT_EQ(sheet.voice->Count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sheet.voice->Item(i)->Rest) << i;
    // The fourth quarter was a rest like the others and is turned into a sounding note, as a
    // rhythm may not end in silence.
    EXPECT_FALSE(sheet.voice->LastNote()->Rest);
    EXPECT_EQ(sheet.voice->LastNote()->BarlineCode, 2);
}

TEST(RhythmGenerator, FinalNoteValueDecidesTheLastQuarter)
{
    tRhythmRecord record = Record({kEighth, kQuarter, 5}, 2);
    record[kRhPatternGroups + 0] = 1;   // eighth, eighth
    record[kRhPatternGroups + 7] = 1;   // eighth, quarter, eighth
    int reached = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        Rand::ScopedRandom random(seed);
        tVGRhythmGenerator generator;
        // Set before the items are built and before generating.
        generator.FinalNoteValue = kQuarter;
        generator.SetupRhythmItems(record);
        GeneratorSheet sheet;
        ASSERT_TRUE(generator.GenerateRhythm(*sheet.voice, sheet.list));
        const auto placed = Positions(*sheet.voice);
        // The last quarter of two four-four bars starts at 6720 - 840 = 5880. A note that begins
        // there must be a quarter and the last one. Seeds where a longer note runs across that
        // point are passed over.
        for (std::size_t i = 0; i < placed.size(); ++i)
            if (placed[i].start == 2 * 3360 - 840) {
                ++reached;
                EXPECT_EQ(sheet.voice->Item(static_cast<int>(i))->NoteValue, kQuarter) << seed;
                EXPECT_EQ(i + 1, placed.size()) << seed;
            }
    }
    // Guards against a loop in which no seed ever put a note on that start, which would pass
    // without checking anything.
    EXPECT_GT(reached, 0);
}

// Over many seeds: bars are filled exactly (unless text 942 stopped the
// rhythm), no note crosses a bar line, tuplets count 1..n with their group
// end, and the rhythm ends with the final bar line on a sounding note.
TEST(RhythmGenerator, RandomRhythmsKeepTheirBars)
{
    LangTexts::ScopedLangTexts texts;
    // Gives the message a known text, so its boxes can be counted and told from others.
    SetLangText(942, "[942]");
    tRhythmRecord record = Record({2, 3, 4, 5}, 3, {2, 3, 4, 6});
    record[kRhNoteValues + 1] = Bits({3, 4});    // dotted eighths and quarters
    record[kRhNoteValues + 2] = Bits({3});       // eighth triplets
    record[kRhNoteValues + 3] = Bits({2});       // sixteenth quintuplets
    record[kRhExtraNoteValues] = Bits({3, 4});   // eighth and quarter rests
    record[kRhExtraNoteValues + 2] = Bits({3});
    record[kRhPatternGroups + 1] = 1;
    record[kRhPatternGroups + 4] = 1;
    record[kRhPatternGroups + 7] = 1;
    DataAxs::SetRhythmOptionFlag(record, kRhythmOptionTies, true);
    int stopped = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Rand::ScopedRandom random(seed);
        // New for each seed, so a box from one rhythm can't excuse the length of the next.
        GeneratorBoxes boxes;
        tVGRhythmGenerator generator;
        generator.SetupRhythmItems(record);
        GeneratorSheet sheet;
        ASSERT_TRUE(generator.GenerateRhythm(*sheet.voice, sheet.list));
        // Read after generating, since the signature is one of four and the bar length changes
        // with it.
        const int bar = sheet.list.TimeSignature().BarTicks();
        const auto placed = Positions(*sheet.voice);
        ASSERT_FALSE(placed.empty());
        const int total = placed.back().start + placed.back().length;
        // A rhythm stopped with this message may be short, so its total is not compared; the
        // checks below still apply to it.
        if (boxes.Count("[942]") > 0)
            ++stopped;
        else
            EXPECT_EQ(total, 3 * bar) << seed;
        bool sounding = false;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const tCXNoteEx& note = *sheet.voice->Item(static_cast<int>(i));
            // In a bar of 3360, a note starting at 2940 may last 420 and end on the bar line; one
            // of 840 would reach 3780 and fail.
            EXPECT_LE(placed[i].start % bar + placed[i].length, bar) << "seed " << seed << " note " << i;
            sounding = sounding || !note.Rest;
            // Modifier 0 is plain and 1 is dotted, so tuplets begin at 2.
            if (note.Modifier >= 2) {
                const int n = note.GetTupletCount();
                EXPECT_GE(note.TupletPosition, 1);
                EXPECT_LE(note.TupletPosition, n);
                if (note.TupletPosition == n)
                    EXPECT_TRUE(note.GroupEnd) << seed;
                // Comparing with the note before rules out gaps and repeats: position 3 must
                // follow position 2.
                if (note.TupletPosition > 1)
                    EXPECT_EQ(sheet.voice->Item(static_cast<int>(i) - 1)->TupletPosition, note.TupletPosition - 1);
            }
            if (i + 1 < placed.size())
                EXPECT_EQ(note.BarlineCode, 0);
        }
        EXPECT_TRUE(sounding) << seed;
        EXPECT_EQ(sheet.voice->LastNote()->BarlineCode, 2) << seed;
        // The total equals the count of the known message, so no other box was shown.
        EXPECT_EQ(boxes.host.boxes.size(), static_cast<std::size_t>(boxes.Count("[942]"))) << seed;
    }
    // At least one seed must have run to its full length, or the check of the total would never
    // have been made.
    EXPECT_LT(stopped, 300);
}

TEST(RhythmGenerator, DottedThirtySecondsNeverDivideByZero)
{
    // A thirty-second is 840 / 8 = 105 ticks, and its dotted form would be 157.5, which is not a
    // whole number of ticks.
    tRhythmRecord record = Record({1, kQuarter}, 2);
    record[kRhNoteValues + 1] = Bits({1, kEighth});
    tVGRhythmGenerator generator;
    generator.SetupRhythmItems(record);
    // Lengths are checked before generating, because an integer division by zero is undefined
    // behaviour and could end the test run without a message.
    for (int item = 0; item < generator.ItemCount(); ++item)
        EXPECT_GT(generator.ItemLength(item), 1);
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Rand::ScopedRandom random(seed);
        GeneratorSheet sheet;
        EXPECT_TRUE(generator.GenerateRhythm(*sheet.voice, sheet.list));
    }
}

TEST(RhythmGenerator, PatternSetOfTheFigureFlags)
{
    std::uint8_t flags[8] = {};
    EXPECT_EQ(VoiceGenerators::FlagStringToPatternSet(flags), 0);
    flags[2] = 1;   // two sixteenths
    flags[7] = 1;   // eighth, quarter, eighth
    // The result is the union of the values in all set figures. Flag 2 adds the sixteenth, flag 7
    // the eighth and the quarter: 4 + 8 + 16 = 28.
    EXPECT_EQ(VoiceGenerators::FlagStringToPatternSet(flags), Bits({2, 3, 4}));
    // Any value but 0 counts as set, so 5 works like 1 and adds bit 1, giving 30.
    flags[6] = 5;   // four thirty-seconds
    EXPECT_EQ(VoiceGenerators::FlagStringToPatternSet(flags), Bits({1, 2, 3, 4}));
}

}  // namespace
