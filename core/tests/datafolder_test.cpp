/*
 * Checks how the data folder is created, found and opened, how folder macros in paths are expanded
 * and collapsed, and how a busy or broken file is reported. The tests work in a scratch folder and
 * answer dialogs through a fake host, whose list of boxes shows what the user would have seen. The
 * last part forks two processes that write to the same new files at once, then reads the files
 * back in the parent to see that no record was lost or doubled.
 */
#include "core/datafolder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/tests/scoped_env.h"
#include "platform/tests/temp_folder.h"
#include "core/commonoptions.h"
#include "core/osfiles.h"
#include "core/results.h"
#include "core/tests/fake_dialog_host.h"
#include "core/userservices.h"
#include "core/userstore.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty scratch folder, a fake dialog host and default folder settings. The
// members are built in the order written, so m_root can use m_folder and m_scope can use m_host.
class DataFolderTest : public ::testing::Test {
protected:
    // With this mask a plain create would give 0755 and 0644. The tests expect 0777 and 0666, so
    // they pass only if the code sets the modes itself. The mask belongs to the whole process,
    // hence the restore in TearDown.
    void SetUp() override { m_oldMask = umask(022); }
    void TearDown() override { umask(m_oldMask); }

    // Makes missing parent folders as well, and replaces the content of a file that already
    // exists.
    void Touch(const std::string& path, const std::string& bytes = "")
    {
        fs::create_directories(fs::path(path).parent_path());
        WriteText(path, bytes);
    }

    TempFolder m_folder{"datafolder"};
    const std::string m_root = m_folder.Path();
    mode_t m_oldMask = 0;
    FakeDialogHost m_host;
    DialogHelpers::ScopedDialogHost m_scope{m_host};
    // Starts from empty settings; tests then set just the folders they need through
    // DataAxs::Folders().
    DataAxs::ScopedFolders m_folders{DataAxs::tFolders{}};
};

}  // namespace

