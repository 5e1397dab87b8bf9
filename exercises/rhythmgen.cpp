/*
 * Turns a rhythm setup record into a pool of items and fills bars by drawing from that pool at
 * random. SetSetup leads to SetupRhythmItems, which builds the items first and then, from their
 * lengths, the fill lengths that tell whether a remaining gap can be closed. GenerateRhythm picks
 * a time signature and loops: CollectCandidates lists the items that suit the current position,
 * one is drawn, and AppendItem writes its notes and moves tPlace on. The item vectors run in
 * parallel and share one slot list, so they must grow together. Without a prior setup there are no
 * items and GenerateRhythm returns false.
 */
#include "exercises/rhythmgen.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/dialoghelpers.h"
#include "setups/exsetups.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/langtexts.h"
#include "platform/random.h"

namespace {

constexpr int kNoCandidateText = 942;
constexpr int kPresetFourFour = 4;
// Notes per item, indexed by modifier: 3, 5 and 7 for modifiers 2 to 4.
constexpr int kTupletSizes[5] = {1, 1, 3, 5, 7};
// Index in kFigures of the 3-4-3 figure, which gets its own placement rule in CollectCandidates.
constexpr int kSyncopationGroup = 7;

struct tFigure {
    int count;
    std::array<std::uint8_t, 4> values;
};
constexpr tFigure kFigures[8] = {
    {2, {3, 3}}, {3, {3, 3, 3}}, {2, {2, 2}}, {3, {2, 2, 2}},
    {4, {2, 2, 2, 2}}, {2, {1, 1}}, {4, {1, 1, 1, 1}}, {3, {3, 4, 3}},
};

// a mod b, false for a zero divisor (the dotted 32nd makes D div 2 zero).
bool DividesEvenly(int a, int b) { return b != 0 && a % b == 0; }

bool InSet(std::uint8_t set, int value) { return (set >> value) & 1; }

}  // namespace

void tGeneratorNotices::Show(const std::string& text)
{
    // insert reports true only for a text not yet in the set, which is what limits repeats until
    // Reset.
    if (m_shown.insert(text).second)
        DialogHelpers::ShowInfoMessage(text, "");
}

namespace VoiceGenerators {

// Flag g enables row g of kFigures. With only flag 7 set, the values 3, 4, 3 give bits 3 and 4, so
// the result is 24.
std::uint8_t FlagStringToPatternSet(const std::uint8_t* flags)
{
    unsigned set = 0;
    for (int g = 0; g < 8; ++g) {
        if (flags[g] == 0)
            continue;
        for (int k = 0; k < kFigures[g].count; ++k)
            set |= 1u << kFigures[g].values[static_cast<std::size_t>(k)];
    }
    return static_cast<std::uint8_t>(set);
}

void InstallPatternSetFunction() { DataAxs::SetPatternSetFunction(&FlagStringToPatternSet); }

}  // namespace VoiceGenerators

namespace {
// The setup descriptions name the figures' note values from the start.
const bool kPatternSetInstalled = (VoiceGenerators::InstallPatternSetFunction(), true);
}  // namespace

// Where GenerateRhythm stands.
struct tVGRhythmGenerator::tPlace {
    int position = 0;
    int total = 0;
    int barLength = 0;
    tCXNoteEx* previous = nullptr;
    bool allRests = true;
};

int tVGRhythmGenerator::TableLength(int value, int modifier)
{
    // Value 0 would read as a whole note in the note table; here it is none.
    return value >= 1 ? NoteDef::DurationTableTicks(value, modifier) : 0;
}

// 0 stands for no fixed tempo as well as for no setup.
int tVGRhythmGenerator::GetTempo() const
{
    int tempo = 0;
    return Setup() && Setup()->GetFixedTempo(tempo) ? tempo : 0;
}

