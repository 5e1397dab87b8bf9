#include "core/instancelock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/tests/temp_folder.h"
#include "core/tests/fake_dialog_host.h"

namespace {

using InstanceLock::tProgramInstanceLock;
using tState = tProgramInstanceLock::tState;

std::string Contents(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first copy holds the folder and names itself; a second one finds it
// held and learns who holds it; once the first ends the folder is free.
TEST(InstanceLock, TheFirstCopyHoldsTheFolderUntilItEnds)
{
    TempFolder folder{"instancelock"};
    const std::string dir = folder.Path() + "/";
    const std::string own = std::to_string(getpid()) + " " + InstanceLock::HostName() + "\n";
    {
        tProgramInstanceLock first(dir);
        EXPECT_EQ(first.State(), tState::Held);
        EXPECT_EQ(Contents(dir + InstanceLock::kFileName), own);
        tProgramInstanceLock second(dir);
        EXPECT_EQ(second.State(), tState::HeldByOther);
        EXPECT_FALSE(second.HeldHere());
        EXPECT_EQ(second.Holder().pid, getpid());
        EXPECT_EQ(second.Holder().host, InstanceLock::HostName());
        // The second copy leaves the first one's file as it was.
    }
    EXPECT_EQ(Contents(dir + InstanceLock::kFileName), "");
    tProgramInstanceLock third(dir);
    EXPECT_EQ(third.State(), tState::Held);
}

// A file left by a copy that crashed holds no lock: it is taken over.
TEST(InstanceLock, AFileLeftByACrashedCopyIsTakenOver)
{
    TempFolder folder{"instancelock_stale"};
    const std::string dir = folder.Path() + "/";
    std::ofstream(dir + InstanceLock::kFileName) << "999999 " << InstanceLock::HostName() << "\n";
    tProgramInstanceLock lock(dir);
    EXPECT_EQ(lock.State(), tState::Held);
    EXPECT_EQ(InstanceLock::ParseHolder(Contents(dir + InstanceLock::kFileName)).pid, getpid());
}

// Every account that may use the folder must be able to open the lock, or
// its copy finds no lock and starts beside ours: the file is 0666 whatever
// the umask, and one left read-only (another account's, by an older
// version) still holds between two copies.
TEST(InstanceLock, TheLockHoldsForEveryAccountOfTheFolder)
{
    TempFolder folder{"instancelock_accounts"};
    const std::string path = folder.Path(InstanceLock::kFileName);
    const mode_t previous = umask(022);
    {
        tProgramInstanceLock first(folder.Path());
        EXPECT_EQ(first.State(), tState::Held);
        EXPECT_EQ(FileMode(path), 0666);
    }
    umask(previous);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    tProgramInstanceLock first(folder.Path());
    EXPECT_EQ(first.State(), tState::Held);
    tProgramInstanceLock second(folder.Path());
    EXPECT_EQ(second.State(), tState::HeldByOther);
}

// A link planted in the shared folder in the lock's place is refused and
// named; the file it leads to is not touched.
TEST(InstanceLock, ALinkInTheLocksPlaceIsRefused)
{
    TempFolder folder{"instancelock_link"};
    TempFolder outside{"instancelock_link_outside"};
    const Files::ScopedSharedRoot root{folder.Path()};
    FakeDialogHost host;
    DialogHelpers::SetHost(&host);
    WriteText(outside.Path("victim"), "kept");
    std::filesystem::create_symlink(outside.Path("victim"), folder.Path(InstanceLock::kFileName));
    {
        tProgramInstanceLock lock(folder.Path());
        EXPECT_EQ(lock.State(), tState::Unavailable);
    }
    DialogHelpers::SetHost(nullptr);
    EXPECT_EQ(Contents(outside.Path("victim")), "kept");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].message.find(folder.Path(InstanceLock::kFileName)), std::string::npos);
}

TEST(InstanceLock, AFolderThatTakesNoFileIsUnavailable)
{
    TempFolder folder{"instancelock_missing"};
    tProgramInstanceLock lock(folder.Path() + "/no such folder/");
    EXPECT_EQ(lock.State(), tState::Unavailable);
    EXPECT_FALSE(lock.HeldHere());
}

TEST(InstanceLock, TheHolderIsReadFromTheFilesText)
{
    struct Case { const char* text; long pid; const char* host; };
    const Case cases[] = {
        {"1234 pc-12\n", 1234, "pc-12"}, {"1234\n", 1234, ""}, {"", 0, ""},
        {"pid\n", 0, ""}, {"-5 pc\n", 0, ""}, {"  77   lab \n", 77, "lab"},
    };
    for (const Case& c : cases) {
        const InstanceLock::tHolder holder = InstanceLock::ParseHolder(c.text);
        EXPECT_EQ(holder.pid, c.pid) << c.text;
        EXPECT_EQ(holder.host, c.host) << c.text;
    }
}

}  // namespace
