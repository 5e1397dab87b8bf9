#pragma once

// The edit-voice managers that decide where an entered tone goes:
//   tCXVisibleCursorManager     the staff shows an input cursor the user places;
//                               tones go to the cursor (dictation, rhythm notation)
//   tCXChordProgManager         one chord symbol per position (chord progressions)
//   tCXSongEditManager          the song editor's manager
//   tCXInvisibleCursorManager   answers collected as a group of tones; the cursor
//                               always sits at the end (identification, singing)
//   tCXChordEditManager         the chord and scale structure editor's manager
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "instruments/editmanager.h"

class tCXEditVoice;
class tCXVoiceListStaff;

namespace InstrumentHooks {
// Shows tip n once (the shell installs it); nothing while unset.
std::function<void(int tip)>& ShowTip();
}  // namespace InstrumentHooks

class tCXVisibleCursorManager : public tCXEditVoiceManager {
public:
    tCXVisibleCursorManager();
    ~tCXVisibleCursorManager() override;

    void HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object) override;
    void* HandleQuery(IInstrument& sender, std::uint8_t code, void* data) override;
    // Codes 13, 14, 16, 20 and 23 first rebuild the cursor-notes voice.
    void Broadcast(std::uint8_t code, tImObject object) override;
    void Commit(IInstrument* instrument, bool force) override;
    // With the drag tone, tied neighbours follow the new pitch (fixed ones lose the tie).
    void InsertNote(const tCXNoteEx* note) override;
    void EnterScaleDegree(int degree) override;
    void Attach(IManagerClient* client, tCXVoiceListBase* target) override;
    void Detach(IManagerClient* client) override;

    // Passes the value to the attached edit list's option byte.
    virtual void SetVoiceListOption(std::uint8_t value);
    // Moves the cursor by count; when it moved, 20 with the note at the cursor.
    bool StepCursor(int count);

    bool SameSpot() const { return m_sameSpot; }
    // The notes the visible voices have at the cursor.
    const tCXEditVoice& CursorNotesVoice() const { return *m_cursorNotes; }

protected:
    // After a commit: the cursor steps past what was entered where the rules say.
    void AdvanceAfterCommit(bool hadDisplaced, bool displacedMarkedRest);
    void RebuildCursorNotes();

private:
    void RepairTieChain(tCXEditVoice& voice, int index);

    bool m_sameSpot = false;
    std::unique_ptr<tCXEditVoice> m_cursorNotes;
};

class tCXChordProgManager : public tCXVisibleCursorManager {
public:
    tCXChordProgManager();

    void HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object) override;
    void* HandleQuery(IInstrument& sender, std::uint8_t code, void* data) override;
    void Commit(IInstrument* instrument, bool force) override;
    void OnToneRemoved(IInstrument& instrument) override;
    void OnToneChanged(tCXNoteEx& tone, IInstrument& instrument) override;
    void PlayOption(const tCXMultiChoiceOption& option) override;
    // A scale degree replaces the root of the chord at the cursor, which
    // keeps its quality; the cursor then goes on to the next chord.
    void EnterScaleDegree(int degree) override;

protected:
    // The option's chords, one chord symbol per chord with its quality.
    void EnterOptionTones(tCXEditVoice& voice, const tCXMultiChoiceOption& option) override;

private:
    // Plays the bar of the chord at the cursor through the chord voice's harmony voice.
    void PlayCursorBar(tCXEditVoice* chordVoice);
    void ReplaceCursorChord(std::unique_ptr<tCXNoteEx> chord);
    void RebuildVoicings();

    bool m_tip = false;
};

class tCXSongEditManager : public tCXVisibleCursorManager {
public:
    tCXVoiceListBase* GetVoiceList() const override { return m_voiceList; }
    void SetVoiceList(tCXVoiceListBase* list);
    void Attach(IManagerClient*, tCXVoiceListBase*) override {}
    void Detach(IManagerClient*) override {}

    void HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object) override;
    void* HandleQuery(IInstrument& sender, std::uint8_t code, void* data) override;

    // After every cursor query: whether the bar may be split at the cursor.
    std::function<void(tCXSongEditManager& sender, bool allowed)> OnSplitBarAllowed;
    // True when the cursor is between notes before a note that starts inside
    // a bar and every voice of the list has a note starting at that tick.
    bool SplitBarAllowed() const;

private:
    void UpdateShortestNoteValue();

    tCXVoiceListBase* m_voiceList = nullptr;
};

class tCXInvisibleCursorManager : public tCXEditVoiceManager {
public:
    tCXInvisibleCursorManager();

    void HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object) override;
    void* HandleQuery(IInstrument& sender, std::uint8_t code, void* data) override;
    void ToneInput(tCXNoteEx& note) override;
    void Commit(IInstrument* instrument, bool force) override;
    void EnterScaleDegree(int degree) override;

private:
    void ToggleOne(IInstrument* instrument, tCXEditVoice& voice);
    void ToggleTwo(IInstrument* instrument, tCXEditVoice& voice);
};

class tCXChordEditManager : public tCXInvisibleCursorManager {
public:
    tCXVoiceListBase* GetVoiceList() const override { return m_voiceList; }
    void SetVoiceList(tCXVoiceListBase* list) { m_voiceList = list; }
    void Attach(IManagerClient*, tCXVoiceListBase*) override {}
    void Detach(IManagerClient*) override {}

private:
    tCXVoiceListBase* m_voiceList = nullptr;
};