void tVGRhythmGenerator::SetSetup(tExSetupBase* setup)
{
    tBasicVoiceGenerator::SetSetup(setup);
    // A setup of another kind leaves the items built earlier in place.
    if (const tRhythmExSetupV6* rhythm = DataAxs::AsRhythmExSetup(setup))
        SetupRhythmItems(rhythm->Record);
}

bool tVGRhythmGenerator::StartItem()
{
    // At the limit the item stays closed, so the AddNote calls that follow are dropped instead of
    // lengthening the previous item.
    m_itemOpen = ItemCount() < kMaxItems;
    if (!m_itemOpen)
        return false;
    m_firstSlot.push_back(static_cast<int>(m_slots.size()));
    m_itemLengths.push_back(0);
    m_syncopation.push_back(false);
    return true;
}

void tVGRhythmGenerator::AddNote(int value, int modifier, bool rest)
{
    if (!m_itemOpen) {
        m_notices.Show("SetupItem buffer full");
        return;
    }
    m_slots.push_back({static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(modifier), rest});
    m_itemLengths.back() += TableLength(value, modifier);
    // Rest slots are entered here as well, and they count towards m_shortest too.
    m_noteSets[static_cast<std::size_t>(modifier)] |= static_cast<std::uint8_t>(1u << value);
    if (value < m_shortest)
        m_shortest = static_cast<std::uint8_t>(value);
}

// The order matters at the end: rest items are added last because they depend on which values the
// earlier items already use.
void tVGRhythmGenerator::BuildItems(const tRhythmRecord& record)
{
    for (int v = 1; v <= 6; ++v)
        if (InSet(record[kRhNoteValues], v)) {
            StartItem();
            AddNote(v, 0, false);
        }
    for (int m = 2; m <= 4; ++m)
        for (int v = 1; v <= 6; ++v) {
            if (!InSet(record[static_cast<std::size_t>(kRhNoteValues + m)], v))
                continue;
            StartItem();
            for (int k = 0; k < kTupletSizes[m]; ++k)
                AddNote(v, m, false);
        }
    // A dotted 32nd lasts one tick in the table; it is never offered.
    for (int v = 2; v <= 6; ++v)
        if (InSet(record[kRhNoteValues + 1], v)) {
            StartItem();
            AddNote(v, 1, false);
        }
    for (int g = 0; g < 8; ++g) {
        if (record[static_cast<std::size_t>(kRhPatternGroups + g)] == 0)
            continue;
        // When the pool is full no item was opened, and back() would put the syncopation flag on
        // an unrelated earlier item.
        const bool started = StartItem();
        for (int k = 0; k < kFigures[g].count; ++k)
            AddNote(kFigures[g].values[static_cast<std::size_t>(k)], 0, false);
        if (started && g == kSyncopationGroup)
            m_syncopation.back() = true;
    }
    for (int m = 0; m < 5; ++m)
        m_restSets[static_cast<std::size_t>(m)] = record[static_cast<std::size_t>(kRhExtraNoteValues + m)];
    // Separate rest items are made only for values no item has as a note. For the others,
    // AppendItem turns some of the notes into rests.
    for (int v = 1; v <= 6; ++v)
        for (int m = 0; m < 5; ++m)
            if (InSet(m_restSets[static_cast<std::size_t>(m)], v) && !InSet(m_noteSets[static_cast<std::size_t>(m)], v)) {
                StartItem();
                AddNote(v, m, true);
            }
    m_itemOpen = false;
}

