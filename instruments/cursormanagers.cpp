/*
 * Decides how a tone entered on an instrument changes the edited voice. A press sets the drag
 * state to pressed and a release leads to Commit, which in the toggle modes inserts or removes a
 * note and returns to hover before the base Commit runs. The visible cursor works at its own place
 * in the voice, the chord progression manager builds on it to replace whole chords, the song
 * manager adds upkeep of the sheet, and the invisible cursor appends at the end. Calls to the
 * client and the instruments may end the manager's life, so a tLifeGuard is asked before work goes
 * on.
 */
#include "instruments/cursormanagers.h"

#include <utility>
#include <vector>

#include "audio/midiplayer.h"
#include "music/chordvoices.h"
#include "music/keys.h"
#include "music/undo.h"
#include "music/voicelists.h"

namespace InstrumentHooks {

// Returned by reference so that a caller can assign the hook. It is built on the first call and
// empty until someone sets it, so it has to be tested before it is called.
std::function<void(int tip)>& ShowTip()
{
    static std::function<void(int)> hook;
    return hook;
}

}  // namespace InstrumentHooks

namespace {

bool IsMarked(const tCXNoteEx& note)
{
    return note.GetFlag(kNoteFlagMarked);
}

// A question note, or a tone given in the answer (the reference tone, a
// hint): entering its pitch again never takes it away.
bool Kept(const tCXNoteEx& note)
{
    return note.IsFixedNote() || note.IsPreselected();
}

bool StringsAgree(const tCXNoteEx& drag, const tCXNoteEx& note)
{
    // A negative string index on the drag tone agrees with any note. The note's own index gets no
    // such pass, so the two arguments cannot be swapped.
    return drag.GetStringIndex() < 0 || drag.GetStringIndex() == note.GetStringIndex();
}

// Chord places of a progression answer: a quarter note each.
constexpr int kChordNoteValue = 4;
constexpr int kChordTicks = 840;
constexpr int kNoteFlagPlaceholder = 5;

// A new note on scale degree degree of the key, with the drag tone's value.
std::unique_ptr<tCXNoteEx> DegreeNote(const tKey& key, int degree, const tCXNoteEx& drag, int noteValue)
{
    const tToneItem item = key.DegreeToPitch(degree, atNatural);
    auto note = std::make_unique<tCXNoteEx>(item.pitch, static_cast<tAccidentalType>(item.accidental), -1, 7);
    note->SetNoteValue(noteValue, drag.Modifier, drag.Rest);
    note->Degree = static_cast<std::int8_t>(degree);
    return note;
}

}  // namespace

// ---- tCXVisibleCursorManager ----

tCXVisibleCursorManager::tCXVisibleCursorManager()
    : m_cursorNotes(std::make_unique<tCXEditVoice>(false, "tCXVisibleInputCursorManager.fLimitedVoice"))
{
    // This voice is refilled from other voices' notes on cursor moves and repaints, and such
    // refills must not end up in the undo history.
    m_cursorNotes->SetLayoutOn(false);
    m_cursorNotes->SetUndoEnabled(false);
    MidiInputMode = 1;
}

tCXVisibleCursorManager::~tCXVisibleCursorManager()
{
    // The list was handed a plain pointer to m_cursorNotes, which dies with this object. It is
    // withdrawn only while it is still the active voice, so that a voice set by someone else
    // stays.
    if (auto* list = dynamic_cast<tCXVoiceListStaff*>(GetVoiceList()); list && list->GetActiveVoice() == m_cursorNotes.get())
        list->SetActiveVoice(nullptr);
}

void tCXVisibleCursorManager::SetVoiceListOption(std::uint8_t value)
{
    // Copies the byte bit by bit: 5 sets options 0 and 2 and clears the other six.
    if (tCXVoiceListEdit* list = TargetEditList())
        for (int bit = 0; bit < 8; ++bit)
            list->SetOptionBit(bit, (value >> bit) & 1);
}

bool tCXVisibleCursorManager::StepCursor(int count)
{
    tCXEditVoice* voice = GetEditVoice();
    // A move of 0 places, as at an end of the voice, sends no message. A cursor standing in a gap
    // is announced with a null note.
    if (!voice || voice->MoveCursor(count) == 0)
        return false;
    Broadcast(imCursorMoved, voice->CursorGap() ? nullptr : voice->NoteAtCursor());
    return true;
}

