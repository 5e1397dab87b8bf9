/*
 * Checks the file layer in OSCommon: opening with sharing rules, creating, reading, seeking,
 * copying, listing, deleting, permissions and file times. Each fixture test works on real files in
 * its own temporary folder, with a fake dialog host collecting the error boxes. Handles are
 * positive numbers that have to be closed. The outcome of an open is left in the global
 * LastFileError, so it must be read before the next open.
 */
#include "core/osfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/tests/temp_folder.h"
#include "core/tests/fake_dialog_host.h"

namespace {

class OSFilesTest : public ::testing::Test {
protected:
    // With this mask a file created as 0666 ends up as 0644. The tests that expect 0666 or 0777
    // thus prove that the code sets the mode itself afterwards.
    void SetUp() override { m_oldMask = umask(022); }
    // The mask belongs to the whole process, so it is put back for the tests that follow.
    void TearDown() override { umask(m_oldMask); }

    // Writes through plain system calls and not through the code under test. An existing file of
    // that name is emptied first.
    std::string MakeFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_dir + name;
        const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a string.
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        return path;
    }
    TempFolder m_folder{"osfiles"};
    const std::string m_dir = m_folder.Path();
    // Declared before m_scope, which refers to it, so the scope is gone before the host is
    // destroyed.
    FakeDialogHost m_dialogs;
    DialogHelpers::ScopedDialogHost m_scope{m_dialogs};
    mode_t m_oldMask = 0;
};

}  // namespace

TEST(MacOSErrorText, TableAndUnknownCodes)
{
    struct Case {
        std::int16_t code;
        const char* text;
    };
    // Several codes share one text. A code that is not in the table, 0 included, gives "Unknown
    // error" with its number.
    const Case cases[] = {
        {-43, "File or directory not found; incomplete pathname"},
        {-47, "File is busy"},
        {-33, "File directory full"},
        {-1300, "File ID not found"},
        {-5034, "File ID not found"},
        {-5039, "File ID not found"},
        {-5032, "Object is M/R/D/W inhibited."},
        {-5063, "Attempt to log on to a server running on the same machine"},
        {0, "Unknown error (0)"},
        {-1, "Unknown error (-1)"},
        {-62, "Unknown error (-62)"},
        {32767, "Unknown error (32767)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSCommon::MacOSErrorText(c.code), c.text) << c.code;
}

TEST_F(OSFilesTest, OpenSetsLastFileError)
{
    // A value that the open should replace, so that an old result cannot pass for a new one.
    OSCommon::LastFileError = 99;
    // Opening for reading and writing does not create a missing file, as the check on disk below
    // confirms.
    EXPECT_EQ(OSCommon::FileOpenFork(m_dir + "missing.da6", OSCommon::fmOpenReadWrite), -1);
    EXPECT_EQ(OSCommon::LastFileError, OSCommon::kFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "missing.da6"));

    const std::int32_t created = OSCommon::FileOpenFork(m_dir + "new.da6", OSCommon::fmCreate);
    EXPECT_GT(created, 0);   // handles start at 1: callers test "> 0"
    EXPECT_EQ(OSCommon::LastFileError, OSCommon::kFileOpened);
    // Everyone may read and write the new file, in spite of the mask of 022.
    EXPECT_EQ(FileMode(m_dir + "new.da6"), 0666);
    OSCommon::FileCloseFork(created);

    // Create mode opens an existing file without emptying it.
    const std::string kept = MakeFile("kept.da6", "data");
    const std::int32_t again = OSCommon::FileOpenFork(kept, OSCommon::fmCreate);
    EXPECT_GT(again, 0);
    OSCommon::FileCloseFork(again);
    EXPECT_EQ(ReadText(kept), "data");
    // A missing file is an ordinary result for the caller and must not bring up a box.
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

// Opens one file twice and checks whether the second opening is let in. The order matters: after
// 0x0020 a 0x0002 opening succeeds, while 0x0002 followed by 0x0022 is busy.
TEST_F(OSFilesTest, ModeTableDecidesWhoIsBusy)
{
    const std::string path = MakeFile("Setting.da6", "x");
    struct Case {
        int holder;
        int second;
        std::int32_t lastError;
    };
    const Case cases[] = {
        {0x0022, 0x0022, OSCommon::kFileBusy},
        {0x0022, 0x0040, OSCommon::kFileOpened},   // readers may look at a file being written
        {0x0022, 0x0042, OSCommon::kFileBusy},
        {0x0022, 0x0002, OSCommon::kFileBusy},
        {0x0022, 0x0000, OSCommon::kFileBusy},     // 0x0000 opens for shared writing too
        {0x0040, 0x0022, OSCommon::kFileOpened},
        {0x0042, 0x0042, OSCommon::kFileOpened},
        {0x0002, 0x0022, OSCommon::kFileBusy},
        {0x0012, 0x0042, OSCommon::kFileOpened},   // deny-all is not in the table: shared
        {0x0020, 0x0002, OSCommon::kFileOpened},
    };
    for (const auto& c : cases) {
        const std::int32_t holder = OSCommon::FileOpenFork(path, c.holder);
        ASSERT_GT(holder, 0) << std::hex << c.holder;
        // Both handles belong to this process, so the rules must hold between two openings in one
        // program as well.
        const std::int32_t second = OSCommon::FileOpenFork(path, c.second);
        EXPECT_EQ(OSCommon::LastFileError, c.lastError) << std::hex << c.holder << " then " << c.second;
        EXPECT_EQ(second > 0, c.lastError == OSCommon::kFileOpened);
        // If the second opening was refused its handle is not positive, and closing such a handle
        // does nothing.
        OSCommon::FileCloseFork(second);
        OSCommon::FileCloseFork(holder);
    }
    EXPECT_TRUE(m_dialogs.boxes.empty());   // busy is the caller's business
}

// A folder cannot be opened for writing. LastFileError has the same value as for a missing file,
// so the box is what tells the two apart.
TEST_F(OSFilesTest, OtherOpenErrorsShowTheBox)
{
    EXPECT_EQ(OSCommon::FileOpenFork(m_dir, OSCommon::fmOpenReadWrite), -1);
    EXPECT_EQ(OSCommon::LastFileError, OSCommon::kFileNotFound);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].message, "FSOpenFork error on file: " + m_dir);
    EXPECT_EQ(m_dialogs.boxes[0].details, "Specified file is a directory");
}

