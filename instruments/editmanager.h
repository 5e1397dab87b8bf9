#pragma once

// The drag-tone manager keeps one note, the drag tone, that follows the tone
// held on any instrument of the group so that every instrument can draw it
// and the manager can sound it. The edit-voice manager puts the drag tone into
// the active edit voice of the attached list as a live preview while a press
// lasts and commits it on release, with undo, spelling, note values from the
// note-entry toolbar and calls to the client. Main thread only.

#include <cstdint>
#include <memory>

#include "instruments/manager.h"
#include "instruments/managertoolbar.h"
#include "music/editvoice.h"
#include "music/notes.h"

class tCXMultiChoiceOption;
class tCXVoiceListEdit;
class tCXVoiceListStaff;
class tKey;

// Drag states.
constexpr std::uint8_t kDragHover = 0;     // a tone is shown, not pressed
constexpr std::uint8_t kDragIdle = 1;      // no tone on any instrument
constexpr std::uint8_t kDragPressed = 2;   // dragging; edit-voice managers hold the drag tone in the voice
constexpr std::uint8_t kDragOutside = 3;   // pressed while the tone left the instrument

class tCXDragToneManager : public tCXBasicManager {
public:
    tCXDragToneManager();
    ~tCXDragToneManager() override;

    // 255 stands for no limit; stores both and broadcasts 35.
    void SetPitchRange(std::uint8_t low, std::uint8_t high);
    // The limits as MIDI pitches, -1 when not set (stored above 127).
    int LowPitch() const { return m_lowPitch > 127 ? -1 : m_lowPitch; }
    int HighPitch() const { return m_highPitch > 127 ? -1 : m_highPitch; }
    void RequestRepaint() { Broadcast(imRepaint, {}); }

    void HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object) override;
    // Codes 2 and 3 carry the drag tone instead of the instrument's tone.
    void Broadcast(std::uint8_t code, tImObject object) override;

    virtual void OnToneRemoved(IInstrument& instrument);
    virtual void OnToneChanged(tCXNoteEx& tone, IInstrument& instrument);
    // True when the answer is written on a rhythm or percussion staff.
    virtual bool IsRhythmStaff() const { return false; }
    tCXNoteEx* GetDragTone() const override { return m_dragTone.get(); }
    // Re-spells the drag tone; instrument nullptr for a change from the toolbar.
    virtual void UpdateDragTone(const IInstrument* instrument);
    virtual std::uint8_t GetDragState() const { return m_dragState; }
    virtual void SetDragState(std::uint8_t value) { m_dragState = value; }

    bool Moved() const { return m_moved; }
    bool IsSounding() const { return Sounding; }
    // On: restarts the drag tone with the instrument's playback role. Off:
    // Note Off for what sounds (always sent). Nothing without sound or player.
    void SoundDragTone(bool on, const IInstrument* instrument);
    // Note On or Off for any note with a playback role.
    void SoundNote(const tCXNoteEx* note, bool on, int role);
    // Sounds a copy of note in the drag tone's place: the next Note Off of
    // the drag tone ends it.
    void SoundAsDragTone(const tCXNoteEx& note, int role);

protected:
    // The key of the attached list; nullptr when it has none.
    const tKey* TargetKey() const;
    tCXVoiceListStaff* TargetStaffList() const;
    // Pitch, string, chord quality and degree; rest, unpitched and drag-tone marks.
    void CopyToDragTone(const tCXNoteEx& tone, const IInstrument& instrument);
    void SetMoved(bool value) { m_moved = value; }
    void StoreDragState(std::uint8_t value) { m_dragState = value; }

private:
    std::uint8_t m_lowPitch = 255;
    std::uint8_t m_highPitch = 255;
    std::unique_ptr<tCXNoteEx> m_dragTone;
    std::uint8_t m_dragState = kDragIdle;
    bool m_moved = false;
    // What the last Note On sounded, so that its Note Off matches even when
    // the drag tone changed pitch meanwhile.
    std::unique_ptr<tCXNoteEx> m_soundingCopy;
    int m_soundingRole = 0;
};

class tCXEditVoiceManager : public tCXDragToneManager {
public:
    tCXEditVoiceManager();
    // Takes the drag tone out of the voice and leaves the toolbar.
    ~tCXEditVoiceManager() override;