void tCXVisibleCursorManager::HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object)
{
    if (code == imRegister || !IsRegistered(sender)) {
        tCXEditVoiceManager::HandleMessage(sender, code, object);
        return;
    }
    tCXEditVoice* voice = GetEditVoice();
    const tLifeGuard guard(*this);
    if ((code == imPress || code == imLimitedPress) && object.Note()) {
        if (IsEraser() && voice && voice->NoteAtCursor() && Toolbar())
            Toolbar()->SelectNoteValue(voice->NoteAtCursor()->NoteValue);
        if (CanEnterAtCursor()) {
            const tCXVoiceListEdit* list = TargetEditList();
            // Range-limited and external instruments enter at once. With others the press counts
            // only if the last cursor query hit the place where the cursor already stood, in a
            // gap, or if the staff has no pitch clef; a first click in a new gap therefore just
            // moves the cursor.
            if (sender.IsRangeLimited() || sender.IsExternal())
                SetDragState(kDragPressed);
            else if ((m_sameSpot && voice && voice->CursorGap()) || (list && !list->CurrentStaffHasPitchClef()))
                SetDragState(kDragPressed);
        }
    } else if ((code == imRelease || code == imLimitedRelease) && GetDragState() == kDragPressed) {
        // The commit frees the displaced note; the advance needs to know what it was.
        const tCXNoteEx* displaced = DisplacedNote();
        const bool hadDisplaced = displaced != nullptr;
        const bool markedRest = displaced && displaced->Rest && IsMarked(*displaced);
        Commit(&sender, code == imLimitedRelease);
        if (!guard.Alive())
            return;
        AdvanceAfterCommit(hadDisplaced, markedRest);
    } else if (code == imNoteClicked && object.Note() && TieOption() && CanTieToNext(object.Note()) && voice) {
        // The tie flag sits on the later note of a pair, so a click on note 2 flips the flag of
        // note 3. The old value goes into the undo entry before the flip.
        const int index = voice->IndexOf(object.Note());
        if (index >= 0 && index + 1 < voice->Count()) {
            tCXNoteEx* next = voice->GetNote(index + 1);
            voice->PushUndo(std::make_unique<tUndoTieNotes>(*voice, index + 1, next->Tied));
            next->Tied = !next->Tied;
        }
    }
    if (guard.Alive())
        tCXEditVoiceManager::HandleMessage(sender, code, object);
}

void* tCXVisibleCursorManager::HandleQuery(IInstrument& sender, std::uint8_t code, void* data)
{
    void* result = tCXEditVoiceManager::HandleQuery(sender, code, data);
    if (code != imCursorMoved || !data)
        return result;
    tCXEditVoice* voice = GetEditVoice();
    if (!voice)
        return result;
    const auto* position = static_cast<const tInsertPosition*>(data);
    const tCursorPos pos{position->NoteIndex, position->After != 0};
    // Compared before the cursor moves. An equal position only sets m_sameSpot, which the next
    // press reads, and sends no message, while a new one clears it.
    if (pos == voice->Cursor()) {
        m_sameSpot = true;
        return result;
    }
    m_sameSpot = false;
    (void)voice->SetCursorPos(pos);
    Broadcast(imCursorMoved, voice->CursorGap() ? nullptr : voice->NoteAtCursor());
    return result;
}

void tCXVisibleCursorManager::RebuildCursorNotes()
{
    m_cursorNotes->Clear();
    auto* list = dynamic_cast<tCXVoiceListStaff*>(GetVoiceList());
    const tCXEditVoice* voice = GetEditVoice();
    if (!list || !voice)
        return;
    const int index = voice->CursorIndex();
    for (tCXStaffVoice* visible : list->GetVisibleVoices()) {
        // Takes the note at the cursor's index from each visible voice: index 2 collects the third
        // note of every voice that has one. The voice being filled is passed over in case the list
        // counts it among the visible ones.
        if (visible == m_cursorNotes.get() || index < 0 || index >= visible->Count())
            continue;
        tCXNoteEx* note = visible->GetNote(index);
        // A rest with a chord quality is kept, because the chord-quality panel reads its frames
        // from this voice.
        if (!note->Rest || note->ChordQuality != cqNone)
            m_cursorNotes->Add(note);
    }
}

void tCXVisibleCursorManager::Broadcast(std::uint8_t code, tImObject object)
{
    // Refilled before the message goes out, since instruments such as the chord-quality panel read
    // the active voice while they handle it.
    if (code == imNoteMarked || code == imNoteUnmarked || code == imRepaint || code == imCursorMoved ||
        code == imChordQualityChanged)
        RebuildCursorNotes();
    tCXEditVoiceManager::Broadcast(code, object);
}

void tCXVisibleCursorManager::Commit(IInstrument* instrument, bool force)
{
    const tCXNoteEx* drag = GetDragTone();
    if (!force && GetToneInsertion() == tiToggleOne && GetDragState() == kDragPressed && GetEditVoice()) {
        // A tone takes the displaced note away only if the pitch and string agree, the drag has
        // not moved and the instrument is range-limited. If one of these fails, the tone is
        // inserted instead.
        const tCXNoteEx* displaced = DisplacedNote();
        if (displaced && displaced->GetPitch() == drag->GetPitch() && !Moved() && instrument &&
            instrument->IsRangeLimited() && StringsAgree(*drag, *displaced)) {
            // The same tone again on the same key takes the note away.
            const bool marked = IsMarked(*displaced);
            // A marked note is put back after the broadcast, so its copy has to be made here,
            // while the original still exists.
            std::unique_ptr<tCXNoteEx> keep = marked ? tCXNoteEx::CreateCopy(*displaced) : nullptr;
            const tLifeGuard guard(*this);
            SetDragState(kDragHover);
            if (!guard.Alive())
                return;
            Broadcast(imNoteUnmarked, GetDragTone());
            if (keep && guard.Alive())
                InsertNote(keep.get());
        } else {
            InsertNote(GetDragTone());
            SetDragState(kDragHover);
        }
    }
    tCXEditVoiceManager::Commit(instrument, force);
}

