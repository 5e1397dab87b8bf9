#pragma once

// What the kernel's input routing feeds on the common form: the MIDI
// keyboard and the microphone instruments, and the metronome display.
// Installed while it lives. Main thread.

#include <functional>
#include <memory>

#include "exercises/routing.h"
#include "shell/ui/qtaction.h"

class QAction;
class tAnswerInstruments;
class TMainTimer;

class tQtRoutingTargets final : public IRoutingTargets {
public:
    // midiIn: the common form's Action_AnswerInput_MidiIn, whose check lets
    // MIDI keys reach the answer.
    tQtRoutingTargets(tAnswerInstruments& instruments, QAction* midiIn);
    ~tQtRoutingTargets() override;
    tQtRoutingTargets(const tQtRoutingTargets&) = delete;
    tQtRoutingTargets& operator=(const tQtRoutingTargets&) = delete;

    void MidiInputHandleMessage(std::uint32_t message) override;
    // Lights the MIDI-input lamp; Timer_MIDIinLED puts it out 150 ms after the last message.
    void ShowMidiLampOn() override;
    TMainTimer* Timer_MIDIinLED() override { return m_ledTimer.get(); }
    // The main window has no peak bar: the microphone level shows in the wizard only.
    IRouteMeter* ProgressBar_WavePeak() override { return nullptr; }
    bool ChordEditOpen() const override;
    void MidiInputSetOptions(int insertTimeMs, bool oneNoteInput) override;
    void AudioInputPitchFrames(const tPitchFrames& frames) override;
    void AudioInputSetInsertTime(int insertTimeMs) override;
    IViewAction* Action_AnswerInput_MidiIn() override;
    void SetMetronomeBeat(int beat, int beatsPerBar) override;
    // The microphone wizard and the tuner take their consumers' input.
    void ShowMicrophoneWizard() override;
    void LessonIntroPlayerNotify(int value) override;
    // The program settings dialog's synchronisation test and MIDI learning.
    void SettingsSyncTestBeat(int phase) override;
    void SettingsHandleMidiLearn(std::uint32_t message) override;
    void MicWizardShowPitch(const tPitchFrames& frames) override;
    void MicWizardShowClap() override;
    IRouteMeter* MicWizardLevelBar() override;
    void TunerShowPitch(const tPitchFrames& frames) override;

    // The main window's metronome box, once the window exists.
    std::function<void(int beat, int beatsPerBar)> OnMetronomeBeat;
    // The lamp of the MIDI input on (true) or off.
    std::function<void(bool on)> OnMidiLamp;

private:
    tAnswerInstruments& m_instruments;
    std::unique_ptr<TMainTimer> m_ledTimer;
    tQtAction m_midiIn;
};
