/*
 * Describes metres through a fixed table of presets and answers questions about bars, beats and
 * beat groups in ticks, with 840 to a quarter note. Choosing a preset copies its numerator, beat
 * unit and groups into the object, and the position queries work from those. Preset 0 means no
 * time signature: its record holds 4/4 values, but beat, bar and group lengths come back as -1,
 * which several queries test for. Most position queries first reduce a tick to its place in the
 * bar and then walk through the groups.
 */
#include "music/timesig.h"

#include "music/notes.h"

namespace {

using G = tTimeSignatureGroup;

// The index is the preset number, so the order must stay as it is: stored setups and the display
// order refer to it. A record with one group shorter than the bar stands for that group repeated,
// as in 6/8 with 2520 / 1260 = 2 groups. Uneven metres spell their groups out, as in 7/8 with 2 +
// 2 + 3 units. Units times the beat length must equal the group's ticks, since the queries compute
// the length that way.
const tTimeSignatureRecord kPresets[kTimeSignaturePresetCount] = {
    {4, 4, 1, {G{1, 1, 840}}, 3360, 840, 0,
     {1680, 840, 840, 1680, 1680, 3360, 1680, 1680, 840, 840, 840, 840, 840, 840, 840, 840, 1680, 1680, 840, 840, 840, 2520, 1680, 840, 840, 840, 840, 840, 840, 840, 2520, 1680, 0}},
    {2, 2, 1, {G{1, 2, 1680}}, 3360, 1680, 0,
     {1680, 840, 840, 1680, 1680, 3360, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 3360, 3360, 1680, 1680, 1680, 1680, 3360, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 5040, 3360, 0}},
    {2, 4, 1, {G{1, 1, 840}}, 1680, 840, 0,
     {1680, 840, 840, 3360, 1680, 1680, 1680, 1680, 840, 840, 840, 840, 840, 840, 840, 840, 1680, 1680, 840, 840, 840, 2520, 1680, 840, 840, 840, 840, 840, 840, 840, 2520, 1680, 0}},
    {3, 4, 1, {G{1, 1, 840}}, 2520, 840, 0,
     {2520, 1680, 840, 2520, 2520, 2520, 840, 1680, 840, 840, 840, 840, 840, 840, 840, 840, 840, 2520, 840, 840, 840, 2520, 2520, 840, 840, 840, 840, 840, 840, 840, 1680, 2520, 0}},
    {4, 4, 1, {G{1, 1, 840}}, 3360, 840, 0,
     {1680, 840, 840, 3360, 3360, 3360, 1680, 1680, 840, 840, 840, 840, 840, 840, 840, 840, 3360, 3360, 840, 840, 840, 840, 3360, 840, 840, 840, 840, 840, 840, 840, 840, 3360, 0}},
    {3, 8, 1, {G{1, 1, 420}}, 1260, 420, 0,
     {1260, 840, 420, 1260, 1260, 1260, 420, 840, 420, 420, 420, 420, 420, 420, 420, 420, 420, 1260, 420, 420, 420, 1260, 1260, 420, 420, 420, 420, 420, 420, 420, 840, 1260, 0}},
    {6, 8, 1, {G{3, 1, 1260}}, 2520, 420, 1,
     {1260, 840, 420, 2520, 2520, 2520, 1260, 1260, 420, 420, 420, 420, 420, 420, 420, 420, 1680, 2520, 420, 420, 420, 1260, 2520, 420, 420, 420, 420, 420, 420, 420, 2100, 2520, 0}},
    {3, 2, 1, {G{1, 2, 1680}}, 5040, 1680, 0,
     {1680, 1680, 1680, 5040, 5040, 5040, 1680, 3360, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 5040, 1680, 1680, 1680, 5040, 5040, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 3360, 5040, 0}},
    {4, 2, 4, {G{1, 2, 1680}, G{1, 2, 1680}, G{1, 2, 1680}, G{1, 2, 1680}}, 6720, 1680, 0,
     {3360, 1680, 1680, 3360, 3360, 6720, 3360, 3360, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 3360, 3360, 1680, 1680, 1680, 5040, 3360, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 1680, 6720, 0}},
    {7, 8, 3, {G{2, 1, 840}, G{2, 1, 840}, G{3, 1, 1260}}, 2940, 420, 0,
     {840, 840, 1260, 2940, 2940, 2940, 1680, 1260, 420, 420, 420, 420, 1260, 420, 420, 840, 1260, 2940, 840, 840, 1260, 2940, 2940, 420, 420, 420, 420, 420, 420, 420, 2940, 2940, 0}},
    {9, 8, 1, {G{3, 1, 1260}}, 3780, 420, 1,
     {1260, 840, 420, 1260, 3780, 3780, 1260, 2520, 420, 420, 420, 420, 420, 420, 420, 840, 3780, 3780, 420, 420, 420, 1260, 1260, 420, 420, 420, 420, 420, 420, 1260, 3780, 3780, 0}},
    {12, 8, 1, {G{3, 1, 1260}}, 5040, 420, 1,
     {2520, 1260, 1260, 2520, 2520, 5040, 2520, 2520, 1260, 1260, 1260, 1260, 1260, 1260, 1260, 1260, 2520, 2520, 1260, 1260, 1260, 3780, 2520, 1260, 1260, 1260, 1260, 1260, 1260, 1260, 1260, 5040, 0}},
    {5, 4, 1, {G{1, 1, 840}}, 4200, 840, 0,
     {2520, 840, 840, 4200, 4200, 4200, 1680, 2520, 840, 840, 840, 840, 840, 840, 840, 840, 1680, 4200, 840, 840, 840, 1680, 4200, 840, 840, 840, 840, 840, 840, 840, 2520, 4200, 0}},
    {4, 8, 1, {G{2, 1, 840}}, 1680, 420, 0,
     {840, 420, 420, 1680, 1680, 1680, 840, 840, 420, 420, 420, 420, 420, 420, 420, 420, 1680, 1680, 420, 420, 420, 420, 1680, 420, 420, 420, 420, 420, 420, 420, 420, 1680, 0}},
    {5, 8, 2, {G{3, 1, 1260}, G{2, 1, 840}}, 2100, 420, 0,
     {1260, 420, 420, 2100, 2100, 2100, 840, 1260, 420, 420, 420, 420, 420, 420, 420, 420, 840, 2100, 420, 420, 420, 840, 2100, 420, 420, 420, 420, 420, 420, 420, 1260, 2100, 0}},
    {2, 2, 1, {G{2, 1, 3360}}, 3360, 1680, 2,
     {1680, 840, 840, 3360, 3360, 3360, 1680, 1680, 840, 840, 840, 840, 840, 840, 840, 840, 3360, 3360, 1680, 1680, 1680, 1680, 3360, 840, 840, 840, 840, 840, 840, 840, 4200, 3360, 0}},
};

// Sorted by denominator and then numerator, from 2/2 to 12/8. Presets 0 and 15 are not offered.
constexpr int kDisplayOrder[14] = {1, 7, 8, 2, 3, 4, 12, 5, 13, 14, 6, 9, 10, 11};

}  // namespace