void tCXVisibleCursorManager::InsertNote(const tCXNoteEx* note)
{
    // Decided by address: only the drag tone repairs ties. The copy put back by Commit and the
    // note built by EnterScaleDegree do not.
    const bool isDrag = note == GetDragTone();
    tCXEditVoiceManager::InsertNote(note);
    tCXEditVoice* voice = GetEditVoice();
    if (isDrag && voice && voice->CursorIndex() < voice->Count())
        RepairTieChain(*voice, voice->CursorIndex());
}

// Gives the notes tied to the one at index its pitch and spelling, first backwards, then forwards.
// A fixed note cannot change, so the tie to it is cut and that walk ends. Take three notes at 60
// with ties on the second and third, and the second now at 62: all three become 62, but if the
// first is fixed it stays at 60 and the second loses its tie.
void tCXVisibleCursorManager::RepairTieChain(tCXEditVoice& voice, int index)
{
    const tCXNoteEx* inserted = voice.GetNote(index);
    if (!inserted || inserted->Rest)
        return;
    const int pitch = inserted->GetPitch();
    const tCXAccidental accidental = inserted->SpellingAccidental();
    // Backwards: this note is tied to its predecessor.
    for (int i = index; i > 0 && voice.GetNote(i)->Tied; --i) {
        tCXNoteEx* previous = voice.GetNote(i - 1);
        if (previous->GetPitch() == pitch)
            continue;
        if (previous->IsFixedNote()) {
            voice.PushUndo(std::make_unique<tUndoTieNotes>(voice, i, true));
            voice.GetNote(i)->Tied = false;
            break;
        }
        // The undo entry reads the old pitch and spelling, so it must be pushed before they are
        // overwritten.
        voice.PushUndo(std::make_unique<tUndoPitchChange>(voice, i - 1, previous->GetPitch(), previous->SpellingAccidental()));
        previous->SetPitch(pitch);
        previous->SetAccidentalFrom(accidental);
    }
    // Forwards: the successors tied to this note.
    for (int i = index + 1; i < voice.Count() && voice.GetNote(i)->Tied; ++i) {
        tCXNoteEx* next = voice.GetNote(i);
        if (next->GetPitch() == pitch)
            continue;
        // Going forwards the tie to cut is the fixed note's own flag; going backwards it is the
        // flag of the note after the fixed one.
        if (next->IsFixedNote()) {
            voice.PushUndo(std::make_unique<tUndoTieNotes>(voice, i, true));
            next->Tied = false;
            break;
        }
        voice.PushUndo(std::make_unique<tUndoPitchChange>(voice, i, next->GetPitch(), next->SpellingAccidental()));
        next->SetPitch(pitch);
        next->SetAccidentalFrom(accidental);
    }
}

void tCXVisibleCursorManager::AdvanceAfterCommit(bool hadDisplaced, bool displacedMarkedRest)
{
    tCXEditVoice* voice = GetEditVoice();
    if (!voice || IsRhythmStaff())
        return;
    // A fresh entry moves the cursor on only when the new note is the last of the voice; in the
    // middle the cursor stays.
    if (!hadDisplaced) {
        // A note entered in the gap before it stands at the cursor's index;
        // the next one goes after it.
        if (voice->CursorIndex() == voice->Count() - 1)
            StepCursor(voice->CursorGap() ? 2 : 1);
        return;
    }
    // Replacing a marked rest goes on only if the next note is a marked rest too, so the cursor
    // walks through a run of them and stops at its end.
    if (displacedMarkedRest) {
        const int next = voice->CursorIndex() + 1;
        if (next < voice->Count() && voice->GetNote(next)->Rest && IsMarked(*voice->GetNote(next)))
            StepCursor(1);
    }
}

void tCXVisibleCursorManager::EnterScaleDegree(int degree)
{
    tCXEditVoiceManager::EnterScaleDegree(degree);
    tCXEditVoice* voice = GetEditVoice();
    const tKey* key = TargetKey();
    if (!voice || !key)
        return;
    std::unique_ptr<tCXNoteEx> note = DegreeNote(*key, degree, *GetDragTone(), EntryNoteValue());
    // In a gap there is no note to toggle, so the degree is always inserted there.
    tCXNoteEx* at = voice->CursorGap() ? nullptr : voice->NoteAtCursor();
    if (at && at->GetPitch() == note->GetPitch()) {
        // The same pitch again removes the note, or leaves it if it is kept; neither case inserts
        // anything.
        if (!Kept(*at))
            RemoveNote(at);
        return;
    }
    InsertNote(note.get());
}

void tCXVisibleCursorManager::Attach(IManagerClient* client, tCXVoiceListBase* target)
{
    tCXEditVoiceManager::Attach(client, target);
    // The notes gathered so far belong to the former target, so they go before the new list gets
    // this voice as its active one.
    m_cursorNotes->Clear();
    if (auto* list = dynamic_cast<tCXVoiceListStaff*>(GetVoiceList()))
        list->SetActiveVoice(m_cursorNotes.get());
}