TEST_F(DataFolderTest, AFreshMachineGetsTheWholeFileSetOnce)
{
    const std::string resources = m_root + "res/";
    Touch(resources + "SongDatabase/songdatabase.db", "SQLite db");
    // Has to be set before InitDataLocation, which copies the song database from this folder.
    DataAxs::Folders().ResourcesDir = resources;
    const ScopedEnv shared("CANTORIX_SHARED_DIR", m_root + "shared");

    DataAxs::InitDataLocation();
    const std::string data = m_root + "shared/Cantorix/6.0/";
    EXPECT_EQ(DataAxs::Folders().SharedDataDir, data);
    EXPECT_EQ(DataAxs::Folders().CommonDir, data + "Common/");
    EXPECT_EQ(DataAxs::Folders().CloudCacheDir, data + "CloudCache/");
    // Every user of the machine shares these folders, so the full mode is checked on each one and
    // not only on the top folder.
    for (const char* folder : {"Data/", "Data/Results/", "Data/Users/", "Data/SongDatabase/", "Common/",
                               "Soundfonts/", "CloudCache/"})
        EXPECT_EQ(FileMode(data + folder), 0777) << folder;
    for (const char* file : {"Data/Userindx.da6", "Data/Chord.da6", "Data/Common.da6", "Data/Class.da6",
                             "Data/Setting.da6", "Data/Results/Users.re6"}) {
        EXPECT_EQ(FileMode(data + file), 0666) << file;
        // The data files start at zero bytes; the first record is written later by whoever needs
        // it.
        EXPECT_EQ(fs::file_size(data + file), 0u) << file;
    }
    EXPECT_EQ(ReadText(data + "Data/SongDatabase/songdatabase.db"), "SQLite db");
    EXPECT_TRUE(m_host.boxes.empty());

    // A second start finds the data and neither empties nor replaces anything.
    Touch(data + "Data/Setting.da6", "settings");
    Touch(resources + "SongDatabase/songdatabase.db", "newer db");
    // fs::remove takes away only an empty folder, which Soundfonts still is. The second start must
    // put it back while it leaves the existing files alone.
    fs::remove(data + "Soundfonts");
    DataAxs::InitDataLocation();
    EXPECT_EQ(ReadText(data + "Data/Setting.da6"), "settings");
    EXPECT_EQ(ReadText(data + "Data/SongDatabase/songdatabase.db"), "SQLite db");
    EXPECT_TRUE(fs::is_directory(data + "Soundfonts"));
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(DataFolderTest, FindDataFolderCorrectsTheFolder)
{
    // Either marker file identifies a data folder: Userindx.da6 in the first tree, Users.da6 in
    // the second.
    Touch(m_root + "a/6.0/Data/Userindx.da6");
    Touch(m_root + "b/Data/Users.da6");
    struct Case { std::string given; bool found; std::string corrected; };
    // The corrected folder is the one that contains Data, with a closing slash. "a/6.0/Data/" goes
    // up one level and "a/" goes down into 6.0. Results lies two levels below and is not found,
    // and then the given text stays unchanged.
    const Case cases[] = {
        {m_root + "a/6.0/Data/", true, m_root + "a/6.0/"},
        {m_root + "a/6.0/Data", true, m_root + "a/6.0/"},
        {m_root + "a/6.0", true, m_root + "a/6.0/"},
        {m_root + "a/", true, m_root + "a/6.0/"},
        {m_root + "b/", true, m_root + "b/"},
        {m_root + "a/6.0/Data/Results/", false, m_root + "a/6.0/Data/Results/"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // A copy is passed because the function rewrites its argument.
        std::string folder = c.given;
        EXPECT_EQ(DataAxs::FindDataFolder(folder, true), c.found) << c.given;
        EXPECT_EQ(folder, c.corrected) << c.given;
    }
    EXPECT_TRUE(m_host.boxes.empty());
    std::string missing = m_root + "none/";
    // With false as the second argument a failed search shows a box; the searches above passed
    // true and stayed silent.
    EXPECT_FALSE(DataAxs::FindDataFolder(missing, false));
    EXPECT_EQ(m_host.boxes.size(), 1u);
}

TEST_F(DataFolderTest, AFolderThatCannotBeMadeIsReported)
{
    Touch(m_root + "blocked");   // a file where the data folder should go
    EXPECT_FALSE(DataAxs::CreateUserDataFiles(m_root + "blocked/"));
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_EQ(m_host.boxes[0].message, "Unable to create data directories");
}

TEST_F(DataFolderTest, OpenWithRetryCreatesAMissingFile)
{
    const std::string path = m_root + "new.da6";
    // Even an open for reading creates the file when it is missing. A handle above zero means
    // success.
    const std::int32_t handle = DataAxs::OpenFileReadOnly(path);
    ASSERT_GT(handle, 0);
    OSCommon::FileCloseFork(handle);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(FileMode(path), 0666);
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(DataFolderTest, OnlyTheOpenThatMadeTheFileSaysSo)
{
    const std::string path = m_root + "Setting.da6";
    bool created = false;
    std::int32_t handle = DataAxs::OpenFileReadOnly(path, &created);
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(created);
    // The maker may write the first record although it asked only to read.
    EXPECT_EQ(OSCommon::FileWriteFork(handle, "rec", 3), 3);
    OSCommon::FileCloseFork(handle);

    // The flag is still true from the first open, so this call has to reset it for a file that
    // already exists.
    handle = DataAxs::OpenFileReadOnly(path, &created);
    ASSERT_GT(handle, 0);
    EXPECT_FALSE(created);
    OSCommon::FileCloseFork(handle);
    EXPECT_EQ(ReadText(path), "rec");
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(DataFolderTest, AFailedOpenIsNamedInWords)
{
    Touch(m_root + "blocked", "x");   // a file where a folder should be
    fs::create_directories(m_root + "folder.da6");
    struct Case {
        std::string path;
        std::size_t boxes;     // the file layer may have shown its own box first
        std::string reason;
    };
    // In the first row a plain file stands where the parent folder should be, so the data file can
    // be neither opened nor created. In the second row the path itself is a folder, and two boxes
    // appear.
    const Case cases[] = {
        {m_root + "blocked/Res007.da6", 1, "File or directory not found; incomplete pathname"},
        {m_root + "folder.da6", 2, "Specified file is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The host is shared by all rows, so boxes from the row before must not be counted.
        m_host.boxes.clear();
        EXPECT_LE(DataAxs::OpenFileReadWrite(c.path, "Heading"), 0);
        ASSERT_EQ(m_host.boxes.size(), c.boxes);
        // Only the last box carries the heading, with the reason and the path in its details.
        EXPECT_EQ(m_host.boxes.back().message, "Heading\n");
        EXPECT_EQ(m_host.boxes.back().details, c.reason + "\n" + c.path);
    }
}

TEST_F(DataFolderTest, ABusyFileIsRetriedUntilItIsFree)
{
    const std::string path = m_root + "busy.da6";
    Touch(path, "x");
    // The exclusive handle makes other opens of the file fail as busy until it is closed.
    std::int32_t holder = OSCommon::FileOpenFork(path, OSCommon::fmOpenReadWrite | OSCommon::fmShareExclusive);
    ASSERT_GT(holder, 0);
    RecordingSleeper sleeper;
    // Runs inside the wait. On the third wait it frees the file, so the following attempt succeeds
    // after exactly three waits of 200 ms and no box is shown.
    sleeper.onSleep = [&](int) {
        if (sleeper.sleeps.size() == 3) {
            OSCommon::FileCloseFork(holder);
            holder = -1;
        }
    };
    const ScopedSleeper scope(sleeper);
    const std::int32_t handle = DataAxs::OpenFileReadWrite(path, "Heading");
    EXPECT_GT(handle, 0);
    OSCommon::FileCloseFork(handle);
    EXPECT_EQ(sleeper.sleeps, (std::vector<int>{200, 200, 200}));
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(DataFolderTest, ABusyFileIsOfferedWithRetryAndCancel)
{
    const std::string path = m_root + "held.da6";
    Touch(path, "x");
    const std::int32_t holder = OSCommon::FileOpenFork(path, OSCommon::fmOpenReadWrite | OSCommon::fmShareExclusive);
    ASSERT_GT(holder, 0);
    RecordingSleeper sleeper;
    const ScopedSleeper scope(sleeper);
    // Answers are used in order: Retry starts a second cycle of attempts, Cancel ends the call
    // with a failure.
    m_host.answers = {DialogHelpers::idRetry, DialogHelpers::idCancel};
    EXPECT_LE(DataAxs::OpenFileReadWrite(path, "Heading"), 0);
    EXPECT_EQ(sleeper.sleeps.size(), 20u);   // two cycles of ten
    // One box per finished cycle.
    ASSERT_EQ(m_host.boxes.size(), 2u);
    EXPECT_EQ(m_host.boxes[0].message, "Heading\n");
    EXPECT_EQ(m_host.boxes[0].flags, 0x35);
    EXPECT_NE(m_host.boxes[0].details.find(path), std::string::npos);
    OSCommon::FileCloseFork(holder);
}

TEST_F(DataFolderTest, WritabilityTestDoesNotCreateFiles)
{
    // A missing file counts as not writable, and unlike the open functions this test must leave
    // the disk unchanged.
    EXPECT_TRUE(DataAxs::IsFileNotWritable(m_root + "missing.da6"));
    EXPECT_FALSE(fs::exists(m_root + "missing.da6"));
    Touch(m_root + "present.da6");
    EXPECT_FALSE(DataAxs::IsFileNotWritable(m_root + "present.da6"));
}

TEST_F(DataFolderTest, PathMacrosExpandAndCollapse)
{
    DataAxs::Folders().CommonDir = "/data/6.0/Common/";
    DataAxs::Folders().CloudCacheDir = "/data/6.0/CloudCache/";
    struct Case { const char* in; const char* expanded; const char* relative; };
    // Text in front of the macro is dropped, and only one macro is replaced: in the third row
    // $$COMMON$$ stays as plain text. Backslashes become slashes even in a path without a macro.
    const Case cases[] = {
        {"$$COMMON$$/Intervals.tut", "/data/6.0/Common/Intervals.tut", "Common/Intervals.tut"},
        {"old\\path\\$$CLOUDCACHE$$/c1/Course.tut", "/data/6.0/CloudCache/c1/Course.tut", "Cloud/c1/Course.tut"},
        {"x$$CLOUDCACHE$$/a$$COMMON$$/b", "/data/6.0/CloudCache/a$$COMMON$$/b", "Cloud/a$$COMMON$$/b"},
        {"/home/me/Setup.tal", "/home/me/Setup.tal", "/home/me/Setup.tal"},
        {"C:\\old\\Setup.tal", "C:/old/Setup.tal", "C:/old/Setup.tal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataAxs::ExpandPathMacros(c.in), c.expanded) << c.in;
        EXPECT_EQ(DataAxs::ExpandPathMacrosRelative(c.in), c.relative) << c.in;
    }
    struct Collapse { std::string in; std::string out; };
    // A path that already starts with a macro passes through unchanged. In the last row the part
    // after the macro is cut from 300 to 255 characters, the macro itself not counted.
    const Collapse collapses[] = {
        {"/data/6.0/CloudCache/c1/Course.tut", "$$CLOUDCACHE$$/c1/Course.tut"},
        {"/data/6.0/Common/Intervals.tut", "$$COMMON$$/Intervals.tut"},
        {"$$COMMON$$/Intervals.tut", "$$COMMON$$/Intervals.tut"},
        {"/home/me/Setup.tal", "/home/me/Setup.tal"},
        {"/data/6.0/Common/" + std::string(300, 'n'), "$$COMMON$$/" + std::string(255, 'n')},
    };
    for (const Collapse& c : collapses)
        EXPECT_EQ(DataAxs::CollapsePathMacros(c.in), c.out) << c.in;
}

TEST_F(DataFolderTest, TheAutosaveFileLiesInTheFirstExistingFolder)
{
    const ScopedEnv library("XDG_DATA_HOME", m_root + "lib");
    const ScopedEnv documents("XDG_DOCUMENTS_DIR", m_root + "doc");
    EXPECT_EQ(DataAxs::GetCustomAutosavePath(), "");
    // The documents folder is created first and the library folder second, so the last check shows
    // that the library wins when both exist.
    fs::create_directories(m_root + "doc/Cantorix");
    EXPECT_EQ(DataAxs::GetCustomAutosavePath(), m_root + "doc/Cantorix/CustomAutosave.tal");
    fs::create_directories(m_root + "lib/Cantorix");
    EXPECT_EQ(DataAxs::GetCustomAutosavePath(), m_root + "lib/Cantorix/CustomAutosave.tal");
}

TEST_F(DataFolderTest, SetupCaptions)
{
    struct Case { const char* path; bool autosave; const char* caption; };
    // A path that is empty or only blanks counts as the autosave file and gets the fixed caption.
    // Other paths show their file name without the folder.
    const Case cases[] = {
        {"", true, "xCustomized"},
        {" \t", true, "xCustomized"},
        {"/home/me/Library/Cantorix/CustomAutosave.tal", true, "xCustomized"},
        {"/home/me/Setups/Scales.tal", false, "Scales.tal"},
        {"customautosave.tal", false, "customautosave.tal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataAxs::IsCustomAutosaveFile(c.path), c.autosave) << c.path;
        EXPECT_EQ(DataAxs::GetSetupFileCaption(c.path), c.caption) << c.path;
    }
}

// Two copies of the program meeting on data files that do not exist yet:
// the first result of a user and the first users of a store without
// "Common.da6". Each trial forks two processes that start together.

namespace {

// A clash depends on timing and may not show in one run, so each race is repeated from an empty
// folder.
constexpr int kTrials = 20;
constexpr int kResultsPerProcess = 40;
constexpr int kUsersPerProcess = 15;
// Both processes write for the same user and therefore to the same results file.
constexpr std::int32_t kResultUser = 7;

// Real but short waits, so that a busy file is really waited for.
class ShortSleeper final : public ISleeper {
public:
    // The requested time is ignored; 20000 microseconds are enough for the other process to finish
    // its write and keep the trials short.
    void SleepMs(int) override { usleep(20000); }
};

// Runs work in two child processes released at the same moment; true when
// both exited with 0. A child's exit code is its count of failures.
bool RunTogether(const std::function<int(int)>& work)
{
    // Both children block on reading this pipe. Nothing is ever written to it: the end of file
    // that follows the last close of the write end is the start signal.
    int gate[2];
    if (pipe(gate) != 0)
        return false;
    pid_t children[2];
    for (int who = 0; who < 2; ++who) {
        children[who] = fork();
        if (children[who] < 0)
            return false;
        if (children[who] == 0) {
            // The child holds its own copy of the write end. If it stayed open, the read below
            // would never see the end of file.
            close(gate[1]);
            char c;
            (void)read(gate[0], &c, 1);   // returns when the parent closes the gate
            std::fflush(stderr);
            // _exit leaves out the exit handlers and static destructors that the child inherited,
            // so they run only in the parent.
            _exit(work(who));
        }
    }
    close(gate[0]);
    // Releases the children: by now each child closes its own copy, and this is the parent's.
    close(gate[1]);
    bool ok = true;
    for (const pid_t child : children) {
        int status = 0;
        // waitpid stands first and ok last in the chain, so the second child is waited for even
        // when the first has failed.
        ok = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

// The failures a child saw: failed calls and every box it was shown.
int Failures(int failedCalls, const FakeDialogHost& host)
{
    for (const auto& box : host.boxes)
        std::fprintf(stderr, "box: %s | %s\n", box.message.c_str(), box.details.c_str());
    // An exit status keeps only 8 bits, so 256 failures would look like 0. The cap of 100 rules
    // that out.
    return std::min(failedCalls + static_cast<int>(host.boxes.size()), 100);
}

// Results differ only in their start time, which the test later uses to tell them apart.
tResultInfo ResultAt(double start)
{
    tResultInfo r;
    DataAxs::SetResultUserId(r.Header, kResultUser);
    r.Header.ExerciseType = 2;
    r.Header.StartTime = start;
    r.Header.LessonGroup = -1;
    r.Header.Asked = 4;
    r.Items = {{1, 2, "Own chord"}};
    r.Header.ItemCount = 1;
    return r;
}

// Points the shared data folder at a scratch folder and sets the common options to their defaults.
// Both are globals, so the forked children inherit them, and TearDown puts the old values back.
class FirstWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from the current settings so that only the shared data folder differs.
        DataAxs::tFolders folders = DataAxs::Folders();
        folders.SharedDataDir = m_root;
        m_folders = std::make_unique<DataAxs::ScopedFolders>(folders);
        m_savedCommon = CommonSettingsRec;
        DataAxs::SetCommonDefaults(CommonSettingsRec);
    }
    void TearDown() override
    {
        CommonSettingsRec = m_savedCommon;
        m_folders.reset();
    }
    // Recreates the folders but no files, so every trial begins with the first write.
    void FreshDataFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_root + "Data", ignored);
        fs::create_directories(m_root + "Data/Users");
        fs::create_directories(m_root + "Data/Results");
    }

    TempFolder m_temp{"firstwrites"};
    const std::string m_root = m_temp.Path();
    // Held by pointer because the settings it needs are put together only in SetUp.
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
    tCommonSettingsRec m_savedCommon;
    ShortSleeper m_sleeper;
    // Installed in the parent before any fork, so the children wait with the short sleeper too.
    ScopedSleeper m_sleepScope{m_sleeper};
};

}  // namespace

TEST_F(FirstWritesTest, BothCopiesAppendToANewResultsFile)
{
    for (int trial = 0; trial < kTrials; ++trial) {
        FreshDataFolder();
        ASSERT_FALSE(fs::exists(DataAxs::GetResultFilePath(kResultUser)));
        const bool ran = RunTogether([](int who) {
            // Each child has its own host. Its boxes cannot reach the parent, so Failures adds
            // them to the exit code.
            FakeDialogHost host;
            DialogHelpers::ScopedDialogHost scope(host);
            int failed = 0;
            for (int i = 0; i < kResultsPerProcess; ++i)
                failed += tResultFileList::AppendToFile(ResultAt(45000 + who * 100 + i)) ? 0 : 1;
            return Failures(failed, host);
        });
        ASSERT_TRUE(ran) << "trial " << trial;
        tResultFileList list;
        ASSERT_TRUE(list.LoadUser(kResultUser));
        // Count and set are compared together: a lost result lowers the count, and one stored
        // twice makes the set smaller than the count.
        std::set<double> starts;
        for (int i = 0; i < list.Count(); ++i)
            starts.insert(list.GetResult(i)->Header.StartTime);
        ASSERT_EQ(list.Count(), 2 * kResultsPerProcess) << "trial " << trial;
        ASSERT_EQ(starts.size(), static_cast<std::size_t>(2 * kResultsPerProcess)) << "trial " << trial;
    }
}

TEST_F(FirstWritesTest, BothCopiesAddUsersToAStoreWithoutCommonOptions)
{
    for (int trial = 0; trial < kTrials; ++trial) {
        FreshDataFolder();
        ASSERT_FALSE(fs::exists(DataAxs::CommonSettingsPath()));
        const std::string data = m_root + "Data/";
        const bool ran = RunTogether([&data](int who) {
            FakeDialogHost host;
            DialogHelpers::ScopedDialogHost scope(host);
            // Each process has its own store in memory, so the two can agree on user numbers only
            // through the files.
            tUserFileListV61 store(data);
            tDataUserStoreServices services(&store);
            // The services need the store and the store needs the services, so the link back is
            // set once both exist.
            store.Services = &services;
            int failed = 0;
            for (int i = 0; i < kUsersPerProcess; ++i) {
                auto user = tUserInfo::CreateWithDetails(true);
                // Gives A0 to A14 in one process and B0 to B14 in the other.
                user->SetUserName(std::string(1, static_cast<char>('A' + who)) + std::to_string(i));
                failed += store.SaveUser(*user) ? 0 : 1;
                // Comes after SaveUser because the move hands the user over to the store.
                store.AddUser(std::move(user));
            }
            return Failures(failed, host);
        });
        ASSERT_TRUE(ran) << "trial " << trial;
        // A new store reads what is on disk, independent of what either child held in memory.
        tUserFileListV61 store(data);
        store.LoadAllUsers();
        // Two processes that picked the same number would leave fewer than 30 different ones here.
        std::set<std::int32_t> ids;
        std::set<std::string> names;
        for (int i = 0; i < store.Count(); ++i) {
            ids.insert(store.GetUser(i)->userID);
            names.insert(store.GetUser(i)->username);
            EXPECT_TRUE(fs::exists(store.GetUserFileName(store.GetUser(i)->userID))) << store.GetUser(i)->username;
        }
        ASSERT_EQ(store.Count(), 2 * kUsersPerProcess) << "trial " << trial;
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(2 * kUsersPerProcess)) << "trial " << trial;
        ASSERT_EQ(names.size(), static_cast<std::size_t>(2 * kUsersPerProcess)) << "trial " << trial;
    }
}
