// Files below the shared root are never reached through a planted link or
// opened when they are not plain files; nothing outside the root changes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Files::Access;
using Files::Create;
using Files::Deny;

// Differs from all that the writes below would store, so a write that reached the victim shows in
// its text.
constexpr const char* kPrecious = "another account's file";

// Reduces an open to one number: 0 for success, otherwise the error. The descriptor is closed so
// that its deny mode does not carry over into the next case.
int OpenError(const Files::OpenResult& r)
{
    if (r.fd >= 0)
        close(r.fd);
    return r.fd >= 0 ? 0 : r.error;
}

// Here the error travels in errno, so nothing may run between the failed call and this read.
int RawError(int fd)
{
    const int error = fd >= 0 ? 0 : errno;
    if (fd >= 0)
        close(fd);
    return error;
}

// Gives each test a shared root with a Data folder, and a second folder outside it holding the
// file that must stay untouched.
class SharedRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_shared.Path("Data"));
        WriteText(m_outside.Path("victim"), kPrecious);
    }

    std::string Victim() const { return m_outside.Path("victim"); }

    TempFolder m_shared{"sharedroot"};
    TempFolder m_outside{"sharedroot_outside"};
    // Declared after m_shared because it needs that folder's path. It is therefore destroyed
    // first, while the folder object still exists.
    Files::ScopedSharedRoot m_root{m_shared.Path()};
};

}  // namespace