void tCXVisibleCursorManager::Detach(IManagerClient* client)
{
    // Withdrawn before the base detaches, while the list can still be reached through
    // GetVoiceList.
    if (auto* list = dynamic_cast<tCXVoiceListStaff*>(GetVoiceList()); list && list->GetActiveVoice() == m_cursorNotes.get())
        list->SetActiveVoice(nullptr);
    m_cursorNotes->Clear();
    tCXEditVoiceManager::Detach(client);
}

// ---- tCXChordProgManager ----

namespace {

// A chord has its root and its quality: the cursor may go on to the next
// one, whichever of the two came last.
bool ChordComplete(const tCXNoteEx* chord) { return chord && chord->GetPitch() >= 0 && chord->ChordQuality != cqNone; }

}  // namespace

tCXChordProgManager::tCXChordProgManager()
{
    MidiInputMode = 3;
    SetVoiceListOption(0);
}

void tCXChordProgManager::PlayCursorBar(tCXEditVoice* chordVoice)
{
    auto* progression = dynamic_cast<tChordProgVoice*>(chordVoice);
    const auto* list = dynamic_cast<const tCXVoiceListStaff*>(GetVoiceList());
    if (!SoundOn() || !Player() || !progression || !progression->HarmonyVoice())
        return;
    const tCXNoteEx* chord = progression->NoteAtCursor();
    if (!chord)
        return;
    tCXHarmonyVoice* harmony = progression->HarmonyVoice();
    // The mute is lifted just for the call and then restored, so the bar can be played while the
    // harmony voice is muted. The chord's bar number is passed as both first and last bar.
    const bool muted = harmony->Muted;
    harmony->Muted = false;
    Player()->PlayVoiceBars(harmony, list ? &list->PlayType() : nullptr, chord->BarNumber, chord->BarNumber);
    harmony->Muted = muted;
}

void tCXChordProgManager::ReplaceCursorChord(std::unique_ptr<tCXNoteEx> chord)
{
    tCXEditVoice* voice = GetEditVoice();
    if (!voice || !chord)
        return;
    const int index = voice->CursorIndex();
    tCXNoteEx* at = voice->GetNote(index);
    if (!at || index >= voice->Count())
        return;
    // Removal and insertion share one undo sequence, so a single undo brings the old chord back.
    // The remove entry is built while the chord still exists; the cursor then goes into the gap at
    // index for the insertion and afterwards back onto the new chord.
    voice->BeginUndoSequence();
    voice->PushUndo(std::make_unique<tUndoNoteRemove>(*voice, index, *at));
    (void)voice->DeleteNote(index);
    (void)voice->SetCursorPos({index, true});
    voice->PushUndo(std::make_unique<tUndoNoteInsert>(*voice, index));
    std::unique_ptr<tCXNoteEx> replaced = voice->InsertAtCursor(chord);
    (void)voice->SetCursorPos({index, false});
    voice->EndUndoSequence();
    RebuildVoicings();
}

void tCXChordProgManager::RebuildVoicings()
{
    // PlayCursorBar sounds the harmony voice, not the chord itself, so a changed chord has to pass
    // through here before it is played.
    if (auto* progression = dynamic_cast<tChordProgVoice*>(GetEditVoice()))
        progression->RebuildChords();
}

void tCXChordProgManager::HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object)
{
    // A staff that leaves must be let go like any instrument.
    if (code == imRegister || code == imUnregister || !IsRegistered(sender)) {
        tCXVisibleCursorManager::HandleMessage(sender, code, object);
        return;
    }
    if (sender.IsStaff())
        return;   // chords are not written on the staff
    const tLifeGuard guard(*this);
    tCXEditVoice* voice = GetEditVoice();
    // An entered tone first takes over the quality of the chord at the cursor, so that a new root
    // does not arrive without the quality chosen earlier.
    if (code != imTonePlayed && code != imChordPlayed)
        if (tCXNoteEx* tone = object.Note(); tone && voice && voice->NoteAtCursor())
            tone->ChordQuality = voice->NoteAtCursor()->ChordQuality;
    const bool sound = SoundOn();
    // The single tone is kept silent while the visible cursor handles it, because the chord's
    // whole bar is played further down instead.
    if (code == imTonePlayed)
        SetSoundOn(false);
    tCXVisibleCursorManager::HandleMessage(sender, code, object);
    if (!guard.Alive())
        return;
    SetSoundOn(sound);
    // Fetched again, as the handling above may have changed the voice being edited.
    voice = GetEditVoice();
    if (sound && voice) {
        if (Player())
            Player()->SelectProfile(sender.PlaybackRole());
        if (code == imChordReleased) {
            if (voice->CursorIndex() < voice->Count() - 1 && CanEnterAtCursor() && ChordComplete(voice->NoteAtCursor()))
                StepCursor(1);
        } else if (code == imTonePlayed) {
            PlayCursorBar(voice);
        } else if (code == imChordPlayed && voice->NoteAtCursor()) {
            // Only the entry depends on this test. The bar below is played in either case, so a
            // place that takes no entry can still be heard.
            if (CanEnterAtCursor())
                if (std::unique_ptr<tCXNoteEx> chord = TakeHandedNote()) {
                    if (const tKey* key = TargetKey())
                        key->SpellNoteInKey(*chord, false);
                    ReplaceCursorChord(std::move(chord));
                    CallClient(mcChordsChanged);
                    if (!guard.Alive())
                        return;
                    Broadcast(imChordQualityChanged, voice->NoteAtCursor());
                }
            PlayCursorBar(voice);
        }
    }
    // Commit sets m_tip and it is used up here, after the rest of the message is done. It is
    // cleared before the hook runs, so a message arriving from within the hook does not show the
    // tip twice.
    if (m_tip && guard.Alive()) {
        m_tip = false;
        if (InstrumentHooks::ShowTip())
            InstrumentHooks::ShowTip()(7);
    }
}

