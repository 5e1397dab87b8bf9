#include <gtest/gtest.h>

#include "exercises/exbases.h"
#include "exercises/kernel.h"
#include "exercises/routing.h"
#include "exercises/tests/harness.h"
#include "exercises/tests/stub_exercise.h"
#include "music/profiles.h"

namespace {

class StartedExercise final : public tStubExercise {};

std::unique_ptr<tExerciseBaseClass> MakeStarted() { return CreateExercise<StartedExercise>(); }

class WizardCounter final : public tSilentRoutingTargets {
public:
    void MidiInputHandleMessage(std::uint32_t) override {}
    void AudioInputPitchFrames(const tPitchFrames&) override {}
    void ShowMidiLampOn() override {}
    IViewAction* Action_AnswerInput_MidiIn() override { return nullptr; }
    IRouteMeter* ProgressBar_WavePeak() override { return nullptr; }
    void SettingsSyncTestBeat(int) override {}
    void SetMetronomeBeat(int, int) override {}
    void ShowMicrophoneWizard() override { ++wizard; }
    int wizard = 0;
};

// The microphone's two option sets: A open to the user, B on. Starting an
// exercise switches the microphone on by itself (and so, unconfigured, asks
// its wizard) only when B is set and A is clear; the defaults, with every
// option left to the user, start without it.
TEST(ExerciseStart, TheMicrophoneComesOnItselfOnlyWhenForcedAndClosedToTheUser)
{
    struct Case {
        bool choosable;
        bool forced;
        int wizard;
    };
    const Case cases[] = {{true, true, 0}, {false, true, 1}, {true, false, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        ExerciseHarness harness;
        tCXProfiles profiles;
        ProfilesUnit::SetProfiles(&profiles);
        WizardCounter targets;
        KernelRouting::SetTargets(&targets);
        {
            tKernelParts parts = DefaultKernelParts();
            parts.Exercises.fill(&MakeStarted);
            parts.Outputs = nullptr;
            parts.Inputs = nullptr;
            tTalKernel kernel{parts};
            kernel.SetCurrentExercise(2);
            tExerciseBaseClass& exercise = *kernel.ExerciseList().GetExercise(2);
            const std::uint32_t mic = 1u << kOptMicrophone;
            exercise.Controls().SetChoosable(c.choosable ? 0xFFFFFFFFu : ~mic);
            exercise.Controls().SetForced(c.forced ? 0xFFFFFFFFu : ~mic);
            ProgramSettingsRec.SetByte(2342, 0);   // the microphone never configured
            exercise.SetState(1);
            exercise.SetState(2);
            exercise.SetState(1);
        }
        EXPECT_EQ(targets.wizard, c.wizard) << "choosable " << c.choosable << ", forced " << c.forced;
        KernelRouting::SetTargets(nullptr);
        ProfilesUnit::SetProfiles(nullptr);
    }
}

}  // namespace
