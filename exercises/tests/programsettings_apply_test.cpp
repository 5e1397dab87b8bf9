#include "exercises/programsettings_apply.h"

#include <filesystem>
#include <cstring>
#include <functional>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commonoptions.h"
#include "core/datafolder.h"
#include "core/programsettings.h"
#include "audio/midiin.h"
#include "audio/midiout.h"
#include "exercises/kernel.h"
#include "exercises/tests/harness.h"
#include "music/profiles.h"
#include "music/tonedata.h"
#include "platform/tempdir.h"

namespace {

namespace fs = std::filesystem;

void WritePlayback(tProgramSettingsRec& rec, std::size_t offset, PlaybackSettingsRecord r)
{
    WritePlaybackSettings(r, rec.Bytes().subspan(offset, kPlaybackSettingsRecordSize));
}

class RecordingSettingsTargets final : public ISettingsTargets {
public:
    void SetPrintVisible(bool visible) override { print.push_back(visible); }
    bool LoadSoundFont(int slot, const std::string&, bool, int) override
    {
        slots.push_back(slot);
        return true;
    }
    void LoadLanguageFile(const std::string& file) override { languages.push_back(file); }
    void ApplyMainFont(const std::string& name, int size, int style) override
    {
        fonts.push_back(name + "/" + std::to_string(size) + "/" + std::to_string(style));
    }
    bool ImportBuiltInSongs(const std::string&, std::string& error) override
    {
        ++imports;
        if (failImport)
            error = "locked";
        return !failImport;
    }
    std::vector<bool> print;
    std::vector<int> slots;
    std::vector<std::string> languages;
    std::vector<std::string> fonts;
    int imports = 0;
    bool failImport = false;
};

class ProgramSettingsTest : public ::testing::Test {
protected:
    ProgramSettingsTest()
    {
        root = fs::path(testing::TempDir()) / ("cx_ps_" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* d : {"lang", "common", "res/SongDatabase", "shared/Data", "setups"})
            fs::create_directories(root / d);
        for (const char* l : {"English_US.lan", "Svenska.lan"})
            std::ofstream(root / "lang" / l) << "x";
        std::ofstream(root / "res/SongDatabase/realbook.db") << "x";
        DataAxs::tFolders f = DataAxs::Folders();
        f.LanguageDir = (root / "lang").string() + "/";
        f.CommonDir = (root / "common").string() + "/";
        f.ResourcesDir = (root / "res").string() + "/";
        f.SharedDataDir = (root / "shared").string() + "/";
        folders = std::make_unique<DataAxs::ScopedFolders>(f);
        KernelSettings::SetTargets(&targets);
        savedCommon = CommonSettingsRec;
        CommonSettingsRec = {};
    }
    ~ProgramSettingsTest() override
    {
        KernelSettings::SetTargets(nullptr);
        CommonSettingsRec = savedCommon;
        folders.reset();
        fs::remove_all(root);
    }

