/*
 * Converts version-5 exercise setups and tone tables into their version-6 form. ReadV5SetupRecord
 * reads a whole file, ConvertV5SetupRecord walks its twelve sub-records, and
 * ConvertV5ExerciseSetup picks the chord, rhythm or melody converter by the type of the target.
 * Targets are changed in place, so what the old format lacks is either set to a fixed value or
 * left as it was. ConvertV5ToneTables is a separate path for custom tone definitions; both paths
 * move chord numbers from 3 up by one.
 */
#include "setups/v5convert.h"

#include <algorithm>

#include "setups/exsetups.h"
#include "core/streams.h"
#include "core/textconv.h"
#include "music/tonedata.h"

namespace {

// Offsets of the twelve sub-records in a version-5 setup file.
struct SubRecord {
    int exercise;
    int offset;
};
// Listed in file order; the distance to the next offset is the size, as in 182 - 16 = 166 for
// exercise 1, 83 for exercise 4 and 69 for exercise 9. Exercises 13 and 14 have no entry.
constexpr SubRecord kSubRecords[] = {
    {1, 16},   {7, 182},  {2, 348},  {3, 514},   {8, 680},   {4, 846},
    {5, 929},  {6, 1012}, {9, 1095}, {10, 1164}, {11, 1330}, {12, 1413},
};

// A result of 0 means no known quality. The order changes at the end: 24 gives 20 and 25 gives 19.
std::uint8_t QualityOfV5(std::uint8_t number)
{
    if (number <= 16)
        return static_cast<std::uint8_t>(number + 1);
    switch (number) {
    case 23: return 18;
    case 24: return 20;
    case 25: return 19;
    default: return 0;
    }
}

// Inverse of QualityOfV5 for qualities 1 to 20, so the two have to change together; 255 stands for
// no old number.
std::uint8_t V5OfQuality(std::uint8_t quality)
{
    if (quality >= 1 && quality <= 17)
        return static_cast<std::uint8_t>(quality - 1);
    switch (quality) {
    case 18: return 23;
    case 19: return 25;
    case 20: return 24;
    default: return 255;
    }
}

tToneItem ToneItemAt(const std::uint8_t* p)
{
    return {static_cast<std::int8_t>(p[0]), static_cast<std::int8_t>(p[1]), p[2], p[3]};
}

// Reads all twelve four-byte tones, so 48 bytes must be readable at p whatever the stored count
// is.
std::array<tToneItem, kMaxChordTones> ToneItemsAt(const std::uint8_t* p)
{
    std::array<tToneItem, kMaxChordTones> items{};
    for (int i = 0; i < kMaxChordTones; ++i)
        items[static_cast<std::size_t>(i)] = ToneItemAt(p + 4 * i);
    return items;
}

// Whole, half, quarter, 8th, 16th, 32nd flags as bits 6 .. 1.
std::uint8_t NoteValueSet(const std::uint8_t* flags)
{
    std::uint8_t set = 0;
    for (int i = 0; i < 6; ++i)
        if (flags[i])
            set = static_cast<std::uint8_t>(set | 1u << (6 - i));
    return set;
}

void ConvertWindowOptions(const std::uint8_t* v5, std::uint8_t* block)
{
    std::copy_n(v5, 8, block);
    static const std::uint8_t kMode[4] = {1, 2, 3, 0};
    // Old modes 0 to 3 become 1, 2, 3 and 0, and a larger value is taken as 1.
    block[8] = v5[8] < 4 ? kMode[v5[8]] : 1;
    std::copy_n(v5 + 9, 6, block + 9);
    block[15] = 0;
    block[16] = 2;
}

void ConvertRangeByte(std::uint8_t range, tPitchExSetup& setup)
{
    if (range & 0x10) {
        setup.RootMode = 1;
        setup.RangeKind = 3;
        return;
    }
    setup.RootMode = 0;
    // Kinds above 2 keep the RangeKind the setup already had, though RootMode is reset to 0.
    if ((range & 0x0F) <= 2)
        setup.RangeKind = range & 0x0F;
}

// The numbers equal firstCustom of the chord, inversion, scale and progression rows in kAreas; -1
// turns the custom check off.
int V5FirstCustomNumber(int exercise)
{
    switch (exercise) {
    case 1: return 27;
    case 7: return 26;
    case 8: return 31;
    case 10: return 0;
    default: return -1;
    }
}

void ConvertChord(const std::uint8_t* s, tChordExSetupV6& setup, bool& usesCustom)
{
    const int firstCustom = V5FirstCustomNumber(setup.ExerciseID);
    usesCustom = false;
    for (int i = 0; i < kSelectionFlagCount; ++i) {
        setup.Selected[static_cast<std::size_t>(i)] = s[i] ? 1 : 0;
        // Tested with the old number, before the shift below.
        if (s[i] && firstCustom >= 0 && i >= firstCustom)
            usesCustom = true;
    }
    // Flags 3 to 118 move to 4 to 119 and the old flag 119 is dropped. The ranges overlap with the
    // target higher, so the copy must run backward.
    if (setup.ExerciseID == ex1ChordID) {
        // Version 6 inserted a chord at number 3.
        std::copy_backward(setup.Selected.begin() + 3, setup.Selected.begin() + 119, setup.Selected.begin() + 120);
        setup.Selected[3] = 0;
    }
    auto& r = setup.Record;
    r[kChPlayModes] = static_cast<std::uint8_t>((s[120] ? 1 : 0) | (s[121] ? 2 : 0) | (s[122] ? 4 : 0));
    r[1] = 0;
    r[2] = 0;
    std::copy_n(s + 124, 13, r.begin() + 4);
    std::copy_n(s + 137, 3, r.begin() + 17);
    r[kChRangeHigh] = s[140];
    r[kChRangeLow] = s[141];
    std::copy_n(s + 143, 3, r.begin() + 20);
    r[kChBaseTonePlace] = 0;
    r[kChBaseToneDistance] = 0;
    ConvertWindowOptions(s + 150, r.data() + kChWindowOptions);
    const std::uint32_t c = (s[142] ? 1u : 0u) | (s[146] ? 2u : 0u) | (s[147] ? 8u : 0u);
    SetRecordLongword(r.data(), kChOptionsC, c);
    ConvertRangeByte(s[123], setup);
    setup.Pack();
}

// Changes only Record; SongRefs, QuestionSource and FixedTempo stay as the target had them.
void ConvertRhythm(const std::uint8_t* s, tRhythmExSetupV6& setup)
{
    auto& r = setup.Record;
    r[5] = r[6] = r[10] = r[11] = 0;
    r[kRhOptions] = 0;
    std::uint16_t signatures = 0;
    for (int n = 1; n <= 14; ++n)
        if (s[n - 1])
            signatures = static_cast<std::uint16_t>(signatures | 1u << n);
    SetRecordWord(r.data(), kRhTimeSignatures, signatures);
    r[2] = NoteValueSet(s + 20);
    // The old record has its third set before its second: offset 26 feeds byte 4 and offset 32
    // feeds byte 3.
    r[4] = NoteValueSet(s + 26);
    r[3] = NoteValueSet(s + 32);
    std::copy_n(s + 38, 16, r.begin() + 12);
    r[kRhBars] = s[54];
    // Copies the note sets, so bytes 2 to 4 must be filled by now.
    for (int k = 0; k < 3; ++k)
        r[static_cast<std::size_t>(7 + k)] = s[55] ? r[static_cast<std::size_t>(2 + k)] : 0;
    DataAxs::SetRhythmOptionFlag(r, kRhythmOptionTies, s[56] != 0);
    r[kRhCorrections] = s[58];
    r[kRhStrictness] = s[59];
    r[33] = s[64];
    r[kRhTempo] = s[65];
    r[kRhTempo + 1] = s[66];
    ConvertWindowOptions(s + 67, r.data() + kRhWindowOptions);
}

void ConvertMelody(const std::uint8_t* s, tMelodyExSetupV6& setup, const std::uint8_t* toneRecord)
{
    auto& r = setup.Record;
    std::copy_n(s, 4, r.begin());
    const int scale = s[3];
    // Numbers from 50 are progressions, so 55 gives 5; 31 to 49 are custom scales; lower ones keep
    // the number copied above.
    if (scale >= 50) {
        r[kMeScaleSource] = 1;
        r[kMeProgression] = static_cast<std::uint8_t>(scale - 50);
        r[kMeScaleNumber] = 0;
    } else if (scale >= 31) {
        constexpr int kScaleTones = 36360;
        constexpr int kScaleCounts = 42120;
        // Without a tone record the count is 0 and the scale source falls back to 0; a stored
        // count of 40 is cut to 12.
        const int count = toneRecord ? std::min<int>(toneRecord[kScaleCounts + scale], kMaxChordTones) : 0;
        if (count > 0) {
            r[kMeScaleSource] = 2;
            const tChordItem item = LegacyImport::ConvertToneItems(ToneItemsAt(toneRecord + kScaleTones + 48 * scale), count, false);
            ChordItemToBytes(item, r.data() + kMeScale);
        } else {
            r[kMeScaleSource] = 0;
        }
        r[kMeScaleNumber] = 0;
    } else {
        r[kMeScaleSource] = 0;
    }
    std::copy_n(s + 5, 13, r.begin() + 4);
    std::copy_n(s + 18, 3, r.begin() + 17);
    r[kMeRangeHigh] = s[21];
    r[kMeRangeLow] = s[22];
    r[kMeNoteValues] = NoteValueSet(s + 23);
    std::copy_n(s + 29, 16, r.begin() + 28);
    std::copy_n(s + 45, 4, r.begin() + 44);
    std::fill_n(r.begin() + 21, 5, 0);
    SetRecordWord(r.data(), kMeTimeSignatures, 0x0010);
    SetRecordLongword(r.data(), kMeFlagWord, 0);
    ConvertWindowOptions(s + 53, r.data() + kMeWindowOptions);
    ConvertRangeByte(s[4], setup);
    // The old sub-record is not read for the tempo or the question source, so fixed values are
    // set: tempo 90 and generated questions.
    setup.Tempo = 90;
    setup.FixedTempo = true;
    setup.QuestionSource = 1;
    setup.Scale = ChordItemFromBytes(r.data() + kMeScale);
    setup.ExpandScale = true;
    setup.ScaleSource = r[kMeScaleSource];
    setup.RandomOrder = false;
}

struct ToneArea {
    int kind;
    int tones;
    int counts;
    int names;   // -1: none (the chord-name slot is used)
    int firstCustom;
    int shift;
    bool translate;
};

}  // namespace