void* tCXChordProgManager::HandleQuery(IInstrument& sender, std::uint8_t code, void* data)
{
    if (Player())
        Player()->SelectProfile(sender.PlaybackRole());
    tCXEditVoice* voice = GetEditVoice();
    if (code == imCursorMoved) {
        // Silent while the visible cursor moves, so that the bar played below is the only sound.
        const bool sound = SoundOn();
        SetSoundOn(false);
        void* result = tCXVisibleCursorManager::HandleQuery(sender, code, data);
        SetSoundOn(sound);
        voice = GetEditVoice();
        // The visible cursor sends nothing when the position is unchanged. Here the message and
        // the playback follow anyway, so a second click on the same chord plays it again.
        if (voice && data) {
            const auto* position = static_cast<const tInsertPosition*>(data);
            (void)voice->SetCursorPos({position->NoteIndex, position->After != 0});
            Broadcast(imCursorMoved, voice->NoteAtCursor());
            tCXEditVoice* chordVoice = voice;
            // A VoiceIdent of 0 or more names a voice of the list, and that voice's bar is played;
            // otherwise the edited voice's is.
            if (auto* list = dynamic_cast<tCXVoiceListStaff*>(GetVoiceList()); list && position->VoiceIdent >= 0)
                if (auto* named = dynamic_cast<tCXEditVoice*>(list->GetVoice(position->VoiceIdent)))
                    chordVoice = named;
            PlayCursorBar(chordVoice);
        }
        return result;
    }
    if (code == imChordQualityChanged && data && voice && voice->NoteAtCursor()) {
        // Works on a copy that differs only in its quality, so root and spelling stay and the
        // change goes through the undo sequence of ReplaceCursorChord.
        std::unique_ptr<tCXNoteEx> chord = tCXNoteEx::CreateCopy(*voice->NoteAtCursor());
        chord->ChordQuality = static_cast<tChordQuality>(*static_cast<const std::uint8_t*>(data));
        ReplaceCursorChord(std::move(chord));
        PlayCursorBar(voice);
        const tLifeGuard guard(*this);
        CallClient(mcChordsChanged);
        if (!guard.Alive())
            return data;
        // Sent before the step, so the instruments show the changed chord before the cursor leaves
        // it.
        Broadcast(imChordQualityChanged, voice->NoteAtCursor());
        if (guard.Alive() && voice->CursorIndex() < voice->Count() - 1 && ChordComplete(voice->NoteAtCursor()))
            StepCursor(1);
        return data;
    }
    return tCXVisibleCursorManager::HandleQuery(sender, code, data);
}

void tCXChordProgManager::Commit(IInstrument* instrument, bool force)
{
    tCXEditVoice* voice = GetEditVoice();
    if (!force && GetToneInsertion() == tiToggleOne && GetDragState() == kDragPressed && voice) {
        // Inserted without comparing pitches: unlike with the visible cursor, the same root
        // entered again does not take the chord away.
        InsertNote(GetDragTone());
        // Entering the last chord asks for the tip, which HandleMessage shows once the message is
        // finished.
        if (voice->CursorIndex() >= voice->Count() - 1)
            m_tip = true;
        // Hover also makes the visible cursor's Commit below skip its own toggle branch, which
        // would otherwise handle the same tone a second time.
        SetDragState(kDragHover);
        RebuildVoicings();
    }
    tCXVisibleCursorManager::Commit(instrument, force);
}

void tCXChordProgManager::OnToneRemoved(IInstrument& instrument)
{
    tCXVisibleCursorManager::OnToneRemoved(instrument);
    RebuildVoicings();
}

void tCXChordProgManager::OnToneChanged(tCXNoteEx& tone, IInstrument& instrument)
{
    tCXVisibleCursorManager::OnToneChanged(tone, instrument);
    if (GetDragState() == kDragPressed)
        RebuildVoicings();
}

void tCXChordProgManager::PlayOption(const tCXMultiChoiceOption& option)
{
    const auto* list = dynamic_cast<const tCXVoiceListStaff*>(GetVoiceList());
    if (!Player())
        return;
    // The option goes into a local voice, so listening to it leaves the answer untouched. Its
    // chords must be rebuilt before the harmony voice is fetched.
    tChordProgVoice chords(0, "unnamed");
    chords.SetLayoutOn(false);
    option.ToVoice(chords);
    chords.RebuildChords();
    if (list)
        chords.SetBeatUnit(list->BeatUnit());
    if (tCXHarmonyVoice* harmony = chords.HarmonyVoice())
        Player()->PlayVoicePlain(harmony, list ? &list->PlayType() : nullptr, nullptr);
}

