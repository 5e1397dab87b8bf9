/*
 * Turns clicks, presses, hovers and played tones from the instruments into changes of the current
 * edit voice, with undo. While a drag is pressed, the drag tone itself stands in the voice on loan
 * and the note it displaced waits in the manager; the release commits the drag by inserting a copy
 * or restoring the displaced note, and then ends the loan. The toolbar supplies note value, rest,
 * group, tie and accidental through callbacks that act on the drag tone. Broadcasts and client
 * calls may destroy the manager, so several methods check a life guard before they go on.
 */
#include "instruments/editmanager.h"

#include <utility>

#include "audio/midiplayer.h"
#include "music/answeroptions.h"
#include "music/keys.h"
#include "music/sheetoptions.h"
#include "music/undo.h"
#include "music/voicelists.h"

namespace {

// The note the cursor stands on; nullptr in a gap or at the end.
tCXNoteEx* NoteOnCursor(const tCXEditVoice& voice)
{
    return voice.CursorGap() ? nullptr : voice.NoteAtCursor();
}

// Written letter minus sounding pitch, with the natural as 0.
int SpellingShift(tAccidentalType type) { return type == atNatural ? 0 : type; }

}  // namespace

tCXEditVoiceManager::tCXEditVoiceManager()
{
    MicInputMode = 3;
    ResetNoteInput(0);
}

tCXEditVoiceManager::~tCXEditVoiceManager()
{
    // The drag tone must leave the voice before the base class frees it, or the voice would keep a
    // pointer to a dead note.
    AbandonDrag();
    if (m_toolbar)
        m_toolbar->RemoveCallbacks(this);
    if (m_onEditVoiceNotify)
        MoveNotifyEvent(GetEditVoice(), nullptr);
}

tCXVoiceListEdit* tCXEditVoiceManager::TargetEditList() const
{
    return dynamic_cast<tCXVoiceListEdit*>(GetVoiceList());
}

tCXEditVoice* tCXEditVoiceManager::GetEditVoice() const
{
    const tCXVoiceListEdit* list = TargetEditList();
    return list ? list->GetCurrentVoice() : nullptr;
}

bool tCXEditVoiceManager::IsRhythmStaff() const
{
    const tCXEditVoice* voice = GetEditVoice();
    const tCXVoiceListEdit* list = TargetEditList();
    if (!voice || !list)
        return false;
    const tStave* stave = list->System().GetStave(voice->StaffIndex());
    return stave && (stave->Clef == 3 || stave->Clef == 4);
}

// ---- messages ----

void tCXEditVoiceManager::HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object)
{
    if (code == imRegister) {
        // The base class registers the sender first, so the IsRegistered test below tells whether
        // it was accepted before a staff gets the registration returned.
        const tLifeGuard guard(*this);
        tCXDragToneManager::HandleMessage(sender, code, object);
        if (guard.Alive() && sender.IsStaff() && IsRegistered(sender))
            sender.HandleMessage(*this, imRegister, {});
        return;
    }
    if (!IsRegistered(sender))
        return;
    tCXNoteEx* note = object.Note();
    const tLifeGuard guard(*this);
    switch (code) {
    case imNoteClicked:
        if (!HandleNoteClicked(sender, note, object))
            return;
        break;
    case imHoverNoteChanged:
        if (!HandleHover(note))
            return;
        break;
    case imPress:
    case imLimitedPress:
        if (note)
            HandlePress(sender);
        break;
    case imRelease:
    case imLimitedRelease:
        HandleRelease(sender, code);
        break;
    case imToneReleased:
        if (note)
            SoundNote(note, false, 0);
        break;
    case imTonePlayed:
        if (note)
            SoundNote(note, true, 0);
        // The manager frees the note after the message.
        if (!CanEnterAtCursor())
            return;
        break;
    case imMouseAccidental:
        if (object.Accidental())
            HandleMouseAccidental(sender, *object.Accidental());
        break;
    case imRightClick:
        HandleRightClick();
        break;
    case imChoiceSelected:
    case imAnswerChanged:
        if (object.Option())
            EnterOption(code, *object.Option());
        break;
    default:
        break;
    }
    if (guard.Alive())
        tCXDragToneManager::HandleMessage(sender, code, object);
}

