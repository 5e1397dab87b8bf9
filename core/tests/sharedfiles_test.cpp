/*
 * Checks how files shared between running copies of the program are opened, emptied and replaced
 * while someone else holds them. A busy file is tried again with waits in between; after one cycle
 * of kAttemptsPerCycle waits a Retry/Cancel question appears, and Retry starts another cycle. The
 * fixture puts recorders in place of the sleeper and the dialog host, so tests can release a hold
 * in the middle of a wait and count waits and boxes exactly.
 */
#include "core/sharedfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/langtexts.h"
#include "platform/tests/other_holder.h"
#include "platform/tests/temp_folder.h"
#include "core/osfiles.h"
#include "core/tests/fake_dialog_host.h"

namespace {

constexpr int kRetryCancelWarning = 0x35;

class SharedFilesTest : public ::testing::Test {
protected:
    void SetUp() override { m_texts.Texts().Set(tSharedFiles::kTxtFileInUse, "The file is in use."); }

    void Write(const std::string& bytes) const { WriteText(m_path, bytes); }
    std::int64_t Size() const { return FileSize(m_path); }
    void ExpectBusyBox(const FakeDialogHost::Box& box) const
    {
        EXPECT_EQ(box.message, "The file is in use.");
        EXPECT_EQ(box.details, m_path);
        EXPECT_EQ(box.flags, kRetryCancelWarning);
    }

    TempFolder m_folder{"sharedfiles"};
    const std::string m_path = m_folder.Path("Users.da6");
    LangTexts::ScopedLangTexts m_texts;
    FakeDialogHost m_dialogs;
    DialogHelpers::ScopedDialogHost m_dialogScope{m_dialogs};
    RecordingSleeper m_sleeper;
    ScopedSleeper m_sleeperScope{m_sleeper};
};


}  // namespace

TEST_F(SharedFilesTest, HoldInAnotherProcessIsBusyUntilReleased)
{
    Write("index");
    OtherHolder other(m_path);
    ASSERT_TRUE(other.Holding());

    EXPECT_EQ(OSCommon::FileOpenFork(m_path, OSCommon::fmOpenRead + OSCommon::fmShareDenyNone), -1);
    EXPECT_EQ(OSCommon::LastFileError, OSCommon::kFileBusy);

    // The other copy lets go during the last wait of the first cycle, so the
    // question still comes and Retry opens at the first attempt.
    m_sleeper.onSleep = [&](int) {
        // The wait is recorded before this callback runs, so the size equals the cycle length
        // during the last wait.
        if (m_sleeper.sleeps.size() == tSharedFiles::kAttemptsPerCycle)
            other.Release();
    };
    m_dialogs.answers = {DialogHelpers::idRetry};
    const auto stream = tSharedFiles::OpenShared(m_path, false);
    ASSERT_TRUE(stream);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    ExpectBusyBox(m_dialogs.boxes[0]);
    EXPECT_EQ(m_sleeper.sleeps, std::vector<int>(tSharedFiles::kAttemptsPerCycle, tSharedFiles::kAttemptDelayMs));
    EXPECT_EQ(stream->Size(), 5);
}

TEST_F(SharedFilesTest, MissingFile)
{
    EXPECT_EQ(tSharedFiles::OpenShared(m_path, false), nullptr);
    EXPECT_TRUE(m_dialogs.boxes.empty());
    EXPECT_TRUE(m_sleeper.sleeps.empty());

    // A mask of 022 would normally cut 0666 to 0644, so the check shows that the file gets full
    // access bits despite it. The old mask returns before the assertion, which could leave the
    // test early.
    const mode_t oldMask = umask(022);
    const auto created = tSharedFiles::OpenShared(m_path, true);
    umask(oldMask);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->Size(), 0);
    struct stat info{};
    ASSERT_EQ(stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u);

    // Only the name goes; the stream in created still holds the old file. The exclusive open makes
    // a new one, so that hold does not block it.
    unlink(m_path.c_str());
    const auto exclusive = tSharedFiles::OpenExclusive(m_path, "", false);
    ASSERT_TRUE(exclusive);
    EXPECT_EQ(exclusive->Size(), 0);
    EXPECT_TRUE(m_sleeper.sleeps.empty());
}

TEST_F(SharedFilesTest, CreateNewEmptiesOnlyAFreeFile)
{
    Write("old results");
    {
        const auto reader = tSharedFiles::OpenShared(m_path, false);
        ASSERT_TRUE(reader);
        m_dialogs.answers = {DialogHelpers::idCancel};
        // Emptying must come after the exclusive hold is won, or this refused open would wipe the
        // 11 bytes the reader is using.
        EXPECT_EQ(tSharedFiles::OpenExclusive(m_path, "", true), nullptr);
        EXPECT_EQ(Size(), 11);   // a reader holds it: not emptied
    }
    const auto writer = tSharedFiles::OpenExclusive(m_path, "", true);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->Size(), 0);
    EXPECT_EQ(writer->Write("new", 3), 3u);
}

