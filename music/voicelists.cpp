/*
 * Keeps the voices of a list in step with the settings they share. Through Notify, a voice joining
 * a staff list is handed pointers to the list's staves, time signature and key, along with the
 * current beat unit, swing mode and filler-rest flag; the matching setters store a new value and
 * pass it on to the voices already there. When a voice leaves, the Notify overrides clear the raw
 * pointers held to it, each class dealing with its own before calling its base. Assign is layered
 * the same way: voices first, then settings, then pointers carried over by index. Padding with
 * rests and marking the staves are separate passes over voices already in the list.
 */
#include "music/voicelists.h"

#include <algorithm>

#include "core/streams.h"

// ---- tCXVoiceListBase ----

void tCXVoiceListBase::Assign(const tCXVoiceListBase& source)
{
    // Clearing first would empty the source when both are the same list.
    if (&source == this)
        return;
    Clear();
    for (const tCXStaffVoice* voice : source) {
        auto copy = std::make_unique<tCXStaffVoice>(true);
        tCXStaffVoice* target = copy.get();
        // Added before the notes are copied, so that the list's Notify can give the voice its
        // staves, key and time signature before CopyFrom fills it.
        Add(std::move(copy));
        target->CopyFrom(voice);
    }
}

// ---- tCXVoiceListStaff ----

tCXVoiceListStaff::tCXVoiceListStaff(bool ownsVoices, int keySignature)
    : tCXVoiceListBase(ownsVoices),
      m_sheet(std::make_unique<tCXSheetParams>()),
      m_key(std::make_unique<tKey>(keySignature)),
      m_timeSignature(std::make_unique<tTimeSignature>()),
      m_playType(std::make_unique<tPlayType>(pcHarmonic, 0, 0, 4))
{
    // PadVoicesToBars does nothing for preset 0, so a new list is not padded until another preset
    // is set.
    m_timeSignature->SetPreset(0);
}

std::unique_ptr<tCXVoiceListStaff> tCXVoiceListStaff::CreateFromStream(tStream& stream)
{
    auto list = std::make_unique<tCXVoiceListStaff>(true, 0);
    // An empty stream is not an error: the caller gets an empty list with key signature 0.
    if (stream.Size() > 0)
        (void)list->LoadFromStream(stream);   // the caller reads LastStreamError
    return list;
}

tCXVoiceListStaff::~tCXVoiceListStaff()
{
    for (tCXStaffVoice* voice : *this)
        voice->SetLayoutOn(false);
    // This list only refers to the voices, so it is emptied while they still exist.
    m_visibleVoices.Clear();
    // The voices point at the sheet, key and time signature: free them first.
    Clear();
}

void tCXVoiceListStaff::Assign(const tCXVoiceListBase& source)
{
    // Runs first because the rest works on the new copies: the active voice is looked up among
    // them and the setters below write to them.
    tCXVoiceListBase::Assign(source);
    const auto* list = dynamic_cast<const tCXVoiceListStaff*>(&source);
    if (!list || list == this)
        return;
    m_sheet->AssignSheet(*list->m_sheet);
    m_key->CopyKeyFrom(list->m_key.get());
    m_inputRestDisplay = list->m_inputRestDisplay;
    // The source's pointer means nothing here, so the active voice is carried over by its
    // position. It is -1 when the source has none or its active voice is not in its list.
    const int active = list->m_activeVoice ? list->IndexOf(list->m_activeVoice) : -1;
    if (active >= 0 && active < Count())
        SetActiveVoice(Item(active));
    m_timeSignature->AssignSignature(list->m_timeSignature.get());
    // Goes through the setter so that the copied voices receive the value too, as do the swing
    // mode and the filler-rest flag below.
    SetBeatUnit(list->m_beatUnit);
    // Copied directly, not through SetPlayType, which could replace the beat unit just taken over:
    // pcHarmonic would force it to 5.
    m_playType->Assign(list->m_playType.get());
    SetSwingMode(list->m_swingMode);
    m_playPosition = list->m_playPosition;
    SetVoicesDisplayFlag(list->m_fillerRestDisplay);
}