namespace LegacyImport {

// With translate, code2 holds an old quality number that moves to code3 as a new one; otherwise
// code2 passes through unchanged.
tToneItem ConvertToneItem(bool translate, tToneItem item)
{
    if (translate) {
        item.code3 = QualityOfV5(item.code2);
        item.code2 = 0;
    } else {
        item.code3 = 0;
    }
    return item;
}

tToneItem ConvertToneItemBack(bool translate, tToneItem item)
{
    if (translate)
        item.code2 = V5OfQuality(item.code3);
    item.code3 = 0;
    return item;
}

tChordItem ConvertToneItems(const std::array<tToneItem, kMaxChordTones>& source, int count, bool translate)
{
    tChordItem item;
    item.count = static_cast<std::uint8_t>(std::clamp(count, 0, kMaxChordTones));
    for (int i = 0; i < item.count; ++i)
        item.tones[static_cast<std::size_t>(i)] = ConvertToneItem(translate, source[static_cast<std::size_t>(i)]);
    return item;
}

void ConvertV5ToneTables(const std::uint8_t* record, tToneDataV6& data, bool namesAreUTF8)
{
    // An area has 120 slots: 120 * 48 bytes of tones, 120 counts and 120 * 52 bytes of names,
    // 12120 in all, which is the step between areas. Progressions take their names from the chord
    // area at 5880.
    static const ToneArea kAreas[] = {
        {kToneKindInterval, 24240, 30000, 30120, 37, 0, false},
        {kToneKindChord, 0, 5760, 5880, 27, 1, false},
        {kToneKindInversion, 12120, 17880, 18000, 26, 0, false},
        {kToneKindScale, 36360, 42120, 42240, 31, 0, false},
        {kToneKindProgression, 48480, 54240, 5880, 0, 0, true},
    };
    for (const ToneArea& area : kAreas) {
        tToneDefinitionList* list = data.GetList(area.kind);
        if (!list)
            continue;
        // The loop counts from 1 while slots and ids count from 0: i = 28 reads chord slot 27 and
        // stores id 28, and slot 119 would give id 120 and is skipped.
        for (int i = area.firstCustom + 1; i <= 120; ++i) {
            const int count = std::min<int>(record[area.counts + i - 1], kMaxChordTones);
            const int id = i - 1 + area.shift;
            if (count == 0 || id > 119)   // the shifted chord list has no room above 119
                continue;
            tChordDefinition d;
            d.chord = ConvertToneItems(ToneItemsAt(record + area.tones + 48 * (i - 1)), count, area.translate);
            d.name = OSCommon::ShortStringToText(record + area.names + 52 * (i - 1), 51, namesAreUTF8);
            list->StoreDefinition(id, d);
        }
    }
    tToneDefinitionList* inversions = data.GetList(kToneKindInversion);
    if (!inversions)
        return;
    // An inversion names its chord by number in code2 of its first tone, so the chord shift has to
    // be repeated here: 3 becomes 4, 118 becomes 119, and 0 to 2 stay.
    for (int id = 26; id < 120; ++id) {
        int index = 0;
        if (!inversions->FindCustomIndex(id, index))
            continue;
        tChordDefinition d = inversions->CustomEntry(index);
        const int chord = d.chord.tones[0].code2;
        if (chord < 3 || chord >= 119)
            continue;   // chord 119 would move out of the list
        d.chord.tones[0].code2 = static_cast<std::uint8_t>(chord + 1);
        inversions->StoreDefinition(id, d);
    }
}

bool ReadV5SetupRecord(tStream& stream, tExerciseSetupV6& setup)
{
    // The whole file is read before anything is converted, so a short stream leaves setup as it
    // was. Offsets count from the header, so the stream must stand at the header's first byte.
    std::array<std::uint8_t, kV5SetupFileSize> record{};
    if (!stream.ReadExact(record.data(), record.size()))
        return false;
    ConvertV5SetupRecord(record.data(), setup);
    return true;
}

void ConvertV5SetupRecord(const std::uint8_t* record, tExerciseSetupV6& setup)
{
    for (const SubRecord& sub : kSubRecords) {
        tExSetupBase* target = setup.GetSetup(sub.exercise);
        bool usesCustom = false;
        // No tone record is passed, so a custom melody scale ends with source 0, and the
        // custom-item answer is not handed on.
        if (target)
            ConvertV5ExerciseSetup(record + sub.offset, *target, nullptr, usesCustom);
    }
}

void ConvertV5ExerciseSetup(const std::uint8_t* subRecord, tExSetupBase& setup, const std::uint8_t* toneRecord,
                            bool& usesCustomItems)
{
    // Cleared here for rhythm and melody too, whose converters do not report custom items.
    usesCustomItems = false;
    if (auto* chord = DataAxs::AsChordExSetup(&setup))
        ConvertChord(subRecord, *chord, usesCustomItems);
    else if (auto* rhythm = DataAxs::AsRhythmExSetup(&setup))
        ConvertRhythm(subRecord, *rhythm);
    else if (auto* melody = DataAxs::AsMelodyExSetup(&setup))
        ConvertMelody(subRecord, *melody, toneRecord);
}

}  // namespace LegacyImport