void tVGRhythmGenerator::BuildFillLengths()
{
    if (m_itemLengths.empty())
        return;
    // c1 is the shortest item and c2 the shortest one that is not a multiple of c1. Together they
    // stand for the gaps the items can close.
    const int c1 = *std::min_element(m_itemLengths.begin(), m_itemLengths.end());
    m_fillLengths.push_back(c1);
    int c2 = 0;
    for (int length : m_itemLengths)
        if (!DividesEvenly(length, c1) && (c2 == 0 || length < c2))
            c2 = length;
    // Without a c2, multiples of c1 are enough; the c1 test also protects the division below from
    // zero.
    if (c2 == 0 || c1 <= 0)
        return;
    m_fillLengths.push_back(c2);
    for (int i = 1; i <= 1680 / c1; ++i)
        for (int j = 1; j <= 1680 / c2; ++j) {
            // Adds mixed sums that neither length divides. Lengths 420 and 630 give 1050 and 1470,
            // so the list becomes 420, 630, 1050, 1470; 420 + 2 * 630 = 1680 is already too long.
            const int sum = i * c1 + j * c2;
            if (sum >= 1680 || DividesEvenly(sum, c1) || DividesEvenly(sum, c2))
                continue;
            if (std::find(m_fillLengths.begin(), m_fillLengths.end(), sum) != m_fillLengths.end())
                continue;
            if (static_cast<int>(m_fillLengths.size()) >= kMaxFillLengths) {
                m_notices.Show("List of note combinations exceeded");
                continue;
            }
            m_fillLengths.push_back(sum);
        }
}

void tVGRhythmGenerator::SetupRhythmItems(const tRhythmRecord& record)
{
    // Everything is emptied first because the build steps only append or set bits; leftovers would
    // mix two setups.
    m_notices.Reset();
    m_slots.clear();
    m_firstSlot.clear();
    m_itemLengths.clear();
    m_syncopation.clear();
    m_noteSets.fill(0);
    m_restSets.fill(0);
    m_fillLengths.clear();
    m_timeSignatures.clear();
    // Starts at the largest value, since AddNote only lowers it.
    m_shortest = 6;
    const std::uint16_t signatures = RecordWord(record.data(), kRhTimeSignatures);
    // Each set bit from 1 to 15 is itself the preset number. If none is set, the fallback keeps
    // GenerateRhythm supplied with a signature.
    for (int p = 1; p <= 15; ++p)
        if ((signatures >> p) & 1)
            m_timeSignatures.push_back(p);
    if (m_timeSignatures.empty())
        m_timeSignatures.push_back(kPresetFourFour);
    BuildItems(record);
    BuildFillLengths();
    m_ties = DataAxs::RhythmOptionFlag(record, kRhythmOptionTies);
    // Stored as it comes; GetBarCount turns 0 into 1.
    m_barCount = record[kRhBars];
    m_swing = record[kRhOptions + 1];
}

bool tVGRhythmGenerator::CanFill(int ticks, int barLength) const
{
    // Needed before the remainder test, which would accept a negative multiple such as -420 for
    // length 420. A gap of 0 passes when there is a nonzero fill length.
    if (ticks < 0)
        return false;
    if (ticks == barLength)
        return true;
    return std::any_of(m_fillLengths.begin(), m_fillLengths.end(),
                       [ticks](int length) { return DividesEvenly(ticks, length); });
}

// A rest may follow a note or open the rhythm freely. After another rest it must start a group, or
// both rests must have the value of the beat, which avoids strings of small rests.
bool tVGRhythmGenerator::RestAllowed(const tPlace& place, int value, const tTimeSignature& signature) const
{
    if (!place.previous || !place.previous->Rest)
        return true;
    const int groupLength = signature.GroupTicksAt(place.position);
    if (groupLength - signature.TicksToGroupEnd(place.position) == 0)
        return true;
    const int beat = signature.BeatUnit();
    return value == beat && place.previous->NoteValue == beat;
}

// The weight is the number of entries an item gets in the draw: a plain note with 3 beside a
// dotted one with 2 is chosen 3 times in 5. Tuplets that are not aligned get 0 and so cannot be
// drawn.
int tVGRhythmGenerator::Weight(int item, bool aligned) const
{
    const tSlot& first = m_slots[static_cast<std::size_t>(m_firstSlot[static_cast<std::size_t>(item)])];
    if (first.modifier == 0)
        return first.rest ? 2 : 3;
    if (first.modifier == 1)
        return 2;
    return aligned ? 2 : 0;
}