int tCXVoiceListStaff::MelodyVoiceCount(bool includeChordVoices) const
{
    int count = 0;
    for (const tCXStaffVoice* voice : *this)
        if (!SongStream::IsHarmonyVoice(*voice) && (includeChordVoices || !SongStream::IsChordProgVoice(*voice)))
            ++count;
    return count;
}

// Chord progression voices are counted here, so n matches MelodyVoiceCount(true), not
// MelodyVoiceCount(false). With a chord progression voice first and a melody voice second, n = 0
// gives the chord progression voice and n = 1 the melody.
tCXStaffVoice* tCXVoiceListStaff::GetMelodyVoice(int n) const
{
    int seen = 0;
    for (tCXStaffVoice* voice : *this) {
        if (SongStream::IsHarmonyVoice(*voice))
            continue;
        if (seen == n)
            return voice;
        ++seen;
    }
    return FirstVoice();
}

bool tCXVoiceListStaff::HasNotes() const
{
    return std::any_of(begin(), end(), [](const tCXStaffVoice* voice) { return !voice->IsEmpty(); });
}

int tCXVoiceListStaff::MaxBarCount() const
{
    int bars = 0;
    for (const tCXStaffVoice* voice : *this)
        bars = std::max(bars, voice->BarCount());
    return bars;
}

// The result is a shared member that the next call empties and refills, also when that call comes
// from LowestVisibleNoteValue. Don't keep it, or loop over it while calling either method.
const tCXVoiceListBase& tCXVoiceListStaff::GetVisibleVoices()
{
    m_visibleVoices.Clear();
    for (tCXStaffVoice* voice : *this)
        if (voice->Visible())
            m_visibleVoices.Add(voice);
    return m_visibleVoices;
}

int tCXVoiceListStaff::LowestVisibleNoteValue(bool& found)
{
    int lowest = 0;
    found = false;
    // Values of 0 or less are skipped and the first one above 0 is taken whatever its size, so 0,
    // 4, 3 gives 3. The caller needs no special starting value and can tell an empty result by
    // found.
    for (const tCXStaffVoice* voice : GetVisibleVoices())
        for (const tCXNoteEx* note : *voice)
            if (note->NoteValue > 0 && (!found || note->NoteValue < lowest)) {
                lowest = note->NoteValue;
                found = true;
            }
    return lowest;
}

void tCXVoiceListStaff::SetActiveVoice(tCXStaffVoice* voice)
{
    // Setting the same voice again does nothing, so its beat unit is not sent a second time.
    if (voice == m_activeVoice)
        return;
    m_activeVoice = voice;
    if (voice)
        voice->SetBeatUnit(m_beatUnit);
}

void tCXVoiceListStaff::SetBeatUnit(int code)
{
    // The list keeps eight bits while the voices get the whole code, so the two agree only for
    // codes 0 to 255.
    m_beatUnit = static_cast<std::uint8_t>(code);
    for (tCXStaffVoice* voice : *this)
        voice->SetBeatUnit(code);
    // The active voice need not be in the list, so the loop above may have missed it.
    if (m_activeVoice)
        m_activeVoice->SetBeatUnit(code);
}

void tCXVoiceListStaff::SetPlayType(tPlayChoice choice)
{
    m_playType->SetPlayChoice(choice);
    // A choice outside the harmonic, ascending to random range leaves the beat unit as it was.
    if (choice == pcHarmonic)
        SetBeatUnit(5);
    else if (choice >= pcAscending && choice <= pcRandom)
        SetBeatUnit(4);
}

void tCXVoiceListStaff::SetSwingMode(std::uint8_t mode)
{
    // Stored as well as passed on, because Notify gives it to voices added later.
    m_swingMode = mode;
    for (tCXStaffVoice* voice : *this)
        voice->SwingMode = mode;
}

void tCXVoiceListStaff::SetVoicesDisplayFlag(bool on)
{
    m_fillerRestDisplay = on;
    for (tCXStaffVoice* voice : *this)
        voice->ShowFillerRests = on;
}

