/*
 * Tests opening files with deny modes, which decide whether a second opener may join the first,
 * together with whole reads and writes and the table that maps small handle numbers to
 * descriptors. The fixture writes a ten-byte file afresh for each test, and the sizes expected
 * later build on that length. The handle table is shared by the whole process, so the tests that
 * fill it also take their entries out again.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/tempdir.h"
#include "platform/tests/temp_folder.h"

namespace {

using Files::Access;
using Files::Create;
using Files::Deny;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { Write("0123456789"); }

    void Write(const std::string& bytes) const { WriteText(m_path, bytes); }
    std::int64_t Size() const { return FileSize(m_path); }

    TempFolder m_folder{"files"};
    // Built from m_folder, which therefore has to be declared first.
    const std::string m_path = m_folder.Path("file");
};

struct Opener {
    Access access;
    Deny deny;
};

// Builds labels for failure messages. The second index relies on Deny counting None, Write, All
// from 0, in the order of the columns.
const char* Name(Opener o)
{
    static const char* names[2][3] = {{"read/none", "read/write", "read/all"},
                                      {"rw/none", "rw/write", "rw/all"}};
    return names[o.access == Access::Read ? 0 : 1][static_cast<int>(o.deny)];
}

}  // namespace

TEST_F(FilesTest, DenyModesDecideWhoMayOpenBeside)
{
    struct Case {
        Opener holder;
        Opener second;
        bool busy;
    };
    // A refusal can come from either side: the holder may deny what the second opener wants, or
    // the second may deny what the holder already has. With read/none first and rw/all second, the
    // holder objects to nothing, yet the second open is busy because somebody is already in.
    const Case cases[] = {
        {{Access::Read, Deny::None}, {Access::ReadWrite, Deny::None}, false},
        {{Access::Read, Deny::Write}, {Access::Read, Deny::None}, false},
        {{Access::Read, Deny::Write}, {Access::Read, Deny::Write}, false},   // readers share
        {{Access::Read, Deny::Write}, {Access::ReadWrite, Deny::None}, true},
        {{Access::ReadWrite, Deny::None}, {Access::Read, Deny::Write}, true},   // a writer is already in
        {{Access::ReadWrite, Deny::Write}, {Access::Read, Deny::None}, false},
        {{Access::ReadWrite, Deny::Write}, {Access::ReadWrite, Deny::Write}, true},
        {{Access::ReadWrite, Deny::All}, {Access::Read, Deny::None}, true},
        {{Access::Read, Deny::None}, {Access::ReadWrite, Deny::All}, true},
        {{Access::ReadWrite, Deny::None}, {Access::ReadWrite, Deny::None}, false},
    };
    for (const auto& c : cases) {
        // Both opens happen in this one process, so the exclusion has to work between separate
        // opens and not just between processes.
        const Files::OpenResult holder = Files::Open(m_path, c.holder.access, c.holder.deny, Create::No);
        ASSERT_GE(holder.fd, 0) << Name(c.holder);
        const Files::OpenResult second = Files::Open(m_path, c.second.access, c.second.deny, Create::No);
        const std::string label = std::string(Name(c.holder)) + " then " + Name(c.second);
        if (c.busy) {
            EXPECT_EQ(second.fd, -1) << label;
            EXPECT_EQ(second.error, Files::kBusy) << label;
        } else {
            EXPECT_GE(second.fd, 0) << label;
        }
        if (second.fd >= 0)
            close(second.fd);
        // The second descriptor is already closed here, so the open that follows meets no other
        // holder from this case.
        close(holder.fd);
        // Closing the holder ends its exclusion.
        const Files::OpenResult after = Files::Open(m_path, c.second.access, c.second.deny, Create::No);
        EXPECT_GE(after.fd, 0) << label << " after close";
        if (after.fd >= 0)
            close(after.fd);
    }
}

TEST_F(FilesTest, TruncateWaitsForTheLock)
{
    const Files::OpenResult reader = Files::Open(m_path, Access::Read, Deny::Write, Create::No);
    ASSERT_GE(reader.fd, 0);
    // Emptying the file as part of the open itself would destroy the contents before the refusal
    // was known. The size check below proves that the lock comes first.
    const Files::OpenResult refused = Files::Open(m_path, Access::ReadWrite, Deny::All, Create::Truncate);
    EXPECT_EQ(refused.error, Files::kBusy);
    EXPECT_EQ(Size(), 10);   // the held file keeps its contents
    close(reader.fd);

    const Files::OpenResult emptied = Files::Open(m_path, Access::ReadWrite, Deny::All, Create::Truncate);
    ASSERT_GE(emptied.fd, 0);
    // Truncating a file that exists does not count as creating it.
    EXPECT_FALSE(emptied.created);
    EXPECT_EQ(Size(), 0);
    close(emptied.fd);
}

TEST_F(FilesTest, CreatedFilesAreOpenToEveryone)
{
    // Under this umask an ordinary create would give 0644, so 0666 has to be set explicitly.
    const mode_t oldMask = umask(022);
    const std::string fresh = m_path + ".new";
    const Files::OpenResult made = Files::Open(fresh, Access::ReadWrite, Deny::None, Create::IfMissing);
    ASSERT_GE(made.fd, 0);
    EXPECT_TRUE(made.created);
    close(made.fd);
    struct stat info{};
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u);

    // An existing file keeps its contents and its mode.
    ASSERT_EQ(chmod(m_path.c_str(), 0640), 0);
    const Files::OpenResult existing = Files::Open(m_path, Access::ReadWrite, Deny::None, Create::IfMissing);
    ASSERT_GE(existing.fd, 0);
    EXPECT_FALSE(existing.created);
    close(existing.fd);
    ASSERT_EQ(stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Size(), 10);
    umask(oldMask);
    unlink(fresh.c_str());
}

TEST_F(FilesTest, FailuresCarryTheirErrno)
{
    EXPECT_EQ(Files::Open(m_path + ".missing", Access::Read, Deny::None, Create::No).error, ENOENT);
    // A plain read-only open() of a folder succeeds on Linux, so this error shows that Open()
    // turns folders away itself.
    EXPECT_EQ(Files::Open(Paths::PrivateTempDir(), Access::Read, Deny::None, Create::No).error, EISDIR);
    // IfMissing creates the file but not the folder above it.
    EXPECT_EQ(Files::Open(m_path + ".missing/x", Access::ReadWrite, Deny::None, Create::IfMissing).error, ENOENT);
}

TEST_F(FilesTest, DescriptorsDoNotLeakIntoStartedCommands)
{
    const Files::OpenResult opened = Files::Open(m_path, Access::ReadWrite, Deny::All, Create::No);
    ASSERT_GE(opened.fd, 0);
    // Without this flag a command started by the program would inherit the descriptor and keep the
    // file open after the program had closed it.
    EXPECT_TRUE(fcntl(opened.fd, F_GETFD) & FD_CLOEXEC);
    close(opened.fd);
}

TEST_F(FilesTest, WholeReadsAndWrites)
{
    const Files::OpenResult opened = Files::Open(m_path, Access::ReadWrite, Deny::None, Create::No);
    ASSERT_GE(opened.fd, 0);
    char buffer[16] = {};
    // Sixteen bytes are asked for and ten exist: the end of the file gives a short count, not an
    // error.
    EXPECT_EQ(Files::ReadFully(opened.fd, buffer, sizeof buffer), 10);   // short at the end
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    // The read left the position at the end, so these two bytes are appended and the size becomes
    // 12.
    EXPECT_EQ(Files::WriteFully(opened.fd, "ab", 2), 2);
    close(opened.fd);
    EXPECT_EQ(Size(), 12);
}

TEST(FileHandles, NumberedFromOneAndNotReusedAtOnce)
{
    // The descriptors 100 to 102 are mere numbers to the table, and no file is read or written
    // through them here.
    const std::int32_t first = Files::AddHandle(100);
    const std::int32_t second = Files::AddHandle(101);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(Files::HandleFd(first), 100);
    // Removing a handle gives its descriptor back to the caller. A second removal finds nothing
    // and returns -1.
    EXPECT_EQ(Files::RemoveHandle(first), 100);
    EXPECT_EQ(Files::HandleFd(first), -1);
    EXPECT_EQ(Files::RemoveHandle(first), -1);
    const std::int32_t third = Files::AddHandle(102);
    EXPECT_NE(third, first);   // a stale handle must not reach the new file
    // A failed open's -1 can be passed straight in: it takes up no handle.
    EXPECT_EQ(Files::AddHandle(-1), -1);
    EXPECT_EQ(Files::HandleFd(0), -1);
    EXPECT_EQ(Files::HandleFd(-1), -1);
    Files::RemoveHandle(second);
    Files::RemoveHandle(third);
}

TEST(FileHandles, AllNumbersCanBeInUseAtOnce)
{
    std::set<std::int32_t> handles;
    // Reaching the full count needs an empty table at the start, so a handle left behind by
    // another test would make this one fail.
    for (int i = 0; i < Files::kMaxHandle; ++i) {
        const std::int32_t h = Files::AddHandle(1000);
        // Stops at the first refusal and leaves it to the count below to report how many numbers
        // were given out.
        if (h < 0)
            break;
        EXPECT_GE(h, 1);
        EXPECT_LE(h, Files::kMaxHandle);
        handles.insert(h);
    }
    // The set drops duplicates, so a full count also proves that no number was given out twice.
    EXPECT_EQ(handles.size(), static_cast<std::size_t>(Files::kMaxHandle));
    EXPECT_EQ(Files::AddHandle(1000), -1);
    for (const auto h : handles)
        Files::RemoveHandle(h);
}
