// Two copies of the program meeting on data files that do not exist yet:
// the first result of a user and the first users of a store without
// "Common.da6". Each trial forks two processes that start together.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/commonoptions.h"
#include "core/datafolder.h"
#include "core/results.h"
#include "core/tests/fake_dialog_host.h"
#include "core/userservices.h"
#include "core/userstore.h"
#include "platform/clock.h"
#include "platform/tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Whether the two processes collide is a matter of timing, so one trial proves little.
constexpr int kTrials = 20;
constexpr int kResultsPerProcess = 40;
constexpr int kUsersPerProcess = 15;
constexpr std::int32_t kResultUser = 7;

// Real but short waits, so that a busy file is really waited for.
class ShortSleeper final : public ISleeper {
public:
    // Ignores the requested time and sleeps 20 ms, long enough to let the other process run and
    // short enough for many trials.
    void SleepMs(int) override { usleep(20000); }
};

// Runs work in two child processes released at the same moment; true when
// both exited with 0. A child's exit code is its count of failures.
bool RunTogether(const std::function<int(int)>& work)
{
    // The pipe serves as a starting gate: nothing is written to it, and a read returns only when
    // the last write end is closed.
    int gate[2];
    if (pipe(gate) != 0)
        return false;
    pid_t children[2];
    for (int who = 0; who < 2; ++who) {
        children[who] = fork();
        if (children[who] < 0)
            return false;
        if (children[who] == 0) {
            // Each child inherits its own copy of the write end. If it stayed open, the child's
            // read would wait for ever.
            close(gate[1]);
            char c;
            (void)read(gate[0], &c, 1);   // returns when the parent closes the gate
            std::fflush(stderr);
            // _exit keeps the child from going on with the loop or the rest of the test, and skips
            // the exit handlers and static destructors inherited from the parent.
            _exit(work(who));
        }
    }
    close(gate[0]);
    // Has to come after both forks, since this lets the children go.
    close(gate[1]);
    bool ok = true;
    for (const pid_t child : children) {
        int status = 0;
        // ok stands last so that waitpid still runs for the second child when the first has
        // failed.
        ok = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

// The failures a child saw: failed calls and every box it was shown.
int Failures(int failedCalls, const FakeDialogHost& host)
{
    // The host lives in the child's memory, where the parent can't read it, so the boxes are
    // printed here.
    for (const auto& box : host.boxes)
        std::fprintf(stderr, "box: %s | %s\n", box.message.c_str(), box.details.c_str());
    // An exit status keeps just its low 8 bits, so 256 failures would look like 0; the cap
    // prevents that.
    return std::min(failedCalls + static_cast<int>(host.boxes.size()), 100);
}

tResultInfo ResultAt(double start)
{
    tResultInfo r;
    DataAxs::SetResultUserId(r.Header, kResultUser);
    r.Header.ExerciseType = 2;
    r.Header.StartTime = start;
    r.Header.LessonGroup = -1;
    r.Header.Asked = 4;
    r.Items = {{1, 2, "Own chord"}};
    // Set by hand to match the single entry in Items.
    r.Header.ItemCount = 1;
    return r;
}

// Points the shared data folder at a temporary one and sets the global common settings to their
// defaults; TearDown puts both back for later tests.
class FirstWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    // Gives each trial a Data folder with no files in it. A failed removal is ignored here, but
    // create_directories throws if a folder can't be made.
    void FreshDataFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_root + "Data", ignored);
        fs::create_directories(m_root + "Data/Users");
        fs::create_directories(m_root + "Data/Results");
    }

    TempFolder m_temp{"firstwrites"};
    const std::string m_root = m_temp.Path();
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
    tCommonSettingsRec m_savedCommon;
    // Declared before m_sleepScope, which is built from it and is destroyed first.
    ShortSleeper m_sleeper;
    ScopedSleeper m_sleepScope{m_sleeper};
};

}  // namespace

TEST_F(FirstWritesTest, BothCopiesAppendToANewResultsFile)
{
    for (int trial = 0; trial < kTrials; ++trial) {
        FreshDataFolder();
        ASSERT_FALSE(fs::exists(DataAxs::GetResultFilePath(kResultUser)));
        const bool ran = RunTogether([](int who) {
            FakeDialogHost host;
            DialogHelpers::ScopedDialogHost scope(host);
            int failed = 0;
            // Start times tell the results apart: 45000 to 45039 from one process, 45100 to 45139
            // from the other.
            for (int i = 0; i < kResultsPerProcess; ++i)
                failed += tResultFileList::AppendToFile(ResultAt(45000 + who * 100 + i)) ? 0 : 1;
            return Failures(failed, host);
        });
        ASSERT_TRUE(ran) << "trial " << trial;
        tResultFileList list;
        ASSERT_TRUE(list.LoadUser(kResultUser));
        std::set<double> starts;
        for (int i = 0; i < list.Count(); ++i)
            starts.insert(list.GetResult(i)->Header.StartTime);
        ASSERT_EQ(list.Count(), 2 * kResultsPerProcess) << "trial " << trial;
        // The count alone would miss one result lost and another written twice; 80 different start
        // times rule that out.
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
            tUserFileListV61 store(data);
            tDataUserStoreServices services(&store);
            store.Services = &services;
            int failed = 0;
            for (int i = 0; i < kUsersPerProcess; ++i) {
                auto user = tUserInfo::CreateWithDetails(true);
                // Gives the names A0 to A14 in one process and B0 to B14 in the other, so no name
                // occurs twice.
                user->SetUserName(std::string(1, static_cast<char>('A' + who)) + std::to_string(i));
                // Saving comes before AddUser, because user is empty once it has been moved into
                // the store.
                failed += store.SaveUser(*user) ? 0 : 1;
                store.AddUser(std::move(user));
            }
            return Failures(failed, host);
        });
        ASSERT_TRUE(ran) << "trial " << trial;
        // A new store reads back what the two processes left on disk; their own stores ended with
        // them.
        tUserFileListV61 store(data);
        store.LoadAllUsers();
        std::set<std::int32_t> ids;
        std::set<std::string> names;
        for (int i = 0; i < store.Count(); ++i) {
            ids.insert(store.GetUser(i)->userID);
            names.insert(store.GetUser(i)->username);
            EXPECT_TRUE(fs::exists(store.GetUserFileName(store.GetUser(i)->userID))) << store.GetUser(i)->username;
        }
        ASSERT_EQ(store.Count(), 2 * kUsersPerProcess) << "trial " << trial;
        // Fewer than 30 different ids would mean that both processes gave out the same one.
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(2 * kUsersPerProcess)) << "trial " << trial;
        ASSERT_EQ(names.size(), static_cast<std::size_t>(2 * kUsersPerProcess)) << "trial " << trial;
    }
}