void tCXChordProgManager::EnterOptionTones(tCXEditVoice& voice, const tCXMultiChoiceOption& option)
{
    const tKey* key = TargetKey();
    for (const tCXMultiChoiceOptElem* element : option) {
        auto chord = std::make_unique<tCXNoteEx>(element->Pitch,
                                                 ClampAccidentalType(static_cast<std::int8_t>(element->AccidentalType)),
                                                 -1, 7);
        chord->SetNoteValue(kChordNoteValue, 0, false);
        chord->SetDurationTicks(kChordTicks);
        // A value beyond the known qualities becomes cqNone, and ChordComplete then treats the
        // chord as unfinished.
        chord->ChordQuality =
            element->ChordQuality < kChordQualityCount ? static_cast<tChordQuality>(element->ChordQuality) : cqNone;
        if (key) {
            key->AssignNoteDegree(*chord);   // from the option's own spelling
            key->SpellNoteInKey(*chord, false);
        }
        voice.AddNote(std::move(chord));
    }
    (void)voice.SetCursorPos({0, false});
}

void tCXChordProgManager::EnterScaleDegree(int degree)
{
    // Calls the version of tCXEditVoiceManager and passes over the visible cursor's, which would
    // insert or remove a note. Here the chord keeps its place and quality and only gets a new
    // root.
    tCXEditVoiceManager::EnterScaleDegree(degree);
    tCXEditVoice* voice = GetEditVoice();
    const tKey* key = TargetKey();
    if (!voice || !key || !voice->NoteAtCursor() || voice->ReadOnly)
        return;
    const tLifeGuard guard(*this);
    std::unique_ptr<tCXNoteEx> chord = tCXNoteEx::CreateCopy(*voice->NoteAtCursor());
    const tToneItem item = key->DegreeToPitch(degree, atNatural);
    chord->SetPitch(item.pitch);
    chord->GetAccidental().SetType(ClampAccidentalType(item.accidental));
    chord->Degree = static_cast<std::int8_t>(degree);
    // The copy may bring this flag along from the old chord; with a root entered it no longer
    // applies.
    chord->SetFlag(kNoteFlagPlaceholder, false);
    key->SpellNoteInKey(*chord, false);
    const int index = voice->CursorIndex();
    ReplaceCursorChord(std::move(chord));
    CallClient(mcChordsChanged);
    if (!guard.Alive())
        return;
    Broadcast(imChordQualityChanged, voice->NoteAtCursor());
    PlayCursorBar(voice);
    // A root without a quality leaves the cursor on the chord, so the quality can still be given;
    // the last chord is not left either.
    if (index < voice->Count() - 1 && ChordComplete(voice->NoteAtCursor()))
        StepCursor(1);
}

// ---- tCXSongEditManager ----

void tCXSongEditManager::SetVoiceList(tCXVoiceListBase* list)
{
    m_voiceList = list;
    UpdateShortestNoteValue();
}

void tCXSongEditManager::UpdateShortestNoteValue()
{
    auto* list = dynamic_cast<tCXVoiceListStaff*>(m_voiceList);
    if (!list)
        return;
    // LowestVisibleNoteValue reports through found whether it has a value. If not, the sheet keeps
    // the one it had.
    bool found = false;
    const int value = list->LowestVisibleNoteValue(found);
    if (found)
        list->Sheet().SetShortestNoteValue(value);
}

void tCXSongEditManager::HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object)
{
    // Read first, because the tool may change while the message is handled and the manager may not
    // survive it.
    const bool eraser = IsEraser();
    const tLifeGuard guard(*this);
    tCXVisibleCursorManager::HandleMessage(sender, code, object);
    if (guard.Alive() && (code == imRelease || (code == imNoteClicked && eraser)))
        UpdateShortestNoteValue();
}

bool tCXSongEditManager::SplitBarAllowed() const
{
    auto* list = dynamic_cast<tCXVoiceListStaff*>(m_voiceList);
    const tCXEditVoice* voice = GetEditVoice();
    // Only a gap with a note after it qualifies, since that note's start is the point of the
    // split.
    if (!list || !voice || !voice->CursorGap() || voice->CursorIndex() >= voice->Count())
        return false;
    const int ticks = voice->GetNote(voice->CursorIndex())->StartTicks;
    const int bar = list->TimeSignature().BarTicks();
    // The split must fall inside a bar: with 3360 ticks to a bar, a start at 3360 is refused and
    // one at 5040 goes on. The test for 0 has to come first, as the remainder would divide by it.
    if (bar <= 0 || ticks % bar == 0)
        return false;
    // Every voice needs a note starting at that very tick, otherwise the split would cut through a
    // sounding note. A voice without notes therefore forbids it too.
    for (const tCXStaffVoice* other : *list) {
        bool starts = false;
        for (const tCXNoteEx* note : *other)
            if (note->StartTicks == ticks) {
                starts = true;
                break;
            }
        if (!starts)
            return false;
    }
    return true;
}

void* tCXSongEditManager::HandleQuery(IInstrument& sender, std::uint8_t code, void* data)
{
    void* result = tCXVisibleCursorManager::HandleQuery(sender, code, data);
    // Reported after the base has moved the cursor, because the answer depends on where it now
    // stands.
    if (code == imCursorMoved && OnSplitBarAllowed)
        OnSplitBarAllowed(*this, SplitBarAllowed());
    return result;
}

