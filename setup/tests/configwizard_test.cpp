// The configuration wizard's rules: the due pages and the buttons, the sound
// page that acts at once (and what the built-in fonts do to the instrument
// sounds), and the closing that stores the instrument, range and notation
// choices only on OK.

#include "setup/configwizard.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "audio/midiout.h"
#include "core/programsettings.h"
#include "core/users.h"
#include "music/profiles.h"
#include "setup/tests/fake_midiout.h"

namespace {

using namespace ConfigWiz;

// Byte offsets into the settings record. The rows begin at 1078 and 1088, ten bytes apart, and the
// program is two bytes into each.
constexpr std::size_t kPianoProgram = 1078 + 2;    // instrument part: piano row's program
constexpr std::size_t kStringProgram = 1088 + 2;   // string row's program

// The wizard works on global state: the settings record, the device names and the default font
// name. The constructor saves these and sets a known start, and the destructor puts them back, so
// tests do not affect each other.
class ConfigWizard : public ::testing::Test {
protected:
    ConfigWizard()
    {
        m_savedRec = ProgramSettingsRec;
        m_savedPitch = Midi::PitchOutputDeviceName();
        m_savedPercussion = Midi::PercussionOutputDeviceName();
        m_savedFont = Midi::DefaultSoundFontName();
        // Together with the cleared device names below, this makes all the pages due unless a test
        // says otherwise.
        ProgramSettingsRec = BuiltInProgramSettings();
        Midi::PitchOutputDeviceName().clear();
        Midi::PercussionOutputDeviceName().clear();
        Midi::DefaultSoundFontName() = "FluidR3 GM Cantorix";
        // Drops a wizard left from an earlier run before the new services go in.
        ResetForTests();
        tConfigServices s;
        // The services hand out pointers to members of this fixture, so they must not stay
        // installed after it is gone.
        s.Outputs = [this] { return &outputs; };
        s.User = [this] { return &user; };
        s.Profiles = [this] { return &profiles; };
        s.ServerAdministrator = [this] { return serverAdmin; };
        s.PlayDemo = [this] { ++plays; };
        // Writes 48 to 67 whatever editOk says, so the two numbers in a test can only have come
        // from this dialog.
        s.EditRange = [this](std::uint8_t& low, std::uint8_t& high) {
            low = 48;
            high = 67;
            return editOk;
        };
        s.SetStaffMusicFont = [this](int font) { staffFont = font; };
        s.SaveUser = [this] { ++saves; };
        m_services = std::make_unique<ScopedConfigServices>(s);
    }
    ~ConfigWizard() override
    {
        // The previous services return first, before the globals are restored and before the
        // members they point to are destroyed.
        m_services.reset();
        ResetForTests();
        ProgramSettingsRec = m_savedRec;
        Midi::PitchOutputDeviceName() = m_savedPitch;
        Midi::PercussionOutputDeviceName() = m_savedPercussion;
        Midi::DefaultSoundFontName() = m_savedFont;
    }

    tMIDIOut* Add(const std::string& name, bool defaultFont = false)
    {
        // The device gets the list's present count as its number, so number and position agree.
        // The list owns the device, and the returned pointer serves only for comparisons and for
        // reading the fake.
        return outputs.AddDevice(std::make_unique<FakeOut>(outputs.Count(), name, defaultFont));
    }
    // Runs the start-up check and shows the wizard. At least one page must be due, because
    // otherwise there is no wizard to dereference.
    tConfigWizard& Prepared()
    {
        RunStartupWizard();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_TRUE(ConfigWizardCreated());
        // The qualifier is needed: inside the fixture the bare name means the fixture class
        // itself.
        tConfigWizard& w = *ConfigWiz::ConfigWizard();
        w.Show();
        return w;
    }
    // Each area has one 16-bit word, so area 9 is found 18 bytes after the first.
    std::uint16_t Inputs(int area) const { return ProgramSettingsRec.Word(kRecAnswerInputs + 2u * area); }