// The list does not remember this flag: it reaches the voices present now, and Notify does not set
// it on later ones.
void tCXVoiceListStaff::SetVoicesStaffFlag(bool on)
{
    for (tCXStaffVoice* voice : *this)
        voice->GrandStaffSplit = on;
}

void tCXVoiceListStaff::SetInputRestDisplay(bool on) { m_inputRestDisplay = on; }

void tCXVoiceListStaff::SetClefs(int clef, int fixedClef, int staff)
{
    tSystem& system = System();
    for (int s = 0; s < system.Count(); ++s) {
        tStave* stave = system.GetStave(s);
        // Braced staves keep their clef in every case. Of the others, with staves 0 to 2 and staff
        // 1, stave 1 gets the chosen or fixed clef while 0 and 2 get the rhythm clef; a staff
        // number beyond the last stave gives them all the rhythm clef.
        if (stave->Braced)
            continue;
        if (staff < 0 || (s == staff && fixedClef == 5))
            stave->ChooseClef(clef);
        else if (s == staff)
            stave->Clef = static_cast<std::uint8_t>(fixedClef);
        else
            stave->Clef = kClefRhythm;   // instrument code 3 would choose by range instead
    }
}

int tCXVoiceListStaff::CurrentBarInLoop() const
{
    const int laidOut = m_sheet->Bars().Count();
    // The laid-out bars decide the loop length; before there is a layout, the longest voice does.
    const int bars = laidOut > 0 ? laidOut : MaxBarCount();
    // Also keeps the remainder below from dividing by zero.
    if (m_playPosition < 1 || bars <= 0)
        return -1;
    // The position counts from 1 and runs on through the repeats: with 4 bars, position 4 gives
    // bar 3 and position 9 gives (9 - 1) % 4 = bar 0.
    return (m_playPosition - 1) % bars;
}

void tCXVoiceListStaff::PadVoicesToBars()
{
    if (IsEmpty() || m_timeSignature->Preset() == 0)
        return;
    // The bar numbers read below come from the layout, so every voice is brought up to date before
    // the longest one is measured.
    for (tCXStaffVoice* voice : *this)
        voice->UpdateLayout();
    const int bars = MaxBarCount();
    const int barTicks = m_timeSignature->BarTicks();
    for (tCXStaffVoice* voice : *this) {
        // A voice that does not own its notes is given no new rests.
        if (!voice->OwnsObjects())
            continue;
        // Holds the layout back while rests are appended to this voice; it ends with each turn of
        // the loop.
        tLayoutSuspender suspend(*voice);
        int have = 0;
        if (!voice->IsEmpty()) {
            const int lastBar = voice->LastNote()->BarNumber;
            int sum = 0;
            // Walks back from the end over the notes that share the last bar number, adding up how
            // full that bar is. If a bar has 96 ticks and these add up to 72, 24 ticks of rests
            // follow; a full or overfull bar gets none.
            for (int i = voice->Count() - 1; i >= 0 && voice->GetNote(i)->BarNumber == lastBar; --i)
                sum += voice->GetNote(i)->GetTableDurationTicks();
            int index = voice->Count();
            if (barTicks > sum)
                voice->FillWithRests(index, barTicks - sum, false, 0);
            // Bar numbers start at 0, so a last bar 2 means three bars are present, and with bars
            // = 5 the loop below adds two. An empty voice starts at 0 and is filled entirely with
            // rests.
            have = lastBar + 1;
        }
        // Counted here rather than read back from the bar numbers, which only
        // the layout pass at the end brings up to date.
        for (; have < bars; ++have) {
            int index = voice->Count();
            voice->FillWithRests(index, barTicks, false, 0);
        }
    }
}