TEST_F(OSFilesTest, CreateNeverEmptiesAHeldFile)
{
    const std::string path = MakeFile("Userindx.da6", "records");
    const std::int32_t holder = OSCommon::FileOpenFork(path, 0x0022);
    ASSERT_GT(holder, 0);
    // Creating may empty a file, so it must find out that the file is held before it touches the
    // contents. Both ways of creating refuse, and the records are still there.
    EXPECT_EQ(OSCommon::FileCreateFork(path), -1);
    EXPECT_EQ(OSCommon::LastFileError, OSCommon::kFileBusy);
    EXPECT_FALSE(OSCommon::CreateEmptyFile(path));
    EXPECT_EQ(ReadText(path), "records");
    OSCommon::FileCloseFork(holder);

    // Narrows the mode first, so that the 0666 below must come from CreateEmptyFile.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_TRUE(OSCommon::CreateEmptyFile(path));
    EXPECT_EQ(ReadText(path), "");
    EXPECT_EQ(FileMode(path), 0666);
}

// Unlike the other ways of creating, this one fails if the file exists, whether or not anyone
// holds it, and leaves the contents alone. The reason is given in LastMacFileError.
TEST_F(OSFilesTest, CreateNewOnlyEverMakesTheFile)
{
    struct Case {
        const char* name;
        const char* existing;   // contents already there, or nullptr for none
        bool held;              // another opener holds the existing file
        bool opened;
        std::int16_t macError;
    };
    const Case cases[] = {
        {"Res007.da6", nullptr, false, true, 0},
        {"Common.da6", "counters", false, false, OSCommon::kErrFileExists},
        {"Setting.da6", "records", true, false, OSCommon::kErrFileExists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.existing ? MakeFile(c.name, c.existing) : m_dir + c.name;
        // -1 stands for no holder; closing it at the end of the loop does nothing.
        const std::int32_t holder = c.held ? OSCommon::FileOpenFork(path, 0x0022) : -1;
        const std::int32_t h = OSCommon::FileCreateNewFork(path);
        EXPECT_EQ(h > 0, c.opened);
        EXPECT_EQ(OSCommon::LastMacFileError, c.macError);
        if (c.opened) {
            EXPECT_EQ(OSCommon::LastFileError, OSCommon::kFileOpened);
            EXPECT_EQ(FileMode(path), 0666);
            // h is still open here, which is what makes the next opening busy.
            EXPECT_EQ(OSCommon::FileWriteFork(h, "new", 3), 3);
            // Made for writing: others may read it, not write it.
            EXPECT_EQ(OSCommon::FileOpenFork(path, 0x0022), -1);
            EXPECT_EQ(OSCommon::LastFileError, OSCommon::kFileBusy);
        } else {
            EXPECT_EQ(ReadText(path), c.existing);   // never emptied, never kept open
            // Shows that the failed call left nothing open. With a holder, 0x0040 is used because
            // it is let in beside 0x0022; without one, 0x0022 would be busy if a handle had been
            // left behind.
            const std::int32_t again = OSCommon::FileOpenFork(path, c.held ? 0x0040 : 0x0022);
            EXPECT_GT(again, 0);
            OSCommon::FileCloseFork(again);
        }
        OSCommon::FileCloseFork(h);
        OSCommon::FileCloseFork(holder);
    }
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

TEST_F(OSFilesTest, AFailedReadIsToldFromTheEndOfTheFile)
{
    const std::string path = MakeFile("short.da6", "abc");
    const std::int32_t h = OSCommon::FileOpenFork(path, 0x0040);
    char buffer[16];
    // Starts at 1 to show that a good read sets it to 0.
    std::int16_t error = 1;
    // Asks for 16 bytes and gets the 3 there are. A short read at the end of the file is no error;
    // the error value is what separates it from a failed one.
    EXPECT_EQ(OSCommon::FileReadFork(h, buffer, sizeof buffer, error), 3);
    EXPECT_EQ(error, 0);
    OSCommon::FileCloseFork(h);

    // Reading this file fails with an I/O error at its first byte.
    const std::string broken = m_dir + "broken.da6";
    // Address 0 of the process is not mapped, so reading there fails although the file opens
    // normally.
    std::filesystem::create_symlink("/proc/self/mem", broken);
    const std::int32_t b = OSCommon::FileOpenFork(broken, 0x0040);
    ASSERT_GT(b, 0);
    EXPECT_EQ(OSCommon::FileReadFork(b, buffer, sizeof buffer, error), 0);
    EXPECT_EQ(error, -36);
    EXPECT_EQ(OSCommon::MacOSErrorText(error), "I/O error");
    OSCommon::FileCloseFork(b);
    // A closed handle also reads 0 bytes but gives another error, so the count alone does not show
    // what happened.
    EXPECT_EQ(OSCommon::FileReadFork(b, buffer, sizeof buffer, error), 0);
    EXPECT_EQ(error, -51);   // the handle is gone
}

TEST_F(OSFilesTest, ReadWriteAndSeek)
{
    const std::int32_t h = OSCommon::FileCreateFork(m_dir + "Res001.da6");
    ASSERT_GT(h, 0);
    EXPECT_EQ(OSCommon::FileWriteFork(h, "0123456789", 10), 10);

    struct Step {
        std::int32_t offset;
        int origin;
        std::int32_t result;
        std::string next;   // the bytes read after the seek (up to 3)
    };
    // After the write the mark is at 10. Seeking to 2 and reading "234" leaves it at 5, one
    // further is 6 for "678", and two before the end is 8, where 2 bytes are left.
    const Step steps[] = {
        {2, 0, 0, "234"},
        {1, 1, 0, "678"},   // from the mark after the read above
        {-2, 2, 0, "89"},   // fewer at the end
        {-1, 0, -1, ""},    // before the start
        {0, 3, -1, ""},     // no such origin
    };
    for (const auto& s : steps) {
        EXPECT_EQ(OSCommon::FileSeekFork(h, s.offset, s.origin), s.result) << s.offset << "/" << s.origin;
        // A refused seek has no position to read from, so the case ends here.
        if (s.result != 0)
            continue;
        char buffer[3] = {};
        const std::int32_t got = OSCommon::FileReadFork(h, buffer, 3);
        // The buffer has no terminating zero, so the string is built from the number of bytes
        // read.
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), s.next);
    }
    OSCommon::FileCloseFork(h);
    OSCommon::FileCloseFork(h);    // twice: ignored
    OSCommon::FileCloseFork(-1);
    char byte = 0;
    // With a closed handle, reading and writing return 0 and seeking returns -1. None of them may
    // reach the file.
    EXPECT_EQ(OSCommon::FileReadFork(h, &byte, 1), 0);
    EXPECT_EQ(OSCommon::FileWriteFork(h, &byte, 1), 0);
    EXPECT_EQ(OSCommon::FileSeekFork(h, 0, 0), -1);
}