namespace MusicDef {

const tTimeSignatureRecord& TimeSignaturePreset(int number)
{
    // An unknown number falls back to record 0, so the reference returned is valid for any input.
    return kPresets[(number >= 0 && number < kTimeSignaturePresetCount) ? number : 0];
}

int NoteValueForDenominator(int denominator)
{
    switch (denominator) {
    case 1: return 6;
    case 2: return 5;
    case 4: return 4;
    case 8: return 3;
    default: return 0;
    }
}

int DenominatorForNoteValue(int code)
{
    switch (code) {
    case 1: return 32;
    case 2: return 16;
    case 3: return 8;
    case 4: return 4;
    case 5: return 2;
    case 6: return 1;
    default: return 0;
    }
}

int FindTimeSignaturePreset(int numerator, int denominator)
{
    // Starting at 1 keeps 4/4 from matching record 0, which would look like "not found"; it gives
    // 4. Preset 15 is left out as well, so 2/2 gives 1.
    for (int i = 1; i <= 14; ++i)
        if (kPresets[i].numerator == numerator && kPresets[i].denominator == denominator)
            return i;
    return 0;
}

int TimeSignatureListPosition(int preset)
{
    if (preset == 0)
        return 0;
    // Row 0 of the list is the "-/-" entry, so positions are one higher than the index here:
    // preset 12 is at index 6 and gets position 7. Preset 15 has no row and gives -1.
    for (int i = 0; i < 14; ++i)
        if (kDisplayOrder[i] == preset)
            return i + 1;
    return -1;
}

std::string TimeSignatureText(const tTimeSignatureRecord& record)
{
    return std::to_string(record.numerator) + "/" + std::to_string(record.denominator);
}

void FillTimeSignatureList(std::vector<tTimeSignatureListItem>& items)
{
    items.clear();
    items.push_back({"-/-", 0});
    // Rows must follow the same order as TimeSignatureListPosition, which computes a row without
    // looking at the list.
    for (const int preset : kDisplayOrder)
        items.push_back({TimeSignatureText(kPresets[preset]), preset});
}

std::string TimeSignatureSetText(std::uint16_t mask)
{
    std::vector<std::string> texts;
    // Bit i stands for preset i, and bits 0 and 15 are ignored. A mask with bits 2, 3 and 4 gives
    // "2/4, 3/4 & 4/4"; an empty mask gives an empty text.
    for (int i = 1; i <= 14; ++i)
        if (mask & (1u << i))
            texts.push_back(TimeSignatureText(kPresets[i]));
    std::string text;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            text += (i + 1 == texts.size()) ? " & " : ", ";
        text += texts[i];
    }
    return text;
}

}  // namespace MusicDef