namespace {

// Adds one note to the marks of its stave. In the pitch marks a negative value means not set yet,
// so the first pitched note is taken as it is. A note without a pitch leaves them alone but can
// still set the tuplet, colour and label marks.
void MarkNote(tStaveMarks& marks, const tCXNoteEx& constNote)
{
    auto& note = const_cast<tCXNoteEx&>(constNote);   // GetStaffPitch is not const
    if (note.GetPitch() >= 0) {
        const auto written = static_cast<std::int16_t>(note.GetStaffPitch());
        if (marks.HighestPitch < 0 || written > marks.HighestPitch)
            marks.HighestPitch = written;
        if (marks.HighestStemPitch < 0 || written > marks.HighestStemPitch)
            marks.HighestStemPitch = written;
        if (marks.LowestPitch < 0 || written < marks.LowestPitch)
            marks.LowestPitch = written;
        // The first value must come from a stem-down note with a note value of 1 to 5; after that
        // any lower note moves it. Stem-up 60, stem-down 64, then stem-up 62 give unset, 64 and
        // 62.
        if (marks.LowestStemDownPitch < 0) {
            if (note.NoteValue >= 1 && note.NoteValue <= 5 && note.StemDown)
                marks.LowestStemDownPitch = written;
        } else if (written < marks.LowestStemDownPitch) {
            marks.LowestStemDownPitch = written;
        }
    }
    if (note.Modifier >= 2 && note.Modifier <= 4)
        marks.Tuplets = true;
    if (note.ColourIndex != 7)
        marks.Coloured = true;
    if (const tCXLabelNote* label = note.GetLabel())
        marks.LabelMarks[label->PlaceBelow ? 1 : 0] = true;
}

}  // namespace

void tCXVoiceListStaff::AssignStaves(bool includeHidden)
{
    tSystem& system = System();
    if (system.IsEmpty())
        return;
    const int staves = system.Count();
    // Starts from blank marks, so nothing carries over from an earlier pass, and sizes the vector
    // to the staves that the range checks below rely on.
    m_staveMarks.assign(static_cast<std::size_t>(staves), tStaveMarks{});
    for (tCXStaffVoice* voice : *this) {
        if (!voice->StaffMapping || (!voice->Visible() && !includeHidden))
            continue;
        // Must come before the marks, which are placed by the voice's StaffIndex and by each
        // note's StaveIndex.
        voice->MapToStaves(system);
        const int own = voice->StaffIndex();
        if (own >= 0 && own < staves) {
            tStaveMarks& marks = m_staveMarks[static_cast<std::size_t>(own)];
            if (voice->Visible() && voice->Count() > 1 && voice->ColourMark != 0)
                marks.Coloured = true;
            if (voice->DisplayStyle == 3)
                marks.RhythmStaff = true;
            // Chord symbols are written over the stave of a shown voice of them.
            if (voice->Visible() && voice->ChordSymbolFlag())
                marks.ChordSymbols = true;
        }
        // Notes are marked on their own stave, which can differ from the voice's, for instance
        // when a voice is spread over two staves.
        for (const tCXNoteEx* note : *voice)
            if (note->StaveIndex >= 0 && note->StaveIndex < staves)
                MarkNote(m_staveMarks[static_cast<std::size_t>(note->StaveIndex)], *note);
        // An edit voice on the bottom stave sets the below-label mark even without such a label.
        // There is at least one stave here, so own is a valid index.
        if (dynamic_cast<const tCXEditVoice*>(voice) && own == staves - 1)
            m_staveMarks[static_cast<std::size_t>(own)].LabelMarks[1] = true;
    }
    // The chord symbol voice marks its stave even when the loop skipped it as hidden or not
    // mapped.
    if (m_chordSymbolVoice) {
        const int s = m_chordSymbolVoice->StaffIndex();
        if (s >= 0 && s < staves)
            m_staveMarks[static_cast<std::size_t>(s)].ChordSymbols = true;
    }
    for (int s = 0; s < staves; ++s) {
        tStave* stave = system.GetStave(s);
        const tStaveMarks& marks = m_staveMarks[static_cast<std::size_t>(s)];
        // The staves take over just these three marks; the others are read through StaveMarks. A
        // stave without pitched notes gets -1 for both pitches.
        stave->HighestPitch = marks.HighestPitch;
        stave->LowestPitch = marks.LowestPitch;
        stave->RhythmStaff = marks.RhythmStaff;
    }
}

