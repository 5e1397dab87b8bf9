/*
 * Checks values that are kept from one run of the program to the next: the build that ran last,
 * the chosen sound and MIDI devices, and the list of recently used files. The first two go through
 * a settings store in a temporary folder, which the fixture puts in place of the process-wide one.
 * The recent files live in the global ProgramSettingsRec instead. Tests that change this record
 * put a saved copy back, as other tests share it.
 */
#include "core/runvalues.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/temp_folder.h"
#include "core/datafolder.h"
#include "core/programsettings.h"
#include "core/regaccess.h"
#include "core/tests/fake_dialog_host.h"

namespace {

// Gives each test an empty store and the built-in settings, so no value left by another test is
// seen.
class RunValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = std::make_unique<tOSregAccess>(m_dir);
        m_scope = std::make_unique<ScopedOSregAccess>(*m_store);
        m_saved = ProgramSettingsRec;
        ProgramSettingsRec = BuiltInProgramSettings();
    }
    void TearDown() override
    {
        // The scope goes before the store because it was made on a reference to it.
        ProgramSettingsRec = m_saved;
        m_scope.reset();
        m_store.reset();
    }

    TempFolder m_temp{"runvalues"};
    // Initialised from m_temp, so it has to stay declared after it; members are set up in the
    // order of their declaration. The same holds for the dialog scope and its host below.
    const std::string m_dir = m_temp.Path();
    std::unique_ptr<tOSregAccess> m_store;
    std::unique_ptr<ScopedOSregAccess> m_scope;
    tProgramSettingsRec m_saved;
    FakeDialogHost m_host;
    DialogHelpers::ScopedDialogHost m_hostScope{m_host};
};

DataAxs::tFolders RecentFolders()
{
    DataAxs::tFolders folders;
    folders.CommonDir = "/data/Common/";
    folders.CloudCacheDir = "/data/CloudCache/";
    return folders;
}

}  // namespace

TEST_F(RunValuesTest, TheFirstRunOfABuildIsSeenOnce)
{
    // The question also changes the store: the first call writes the build under LastRunbuild,
    // which is why the second call answers no.
    EXPECT_TRUE(DataAxs::IsFirstRunOfBuild());
    EXPECT_EQ(m_store->IniFile()->ReadString(kMainKeyPath, "LastRunbuild", ""), "656");
    EXPECT_FALSE(DataAxs::IsFirstRunOfBuild());
    // A second store on the same folder plays the next start of the program and must find the
    // value on disk. Writing 655 then makes the stored build differ from the running one, which
    // counts as a first run again.
    tOSregAccess nextStart(m_dir);
    const ScopedOSregAccess scope(nextStart);
    EXPECT_FALSE(DataAxs::IsFirstRunOfBuild());
    ASSERT_TRUE(nextStart.IniFile()->WriteString(kMainKeyPath, "LastRunbuild", "655"));
    EXPECT_TRUE(DataAxs::IsFirstRunOfBuild());
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(RunValuesTest, WithoutAStoreEveryRunIsTheFirst)
{
    // The fixture's store still exists but is no longer the current one. The answer is then yes,
    // with one error box to tell the user.
    SetOSregAccess(nullptr);
    EXPECT_TRUE(DataAxs::IsFirstRunOfBuild());
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_EQ(m_host.boxes[0].message, "Error reading from registry");
}

TEST_F(RunValuesTest, DeviceSettingsRoundTrip)
{
    // The two delays are not passed as arguments: saving takes them from the global settings
    // record and loading puts them back there. They are set to 0 in between, so -25 and 12 can
    // only come from the store.
    ProgramSettingsRec.SetSmallInt(1074, -25);
    ProgramSettingsRec.SetSmallInt(1076, 12);
    DataAxs::SaveDeviceSettings("Synth", "Drums", "Keyboard", "Thru", "Speakers", "Microphone");

    std::string pitch = "stale", percussion = "stale", input = "stale", thru;
    ProgramSettingsRec.SetSmallInt(1074, 0);
    ProgramSettingsRec.SetSmallInt(1076, 0);
    std::string out, in;
    DataAxs::LoadDeviceSettings(pitch, percussion, input, thru, out, in);
    EXPECT_EQ(input, "Keyboard");
    EXPECT_EQ(thru, "Thru");
    EXPECT_EQ(pitch, "Synth");
    EXPECT_EQ(percussion, "Drums");
    EXPECT_EQ(out, "Speakers");
    EXPECT_EQ(in, "Microphone");
    EXPECT_EQ(ProgramSettingsRec.SmallInt(1074), -25);
    EXPECT_EQ(ProgramSettingsRec.SmallInt(1076), 12);
}

// Covers a value that is there but empty and one that was never written. Both turn a delay into
// -1, here from 40, and both leave the audio device names alone. The pitch and input names are
// cleared even when nothing is stored, while the thru name is kept.
TEST_F(RunValuesTest, MissingOrEmptyValuesKeepWhatWasThere)
{
    ASSERT_TRUE(m_store->IniFile()->WriteString(DataAxs::kMidiKeyPath, "SyncrodelayPitch", ""));
    ASSERT_TRUE(m_store->IniFile()->WriteString(DataAxs::kMidiKeyPath, "AudioOutputDevice", ""));
    std::string pitch = "stale", percussion = "stale", input = "stale", thru = "kept";
    ProgramSettingsRec.SetSmallInt(1074, 40);
    std::string out = "Default out", in = "Default in";
    DataAxs::LoadDeviceSettings(pitch, percussion, input, thru, out, in);
    EXPECT_EQ(input, "");   // emptied before reading
    EXPECT_EQ(pitch, "");
    EXPECT_EQ(thru, "kept");
    EXPECT_EQ(out, "Default out");
    EXPECT_EQ(in, "Default in");
    EXPECT_EQ(ProgramSettingsRec.SmallInt(1074), -1);
    EXPECT_EQ(ProgramSettingsRec.SmallInt(1076), -1);
}

TEST(RecentFiles, MostRecentFirstWithoutDuplicates)
{
    const DataAxs::ScopedFolders folders(RecentFolders());
    const tProgramSettingsRec saved = ProgramSettingsRec;
    tRecentFiles recent;
    for (const char* path : {"/a/One.tal", "/data/Common/Two.tut", "/a/Three.tal", "/a/ONE.TAL", "/a/Four.tal",
                             "/a/Five.tal"})
        recent.Add(path);
    // Six paths give five entries: "/a/ONE.TAL" matches "/a/One.tal" without regard to case,
    // replaces its spelling and moves to the front, before Four and Five are added. A path in the
    // common folder is stored with a mark in place of that folder.
    ASSERT_EQ(recent.Count(), 5);
    EXPECT_EQ(recent.GetFile(0), "/a/Five.tal");
    EXPECT_EQ(recent.GetFile(2), "/a/ONE.TAL");
    EXPECT_EQ(recent.GetFile(4), "$$COMMON$$/Two.tut");
    EXPECT_EQ(recent.GetFile(5), "");
    EXPECT_EQ(recent.GetFile(-1), "");

    recent.SaveToSettings();
    tRecentFiles loaded;
    loaded.LoadFromSettings();
    ASSERT_EQ(loaded.Count(), 4);   // the four most recent, in the same order
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loaded.GetFile(i), recent.GetFile(i));

    // Saving a list of one must also empty the slots that the four entries above filled. Slots are
    // 256 bytes apart, so the third starts at 2889 + 512 = 3401. Loading stops at the empty second
    // slot and never gets to the third.
    tRecentFiles two;
    two.Add("/x/Only.tal");
    two.SaveToSettings();
    ProgramSettingsRec.SetText(2889 + 2 * 256, 254, "/x/Third.tal");
    tRecentFiles gap;
    gap.LoadFromSettings();
    ASSERT_EQ(gap.Count(), 1);
    EXPECT_EQ(gap.GetFile(0), "/x/Only.tal");
    ProgramSettingsRec = saved;
}