bool tCXEditVoiceManager::HandleNoteClicked(IInstrument& sender, tCXNoteEx* note, tImObject& object)
{
    // A fixed note sounds on a click although it cannot be replaced. It counts as the sounding
    // drag tone, so HandlePress leaves it alone and the release ends it.
    if (note && note->IsFixedNote() && !IsEraser())
        SoundAsDragTone(*note, sender.PlaybackRole());
    if (!CanEnterAtCursor())
        return false;
    if (IsEraser()) {
        // Notes of the question stay, as everywhere else in entry.
        if (!(note && note->IsFixedNote()))
            RemoveNote(note);
        // RemoveNote may have freed the clicked note, and HandleMessage passes this object on to
        // the base class.
        object = tImObject();
    } else if (GetDragState() == kDragHover || GetDragState() == kDragPressed) {
        SetMoved(false);
        SetDragState(kDragPressed);
        Broadcast(imNoteUnmarked, DisplacedNote());
    }
    return true;
}

bool tCXEditVoiceManager::HandleHover(tCXNoteEx* note)
{
    if (!CanChangeNote(note))
        return false;
    tCXNoteEx& drag = *GetDragTone();
    if (note) {
        if (note->IsUserMarked())
            return true;
        m_hoveredNote = note;
        if (GetDragState() == kDragHover || GetDragState() == kDragPressed)
            drag.Tied = note->Tied;
        if ((IsEraser() && !note->GetFixed()) || (m_tieOption && CanTieToNext(note)))
            note->SetUserMarked(true);
        return true;
    }
    // The hovered note may have left the voice since.
    tCXEditVoice* voice = GetEditVoice();
    if (m_hoveredNote && voice && voice->IndexOf(m_hoveredNote) >= 0 && !m_hoveredNote->GetFixed())
        m_hoveredNote->SetUserMarked(false);
    m_hoveredNote = nullptr;
    if (GetDragState() == kDragHover)
        drag.Tied = false;
    return true;
}

void tCXEditVoiceManager::HandlePress(IInstrument& sender)
{
    // Sounds before the entry test, so a press is heard even where the voice takes no note.
    // Microphone input is not played back, as in OnToneChanged.
    if (!Sounding && sender.InstrumentKind() != tInstrumentKind::Microphone)
        SoundDragTone(true, &sender);
    if (!CanEnterAtCursor())
        return;
    const tLifeGuard guard(*this);
    if (sender.IsExternal())
        CallClient(mcExternalToneBegan);
    if (guard.Alive() && (GetDragState() == kDragHover || GetDragState() == kDragPressed)) {
        SetMoved(false);
        Broadcast(imNoteUnmarked, DisplacedNote());
    }
}

void tCXEditVoiceManager::HandleRelease(IInstrument& sender, std::uint8_t code)
{
    const tLifeGuard guard(*this);
    // A drag that nobody committed would lose the note it displaced.
    if (GetDragState() == kDragPressed && !m_committed)
        Commit(&sender, code == imLimitedRelease);
    if (!guard.Alive())
        return;
    ResetAccidental();
    // Going from pressed to hover takes the drag tone out of the voice and frees the displaced
    // note, so the commit has to come first. A drag that ended outside goes to idle with nothing
    // committed here.
    if (GetDragState() == kDragHover || GetDragState() == kDragPressed)
        SetDragState(kDragHover);
    else
        SetDragState(kDragIdle);
    if (sender.IsExternal())
        CallClient(mcExternalToneEnded);
    if (guard.Alive())
        SoundDragTone(false, &sender);
}

void tCXEditVoiceManager::HandleMouseAccidental(IInstrument& sender, const tCXAccidental& accidental)
{
    tCXNoteEx* drag = GetDragTone();
    if (drag->Rest || IsEraser())
        return;
    const tLifeGuard guard(*this);
    // Listeners hear that the old tone leaves before it is respelled, since the message carries
    // the live drag tone and not a copy.
    Broadcast(imToneLeaving, drag);
    if (!guard.Alive())
        return;
    SoundDragTone(false, &sender);
    m_accidental.SetType(accidental.GetType());
    // A written tone is re-spelled from its letter, not from the pitch its
    // last accidental gave it.
    if (!sender.IsRangeLimited() && !sender.IsExternal())
        drag->SetPitch(drag->GetPitch() + SpellingShift(drag->SpellingAccidental().GetType()));
    // Overwrites the spelling that the step above still needed. A written tone at pitch 61 with
    // type -1 went back to letter 60 there; a chosen type of 1 now makes it 59.
    UpdateDragTone(&sender);
    if (m_toolbar)
        m_toolbar->CheckAccidental(m_accidental.GetType());
    Broadcast(imToneChanged, drag);
    if (guard.Alive())
        SoundDragTone(true, &sender);
}

