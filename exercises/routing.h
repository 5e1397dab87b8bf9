#pragma once

// Routing of the asynchronous input that reaches the main window as posted
// messages: player events, microphone pitches, claps and levels, and MIDI
// input. The kernel decides who receives each one and applies the
// transpositions, the instrument profile and the MIDI remote control.
// Main thread only.

#include <cstdint>

#include "audio/pitchanalysis.h"

class IViewAction;
class TMainTimer;
class tMIDIInList;
class tTalKernel;

// A level meter (the main window's peak bar, the wizard's level bar).
class IRouteMeter {
public:
    virtual ~IRouteMeter() = default;
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
};

// The receivers around the kernel that the routing feeds. Every host
// implements them; tSilentRoutingTargets stands in while no windows exist.
class IRoutingTargets {
public:
    virtual ~IRoutingTargets() = default;

    // The MIDI keyboard instrument of the common form.
    virtual void MidiInputHandleMessage(std::uint32_t message) = 0;
    virtual void MidiInputSetOptions(int insertTimeMs, bool oneNoteInput) = 0;
    // The microphone instrument of the common form.
    virtual void AudioInputPitchFrames(const tPitchFrames& frames) = 0;
    virtual void AudioInputSetInsertTime(int insertTimeMs) = 0;
    // Toolb_MidiIn shows Image_MidiOn; Timer_MIDIinLED switches it back.
    virtual void ShowMidiLampOn() = 0;
    virtual TMainTimer* Timer_MIDIinLED() = 0;
    virtual IViewAction* Action_AnswerInput_MidiIn() { return nullptr; }
    // The main window's peak bar; null while it has none.
    virtual IRouteMeter* ProgressBar_WavePeak() = 0;

    // The metronome display of the common form.
    virtual void SetMetronomeBeat(int beat, int extra) = 0;
    // The lesson introduction.
    virtual void LessonIntroPlayerNotify(int value) = 0;
    // The program settings dialog (open while the kernel's flag says so).
    virtual void SettingsSyncTestBeat(int phase) = 0;
    virtual void SettingsHandleMidiLearn(std::uint32_t message) = 0;
    // The chord structure editor.
    virtual bool ChordEditOpen() const = 0;
    // The editor takes its notes from its own instruments and ignores MIDI
    // input, so hosts leave this empty.
    virtual void ChordEditHandleMidiInput(std::uint32_t message) { (void)message; }
    // The microphone wizard and the guitar tuner.
    virtual void ShowMicrophoneWizard() = 0;
    virtual void MicWizardShowPitch(const tPitchFrames& frames) = 0;
    virtual void MicWizardShowClap() = 0;
    virtual IRouteMeter* MicWizardLevelBar() = 0;
    virtual void TunerShowPitch(const tPitchFrames& frames) = 0;
};

// The targets before any window exists: input goes nowhere.
class tSilentRoutingTargets : public IRoutingTargets {
public:
    void MidiInputHandleMessage(std::uint32_t) override {}
    void MidiInputSetOptions(int, bool) override {}
    void AudioInputPitchFrames(const tPitchFrames&) override {}
    void AudioInputSetInsertTime(int) override {}
    void ShowMidiLampOn() override {}
    TMainTimer* Timer_MIDIinLED() override { return nullptr; }
    IRouteMeter* ProgressBar_WavePeak() override { return nullptr; }
    void SetMetronomeBeat(int, int) override {}
    void LessonIntroPlayerNotify(int) override {}
    void SettingsSyncTestBeat(int) override {}
    void SettingsHandleMidiLearn(std::uint32_t) override {}
    bool ChordEditOpen() const override { return false; }
    void ShowMicrophoneWizard() override {}
    void MicWizardShowPitch(const tPitchFrames&) override {}
    void MicWizardShowClap() override {}
    IRouteMeter* MicWizardLevelBar() override { return nullptr; }
    void TunerShowPitch(const tPitchFrames&) override {}
};

namespace KernelRouting {

// The targets in use; silent ones until the windows install theirs. The
// caller keeps ownership; null restores the silent ones.
IRoutingTargets& Targets();
void SetTargets(IRoutingTargets* targets);

// Binds the list's input event to HandleMidiIn of the kernel.
void BindMidiInput(tTalKernel& kernel, tMIDIInList& inputs);

// WM_PLAYEREVENT: value is the whole lParam (playback id in the high half),
// clock the player's millisecond clock. Events of another playback than the
// player's current one are dropped.
void DispatchPlayerEvent(tTalKernel& kernel, std::intptr_t value, std::intptr_t clock);
// WM_MICPITCH: the ring slot and its buffer time.
void HandleMicPitches(tTalKernel& kernel, std::intptr_t slot, std::intptr_t bufferTime);
// WM_MICCLAP: the onset time.
void HandleMicClap(tTalKernel& kernel, std::intptr_t time);
// WM_MICLEVEL: 0..200, -1000 when the input stopped.
void HandleMicLevel(tTalKernel& kernel, std::intptr_t level);
// A packed MIDI message of the input list.
void HandleMidiIn(tTalKernel& kernel, std::uint32_t message);
// The remote-control code of a packed message; switchOn is the switch state
// of a controller message.
std::uint32_t MidiToRemoteCode(std::uint32_t message, bool switchOn);
// Microphone on for the current exercise, or off. manageState: pause the
// running exercise around the microphone wizard.
void SwitchMicrophone(tTalKernel& kernel, bool on, bool manageState);

// A transposed incoming note through the current instrument profile, folded
// into 0..127.
int IncomingNote(int note, int transposition);

}  // namespace KernelRouting
