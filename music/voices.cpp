/*
 * Holds the names of voice kinds and the behaviour of two note lists: tCXVoice keeps notes
 * optionally sorted and answers questions about pitch, duration and bars, and tCXStaffVoice adds
 * display settings and a layout pass. Additions reach both classes through Notify, which sorts
 * first, then fills in a missing duration, then runs the layout. Setters that affect the picture
 * call UpdateLayout only while m_layoutOn is set. Bulk changes such as Clear and CopyFrom
 * therefore hold a tLayoutSuspender, so that one pass runs at the end.
 */
#include "music/voices.h"

#include <algorithm>
#include <array>

namespace VoicesUnit {

namespace {
std::array<std::string, 7>& KindNames()
{
    // Built on the first call, so it does not depend on the initialisation order of other statics.
    static std::array<std::string, 7> names;
    return names;
}
}  // namespace

void SetVoiceKindName(int kind, const std::string& text)
{
    // Slots 0 and 1 stay unused, because GetVoiceName answers those kinds itself. Kind 6 is the
    // last index of the array, so 7 has to be refused here.
    if (kind >= 2 && kind <= 6)
        KindNames()[static_cast<std::size_t>(kind)] = text;
}

std::string VoiceKindName(int kind)
{
    return kind >= 2 && kind <= 6 ? KindNames()[static_cast<std::size_t>(kind)] : std::string();
}

}  // namespace VoicesUnit

// ---- tCXVoice ----

tCXVoice::tCXVoice(bool ownsNotes, const std::string& name) : tCXNoteExList(ownsNotes) {}

// The sorted flag is stored directly, since there are no notes to sort yet. Kind keeps only the
// low 8 bits.
tCXVoice::tCXVoice(bool ownsNotes, int kind, bool sorted, const std::string& name)
    : tCXNoteExList(ownsNotes), Kind(static_cast<std::uint8_t>(kind)), m_sorted(sorted)
{
}

tCXNoteEx* tCXVoice::AddToneItem(const tToneItem& item)
{
    // The voice should own its notes; a non-owning voice leaves the note to the caller.
    auto note = std::make_unique<tCXNoteEx>(-1, atNoAccidental, -1, 7);
    // Unpacking comes before Add, so that Notify sorts and measures the note by its final pitch
    // and note value.
    note->UnpackChordSymbol(item);
    // Taken before the move, which leaves note empty.
    tCXNoteEx* result = note.get();
    Add(std::move(note));
    return result;
}

bool tCXVoice::SortRange(int first, int last)
{
    return SortRangeReporting(first, last, {});
}

// Each pass carries the note that belongs last to the end, so last - first passes are enough:
// ascending 64, 60, 62 becomes 60, 62, 64 in the first pass. Equal pitches are ordered by string
// index. The comparisons are strict, so notes equal in both keep their order. An empty voice gives
// last = -1 and returns false.
bool tCXVoice::SortRangeReporting(int first, int last, const std::function<void(int)>& exchanged)
{
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    bool moved = false;
    for (int pass = 0; pass < last - first; ++pass) {
        for (int j = first; j < last; ++j) {
            const tCXNoteEx* a = GetNote(j);
            const tCXNoteEx* b = GetNote(j + 1);
            const int pa = a->GetPitch();
            const int pb = b->GetPitch();
            const int sa = a->GetStringIndex();
            const int sb = b->GetStringIndex();
            const bool swap = Descending ? (pb > pa || (pb == pa && sb > sa)) : (pb < pa || (pb == pa && sb < sa));
            if (swap) {
                Exchange(j, j + 1);
                moved = true;
                if (exchanged)
                    exchanged(j);
            }
        }
    }
    return moved;
}

// Only the change from off to on sorts. After changing Descending on a voice that is already
// sorted, another call with true does nothing.
void tCXVoice::SetSorted(bool on)
{
    const bool was = m_sorted;
    m_sorted = on;
    if (on && !was)
        SortRange(0, Count() - 1);
}

int tCXVoice::DurationTicksOfRange(int first, int last) const
{
    if (IsEmpty())
        return 0;
    // A last index outside the voice means its end, so (0, -1) sums the whole voice. A first index
    // beyond last sums to 0.
    if (last < 0 || last >= Count())
        last = Count() - 1;
    first = std::max(first, 0);
    int sum = 0;
    for (int i = first; i <= last; ++i)
        sum += GetNote(i)->GetTableDurationTicks();
    return sum;
}

