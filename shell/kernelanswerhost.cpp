/*
 * Answers the answer area's questions from whichever exercise the kernel shows at the moment of
 * the call. The exercise queries go through ShownExercise and keep no pointer between calls, so a
 * switch of exercise takes effect at once and no exercise gives a neutral answer. Microphone and
 * tap calls go to the kernel, the audio input or the main view directly.
 */
#include "shell/kernelanswerhost.h"

#include <cmath>
#include <vector>

#include "audio/audioinput.h"
#include "audio/midiin.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "exercises/view.h"
#include "shell/statusarea.h"

tExerciseBaseClass* ShownExercise()
{
    // Exercise numbers start at 1; 0 is the home screen and -1 means none, so both give null here.
    if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() <= 0)
        return nullptr;
    return TalKernel->CurrentExercise();
}

bool tKernelAnswerHost::ExerciseCurrent() const { return ShownExercise() != nullptr; }

int tKernelAnswerHost::ExerciseNumber() const
{
    const tExerciseBaseClass* exercise = ShownExercise();
    return exercise != nullptr ? exercise->ExerciseNumber : 0;
}

bool tKernelAnswerHost::Running() const
{
    const tExerciseBaseClass* exercise = ShownExercise();
    return exercise != nullptr && exercise->State() == 2;
}

bool tKernelAnswerHost::HasOption(int bit) const
{
    const tExerciseBaseClass* exercise = ShownExercise();
    return exercise != nullptr && exercise->HasOption(bit);
}

std::uint32_t tKernelAnswerHost::Mask() const
{
    const tExerciseBaseClass* exercise = ShownExercise();
    return exercise != nullptr ? exercise->WinState().GetVisibleControls() : 0;
}

void tKernelAnswerHost::SetMaskBit(int bit, bool on)
{
    // Changes the stored control set, while Mask reads it back through GetVisibleControls.
    if (tExerciseBaseClass* exercise = ShownExercise())
        ExerciseBase::SetBitInSet(exercise->WinState().Controls, bit, on);
}

void tKernelAnswerHost::StoreAnswerInputs(std::uint16_t set)
{
    const int n = ExerciseNumber();
    // ExerciseNumber is 0 without an exercise, so nothing is stored then. Each exercise has a
    // two-byte word: exercise 3 lies 6 bytes past kPsAnswerInputFlags.
    if (n >= 1 && n <= 14)
        ProgramSettingsRec.SetWord(kPsAnswerInputFlags + 2 * static_cast<std::size_t>(n), set);
}

void tKernelAnswerHost::ClearHeldMidiNotes() { Midi::HeldNotes() = {}; }

bool tKernelAnswerHost::MicrophoneOn() const { return AudioInput != nullptr && AudioInput->IsRunning(); }

void tKernelAnswerHost::SwitchMicrophone(bool on, bool quiet)
{
    if (TalKernel != nullptr)
        TalKernel->SwitchMicrophone(on, quiet);
}

int tKernelAnswerHost::DefaultButton() const
{
    const tExerciseBaseClass* exercise = ShownExercise();
    return exercise != nullptr ? exercise->WinState().DefaultButton : -1;
}

bool tKernelAnswerHost::CanFocusButton(int index) const
{
    const tExerciseBaseClass* exercise = ShownExercise();
    // The range test must come before the array access, since DefaultButton can hand out -1.
    return exercise != nullptr && index >= 0 && index < 5 &&
           exercise->WinState().Buttons[static_cast<std::size_t>(index)].Enabled;
}

bool tKernelAnswerHost::SetDefaultButton(int index)
{
    tExerciseBaseClass* exercise = ShownExercise();
    return exercise != nullptr && exercise->SetDefaultButton(index);
}

void tKernelAnswerHost::TapDown(int timeMs)
{
    if (IViewClapManager* pad = ExerciseViews::MainView().ClapManager)
        pad->TapDown(timeMs);
}

void tKernelAnswerHost::TapUp(int timeMs)
{
    if (IViewClapManager* pad = ExerciseViews::MainView().ClapManager)
        pad->TapUp(timeMs);
}

void tKernelAnswerHost::OfferTip(int tip)
{
    m_offerTip(tip);
}

double TotalExerciseTime()
{
    const double now = DataAxs::NowDateTime();
    const double stored = ProgramSettingsRec.Double(kPsTodayTrainingTime);
    // The whole part is the day, the fraction that day's practice: 45000.25 read on day 45000
    // gives 0.25 days, or 6 hours; on day 45001 it gives 0.
    const double earlier = std::floor(stored) == std::floor(now) ? stored - std::floor(stored) : 0.0;
    std::vector<StatusArea::tExerciseTimes> times;
    if (TalKernel != nullptr)
        for (int n = 1; n <= 14; ++n)
            if (const tExerciseBaseClass* exercise = TalKernel->ExerciseList().GetExercise(n))
                times.push_back({exercise->TotalTime, exercise->ExerciseTime, exercise->StopwatchStart});
    return StatusArea::TotalExerciseTime(earlier, times, now);
}
