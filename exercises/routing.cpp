/*
 * Takes player events, microphone results and MIDI messages and hands each to the receiver that is
 * active at that moment. The choice rests on shared state: AudioInputMode for the microphone, the
 * MIDI input client for MIDI, and the event kind plus the current exercise for the player.
 * HandleMidiIn first normalizes and transposes a message and updates the held notes, then offers
 * it to the remote control, and only an unclaimed message goes on to the answer instrument.
 * SwitchMicrophone starts and stops the stream that feeds the microphone handlers, and keeps the
 * menu switch and the exercise's wish in step with it.
 */
#include "exercises/routing.h"

#include <exception>

#include "audio/audioinput.h"
#include "audio/midiin.h"
#include "audio/midiplayer.h"
#include "core/dialoghelpers.h"
#include "core/maintimer.h"
#include "core/programsettings.h"
#include "exercises/exbases.h"
#include "exercises/kernel.h"
#include "exercises/view.h"
#include "instruments/editmanager.h"
#include "instruments/manager.h"
#include "music/profiles.h"
#include "platform/langtexts.h"

namespace {

// Byte offsets into ProgramSettingsRec; they have to match the layout of that record. The index of
// an assignment is also its command number, so command 5 is read at 1028 + 4 * 5 = 1048.
constexpr std::size_t kPsRemoteAssignments = 1028;   // 7 x 32-bit
constexpr int kRemoteAssignmentCount = 7;
constexpr std::size_t kPsMidiTransposition = 1068;   // signed 16-bit
constexpr std::size_t kPsRemoteSwitch = 1152;
constexpr std::size_t kPsOneNoteInput = 1154;
constexpr std::size_t kPsMicConfigured = 2342;
constexpr std::size_t kPsMicTransposition = 2344;    // signed 16-bit
constexpr std::uint16_t kMicrophoneChoice = 1u << 7;

constexpr int kTxtClapMicCaption = 969;
constexpr int kTxtClapMicText = 970;
constexpr int kWarningFlags = 48;   // exclamation icon, OK

// Layout of an assignment: bits 0 to 3 hold the channel, and the match bits cover the message
// class (bits 12 to 15) and the first data byte (bits 16 to 23). Press or release and the second
// data byte lie outside the match, so a key or pedal is recognized in both directions and at
// whatever strength.
constexpr std::uint32_t kRemoteAssigned = 0x20;
constexpr std::uint32_t kRemoteAnyChannel = 0x10;
constexpr std::uint32_t kRemoteMatchBits = 0xFFF000;
constexpr std::uint32_t kRemotePress = 0x200;

tSilentRoutingTargets g_silentTargets;
IRoutingTargets* g_targets = &g_silentTargets;

tExerciseView& View() { return ExerciseViews::MainView(); }

const char* What(const std::exception& e) { return e.what(); }

std::uint32_t WithData1(std::uint32_t message, int data1)
{
    // Swaps bits 8 to 15 and leaves the rest: 0x643C90 with data1 62 becomes 0x643E90.
    return (message & ~0xFF00u) | (static_cast<std::uint32_t>(data1 & 0xFF) << 8);
}

// Bit 7 of the exercise's stored answer-input choices.
void ClearMicrophoneChoice(int n)
{
    // The choices are 16-bit words indexed by exercise number, so exercise 4 lies 8 bytes after
    // the base.
    const std::size_t offset = kPsAnswerInputFlags + 2u * static_cast<std::size_t>(n);
    ProgramSettingsRec.SetWord(offset, static_cast<std::uint16_t>(ProgramSettingsRec.Word(offset) & ~kMicrophoneChoice));
}

void SetMicrophoneWanted(tExerciseBaseClass& exercise, bool wanted)
{
    const auto bit = static_cast<std::uint16_t>(1u << kRfMicrophoneWanted);
    exercise.RunFlags = static_cast<std::uint16_t>(wanted ? exercise.RunFlags | bit : exercise.RunFlags & ~bit);
}

// Runs the command of a remote-control assignment for exercise n.
void RunRemoteCommand(tTalKernel& kernel, int command, int n)
{
    tExerciseBaseClass* exercise = kernel.ExerciseList().GetExercise(n);
    if (command <= 4) {
        // Commands 0 to 4 work on the view and need no exercise; those after this block do.
        if (IViewAction* action = View().ControlAction(command))
            action->Execute();
        return;
    }
    if (!exercise || !exercise->AnswerManager())
        return;
    if (command == 5) {
        (void)exercise->AnswerManager()->Undo();
        return;
    }
    if (exercise->HasOption(kObMicClaps))
        return;
    // Command 6 acts only on an answer manager that edits voices; for other managers the cast
    // gives null and nothing happens.
    if (auto* edit = dynamic_cast<tCXEditVoiceManager*>(exercise->AnswerManager()))
        edit->EndDrag(true);
}

// True when an assignment took the message (press or release).
bool TryRemoteControl(tTalKernel& kernel, std::uint32_t message, bool switchOn, int n)
{
    if (ProgramSettingsRec.Byte(kPsRemoteSwitch) == 0)
        return false;
    const std::uint32_t code = KernelRouting::MidiToRemoteCode(message, switchOn);
    for (int i = 0; i < kRemoteAssignmentCount; ++i) {
        const std::uint32_t a = ProgramSettingsRec.Longword(kPsRemoteAssignments + 4 * static_cast<std::size_t>(i));
        // Example: a controller 64 assignment for all channels is 0x401030. Pressing that pedal
        // with value 127 on channel 0 gives the code 0x7F401200, and both reduce to 0x401000 under
        // the match bits.
        if (!(a & kRemoteAssigned) || (a & kRemoteMatchBits) != (code & kRemoteMatchBits))
            continue;
        if (!(a & kRemoteAnyChannel) && (a & 0x0F) != (code & 0x0F))
            continue;
        // A release runs nothing but is still reported as taken, or the answer instrument would
        // get the release of a key whose press it never saw. The first matching assignment wins.
        if (code & kRemotePress)
            RunRemoteCommand(kernel, i, n);
        return true;
    }
    return false;
}

}  // namespace