    tMIDIOutList outputs;
    tBaseUser user;
    tCXProfiles profiles;
    bool serverAdmin = false;
    bool editOk = true;
    int plays = 0, staffFont = 0, saves = 0;

private:
    tProgramSettingsRec m_savedRec;
    std::string m_savedPitch, m_savedPercussion, m_savedFont;
    std::unique_ptr<ScopedConfigServices> m_services;
};

TEST_F(ConfigWizard, DuePagesFollowTheDeviceNameAndTheInstrumentByte)
{
    struct Case {
        bool named;
        std::uint8_t instrument;
        int pages;
    };
    // A missing device name adds one page, the sound page, and an unchosen instrument adds two.
    // Both together make 3, and neither makes 0, in which case no wizard is created at all.
    for (const Case c : {Case{false, icNotChosen, 3}, Case{false, icPiano, 1}, Case{true, icNotChosen, 2},
                         Case{true, icPiano, 0}}) {
        SCOPED_TRACE(std::to_string(c.named) + "/" + std::to_string(c.instrument));
        // Each case needs a new wizard, since the pages are decided when it is created.
        ResetForTests();
        Midi::PitchOutputDeviceName() = c.named ? "Some synth" : "";
        ProgramSettingsRec.SetByte(kRecPreferredInstrument, c.instrument);
        RunStartupWizard();
        if (c.pages == 0) {
            EXPECT_FALSE(ConfigWizardCreated());
            EXPECT_FALSE(ShowStartupWizard());
            continue;
        }
        tConfigWizard& w = *ConfigWiz::ConfigWizard();
        ASSERT_EQ(w.PageCount(), c.pages);
        EXPECT_EQ(w.InvitationVisible(), c.pages > 1);
        EXPECT_EQ(w.Pages().front(), c.named ? wpInstrument : wpSound);
        // Next walks to the last page, where it closes with OK.
        EXPECT_FALSE(w.PreviousEnabled());
        // Next returns false while it moves on and true only on the last page. With three pages it
        // returns false twice.
        for (int page = 1; page < c.pages; ++page) {
            EXPECT_FALSE(w.OnLastPage());
            EXPECT_FALSE(w.Next());
            EXPECT_TRUE(w.PreviousEnabled());
        }
        EXPECT_TRUE(w.OnLastPage());
        EXPECT_TRUE(w.Next());
        // The Next that returned true did not move, so one step back from the last of three pages
        // gives index 1. With a single page, Previous stays at 0.
        w.Previous();
        EXPECT_EQ(w.CurrentPage(), c.pages > 1 ? c.pages - 2 : 0);
    }
}

// The administrator is asked nothing, but both choices are still filled in: the default font name
// as the device, although no output of that name was added, and the piano as the instrument.
TEST_F(ConfigWizard, AServerAdministratorGetsNoPagesButTheDefaults)
{
    serverAdmin = true;
    RunStartupWizard();
    EXPECT_FALSE(ConfigWizardCreated());
    EXPECT_EQ(Midi::PitchOutputDeviceName(), "FluidR3 GM Cantorix");
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecPreferredInstrument), icPiano);
}

TEST_F(ConfigWizard, TheSoundPageSelectsTheBuiltInFontAtOnce)
{
    Add("Midi Through");
    tMIDIOut* gm = Add("FluidR3 GM Cantorix");
    // Starts at 0, so the 1 found below shows that selecting the device wrote it.
    ProgramSettingsRec.SetByte(kRecPercussionSame, 0);
    tConfigWizard& w = Prepared();
    // The device is found by its name and not by its position: "Midi Through" comes first but is
    // passed over.
    EXPECT_EQ(w.SelectedDevice(), 1);
    // Outputs 0 and 1 must both lead to the same device, because one choice on the page sets pitch
    // and percussion together.
    EXPECT_EQ(outputs.GetOutput(0), gm);
    EXPECT_EQ(outputs.GetOutput(1), gm);
    EXPECT_EQ(Midi::PitchOutputDeviceName(), "FluidR3 GM Cantorix");
    EXPECT_EQ(Midi::PercussionOutputDeviceName(), "FluidR3 GM Cantorix");
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecPercussionSame), 1);
    EXPECT_EQ(w.Volume(), gm->Volume());

    w.SetVolume(64);
    EXPECT_EQ(gm->Volume(), 64);
    // The wizard's 64 is a percentage: 64 * 127 / 100 is 81.28, sent as 81.
    EXPECT_EQ(static_cast<FakeOut*>(gm)->lastVolume, 81) << "controller 7 on the 0..127 scale";
    w.Play();
    EXPECT_EQ(plays, 1);
    // The choice survives Cancel.
    w.Close(false);
    EXPECT_EQ(Midi::PitchOutputDeviceName(), "FluidR3 GM Cantorix");
    // The sound choice has already taken effect, while the instrument is stored only on OK and so
    // stays unchosen.
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecPreferredInstrument), icNotChosen);
    EXPECT_EQ(saves, 0);
}

