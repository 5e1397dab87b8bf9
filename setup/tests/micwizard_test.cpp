// The microphone wizard's rules: sliders and their bytes, the transposition
// list, the input on each page and around focus changes, the displays, and
// the input given back to a running exercise.

#include "setup/micwizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audioinput.h"
#include "core/programsettings.h"
#include "music/profiles.h"
#include "music/tonenaming.h"
#include "platform/langtexts.h"

namespace {

using namespace MicWizard;

// Replaces the wizard's services with ones that only record what they are asked, so the rules can
// be checked without an audio device. The program settings are global, so they are saved, set to
// known values and put back afterwards. Tests that need more take the installed services, change
// some of them and install the result on top.
class MicrophoneWizard : public ::testing::Test {
protected:
    MicrophoneWizard()
    {
        m_saved = ProgramSettingsRec;
        ProgramSettingsRec = tProgramSettingsRec();
        ProgramSettingsRec.SetByte(kRecPitchLevel, 20);
        ProgramSettingsRec.SetByte(kRecClapSensitivity, 2);
        ProgramSettingsRec.SetWord(kRecConcertPitch, 4400);
        tMicServices s;
        s.StartMicrophone = [this](std::uint8_t o, std::uint8_t m) {
            // Consumer and mode in one number: 203 is the pitch consumer 20 in mode 3, 211 the
            // clap consumer 21 in mode 1, and 91 an exercise 9 in mode 1. This works as long as
            // the mode has one digit.
            starts.push_back(o * 10 + m);
            owner = o;
            mode = m;
            return true;
        };
        s.StopMicrophone = [this] {
            ++stops;
            // Owner 0 means that nobody uses the input. The mode is left as it was.
            owner = 0;
        };
        s.InputOwner = [this] { return owner; };
        s.InputMode = [this] { return mode; };
        s.SetLevels = [this](bool, double level) { levels.push_back(static_cast<int>(level)); };
        s.SetClapSensitivity = [this](int index) { claps.push_back(index); };
        m_services = std::make_unique<ScopedMicServices>(s);
        texts.Texts().Set(5626, "%s Hz");
        // These 39 texts belong to the 39 entries of the transposition list, in order: entry 0
        // uses 5648, entry 12 uses 5660 and entry 14 uses 5662.
        for (int id = 5648; id <= 5686; ++id)
            texts.Texts().Set(id, "T" + std::to_string(id));
    }
    ~MicrophoneWizard() override { ProgramSettingsRec = m_saved; }

    LangTexts::ScopedLangTexts texts;
    tCXProfiles profiles;
    std::vector<int> starts, levels, claps;
    int stops = 0;
    std::uint8_t owner = 0, mode = 0;

private:
    tProgramSettingsRec m_saved;
    // Declared last and so destroyed first, which removes the recording services before the lists
    // they write to are gone.
    std::unique_ptr<ScopedMicServices> m_services;
};

TEST_F(MicrophoneWizard, SlidersFollowTheStoredBytesAndStoreTens)
{
    // The sliders are to be checked against the built-in settings, so the fixture's own values are
    // replaced here.
    ProgramSettingsRec = BuiltInProgramSettings();
    tMicrophoneWizard wizard(profiles);
    wizard.Prepare();
    EXPECT_EQ(wizard.LevelSlider(), 4);
    EXPECT_EQ(wizard.ClapSlider(), 7);
    EXPECT_EQ(wizard.ConcertPitch(), 4400);
    EXPECT_FALSE(wizard.LowRange());
    EXPECT_EQ(wizard.MicTranspose(), 0);
    EXPECT_EQ(LevelPosition(60), 0);
    EXPECT_EQ(LevelPosition(-60), 12);
    // Each position is 10 below the one before, from 60 at position 0 down to -60 at position 12;
    // position 4 is 20. Levels below zero are kept in a single byte, so it has to be read back as
    // signed.
    for (int position = 0; position <= 12; ++position) {
        wizard.SetLevelSlider(position);
        const int stored = static_cast<std::int8_t>(ProgramSettingsRec.Byte(kRecPitchLevel));
        EXPECT_EQ(stored % 10, 0) << position;
        EXPECT_EQ(LevelPosition(stored), position);
    }
    EXPECT_EQ(levels.back(), -60);
    // Positions 0 to 3 store 9 to 6, which the onset detector reads as one threshold.
    for (int position = 0; position <= 3; ++position) {
        wizard.SetClapSlider(position);
        EXPECT_EQ(ProgramSettingsRec.Byte(kRecClapSensitivity), 9 - position);
        tAudioRhythmDetect detector;
        // The detector gets the value that the wizard handed to its service, so the slider and the
        // detector are checked together.
        detector.SetSensitivity(claps.back());
        EXPECT_EQ(detector.Threshold(), 260) << position;
    }
}

TEST_F(MicrophoneWizard, TransposingListAndItsChoice)
{
    // The list runs downwards from +12, so an entry's place is 12 minus the transposition: 0 is at
    // 12, -2 at 14 and -12 at 24. The tone in brackets for -2 is 34, two semitones below the C at
    // 36, spelled with a flat.
    const std::vector<std::string> items = TransposingItems();
    ASSERT_EQ(items.size(), 39u);
    EXPECT_TRUE(items[12].starts_with("0 (")) << items[12];
    EXPECT_TRUE(items[12].ends_with(" T5660"));
    EXPECT_EQ(items[14].substr(0, 2), "-2");
    EXPECT_TRUE(items[14].ends_with(") T5662"));
    EXPECT_EQ(items[14], "-2 (" + ToneNaming().GetLetterToneName(34, atFlat) + ") T5662");
    EXPECT_EQ(items[0].substr(0, 3), "+12");

    // Set before the wizard is prepared, which takes its selection from the profiles.
    profiles.SetTranspose(-2);
    tMicrophoneWizard wizard(profiles);
    wizard.Prepare();
    EXPECT_EQ(wizard.TransposingIndex(), 14);
    wizard.SelectTransposition(24);
    EXPECT_EQ(profiles.Transposition, -12);
    // -12 as a signed byte is 256 - 12 = 244, or 0xF4.
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecTransposition), 0xF4) << "kept for the next start";
}