// The pointer goes into a vector that AssignStaves refills, so fetch it again after each such
// call.
const tStaveMarks* tCXVoiceListStaff::StaveMarks(int stave) const
{
    return stave >= 0 && stave < static_cast<int>(m_staveMarks.size()) ? &m_staveMarks[static_cast<std::size_t>(stave)]
                                                                        : nullptr;
}

void tCXVoiceListStaff::Notify(tCXStaffVoice* voice, tListNotification action)
{
    if (action == tListNotification::lnAdded) {
        // The voice keeps pointers to objects this list owns, which is why the destructor frees
        // the voices before them.
        voice->SetStaves(&System());
        voice->SetTimeSignature(m_timeSignature.get());
        voice->SetKey(m_key.get());
        voice->SetBeatUnit(m_beatUnit);
        voice->SwingMode = m_swingMode;
        voice->ShowFillerRests = m_fillerRestDisplay;
        // When several marked voices are added, the last one becomes the chord symbol voice.
        if (voice->LeadSheetMark)
            m_chordSymbolVoice = voice;
        return;
    }
    // A voice that leaves the list must not stay referenced by it.
    if (voice == m_chordSymbolVoice)
        m_chordSymbolVoice = nullptr;
    if (voice == m_activeVoice)
        m_activeVoice = nullptr;
    m_visibleVoices.Extract(voice);
}

// ---- tCXQuestionVoiceList ----

void tCXQuestionVoiceList::ClearVoices(tCXStaffVoice* keep1, tCXStaffVoice* keep2)
{
    // An unset main voice or a null argument matches no voice and so keeps nothing.
    ClearVoicesKeeping({m_mainVoice, keep1, keep2});
}

void tCXQuestionVoiceList::ClearVoicesKeeping(std::initializer_list<const tCXStaffVoice*> keep)
{
    // Goes from the end so that Delete does not shift the indices still to be visited.
    for (int i = Count() - 1; i >= 0; --i) {
        tCXStaffVoice* voice = Item(i);
        if (std::find(keep.begin(), keep.end(), voice) != keep.end()) {
            voice->Clear();
            voice->SetStaffIndex(0);
        } else {
            Delete(i);
        }
    }
}

void tCXQuestionVoiceList::Notify(tCXStaffVoice* voice, tListNotification action)
{
    // Cleared before the base call, so no pointer is left to a voice that is going away.
    if (action != tListNotification::lnAdded && voice == m_mainVoice)
        m_mainVoice = nullptr;
    tCXVoiceListStaff::Notify(voice, action);
}

// ---- tCXVoiceListEdit ----

tCXVoiceListEdit::tCXVoiceListEdit(bool ownsVoices, int keySignature, bool withAnswerOptions)
    : tCXQuestionVoiceList(ownsVoices, keySignature)
{
    if (withAnswerOptions)
        m_answerOptions = std::make_unique<tCXMultiChoiceOptionsList>(true);
}

tCXVoiceListEdit::~tCXVoiceListEdit() { m_answerOptions.reset(); }

int tCXVoiceListEdit::CurrentVoiceIndex() const { return m_currentVoice ? IndexOf(m_currentVoice) : -1; }

bool tCXVoiceListEdit::SetCurrentVoiceIndex(int index)
{
    // CurrentVoiceIndex is also -1 when the current voice is not in this list. The second test
    // lets a request for -1 go on and clear it in that case.
    if (index == CurrentVoiceIndex() && (index >= 0 || !m_currentVoice))
        return true;
    tCXEditVoice* next = nullptr;
    if (index >= 0) {
        next = index < Count() ? dynamic_cast<tCXEditVoice*>(Item(index)) : nullptr;
        // Refused before anything has been touched, so the old voice keeps both its place and its
        // change event.
        if (!next)
            return false;
        // The managers listen to whichever voice is current.
        tEditVoiceChangeEvent handedOn = m_currentVoice ? std::move(m_currentVoice->ChangeEvent) : nullptr;
        // Moving from the event need not leave it empty, so it is cleared outright; otherwise the
        // managers could hear from both voices.
        if (m_currentVoice)
            m_currentVoice->ChangeEvent = nullptr;
        next->ChangeEvent = std::move(handedOn);
    }
    m_currentVoice = next;
    // Keeps the active voice equal to the current one and gives the new voice the list's beat
    // unit.
    SetActiveVoice(next);
    return true;
}