// The value -1 marks a bound not yet set, which works because notes with a negative pitch are
// skipped. Pitches 60, -1, 67 give highest 67 and lowest 60.
void tCXVoice::GetPitchRange(int& highest, int& lowest) const
{
    highest = -1;
    lowest = -1;
    for (const tCXNoteEx* note : *this) {
        const int pitch = note->GetPitch();
        if (pitch < 0)
            continue;
        if (highest < 0 || pitch > highest)
            highest = pitch;
        if (lowest < 0 || pitch < lowest)
            lowest = pitch;
    }
}

int tCXVoice::LowestPitch() const
{
    int highest = 0;
    int lowest = 0;
    GetPitchRange(highest, lowest);
    return lowest;
}

std::uint16_t tCXVoice::PitchRangePacked() const
{
    int highest = 0;
    int lowest = 0;
    GetPitchRange(highest, lowest);
    // The masks keep the sign bits of -1 out of the other byte. Highest 67 and lowest 60 pack to
    // 0x433C; a voice without pitches packs to 0xFFFF.
    return static_cast<std::uint16_t>((highest & 0xFF) << 8 | (lowest & 0xFF));
}

int tCXVoice::LowestNoteValue() const
{
    if (IsEmpty())
        return 0;
    // Starting at 6 caps the result, so larger note values read as 6. A single note of value 0
    // gives 0, the same answer as an empty voice.
    int value = 6;
    for (const tCXNoteEx* note : *this)
        value = std::min<int>(value, note->NoteValue);
    return value;
}

int tCXVoice::BarCount() const
{
    // Bars count from 0, and the last note is taken to lie in the highest bar.
    return IsEmpty() ? 0 : LastNote()->BarNumber + 1;
}

// Produces text such as "tCXVoice [Name] - contents = 60, r, 64", with r for a rest. ClassName is
// virtual, so derived voices show their own class.
void tCXVoice::DebugText(const std::string& name, std::string& text) const
{
    text = ClassName();
    if (!name.empty())
        text += " [" + name + "]";
    if (IsEmpty()) {
        text += " is empty.";
        return;
    }
    text += " - contents = ";
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            text += ", ";
        const tCXNoteEx* note = GetNote(i);
        text += note->Rest ? std::string("r") : std::to_string(note->GetPitch());
    }
}

void tCXVoice::CopyFrom(const tCXNoteExList* source)
{
    tCXNoteExList::CopyFrom(source);
    if (const auto* voice = dynamic_cast<const tCXVoice*>(source)) {
        // Comes after the notes are copied, so switching sorting on puts the whole copied content
        // in order at once.
        SetSorted(voice->m_sorted);
        Kind = voice->Kind;
    }
}

void tCXVoice::Notify(tCXNoteEx* note, tListNotification action)
{
    // Adding a marked note does not sort; it keeps its place until something else triggers a sort.
    if (action == tListNotification::lnAdded && m_sorted && !note->GetMarked())
        SortRange(0, Count() - 1);
}

// ---- tCXStaffVoice ----

tCXStaffVoice::tCXStaffVoice(bool ownsNotes, const std::string& name) : tCXVoice(ownsNotes, name)
{
    // During construction this virtual call runs the version of this class, even when a derived
    // object is being built.
    ResetDisplayDefaults();
}

tCXStaffVoice::tCXStaffVoice(bool ownsNotes, int kind, bool visible, bool sorted, const std::string& name)
    : tCXVoice(ownsNotes, kind, sorted, name)
{
    m_visible = visible;
    ResetDisplayDefaults();
}

// The fields are set after the constructor, whose defaults would otherwise overwrite the stem mode
// with 2. Writing m_stemMode directly avoids the layout pass that SetStemMode would run.
std::unique_ptr<tCXStaffVoice> tCXStaffVoice::CreateOnStaff(bool ownsNotes, int kind, bool visible, bool sorted,
                                                            int staffIndex, bool chordGrouping, int stemMode,
                                                            int colourMark, const std::string& name)
{
    auto voice = std::make_unique<tCXStaffVoice>(ownsNotes, kind, visible, sorted, name);
    voice->m_staffIndex = staffIndex;
    voice->ChordGrouping = chordGrouping;
    voice->m_stemMode = static_cast<std::uint8_t>(stemMode);
    voice->ColourMark = static_cast<std::uint8_t>(colourMark);
    return voice;
}

void tCXStaffVoice::ResetDisplayDefaults()
{
    // Set directly: a constructor must not run the layout of a derived class.
    m_layoutOn = true;
    SwingMode = 0;
    m_chordSymbolFlag = false;
    StaffMapping = true;
    GrandStaffSplit = true;
    AccentsOn = true;
    m_stemMode = 2;
}

