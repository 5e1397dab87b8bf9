/*
 * Feeds the version-5 import with hand-built bytes and checks the version-6 setups and tone
 * definitions that come out. V5File supplies a whole setup file with its header, a test sets old
 * fields through Sub, and LoadFromStream of tExerciseSetupV6 carries the bytes through the
 * conversion. Where the custom-item flag or a tone record matters, the tests call
 * ConvertV5ExerciseSetup directly, since the file load offers neither. The tone tables are tested
 * on a zeroed record with a few slots filled in.
 */
#include "setups/v5convert.h"

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "setups/setupfile.h"
#include "core/streams.h"
#include "music/tonedata.h"

namespace {

// A version-5 setup file: the header and the twelve sub-records at the
// offsets of the old layout, filled by the caller.
class V5File {
public:
    V5File() : bytes(kV5SetupFileSize, 0)
    {
        const auto& header = SetupFileHeaderV50();
        std::copy(header.begin(), header.end(), bytes.begin());
    }
    // The returned pointer goes straight into bytes. Entries 0, 13 and 14 are 0 and lead to the
    // header, since the old file has sub-records for exercises 1 to 12 only.
    std::uint8_t* Sub(int exercise)
    {
        static const int kOffsets[15] = {0, 16, 348, 514, 846, 929, 1012, 182, 680, 1095, 1164, 1330, 1413, 0, 0};
        return bytes.data() + kOffsets[exercise];
    }
    std::vector<std::uint8_t> bytes;
};

bool BlockBit(const std::uint8_t* block, int offset, int bit) { return (RecordLongword(block, offset) >> bit) & 1; }

std::vector<int> SelectedItems(const tChordExSetupV6& s)
{
    std::vector<int> items;
    for (int i = 0; i < kSelectionFlagCount; ++i)
        if (s.IsSelected(i))
            items.push_back(i);
    return items;
}

}  // namespace

TEST(V5Convert, ToneItemTranslation)
{
    struct Case { int v5; int quality; };
    const Case cases[] = {{0, 1}, {16, 17}, {23, 18}, {24, 20}, {25, 19}, {17, 0}, {200, 0}};
    for (const auto& c : cases) {
        // The 99 in code3 has to disappear, as the conversion overwrites that byte in both
        // directions.
        const tToneItem item{5, -1, static_cast<std::uint8_t>(c.v5), 99};
        const tToneItem v6 = LegacyImport::ConvertToneItem(true, item);
        EXPECT_EQ(v6.pitch, 5);
        EXPECT_EQ(v6.accidental, -1);
        EXPECT_EQ(v6.code2, 0);
        EXPECT_EQ(v6.code3, c.quality) << c.v5;
        const tToneItem back = LegacyImport::ConvertToneItemBack(true, v6);
        // The numbers 17 and 200 have no version-6 quality, so they become 0 and come back as 255,
        // not as themselves.
        EXPECT_EQ(back.code2, c.quality == 0 ? 255 : c.v5) << c.v5;
        EXPECT_EQ(back.code3, 0);
    }
    const tToneItem plain = LegacyImport::ConvertToneItem(false, {1, 2, 3, 4});
    EXPECT_EQ(plain.code2, 3);
    EXPECT_EQ(plain.code3, 0);
}

TEST(V5Convert, FileOfOneByteTooFewIsRefused)
{
    V5File file;
    // A full file would select just item 2, so finding the default items 0 and 1 afterwards shows
    // that nothing was converted.
    file.Sub(1)[2] = 1;
    file.bytes.pop_back();
    tExerciseSetupV6 setups(nullptr);
    tMemoryStream stream(file.bytes);
    EXPECT_FALSE(setups.LoadFromStream(stream));
    EXPECT_EQ(SelectedItems(*setups.GetChordSetup(1)), (std::vector<int>{0, 1}));
}

