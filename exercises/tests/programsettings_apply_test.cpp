/*
 * Checks how the program settings record is applied to the kernel, the sound profiles, the devices
 * and the windows, and how the current state is written back into the record and its file. The
 * fixtures put a temporary folder tree, recording targets and, in the derived one, fake devices in
 * place of the real ones. A typical test writes fields into ProgramSettingsRec, calls
 * ApplyProgramSettings or ShowProgramSettings, and reads what reached the targets or devices. Much
 * of this state is global, so the fixtures and some tests put it back, and local targets or
 * dialogs have to be detached before they go out of scope.
 */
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
#include "core/globaltexts.h"
#include "core/programsettings.h"
#include "core/regaccess.h"
#include "core/runvalues.h"
#include "audio/audioinput.h"
#include "audio/audiooutput.h"
#include "audio/midiin.h"
#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "audio/musicbridge.h"
#include "music/midiservices.h"
#include "platform/tests/temp_folder.h"
#include "users/resultsgrid.h"
#include "users/studentoverviewgrid.h"
#include "exercises/kernel.h"
#include "exercises/tests/harness.h"
#include "music/profiles.h"
#include "music/tonedata.h"
#include "platform/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Writes one playback record into the raw bytes at offset. The first three values are channel,
// program and velocity, as the expectations on the profiles below show.
void WritePlayback(tProgramSettingsRec& rec, std::size_t offset, PlaybackSettingsRecord r)
{
    WritePlaybackSettings(r, rec.Bytes().subspan(offset, kPlaybackSettingsRecordSize));
}

// Stands in for the user interface: its overrides note their arguments in the public fields, and
// the fields that tests set beforehand decide what the queries answer.
class RecordingSettingsTargets final : public tSilentSettingsTargets {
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
        // Counted before the outcome is decided, so failed attempts are part of the number.
        ++imports;
        if (failImport)
            error = "locked";
        return !failImport;
    }
    // A width of 0, the default, reports that the screen size is not known. Tests about window
    // bounds must set both values first.
    bool ScreenSize(int& width, int& height) const override
    {
        width = screenWidth;
        height = screenHeight;
        return screenWidth > 0;
    }
    void ApplyToolbarLock(bool locked) override { toolbarsLocked = locked; }
    void SetGuitarImageSet(int set) override { guitarSet = set; }
    void SetMidiRemoteChecked(bool on) override { remoteChecked = on; }
    // The bounds are filled in either way; the result tells whether they are to be used.
    bool MainWindowPlacement(tWindowRect& bounds) const override
    {
        bounds = placement;
        return hasPlacement;
    }
    void OfferTip(int tip) override { tips.push_back(tip); }
    std::vector<bool> print;
    std::vector<int> slots;
    std::vector<std::string> languages;
    std::vector<std::string> fonts;
    int imports = 0;
    bool failImport = false;
    int screenWidth = 0;
    int screenHeight = 0;
    bool toolbarsLocked = false;
    int guitarSet = -1;
    bool remoteChecked = false;
    bool hasPlacement = false;
    tWindowRect placement;
    std::vector<int> tips;
};