void tCXEditVoiceManager::HandleRightClick()
{
    // An empty mask (tie checked) has no value below; the toolbar would never stop.
    if (m_toolbar && m_toolbar->EffectiveMask() != 0)
        m_toolbar->SelectNoteValue(m_toolbar->PreviousAllowedNoteValue(GetDragTone()->NoteValue));
}

void tCXEditVoiceManager::EnterOption(std::uint8_t code, const tCXMultiChoiceOption& option)
{
    tCXEditVoice* voice = GetEditVoice();
    if (voice && !voice->ReadOnly) {
        {
            tLayoutSuspender suspend(*voice);
            voice->BeginUndoSequence();
            if (voice->KeepNotes) {
                voice->MoveCursor(-10);
            } else {
                // The drag tone has to be out of the voice before Clear, which would otherwise
                // take it along with the notes.
                AbandonDrag();
                voice->Clear();
                m_hoveredNote = nullptr;
            }
            EnterOptionTones(*voice, option);
            voice->EndUndoSequence();
        }
        Broadcast(imRepaint, {});
    }
    // An answer change that was written into the voice stays silent; a selected choice, or an
    // option the voice cannot take, is played.
    if (!voice || voice->ReadOnly || code == imChoiceSelected)
        PlayOption(option);
}

void tCXEditVoiceManager::EnterOptionTones(tCXEditVoice& voice, const tCXMultiChoiceOption& option)
{
    const int value = EntryNoteValue();
    const tKey* key = TargetKey();
    for (const tCXMultiChoiceOptElem* element : option) {
        tCXNoteEx note(element->Pitch, ClampAccidentalType(static_cast<std::int8_t>(element->AccidentalType)), -1, 7);
        note.SetNoteValue(value, 0, false);
        if (key)
            key->AssignNoteDegree(note);
        InsertNote(&note);
        voice.MoveCursor(1);
    }
}

void tCXEditVoiceManager::Broadcast(std::uint8_t code, tImObject object)
{
    // Listeners see limited presses and releases as plain ones. HandleRelease has already used the
    // difference, forcing a tiNone commit for a limited release.
    if (code == imLimitedPress)
        code = imPress;
    else if (code == imLimitedRelease)
        code = imRelease;
    tCXDragToneManager::Broadcast(code, object);
}

void* tCXEditVoiceManager::HandleQuery(IInstrument& sender, std::uint8_t code, void* data)
{
    if (code == imCursorMoved) {
        const tCXEditVoice* voice = GetEditVoice();
        Broadcast(imCursorMoved, voice ? NoteOnCursor(*voice) : nullptr);
    }
    return tCXDragToneManager::HandleQuery(sender, code, data);
}

void tCXEditVoiceManager::ToneInput(tCXNoteEx& note)
{
    const tCXNoteEx& drag = *GetDragTone();
    // The caller's note is changed in place, but the voice gets a copy of it. Value, modifier and
    // rest come from the drag tone, so a played tone follows the current input settings.
    note.SetUserMarked(true);
    note.SetFixed(false);
    note.SetNoteValue(EntryNoteValue(), drag.Modifier, drag.Rest);
    SpellPlayedTone(note);
    const tLifeGuard guard(*this);
    InsertNote(&note);
    if (!guard.Alive())
        return;
    if (MidiInputMode == 1)
        if (tCXEditVoice* voice = GetEditVoice())
            voice->MoveCursor(1);
}

// ---- spelling ----

void tCXEditVoiceManager::UpdateDragTone(const IInstrument* instrument)
{
    tCXNoteEx& drag = *GetDragTone();
    if (drag.GetPitch() < 0 || drag.Rest || drag.Unpitched) {
        drag.GetAccidental().SetType(atNoAccidental);
        return;
    }
    // Without an instrument the drag tone still holds its sounding pitch, so the written letter is
    // recovered first: pitch 61 with type -1 gives letter 60. With an instrument the pitch is
    // taken as given; HandleMouseAccidental has already done this step for written tones, and
    // doing it twice would give 59.
    if (!instrument)
        drag.SetPitch(drag.GetPitch() + SpellingShift(drag.SpellingAccidental().GetType()));
    // Range-limited and external instruments give a sounding pitch that stays put and only gets a
    // spelling; the others give a letter whose accidental moves the pitch.
    if (instrument && (instrument->IsRangeLimited() || instrument->IsExternal()))
        SpellPlayedTone(drag);
    else
        SpellStaffTone(drag);
    if (const tKey* key = TargetKey())
        key->AssignNoteDegree(drag);
}