void tTimeSignature::AssignSignature(const tTimeSignature* source)
{
    // The preset number is enough, as the other fields are rebuilt from it. A null source leaves
    // the signature unchanged.
    if (source)
        SetPreset(source->m_preset);
}

const tTimeSignatureRecord& tTimeSignature::Record() const { return MusicDef::TimeSignaturePreset(m_preset); }

void tTimeSignature::SetPreset(int number)
{
    if (number < 0 || number >= kTimeSignaturePresetCount)
        number = 0;   // presets come from stored setups
    if (number == m_preset)
        return;
    const tTimeSignatureRecord& r = MusicDef::TimeSignaturePreset(number);
    m_preset = static_cast<std::uint8_t>(number);
    m_numerator = r.numerator;
    m_beatUnit = static_cast<std::uint8_t>(MusicDef::NoteValueForDenominator(r.denominator));
    m_groupCount = r.groupCount;
    // The number of times the first group fits into the bar; the test avoids a division by zero.
    const int perBar = r.groups[0].ticks > 0 ? r.barTicks / r.groups[0].ticks : 0;
    // A single group is repeated to fill the bar: 4/4 has 3360 / 840 = 4 groups, 12/8 has 5040 /
    // 1260 = 4. Preset 15 has one group as long as the bar, so it takes the other branch, as do
    // records that list several groups.
    if (r.groupCount == 1 && perBar > 1) {
        m_groupCount = perBar > kMaxTimeSignatureGroups ? kMaxTimeSignatureGroups : perBar;
        // This fills every slot, also those past the group count, so readers must go by
        // m_groupCount.
        m_groups.fill(r.groups[0]);
    } else {
        m_groups = r.groups;
    }
}

int tTimeSignature::BeatTicks() const
{
    return m_preset == 0 ? -1 : NoteDef::DurationTableTicks(m_beatUnit, 0);
}

int tTimeSignature::BarTicks() const
{
    return m_preset == 0 ? -1 : m_numerator * BeatTicks();
}

double tTimeSignature::BarDurationMs(double tempo) const { return NoteDef::TicksToMs(BarTicks(), tempo); }

