// The program settings dialog's exchange with record copies: what each
// control stores, what stays untouched unless chosen, the language list's
// order, the transposition suggestion and the remote-control codes.

#include "setup/programsettingsdlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/midiin.h"
#include "core/settingsaccess.h"
#include "music/profiles.h"
#include "platform/langtexts.h"

namespace {

// Fixture for the dialog tests. rec is the record that dialogs load, and the services are lambdas
// with fixed answers, so results do not depend on the machine's files or volume.
class ProgramSettingsDialog : public ::testing::Test {
protected:
    ProgramSettingsDialog()
    {
        tProgramSettingsServices s;
        // The names are unsorted and one holds a second dot: the list test expects byte order,
        // with Espanol.x.lan shown as Espanol.
        s.LanguageFiles = [] { return std::vector<std::string>{"deutsch.lan", "English_US.lan", "Espanol.x.lan"}; };
        s.WaveFiles = [] { return std::vector<std::string>{"Correct.wav", "Wrong.wav", "Bell.wav"}; };
        s.AudioOutputVolume = [] { return 70; };
        s.AutoCheckForUpdates = [] { return true; };
        s.SetAutoCheckForUpdates = [this](bool on) { updates.push_back(on); };
        s.SetRemoteAction = [this](bool on) { remoteAction.push_back(on); };
        s.SetSendNoteOff = [](bool) {};
        m_services = std::make_unique<ScopedProgramSettingsServices>(s);
        texts.Texts().Set(ProgramSettingsText::kTxtSustainPedal, "Sustain pedal");
        DataAxs::SetCorrectSoundName(rec, "Bell.wav");
        DataAxs::SetLanguageName(rec, "Espanol");
        rec.SetByte(kPsPassMark, 90);
        rec.SetWord(2348, 800);
        // -1 marks the pitch latency as automatic, worked out from the buffer size; the 40 two
        // bytes further on is a fixed percussion latency.
        rec.SetSmallInt(kPsSyncroDelays, -1);
        rec.SetSmallInt(kPsSyncroDelays + 2, 40);
        rec.SetWord(kPsBufferFrames, 512);
        // Seven enabled codes with numbers 36 to 42. Channel value 16 is shown as "*", while lower
        // ones are shown one higher, so 3 reads "4".
        for (int i = 0; i < 7; ++i)
            rec.SetLongword(kPsRemoteControl + 4 * i, Midi::PackRemoteCode(16, 0, true, 36 + i));
    }

    // Loads rec, lets the test act, stores into a copy and returns it.
    template <class Act>
    tProgramSettingsRec Confirm(Act act)
    {
        tProgramSettings dialog(profiles);
        dialog.LoadSettings(rec);
        dialog.Shown();
        act(dialog);
        // The copy starts equal to rec, so a field the dialog does not write comes back with rec's
        // value and can be told from a changed one.
        tProgramSettingsRec out = rec;
        dialog.StoreSettings(out);
        return out;
    }