void tCXEditVoiceManager::SpellPlayedTone(tCXNoteEx& tone) const
{
    const int pitch = tone.GetPitch();
    if (pitch < 0 || tone.Rest || tone.Unpitched)
        return;
    int offset = m_accidental.GetOffset();
    // With no accidental or a natural chosen, the key decides; without a staff list the key built
    // from 0 takes its place.
    if (offset == 0 || offset == atNatural) {
        const tKey* key = TargetKey();
        const tKey plain(0);
        tone.GetAccidental().SetType((key ? *key : plain).ChooseAccidental(pitch));
        return;
    }
    // The letter the chosen accidental would be written on must be a white key.
    if (!IsWhiteKey(PosMod(pitch - offset, 12)))
        offset += offset > 0 ? -1 : 1;
    // The type is the negated offset, that is, letter minus pitch. With offset 2, pitch 61 is
    // written on letter 59 with type -2; pitch 60 would fall on 58, a black key, so the offset
    // drops to 1 and the type is -1, again on letter 59.
    tone.GetAccidental().SetType(static_cast<tAccidentalType>(-offset));
}

void tCXEditVoiceManager::SpellStaffTone(tCXNoteEx& tone) const
{
    // The staff's pitch is the written letter.
    const int letter = tone.GetPitch();
    // An explicit choice wins. Without one the key's accidental for this letter applies, so
    // overriding it takes a natural.
    tCXAccidental chosen(0, m_accidental.GetType());
    if (chosen.GetType() == atNoAccidental) {
        const tKey* key = TargetKey();
        chosen.SetType(key ? key->GetKeyAccidentalAtPitch(letter) : atNoAccidental);
    }
    if (!IsWhiteKey(letter))
        chosen.StepTowardNatural();
    // Letter 60 sounds at 61 with type -1, at 59 with type 1, and at 60 with a natural.
    tone.SetPitch(letter - SpellingShift(chosen.GetType()));
    tone.GetAccidental().SetType(chosen.GetType());
}

// ---- entering and removing ----

void tCXEditVoiceManager::InsertNote(const tCXNoteEx* note)
{
    tCXEditVoice* voice = GetEditVoice();
    if (!note || !voice)
        return;
    tCXNoteEx* at = NoteOnCursor(*voice);
    if (at && at->IsFixedNote())
        return;
    std::unique_ptr<tCXNoteEx> copy = tCXNoteEx::CreateCopy(*note);
    copy->SetDragToneMark(false);
    if (copy->NoteValue == 7)   // the eraser is no note value of a voice
        copy->NoteValue = static_cast<std::uint8_t>(EntryNoteValue());
    const int index = voice->CursorIndex();
    if (!voice->CanInsert(index, voice->CursorGap(), *copy))
        return;
    tCXNoteEx* const added = copy.get();
    // A replaced note other than the drag tone is freed here, so undo needs
    // its own copy of it (the drag tone's place is recorded by the drag).
    voice->BeginUndoSequence();
    if (at && at != GetDragTone())
        voice->PushUndo(std::make_unique<tUndoNoteRemove>(*voice, index, *at));
    voice->PushUndo(std::make_unique<tUndoNoteInsert>(*voice, index));
    // InsertAtCursor takes the note out of copy when it accepts it and leaves it there when it
    // refuses; it returns the note that stood at the cursor.
    std::unique_ptr<tCXNoteEx> replaced = voice->InsertAtCursor(copy);
    voice->EndUndoSequence();
    if (copy)
        return;   // refused; the copy is freed
    // The drag tone that stood at the cursor stays the manager's.
    if (replaced.get() == GetDragTone())
        (void)replaced.release();
    // The copy has pushed the drag tone out of the voice, so the loan ends here and
    // TakeDragToneOutOfVoice has nothing left to remove.
    if (at && at == GetDragTone()) {
        if (voice->Borrowed() == at)
            voice->SetBorrowed(nullptr);
        m_dragVoice = nullptr;
    }
    const tLifeGuard guard(*this);
    if (at)
        CallClient(mcNoteReplaced);
    if (guard.Alive())
        CallClient(mcNoteInserted);
    if (!guard.Alive())
        return;
    // The replaced note is kept alive until the client has been told, and is freed only then.
    replaced.reset();
    if (m_displacedNote)
        Broadcast(imNoteUnmarked, m_displacedNote.get());
    // The client or a listener may have taken the new note out again, so it is announced only if
    // the voice still holds it.
    if (guard.Alive() && voice->IndexOf(added) >= 0)
        Broadcast(imNoteMarked, added);
}

