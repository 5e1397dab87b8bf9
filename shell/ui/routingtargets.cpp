/*
 * Passes routed MIDI, pitch and metronome input on to its receivers: the answer instruments, the
 * microphone wizard, the tuner, the lesson introduction and the settings dialog. Constructing the
 * object installs it in KernelRouting, and most methods forward a single call. The lamp and the
 * metronome box are reached through callbacks; while one is unset, its calls do nothing.
 */
#include "shell/ui/routingtargets.h"

#include <QApplication>

#include "core/maintimer.h"
#include "courses/ui/coursewindows.h"
#include "setup/micwizard.h"
#include "setup/ui/programsettingsform.h"
#include "setup/ui/structureeditform.h"
#include "setup/tuner.h"
#include "shell/ui/answerinstruments.h"

tQtRoutingTargets::tQtRoutingTargets(tAnswerInstruments& instruments, QAction* midiIn)
    : m_instruments(instruments), m_ledTimer(MainTimers::Make()), m_midiIn(midiIn)
{
    // Stays off until someone enables it through Timer_MIDIinLED. The handler disables the timer
    // before putting the lamp out, so one start gives one switch-off rather than one every 150 ms.
    m_ledTimer->SetEnabled(false);
    m_ledTimer->SetInterval(150);
    m_ledTimer->SetOnTimer([this](TMainTimer& timer) {
        timer.SetEnabled(false);
        if (OnMidiLamp)
            OnMidiLamp(false);
    });
    KernelRouting::SetTargets(this);
}

void tQtRoutingTargets::ShowMidiLampOn()
{
    if (OnMidiLamp)
        OnMidiLamp(true);
}

bool tQtRoutingTargets::ChordEditOpen() const
{
    // Goes by type, not by object name, and a chord editor that exists but is hidden counts as
    // closed.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (dynamic_cast<tChordEdit*>(top) != nullptr && top->isVisible())
            return true;
    return false;
}

tQtRoutingTargets::~tQtRoutingTargets()
{
    // Unregisters only if this object is still the installed one, so a successor installed earlier
    // keeps its place.
    if (&KernelRouting::Targets() == this)
        KernelRouting::SetTargets(nullptr);
}

void tQtRoutingTargets::MidiInputHandleMessage(std::uint32_t message) { m_instruments.MidiInput().HandleMidiMessage(message); }

void tQtRoutingTargets::MidiInputSetOptions(int insertTimeMs, bool oneNoteInput)
{
    m_instruments.MidiInput().InsertTime = insertTimeMs;
    m_instruments.MidiInput().OneNoteInput = oneNoteInput;
}

IViewAction* tQtRoutingTargets::Action_AnswerInput_MidiIn() { return &m_midiIn; }

void tQtRoutingTargets::AudioInputPitchFrames(const tPitchFrames& frames) { m_instruments.AudioInput().PitchFramesToList(frames); }

void tQtRoutingTargets::AudioInputSetInsertTime(int insertTimeMs) { m_instruments.AudioInput().InsertTime = insertTimeMs; }

void tQtRoutingTargets::SetMetronomeBeat(int beat, int beatsPerBar)
{
    if (OnMetronomeBeat)
        OnMetronomeBeat(beat, beatsPerBar);
}

void tQtRoutingTargets::ShowMicrophoneWizard() { MicWizard::ShowMicrophoneWizard(); }

void tQtRoutingTargets::MicWizardShowPitch(const tPitchFrames& frames) { MicWizard::RoutePitch(frames); }

void tQtRoutingTargets::MicWizardShowClap() { MicWizard::RouteClap(); }

IRouteMeter* tQtRoutingTargets::MicWizardLevelBar() { return MicWizard::RouteLevelBar(); }

void tQtRoutingTargets::TunerShowPitch(const tPitchFrames& frames) { GuitarTunerUnit::RoutePitch(frames); }

void tQtRoutingTargets::LessonIntroPlayerNotify(int value) { CourseWindowsUi::LessonIntroPlayerNotify(value); }

void tQtRoutingTargets::SettingsSyncTestBeat(int phase)
{
    // Current is null while no settings form exists, and the beat is then dropped.
    if (TProgramSettingsForm* form = TProgramSettingsForm::Current())
        form->SyncTestBeat(phase);
}

void tQtRoutingTargets::SettingsHandleMidiLearn(std::uint32_t message)
{
    if (TProgramSettingsForm* form = TProgramSettingsForm::Current())
        form->HandleMidiLearn(message);
}
