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

// The receivers around the kernel that the routing feeds. The defaults are
// silent: a dialog that does not exist yet takes nothing.
class IRoutingTargets {
public:
    virtual ~IRoutingTargets() = default;

    // The MIDI keyboard instrument of the common form.
    virtual void MidiInputHandleMessage(std::uint32_t message) { (void)message; }
    virtual void MidiInputSetOptions(int insertTimeMs, bool oneNoteInput) { (void)insertTimeMs, (void)oneNoteInput; }
    // The microphone instrument of the common form.
    virtual void AudioInputPitchFrames(const tPitchFrames& frames) { (void)frames; }
    virtual void AudioInputSetInsertTime(int insertTimeMs) { (void)insertTimeMs; }
    // Toolb_MidiIn shows Image_MidiOn; Timer_MIDIinLED switches it back.
    virtual void ShowMidiLampOn() {}
    virtual TMainTimer* Timer_MIDIinLED() { return nullptr; }
    virtual IViewAction* Action_AnswerInput_MidiIn() { return nullptr; }
    virtual IRouteMeter* ProgressBar_WavePeak() { return nullptr; }

    // The metronome display of the common form.
    virtual void SetMetronomeBeat(int beat, int extra) { (void)beat, (void)extra; }
    // The lesson introduction.
    virtual void LessonIntroPlayerNotify(int value) { (void)value; }
    // The program settings dialog (open while the kernel's flag says so).
    virtual void SettingsSyncTestBeat(int phase) { (void)phase; }
    virtual void SettingsHandleMidiLearn(std::uint32_t message) { (void)message; }
    // The chord structure editor.
    virtual bool ChordEditOpen() const { return false; }
    virtual void ChordEditHandleMidiInput(std::uint32_t message) { (void)message; }
    // The microphone wizard and the guitar tuner.
    virtual void ShowMicrophoneWizard() {}
    virtual void MicWizardShowPitch(const tPitchFrames& frames) { (void)frames; }
    virtual void MicWizardShowClap() {}
    virtual IRouteMeter* MicWizardLevelBar() { return nullptr; }
    virtual void TunerShowPitch(const tPitchFrames& frames) { (void)frames; }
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