void tCXEditVoiceManager::RemoveNote(tCXNoteEx* note)
{
    if (!note)
        return;
    const tLifeGuard guard(*this);
    Broadcast(imNoteUnmarked, note);
    if (!guard.Alive())
        return;
    tCXEditVoice* voice = GetEditVoice();
    // The drag tone is only reported as gone; taking it out of the voice is left to InsertNote or
    // SetDragState.
    if (note != GetDragTone() && voice) {
        const int index = voice->IndexOf(note);
        if (index >= 0) {
            (void)voice->SetCursor(index, false);
            // The undo step is built from the note, so it has to be recorded while the note still
            // exists.
            voice->PushUndo(std::make_unique<tUndoNoteRemove>(*voice, index, *note));
            if (note == m_hoveredNote)
                m_hoveredNote = nullptr;
            (void)voice->DeleteNote(index);
        }
    }
    Broadcast(imNoteMarked, voice ? NoteOnCursor(*voice) : nullptr);
    if (guard.Alive())
        CallClient(mcNoteReplaced);
}

void tCXEditVoiceManager::SetDisplacedNote(std::unique_ptr<tCXNoteEx> note) { m_displacedNote = std::move(note); }

void tCXEditVoiceManager::Commit(IInstrument*, bool force)
{
    // Set before the checks, so that HandleRelease does not commit the same drag a second time.
    m_committed = true;
    const tToneInsertion mode = force ? tiNone : GetToneInsertion();
    if (GetDragState() != kDragPressed || !GetVoiceList() || !GetEditVoice())
        return;
    // The voice was cleared or replaced under the drag: there is nothing to
    // commit, and the displaced note belonged to the old content.
    if (m_dragVoice && (m_dragVoice != GetEditVoice() || m_dragVoice->IndexOf(GetDragTone()) < 0))
        return;
    const tLifeGuard guard(*this);
    if (mode == tiNone) {
        // RemoveNote leaves the drag tone in the voice. With the cursor on it, InsertNote swaps it
        // for a copy of the displaced note, and the voice reads as it did before the press.
        // Without a displaced note, the drag tone goes out on the next state change.
        RemoveNote(GetDragTone());
        if (guard.Alive() && m_displacedNote)
            InsertNote(m_displacedNote.get());
    } else if (mode == tiUnlimited) {
        InsertNote(GetDragTone());
    }
}

// ---- drag states ----

void tCXEditVoiceManager::SetDragState(std::uint8_t value)
{
    // While the tie option is on, this method changes no state, so clicks put no drag tone into
    // the voice.
    if (value == GetDragState() || m_tieOption)
        return;
    if (value == kDragHover || value == kDragIdle) {
        TakeDragToneOutOfVoice();
        m_displacedNote.reset();
        CloseDragUndo();
        StoreDragState(value);
        return;
    }
    tCXEditVoice* voice = GetEditVoice();
    const tCXNoteEx* at = voice ? NoteOnCursor(*voice) : nullptr;
    // On a fixed note the state still becomes pressed, but no drag tone enters the voice and no
    // undo sequence opens.
    if (value == kDragPressed && voice && !(at && at->IsFixedNote())) {
        m_committed = false;
        // The sequence stays open until CloseDragUndo, so displacing a note and committing the
        // drag undo together.
        voice->BeginUndoSequence();
        m_undoVoice = voice;
        PutDragToneIntoVoice(*voice);
    }
    StoreDragState(value);
}

void tCXEditVoiceManager::PutDragToneIntoVoice(tCXEditVoice& voice)
{
    tCXNoteEx* drag = GetDragTone();
    if (voice.IndexOf(drag) >= 0)
        return;
    const int index = voice.CursorIndex();
    // The drag tone belongs to the manager. The owning pointer only lends it for the call, and
    // SetBorrowed tells the voice that the note is not its own.
    std::unique_ptr<tCXNoteEx> lent(drag);
    std::unique_ptr<tCXNoteEx> replaced = voice.InsertAtCursor(lent);
    if (lent) {
        (void)lent.release();   // refused: still the manager's
        return;
    }
    voice.SetBorrowed(drag);
    m_dragVoice = &voice;
    if (!replaced)
        return;
    m_displacedNote = std::move(replaced);
    voice.PushUndo(std::make_unique<tUndoNoteRemove>(voice, index, *m_displacedNote));
    const tLifeGuard guard(*this);
    Broadcast(imNoteUnmarked, m_displacedNote.get());
    if (guard.Alive() && m_displacedNote)
        drag->Tied = m_displacedNote->Tied;
}

