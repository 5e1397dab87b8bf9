#pragma once

// The MIDI keyboard and the microphone as instruments. They have no window:
// the kernel feeds them (HandleMidiMessage after it updated the held notes,
// PitchFramesToList with each analysed buffer) and they turn their input into
// the protocol's messages by the manager's MidiInputMode or MicInputMode.
// Main thread only.

#include <cstdint>
#include <memory>

#include "audio/pitchanalysis.h"
#include "core/maintimer.h"
#include "instruments/framedinstrument.h"

class tCXNoteEx;

// Kinds of KeyEvent.
constexpr int kKeyDown = 0;     // a tone starts
constexpr int kKeyUp = 1;       // a tone ends
constexpr int kKeyOther = 2;    // the tone changes

class tCXExternalInstrument : public tCXFramedInstrument {
public:
    // Makes its 100 ms timer (disabled) from MainTimers.
    tCXExternalInstrument();
    ~tCXExternalInstrument() override;

    // The external instruments cover the whole MIDI range.
    int GetLowestPitch() const override { return 0; }
    int GetHighestPitch() const override { return 127; }

    // Handler of the timer: counts ticks in its tag; the tick that reaches
    // InsertTime stops the timer and sets Elapsed.
    virtual void TimerTick();
    // Kind kKeyDown or kKeyOther restarts the count, kKeyUp stops the timer.
    virtual void KeyEvent(int kind, int pitch);

    TMainTimer& Timer() { return *m_timer; }
    bool Elapsed() const { return m_elapsed; }

    // How long (ms) a tone may stay unchanged before it is released.
    std::int32_t InsertTime = 2000;

protected:
    // Managers' MIDI and microphone modes; 0 without a manager.
    std::uint8_t ManagerMidiMode() const;
    std::uint8_t ManagerMicMode() const;

private:
    std::unique_ptr<TMainTimer> m_timer;
    bool m_elapsed = false;
};

class tCXMidiInput : public tCXExternalInstrument {
public:
    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::MidiKeyboard; }

    // Message: status in bits 0-7, data 1 in 8-15, data 2 in 16-23. The held
    // notes (Midi::HeldNotes) already include this message.
    void HandleMidiMessage(std::uint32_t message);

    void TimerTick() override;
    void KeyEvent(int kind, int pitch) override;

    // True: held keys drive one current tone; false: each key is a tone message.
    bool OneNoteInput = true;

private:
    // The chord of the held keys as a chord note, handed over as 24.
    void RecogniseChord();
};

class tCXAudioInput : public tCXExternalInstrument {
public:
    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::Microphone; }

    // One analysed microphone buffer.
    void PitchFramesToList(const tPitchFrames& frames);

    void TimerTick() override;
    void KeyEvent(int kind, int pitch) override;

    // A sung tone is being held.
    bool OneNoteInput = false;

private:
    // The pitch released because it was held past the insert time; the same
    // tone sung on is not pressed again (entered twice, a toggled answer
    // would lose it), a new tone or a pause is.
    int m_releasedHeldPitch = -1;
};

namespace ExternalInstruments {

// The chord quality that best fits the held notes (ascending, pitch classes
// taken above the lowest) among the qualities whose bit is set in allowed;
// cqNone for fewer than two notes or when nothing scores above 1.
std::uint8_t BestChordQuality(const std::uint8_t* notes, int count, std::uint32_t allowed);

}  // namespace ExternalInstruments