TEST(V5Convert, ChordSetups)
{
    V5File file;
    std::uint8_t* s = file.Sub(1);
    for (int i : {2, 3, 4})
        s[i] = 1;
    s[120] = 1;   // harmonic
    s[122] = 1;   // descending
    s[123] = 0x12;   // own range
    s[140] = 80;
    s[141] = 45;
    s[142] = 1;
    s[147] = 1;
    s[150 + 8] = 3;   // window option byte 8
    std::uint8_t* scales = file.Sub(8);
    scales[31] = 1;   // a version-5 custom scale
    scales[123] = 0x0B;   // range kind 11 is left as it was
    scales[150 + 8] = 7;
    tExerciseSetupV6 setups(nullptr);
    // The low digit 11 of the range byte is above 2, so this 2 has to survive the load.
    setups.GetChordSetup(8)->RangeKind = 2;
    tMemoryStream stream(file.bytes);
    ASSERT_TRUE(setups.LoadFromStream(stream));

    const tChordExSetupV6* chords = setups.GetChordSetup(1);
    // Flags from number 3 up move by one in exercise 1, so 2, 3, 4 become 2, 4, 5.
    EXPECT_EQ(SelectedItems(*chords), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(chords->Record[kChPlayModes], 5);
    // In 0x12 the bit 0x10 wins over the low digit 2 and gives RootMode 1 and RangeKind 3.
    EXPECT_EQ(chords->RootMode, 1);
    EXPECT_EQ(chords->RangeKind, 3);
    EXPECT_EQ(chords->GetRangeValue(), 45 | 80 << 8);
    EXPECT_TRUE(BlockBit(chords->Record.data(), kChOptionsC, 0));
    EXPECT_FALSE(BlockBit(chords->Record.data(), kChOptionsC, 1));
    EXPECT_TRUE(BlockBit(chords->Record.data(), kChOptionsC, 3));
    // Old mode 3 maps to 0; the 7 in the scale setup is out of range and maps to 1 further down.
    EXPECT_EQ(chords->Record[kChWindowOptions + 8], 0);
    EXPECT_EQ(chords->Record[kChWindowOptions + 15], 0);
    EXPECT_EQ(chords->Record[kChWindowOptions + 16], 2);

    const tChordExSetupV6* scale = setups.GetChordSetup(8);
    EXPECT_EQ(SelectedItems(*scale), (std::vector<int>{31}));   // no shift outside exercise 1
    EXPECT_EQ(scale->RangeKind, 2);
    EXPECT_EQ(scale->Record[kChWindowOptions + 8], 1);

    bool usesCustom = false;
    tChordExSetupV6 target(ex8ScaleID);
    target.SetDefaults(false);
    // Item 31 is the first custom scale number for exercise 8, so the flag is raised; the next
    // call has to clear it again.
    LegacyImport::ConvertV5ExerciseSetup(scales, target, nullptr, usesCustom);
    EXPECT_TRUE(usesCustom);
    LegacyImport::ConvertV5ExerciseSetup(file.Sub(2), *setups.GetChordSetup(2), nullptr, usesCustom);
    EXPECT_FALSE(usesCustom);
}

TEST(V5Convert, RhythmSetups)
{
    V5File file;
    std::uint8_t* s = file.Sub(5);
    s[3] = 1;        // time-signature flag 4
    s[22] = 1;       // quarter notes
    s[23] = 1;       // 8th notes
    s[26] = 1;       // whole notes, third set
    s[37] = 1;       // 32nd notes, second set
    s[54] = 4;
    s[55] = 1;       // extras
    s[56] = 1;       // ties
    s[58] = 3;
    s[59] = 2;
    s[64] = 1;
    s[65] = 120;
    tExerciseSetupV6 setups(nullptr);
    tMemoryStream stream(file.bytes);
    ASSERT_TRUE(setups.LoadFromStream(stream));
    const tRhythmRecord& r = setups.GetRhythmSetup(5)->Record;
    // Flag n stands at byte n - 1, so s[3] sets bit 4.
    EXPECT_EQ(RecordWord(r.data(), kRhTimeSignatures), 1 << 4);
    // Whole notes take bit 6 and 32nd notes bit 1: s[22] and s[23] give 0x10 | 0x08, s[37] gives
    // 0x02 and s[26] gives 0x40.
    EXPECT_EQ(r[2], 0x18);
    EXPECT_EQ(r[3], 0x02);
    EXPECT_EQ(r[4], 0x40);
    // With extras on, the three note sets are repeated in bytes 7 to 9.
    EXPECT_EQ(r[7], r[2]);
    EXPECT_EQ(r[8], r[3]);
    EXPECT_EQ(r[9], r[4]);
    EXPECT_EQ(r[kRhBars], 4);
    EXPECT_TRUE(DataAxs::RhythmOptionFlag(r, kRhythmOptionTies));
    EXPECT_EQ(r[kRhCorrections], 3);
    EXPECT_EQ(r[kRhStrictness], 2);
    EXPECT_EQ(r[33], 1);
    EXPECT_EQ(RecordWord(r.data(), kRhTempo), 120);
    EXPECT_EQ(setups.GetRhythmSetup(4)->Record[7], 0);   // no extras
}

TEST(V5Convert, MelodySetupsAndTheirScales)
{
    V5File file;
    std::uint8_t* s = file.Sub(9);
    s[0] = 7;
    s[3] = 55;
    s[4] = 0x01;
    s[45] = 0x21;
    tExerciseSetupV6 setups(nullptr);
    setups.GetMelodySetup(13)->Tempo = 140;
    tMemoryStream stream(file.bytes);
    ASSERT_TRUE(setups.LoadFromStream(stream));
    const tMelodyExSetupV6* m = setups.GetMelodySetup(9);
    // Scale number 55 is progression 55 - 50 = 5, so the scale number itself becomes 0.
    EXPECT_EQ(m->ScaleSource, 1);
    EXPECT_EQ(m->Record[kMeProgression], 5);
    EXPECT_EQ(m->Record[kMeScaleNumber], 0);
    EXPECT_EQ(m->Record[0], 7);
    EXPECT_EQ(m->Record[kMeTonic], 0x21);
    EXPECT_EQ(m->Tempo, 90);
    EXPECT_EQ(m->RangeKind, 1);
    EXPECT_EQ(RecordWord(m->Record.data(), kMeTimeSignatures), 0x0010);
    EXPECT_EQ(setups.GetMelodySetup(13)->Tempo, 140);   // exercises 13 and 14 keep their setups

    // A custom version-5 scale comes from the tone record when it is there.
    std::vector<std::uint8_t> tones(kV5ToneRecordSize, 0);
    tones[42120 + 33] = 40;   // count beyond twelve is clamped
    tones[36360 + 48 * 33] = 62;
    s[3] = 33;
    tMelodyExSetupV6 melody(ex9MeloDict);
    melody.SetDefaults(false);
    // Starts as true so that the clearing is visible; a custom scale in a melody does not raise
    // the flag.
    bool usesCustom = true;
    LegacyImport::ConvertV5ExerciseSetup(s, melody, tones.data(), usesCustom);
    EXPECT_FALSE(usesCustom);
    EXPECT_EQ(melody.ScaleSource, 2);
    EXPECT_EQ(melody.Scale.count, 12);
    EXPECT_EQ(melody.Scale.tones[0].pitch, 62);
    tMelodyExSetupV6 without(ex9MeloDict);
    without.SetDefaults(false);
    LegacyImport::ConvertV5ExerciseSetup(s, without, nullptr, usesCustom);
    // Without a tone record, scale 33 has no tones to take, so the source falls back to 0.
    EXPECT_EQ(without.ScaleSource, 0);
}

TEST(V5Convert, ToneTables)
{
    std::vector<std::uint8_t> tones(kV5ToneRecordSize, 0);
    // Fills one zero-based slot: a count byte, pitches 60, 64 and 68 in four-byte tones, and a
    // name with its length in front. Only three tones are written, even when count is larger.
    auto define = [&](int tonesAt, int countsAt, int namesAt, int slot, int count, const char* name) {
        tones[static_cast<std::size_t>(countsAt + slot)] = static_cast<std::uint8_t>(count);
        for (int k = 0; k < 3; ++k)
            tones[static_cast<std::size_t>(tonesAt + 48 * slot + 4 * k)] = static_cast<std::uint8_t>(60 + 4 * k);
        if (namesAt >= 0) {
            const std::string text(name);
            tones[static_cast<std::size_t>(namesAt + 52 * slot)] = static_cast<std::uint8_t>(text.size());
            std::copy(text.begin(), text.end(), tones.begin() + namesAt + 52 * slot + 1);
        }
    };
    define(0, 5760, 5880, 27, 3, "Mine");       // chord slot 27 becomes id 28
    define(0, 5760, 5880, 119, 3, "Last");      // would become id 120: skipped
    define(12120, 17880, 18000, 26, 3, "Inv");  // inversion of chord 3
    // Byte 2 of an inversion's first tone names its chord; 3 has to become 4 as the chords move
    // up.
    tones[12120 + 48 * 26 + 2] = 3;
    define(36360, 42120, 42240, 31, 20, "Wide"); // count clamped to 12
    tToneDataV6 data;
    LegacyImport::ConvertV5ToneTables(tones.data(), data, false);

    const tToneDefinitionList* chords = data.GetList(kToneKindChord);
    int index = 0;
    ASSERT_TRUE(chords->FindCustomIndex(28, index));
    EXPECT_EQ(chords->CustomEntry(index).name, "Mine");
    EXPECT_EQ(chords->CustomEntry(index).chord.count, 3);
    EXPECT_FALSE(chords->FindCustomIndex(120, index));
    const tToneDefinitionList* inversions = data.GetList(kToneKindInversion);
    ASSERT_TRUE(inversions->FindCustomIndex(26, index));
    EXPECT_EQ(inversions->CustomEntry(index).chord.tones[0].code2, 4);
    const tToneDefinitionList* scales = data.GetList(kToneKindScale);
    ASSERT_TRUE(scales->FindCustomIndex(31, index));
    EXPECT_EQ(scales->CustomEntry(index).chord.count, 12);
}