    void HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object) override;
    // Query 20 broadcasts 20 with the note at the cursor.
    void* HandleQuery(IInstrument& sender, std::uint8_t code, void* data) override;
    // Codes 9 and 10 go out as 5 and 6.
    void Broadcast(std::uint8_t code, tImObject object) override;
    void ToneInput(tCXNoteEx& note) override;
    // Move the note-notify event to the new target's edit voice.
    void Attach(IManagerClient* client, tCXVoiceListBase* target) override;
    void Detach(IManagerClient* client) override;
    bool Undo() override;
    void SetDragState(std::uint8_t value) override;
    bool IsRhythmStaff() const override;
    void UpdateDragTone(const IInstrument* instrument) override;

    // Takes over a note that the drag tone replaced.
    virtual void SetDisplacedNote(std::unique_ptr<tCXNoteEx> note);
    // End of a drag: tiNone (or Force) restores the voice, tiUnlimited enters
    // a copy of the drag tone; the toggle modes belong to the cursor managers.
    virtual void Commit(IInstrument* instrument, bool force);
    // Enters a copy of note at the cursor (not at a fixed note).
    virtual void InsertNote(const tCXNoteEx* note);
    // Removes and frees note; the drag tone only gets the notifications.
    virtual void RemoveNote(tCXNoteEx* note);
    // The active voice of an attached edit voice list, else nullptr.
    virtual tCXEditVoice* GetEditVoice() const;
    virtual void SetOnEditVoiceNotify(tEditVoiceChangeEvent event);
    // Plays the option's tones (and its linked second option as a second voice).
    virtual void PlayOption(const tCXMultiChoiceOption& option);
    virtual bool CanTieToNext(const tCXNoteEx* note) const;
    virtual void EnterScaleDegree(int degree);

    // Ends an open drag in the press owner's name: 6, or 3, 1 and 6.
    void EndDrag(bool keepTone);
    // nullptr disconnects. Installs the five call-backs, then ResetNoteInput (0).
    // The toolbar stays alive while connected (the manager leaves it when destroyed).
    void ConnectToolbar(IManagerToolbar* toolbar);
    IManagerToolbar* Toolbar() const { return m_toolbar; }
    void ResetNoteInput(int noteValue);
    // The answer lock: forces tiNone, and switches answer buttons to select mode.
    void SetEditMode(bool locked);
    bool AnswerLock() const { return m_answerLock; }
    tToneInsertion GetToneInsertion() const { return m_answerLock ? tiNone : m_toneInsertion; }
    void SetToneInsertion(tToneInsertion value) { m_toneInsertion = value; }
    void ResetAccidental();
    tCXAccidental& Accidental() { return m_accidental; }
    bool TieOption() const { return m_tieOption; }
    tCXNoteEx* HoveredNote() const { return m_hoveredNote; }
    tCXNoteEx* DisplacedNote() const { return m_displacedNote.get(); }

    bool IsEraser() const;
    bool CanEnterAtCursor();
    bool CanChangeNote(const tCXNoteEx* note) const;

protected:
    tCXVoiceListEdit* TargetEditList() const;
    // The note value for an entered note: the drag tone's, the eraser giving the value below.
    int EntryNoteValue() const;
    // Spells a tone whose pitch was played (range-limited and external instruments).
    void SpellPlayedTone(tCXNoteEx& tone) const;
    std::unique_ptr<tCXNoteEx> TakeDisplacedNote() { return std::move(m_displacedNote); }
    void SetTieOption(bool value) { m_tieOption = value; }
    // Puts the tones of a chosen option into the emptied answer voice; the
    // caller holds the voice's layout and undo sequence.
    virtual void EnterOptionTones(tCXEditVoice& voice, const tCXMultiChoiceOption& option);

private:
    // False when the message ends there (nothing is broadcast).
    bool HandleNoteClicked(IInstrument& sender, tCXNoteEx* note, tImObject& object);
    bool HandleHover(tCXNoteEx* note);
    void HandlePress(IInstrument& sender);
    void HandleRelease(IInstrument& sender, std::uint8_t code);
    void HandleMouseAccidental(IInstrument& sender, const tCXAccidental& accidental);
    void HandleRightClick();
    void EnterOption(std::uint8_t code, const tCXMultiChoiceOption& option);
    void SpellStaffTone(tCXNoteEx& tone) const;
    void PutDragToneIntoVoice(tCXEditVoice& voice);
    void TakeDragToneOutOfVoice();
    void CloseDragUndo();
    // Ends a drag without entry: the voice gets its displaced note back.
    void AbandonDrag();
    void MoveNotifyEvent(tCXEditVoice* from, tCXEditVoice* to);
    void OnToolbarNoteValue(int value);
    void OnToolbarTie(bool checked);
    void OnToolbarAccidental(int semitones);

    tToneInsertion m_toneInsertion = tiToggleOne;
    tCXNoteEx* m_hoveredNote = nullptr;
    tCXAccidental m_accidental{1};
    tEditVoiceChangeEvent m_onEditVoiceNotify;
    std::unique_ptr<tCXNoteEx> m_displacedNote;
    IManagerToolbar* m_toolbar = nullptr;
    bool m_tieOption = false;
    bool m_answerLock = true;
    bool m_committed = false;              // Commit ran during the current drag
    tCXEditVoice* m_dragVoice = nullptr;   // the voice the drag tone sits in, borrowed
    tCXEditVoice* m_undoVoice = nullptr;   // the voice whose undo sequence the drag opened
};