TEST_F(ConfigWizard, WithoutAnOutputSoNamedTheFirstDeviceIsTaken)
{
    // No output has this name, so the selection falls to index 0.
    Midi::DefaultSoundFontName() = "FluidR3 Cantorix";   // only the fallback font is installed
    Add("USB Synth");
    Add("Midi Through");
    tConfigWizard& w = Prepared();
    EXPECT_EQ(w.SelectedDevice(), 0);
    EXPECT_EQ(Midi::PitchOutputDeviceName(), "USB Synth");
}

TEST_F(ConfigWizard, OnlyTheFallbackFontResetsTheInstrumentSounds)
{
    // The GM font keeps the GM programs, so the guitar row sounds as a guitar.
    tMIDIOut* gm = Add("FluidR3 GM Cantorix");
    // The flag, not the name, marks this device as the fallback font whose selection changes the
    // instrument programs.
    tMIDIOut* fallback = Add("FluidR3 Cantorix", true);
    tConfigWizard& w = Prepared();
    ASSERT_EQ(outputs.GetOutput(0), gm);
    std::cout << "GM font: piano program " << ProgramSettingsRec.SmallInt(kPianoProgram) << ", string program "
              << ProgramSettingsRec.SmallInt(kStringProgram) << "\n";
    EXPECT_EQ(ProgramSettingsRec.SmallInt(kPianoProgram), BuiltInProgramSettings().SmallInt(kPianoProgram));
    EXPECT_EQ(ProgramSettingsRec.SmallInt(kStringProgram), BuiltInProgramSettings().SmallInt(kStringProgram));

    w.SelectDevice(1);
    ASSERT_EQ(outputs.GetOutput(0), fallback);
    std::cout << "fallback font: piano program " << ProgramSettingsRec.SmallInt(kPianoProgram) << ", string program "
              << ProgramSettingsRec.SmallInt(kStringProgram) << "\n";
    EXPECT_EQ(ProgramSettingsRec.SmallInt(kStringProgram), 1);   // the fallback font's guitar
    // The profile must follow the record, or the string instrument would go on with its old
    // program.
    EXPECT_EQ(profiles.StringInstrument->Program, 1);
}

TEST_F(ConfigWizard, NoButtonDownStoresOtherAndSolfegeKeysReplaceThePiano)
{
    // Area 1 has the piano bit and one other, area 2 has no piano bit. Only the piano bit is
    // exchanged, so the 1 in area 1 must still be there afterwards.
    ProgramSettingsRec.SetWord(kRecAnswerInputs + 2, kInputPiano | 1);
    ProgramSettingsRec.SetWord(kRecAnswerInputs + 4, 1 | 8);
    tConfigWizard& w = Prepared();
    w.Close(true);
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecPreferredInstrument), icStaffOrOther);
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecStringPrimary), 0);
    EXPECT_EQ(Inputs(1), kInputSolfege | 1);
    EXPECT_EQ(Inputs(2), 1 | 8);   // no piano: unchanged
    EXPECT_EQ(saves, 1);
}

TEST_F(ConfigWizard, StringsTakeTheGuitarTheTuningAndTheHand)
{
    ProgramSettingsRec.SetWord(kRecAnswerInputs + 2 * 9, kInputPiano);
    tConfigWizard& w = Prepared();
    w.SetInstrumentButton(icStrings);
    EXPECT_TRUE(w.TuningsEnabled());
    EXPECT_TRUE(w.LeftHandedVisible());
    ASSERT_EQ(w.Tunings().size(), 14u);   // thirteen schemes, then the custom instrument
    EXPECT_EQ(w.SelectedTuning(), 0);
    // Indexes 0 to 12 are the schemes and 13 is the custom instrument, which is stored as
    // stCustom.
    w.SelectTuning(13);
    w.SetLeftHanded(true);
    w.Close(true);
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecPreferredInstrument), icStrings);
    EXPECT_EQ(ProgramSettingsRec.Byte(kRecStringPrimary), 1);
    EXPECT_EQ(Inputs(9), kInputGuitar);
    ASSERT_NE(profiles.StringInstrument, nullptr);
    EXPECT_EQ(profiles.StringInstrument->StringScheme, stCustom);
    EXPECT_TRUE(profiles.LeftHanded);

    // The wizard still answers after closing, so the page rules can be checked again with another
    // instrument.
    w.SetInstrumentButton(icPiano);
    EXPECT_FALSE(w.TuningsEnabled());
    EXPECT_FALSE(w.LeftHandedVisible());
}