// The four pages before the clap page share one pitch input, so stepping through them starts it
// only once; the second start comes with the claps. After a loss of focus the input resumes on
// Activate or on Next, in the kind the current page needs. Next gives true only from the last
// page.
TEST_F(MicrophoneWizard, InputFollowsThePagesAndTheFocus)
{
    tMicrophoneWizard wizard(profiles);
    wizard.Prepare();
    wizard.Start();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(wizard.Next());
    EXPECT_EQ(wizard.Page(), kClapPage);
    // Exactly two starts after four steps: a restart on a page that listens to the same thing
    // would show up as an extra 203.
    EXPECT_EQ(starts, (std::vector<int>{203, 211}));
    wizard.Deactivate();
    wizard.Activate();
    EXPECT_EQ(starts.back(), 211) << "back on the clap page, claps again";
    wizard.Back();
    EXPECT_EQ(starts.back(), 203);
    EXPECT_EQ(wizard.Page(), 3);
    wizard.Deactivate();
    EXPECT_TRUE(wizard.InputSuspended());
    EXPECT_FALSE(wizard.Next());
    EXPECT_FALSE(wizard.InputSuspended()) << "Next resumes the input";
    EXPECT_TRUE(wizard.Next()) << "Finish";
}

TEST_F(MicrophoneWizard, DisplaysNotesClapsAndLevels)
{
    // The displays work on a wizard that was neither prepared nor started, so this test needs no
    // input.
    tMicrophoneWizard wizard(profiles);
    tPitchFrames frames{};
    frames[0].note = 69;
    frames[0].frequency = 440.04f;
    wizard.ShowPitch(frames);
    EXPECT_EQ(wizard.NoteText(), "A4");
    EXPECT_EQ(wizard.FrequencyText(), "440.0 Hz");
    // Note 0 means that no tone was found. The frame still holds 440.04, yet the frequency text
    // must be empty, so the note decides and not the frequency.
    frames[0].note = 0;
    wizard.ShowPitch(frames);
    EXPECT_EQ(wizard.NoteText(), "-");
    EXPECT_EQ(wizard.FrequencyText(), "");
    for (int i = 0; i < 8; ++i)
        wizard.ShowClap();
    EXPECT_EQ(wizard.ClapMarker(), 0) << "eight claps come round to the first marker";
    wizard.SetMeter(96);
    EXPECT_EQ(wizard.Meter(), 96);
    // The meter is limited to 0 to 120, so a level outside ends up at the nearer end.
    wizard.SetMeter(200);
    EXPECT_EQ(wizard.Meter(), 120);
    wizard.SetMeter(-4);
    EXPECT_EQ(wizard.Meter(), 0);
}