void tCXEditVoiceManager::TakeDragToneOutOfVoice()
{
    tCXEditVoice* voice = m_dragVoice;
    m_dragVoice = nullptr;
    if (!voice)
        return;
    tCXNoteEx* drag = GetDragTone();
    const int index = voice->IndexOf(drag);
    if (voice->Borrowed() == drag)
        voice->SetBorrowed(nullptr);
    if (index < 0)
        return;
    (void)voice->ExtractNote(drag);
    // Leaves the cursor in the gap where the drag tone stood, so the next insertion goes to that
    // place.
    if (!voice->CursorGap())
        (void)voice->SetCursor(index, true);
}

void tCXEditVoiceManager::CloseDragUndo()
{
    // The pointers are compared before the voice is used, as the voice the drag began in may be
    // gone by now.
    if (m_undoVoice && m_undoVoice == GetEditVoice())
        m_undoVoice->EndUndoSequence();
    m_undoVoice = nullptr;
}

void tCXEditVoiceManager::AbandonDrag()
{
    // Puts the displaced note back where the drag tone stands.
    if (m_dragVoice && m_displacedNote) {
        tCXEditVoice& voice = *m_dragVoice;
        const int index = voice.IndexOf(GetDragTone());
        if (index >= 0 && voice.SetCursorPos({index, false})) {
            std::unique_ptr<tCXNoteEx> back = std::move(m_displacedNote);
            std::unique_ptr<tCXNoteEx> out = voice.InsertAtCursor(back);
            if (out.get() == GetDragTone())
                (void)out.release();
            // A refused note goes back to m_displacedNote; an accepted one has pushed the drag
            // tone out, so the loan ends.
            if (back)
                m_displacedNote = std::move(back);
            else if (voice.Borrowed() == GetDragTone())
                voice.SetBorrowed(nullptr);
        }
    }
    TakeDragToneOutOfVoice();
    m_displacedNote.reset();
    CloseDragUndo();
    // Stored directly, because SetDragState would refuse while the tie option is on and its work
    // has been done above.
    if (GetDragState() == kDragPressed || GetDragState() == kDragOutside)
        StoreDragState(kDragIdle);
}

// ---- attaching ----

void tCXEditVoiceManager::MoveNotifyEvent(tCXEditVoice* from, tCXEditVoice* to)
{
    if (!m_onEditVoiceNotify)
        return;
    // The old voice is cleared before the new one is set, so the handler survives when both are
    // the same voice.
    if (from)
        from->ChangeEvent = nullptr;
    if (to)
        to->ChangeEvent = m_onEditVoiceNotify;
}

void tCXEditVoiceManager::Attach(IManagerClient* client, tCXVoiceListBase* target)
{
    // These steps reach the old voice through GetEditVoice, so they have to run before the base
    // class switches to the new target.
    AbandonDrag();
    m_hoveredNote = nullptr;
    const auto* list = dynamic_cast<tCXVoiceListEdit*>(target);
    MoveNotifyEvent(GetEditVoice(), list ? list->GetCurrentVoice() : nullptr);
    tCXDragToneManager::Attach(client, target);
}

void tCXEditVoiceManager::Detach(IManagerClient* client)
{
    AbandonDrag();
    m_hoveredNote = nullptr;
    MoveNotifyEvent(GetEditVoice(), nullptr);
    tCXDragToneManager::Detach(client);
}

void tCXEditVoiceManager::SetOnEditVoiceNotify(tEditVoiceChangeEvent event)
{
    m_onEditVoiceNotify = std::move(event);
    // Installed directly, since MoveNotifyEvent does nothing for an empty event, while here an
    // empty one clears the voice's handler.
    if (tCXEditVoice* voice = GetEditVoice())
        voice->ChangeEvent = m_onEditVoiceNotify;
}

bool tCXEditVoiceManager::Undo()
{
    tCXEditVoice* voice = GetEditVoice();
    // During a drag the voice may hold the drag tone and have an undo sequence open, so undo is
    // refused until the drag ends.
    if (!GetVoiceList() || !voice || GetDragState() == kDragPressed || GetDragState() == kDragOutside)
        return false;
    if (!voice->Undo())
        return false;
    const tLifeGuard guard(*this);
    Broadcast(imRepaint, {});
    if (guard.Alive())
        CallClient(mcUndone);
    return true;
}