TEST_F(SharedFilesTest, ReadersShareWritersExclude)
{
    Write("abc");
    const auto first = tSharedFiles::OpenShared(m_path, false);
    const auto second = tSharedFiles::OpenShared(m_path, false);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(m_sleeper.sleeps.empty());
    EXPECT_EQ(first->Write("x", 1), 0u);   // read only

    // Each answer closes one cycle: Retry starts the second, Cancel ends it, which gives two
    // questions and twice the waits of a single cycle.
    m_dialogs.answers = {DialogHelpers::idRetry, DialogHelpers::idCancel};
    EXPECT_EQ(tSharedFiles::OpenExclusive(m_path, "Could not save", false), nullptr);
    ASSERT_EQ(m_dialogs.boxes.size(), 3u);   // two questions, then the report
    ExpectBusyBox(m_dialogs.boxes[0]);
    ExpectBusyBox(m_dialogs.boxes[1]);
    EXPECT_EQ(m_dialogs.boxes[2].message, "Could not save\n");
    EXPECT_EQ(m_dialogs.boxes[2].details, std::string(std::strerror(Files::kBusy)) + "\n" + m_path);
    EXPECT_EQ(m_sleeper.sleeps.size(), 2u * tSharedFiles::kAttemptsPerCycle);
}

TEST_F(SharedFilesTest, FileFreedDuringTheCycleOpensWithoutAsking)
{
    Write("abc");
    auto holder = tSharedFiles::OpenExclusive(m_path, "", false);
    ASSERT_TRUE(holder);
    m_sleeper.onSleep = [&](int) {
        // An attempt comes before each wait, so the release in the third wait lets the fourth
        // attempt succeed. The cycle must be longer than three waits for this to pass without a
        // question.
        if (m_sleeper.sleeps.size() == 3)
            holder.reset();
    };
    const auto reader = tSharedFiles::OpenShared(m_path, false);
    EXPECT_TRUE(reader);
    EXPECT_EQ(m_sleeper.sleeps.size(), 3u);
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

TEST_F(SharedFilesTest, CancelOnSharedGivesNothingAndNoReport)
{
    Write("abc");
    const auto holder = tSharedFiles::OpenExclusive(m_path, "", false);
    ASSERT_TRUE(holder);
    EXPECT_EQ(tSharedFiles::OpenShared(m_path, false), nullptr);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    ExpectBusyBox(m_dialogs.boxes[0]);
}

TEST_F(SharedFilesTest, CancelReportWithoutPrefixHasAnEmptyHeading)
{
    Write("abc");
    const auto holder = tSharedFiles::OpenExclusive(m_path, "", false);
    ASSERT_TRUE(holder);
    EXPECT_EQ(tSharedFiles::OpenExclusive(m_path, "", true), nullptr);
    ASSERT_EQ(m_dialogs.boxes.size(), 2u);
    // With no prefix the line break that otherwise follows it is dropped too. The file keeps its 3
    // bytes although emptying was asked for.
    EXPECT_EQ(m_dialogs.boxes[1].message, "");
    EXPECT_EQ(m_dialogs.boxes[1].details, std::string(std::strerror(Files::kBusy)) + "\n" + m_path);
    EXPECT_EQ(Size(), 3);
}

TEST_F(SharedFilesTest, ReplaceContentsWaitsForReadersAndKeepsTheOldFileOnCancel)
{
    Write("old index");
    const std::vector<std::uint8_t> fresh = {'n', 'e', 'w'};
    {
        const auto reader = tSharedFiles::OpenShared(m_path, false);
        ASSERT_TRUE(reader);
        m_dialogs.answers = {DialogHelpers::idCancel};
        // The replacement needs the file to itself, so a reader leads to the same question and
        // report as an exclusive open, and the 9 old bytes stay.
        EXPECT_FALSE(tSharedFiles::ReplaceContents(m_path, fresh, "Could not save"));
        EXPECT_EQ(Size(), 9);
        ASSERT_EQ(m_dialogs.boxes.size(), 2u);   // the question, then the report
        ExpectBusyBox(m_dialogs.boxes[0]);
        EXPECT_EQ(m_dialogs.boxes[1].message, "Could not save\n");
    }
    const mode_t oldMask = umask(022);
    EXPECT_TRUE(tSharedFiles::ReplaceContents(m_path, fresh, "Could not save"));
    umask(oldMask);
    EXPECT_EQ(Size(), 3);
    struct stat info{};
    ASSERT_EQ(stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u);
}

TEST_F(SharedFilesTest, ReplaceContentsLeavesNoEmptyFileWhereNoneWas)
{
    // A folder at the temporary name makes the rewrite fail for a reason other than a busy file.
    // No empty file may remain from the attempt, so Size must give -1 for a missing file, not 0.
    ASSERT_EQ(mkdir((m_path + ".tmp").c_str(), 0700), 0);   // the rewrite cannot start
    EXPECT_FALSE(tSharedFiles::ReplaceContents(m_path, std::vector<std::uint8_t>{'x'}, ""));
    rmdir((m_path + ".tmp").c_str());
    EXPECT_EQ(Size(), -1);
    EXPECT_TRUE(m_dialogs.boxes.empty());
}