namespace KernelRouting {

IRoutingTargets& Targets() { return *g_targets; }

void SetTargets(IRoutingTargets* targets) { g_targets = targets ? targets : &g_silentTargets; }

void BindMidiInput(tTalKernel& kernel, tMIDIInList& inputs)
{
    // The lambda holds a reference, so the kernel must outlive this binding.
    inputs.OnMidiIn = [&kernel](tMIDIInList&, std::uint32_t message) { HandleMidiIn(kernel, message); };
}

int IncomingNote(int note, int transposition)
{
    // The transposition is added before the profile converts the note, so the profile works on the
    // already shifted pitch.
    note += transposition;
    const tCXProfiles* profiles = ProfilesUnit::Profiles();
    if (profiles && profiles->PlaybackProfile)
        return profiles->PlaybackProfile->ToWritten(note);
    return ProfilesUnit::FoldIntoMidiRange(note);
}

void DispatchPlayerEvent(tTalKernel& kernel, std::intptr_t value, std::intptr_t clock)
{
    (void)clock;   // the exercises read the player's clock themselves
    // An event of a stopped playback must not reach a restarted exercise.
    if (MIDIPlayer::PlaybackIdOf(value) != MIDIPlayer::CurrentPlaybackId())
        return;
    const MIDIPlayer::tPlayerMessage m = MIDIPlayer::DecodePlayerMessage(MIDIPlayer::PlayerMessageOf(value));
    // Kinds 1 to 14 are exercise numbers. An event for an exercise that is no longer current is
    // dropped, as are kinds not listed here.
    if (m.kind >= 1 && m.kind <= 14) {
        if (m.kind == kernel.CurrentExerciseNumber() && kernel.CurrentExercise())
            kernel.CurrentExercise()->OnPlayerEvent(m.value);
    } else if (m.kind == 253) {
        Targets().LessonIntroPlayerNotify(m.value);
    } else if (m.kind == 254) {
        if (kernel.SettingsDialogOpen)
            Targets().SettingsSyncTestBeat(m.value);
    } else if (m.kind == 255) {
        Targets().SetMetronomeBeat(m.value, m.extra);
    }
}

void HandleMicPitches(tTalKernel& kernel, std::intptr_t slot, std::intptr_t bufferTime)
{
    try {
        // The cast also gives null when AudioInput itself is null, so a message that arrives after
        // the input has gone ends here.
        auto* input = dynamic_cast<tAudioInputProcess*>(AudioInput);
        if (!input)
            return;
        // The analysis works on this local copy, not on the ring entry itself.
        tMicBuffer buffer{};
        const auto time = static_cast<std::int32_t>(bufferTime);
        if (!input->CopyRingEntry(static_cast<int>(slot), time, buffer.data()))
            return;
        tPitchFrames frames;
        if (!input->PitchDetect().AnalysePitchBuffer(buffer.data(), time, frames))
            return;
        const int transposition = ProgramSettingsRec.SmallInt(kPsMicTransposition);
        const tCXProfiles* profiles = ProfilesUnit::Profiles();
        const tCXProfile* profile = profiles ? profiles->PlaybackProfile : nullptr;
        for (tPitchFrame& f : frames) {
            // Such frames stay in the list unchanged, so the receiver still sees the silence.
            if (f.note < 12)   // silence or no pitch
                continue;
            f.note = IncomingNote(f.note, transposition);
            if (profile)
                f.frequency = profile->FrequencyToWritten(f.frequency);
        }
        // Modes 1 to 14 are exercises, 20 the wizard's pitch page and 22 the tuner; pitches that
        // arrive in another mode are dropped.
        switch (AudioInputMode) {
        case 20:
            Targets().MicWizardShowPitch(frames);
            break;
        case 22:
            Targets().TunerShowPitch(frames);
            break;
        default:
            if (AudioInputMode >= 1 && AudioInputMode <= 14)
                Targets().AudioInputPitchFrames(frames);
            break;
        }
    } catch (const std::exception& e) {
        // One broken buffer must not bring a stream of boxes.
        SwitchMicrophone(kernel, false, false);
        // The microphone is switched off before the box is shown. Passing false for manageState
        // leaves the exercise's wish for it untouched.
        DialogHelpers::ShowInfoMessage("Error using Microphone pitches", What(e));
    }
}

void HandleMicClap(tTalKernel& kernel, std::intptr_t time)
{
    try {
        // Stays null unless a clap exercise (mode 4 or 5) supplies one; the wizard's claps
        // therefore end at the null check below.
        IViewClapManager* manager = nullptr;
        if (AudioInputMode == 4 || AudioInputMode == 5) {
            if (auto* clap = dynamic_cast<tClapExercise*>(kernel.ExerciseList().GetExercise(AudioInputMode)))
                manager = clap->GetClapManager();
        } else if (AudioInputMode == 21) {
            Targets().MicWizardShowClap();
        }
        if (!manager)
            return;
        // A microphone clap is never echoed by a click.
        tCXBasicManager* basic = manager->Manager();
        if (basic)
            basic->SetSoundOn(false);
        manager->TapDown(static_cast<int>(time));
        if (basic)
            basic->SetSoundOn(true);
        if (TMainTimer* timer = View().Timer_ClapAni)
            timer->SetEnabled(true);
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage("Error using Microphone claps", What(e));
    }
}

void HandleMicLevel(tTalKernel& kernel, std::intptr_t level)
{
    (void)kernel;
    try {
        IRouteMeter* meter = AudioInputMode == 20 || AudioInputMode == 21 ? Targets().MicWizardLevelBar()
                                                                          : Targets().ProgressBar_WavePeak();
        if (!meter)
            return;
        // Jumps up at once, falls by 4 per message.
        int position = meter->Position() - 4;
        // From position 50, level 30 gives 46 and level 120 gives 120. The -1000 of a stopped
        // input never wins, so the bar sinks step by step.
        if (position < level)
            position = static_cast<int>(level);
        meter->SetPosition(position);
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage("Error using Microphone peakmeter data", What(e));
    }
}

// Packs the channel into bits 0 to 3, the event into bits 8 to 15, data1 into bits 16 to 23 and
// data2 into bits 24 to 31. Note 60 at velocity 100 on channel 0, 0x643C90, becomes 0x643C0200.
std::uint32_t MidiToRemoteCode(std::uint32_t message, bool switchOn)
{
    const std::uint32_t status = message & 0xF0;
    std::uint32_t event = 0;
    switch (status) {
    case 0x80:
        event = 0x100;
        break;
    case 0x90:
        // MIDI lets a note-on with velocity 0 stand for a note-off, so it counts as a release.
        event = ((message >> 16) & 0xFF) == 0 ? 0x100 : 0x200;
        break;
    case 0xB0:
        // Both values share 0x1000, which marks a controller for the match; only the press bit
        // 0x200 tells on from off.
        event = switchOn ? 0x1200 : 0x1100;
        break;
    case 0xC0:
        // A program change has no release, so it always carries the press bit 0x200.
        event = 0x2300;
        break;
    default:
        break;
    }
    const std::uint32_t data1 = (message >> 8) & 0xFF;
    const std::uint32_t data2 = (message >> 16) & 0xFF;
    return (message & 0x0F) | event | (data1 << 16) | (data2 << 24);
}

void HandleMidiIn(tTalKernel& kernel, std::uint32_t message)
{
    const std::uint32_t status = message & 0xF0;
    if (status != 0x80 && status != 0x90 && status != 0xB0 && status != 0xC0)
        return;
    bool switchOn = false;
    // What the answer instrument gets; differs from message only in one-note input.
    std::uint32_t instrumentMessage = message;
    // Conversion and delivery have separate try blocks, so a failed conversion still lets the
    // message reach its receiver.
    try {
        const int channel = static_cast<int>(message & 0x0F);
        const int data1 = static_cast<int>((message >> 8) & 0xFF);
        const int data2 = static_cast<int>((message >> 16) & 0xFF);
        std::uint32_t kind = status;
        // From here on a release has one form only, and the code below tests for 0x80 alone.
        if (kind == 0x90 && data2 == 0)
            kind = 0x80;
        message = (message & ~0xFFu) | kind | static_cast<std::uint32_t>(channel);
        if (kind == 0x80 || kind == 0x90) {
            // Press and release go through the same conversion, since the held-note list stores
            // converted notes and a raw number would not find its entry.
            const int note = IncomingNote(data1, ProgramSettingsRec.SmallInt(kPsMidiTransposition));
            message = WithData1(message, note);
            if (kind == 0x90) {
                Midi::AddHeldNote(note);
            } else {
                Midi::RemoveHeldNote(note);
            }
        } else if (kind == 0xB0) {
            switchOn = Midi::UpdateSwitchState(data1, data2);
        }
        instrumentMessage = message;
        // In one-note input a key-up while other keys stay held would make
        // the released key the answer; the highest held key stays it.
        const tHeldNotes& held = Midi::HeldNotes();
        // The released key has already left the list, so the count covers only keys still down.
        // With 60 and 64 held, releasing 60 sends the instrument a release of 64. The count test
        // also guards the index count - 1.
        if (kind == 0x80 && ProgramSettingsRec.Byte(kPsOneNoteInput) != 0 && held.count > 0)
            instrumentMessage = WithData1(message, held.notes[held.count - 1u]);
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage("Error converting MIDI in data", What(e));
        instrumentMessage = message;
    }
    try {
        const int client = Midi::MIDIInputClient();
        if (client >= 1 && client <= 14) {
            // The remote control gets the message with the key really released, not the one-note
            // substitute, or the release of an assigned key could go unrecognized.
            if (!TryRemoteControl(kernel, message, switchOn, client)) {
                IViewAction* midiIn = Targets().Action_AnswerInput_MidiIn();
                if (midiIn && midiIn->Checked())
                    Targets().MidiInputHandleMessage(instrumentMessage);
            }
        } else if (client == 15) {
            if (kernel.SettingsDialogOpen)
                Targets().SettingsHandleMidiLearn(message);
        } else if (client == 16) {
            if (Targets().ChordEditOpen())
                Targets().ChordEditHandleMidiInput(message);
        }
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage("Error using MIDI-in data", What(e));
    }
    // Reached after errors and for unclaimed messages too: the lamp shows that MIDI arrived, not
    // that it was used.
    Targets().ShowMidiLampOn();
    if (TMainTimer* timer = Targets().Timer_MIDIinLED()) {
        // Switching off and on starts the interval anew, so the lamp stays lit through a run of
        // messages.
        timer->SetEnabled(false);
        timer->SetEnabled(true);
    }
}

void SwitchMicrophone(tTalKernel& kernel, bool on, bool manageState)
{
    tExerciseBaseClass* exercise = kernel.CurrentExercise();
    IViewAction* action = View().Action_AnswerInput_Microphone;
    // The user's own switch says whether the exercise wants the microphone:
    // a pause (a setup window, the program settings) switches it off and the
    // exercise's start switches it on again.
    if (manageState && exercise)
        SetMicrophoneWanted(*exercise, on);
    // Switching on without a current exercise falls through to the stop at the end.
    if (on && exercise) {
        // The switch shows the running stream, and only this exercise's: one
        // still running for the microphone wizard or the tuner stops when they
        // close, which left the switch on over a silent microphone.
        if (AudioInput && AudioInput->IsRunning() && AudioInputMode == exercise->ExerciseNumber) {
            if (action)
                action->SetChecked(true);
            return;
        }
        // One bit per exercise, for example 0x20 for exercise 5; the mask keeps the shift within
        // the 16-bit word.
        const std::uint16_t declined = static_cast<std::uint16_t>(1u << (exercise->ExerciseNumber & 15));
        if (ProgramSettingsRec.Byte(kPsMicConfigured) == 0) {
            // Only the user's own switch asks again once the wizard was left.
            if (!manageState && (kernel.MicrophoneDeclined & declined) != 0) {
                // The recursive calls with on = false go straight to the stop below and never nest
                // deeper. With manageState false they leave the exercise's wish as it is.
                SwitchMicrophone(kernel, false, false);
                return;
            }
            // Only an exercise in state 2 is moved to state 1 for the wizard, and only that one is
            // put back to 2 afterwards.
            const bool pause = manageState && exercise->State() == 2;
            if (pause)
                exercise->SetState(1);
            Targets().ShowMicrophoneWizard();
            if (pause)
                exercise->SetState(2);
            // Read again because the wizard may have set it; this value alone tells whether the
            // wizard was finished.
            if (ProgramSettingsRec.Byte(kPsMicConfigured) == 0) {
                // Not finished: the exercise is answered without the microphone.
                kernel.MicrophoneDeclined |= declined;
                ClearMicrophoneChoice(exercise->ExerciseNumber);
                SetMicrophoneWanted(*exercise, false);
                SwitchMicrophone(kernel, false, false);
                return;
            }
        }
        // A configured microphone cancels an earlier refusal, so the wizard may be offered again
        // should the setting ever be cleared.
        kernel.MicrophoneDeclined &= static_cast<std::uint16_t>(~declined);
        const int mode = exercise->GetMicrophoneMode();
        // Mode 0 skips the start altogether and is handled like a failed start.
        if (mode != 0 && WaveIn::StartMicrophone(exercise->ExerciseNumber, static_cast<std::uint8_t>(mode))) {
            if (action)
                action->SetChecked(true);
            return;
        }
        if (exercise->HasOption(kObMicClaps)) {
            (void)DialogHelpers::ShowAppMessageBox(LangText(kTxtClapMicCaption), LangText(kTxtClapMicText), "",
                                                   kWarningFlags);
            // Only a clap exercise loses its stored choice and its wish here; others keep both, so
            // their next start tries the microphone again.
            ClearMicrophoneChoice(exercise->ExerciseNumber);
            SetMicrophoneWanted(*exercise, false);
        }
        SwitchMicrophone(kernel, false, false);
        return;
    }
    // Common end of the off paths: the stream stops first, then the switch is cleared to match it.
    WaveIn::StopMicrophone();
    if (action)
        action->SetChecked(false);
}

}  // namespace KernelRouting