int tTimeSignature::BarIndexAt(int ticks) const
{
    const int bar = BarTicks();
    // Bars count from 0. Without a time signature everything lies in bar 0.
    return bar > 0 ? ticks / bar : 0;
}

int tTimeSignature::BeatDenominator() const { return MusicDef::DenominatorForNoteValue(m_beatUnit); }

int tTimeSignature::GroupTicks(int index) const
{
    // The preset test comes first, so without a time signature even a bad index gives -1.
    // Otherwise an index outside the groups gives 0.
    if (m_preset == 0)
        return -1;
    if (index < 0 || index >= m_groupCount)
        return 0;
    return BeatTicks() * m_groups[static_cast<std::size_t>(index)].units;
}

tTimeSignatureGroup tTimeSignature::GetGroup(int index) const
{
    // The limit is the size of the array, not the group count, so slots past the last group can be
    // read too.
    if (index < 0 || index >= kMaxTimeSignatureGroups)
        return {};
    return m_groups[static_cast<std::size_t>(index)];
}

namespace {
// Position within the bar; the whole position without a bar length.
int InBar(int ticks, int bar) { return bar > 0 ? PosMod(ticks, bar) : ticks; }
}  // namespace

int tTimeSignature::GroupTicksAt(int ticks) const
{
    int index = 0;
    int d = InBar(ticks, BarTicks()) - GroupTicks(0);
    // A position on a boundary belongs to the group that starts there. In 7/8, tick 1700 leaves
    // 860 after the first group and 20 after the second, so the third group's 1260 is returned.
    // The walk stops at the last group.
    while (d >= 0 && index < m_groupCount - 1) {
        ++index;
        d -= GroupTicks(index);
    }
    return GroupTicks(index);
}

int tTimeSignature::TicksToBarEnd(int ticks) const
{
    const int bar = BarTicks();
    // On a bar line the whole bar is still ahead: tick 3360 in 4/4 gives 3360, not 0.
    return bar - InBar(ticks, bar);
}

int tTimeSignature::TicksToGroupEnd(int ticks) const
{
    int rest = InBar(ticks, BarTicks());
    int index = 0;
    // Takes off whole groups until the rest lies inside one. In 7/8, tick 1000 leaves 160 in the
    // second group, so 840 - 160 = 680 ticks remain. On a group start the full group length is
    // returned.
    while (index < m_groupCount - 1 && rest >= GroupTicks(index)) {
        rest -= GroupTicks(index);
        ++index;
    }
    return GroupTicks(index) - rest;
}

bool tTimeSignature::IsBarStart(int ticks) const
{
    const int bar = BarTicks();
    return bar <= 0 || ticks % bar == 0;
}

bool tTimeSignature::IsBeatStart(int ticks) const
{
    const int beat = BeatTicks();
    return beat <= 0 || ticks % beat == 0;
}

// A position exactly on a boundary counts as the end of the group before it, unlike in
// GroupTicksAt: in 7/8, tick 840 gives group 0. The callers below rely on a remainder of zero,
// which such an end yields just as a start does.
int tTimeSignature::GroupIndexAt(int position) const
{
    // Only the first four groups take part.
    const int g0 = GroupTicks(0);
    const int g1 = GroupTicks(1);
    const int g2 = GroupTicks(2);
    if (m_groupCount > 3 && position > g0 + g1 + g2)
        return 3;
    if (m_groupCount > 2 && position > g0 + g1)
        return 2;
    if (m_groupCount > 1 && position > g0)
        return 1;
    return 0;
}

bool tTimeSignature::IsGroupStart(int ticks) const
{
    int c = InBar(ticks, BarTicks());
    const int group = GroupIndexAt(c);
    for (int i = 0; i < group; ++i)
        c -= GroupTicks(i);
    const int length = GroupTicks(group);
    // A boundary shows up as a full group length, so 840 % 840 = 0 marks it as a start. The
    // modulus also covers groups after the fourth: in 5/4, tick 3360 leaves 840 after three groups
    // and still counts.
    return length <= 0 ? c == 0 : c % length == 0;
}

