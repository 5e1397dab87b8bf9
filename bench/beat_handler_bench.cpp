// Main-thread time of melodic imitation's beat handler at the fastest tempo:
// every beat of a run of takes, including the bar appended at a bar's last
// beat and the next melody generated and appended at the take's last beat.
// A small harness (no Google Benchmark): prints p50, p99 and max.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/meloimit.h"
#include "exercises/settingsbytes.h"
#include "instruments/pitchmanager.h"
#include "music/profiles.h"
#include "music/realtimelists.h"
#include "music/tonedata.h"

namespace {

// Takes the place of a MIDI device and returns at once from each call, so the measured times
// contain no driver or hardware work.
class SilentOut final : public tMIDIOut {
public:
    SilentOut() : tMIDIOut(0, kKindPort, "Silent") {}
    bool IsOpen() const override { return true; }
    bool Open() override { return true; }
    void ListBanks(std::vector<std::string>*) override {}
    void ListPrograms(int, tProgramList*) override {}
    void SelectProgram(int, int, int) override {}
    int ShortMsg(std::uint32_t) override { return 0; }
    int NoteOff(int, int) override { return 0; }
    int NoteOn(int, int, int) override { return 0; }
    int ProgramChange(int, int) override { return 0; }
    int ControlChange(int, int, int) override { return 0; }
    int PitchBend(int, int, int) override { return -1; }
    int KeyPressure(int, int) override { return -1; }
    int ChannelPressure(int, int) override { return -1; }
};

// At 300 beats a minute the handler has 200 ms until the next beat. The 20000 beats would last
// over an hour if played; the loop runs them back to back.
constexpr int kFastestTempo = 300;
constexpr int kBeats = 20000;

// Takes the values by copy because sorting reorders them. p must lie within 0 to 1; the index is
// rounded down, so with 20000 values p 0.99 gives 19799.01 and picks element 19799.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

}  // namespace

int main()
{
    tToneDataV6 toneData;
    // Stores a pointer to a local object, which is why it is set back to null before main returns.
    SetToneData(&toneData);
    ProgramSettingsRec = BuiltInProgramSettings();
    ProgramSettingsRec.SetByte(kPsPlayLeadIn, 0);
    tMIDIOutList outputs;
    outputs.SelectPitchOutput(outputs.AddDevice(std::make_unique<SilentOut>()));
    tCXProfiles profiles;
    tCXMidiPlayer player(&profiles, &outputs);
    player.SelectProfile(0);
    CXMidiPlayer = &player;

    auto setup = DataAxs::CreateExSetupForExercise(14);
    // Only a typed view of the setup. The unique_ptr stays the owner and has to outlive the
    // exercise that is given the same pointer.
    tMelodyExSetupV6* melody = DataAxs::AsMelodyExSetup(setup.get());
    melody->QuestionSource = 1;
    melody->Record[kMeRhythms] = 1;
    melody->Record[kMeToneCount] = 6;
    melody->Record[kMeBars] = 2;
    melody->Tempo = kFastestTempo;
    melody->SetPlayerOptionBit(false);

    tCXPitchManager manager;
    manager.SetPlayer(&player);
    auto ex = CreateExercise<tExMeloImit>();
    ex->ExerciseNumber = 14;
    ex->SetState(1);
    ex->SetAnswerManager(&manager);
    ex->SetExerciseSetup(setup.get());
    ex->SetState(2);
    ex->AutoNewQuestion = true;
    ex->AutoNewQuestionRightOnly = false;
    ex->NewQuestion();

    std::vector<double> micros;
    // Room for all beats at once, so the vector does not reallocate during the run.
    micros.reserve(kBeats);
    for (int i = 0; i < kBeats; ++i) {
        // Fetched again on each pass, because the handler may have moved on to another question.
        // The start of an answer is marked before the clock starts and is not part of the
        // measurement.
        tCXVoiceListPitch* list = ex->GetPitchVoiceList();
        // Somebody sings as soon as the question has been played.
        if (ex->EndBeat >= 0 && ex->PlayerEventCount > ex->EndBeat && !list->Started())
            list->SetStarted(true);
        const int next = ex->PlayerEventCount + 1;
        // Guards the modulo below against a numerator of 0. In 4/4 with 6 events counted, next is
        // 7 and the handler gets 3; after one more it gets 0, the start of a bar.
        const int numerator = std::max(1, list->TimeSignature().Numerator());
        // Only the handler call lies between the two clock readings. The steady clock cannot jump
        // when the system time is adjusted.
        const auto start = std::chrono::steady_clock::now();
        ex->OnPlayerEventAt(0, next % numerator);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    // The answered count shows whether the run really got through takes; if it stayed at 0, the
    // times would not cover the change to a new melody.
    std::printf("beat handler at %d bpm, %d beats, %d answered\n", kFastestTempo, kBeats, ex->AnsweredCount);
    std::printf("p50 %.1f us  p99 %.1f us  max %.1f us\n", Percentile(micros, 0.5), Percentile(micros, 0.99),
                *std::max_element(micros.begin(), micros.end()));
    // The exercise lets go of the manager and is destroyed while the manager, setup and player
    // still exist. The global pointers are cleared after that, before their targets leave scope.
    ex->SetAnswerManager(nullptr);
    ex.reset();
    CXMidiPlayer = nullptr;
    SetToneData(nullptr);
    return 0;
}