void tVGRhythmGenerator::Offer(std::vector<int>& list, int item, int weight, bool main)
{
    for (int k = 0; k < weight; ++k) {
        // The notice comes as the last free entry is about to be used; further entries are dropped
        // silently.
        if (static_cast<int>(list.size()) == kMaxCandidates - 1)
            m_notices.Show(main ? "PossibleNewStep buffer full" : "AltPossibleNewStep buffer full");
        if (static_cast<int>(list.size()) >= kMaxCandidates)
            return;
        list.push_back(item);
    }
}

// Sorts the usable items into main, for those that respect the group boundaries, and alternative,
// for those that cut across them. The caller turns to alternative only when main is empty.
void tVGRhythmGenerator::CollectCandidates(const tPlace& place, const tTimeSignature& signature,
                                           std::vector<int>& main, std::vector<int>& alternative)
{
    const int pos = place.position;
    const int toBarEnd = signature.TicksToBarEnd(pos);
    const int groupLength = signature.GroupTicksAt(pos);
    const int toGroupEnd = signature.TicksToGroupEnd(pos);
    const int inGroup = groupLength - toGroupEnd;
    if (inGroup < 0)
        m_notices.Show("Error");
    const int finalLength = TableLength(FinalNoteValue, 0);
    for (int item = 0; item < ItemCount(); ++item) {
        const tSlot& first = m_slots[static_cast<std::size_t>(m_firstSlot[static_cast<std::size_t>(item)])];
        const int d = m_itemLengths[static_cast<std::size_t>(item)];
        // Once exactly the final note's length remains, the usual tests are skipped and only items
        // starting with that value are offered.
        if (FinalNoteValue != 0 && place.total - pos == finalLength) {
            if (first.value == FinalNoteValue)
                Offer(main, item, 1, true);
            continue;
        }
        // An item stays inside the current group, or is at least as long as the group and starts
        // or ends on a group boundary.
        const bool fits = d <= toGroupEnd
                          || (d >= groupLength && (signature.IsGroupStart(pos) || signature.IsGroupStart(pos + d)));
        const bool aligned = DividesEvenly(pos % place.barLength, d);
        // The offset in the group must be a multiple of half or a third of the item. An item of
        // 840 passes at offset 420 but fails at 210, since neither 420 nor 280 divides it.
        bool half = DividesEvenly(inGroup, d / 2);
        bool third = DividesEvenly(inGroup, d / 3);
        if (signature.Preset() == kPresetFourFour && m_syncopation[static_cast<std::size_t>(item)])
            half = aligned;
        // Here the item must touch a multiple of 1680: positions 0 and 420 qualify, the latter
        // because 420 + 1260 = 1680, while 840 does not.
        if (signature.Numerator() == 4 && d == 1260) {
            half = pos % 1680 == 0 || (pos + d) % 1680 == 0;
            third = false;
        }
        if (!(half || third) || d > toBarEnd)
            continue;
        // Skips an item that would leave a gap no fill length matches in both the group and the
        // bar, to keep the loop from running into a dead end.
        if (!CanFill(toGroupEnd - d, place.barLength) && !CanFill(toBarEnd - d, place.barLength))
            continue;
        if (first.rest && !RestAllowed(place, first.value, signature))
            continue;
        Offer(fits ? main : alternative, item, Weight(item, aligned), fits);
    }
}