// A course saved under one spelling and opened under another is one entry.
TEST(RecentFiles, OneEntryPerFileHoweverThePathIsSpelt)
{
    const DataAxs::ScopedFolders folders(RecentFolders());
    // Relative paths are completed with the current folder, so the expected entry is built from it
    // at run time.
    const std::string here = std::filesystem::current_path().lexically_normal().string();
    const std::string inHere = (std::filesystem::path(here) / "Mine.tut").string();
    struct Case { std::vector<std::string> paths; std::string entry; };
    const Case cases[] = {
        {{"/data/Common/Two.tut", "/data//Common/./Two.tut", "$$COMMON$$/Two.tut", "/data/Common/x/../Two.tut"},
         "$$COMMON$$/Two.tut"},
        {{"Mine.tut", inHere, "./Mine.tut"}, inHere},
    };
    for (const Case& c : cases) {
        tRecentFiles recent;
        for (const std::string& path : c.paths)
            recent.Add(path);
        ASSERT_EQ(recent.Count(), 1) << c.entry;
        EXPECT_EQ(recent.GetFile(0), c.entry);
    }
    tRecentFiles none;
    none.Add("");
    EXPECT_EQ(none.Count(), 0);
}

// A long path keeps its file name and loses the end of its folder: "/home/us" and three dots
// remain. If the name alone is too long for that, the folder is dropped altogether. The last case
// is stored with the common folder mark but shown with the real folder.
TEST(RecentFiles, DisplayNamesFitTheMenu)
{
    const DataAxs::ScopedFolders folders(RecentFolders());
    struct Case { const char* path; const char* shown; };
    const Case cases[] = {
        {"/home/user/setups/Twentyone_chars_1.tal", "/home/us.../Twentyone_chars_1.tal"},   // 40 characters
        {"/home/a/Short.tal", "/home/a/Short.tal"},
        {"/x/A_file_name_longer_than_24.tal", "A_file_name_longer_than_24.tal"},
        {"/data/Common/Intervals.tut", "/data/Common/Intervals.tut"},
    };
    for (const Case& c : cases) {
        tRecentFiles recent;
        recent.Add(c.path);
        EXPECT_EQ(recent.GetDisplayName(0), c.shown) << c.path;
    }
    EXPECT_EQ(tRecentFiles().GetDisplayName(0), "");
}
