/*
 * Exercises replacing the whole contents of a file, both directly and behind a lock that waits for
 * other users of the file. The fixture gives a test its own folder and target path, and can list
 * whatever a rewrite left beside the target. For the waiting cases, ForeignReader forks a second
 * process that keeps the target open with writing denied until it is told to go. Sleeps are caught
 * by a RecordingSleeper, so the tests count the waits instead of spending them. The tests that
 * change the umask put it back at the end, because it belongs to the whole process.
 */
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class AtomicFileTest : public ::testing::Test {
protected:
    // Names in the folder besides the target: what a rewrite left behind.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            if (entry.path() != m_path)
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Must stay above m_path: members are initialised in declaration order, and m_path is built
    // from this folder.
    TempFolder m_dir{"atomicfile"};
    std::string m_path = m_dir.Path("Chord.da6");
};

// A second process that holds the file open with others' writes denied
// until Release().
class ForeignReader {
public:
    // Returns after the child has tried to open the file and reported one byte, so Holding() is
    // settled from then on. If a pipe or the fork fails, Holding() stays false and Release() has
    // no process to end.
    explicit ForeignReader(const std::string& path)
    {
        // Two pipes, one for each direction: `ready` carries the child's answer to the parent,
        // m_release keeps the child waiting.
        int ready[2];
        if (pipe(ready) != 0 || pipe(m_release) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(m_release[1]);   // or the read below never sees the end
            const Files::OpenResult held = Files::Open(path, Files::Access::Read, Files::Deny::Write, Files::Create::No);
            const char ok = held.fd >= 0 ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            // No byte is ever sent here. The read returns when the parent closes its end of the
            // pipe, and that is the signal to go.
            char go = 0;
            (void)!read(m_release[0], &go, 1);
            // Skips the destructors and exit handlers copied from the test process by fork(),
            // which belong to the parent.
            _exit(0);
        }
        // The parent's copy of the write end has to go before the read below. Otherwise a child
        // that died without answering would leave that read blocked instead of giving it end of
        // file.
        close(ready[1]);
        close(m_release[0]);
        char ok = 0;
        m_holding = read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    ~ForeignReader() { Release(); }
    bool Holding() const { return m_holding; }
    // Ends the process, and with it the hold.
    void Release()
    {
        // Makes a second call harmless, as when the destructor runs after a test has already
        // released the reader.
        if (m_pid <= 0)
            return;
        close(m_release[1]);
        int status = 0;
        // Waiting for the child's end means that its descriptor is closed when Release() returns,
        // so the next attempt to lock cannot race with it.
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
    bool m_holding = false;
};

}  // namespace

TEST_F(AtomicFileTest, ReplacesTheWholeFileOpenToEveryone)
{
    struct Case {
        const char* what;
        const char* before;   // nullptr: no file yet
        std::string after;
    };
    const Case cases[] = {
        {"shorter", "0123456789", "abc"},
        {"longer", "abc", std::string(70000, 'x')},
        {"emptied", "abc", ""},
        {"new file", nullptr, "fresh"},
    };
    // A umask of 022 would cut 0666 down to 0644, so the mode expected below shows that the result
    // depends neither on the umask nor on the old file's 0600.
    const mode_t oldMask = umask(022);
    for (const Case& c : cases) {
        // Clears the previous case's result, so that "new file" really starts with no target.
        fs::remove(m_path);
        if (c.before) {
            WriteText(m_path, c.before);
            ASSERT_EQ(chmod(m_path.c_str(), 0600), 0);
        }
        EXPECT_EQ(Files::ReplaceContents(m_path, Bytes(c.after)), 0) << c.what;
        EXPECT_EQ(ReadText(m_path), c.after) << c.what;
        EXPECT_EQ(FileMode(m_path), 0666) << c.what;
        EXPECT_TRUE(Leftovers().empty()) << c.what;
    }
    umask(oldMask);
}

TEST_F(AtomicFileTest, LeftoverTemporaryNeverLeaksIntoTheResult)
{
    WriteText(m_path, "old");
    // A longer file from an interrupted rewrite, and a link planted under
    // the temporary name that must not be written through.
    WriteText(m_path + ".tmp", std::string(5000, 'Z'));
    // The leftover is 5000 bytes long and the new text 3, so any reuse of the old file without
    // emptying it would show as trailing Z's.
    EXPECT_EQ(Files::ReplaceContents(m_path, Bytes("new")), 0);
    EXPECT_EQ(ReadText(m_path), "new");

    const std::string victim = m_dir.Path() + "victim";
    WriteText(victim, "keep me");
    ASSERT_EQ(symlink(victim.c_str(), (m_path + ".tmp").c_str()), 0);
    EXPECT_EQ(Files::ReplaceContents(m_path, Bytes("newer")), 0);
    EXPECT_EQ(ReadText(m_path), "newer");
    EXPECT_EQ(ReadText(victim), "keep me");
    EXPECT_FALSE(fs::exists(m_path + ".tmp"));
}

TEST_F(AtomicFileTest, FailureLeavesTheOldFile)
{
    WriteText(m_path, "old");
    // The temporary name is taken by a folder that cannot be removed.
    ASSERT_TRUE(fs::create_directories(m_path + ".tmp/inside"));
    EXPECT_EQ(Files::ReplaceContents(m_path, Bytes("new")), EEXIST);
    EXPECT_EQ(ReadText(m_path), "old");
    fs::remove_all(m_path + ".tmp");

    // The rename fails: the target is a folder with contents.
    const std::string folder = m_dir.Path() + "folder";
    ASSERT_TRUE(fs::create_directories(folder + "/inside"));
    EXPECT_NE(Files::ReplaceContents(folder, Bytes("new")), 0);
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
    EXPECT_FALSE(fs::exists(folder + ".tmp"));

    // A missing parent folder is reported and not created.
    EXPECT_EQ(Files::ReplaceContents(m_dir.Path() + "missing/file", Bytes("new")), ENOENT);
}

TEST_F(AtomicFileTest, LockedRewriteWaitsForAnotherProcess)
{
    WriteText(m_path, "old");
    ForeignReader reader(m_path);
    ASSERT_TRUE(reader.Holding());
    RecordingSleeper sleeper;
    ScopedSleeper scope(sleeper);

    EXPECT_EQ(Files::ReplaceContentsLocked(m_path, Bytes("new"), 3, 20), Files::kBusy);
    EXPECT_EQ(ReadText(m_path), "old");
    // Three attempts have two pauses between them: after the last refusal the call gives up
    // without sleeping again.
    EXPECT_EQ(sleeper.sleeps, (std::vector<int>{20, 20}));

    sleeper.sleeps.clear();
    // The hold ends during the first pause, so the second attempt succeeds and one sleep is
    // recorded.
    sleeper.onSleep = [&reader](int) { reader.Release(); };
    EXPECT_EQ(Files::ReplaceContentsLocked(m_path, Bytes("new"), 3, 20), 0);
    EXPECT_EQ(ReadText(m_path), "new");
    EXPECT_EQ(sleeper.sleeps.size(), 1u);
}

TEST_F(AtomicFileTest, LockedRewriteLeavesNoFileWhereNoneWas)
{
    // Makes the rewrite fail while there is no target, which must not leave an empty one behind.
    ASSERT_TRUE(fs::create_directories(m_path + ".tmp/inside"));
    EXPECT_NE(Files::ReplaceContentsLocked(m_path, Bytes("new")), 0);
    EXPECT_FALSE(fs::exists(m_path));
    fs::remove_all(m_path + ".tmp");

    // With this umask a plainly created file would end up as 0600.
    const mode_t oldMask = umask(077);
    EXPECT_EQ(Files::ReplaceContentsLocked(m_path, Bytes("new")), 0);
    umask(oldMask);
    EXPECT_EQ(ReadText(m_path), "new");
    EXPECT_EQ(FileMode(m_path), 0666);
}

TEST_F(AtomicFileTest, HeldLockKeepsOtherOpenersOutUntilTheSwap)
{
    WriteText(m_path, "old");
    const Files::OpenResult lock = Files::LockForReplace(m_path, 1, 0);
    ASSERT_GE(lock.fd, 0);
    // The lock shuts out even a reader that denies nothing to others.
    EXPECT_EQ(Files::Open(m_path, Files::Access::Read, Files::Deny::None, Files::Create::No).error, Files::kBusy);
    // ReplaceContents() takes no notice of the lock, so the holder can do the swap while still
    // keeping others out.
    ASSERT_EQ(Files::ReplaceContents(m_path, Bytes("new")), 0);
    // The name now leads to the new file, which nobody holds.
    const Files::OpenResult after = Files::Open(m_path, Files::Access::Read, Files::Deny::None, Files::Create::No);
    EXPECT_GE(after.fd, 0);
    if (after.fd >= 0)
        close(after.fd);
    close(lock.fd);
}