void tVGRhythmGenerator::AppendItem(tPlace& place, int item, tCXStaffVoice& voice, const tTimeSignature& signature)
{
    const int begin = m_firstSlot[static_cast<std::size_t>(item)];
    const int end = item + 1 < ItemCount() ? m_firstSlot[static_cast<std::size_t>(item + 1)]
                                           : static_cast<int>(m_slots.size());
    const int beat = signature.BeatUnit();
    for (int s = begin; s < end; ++s) {
        const tSlot& slot = m_slots[static_cast<std::size_t>(s)];
        auto note = std::make_unique<tCXNoteEx>(-2, atNoAccidental, 1, 7);
        note->SetNoteValue(slot.value, slot.modifier, slot.rest);
        note->SetBarlineAfter(0);
        // A sounding note whose value is also allowed as a rest becomes one in a quarter of the
        // draws. This is decided note by note, so part of a figure or tuplet can turn silent.
        if (!note->Rest && InSet(m_restSets[slot.modifier], slot.value) && RestAllowed(place, slot.value, signature)
            && Rand::Random().below(4) == 0)
            note->Rest = true;
        note->Tied = false;
        // A tie joins two sounding notes at a group start, with even odds. Away from a bar start
        // the values must differ by 2 or more, or both be shorter than the beat: 3 after 5 may be
        // tied, but 4 after 4 with beat 4 may not.
        if (m_ties && !note->Rest && signature.IsGroupStart(place.position) && place.previous && !place.previous->Rest
            && (signature.IsBarStart(place.position) || std::abs(slot.value - place.previous->NoteValue) >= 2
                || (slot.value < beat && place.previous->NoteValue < beat)))
            note->Tied = Rand::Random().below(2) == 0;
        if (!note->Rest)
            place.allRests = false;
        // Moved on before the grouping below, which asks whether the end of this note falls on a
        // subgroup; the tie test above needed its start.
        place.position += TableLength(slot.value, slot.modifier);
        if (slot.modifier >= 2) {
            // A tuplet forms its own group: its first note closes the group before it and its last
            // note closes the tuplet. If that last note is a rest, the note before it is marked as
            // well.
            const int tuplet = s - begin + 1;
            if (tuplet == 1 && place.previous)
                place.previous->GroupEnd = true;
            note->SetTupletPosition(tuplet);
            note->GroupEnd = tuplet == kTupletSizes[slot.modifier];
            if (note->GroupEnd && note->Rest && place.previous)
                place.previous->GroupEnd = true;
        } else {
            note->GroupEnd = signature.IsSubgroupStart(place.position);
        }
        // Taken before the move empties the pointer; the next slot's rest and tie tests look back
        // at this note.
        place.previous = note.get();
        voice.AddNote(std::move(note));
    }
}

bool tVGRhythmGenerator::GenerateRhythm(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    // Checked before anything is cleared, so a false result leaves the old rhythm in the voice.
    if (m_itemLengths.empty() || m_timeSignatures.empty())
        return false;
    m_notices.Reset();
    tLayoutSuspender suspend(voice);
    voice.Clear();
    list.SetSwingMode(m_swing);
    const int count = static_cast<int>(m_timeSignatures.size());
    list.TimeSignature().SetPreset(m_timeSignatures[static_cast<std::size_t>(Rand::Random().below(count))]);
    const tTimeSignature& signature = list.TimeSignature();
    tPlace place;
    place.barLength = signature.BarTicks();
    place.total = GetBarCount() * place.barLength;
    std::vector<int> main;
    std::vector<int> alternative;
    while (place.position < place.total) {
        main.clear();
        alternative.clear();
        CollectCandidates(place, signature, main, alternative);
        const std::vector<int>& from = main.empty() ? alternative : main;
        // With no candidate left, the rhythm stops short after a notice and the method still
        // returns true, so callers cannot take true to mean that all bars are full.
        if (from.empty()) {
            m_notices.Show(LangText(kNoCandidateText));
            break;
        }
        const int item = from[static_cast<std::size_t>(Rand::Random().below(static_cast<int>(from.size())))];
        AppendItem(place, item, voice, signature);
    }
    // A rhythm made up entirely of rests gets its last one turned into a note, so there is
    // something to hear.
    if (tCXNoteEx* last = voice.LastNote()) {
        last->SetBarlineAfter(2);
        if (place.allRests)
            last->Rest = false;
    }
    return true;
}
