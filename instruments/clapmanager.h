#pragma once

// The clap manager records taps from the clap pad, from MIDI keys in tap mode
// and from microphone claps: it filters bounces, makes each tap audible,
// stores it as a tClap in the attached rhythm list and tells the instruments
// (28 and 29) and the client (10). Main thread only.

#include <cstdint>
#include <functional>

#include "audio/audiooutput.h"
#include "instruments/manager.h"

class tCXVoiceListRhythm;

class tCXClapManager : public tCXBasicManager {
public:
    // MidiInputMode 4, MicInputMode 1.
    tCXClapManager();
    ~tCXClapManager() override;

    // The attached list when it is a rhythm list, else nullptr.
    tCXVoiceListRhythm* RhythmList() const;

    // 28 and 29 from registered instruments tap; neither goes to the base.
    void HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object) override;

    // Time is the millisecond clock; 0 means now.
    void TapDown(std::int32_t time);
    void TapUp(std::int32_t time);
    // Empties the list's claps and repaints.
    virtual void ClearTaps();
    // Off while a tap is held completes it first.
    void SetTapInputActive(bool active);
    bool TapInputActive() const { return m_tapInputActive; }
    // 0 a click note through the player, 1 the rhythm sample, others silent.
    void SetClickSource(std::uint8_t source) { m_clickSource = source; }
    std::uint8_t ClickSource() const { return m_clickSource; }
    // The list takes the player's tempo and Time (0 now) as its start offset,
    // moved back by its whole bars of leading rests.
    void SetRhythmStart(std::int32_t time);

    bool TapHeld() const { return m_tapHeld; }
    std::int32_t LastTapTime() const { return m_lastTapTime; }
    // Bounce limit in ms at a tempo: half a 32nd note, rounded, at most 100.
    static int BounceLimitMs(int tempo);

    bool RecordEndNote = false;   // also store the note the release falls in
    bool FixedStart = true;       // cleared: the first tap starts the take
    std::function<void(tCXClapManager& sender)> OnTakeStarted;
    std::function<void(bool down)> OnTapState;

private:
    int Tempo() const;
    // Step 4.1 of a tap: a free start begins at the first tap.
    void StartFreeTake(tCXVoiceListRhythm& list, std::int32_t time);
    void RecordTap(tCXVoiceListRhythm& list, std::int32_t time);
    void RecordRelease(tCXVoiceListRhythm& list, std::int32_t time);
    void ClickOn();
    void ClickOff();

    bool m_tapInputActive = false;
    bool m_tapHeld = false;
    std::int32_t m_lastTapTime = -1;
    std::uint8_t m_clickSource = 0;
    std::uint8_t m_soundingSource = 0;   // the source of the click that sounds
    tPlaylistItem m_clickItem;
};