    fs::path root;
    std::unique_ptr<DataAxs::ScopedFolders> folders;
    RecordingSettingsTargets targets;
    tCommonSettingsRec savedCommon;
    ExerciseHarness harness;
    tTalKernel kernel;
};

TEST_F(ProgramSettingsTest, AFixtureRecordGoesIntoTheProfilesAndBack)
{
    tProgramSettingsRec rec = BuiltInProgramSettings();
    rec.SetByte(1016, stBass4Str);
    WritePlayback(rec, 1078, {0, 5, 90, 60, 0});
    WritePlayback(rec, 1088, {1, 24, 80, 60, 0});
    WritePlayback(rec, 1098, {9, 0, 110, 37, 128});
    WritePlayback(rec, 1108, {9, 0, 120, 56, 128});
    WritePlayback(rec, 1118, {2, 0, 100, 39, 128});
    WritePlayback(rec, 1128, {3, 0, 100, 40, 128});
    const std::pair<tSoundProfile, std::size_t> programs[] = {
        {spGuitar, 1140}, {spBass, 1142}, {spViolin, 1144}, {spCello, 1146}, {spBanjo, 1148}, {spCustomString, 1138}};
    int program = 30;
    for (auto [id, offset] : programs)
        rec.SetSmallInt(offset, static_cast<std::int16_t>(program++));
    rec.SetByte(1027, 3);
    rec.SetByte(1017, 4);
    for (int i = 0; i < 4; ++i)
        rec.SetByte(1018 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(40 + 5 * i));
    rec.SetByte(1026, 2);
    rec.SetByte(2366, 1);

    tCXProfiles profiles;
    KernelSettings::ApplyProfileSettings(rec, profiles);
    ASSERT_NE(profiles.StringInstrument, nullptr);
    EXPECT_EQ(profiles.StringInstrument->StringScheme, stBass4Str);
    EXPECT_EQ(profiles.PianoProfile->Program, 5);
    EXPECT_EQ(profiles.MetronomeBeatProfile->Velocity, 120);
    EXPECT_EQ(profiles.SustainedClapProfile->Channel, 3);
    // The chords take the piano's record, program 0 and the lowest channel no profile uses.
    EXPECT_EQ(profiles.ChordsProfile->Program, 0);
    EXPECT_EQ(profiles.ChordsProfile->Velocity, 90);
    EXPECT_EQ(profiles.ChordsProfile->Channel, 4);
    program = 30;
    for (int i = 0; i < profiles.Count(); ++i) {
        const tCXProfile* p = profiles.GetProfile(i);
        for (std::size_t k = 0; k < std::size(programs); ++k) {
            if (p->SoundProfile == programs[k].first) {
                EXPECT_EQ(p->Program, 30 + static_cast<int>(k)) << ProfilesUnit::SoundProfileName(p->SoundProfile);
            }
        }
    }
    EXPECT_TRUE(profiles.LeftHanded);
    ASSERT_NE(profiles.CustomStringInstrument, nullptr);
    EXPECT_EQ(profiles.CustomStringInstrument->StringCount(), 4);
    EXPECT_EQ(profiles.CustomStringInstrument->OpenString(3), 55);
    EXPECT_EQ(profiles.CustomStringInstrument->CustomTransposition, -24);
    EXPECT_EQ(profiles.PlaybackProfile->SoundProfile, spGuitar);

    tProgramSettingsRec back = BuiltInProgramSettings();
    KernelSettings::StoreProfileSettings(back, profiles);
    for (std::size_t offset : {1078u, 1098u, 1108u, 1118u, 1128u})
        EXPECT_EQ(ReadPlaybackSettings(back.Bytes().subspan(offset, 10)), ReadPlaybackSettings(rec.Bytes().subspan(offset, 10)))
            << offset;
    for (auto [id, offset] : programs)
        EXPECT_EQ(back.SmallInt(offset), rec.SmallInt(offset)) << offset;
    for (std::size_t offset : {1017u, 1018u, 1019u, 1020u, 1021u, 1026u, 1027u})
        EXPECT_EQ(back.Byte(offset), rec.Byte(offset)) << offset;
}

TEST_F(ProgramSettingsTest, LanguagesAndTheirFiles)
{
    struct Case {
        const char* stored;
        bool known;
        const char* loaded;
    };
    const std::string dir = DataAxs::Folders().LanguageDir;
    for (const Case& c : {Case{"Svenska", true, "Svenska"}, Case{"klingon", false, "English_US"},
                          Case{"../x", false, "English_US"}, Case{"..", false, "English_US"}, Case{"", false, "English_US"}}) {
        EXPECT_EQ(KernelSettings::IsKnownLanguage(c.stored), c.known) << c.stored;
        EXPECT_EQ(KernelSettings::LanguageToLoad(c.stored, dir), c.loaded) << c.stored;
    }
    // "../x" must not be read even when such a file exists outside the folder.
    std::ofstream(root / "x.lan") << "x";
    EXPECT_EQ(KernelSettings::LanguageToLoad("../x", dir), "English_US");
}

TEST_F(ProgramSettingsTest, FullApplicationFoldersSoundFontsAndTheBuiltInSongsOnce)
{
    tProgramSettingsRec& rec = ProgramSettingsRec;
    rec.SetText(kPsLanguageName, kPsLanguageNameHigh, "Svenska");
    rec.SetText(kPsSetupFolder, kPsPathHigh, (root / "gone").string());
    rec.SetText(kPsCourseFolder, kPsPathHigh, (root / "gone2").string());
    for (int slot = 0; slot < 4; ++slot) {
        const fs::path file = root / ("sf" + std::to_string(slot) + ".sf2");
        if (slot != 2)
            std::ofstream(file) << "x";
        rec.SetText(kPsSoundFontNames + 256 * static_cast<std::size_t>(slot), kPsPathHigh, file.string());
    }
    targets.failImport = true;
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    EXPECT_EQ(targets.print, std::vector<bool>{true});
    EXPECT_EQ(targets.slots, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(rec.Text(kPsCourseFolder, kPsPathHigh), DataAxs::Folders().CommonDir);
    EXPECT_NE(rec.Text(kPsSetupFolder, kPsPathHigh), (root / "gone").string());
    EXPECT_EQ(targets.languages, std::vector<std::string>{DataAxs::Folders().LanguageDir + "Svenska.lan"});
    EXPECT_EQ(kernel.LanguageName, "Svenska");
    // A failed import stays pending and runs again, once.
    EXPECT_EQ(targets.imports, 1);
    EXPECT_FALSE(DataAxs::HasCommonOption(CommonSettingsRec, kCommonOptionSongsImported));
    targets.failImport = false;
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    EXPECT_EQ(targets.imports, 2);
    EXPECT_TRUE(DataAxs::HasCommonOption(CommonSettingsRec, kCommonOptionSongsImported));
}

TEST_F(ProgramSettingsTest, KeepDataReloadsTheLanguageOnlyWhenItDiffersOrTheTeacherFormsExist)
{
    ProgramSettingsRec.SetText(kPsLanguageName, kPsLanguageNameHigh, "Svenska");
    kernel.LanguageName = "Svenska";
    KernelSettings::ApplyProgramSettings(kernel, false, true);
    EXPECT_TRUE(targets.languages.empty());
    kernel.TeacherFormsCreated = true;
    KernelSettings::ApplyProgramSettings(kernel, false, true);
    EXPECT_EQ(targets.languages.size(), 1u);
    kernel.TeacherFormsCreated = false;
    kernel.LanguageName = "English_US";
    KernelSettings::ApplyProgramSettings(kernel, false, true);
    EXPECT_EQ(targets.languages.size(), 2u);
    EXPECT_TRUE(targets.slots.empty());   // KeepData leaves the devices alone
}

TEST_F(ProgramSettingsTest, TranspositionListAndPracticeDay)
{
    const std::vector<std::string> list = KernelSettings::TranspositionList();
    ASSERT_EQ(list.size(), 38u);
    EXPECT_EQ(list.front().substr(0, 3), "+12");
    EXPECT_EQ(list.back().substr(0, 3), "-25");

    tProgramSettingsRec rec;
    KernelSettings::StorePracticeDay(rec, 46000.75, 0.125);
    EXPECT_DOUBLE_EQ(rec.Double(3985), 46000.125);
}

}  // namespace

namespace {

class NamedOut final : public tMIDIOut {
public:
    explicit NamedOut(const std::string& name) : tMIDIOut(0, kKindPort, name) {}
    bool IsOpen() const override { return open; }
    bool Open() override { return open = true; }
    void ListBanks(std::vector<std::string>*) override {}
    void ListPrograms(int, tProgramList*) override {}
    void SelectProgram(int, int, int) override {}
    int ShortMsg(std::uint32_t) override { return 0; }
    int NoteOff(int, int) override { return 0; }
    int NoteOn(int, int, int) override { return 0; }
    int ProgramChange(int, int) override { return 0; }
    int ControlChange(int, int, int) override { return 0; }
    int PitchBend(int, int, int) override { return 0; }
    int KeyPressure(int, int) override { return 0; }
    int ChannelPressure(int, int) override { return 0; }
    bool open = false;
};

class ScriptedDialog final : public ISettingsTargets {
public:
    bool CreateSettingsDialog() override { return true; }
    void SetTranspositionList(const std::vector<std::string>& entries) override { list = entries; }
    bool ShowSettingsDialog() override
    {
        if (during)
            during();
        return ok;
    }
    std::function<void()> during;
    bool ok = false;
    std::vector<std::string> list;
};

TEST(ProgramSettingsDialog, CancelSelectsTheMidiOutputsOfBeforeAgain)
{
    ExerciseHarness harness;
    tTalKernel kernel;
    tMIDIOutList outputs;
    tMIDIInList inputs;
    tMIDIOut* a = outputs.AddDevice(std::make_unique<NamedOut>("A"));
    tMIDIOut* b = outputs.AddDevice(std::make_unique<NamedOut>("B"));
    outputs.SelectPitchOutput(a);
    outputs.SelectPercussionOutput(a);
    ScriptedDialog dialog;
    KernelSettings::SetTargets(&dialog);
    dialog.during = [&] {
        outputs.SelectPitchOutput(b);
        outputs.SelectPercussionOutput(b);
    };
    KernelSettings::ShowProgramSettings(kernel, -1, &inputs, &outputs);
    EXPECT_EQ(outputs.GetOutput(0), a);
    EXPECT_EQ(outputs.GetOutput(1), a);
    EXPECT_TRUE(kernel.SettingsDialogOpen);
    EXPECT_EQ(dialog.list.size(), 38u);
    dialog.ok = true;
    KernelSettings::ShowProgramSettings(kernel, -1, &inputs, &outputs);
    EXPECT_EQ(outputs.GetOutput(0), b);
    KernelSettings::SetTargets(nullptr);
}

}  // namespace

namespace {

class PracticeTime final : public ISettingsTargets {
public:
    double TotalExerciseTimeDays() const override { return 0.25; }
};

TEST_F(ProgramSettingsTest, TheSaveWritesThePracticeDayValue)
{
    PracticeTime practice;
    KernelSettings::SetTargets(&practice);
    ASSERT_TRUE(KernelSettings::SaveChordDefinitions(kernel, true));
    std::ifstream file(DataAxs::ProgramSettingsPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), kProgramSettingsSize);
    bool found = false;
    for (std::size_t at = 0; at + kProgramSettingsSize <= bytes.size(); at += kProgramSettingsSize) {
        double value = 0;
        std::memcpy(&value, bytes.data() + at + 3985, sizeof value);
        found = found || value == 46000.25;
    }
    EXPECT_TRUE(found);
}

// Definitions the user saved come back with the next start's settings.
TEST_F(ProgramSettingsTest, TheUsersChordDefinitionsAreSavedAndLoadedAgain)
{
    ASSERT_NE(ToneData(), nullptr);
    tChordDefinition mine = ToneData()->GetList(3)->Definition(0);
    mine.name = "Mine";
    ToneData()->GetList(3)->StoreDefinition(28, mine);
    kernel.MayEditChords = true;
    kernel.ToneDataChanged = true;
    ASSERT_TRUE(KernelSettings::SaveChordDefinitions(kernel, true));
    ToneData()->ClearCustomDefinitions();
    ASSERT_NE(ToneData()->GetList(3)->Definition(28).name, "Mine");
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    EXPECT_EQ(ToneData()->GetList(3)->Definition(28).name, "Mine");
}

}  // namespace