bool tCXVoiceListEdit::SetCurrentVoice(tCXEditVoice* voice)
{
    return SetCurrentVoiceIndex(voice ? IndexOf(voice) : -1);
}

bool tCXVoiceListEdit::CurrentStaffHasPitchClef() const
{
    if (!m_currentVoice)
        return false;
    const tStave* stave = System().GetStave(m_currentVoice->StaffIndex());
    return stave && (stave->Clef < 3 || stave->Clef == 6);
}

void tCXVoiceListEdit::SetOptionBit(int option, bool on)
{
    // The set has eight bits, so other options are ignored. Option 3 gives the mask 8, which is
    // added or removed without touching the rest.
    if (option < 0 || option > 7)
        return;
    const auto bit = static_cast<std::uint8_t>(1u << option);
    m_optionSet = static_cast<std::uint8_t>(on ? (m_optionSet | bit) : (m_optionSet & ~bit));
}

void tCXVoiceListEdit::SetInputRestDisplay(bool on)
{
    tCXQuestionVoiceList::SetInputRestDisplay(on);
    // Only a current voice of the rhythm kind is told at once; with no current voice the cast
    // gives null and just the flag is stored.
    if (auto* rhythm = dynamic_cast<tCXEditRhythmVoice*>(m_currentVoice))
        rhythm->SetShowRests(on);
}

void tCXVoiceListEdit::ClearVoices(tCXStaffVoice* keep1, tCXStaffVoice* keep2)
{
    ClearVoicesKeeping({MainVoice(), keep1, keep2, m_currentVoice});
}

void tCXVoiceListEdit::Assign(const tCXVoiceListBase& source)
{
    tCXQuestionVoiceList::Assign(source);
    const auto* list = dynamic_cast<const tCXVoiceListEdit*>(&source);
    if (!list || list == this)
        return;
    const int current = list->CurrentVoiceIndex();
    if (current >= 0 && current < Count()) {
        // The base call left a plain staff voice at this position, and the current voice has to be
        // an edit voice, so the copy is replaced by one at the same index.
        auto voice = std::make_unique<tCXEditVoice>(true, "unnamed");
        voice->SetSorted(false);
        voice->SetVisible(true);
        tCXEditVoice* target = voice.get();
        Delete(current);
        Insert(current, voice.release());
        // Copied after Insert, so the voice already has this list's key, staves and time
        // signature, as in the base Assign.
        target->CopyFrom(list->m_currentVoice);
        // Set directly, not through SetCurrentVoiceIndex, so no change event is moved between
        // voices here.
        m_currentVoice = target;
        SetActiveVoice(target);
    }
    if (list->m_answerOptions) {
        // An existing options object is reused, so pointers from AnswerOptions stay valid; they do
        // not when the source has no options and the object is freed.
        if (!m_answerOptions)
            m_answerOptions = std::make_unique<tCXMultiChoiceOptionsList>(true);
        m_answerOptions->Assign(*list->m_answerOptions);
    } else {
        m_answerOptions.reset();
    }
    m_optionSet = list->m_optionSet;
}

void tCXVoiceListEdit::Notify(tCXStaffVoice* voice, tListNotification action)
{
    if (action != tListNotification::lnAdded && voice == m_currentVoice)
        m_currentVoice = nullptr;
    tCXQuestionVoiceList::Notify(voice, action);
}

// ---- tCXChordProgVoiceList ----

tCXChordProgVoiceList::tCXChordProgVoiceList(bool ownsVoices, bool withAnswerOptions)
    : tCXVoiceListEdit(ownsVoices, 0, withAnswerOptions)
{
}

int tCXChordProgVoiceList::EnabledCount() const
{
    int count = 0;
    // Bits above 20 are not counted: the mask 0x200005 has bits 0, 2 and 21 set and gives 2.
    for (int bit = 0; bit <= 20; ++bit)
        if ((ChordOptionMask >> bit) & 1u)
            ++count;
    return count;
}