    LangTexts::ScopedLangTexts texts;
    tCXProfiles profiles;
    tProgramSettingsRec rec;
    std::vector<bool> updates, remoteAction;

private:
    // Declared last and so destroyed first: the lambdas write to updates and remoteAction, which
    // must outlive the services.
    std::unique_ptr<ScopedProgramSettingsServices> m_services;
};

TEST_F(ProgramSettingsDialog, ControlsReachTheirBytes)
{
    struct Case {
        const char* what;
        std::function<void(tProgramSettings&)> act;
        std::size_t offset;
        std::uint32_t value;
        // Bytes to read at offset: 1, 2 or 4. Values are compared unsigned, so -12 appears as 0xF4
        // in one byte and -1 as 0xFFFF in two.
        int width;
    };
    // The spacing slider runs against its byte, which holds 3 minus the position. The transposing
    // list is reversed around entry 12: 12 - 24 gives -12 and 12 - 0 gives 12. Half of 91 is cut
    // down to 45. The wave volume of 70 comes from the service, though no control was touched.
    const std::vector<Case> cases = {
        {"spacing slider at 3", [](auto& d) { d.SetSpacingPosition(3); }, 2200, 0, 1},
        {"spacing slider at 0", [](auto& d) { d.SetSpacingPosition(0); }, 2200, 3, 1},
        {"threshold 91", [](auto& d) { d.SetThreshold(91); }, kPsPassMark, 91, 1},
        {"half the threshold", [](auto& d) { d.SetThreshold(91); }, kPsDowngradeLevel, 45, 1},
        {"transposing entry 24", [](auto& d) { d.SetTransposingIndex(24); }, 1015, 0xF4, 1},
        {"transposing entry 0", [](auto& d) { d.SetTransposingIndex(0); }, 1015, 12, 1},
        {"wave volume is the output's", [](auto&) {}, 2212, 70, 2},
        {"jazz notation", [](auto& d) { d.SetNotationStyle(1); }, kPsOptionBits, 1u << 1, 4},
        {"MIDI-in transposition", [](auto& d) { d.SetMidiInTranspose(25); }, 1068, 25, 2},
        {"untouched automatic latency", [](auto&) {}, kPsSyncroDelays, 0xFFFF, 2},
        {"edited latency", [](auto& d) { d.SetLatency(1, 12); }, kPsSyncroDelays + 2, 12, 2},
        {"buffer size kept", [](auto&) {}, kPsBufferFrames, 512, 2},
        {"string instrument primary", [](auto& d) { d.PrimaryProfileChanged(1); }, 2366, 1, 1},
        {"wrong sound entry 0 is none", [](auto& d) { d.SetWrongIndex(0); }, kPsWrongSound, 0, 1},
    };
    for (const Case& k : cases) {
        tProgramSettingsRec out = Confirm(k.act);
        const std::uint32_t got = k.width == 1 ? out.Byte(k.offset) : k.width == 2 ? out.Word(k.offset)
                                                                                    : out.Longword(k.offset);
        EXPECT_EQ(got, k.value) << k.what;
    }
}

// The latencies show what the program plays with; an automatic one is kept
// automatic unless the user makes it another number, so that a later buffer
// change still applies. A shared percussion output follows the pitch edit.
TEST_F(ProgramSettingsDialog, LatencyIsStoredOnlyWhenItDiffers)
{
    {
        tProgramSettings dialog(profiles);
        dialog.LoadSettings(rec);
        // Whole division: 512 / 6 is 85, and 4 more makes 89.
        EXPECT_EQ(dialog.Latency(0), 512 / 6 + 4) << "automatic, from the buffer size";
        EXPECT_EQ(dialog.Latency(1), 40);
    }
    struct Case {
        const char* what;
        bool same;
        std::function<void(tProgramSettings&)> act;
        int pitch, percussion;   // the stored signed values
    };
    // Typing 89 equals the automatic latency, so -1 stays; 500 is cut to 127. With a shared output
    // the percussion word takes over the stored pitch value, so even without an edit rec's 40
    // becomes -1.
    const std::vector<Case> cases = {
        {"untouched", false, [](auto&) {}, -1, 40},
        {"the automatic number typed", false, [](auto& d) { d.SetLatency(0, 512 / 6 + 4); }, -1, 40},
        {"another number", false, [](auto& d) { d.SetLatency(0, 50); }, 50, 40},
        {"beyond the range", false, [](auto& d) { d.SetLatency(0, 500); }, 127, 40},
        {"percussion edited", false, [](auto& d) { d.SetLatency(1, 15); }, -1, 15},
        {"shared, untouched", true, [](auto&) {}, -1, -1},
        {"shared, pitch edited", true, [](auto& d) {
             d.SetLatency(0, 30);
             EXPECT_EQ(d.Latency(1), 30) << "the percussion field follows";
         }, 30, 30},
    };
    for (const Case& k : cases) {
        // Byte 1156 marks a percussion output shared with pitch. It is set on every pass because
        // rec keeps its value from case to case.
        rec.SetByte(1156, k.same ? 1 : 0);
        tProgramSettingsRec out = Confirm(k.act);
        EXPECT_EQ(out.SmallInt(kPsSyncroDelays), k.pitch) << k.what;
        EXPECT_EQ(out.SmallInt(kPsSyncroDelays + 2), k.percussion) << k.what;
    }
    rec.SetByte(1156, 0);
    tProgramSettingsRec out = Confirm([](auto&) {});
    // This works only if -1 was stored: 1024 / 6 is 170, plus 4 gives 174, while a saved 89 would
    // have stayed 89.
    out.SetWord(kPsBufferFrames, 1024);
    EXPECT_EQ(DataAxs::GetSyncroDelay(out.DeviceBlock(), 0), 1024 / 6 + 4) << "a later buffer change applies";
}

TEST_F(ProgramSettingsDialog, FontAndTipsChangeOnlyWhenChosen)
{
    rec.SetText(kPsScreenFontName, kPsScreenFontNameHigh, "");
    rec.SetInteger(kPsScreenFontSize, 11);
    rec.SetLongword(kPsTipsMask, 0x12);
    // The check in the lambda runs between loading and storing: it sees what the dialog displays,
    // and the checks on out show that displaying writes nothing back.
    tProgramSettingsRec out = Confirm([](tProgramSettings& d) { EXPECT_EQ(d.Font().Name, "DejaVu Sans"); });
    EXPECT_EQ(out.Text(kPsScreenFontName, kPsScreenFontNameHigh), "") << "the empty name stays empty";
    EXPECT_EQ(out.Integer(kPsScreenFontSize), 11);
    EXPECT_EQ(out.Longword(kPsTipsMask), 0x12u);

    // Name, size and style travel as one choice. ResetTips replaces the stored 0x12 with a mask
    // that has all 24 low bits set.
    out = Confirm([](tProgramSettings& d) {
        d.ChooseFont({"DejaVu Serif", 12, 3});
        d.ResetTips();
    });
    EXPECT_EQ(out.Text(kPsScreenFontName, kPsScreenFontNameHigh), "DejaVu Serif");
    EXPECT_EQ(out.Integer(kPsScreenFontSize), 12);
    EXPECT_EQ(out.Byte(kPsScreenFontStyle), 3) << "bold and italic";
    EXPECT_EQ(out.Longword(kPsTipsMask), 0xFFFFFFu);

    rec = out;
    tProgramSettings reloaded(profiles);
    reloaded.LoadSettings(rec);
    EXPECT_EQ(reloaded.Font(), (tFontChoice{"DejaVu Serif", 12, 3}));
    EXPECT_EQ(reloaded.FontCaption(), "DejaVu Serif, 12");
}

TEST_F(ProgramSettingsDialog, ListsLanguagesInByteOrderAndSoundsAfterTheNoSoundEntry)
{
    tProgramSettings dialog(profiles);
    dialog.LoadSettings(rec);
    // Capitals come before small letters by byte value, E being 0x45 and d 0x64, so deutsch is
    // last although its file came first.
    EXPECT_EQ(dialog.Languages(), (std::vector<std::string>{"English_US", "Espanol", "deutsch"}));
    EXPECT_EQ(dialog.LanguageIndex(), 1);
    // Three wave files plus the no-sound entry at 0, which moves Bell.wav, the third file, to
    // index 3.
    ASSERT_EQ(dialog.CorrectSounds().size(), 4u);
    EXPECT_EQ(dialog.CorrectIndex(), 3) << "Bell.wav";
    EXPECT_EQ(dialog.WrongIndex(), 0) << "the stored name is not in the folder";
    EXPECT_TRUE(dialog.AutoCheckForUpdates());
    dialog.SetAutoCheckForUpdates(false);
    tProgramSettingsRec out = rec;
    dialog.StoreSettings(out);
    EXPECT_EQ(DataAxs::GetLanguageName(out), "Espanol");
    EXPECT_EQ(DataAxs::GetCorrectSoundName(out), "Bell.wav");
    EXPECT_EQ(updates, std::vector<bool>{false});
}

TEST_F(ProgramSettingsDialog, StringPrimarySuggestsTheOctaveDownTransposition)
{
    struct Case {
        tStringScheme scheme;
        int suggested;
    };
    // Entry 24 stands for -12 and entry 12 for no transposition, so guitar and bass get a
    // suggestion while the violin keeps 12.
    for (const Case k : {Case{stGuitar6Str, 24}, Case{stBass4Str, 24}, Case{stViolin, 12}}) {
        profiles.SelectStringInstrument(k.scheme);
        tProgramSettings dialog(profiles);
        dialog.LoadSettings(rec);
        EXPECT_EQ(dialog.TransposingIndex(), 12);
        dialog.PrimaryProfileChanged(1);
        EXPECT_EQ(dialog.TransposingIndex(), k.suggested) << int(k.scheme);
        dialog.PrimaryProfileChanged(0);
        EXPECT_EQ(dialog.TransposingIndex(), 12);
        // 20 was not suggested, so another change to primary 0 must leave it alone, where it took
        // back 24.
        dialog.SetTransposingIndex(20);
        dialog.PrimaryProfileChanged(0);
        EXPECT_EQ(dialog.TransposingIndex(), 20) << "only the suggested entry goes back";
    }
}

TEST_F(ProgramSettingsDialog, SoundFontSlotsKeepTheFirstFour)
{
    // Five files for four slots: the first four keep their order and /e.sf2 is dropped.
    const tProgramSettingsRec out = Confirm([](tProgramSettings& d) {
        d.SetSoundFonts({"/a.sf2", "/b.sf2", "/c.sf2", "/d.sf2", "/e.sf2"});
    });
    std::vector<std::string> stored;
    tProgramSettingsRec copy = out;
    for (int slot = 0; slot < 4; ++slot)
        stored.push_back(DataAxs::GetSettingsFileName(copy.DeviceBlock(), slot));
    EXPECT_EQ(stored, (std::vector<std::string>{"/a.sf2", "/b.sf2", "/c.sf2", "/d.sf2"}));
}

TEST_F(ProgramSettingsDialog, RemoteCodesShowEditAndStore)
{
    // Built by hand to get a channel above 16: the low five bits hold the channel, bit 5 the
    // enabled flag, and the number starts at bit 16.
    rec.SetLongword(kPsRemoteControl + 4 * 1, 20 | (1u << 5) | (38u << 16));   // channel 20 in the file
    rec.SetLongword(kPsRemoteControl + 4 * 6, Midi::PackRemoteCode(3, 1, true, 64));
    rec.SetLongword(kPsRemoteControl + 4 * 8, 0xABCD);
    rec.SetByte(1152, 1);
    tProgramSettings dialog(profiles);
    dialog.LoadSettings(rec);
    EXPECT_EQ(remoteAction, std::vector<bool>{true});
    EXPECT_EQ(dialog.ChannelText(1), "*");
    EXPECT_EQ(dialog.ChannelText(6), "4");
    EXPECT_EQ(dialog.NumberText(6), "64 - Sustain pedal");
    dialog.StepNumber(6, 1);
    EXPECT_EQ(dialog.NumberText(6), "65");
    // 65 + 100 would be 165, so the step stops at 127, the highest MIDI data value.
    dialog.StepNumber(6, 100);
    EXPECT_EQ(Midi::UnpackRemoteCode(dialog.RemoteCode(6)).data1, 127) << "the number does not wrap";
    dialog.StepChannel(0, 1);
    EXPECT_EQ(dialog.ChannelText(0), "1") << "\"*\" stepped up wraps to channel 1";
    // Types do wrap, unlike numbers: one step down from 0 gives 2.
    dialog.StepType(0, -1);
    EXPECT_EQ(Midi::UnpackRemoteCode(dialog.RemoteCode(0)).type, 2);

    tProgramSettingsRec untouched = rec;
    dialog.StoreSettings(untouched);
    EXPECT_EQ(untouched.Longword(kPsRemoteControl + 4) & 0x1F, 20u) << "unedited codes go back as they were";
    EXPECT_EQ(untouched.Longword(kPsRemoteControl + 4 * 8), 0xABCDu);

    // Even a step of 0 counts as an edit, and packing turns channel 20 into 16, the value behind
    // "*".
    dialog.StepChannel(1, 0);   // an edit packs the code again
    dialog.SetEntryChecked(3, false);
    tProgramSettingsRec out = rec;
    dialog.StoreSettings(out);
    EXPECT_EQ(out.Longword(kPsRemoteControl + 4) & 0x1F, 16u);
    EXPECT_EQ(out.Longword(kPsRemoteControl + 8), rec.Longword(kPsRemoteControl + 8) & ~(1u << 5))
        << "unchecking entry 3 clears only the enabled bit of code 2";
    // No entry is learning, so an arriving message leaves the target at -1.
    dialog.HandleMidiLearn(0x403C90);
    EXPECT_EQ(dialog.LearnTarget(), -1);
}

}  // namespace