// ---- tCXInvisibleCursorManager ----

tCXInvisibleCursorManager::tCXInvisibleCursorManager()
{
    MidiInputMode = 2;
}

void tCXInvisibleCursorManager::HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object)
{
    if (code == imRegister || !IsRegistered(sender)) {
        tCXEditVoiceManager::HandleMessage(sender, code, object);
        return;
    }
    tCXEditVoice* voice = GetEditVoice();
    const tLifeGuard guard(*this);
    if ((code == imPress || code == imLimitedPress) && object.Note() && voice &&
        (GetDragState() == kDragHover || GetDragState() == kDragPressed)) {
        // The note value is read before CursorToEnd, which takes the cursor away from the note it
        // stands on.
        if (IsEraser() && Toolbar()) {
            const tCXNoteEx* at = voice->NoteAtCursor();
            Toolbar()->SelectNoteValue(at ? at->NoteValue : 6);
        }
        (void)voice->CursorToEnd();
        SetDragState(kDragPressed);
    } else if (code == imRelease) {
        Commit(&sender, false);
    } else if (code == imInputRestart && voice && CanEnterAtCursor()) {
        // The voice is emptied and the cursor set before the client is told, so the client finds
        // the answer already restarted.
        voice->Clear();
        (void)voice->CursorToEnd();
        CallClient(mcAnswerRestarted);
    }
    if (guard.Alive())
        tCXEditVoiceManager::HandleMessage(sender, code, object);
}

void* tCXInvisibleCursorManager::HandleQuery(IInstrument& sender, std::uint8_t code, void* data)
{
    void* result = tCXEditVoiceManager::HandleQuery(sender, code, data);
    tCXEditVoice* voice = GetEditVoice();
    if (code != imCursorMoved || !data || !voice)
        return result;
    const auto* position = static_cast<const tInsertPosition*>(data);
    (void)voice->SetCursorPos({position->NoteIndex, position->After != 0});
    // A click on a note leaves the cursor there, but one in a gap sends it to the end, as new
    // notes are appended and not put in between.
    if (voice->CursorGap())
        (void)voice->CursorToEnd();
    Broadcast(imCursorMoved, voice->CursorGap() ? nullptr : voice->NoteAtCursor());
    return result;
}

void tCXInvisibleCursorManager::ToneInput(tCXNoteEx& note)
{
    const tLifeGuard guard(*this);
    tCXEditVoiceManager::ToneInput(note);
    if (guard.Alive())
        if (tCXEditVoice* voice = GetEditVoice())
            (void)voice->MoveCursor(1);
}

void tCXInvisibleCursorManager::Commit(IInstrument* instrument, bool force)
{
    tCXEditVoice* voice = GetEditVoice();
    if (GetDragState() == kDragPressed && GetVoiceList() && voice) {
        // A forced commit takes neither toggle branch and leaves the work to the base Commit.
        tToneInsertion mode = force ? tiNone : GetToneInsertion();
        // Counted while the drag tone may still stand in the voice, before the hover state takes
        // it out. Above two notes a repeated pitch is no longer doubled but toggled singly.
        if (mode == tiToggleTwo && voice->Count() > 2)
            mode = tiToggleOne;
        const tLifeGuard guard(*this);
        if (mode == tiToggleOne || mode == tiToggleTwo) {
            SetDragState(kDragHover);   // the drag tone leaves the voice
            if (!guard.Alive())
                return;
            // Opened after the drag tone has left, so the sequence holds just the lasting changes.
            // If the manager has gone in between, the sequence is not closed, since the voice may
            // have gone with it.
            voice->BeginUndoSequence();
            if (mode == tiToggleOne)
                ToggleOne(instrument, *voice);
            else
                ToggleTwo(instrument, *voice);
            if (guard.Alive())
                voice->EndUndoSequence();
        }
        if (!guard.Alive())
            return;
    }
    tCXEditVoiceManager::Commit(instrument, force);
}

void tCXInvisibleCursorManager::ToggleOne(IInstrument* instrument, tCXEditVoice& voice)
{
    const tCXNoteEx& drag = *GetDragTone();
    const bool fromStaff = instrument && instrument->IsStaff();
    bool found = false;
    std::vector<tCXNoteEx*> collected;
    // A copy of the list, because the removals and insertions inside the loop change the voice
    // being walked.
    const std::vector<tCXNoteEx*> notes(voice.begin(), voice.end());
    const tLifeGuard guard(*this);
    for (tCXNoteEx* note : notes) {
        if (note->GetPitch() != drag.GetPitch() || voice.IndexOf(note) < 0)
            continue;
        // found means that the tone is already there, so it is not added again. A kept note sets
        // it as well but is not collected, so entering its pitch neither removes nor doubles it; a
        // marked note does not count.
        if (!IsMarked(*note))
            found = true;
        if (Kept(*note))
            continue;
        Broadcast(imNoteUnmarked, note);
        if (!guard.Alive())
            return;
        if (StringsAgree(drag, *note)) {
            // A staff does not collect the note, so the same pitch entered there again removes
            // nothing.
            if (!fromStaff)
                collected.push_back(note);
            continue;
        }
        // The same tone on another string moves there.
        std::unique_ptr<tCXNoteEx> old = tCXNoteEx::CreateCopy(*note);
        // The copy made above is needed after the note is gone, as the closing broadcast still
        // names it. Removal and insertion form one undo sequence, so the change of string is
        // undone as a whole.
        voice.BeginUndoSequence();
        RemoveNote(note);
        if (guard.Alive()) {
            (void)voice.CursorToEnd();
            InsertNote(&drag);
        }
        if (!guard.Alive())
            return;
        voice.EndUndoSequence();
        Broadcast(imNoteMarked, old.get());
        if (!guard.Alive())
            return;
        found = true;
        // A move to another string replaces the removal, so matches collected so far stay in the
        // voice.
        collected.clear();
    }
    // With 60 and 64 in the voice, a drag tone of 60 takes the 60 out, while one of 67 finds no
    // match and is appended.
    if (found) {
        for (tCXNoteEx* note : collected)
            if (guard.Alive() && voice.IndexOf(note) >= 0)
                RemoveNote(note);
        return;
    }
    (void)voice.CursorToEnd();
    InsertNote(&drag);
}

