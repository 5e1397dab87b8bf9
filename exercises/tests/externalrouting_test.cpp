// The kernel's MIDI routing over the real MIDI keyboard instrument.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/midiin.h"
#include "audio/midiplayer.h"
#include "exercises/exbases.h"
#include "exercises/kernel.h"
#include "exercises/routing.h"
#include "exercises/tests/harness.h"
#include "exercises/tests/stub_exercise.h"
#include "instruments/external.h"
#include "instruments/managerbase.h"
#include "music/notes.h"
#include "music/profiles.h"

namespace {

class tQuietExercise final : public tStubExercise {};

// A plain function, so that its address can go into every slot of the factory table.
std::unique_ptr<tExerciseBaseClass> MakeQuiet() { return CreateExercise<tQuietExercise>(); }

// Records the keyboard's messages as "code" or "code:pitch".
class tMessageLog final : public tCXInstrumentManagerBase {
public:
    tMessageLog() { MidiInputMode = 1; }
    tCXVoiceListBase* GetVoiceList() const override { return nullptr; }
    void InstrumentMessage(IInstrument&, std::uint8_t code, tImObject object) override
    {
        // Attaching the keyboard sends messages of its own; they are dropped so that the log holds
        // only what the keys cause.
        if (code == imRegister || code == imManagerAttached)
            return;
        const tCXNoteEx* note = object.Note();
        text.push_back(std::to_string(code) + (note ? ":" + std::to_string(note->GetPitch()) : ""));
    }
    // The log keeps text only, so the note is passed on as a plain pointer and is freed when this
    // call returns.
    void InstrumentMessage(IInstrument& sender, std::uint8_t code, std::unique_ptr<tCXNoteEx> note) override
    {
        InstrumentMessage(sender, code, tImObject(note.get()));
    }
    void* InstrumentQuery(IInstrument&, std::uint8_t, void* data) override { return data; }
    void InstrumentRemoved(IInstrument&) override {}
    // Empties the log as it returns it, so every send is compared on its own.
    std::vector<std::string> TakeText() { return std::exchange(text, {}); }

    std::vector<std::string> text;
};

// Routing targets that hand the kernel's MIDI messages to the real keyboard instrument and offer
// an answer input action the test can check.
class tKeyboardTargets final : public tSilentRoutingTargets {
public:
    explicit tKeyboardTargets(tCXMidiInput& keyboard) : m_keyboard(keyboard) {}
    void MidiInputHandleMessage(std::uint32_t message) override { m_keyboard.HandleMidiMessage(message); }
    IViewAction* Action_AnswerInput_MidiIn() override { return &midiIn; }

    FakeAction midiIn{"midi in"};

private:
    tCXMidiInput& m_keyboard;
};

using Texts = std::vector<std::string>;

TEST(RoutingExternal, OneToneInputThroughTheKernelKeepsTheHighestHeldKey)
{
    ExerciseHarness harness;
    tCXProfiles profiles;
    ProfilesUnit::SetProfiles(&profiles);
    tKernelParts parts = DefaultKernelParts();
    parts.Exercises.fill(&MakeQuiet);
    parts.Outputs = nullptr;
    parts.Inputs = nullptr;
    tTalKernel kernel{parts};
    kernel.SetCurrentExercise(1);
    Midi::MIDIInputClient() = 1;
    Midi::HeldNotes() = {};
    ProgramSettingsRec.SetByte(1154, 1);   // one-note input

    tMessageLog manager;
    tCXMidiInput keyboard;
    keyboard.SetInstrumentManager(&manager);
    tKeyboardTargets targets(keyboard);
    targets.midiIn.checked = true;
    KernelRouting::SetTargets(&targets);

    auto send = [&](int status, int note) {
        // Only a note-on (0x90) carries a velocity, here 100; a release is sent with 0.
        KernelRouting::HandleMidiIn(kernel, MIDIPlayer::PackShortMsg(status, note, status == 0x90 ? 100 : 0));
        return manager.TakeText();
    };
    EXPECT_EQ(send(0x90, 60), (Texts{"0:60", "2:60", "5:60"}));
    // The higher key takes over: 60 is ended with 3 before 64 starts with 2.
    EXPECT_EQ(send(0x90, 64), (Texts{"3:60", "2:64"}));
    // Key 60 stopped being the tone when 64 replaced it, so letting it go sends nothing.
    EXPECT_EQ(send(0x80, 60), Texts{});
    EXPECT_EQ(send(0x80, 64), (Texts{"6", "3:64", "1"}));   // released while still the tone

    // The keyboard, the targets and the profiles are locals, while the pointers to them and the
    // MIDI state are global. They are cleared here so that later tests don't see dead objects or
    // held notes.
    keyboard.SetInstrumentManager(nullptr);
    KernelRouting::SetTargets(nullptr);
    Midi::HeldNotes() = {};
    Midi::MIDIInputClient() = 0;
    ProfilesUnit::SetProfiles(nullptr);
}

}  // namespace