TEST_F(OSFilesTest, CopyReplacesTheWholeTarget)
{
    const std::string ten = MakeFile("ten", "0123456789");
    const std::string empty = MakeFile("empty", "");
    // Longer than the source, so bytes left over from the old contents would show after the copy.
    const std::string target = MakeFile("target", std::string(100, 'x'));

    // With true as the last argument an existing target is refused and keeps its 100 bytes; with
    // false it is replaced.
    EXPECT_FALSE(OSCommon::CopyFileFork(ten, target, true));   // exists
    EXPECT_EQ(ReadText(target).size(), 100u);
    EXPECT_TRUE(OSCommon::CopyFileFork(ten, target, false));
    EXPECT_EQ(ReadText(target), "0123456789");

    // An empty source still has to create the target, though there is nothing to write.
    EXPECT_TRUE(OSCommon::CopyFileFork(empty, m_dir + "copy", true));
    EXPECT_TRUE(std::filesystem::exists(m_dir + "copy"));
    EXPECT_EQ(ReadText(m_dir + "copy"), "");

    // A missing source must be noticed before the target is emptied.
    EXPECT_FALSE(OSCommon::CopyFileFork(m_dir + "none", target, false));
    EXPECT_EQ(ReadText(target), "0123456789");
}

TEST_F(OSFilesTest, ForceFoldersOpensOnlyWhatItMade)
{
    const std::string first = m_dir + "a";
    // Made by the test with a narrow mode. ForceFolders opens up the folders it creates itself, b
    // and c, and leaves this one at 0700.
    ASSERT_EQ(mkdir(first.c_str(), 0700), 0);
    EXPECT_TRUE(OSCommon::ForceFolders(first + "/b/c/"));
    EXPECT_EQ(FileMode(first), 0700);
    EXPECT_EQ(FileMode(first + "/b"), 0777);
    EXPECT_EQ(FileMode(first + "/b/c"), 0777);
    EXPECT_TRUE(OSCommon::ForceFolders(first + "/b/c"));   // exists already
    EXPECT_FALSE(OSCommon::ForceFolders(""));

    const std::string blocker = MakeFile("file", "x");
    // A file in the middle of the path cannot hold a folder, so the call fails.
    EXPECT_FALSE(OSCommon::ForceFolders(blocker + "/sub/"));
}