class ProgramSettingsTest : public ::testing::Test {
protected:
    // The members, the kernel among them, are built before this body runs, so the folders and
    // targets are switched after the kernel exists.
    ProgramSettingsTest()
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        // What an earlier run left under the same id is removed first.
        root = fs::path(testing::TempDir()) / ("cx_ps_" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* d : {"lang", "common", "res/SongDatabase", "shared/Data", "setups"})
            fs::create_directories(root / d);
        for (const char* l : {"English_US.lan", "Svenska.lan"})
            std::ofstream(root / "lang" / l) << "x";
        std::ofstream(root / "res/SongDatabase/realbook.db") << "x";
        // Starts from the current folders and replaces four of them, so the others, such as
        // MediaDir, keep their values.
        DataAxs::tFolders f = DataAxs::Folders();
        f.LanguageDir = (root / "lang").string() + "/";
        f.CommonDir = (root / "common").string() + "/";
        f.ResourcesDir = (root / "res").string() + "/";
        f.SharedDataDir = (root / "shared").string() + "/";
        folders = std::make_unique<DataAxs::ScopedFolders>(f);
        KernelSettings::SetTargets(&targets);
        // The common settings are global. They are saved here and emptied, so that options like
        // the imported songs start out unset in each test.
        savedCommon = CommonSettingsRec;
        CommonSettingsRec = {};
    }
    ~ProgramSettingsTest() override
    {
        // Must come first: the targets are a member and are destroyed right after this body, when
        // nothing may point to them any more.
        KernelSettings::SetTargets(nullptr);
        CommonSettingsRec = savedCommon;
        // The real folders come back before the temporary tree is deleted.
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
    // The programs 30 to 35 are handed out in this order, so the entry at position k expects 30 +
    // k.
    const std::pair<tSoundProfile, std::size_t> programs[] = {
        {spGuitar, 1140}, {spBass, 1142}, {spViolin, 1144}, {spCello, 1146}, {spBanjo, 1148}, {spCustomString, 1138}};
    int program = 30;
    for (auto [id, offset] : programs)
        rec.SetSmallInt(offset, static_cast<std::int16_t>(program++));
    rec.SetByte(1027, 3);
    rec.SetByte(1017, 4);
    // The four open strings become 40, 45, 50 and 55; the last one is read back below as
    // OpenString(3).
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
    // The records above use channels 0, 1, 9, 9, 2 and 3, which leaves 4 as the lowest free one.
    EXPECT_EQ(profiles.ChordsProfile->Channel, 4);
    program = 30;
    // The profiles are looked up by their sound, not by their position, and those without an entry
    // in the table are passed over.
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

    // Starts from the built-in record instead of a copy of rec, so a changed field that is not
    // stored back shows up as a difference.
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
    // Apart from the known name, every case falls back to English_US: an unknown name, two that
    // would lead out of the folder, and an empty one.
    for (const Case& c : {Case{"Svenska", true, "Svenska"}, Case{"klingon", false, "English_US"},
                          Case{"../x", false, "English_US"}, Case{"..", false, "English_US"}, Case{"", false, "English_US"}}) {
        EXPECT_EQ(KernelSettings::IsKnownLanguage(c.stored), c.known) << c.stored;
        EXPECT_EQ(KernelSettings::LanguageToLoad(c.stored, dir), c.loaded) << c.stored;
    }
    // "../x" must not be read even when such a file exists outside the folder.
    std::ofstream(root / "x.lan") << "x";
    // The folder is root/lang/, so "../x" with the ending .lan would lead to the file just
    // written.
    EXPECT_EQ(KernelSettings::LanguageToLoad("../x", dir), "English_US");
}