TEST_F(ConfigWizard, TheRangeKindDecidesClefAndOwnRange)
{
    user.SetVoiceRangeKind(kVoiceRangeCustom);
    user.customRangeLow = 55;
    user.customRangeHigh = 72;
    // Looks the kind up by its value, because its position in the list is not fixed. If the kind
    // is not in the list, the selection stays as it is.
    auto select = [](tConfigWizard& w, int kind) {
        for (std::size_t i = 0; i < w.RangeKinds().size(); ++i)
            if (w.RangeKinds()[i].second == kind)
                w.SelectRangeKind(static_cast<int>(i));
    };
    {
        tConfigWizard& w = Prepared();
        ASSERT_GE(w.SelectedRangeKind(), 0);
        EXPECT_EQ(w.RangeKinds()[static_cast<std::size_t>(w.SelectedRangeKind())].second, kVoiceRangeCustom);
        EXPECT_TRUE(w.EditRangeEnabled());
        w.EditCustomRange();
        // The edited range lives in the wizard until OK. It is stored only if the custom kind is
        // still selected then, which is why 55 is still there after the tenor was chosen.
        EXPECT_EQ(w.RangeLow(), 48);
        select(w, kVoiceKindTenor8vb);
        EXPECT_FALSE(w.EditRangeEnabled());
        w.Close(true);
        EXPECT_EQ(user.GetVoiceRangeKind(), kVoiceKindTenor8vb);
        EXPECT_EQ(ProgramSettingsRec.Byte(kRecMelodyClef), kClefTreble8vb);
        EXPECT_EQ(user.customRangeLow, 55);   // another kind keeps the stored range
    }
    ResetForTests();
    // The first OK stored an instrument, so it is set back to unchosen to make the instrument and
    // range pages due again.
    ProgramSettingsRec.SetByte(kRecPreferredInstrument, icNotChosen);
    ProgramSettingsRec.SetByte(kRecMelodyClef, 1);
    {
        tConfigWizard& w = Prepared();
        select(w, kVoiceRangeCustom);
        w.EditCustomRange();
        w.Close(true);
        EXPECT_EQ(user.GetVoiceRangeKind(), kVoiceRangeCustom);
        EXPECT_EQ(user.customRangeLow, 48);
        EXPECT_EQ(user.customRangeHigh, 67);
        // A custom range does not imply a clef, so the 1 set above is kept.
        EXPECT_EQ(ProgramSettingsRec.Byte(kRecMelodyClef), 1);
    }
}

TEST_F(ConfigWizard, JazzSetsTheBitAndTheStaffFontCancelStoresNothing)
{
    tConfigWizard& w = Prepared();
    EXPECT_EQ(w.NotationStyle(), 0);
    w.SetNotationStyle(1);
    // Copied after the wizard was shown, so whatever showing it does is not counted as a change by
    // Cancel.
    const tProgramSettingsRec before = ProgramSettingsRec;
    const std::uint8_t kindBefore = user.GetVoiceRangeKind();
    w.SetInstrumentButton(icStrings);
    w.Close(false);
    for (std::size_t offset : {kRecPreferredInstrument, kRecMelodyClef, kRecStringPrimary})
        EXPECT_EQ(ProgramSettingsRec.Byte(offset), before.Byte(offset)) << offset;
    for (int area = 1; area <= 14; ++area)
        EXPECT_EQ(Inputs(area), before.Word(kRecAnswerInputs + 2u * area));
    EXPECT_EQ(ProgramSettingsRec.Longword(kRecOptionBits), before.Longword(kRecOptionBits));
    EXPECT_EQ(user.GetVoiceRangeKind(), kindBefore);
    EXPECT_EQ(staffFont, 0);
    EXPECT_EQ(saves, 0);

    // The same wizard keeps its choices through Cancel, so the style chosen above is stored now.
    w.Close(true);
    EXPECT_NE(ProgramSettingsRec.Longword(kRecOptionBits) & kJazzNotationBit, 0u);
    // Font 2 goes with jazz notation and font 1 with the plain style. Both the bit and the font
    // have to change back together.
    EXPECT_EQ(staffFont, 2);
    w.SetNotationStyle(0);
    w.Close(true);
    EXPECT_EQ(ProgramSettingsRec.Longword(kRecOptionBits) & kJazzNotationBit, 0u);
    EXPECT_EQ(staffFont, 1);
}

}  // namespace