TEST_F(OSFilesTest, PermissionsAndTrailingSlash)
{
    const std::string file = MakeFile("p", "x");
    EXPECT_TRUE(OSCommon::SetFilePermissionsRW(file));
    EXPECT_EQ(FileMode(file), 0666);
    ASSERT_EQ(mkdir((m_dir + "d").c_str(), 0700), 0);
    // The trailing slash is accepted and the mode still lands on the folder.
    EXPECT_TRUE(OSCommon::SetFolderPermissions(m_dir + "d/"));
    EXPECT_EQ(FileMode(m_dir + "d"), 0777);
    EXPECT_FALSE(OSCommon::SetFilePermissionsRW(m_dir + "none"));

    struct Case {
        std::string in;
        std::string out;
    };
    // An empty path stays empty: adding a slash would turn it into the root folder.
    for (const Case& c : {Case{"", ""}, Case{"a", "a/"}, Case{"a/", "a/"}, Case{"/", "/"}}) {
        std::string path = c.in;
        OSCommon::IncludeTrailingSlash(path);
        EXPECT_EQ(path, c.out) << c.in;
    }
}

TEST_F(OSFilesTest, ListAndDeleteByPattern)
{
    MakeFile("Stdtut_1.tut", "a");
    MakeFile("Stdtut_2.tut", "bb");
    MakeFile("own.tut", "ccc");
    MakeFile(".hidden.tut", "d");
    MakeFile("notes.txt", "e");
    // Its name matches *.tut, so the mask has to decide whether it is listed.
    ASSERT_EQ(mkdir((m_dir + "folder.tut").c_str(), 0755), 0);

    struct Case {
        std::string pattern;
        int mask;
        std::vector<std::string> names;
    };
    // Mask 0 gives plain, visible files. The folder and hidden flags add entries to these and do
    // not replace them.
    const Case cases[] = {
        {"*.tut", 0, {"Stdtut_1.tut", "Stdtut_2.tut", "own.tut"}},
        {"*.tut", OSCommon::faDirectory, {"Stdtut_1.tut", "Stdtut_2.tut", "folder.tut", "own.tut"}},
        {"*.tut", OSCommon::faHidden, {".hidden.tut", "Stdtut_1.tut", "Stdtut_2.tut", "own.tut"}},
        {"Stdtut_?.tut", 0, {"Stdtut_1.tut", "Stdtut_2.tut"}},
        {"*.tal", OSCommon::faAnyFile, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list = {"stale"};
        // The return value says whether anything matched, and the list is emptied even when
        // nothing did.
        EXPECT_EQ(OSCommon::ListFiles(m_dir + c.pattern, list, c.mask), !c.names.empty()) << c.pattern;
        // A directory is read in no fixed order, so the names are sorted before they are compared.
        std::sort(list.begin(), list.end());
        EXPECT_EQ(list, c.names) << c.pattern << " mask " << c.mask;
    }

    EXPECT_TRUE(OSCommon::DeleteFiles(m_dir, "*.tal"));   // nothing matches
    // Deleting takes the same entries as a listing with mask 0: the hidden file and the folder
    // stay although their names match.
    EXPECT_TRUE(OSCommon::DeleteFiles(m_dir, "*.tut"));
    std::vector<std::string> left;
    OSCommon::ListFiles(m_dir + "*", left, OSCommon::faAnyFile);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".hidden.tut", "folder.tut", "notes.txt"}));
}