TEST_F(MicrophoneWizard, FinishMarksTheWizardDoneAndTheExerciseGetsItsInputBack)
{
    struct Case {
        bool finished;
        std::uint8_t owner;
    };
    // The first case finishes the wizard with nobody on the input; the second only closes it while
    // exercise 9 is listening. The done mark must depend on the result alone, and the restart on
    // the earlier owner alone.
    for (const Case k : {Case{true, 0}, Case{false, 9}}) {
        ProgramSettingsRec.SetByte(kRecFinished, 0);
        owner = k.owner;
        mode = k.owner ? 1 : 0;
        starts.clear();
        // Starts from the fixture's recording services, so starts and owner are still followed;
        // only the window is replaced.
        tMicServices s = MicServices();
        s.RunWindow = [&] {
            EXPECT_NE(ActiveWizard(), nullptr);
            return k.finished;
        };
        ScopedMicServices running(s);
        ShowMicrophoneWizard(profiles);
        EXPECT_EQ(ProgramSettingsRec.Byte(kRecFinished), k.finished ? 1 : 0);
        EXPECT_EQ(ActiveWizard(), nullptr);
        EXPECT_EQ(owner, k.owner) << "an exercise's input runs again for it";
        if (k.owner) {
            // Both parts come back: 9 * 10 + 1. The wizard has to note the mode before it starts
            // its own input, which overwrites it.
            EXPECT_EQ(starts.back(), 91);
        }
    }
}

}  // namespace

namespace {

TEST_F(MicrophoneWizard, DevicesConcertPitchAndTheRoutedInput)
{
    std::vector<std::string> selected;
    double reference = 0;
    int closes = 0;
    tMicServices s = MicServices();
    s.InputDevices = [] { return std::vector<std::string>{"Built-in", "USB Mic"}; };
    s.SelectedInputDevice = [] { return std::string("USB Mic"); };
    s.SelectInputDevice = [&](const std::string& name) { selected.push_back(name); };
    s.SetConcertPitch = [&](double hz) { reference = hz; };
    s.CloseInput = [&] { ++closes; };
    s.RunWindow = [&] {
        tMicrophoneWizard* w = ActiveWizard();
        EXPECT_NE(w, nullptr);
        if (!w)
            return false;
        EXPECT_EQ(w->Devices().size(), 2u);
        EXPECT_EQ(w->SelectedDevice(), 1);
        // Drops the start made on opening, so the list shows only what the change of device
        // causes.
        starts.clear();
        w->SelectDevice(0);
        EXPECT_EQ(selected, std::vector<std::string>{"Built-in"});
        EXPECT_EQ(starts, std::vector<int>{203}) << "the new device listens for pitches";
        // What the kernel routes for consumers 20 and 21 reaches the open wizard.
        tPitchFrames frames{};
        // Note 57 is an octave below A4, at half its 440 Hz.
        frames[0].note = 57;
        frames[0].frequency = 220.0f;
        RoutePitch(frames);
        EXPECT_EQ(w->NoteText(), "A3");
        RouteClap();
        EXPECT_EQ(w->ClapMarker(), 1);
        IRouteMeter* meter = RouteLevelBar();
        EXPECT_NE(meter, nullptr);
        if (meter) {
            // The routed meter is a way into the open wizard: a position set through it must show
            // in the wizard's own Meter.
            meter->SetPosition(77);
            EXPECT_EQ(meter->Position(), 77);
            EXPECT_EQ(w->Meter(), 77);
        }
        w->Deactivate();
        EXPECT_EQ(closes, 1) << "losing the focus closes the input";
        EXPECT_EQ(w->Meter(), 0);
        return false;
    };
    ScopedMicServices running(s);
    // Must be stored before the wizard opens, which reads it, divides by ten and passes 442.0 to
    // the service.
    ProgramSettingsRec.SetWord(kRecConcertPitch, 4420);
    ShowMicrophoneWizard(profiles);
    EXPECT_DOUBLE_EQ(reference, 442.0);
    // After closing there is no level bar to hand out, so a caller has to be ready for a null
    // pointer.
    EXPECT_EQ(RouteLevelBar(), nullptr);
    tPitchFrames frames{};
    RoutePitch(frames);   // nothing open: dropped
    RouteClap();
}

}  // namespace