void tCXEditVoiceManager::EndDrag(bool keepTone)
{
    IInstrument* owner = PressOwner();
    if (GetDragState() != kDragPressed || !owner)
        return;
    if (keepTone) {
        InstrumentMessage(*owner, imRelease, GetDragTone());
        return;
    }
    const tLifeGuard guard(*this);
    // Removing the tone turns pressed into outside, so the release that follows ends the drag
    // without a commit in HandleRelease.
    InstrumentMessage(*owner, imToneLeaving, GetDragTone());
    if (guard.Alive())
        InstrumentMessage(*owner, imToneRemoved, tImObject());
    if (guard.Alive())
        InstrumentMessage(*owner, imRelease, tImObject());
}

// ---- toolbar ----

void tCXEditVoiceManager::ConnectToolbar(IManagerToolbar* toolbar)
{
    if (m_toolbar)
        m_toolbar->RemoveCallbacks(this);
    m_toolbar = toolbar;
    if (!toolbar) {
        ResetNoteInput(0);
        return;
    }
    tManagerToolbarCallbacks callbacks;
    callbacks.NoteValue = [this](int value) { OnToolbarNoteValue(value); };
    callbacks.Rest = [this](bool checked) { GetDragTone()->Rest = checked; };
    callbacks.Group = [this](int group) { GetDragTone()->Modifier = static_cast<std::uint8_t>(group); };
    callbacks.Tie = [this](bool checked) { OnToolbarTie(checked); };
    callbacks.Accidental = [this](int semitones) { OnToolbarAccidental(semitones); };
    toolbar->InstallCallbacks(this, std::move(callbacks));
    // With a toolbar, ResetNoteInput sets only its controls and the drag tone follows through the
    // callbacks, so they have to be installed first.
    ResetNoteInput(0);
    const tCXVoiceListEdit* list = TargetEditList();
    toolbar->SetAccidentalsEnabled(list && list->CurrentStaffHasPitchClef());
}

void tCXEditVoiceManager::OnToolbarNoteValue(int value)
{
    tCXNoteEx& drag = *GetDragTone();
    const bool changed = drag.NoteValue != value;
    drag.NoteValue = static_cast<std::uint8_t>(value);
    drag.SetDurationTicks(-1);
    if (changed)
        Broadcast(imDragToneStyleChanged, &drag);
}

void tCXEditVoiceManager::OnToolbarTie(bool checked)
{
    tCXNoteEx& drag = *GetDragTone();
    const bool changed = drag.Tied != checked || m_tieOption != checked;
    drag.Tied = checked;
    m_tieOption = checked;
    if (changed)
        Broadcast(imDragToneStyleChanged, &drag);
}

void tCXEditVoiceManager::OnToolbarAccidental(int semitones)
{
    m_accidental.SetFromOffset(semitones);
    // Passing nullptr makes UpdateDragTone recover the letter from the sounding pitch before it
    // applies the new accidental.
    UpdateDragTone(nullptr);
    if (m_toolbar)
        m_toolbar->CheckAccidental(m_accidental.GetType());
}

void tCXEditVoiceManager::ResetNoteInput(int noteValue)
{
    if (!m_toolbar) {
        tCXNoteEx& drag = *GetDragTone();
        drag.SetNoteValue(noteValue, 0, false);
        drag.Tied = false;
        m_tieOption = false;
        return;
    }
    const tCXEditVoice* voice = GetEditVoice();
    m_toolbar->SetAllowedNoteValues(voice ? voice->InputMask() : 1);
    const tCXVoiceListStaff* list = TargetStaffList();
    m_toolbar->SetWholeNoteGlyph(list && list->Sheet().GetOption(kSheetChordEdit));
    m_toolbar->SetTie(false);
    m_toolbar->SetRest(false);
    m_toolbar->SetGroup(0);
    m_toolbar->SelectNoteValue(noteValue);
}

void tCXEditVoiceManager::SetEditMode(bool locked)
{
    tCXEditVoice* voice = GetEditVoice();
    if (!voice || locked == m_answerLock)
        return;
    m_answerLock = locked;
    voice->SetNoteInputMode(locked);
    if (!locked) {
        Broadcast(imSelectModeOff, {});
        return;
    }
    if (m_toolbar)
        m_toolbar->SelectNoteValue(GetDragTone()->NoteValue);
    Broadcast(imSelectModeOn, {});
}