// Every way of writing meets each planted thing and is refused; the file the
// link leads to keeps its bytes and a link to a missing file makes none.
TEST_F(SharedRootTest, PlantedLinksAndOtherKindsAreRefusedAndNothingOutsideIsWritten)
{
    const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
    struct Write {
        const char* name;
        std::function<int(const std::string&)> run;
    };
    // Each entry returns 0 when it got through and an error number otherwise, so one loop can
    // judge them all. Reading is included, as a planted link must not be followed for that either.
    const Write writes[] = {
        {"open to write", [](const std::string& p) { return OpenError(Files::Open(p, Access::ReadWrite, Deny::None, Create::No)); }},
        {"open or create", [](const std::string& p) { return OpenError(Files::Open(p, Access::ReadWrite, Deny::All, Create::IfMissing)); }},
        {"create empty", [](const std::string& p) { return OpenError(Files::Open(p, Access::ReadWriteIfAllowed, Deny::Write, Create::Truncate)); }},
        {"open to read", [](const std::string& p) { return OpenError(Files::Open(p, Access::Read, Deny::Write, Create::No)); }},
        {"append", [](const std::string& p) { return RawError(Files::OpenFile(p, O_WRONLY | O_APPEND)); }},
        {"create by flags", [](const std::string& p) { return RawError(Files::OpenFile(p, O_RDWR | O_CREAT | O_TRUNC, 0666)); }},
        {"replace", [&](const std::string& p) { return Files::ReplaceContents(p, bytes); }},
        {"replace locked", [&](const std::string& p) { return Files::ReplaceContentsLocked(p, bytes, 1, 0); }},
        {"rename onto", [&](const std::string& p) {
             // Staged afresh for each run, since a rename that succeeded would have used it up. It
             // lies below the root, so only the target can be the reason for a refusal.
             WriteText(m_shared.Path("Data/staged"), "new");
             return Files::RenameFile(m_shared.Path("Data/staged"), p);
         }},
    };
    // The path is what the write is given, not always what is planted. For the folder links make
    // ignores its argument and plants a parent: Data/Users becomes the link, and Data/Users/victim
    // then leads to the real victim.
    struct Plant {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string path;
    };
    const std::string missingOutside = m_outside.Path("missing");
    // Opening a pipe for reading normally waits for a writer, so that row also shows that the
    // refusal comes without blocking.
    const Plant plants[] = {
        {"link to a file", [&](const std::string& p) { fs::create_symlink(Victim(), p); }, m_shared.Path("Data/Setting.da6")},
        {"link to a missing file", [&](const std::string& p) { fs::create_symlink(missingOutside, p); },
         m_shared.Path("Data/Userindx.da6")},
        {"pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }, m_shared.Path("Data/Chord.da6")},
        {"linked folder", [&](const std::string&) { fs::create_directory_symlink(m_outside.Path(), m_shared.Path("Data/Users")); },
         m_shared.Path("Data/Users/victim")},
        {"linked folder higher up", [&](const std::string&) { fs::create_directory_symlink(m_outside.Path(), m_shared.Path("Cantorix")); },
         m_shared.Path("Cantorix/victim")},
    };
    for (const Plant& plant : plants) {
        for (const Write& write : writes) {
            SCOPED_TRACE(std::string(plant.name) + ", " + write.name);
            // The folder links go first, so that no removal reaches through them.
            std::error_code ignored;
            fs::remove(m_shared.Path("Data/Users"), ignored);
            fs::remove(m_shared.Path("Cantorix"), ignored);
            // Removes a link itself and not its target. With the folder links gone, a path below
            // one of them no longer exists and nothing is removed.
            fs::remove(plant.path, ignored);
            // Restored in each round, so damage done by one write is not reported again for those
            // after it.
            WriteText(Victim(), kPrecious);
            plant.make(plant.path);
            const int error = write.run(plant.path);
            // Success returns 0 and must not count as a refusal; an ordinary system error is not
            // enough either.
            EXPECT_TRUE(Files::IsRefusal(error)) << error;
            EXPECT_EQ(ReadText(Victim()), kPrecious);
            // A create that followed the dangling link would have made this file.
            EXPECT_FALSE(fs::exists(missingOutside));
            // A replacement staged beside its target would show up here, reached through a linked
            // folder.
            EXPECT_FALSE(fs::exists(m_outside.Path("victim.tmp")));
        }
    }
}

TEST_F(SharedRootTest, PathsLeavingTheRootAreRefused)
{
    // Climbs out of Data and then out of the root, and goes down into the other folder. Dropping
    // the trailing slash with parent_path leaves that folder's own name: for /tmp/a/ and /tmp/b/
    // the result is /tmp/a/Data/../../b/victim, which is /tmp/b/victim. This needs both folders to
    // share a parent.
    const std::string climb = m_shared.Path("Data/../../") + fs::path(m_outside.Path()).parent_path().filename().string() + "/victim";
    EXPECT_EQ(OpenError(Files::Open(climb, Access::ReadWrite, Deny::None, Create::No)), Files::kRefusedOutside);
    EXPECT_EQ(Files::ReplaceContents(climb, std::vector<std::uint8_t>{'x'}), Files::kRefusedOutside);
    EXPECT_EQ(ReadText(Victim()), kPrecious);
}

// Plain files below the root work as before; the root itself may be a link,
// and outside the root links are followed as the system does.
TEST_F(SharedRootTest, PlainFilesAndALinkedRootStillWork)
{
    TempFolder linkHome{"sharedroot_link"};
    const std::string linkedRoot = linkHome.Path("root");
    fs::create_directory_symlink(m_shared.Path(), linkedRoot);
    // Replaces the fixture's root for this test with the same folder spelled through a link.
    // Declared after linkHome, so the earlier root is back before linkHome is destroyed.
    const Files::ScopedSharedRoot root{linkedRoot};
    const std::string file = linkedRoot + "/Data/Setting.da6";
    ASSERT_EQ(Files::ReplaceContentsLocked(file, std::vector<std::uint8_t>{'o', 'k'}), 0);
    // Read through the real folder, to show that the write through the link landed in the same
    // place.
    EXPECT_EQ(ReadText(m_shared.Path("Data/Setting.da6")), "ok");
    // The full mode is expected even though a common umask of 022 would reduce a newly created
    // file to 0644.
    EXPECT_EQ(FileMode(m_shared.Path("Data/Setting.da6")), 0666);
    const Files::OpenResult opened = Files::Open(file, Access::ReadWrite, Deny::Write, Create::No);
    ASSERT_GE(opened.fd, 0);
    close(opened.fd);
    EXPECT_TRUE(Files::IsRegularFile(file));

    fs::create_symlink(Victim(), m_outside.Path("own link"));
    // This link lies outside the root, so the open follows it to the victim and succeeds.
    EXPECT_EQ(OpenError(Files::Open(m_outside.Path("own link"), Access::Read, Deny::None, Create::No)), 0);
    // A link below the root exists, but is neither a file nor a folder.
    fs::create_symlink(Victim(), m_shared.Path("Data/link"));
    EXPECT_TRUE(Files::Exists(linkedRoot + "/Data/link"));
    // The target is a plain file, so a check that followed the link would answer true.
    EXPECT_FALSE(Files::IsRegularFile(linkedRoot + "/Data/link"));
}