void tCXInvisibleCursorManager::ToggleTwo(IInstrument* instrument, tCXEditVoice& voice)
{
    const tCXNoteEx& drag = *GetDragTone();
    const int pitch = drag.GetPitch();
    std::vector<tCXNoteEx*> same;
    for (tCXNoteEx* note : voice) {
        // Stopping at the first higher pitch relies on notes in ascending order of pitch. No more
        // than two matches are gathered.
        if (note->GetPitch() > pitch || same.size() >= 2)
            break;
        if (note->GetPitch() == pitch)
            same.push_back(note);
    }
    if (!instrument)
        return;
    const tInstrumentKind kind = instrument->InstrumentKind();
    const auto insert = [&] {
        (void)voice.CursorToEnd();
        InsertNote(&drag);
    };
    // A staff only adds: up to two notes of one pitch go in and a third is ignored.
    if (kind == tInstrumentKind::Staff) {
        if (same.size() < 2)
            insert();
        return;
    }
    const bool pianoLike = kind == tInstrumentKind::Piano || kind == tInstrumentKind::SolfegeKeys || instrument->IsExternal();
    if (!pianoLike && kind != tInstrumentKind::Guitar)
        return;
    if (same.size() < 2) {
        insert();
        return;
    }
    const tLifeGuard guard(*this);
    // With two present, a key takes both away, so repeated presses lead through one, two and no
    // notes of the pitch, unless some are kept.
    if (pianoLike) {
        for (tCXNoteEx* note : same)
            if (guard.Alive() && !Kept(*note))
                RemoveNote(note);
        return;
    }
    // Guitar: the notes on the drag tone's string go; else the one farther away.
    bool onString = false;
    for (tCXNoteEx* note : same)
        if (note->GetStringIndex() == drag.GetStringIndex()) {
            // Set even if the note is kept and stays, so that a strike on its string does not go
            // on to remove the other note.
            onString = true;
            if (guard.Alive() && !Kept(*note))
                RemoveNote(note);
        }
    if (onString || !guard.Alive())
        return;
    tCXNoteEx* first = same.front();
    tCXNoteEx* last = same.back();
    const auto distance = [&](const tCXNoteEx* n) { return std::abs(n->GetStringIndex() - drag.GetStringIndex()); };
    // With the drag tone on string 5 and notes on strings 1 and 3, the distances are 4 and 2 and
    // the note on string 1 goes. On a tie the first one does.
    tCXNoteEx* farther = distance(first) >= distance(last) ? first : last;
    tCXNoteEx* other = farther == first ? last : first;
    // A kept note cannot go, so the nearer one gives way in its place if it may.
    if (Kept(*farther) && !Kept(*other))
        farther = other;
    if (!Kept(*farther))
        RemoveNote(farther);
    if (guard.Alive())
        insert();
}

void tCXInvisibleCursorManager::EnterScaleDegree(int degree)
{
    tCXEditVoiceManager::EnterScaleDegree(degree);
    tCXEditVoice* voice = GetEditVoice();
    const tKey* key = TargetKey();
    if (!voice || !key)
        return;
    std::unique_ptr<tCXNoteEx> note = DegreeNote(*key, degree, *GetDragTone(), EntryNoteValue());
    std::vector<tCXNoteEx*> same;
    for (tCXNoteEx* existing : *voice) {
        // Relies on ascending pitch, as ToggleTwo does.
        if (existing->GetPitch() > note->GetPitch())
            break;
        if (existing->GetPitch() == note->GetPitch() && !IsMarked(*existing))
            same.push_back(existing);
    }
    const tToneInsertion mode = GetToneInsertion();
    // With tiToggleTwo a single 60 gets a second beside it, and the next entry of 60 removes both
    // unless they are kept; in the other toggle mode the second entry already removes. tiUnlimited
    // appends whatever is there.
    const std::size_t limit = mode == tiToggleTwo ? 2 : 1;
    if (mode == tiUnlimited || same.size() < limit) {
        (void)voice->CursorToEnd();
        InsertNote(note.get());
        return;
    }
    const tLifeGuard guard(*this);
    for (tCXNoteEx* existing : same)
        if (guard.Alive() && !Kept(*existing))
            RemoveNote(existing);
}