void tCXEditVoiceManager::ResetAccidental()
{
    m_accidental.SetFromOffset(0);
    if (m_toolbar)
        m_toolbar->CheckAccidental(atNoAccidental);
}

void tCXEditVoiceManager::EnterScaleDegree(int) { ResetAccidental(); }

// ---- playing ----

void tCXEditVoiceManager::PlayOption(const tCXMultiChoiceOption& option)
{
    if (!Player())
        return;
    const tCXVoiceListStaff* list = TargetStaffList();
    auto fill = [list](tCXStaffVoice& voice, const tCXMultiChoiceOption& source) {
        voice.SetLayoutOn(false);
        source.ToVoice(voice);
        if (list)
            voice.SetBeatUnit(list->BeatUnit());
    };
    // The voices are temporary and live only for this call; a second option is handed over as the
    // second voice. Unlike SoundNote, this path does not ask SoundOn.
    tCXStaffVoice first(true, "unnamed");
    fill(first, option);
    std::unique_ptr<tCXStaffVoice> second;
    if (option.SecondOption) {
        second = std::make_unique<tCXStaffVoice>(true, "unnamed");
        fill(*second, *option.SecondOption);
    }
    Player()->PlayVoicePlain(&first, list ? &list->PlayType() : nullptr, second.get());
}

// ---- checks ----

bool tCXEditVoiceManager::CanTieToNext(const tCXNoteEx* note) const
{
    const tCXEditVoice* voice = GetEditVoice();
    if (!voice || !note || voice->Count() < 2 || note->Rest)
        return false;
    const int index = voice->IndexOf(note);
    if (index < 0 || index >= voice->Count() - 1)
        return false;
    // With pitches 60, 60, 62 the first note can tie, the second cannot, and the last has no
    // successor.
    const tCXNoteEx* next = voice->Item(index + 1);
    return !next->Rest && next->GetPitch() == note->GetPitch();
}

bool tCXEditVoiceManager::IsEraser() const { return GetDragTone()->NoteValue == 7; }

int tCXEditVoiceManager::EntryNoteValue() const
{
    const int value = GetDragTone()->NoteValue;
    if (value != 7)
        return value;
    if (m_toolbar && m_toolbar->EffectiveMask() != 0) {
        // A result of 7 is still the eraser and counts as no answer, which leads to the fallback
        // of 6.
        const int below = m_toolbar->PreviousAllowedNoteValue(7);
        if (below != 7)
            return below;
    }
    return 6;
}

bool tCXEditVoiceManager::CanEnterAtCursor()
{
    tCXEditVoice* voice = GetEditVoice();
    if (!voice || voice->ReadOnly)
        return false;
    const int index = voice->CursorIndex();
    if (index >= voice->Count())
        return true;
    const tCXNoteEx* drag = GetDragTone();
    if (!voice->CanInsert(index, voice->CursorGap(), *drag))
        return false;
    const tCXNoteEx* at = NoteOnCursor(*voice);
    if (!at || at->IsUserMarked())
        return true;
    // A fixed tone passes here as well; SetDragState and InsertNote are what keep it from being
    // replaced.
    if (!at->Rest && !drag->Rest && (GetDragState() == kDragHover || GetDragState() == kDragPressed)) {
        if (m_toolbar && at != drag) {
            // Both values are read before the toolbar calls, whose callbacks may reach other code.
            // The drag tone then takes on the group and value of the note it is about to replace.
            const int modifier = at->Modifier;
            const int value = at->NoteValue;
            m_toolbar->SetGroup(modifier);
            m_toolbar->SelectNoteValue(value);
        }
        return true;
    }
    return CanChangeNote(at);
}

bool tCXEditVoiceManager::CanChangeNote(const tCXNoteEx* note) const
{
    if (!note || note->IsUserMarked() || note->IsDragToneMark())
        return true;
    const tCXEditVoice* voice = GetEditVoice();
    // The eraser passes even for fixed notes; HandleNoteClicked is what spares them.
    if (IsEraser() && voice && !voice->ReadOnly)
        return true;
    if (voice && voice->ReadOnly)
        return false;
    // The rests that fill a rhythm's bars stand there to be written over.
    if (note->Rest)
        return note->GetFlag(kNoteFlagInputRest);
    if (note->IsFixedNote())
        return false;
    return !GetDragTone()->Rest;
}