TEST_F(OSFilesTest, SizeOfFirstMatch)
{
    MakeFile("Res007.da6", "12345");
    EXPECT_EQ(OSCommon::GetFileSize(m_dir + "Res007.da6"), 5);
    // The name may be a pattern, in which case the size is that of a matching file. No match gives
    // -1, which an empty file cannot be mistaken for.
    EXPECT_EQ(OSCommon::GetFileSize(m_dir + "Res*.da6"), 5);
    EXPECT_EQ(OSCommon::GetFileSize(m_dir + "Res008.da6"), -1);
    EXPECT_EQ(OSCommon::GetFileSize(m_dir + "*.tal"), -1);
}

TEST_F(OSFilesTest, ModificationTimeAsLocalDateTime)
{
    const std::string path = MakeFile("t", "x");
    std::tm local{};
    // The tm structure counts years from 1900 and months from 0, so month 2 is March. The -1 for
    // daylight saving lets mktime work it out for the local zone.
    local.tm_year = 2020 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 15;
    local.tm_hour = 12;
    local.tm_min = 30;
    local.tm_isdst = -1;
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    double when = 0;
    ASSERT_TRUE(OSCommon::GetFileDateTime(path, when));
    // Whole days before the point and the time of day as a fraction: 12:30 is 12.5 / 24, about
    // 0.5208. The tolerance of 1e-6 days is less than a tenth of a second.
    EXPECT_NEAR(when, 43905.0 + 12.5 / 24.0, 1e-6);   // 2020-03-15 12:30
    EXPECT_FALSE(OSCommon::GetFileDateTime(m_dir + "none", when));
}

TEST_F(OSFilesTest, LocalVolumeFromNearestAncestor)
{
    EXPECT_TRUE(OSCommon::IsLocalVolume(m_dir));
    // A folder that is yet to be made is judged by the nearest one above it that exists, here
    // m_dir.
    EXPECT_TRUE(OSCommon::IsLocalVolume(m_dir + "not/yet/there"));
    // Never falls back to "/": a path whose two-level ancestor is missing is unresolved.
    EXPECT_FALSE(OSCommon::IsLocalVolume("/cantorix-no-such-volume/server/a/b"));
}
