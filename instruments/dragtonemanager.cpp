/*
 * Keeps one drag tone in step with the tones that registered instruments report, spells it by the
 * target list's key and sounds it through the player. Incoming messages first update the drag tone
 * and the drag state and then go on to the base class, while outgoing changed and leaving messages
 * carry the drag tone in place of the given note. A sounding tone is held as a copy with its
 * playback role, so that its note-off matches its note-on even after the drag tone has moved.
 */
#include "instruments/editmanager.h"

#include "audio/midiplayer.h"
#include "music/keys.h"
#include "music/voicelists.h"

tCXDragToneManager::tCXDragToneManager() : m_dragTone(std::make_unique<tCXNoteEx>(-1, atNoAccidental, -1, 7))
{
    m_dragTone->SetDragToneMark(true);
}

tCXDragToneManager::~tCXDragToneManager()
{
    if (Sounding)
        SoundDragTone(false, nullptr);
}

void tCXDragToneManager::SetPitchRange(std::uint8_t low, std::uint8_t high)
{
    m_lowPitch = low;
    m_highPitch = high;
    Broadcast(imPitchRangeChanged, {});
}

void tCXDragToneManager::HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object)
{
    // The drag tone follows registered instruments only.
    if (code != imRegister && IsRegistered(sender)) {
        tCXNoteEx* tone = object.Note();
        switch (code) {
        case imToneCreated:
            if (tone)
                CopyToDragTone(*tone, sender);
            // A press whose tone had left the instrument resumes as pressed. The state is set
            // directly, so the work an override of SetDragState does on entering it is not
            // repeated.
            if (m_dragState == kDragOutside)
                m_dragState = kDragPressed;
            else if (m_dragState == kDragIdle)
                SetDragState(kDragHover);
            break;
        case imToneRemoved:
            OnToneRemoved(sender);
            break;
        case imToneChanged:
            if (tone)
                OnToneChanged(*tone, sender);
            break;
        case imToneLeaving:
            if (Sounding)
                SoundDragTone(false, &sender);
            break;
        default:
            break;
        }
    }
    tCXBasicManager::HandleMessage(sender, code, object);
}

void tCXDragToneManager::Broadcast(std::uint8_t code, tImObject object)
{
    if (code == imToneChanged || code == imToneLeaving)
        object = tImObject(m_dragTone.get());
    tCXBasicManager::Broadcast(code, object);
}

void tCXDragToneManager::OnToneRemoved(IInstrument& instrument)
{
    // Pressed becomes outside rather than idle, so the drag survives until the tone comes back or
    // the press ends.
    if (m_dragState == kDragPressed)
        m_dragState = kDragOutside;
    else
        SetDragState(kDragIdle);
    SoundDragTone(false, &instrument);
}

void tCXDragToneManager::OnToneChanged(tCXNoteEx& tone, IInstrument& instrument)
{
    CopyToDragTone(tone, instrument);
    if (m_dragState == kDragPressed) {
        m_moved = true;
        if (instrument.InstrumentKind() != tInstrumentKind::Microphone)
            SoundDragTone(true, &instrument);
    }
    // Spelling may have moved the drag tone to another pitch, so the result is written back into
    // the note that HandleMessage passes to the base class next.
    tone.SetPitch(m_dragTone->GetPitch());
    tone.SetAccidentalFrom(m_dragTone->SpellingAccidental());
}

void tCXDragToneManager::CopyToDragTone(const tCXNoteEx& tone, const IInstrument& instrument)
{
    tCXNoteEx& drag = *m_dragTone;
    drag.SetPitch(tone.GetPitch());
    drag.SetStringIndex(tone.GetStringIndex());
    drag.ChordQuality = tone.GetChordQuality();
    if (instrument.IsRangeLimited())
        drag.Rest = false;
    drag.Unpitched = IsRhythmStaff();
    drag.SetDragToneMark(true);
    UpdateDragTone(&instrument);
}

void tCXDragToneManager::UpdateDragTone(const IInstrument*)
{
    tCXNoteEx& drag = *m_dragTone;
    if (drag.GetPitch() < 0 || drag.Rest || drag.Unpitched) {
        drag.GetAccidental().SetType(atNoAccidental);
        return;
    }
    const tKey* key = TargetKey();
    // Without a staff list there is no key, and the accidental stays as it was.
    if (!key)
        return;
    drag.GetAccidental().SetType(key->ChooseAccidental(drag.GetPitch()));
    key->AssignNoteDegree(drag);
}

void tCXDragToneManager::SoundDragTone(bool on, const IInstrument* instrument)
{
    if (!SoundOn() || !Player())
        return;
    if (on) {
        // Stops the previous tone first: there is room for one sounding copy, and overwriting it
        // would leave that note on.
        if (Sounding)
            SoundDragTone(false, instrument);
        // A drag tone without a pitch has nothing to sound.
        if (m_dragTone->GetPitch() < 0 && !m_dragTone->Unpitched)
            return;
        m_soundingRole = instrument ? instrument->PlaybackRole() : 0;
        m_soundingCopy = tCXNoteEx::CreateCopy(*m_dragTone);
        Player()->NoteOn(m_soundingCopy.get(), m_soundingRole);
        Sounding = true;
        return;
    }
    if (m_soundingCopy)
        Player()->NoteOff(m_soundingCopy.get(), m_soundingRole);
    else if (m_dragTone->GetPitch() >= 0 || m_dragTone->Unpitched)
        Player()->NoteOff(m_dragTone.get(), instrument ? instrument->PlaybackRole() : 0);
    m_soundingCopy.reset();
    Sounding = false;
}

void tCXDragToneManager::SoundNote(const tCXNoteEx* note, bool on, int role)
{
    // Keeps no record of the note, so the caller has to send the matching off with the same role.
    if (!SoundOn() || !Player())
        return;
    if (on)
        Player()->NoteOn(note, role);
    else
        Player()->NoteOff(note, role);
}

void tCXDragToneManager::SoundAsDragTone(const tCXNoteEx& note, int role)
{
    if (!SoundOn() || !Player())
        return;
    // Uses the same copy and flag as SoundDragTone, so the next SoundDragTone(false) ends this
    // note too, although the drag tone itself does not take its pitch.
    if (Sounding)
        SoundDragTone(false, nullptr);
    m_soundingRole = role;
    m_soundingCopy = tCXNoteEx::CreateCopy(note);
    Player()->NoteOn(m_soundingCopy.get(), role);
    Sounding = true;
}

tCXVoiceListStaff* tCXDragToneManager::TargetStaffList() const
{
    return dynamic_cast<tCXVoiceListStaff*>(GetVoiceList());
}

const tKey* tCXDragToneManager::TargetKey() const
{
    const tCXVoiceListStaff* list = TargetStaffList();
    return list ? &list->Key() : nullptr;
}