// Only the change from off to on runs a pass. This lets suspenders nest: an inner one finds the
// layout off and restores off, and the outermost one triggers the single pass.
void tCXStaffVoice::SetLayoutOn(bool on)
{
    if (on == m_layoutOn)
        return;
    m_layoutOn = on;
    if (on)
        UpdateLayout();
}

void tCXStaffVoice::SetStemMode(int mode)
{
    m_stemMode = static_cast<std::uint8_t>(mode);
    if (m_layoutOn)
        UpdateLayout();
}

void tCXStaffVoice::SetTimeSignature(const tTimeSignature* signature)
{
    m_timeSignature = signature;
    // Without a signature, or with preset 0, the pointer is stored and the existing layout stays
    // as it is.
    if (m_layoutOn && HasTimeSignature())
        UpdateLayout();
}

// Only the change from hidden to shown recomputes, and then just beams and stems, not start ticks
// or bar numbers. Without a system the flag is merely stored.
void tCXStaffVoice::SetVisible(bool on)
{
    const bool turnedOn = on && !m_visible;
    m_visible = on;
    if (turnedOn && m_layoutOn && m_staves) {
        ComputeBeams();
        ComputeStems();
    }
}

// Notes with a note value of their own keep their duration. Notify applies the same rule to notes
// added later.
void tCXStaffVoice::SetBeatUnit(int code)
{
    if (code == m_beatUnit)
        return;
    m_beatUnit = static_cast<std::uint8_t>(code);
    for (tCXNoteEx* note : *this)
        if (note->NoteValue == 0)
            note->SetDurationTicks(NoteDef::DurationTableTicks(code, 0));
}

tStave* tCXStaffVoice::GetStaff() const
{
    return m_staves ? m_staves->GetStave(m_staffIndex) : nullptr;
}

// A NameKind above 6 gives an empty name, because VoiceKindName refuses it.
void tCXStaffVoice::GetVoiceName(std::string& name) const
{
    if (NameKind == 0)
        name.clear();
    else if (NameKind == 1)
        name = Name;
    else
        name = VoicesUnit::VoiceKindName(NameKind);
}

int tCXStaffVoice::FindNoteByBar(int bar) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetNote(i)->BarNumber == bar)
            return i;
    return -1;
}

// Relies on start ticks that never decrease along the voice, and stops at the first one not before
// tick. With starts 0, 48, 96, tick 48 gives index 1, while tick 50 stops at 96 and gives -1. Of
// several notes starting together, the first is returned.
int tCXStaffVoice::FindNoteAtTick(int tick) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetNote(i)->StartTicks >= tick)
            return GetNote(i)->StartTicks == tick ? i : -1;
    return -1;
}

void tCXStaffVoice::Clear()
{
    tLayoutSuspender suspend(*this);
    tCXVoice::Clear();
}

// Settings go first and notes last, because Notify gives notes without a note value a duration
// from m_beatUnit. The suspender keeps the setters from each running a layout. The time signature,
// key and system pointers are not copied; they stay this voice's own.
void tCXStaffVoice::CopyFrom(const tCXNoteExList* source)
{
    tLayoutSuspender suspend(*this);
    if (const auto* voice = dynamic_cast<const tCXStaffVoice*>(source)) {
        SwingMode = voice->SwingMode;
        ChordGrouping = voice->ChordGrouping;
        SetStemMode(voice->m_stemMode);
        ColourMark = voice->ColourMark;
        SetStaffIndex(voice->m_staffIndex);
        SetChordSymbolFlag(voice->m_chordSymbolFlag);
        LeadSheetMark = voice->LeadSheetMark;
        SetVisible(voice->m_visible);
        m_beatUnit = voice->m_beatUnit;
    }
    tCXVoice::CopyFrom(source);
}

void tCXStaffVoice::DebugText(const std::string& name, std::string& text) const
{
    tCXVoice::DebugText(name.empty() ? Name : name, text);
}

// The order matters: the layout must see the sorted notes and their final durations. It runs for
// other notifications too, not just for additions.
void tCXStaffVoice::Notify(tCXNoteEx* note, tListNotification action)
{
    tCXVoice::Notify(note, action);
    if (action == tListNotification::lnAdded && note->NoteValue == 0)
        note->SetDurationTicks(NoteDef::DurationTableTicks(m_beatUnit, 0));
    if (m_layoutOn)
        UpdateLayout();
}