bool tTimeSignature::IsSubgroupStart(int ticks) const
{
    int c = InBar(ticks, BarTicks()) & 0xFFFF;
    const int group = GroupIndexAt(c);
    for (int i = 0; i < group; ++i)
        c -= GroupTicks(i);
    // A sub-group start need not be a group start. Preset 1 has groups of 1680 ticks with 2
    // sub-groups, so tick 840 is accepted here but not by IsGroupStart.
    const int subgroups = m_groups[static_cast<std::size_t>(group)].subgroups;
    // Without sub-groups (no preset) the group start is the only sub-group start.
    const int length = subgroups > 0 ? GroupTicks(group) / subgroups : GroupTicks(group);
    return length <= 0 ? c == 0 : c % length == 0;
}

bool tTimeSignature::IsSubdivisionStart(int start, int end) const
{
    const int b = BeatTicks();
    // Below 16 ticks, b / 16 would be 0 and the modulus would divide by zero. The -1 of a missing
    // time signature ends here too.
    if (b < 16)
        return true;
    // Goes from coarse to fine, and the first grid that start or end falls on decides, with start
    // winning a tie. For a beat of 840, 420 to 630 is true because start meets the 420 grid first;
    // 210 to 420 is false because only the end meets it.
    for (const int d : {b, b / 2, b / 4, b / 8}) {
        if (start % d == 0)
            return true;
        if (end % d == 0)
            return false;
    }
    const int d = b / 16;
    // On the finest grid the answer is false only if the end falls on it and the start does not.
    return start % d == 0 || end % d != 0;
}

bool tTimeSignature::IsEvenMetre() const
{
    if (m_preset == 0 || m_numerator <= 0)
        return true;
    // Twice the denominator is a power of two, so numerators with another factor fail: 4/4 gives 8
    // % 4 = 0, while 3/4 gives 8 % 3 = 2 and 12/8 gives 16 % 12 = 4.
    return (2 * BeatDenominator()) % m_numerator == 0;
}

bool tTimeSignature::IsFirstBeatOfBar(int beat) const
{
    return m_numerator > 0 && beat % m_numerator == 0;
}

bool tTimeSignature::IsLastBeatOfBar(int beat) const
{
    // Beats count from 0, so the last beat of a 4/4 bar is 3, 7, 11 and so on.
    return m_numerator > 0 && beat % m_numerator == m_numerator - 1;
}

int tTimeSignature::EffectiveAccentMode(int mode) const
{
    const int kind = Record().metreKind;
    // Mode 2 accents group starts and mode 3 every beat. Kind 0 metres swap the first for the
    // second, and kind 2, used by preset 15 alone, does the reverse. Kind 1, the 6/8, 9/8 and 12/8
    // presets, keeps the mode asked for.
    if (mode == 2 && kind == 0)
        return 3;
    if (mode == 3 && kind == 2)
        return 2;
    return mode;
}

bool tTimeSignature::IsAccentedBeat(int beat, int mode) const
{
    switch (EffectiveAccentMode(mode)) {
    case 1:
        // The beat is not reduced to its bar, so beat 4 in 4/4 is not accented in this mode.
        return beat == 0;
    case 2: {
        if (m_groupCount <= 1) {
            // With one group the pattern simply repeats: preset 15 has 2 units, so even beats are
            // accented.
            const int units = m_groups[0].units;
            return units > 0 && beat % units == 0;
        }
        if (m_numerator <= 0)
            return false;
        const int inBar = PosMod(beat, m_numerator);
        int sum = 0;
        // The running sum gives each group's first beat and stops once it has passed the beat. In
        // 6/8 the sums are 0 and 3, so beat 9, which is beat 3 of its bar, is accented and beat 4
        // is not.
        for (int i = 0; i < m_groupCount && sum <= inBar; ++i) {
            if (sum == inBar)
                return true;
            sum += m_groups[static_cast<std::size_t>(i)].units;
        }
        return false;
    }
    case 3:
        return true;
    default:
        return false;
    }
}