TEST_F(ProgramSettingsTest, FullApplicationFoldersSoundFontsAndTheBuiltInSongsOnce)
{
    tProgramSettingsRec& rec = ProgramSettingsRec;
    rec.SetText(kPsLanguageName, kPsLanguageNameHigh, "Svenska");
    // Neither folder exists, so applying the settings has to replace both paths.
    rec.SetText(kPsSetupFolder, kPsPathHigh, (root / "gone").string());
    rec.SetText(kPsCourseFolder, kPsPathHigh, (root / "gone2").string());
    // Slot 2 names a file that is never created and must be left out, while the slot after it is
    // still loaded.
    for (int slot = 0; slot < 4; ++slot) {
        const fs::path file = root / ("sf" + std::to_string(slot) + ".sf2");
        if (slot != 2)
            std::ofstream(file) << "x";
        // The four names lie 256 bytes apart in the record.
        rec.SetText(kPsSoundFontNames + 256 * static_cast<std::size_t>(slot), kPsPathHigh, file.string());
    }
    targets.failImport = true;
    // The second argument marks a mere language change and the third keeps the data; with both
    // false everything is applied.
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    EXPECT_EQ(targets.print, std::vector<bool>{true});
    EXPECT_EQ(targets.slots, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(rec.Text(kPsCourseFolder, kPsPathHigh), DataAxs::Folders().CommonDir);
    EXPECT_NE(rec.Text(kPsSetupFolder, kPsPathHigh), (root / "gone").string());
    EXPECT_EQ(targets.languages, std::vector<std::string>{DataAxs::Folders().LanguageDir + "Svenska.lan"});
    EXPECT_EQ(kernel.LanguageName, "Svenska");
    // A failed import stays pending and runs again, once.
    EXPECT_EQ(targets.imports, 1);
    // The option is set only by a successful import, which is what keeps a failed one pending.
    EXPECT_FALSE(DataAxs::HasCommonOption(CommonSettingsRec, kCommonOptionSongsImported));
    targets.failImport = false;
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    // One failed and one successful attempt. The third application finds the option set and does
    // not import again.
    EXPECT_EQ(targets.imports, 2);
    EXPECT_TRUE(DataAxs::HasCommonOption(CommonSettingsRec, kCommonOptionSongsImported));
}

TEST_F(ProgramSettingsTest, KeepDataReloadsTheLanguageOnlyWhenItDiffersOrTheTeacherFormsExist)
{
    ProgramSettingsRec.SetText(kPsLanguageName, kPsLanguageNameHigh, "Svenska");
    kernel.LanguageName = "Svenska";
    KernelSettings::ApplyProgramSettings(kernel, false, true);
    // The stored name equals the loaded one and there are no teacher forms, so there is nothing to
    // load.
    EXPECT_TRUE(targets.languages.empty());
    kernel.TeacherFormsCreated = true;
    KernelSettings::ApplyProgramSettings(kernel, false, true);
    EXPECT_EQ(targets.languages.size(), 1u);
    // Cleared again, so that the next load can come only from the differing name.
    kernel.TeacherFormsCreated = false;
    kernel.LanguageName = "English_US";
    KernelSettings::ApplyProgramSettings(kernel, false, true);
    EXPECT_EQ(targets.languages.size(), 2u);
    EXPECT_TRUE(targets.slots.empty());   // KeepData leaves the devices alone
}

TEST_F(ProgramSettingsTest, TranspositionListAndPracticeDay)
{
    GlobalTexts::ScopedGlobalTexts texts;
    (void)GlobalTexts::AssignLanguageText(5660, "Not transposing (concert pitch)");
    (void)GlobalTexts::AssignLanguageText(5662, "B\u266D clarinet, trumpet");
    const std::vector<std::string> list = KernelSettings::TranspositionList();
    // One entry per semitone the dialog can store: entry k stands for 12 - k.
    ASSERT_EQ(list.size(), 39u);
    // The list runs from +12 down to -26, which makes 12 + 26 + 1 = 39 entries. Entry 12 is
    // therefore 0 and entry 14 is -2.
    EXPECT_EQ(list.front().substr(0, 3), "+12");
    EXPECT_EQ(list.back().substr(0, 3), "-26");
    const auto endsWith = [](const std::string& entry, const std::string& tail) {
        // The length is compared first, because the unsigned subtraction would wrap round for an
        // entry shorter than the tail.
        return entry.size() >= tail.size() && entry.compare(entry.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_EQ(list[12].substr(0, 3), "0 (");
    EXPECT_TRUE(endsWith(list[12], ") Not transposing (concert pitch)")) << list[12];
    EXPECT_EQ(list[14].substr(0, 4), "-2 (");
    EXPECT_TRUE(endsWith(list[14], ") B\u266D clarinet, trumpet")) << list[14];

    tProgramSettingsRec rec;
    // The whole day of the first value is kept and its time of day replaced by the practice time:
    // 46000.75 and 0.125 give 46000.125.
    KernelSettings::StorePracticeDay(rec, 46000.75, 0.125);
    EXPECT_DOUBLE_EQ(rec.Double(3985), 46000.125);
}

}  // namespace

namespace {

// A port without hardware behind it. Messages report 0 and go nowhere; just the channels of
// program changes are kept, to show which profiles were sent out.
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
    int ProgramChange(int channel, int) override
    {
        programChannels.push_back(channel);
        return 0;
    }
    int ControlChange(int, int, int) override { return 0; }
    int PitchBend(int, int, int) override { return 0; }
    int KeyPressure(int, int) override { return 0; }
    int ChannelPressure(int, int) override { return 0; }
    bool open = false;
    std::vector<int> programChannels;
};

// Plays the user's part in the settings dialog: during runs while the dialog counts as open, and
// ok chooses between OK and Cancel.
class ScriptedDialog final : public tSilentSettingsTargets {
public:
    bool CreateSettingsDialog() override { return true; }
    void SetTranspositionList(const std::vector<std::string>& entries) override { list = entries; }
    bool ShowSettingsDialog() override
    {
        // The check is needed because calling an empty std::function throws.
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
    // The list takes ownership of the device; the plain pointer is kept for the comparisons below
    // and stays usable only as long as the list does.
    tMIDIOut* a = outputs.AddDevice(std::make_unique<NamedOut>("A"));
    tMIDIOut* b = outputs.AddDevice(std::make_unique<NamedOut>("B"));
    outputs.SelectPitchOutput(a);
    outputs.SelectPercussionOutput(a);
    ScriptedDialog dialog;
    KernelSettings::SetTargets(&dialog);
    // Both selections are changed while the dialog is open, so Cancel has something to undo in
    // each of them.
    dialog.during = [&] {
        outputs.SelectPitchOutput(b);
        outputs.SelectPercussionOutput(b);
    };
    KernelSettings::ShowProgramSettings(kernel, -1, &inputs, &outputs);
    // Output 0 is the one for pitches and output 1 the one for percussion.
    EXPECT_EQ(outputs.GetOutput(0), a);
    EXPECT_EQ(outputs.GetOutput(1), a);
    EXPECT_TRUE(kernel.SettingsDialogOpen);
    EXPECT_EQ(dialog.list.size(), 39u);   // one entry per transposition the dialog offers
    dialog.ok = true;
    // The same changes again, this time confirmed: the pitch output stays on b.
    KernelSettings::ShowProgramSettings(kernel, -1, &inputs, &outputs);
    EXPECT_EQ(outputs.GetOutput(0), b);
    // The dialog is a local object, so the targets must let go of it before the test returns.
    KernelSettings::SetTargets(nullptr);
}

}  // namespace

namespace {

class PracticeTime final : public tSilentSettingsTargets {
public:
    // A quarter of a day, which becomes the fraction in the stored value 46000.25.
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
    // The file is walked in steps of one whole record, and a match in any of them is enough. The
    // condition leaves out an incomplete record at the end.
    for (std::size_t at = 0; at + kProgramSettingsSize <= bytes.size(); at += kProgramSettingsSize) {
        double value = 0;
        // Copied byte by byte, because at this odd offset the value need not be aligned for a
        // double.
        std::memcpy(&value, bytes.data() + at + 3985, sizeof value);
        // An exact comparison works here: 46000.25 has a finite binary fraction and is stored
        // without rounding.
        found = found || value == 46000.25;
    }
    EXPECT_TRUE(found);
}

// Definitions the user saved come back with the next start's settings.
TEST_F(ProgramSettingsTest, TheUsersChordDefinitionsAreSavedAndLoadedAgain)
{
    ASSERT_NE(ToneData(), nullptr);
    // A copy of an existing definition, so that everything but the name is already valid before it
    // is stored under index 28.
    tChordDefinition mine = ToneData()->GetList(3)->Definition(0);
    mine.name = "Mine";
    ToneData()->GetList(3)->StoreDefinition(28, mine);
    // The save is made with chord editing allowed and the tone data marked as changed, as it is
    // after a user's edit.
    kernel.MayEditChords = true;
    kernel.ToneDataChanged = true;
    ASSERT_TRUE(KernelSettings::SaveChordDefinitions(kernel, true));
    // Empties the definitions in memory, so the name found at the end can only have come from the
    // saved data.
    ToneData()->ClearCustomDefinitions();
    ASSERT_NE(ToneData()->GetList(3)->Definition(28).name, "Mine");
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    EXPECT_EQ(ToneData()->GetList(3)->Definition(28).name, "Mine");
}

}  // namespace


namespace {

// Lists two devices under fixed ids and plays nothing, which lets the tests choose an output by
// name.
class FakeAudioOut final : public tAudioOutputApi {
public:
    void Start() override {}
    void Stop() override {}
    void ListDevices(std::vector<tOutputDevice>& list) override { list = {{1, "Speakers"}, {2, "Headphones"}}; }
};

// The ids 5 and 6 differ from the list positions 0 and 1, so a test that reads DeviceId can tell
// an id from an index.
class FakeAudioIn final : public tAudioInputProcess {
public:
    bool SetDevice(int) override { return true; }
    void ListDevices(std::vector<tInputDevice>& list) override { list = {{5, "Microphone"}, {6, "Line in"}}; }

protected:
    void StartAudioInput() override {}
};

// Reports every sound as cached and keeps the paths in call order, so a repeated load shows up as
// a second entry.
class RecordingSoundCache final : public MidiServices::ISoundCache {
public:
    void SetClapSoundFileName(const std::string& path) override { clapFile = path; }
    bool CacheSound(const std::string& path) override
    {
        cached.push_back(path);
        return true;
    }
    std::vector<std::string> cached;
    std::string clapFile;
};

// The clap sample the settings name is the clap's sound from the start, not
// only after the settings dialog's OK; no name keeps whatever was there.
TEST_F(ProgramSettingsTest, StartUpLoadsTheClapSampleTheSettingsName)
{
    RecordingSoundCache cache;
    // Declared after the cache it points to, so it is destroyed first.
    MidiServices::ScopedServices services(nullptr, &cache);
    // The empty name comes first, while the cache is still untouched: a load without a name would
    // leave an entry there.
    DataAxs::SetWaveSoundName(ProgramSettingsRec, 0, "");
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    EXPECT_TRUE(cache.cached.empty());
    DataAxs::SetWaveSoundName(ProgramSettingsRec, 0, "Woodblock.wav");
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    const std::string path = DataAxs::Folders().MediaDir + "Woodblock.wav";
    EXPECT_EQ(cache.clapFile, path);
    // The same path goes to the clap and into the cache, and it is loaded once.
    EXPECT_EQ(cache.cached, std::vector<std::string>{path});
    KernelSettings::ApplyProgramSettings(kernel, true, false);   // a language change loads no sound
    EXPECT_EQ(cache.cached.size(), 1u);
}

// The settings over fake devices and a settings store of its own.
class ProgramSettingsDevicesTest : public ProgramSettingsTest {
protected:
    ProgramSettingsDevicesTest()
    {
        // The list hands back the base type. The cast is valid because the object was created as a
        // NamedOut in the same statement, and it gives access to programChannels.
        a = static_cast<NamedOut*>(outputs.AddDevice(std::make_unique<NamedOut>("A")));
        b = static_cast<NamedOut*>(outputs.AddDevice(std::make_unique<NamedOut>("B")));
        // The fake outputs, audio devices and profiles are passed as pointers to members, so they
        // must be taken away again before this fixture ends.
        devices = {&outputs, &audioOut, &audioIn, &profiles};
        KernelSettings::SetDevices(&devices);
        // The record is global; starting from the built-in values keeps the changes of earlier
        // tests out.
        ProgramSettingsRec = BuiltInProgramSettings();
    }
    ~ProgramSettingsDevicesTest() override
    {
        // The device names cleared below are global as well and would otherwise choose devices in
        // later tests.
        KernelSettings::SetDevices(nullptr);
        for (std::string* name : {&Midi::InputDeviceName(), &Midi::MidiThruDeviceName(), &Midi::PitchOutputDeviceName(),
                                  &Midi::PercussionOutputDeviceName(), &KernelSettings::AudioOutputName,
                                  &KernelSettings::AudioInputName})
            name->clear();
    }

    // The order matters: the store needs the folder and the scope needs the store, and members are
    // destroyed in reverse, so the scope ends first and the folder last.
    TempFolder storeFolder{"cx_ps_store"};
    tOSregAccess store{storeFolder.Path()};
    ScopedOSregAccess storeScope{store};
    tMIDIOutList outputs;
    NamedOut* a = nullptr;
    NamedOut* b = nullptr;
    FakeAudioOut audioOut;
    FakeAudioIn audioIn;
    tCXProfiles profiles;
    tSettingsDevices devices;
};

TEST_F(ProgramSettingsDevicesTest, TheSavedDeviceNamesChooseAndTuneTheDevicesAtTheNextStart)
{
    Audio::tPitchOutputSelection selection(&outputs);
    MidiServices::ScopedServices services(&selection, nullptr);
    // Pitch and percussion go to different devices, so a mix-up of the two stored names would be
    // noticed.
    outputs.SelectPitchOutput(b);
    outputs.SelectPercussionOutput(a);
    Midi::PitchOutputDeviceName() = "B";
    Midi::PercussionOutputDeviceName() = "A";
    Midi::InputDeviceName() = "Keys";
    audioOut.SelectOutputDeviceByName("Headphones");
    audioOut.SetVolume(40);
    audioIn.SelectDeviceByName("Line in");
    ASSERT_TRUE(KernelSettings::SaveChordDefinitions(kernel, false));
    // Saving has moved the volume from the device into the record.
    EXPECT_EQ(ProgramSettingsRec.Word(2212), 40);

    // The saved machine-wide record leaves the device names of the user's save alone.
    Midi::PitchOutputDeviceName() = "A";
    audioOut.SelectOutputDeviceByName("Speakers");
    ASSERT_TRUE(KernelSettings::SaveChordDefinitions(kernel, true));

    // Another start: every device elsewhere, the record's levels set.
    Midi::PitchOutputDeviceName().clear();
    Midi::PercussionOutputDeviceName().clear();
    outputs.SelectPitchOutput(a);
    outputs.SelectPercussionOutput(b);
    // Away from the saved 40, so that the value has to come back from the record.
    audioOut.SetVolume(100);
    audioIn.SelectDeviceByName("Microphone");
    ProgramSettingsRec.SetByte(2346, 2);      // clap sensitivity index
    ProgramSettingsRec.SetByte(2343, 1);      // decimate
    // The byte is read as signed: 0xF6 is 246, and 246 - 256 = -10. In the same way 0xFE gives 254
    // - 256 = -2 for the transposition.
    ProgramSettingsRec.SetByte(2347, 0xF6);   // loudness threshold -10
    ProgramSettingsRec.SetByte(1015, 0xFE);   // transposition -2
    ProgramSettingsRec.SetByte(1152, 1);      // remote control
    // Forgets the program changes so far, so that the count below covers this application alone.
    b->programChannels.clear();
    KernelSettings::ApplyProgramSettings(kernel, false, false);

    // The outputs follow the names from the user's save, neither the selection made just before
    // nor the "A" that was current at the second save.
    EXPECT_EQ(outputs.GetOutput(0), b);
    EXPECT_EQ(outputs.GetOutput(1), a);
    EXPECT_EQ(Midi::InputDeviceName(), "Keys");
    EXPECT_EQ(audioOut.SelectedDeviceName(), "Headphones");
    EXPECT_EQ(audioOut.GetVolume(), 40);
    EXPECT_EQ(audioIn.DeviceName(), "Line in");
    EXPECT_EQ(audioIn.DeviceId(), 6);
    // The stored index 2 selects a threshold of 25; the index itself is not the threshold.
    EXPECT_EQ(audioIn.RhythmDetect().Threshold(), 25);
    EXPECT_TRUE(audioIn.PitchDetect().DecimateFlag());
    EXPECT_DOUBLE_EQ(audioIn.PitchDetect().LoudnessThreshold(), -10.0);
    EXPECT_EQ(profiles.PianoProfile->Transposition, -2);
    // Piano, string instrument and chords, each on its own channel.
    ASSERT_EQ(b->programChannels.size(), 3u);
    EXPECT_EQ(b->programChannels[2], profiles.ChordsProfile->Channel);
    EXPECT_TRUE(targets.remoteChecked);

    // A stored output that is gone gives the first one; no stored audio
    // names leave the audio devices as they are.
    Midi::PitchOutputDeviceName() = "Gone";
    KernelSettings::AudioOutputName.clear();
    KernelSettings::AudioInputName.clear();
    // Applies the devices alone, straight from the record, without going through the whole
    // settings.
    KernelSettings::ApplyDeviceSettings(ProgramSettingsRec, devices);
    EXPECT_EQ(outputs.GetOutput(0), a);
    EXPECT_EQ(audioOut.SelectedDeviceName(), "Headphones");
    EXPECT_EQ(audioIn.DeviceName(), "Line in");
}

TEST_F(ProgramSettingsDevicesTest, StoredWindowsFitTheScreen)
{
    struct Case {
        int width, height, bottomLimit;
    };
    for (const Case& c : {Case{1280, 1024, 912}, Case{1024, 768, 681}}) {
        // Adds the screen height to the message of a failure, which tells the two rounds apart.
        SCOPED_TRACE(c.height);
        // Larger than both screens and partly to the left of them. It is set anew in each round
        // because applying the settings rewrites the stored bounds.
        ProgramSettingsRec.SetWindowRect(3, {-40, 0, 1500, 1400, 0});
        ProgramSettingsRec.SetWindowRect(5, {100, 100, 500, 400, 0});
        targets.screenWidth = c.width;
        targets.screenHeight = c.height;
        KernelSettings::ApplyProgramSettings(kernel, false, false);
        const tWindowRect big = ProgramSettingsRec.WindowRect(3);
        EXPECT_GE(big.Left, 0);
        EXPECT_LE(big.Right, c.width);
        // The top is stored as 0 and must be moved down to at least 22.
        EXPECT_GE(big.Top, 22);
        EXPECT_LE(big.Bottom, c.bottomLimit);
        const tWindowRect small = ProgramSettingsRec.WindowRect(5);
        // A window that already fits keeps its place and size.
        EXPECT_EQ(small.Left, 100);
        EXPECT_EQ(small.Bottom, 400);
    }
}

TEST_F(ProgramSettingsDevicesTest, ViewSettingsAndTheColumnTablesComeAndGoWithTheRecord)
{
    tProgramSettingsRec& rec = ProgramSettingsRec;
    rec.SetByte(598, 1);
    rec.SetByte(2195, 1);
    rec.SetText(2889, 254, "/courses/mine.cxt");
    // Each column takes 8 bytes, with its visibility in the first byte and its width 4 bytes
    // further on. Column 3 of the results thus has them at 752 and 756. The overview's table
    // starts at 602 and is laid out alike.
    rec.SetByte(728 + 8 * 3, 0);
    rec.SetInteger(728 + 8 * 3 + 4, 77);
    rec.SetInteger(602 + 8 * 1 + 4, 99);
    // Remembered before anything is applied, to show that the stored 99 is ignored at first.
    const int overviewWidth = UserList::UserColumns()[1].width;
    KernelSettings::ApplyProgramSettings(kernel, false, false);
    EXPECT_TRUE(targets.toolbarsLocked);
    EXPECT_EQ(targets.guitarSet, 1);
    EXPECT_EQ(kernel.RecentFiles().Count(), 1);
    EXPECT_FALSE(UserRslt::ResultColumns()[3].visible);
    EXPECT_EQ(UserRslt::ResultColumns()[3].width, 77);
    // The student overview's table only with the teacher forms.
    EXPECT_EQ(UserList::UserColumns()[1].width, overviewWidth);
    // With the teacher forms present the same record now reaches the overview, even though the
    // data is kept.
    kernel.TeacherFormsCreated = true;
    KernelSettings::ApplyProgramSettings(kernel, false, true);
    EXPECT_EQ(UserList::UserColumns()[1].width, 99);

    // Back: the window's state, its bounds unless maximised, and both tables.
    UserRslt::ResultColumns()[2].width = 123;
    UserList::UserColumns()[4].visible = false;
    targets.hasPlacement = true;
    targets.placement = {10, 30, 810, 630, 0};
    ASSERT_TRUE(KernelSettings::SaveChordDefinitions(kernel, true));
    EXPECT_EQ(rec.WindowRect(0).Right, 810);
    EXPECT_EQ(rec.WindowRect(0).State, 0);
    EXPECT_EQ(rec.Integer(728 + 8 * 2 + 4), 123);
    EXPECT_EQ(rec.Byte(602 + 8 * 4), 0);
    targets.placement = {0, 0, 1920, 1080, 2};
    ASSERT_TRUE(KernelSettings::SaveChordDefinitions(kernel, true));
    // The bounds of the maximised window are not taken over: 810 remains from the save before,
    // while the state becomes 2. Restoring the window can thus return to its former size.
    EXPECT_EQ(rec.WindowRect(0).Right, 810);
    EXPECT_EQ(rec.WindowRect(0).State, 2);
    // Both column tables are global, so the changed width and visibility are undone for the tests
    // that follow.
    UserRslt::ResultColumns() = UserRslt::DefaultResultColumns();
    UserList::UserColumns() = UserList::DefaultUserColumns();
}

// A dialog that is always confirmed. during acts while it is open, and store then writes the
// user's choices into the record when the settings are collected.
class EditingDialog final : public tSilentSettingsTargets {
public:
    bool CreateSettingsDialog() override { return true; }
    bool ShowSettingsDialog() override
    {
        if (during)
            during();
        return true;
    }
    void StoreSettingsFromDialog() override
    {
        // Without a hook nothing is written, which is how a test confirms an unchanged dialog.
        if (store)
            store();
    }
    void ApplyMainFont(const std::string& name, int, int) override { fonts.push_back(name); }
    void SetGuitarImageSet(int set) override { guitarSet = set; }
    void OfferTip(int tip) override { tips.push_back(tip); }
    std::function<void()> during;
    std::function<void()> store;
    std::vector<std::string> fonts;
    std::vector<int> tips;
    int guitarSet = -1;
};

TEST_F(ProgramSettingsDevicesTest, OkTakesWhatTheDialogChanged)
{
    EditingDialog dialog;
    KernelSettings::SetTargets(&dialog);
    RecordingSoundCache cache;
    MidiServices::ScopedServices services(nullptr, &cache);
    tMIDIInList inputs;
    // The flag outlives a test, so it is cleared here and once more at the end.
    KernelSettings::LanguageReloadPending = false;
    SetLangText(5016, "The new language comes with the next start.");
    // Notices from the start-up would otherwise be counted with the box about the language.
    harness.host.boxes.clear();
    dialog.store = [&] {
        ProgramSettingsRec.SetText(kPsLanguageName, kPsLanguageNameHigh, "Svenska");
        ProgramSettingsRec.SetText(kPsScreenFontName, kPsScreenFontNameHigh, "DejaVu Serif");
        ProgramSettingsRec.SetByte(2376, 1);
        DataAxs::SetWaveSoundName(ProgramSettingsRec, 0, "TapClap.wav");
        ProgramSettingsRec.SetSmallInt(1074, 33);
        ProgramSettingsRec.SetByte(2195, 1);
    };
    // The dialog selects the devices while it is open.
    dialog.during = [&] { audioIn.SelectDeviceByName("Line in"); };
    KernelSettings::ShowProgramSettings(kernel, -1, &inputs, &outputs);
    // The new language is not loaded at once: the change is marked as pending and announced in a
    // box.
    EXPECT_TRUE(KernelSettings::LanguageReloadPending);
    ASSERT_EQ(harness.host.boxes.size(), 1u);
    EXPECT_EQ(harness.host.boxes[0].message, "The new language comes with the next start.");
    EXPECT_EQ(dialog.fonts, std::vector<std::string>{"DejaVu Serif"});
    // The sample the settings name, from the media folder.
    const std::string clapPath = DataAxs::Folders().MediaDir + "TapClap.wav";
    EXPECT_EQ(cache.clapFile, clapPath);
    EXPECT_EQ(cache.cached, std::vector<std::string>{clapPath});
    EXPECT_EQ(MIDIPlayer::SyncOffset(), 33);
    EXPECT_EQ(dialog.guitarSet, 1);
    EXPECT_EQ(dialog.tips, std::vector<int>{0});

    // OK with nothing changed: no box, no font, no tip.
    dialog.store = nullptr;
    dialog.during = nullptr;
    KernelSettings::ShowProgramSettings(kernel, -1, &inputs, &outputs);
    // The dialog and the host keep what they collected in the first round, so an unchanged count
    // means that nothing was added.
    EXPECT_EQ(harness.host.boxes.size(), 1u);
    EXPECT_EQ(dialog.fonts.size(), 1u);
    EXPECT_EQ(dialog.tips.size(), 1u);
    KernelSettings::LanguageReloadPending = false;
    // Puts the fixture's own targets back before the local dialog goes out of scope.
    KernelSettings::SetTargets(&targets);
}

}  // namespace
