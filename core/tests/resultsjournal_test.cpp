#include "core/resultsjournal.h"

#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/datafolder.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/langtexts.h"
#include "platform/tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A running result of user 12: asked questions, right answers, and the
// user's own definitions as answer items.
tResultInfo Running(int area, int asked, int right, int ownItems = 0)
{
    tResultInfo r;
    DataAxs::SetResultUserId(r.Header, 12);
    r.Header.ExerciseType = static_cast<std::uint8_t>(area);
    r.Header.StartTime = 46000.5 + area / 100.0;
    r.Header.TrainingTime = 0.001 * asked;
    r.Header.Asked = static_cast<std::uint16_t>(asked);
    r.Header.Score = static_cast<std::uint16_t>(right);
    DataAxs::SetResultLessonTitle(r.Header, "Own setup");
    for (int i = 0; i < ownItems; ++i)
        r.Items.push_back({1, 2, "Own chord " + std::to_string(i)});
    r.Header.ItemCount = static_cast<std::uint16_t>(r.Items.size());
    return r;
}

// The data folder's only user.
bool KnownUser(std::int32_t id) { return id == 12; }

std::vector<std::string> Journals(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Running_", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

class ResultsJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir + "Data/Results");
        DataAxs::tFolders folders = DataAxs::Folders();
        folders.SharedDataDir = m_dir;
        m_folders = std::make_unique<DataAxs::ScopedFolders>(folders);
    }
    // The results stored in user 12's file.
    tResultMemoryList Stored()
    {
        tResultMemoryList list;
        ParseResultEntries(ReadBytes(DataAxs::GetResultFilePath(12)), -10, true, list);
        return list;
    }

    TempFolder m_temp{"journal"};
    const std::string m_dir = m_temp.Path();
    const std::string m_results = m_dir + "Data/Results/";
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
    LangTexts::ScopedLangTexts m_texts;
    FakeDialogHost m_dialogs;
    DialogHelpers::ScopedDialogHost m_dialogScope{m_dialogs};
};

}  // namespace

// The newest record of each exercise is its pending result; a record with
// nothing answered clears it; a journal holds no file until it has a record.
TEST_F(ResultsJournalTest, TheNewestRecordOfEachExerciseIsPending)
{
    tResultsJournal journal(m_results);
    EXPECT_TRUE(journal.FilePath().empty());
    EXPECT_TRUE(journal.Clear(3));   // nothing to clear writes nothing
    EXPECT_TRUE(journal.FilePath().empty());
    ASSERT_TRUE(journal.Record(Running(3, 1, 1)));
    ASSERT_TRUE(journal.Record(Running(2, 1, 0, 2)));
    ASSERT_TRUE(journal.Record(Running(3, 2, 1)));
    ASSERT_TRUE(journal.Record(Running(9, 1, 80)));
    ASSERT_TRUE(journal.Clear(9));
    EXPECT_FALSE(journal.HasPending(9));
    EXPECT_TRUE(journal.HasPending(3));

    const auto pending = tResultsJournal::ReadPending(ReadBytes(journal.FilePath()));
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0]->Header.ExerciseType, 2);
    EXPECT_EQ(pending[0]->Items, Running(2, 1, 0, 2).Items);
    EXPECT_EQ(pending[1]->Header.ExerciseType, 3);
    EXPECT_EQ(pending[1]->Header.Asked, 2);
    EXPECT_EQ(pending[1]->Header.Score, 1);
    EXPECT_EQ(pending[1]->Header.StartTime, Running(3, 2, 1).Header.StartTime);   // the whole date, not the time of day
}

// A program killed while it wrote its last record leaves that record torn:
// the reader keeps what came before it, wherever the cut is. A damaged
// record ends the reading too.
TEST_F(ResultsJournalTest, ATornOrDamagedLastRecordLeavesTheOnesBefore)
{
    std::string path;
    std::vector<std::uint8_t> whole;
    std::size_t before = 0;
    {
        tResultsJournal journal(m_results);
        ASSERT_TRUE(journal.Record(Running(1, 4, 3, 2)));
        ASSERT_TRUE(journal.Record(Running(3, 5, 4)));
        before = ReadBytes(journal.FilePath()).size();
        ASSERT_TRUE(journal.Record(Running(1, 5, 3, 2)));   // the one the kill cuts
        path = journal.FilePath();
        whole = ReadBytes(path);
    }
    const std::size_t last = whole.size() - before;
    ASSERT_EQ(last, static_cast<std::size_t>(kResultHeaderSize + 2 * kResultItemSize));

    struct tCut {
        const char* where;
        std::size_t keep;   // bytes of the last record written
    };
    for (const tCut cut : {tCut{"nothing of it", 0}, tCut{"a few header bytes", 10},
                           tCut{"the header less its check", kResultHeaderSize - 4},
                           tCut{"the header", kResultHeaderSize},
                           tCut{"one item of two", kResultHeaderSize + kResultItemSize},
                           tCut{"all but a byte", last - 1}}) {
        SCOPED_TRACE(cut.where);
        const std::vector<std::uint8_t> torn(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(before + cut.keep));
        const auto pending = tResultsJournal::ReadPending(torn);
        ASSERT_EQ(pending.size(), 2u);
        EXPECT_EQ(pending[0]->Header.ExerciseType, 1);
        EXPECT_EQ(pending[0]->Header.Asked, 4) << "the record before the torn one";
        EXPECT_EQ(pending[0]->Items.size(), 2u);
        EXPECT_EQ(pending[1]->Header.Asked, 5);
    }
    const auto full = tResultsJournal::ReadPending(whole);
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[0]->Header.Asked, 5);

    // A byte changed in the last record's lesson title: its check fails.
    std::vector<std::uint8_t> damaged = whole;
    damaged[before + 120] ^= 0x20;
    const auto kept = tResultsJournal::ReadPending(damaged);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->Header.Asked, 4);
    EXPECT_TRUE(tResultsJournal::ReadPending({}).empty());
}

// A normal close removes the journal; a program that ends with nothing
// pending leaves none behind; one with results pending keeps its file.
TEST_F(ResultsJournalTest, TheCloseRemovesTheJournalAndPendingResultsStay)
{
    {
        tResultsJournal journal(m_results);
        ASSERT_TRUE(journal.Record(Running(3, 1, 1)));
        EXPECT_EQ(Journals(m_results).size(), 1u);
        journal.Discard();
        EXPECT_TRUE(Journals(m_results).empty());
    }
    {
        tResultsJournal journal(m_results);
        ASSERT_TRUE(journal.Record(Running(3, 1, 1)));
        ASSERT_TRUE(journal.Clear(3));
    }
    EXPECT_TRUE(Journals(m_results).empty()) << "nothing pending: no file left";
    {
        tResultsJournal journal(m_results);
        ASSERT_TRUE(journal.Record(Running(3, 1, 1)));
    }
    EXPECT_EQ(Journals(m_results).size(), 1u);
}

// The next start stores a dead program's pending results in the users'
// files and removes its journal; a live journal, even of this process, is
// left alone; results already stored are not stored twice.
TEST_F(ResultsJournalTest, AnAbandonedJournalIsStoredOnceAndALiveOneIsLeftAlone)
{
    {
        tResultsJournal dead(m_results);
        ASSERT_TRUE(dead.Record(Running(3, 2, 1)));
        ASSERT_TRUE(dead.Record(Running(3, 3, 2)));
        ASSERT_TRUE(dead.Record(Running(1, 1, 1, 1)));
    }
    const std::string deadName = Journals(m_results).at(0);
    const std::vector<std::uint8_t> deadBytes = ReadBytes(m_results + deadName);

    tResultsJournal live(m_results);
    ASSERT_TRUE(live.Record(Running(8, 1, 1)));
    ASSERT_EQ(Journals(m_results).size(), 2u);

    EXPECT_EQ(tResultsJournal::RecoverAbandoned(m_results, KnownUser), 2);
    EXPECT_EQ(Journals(m_results), std::vector<std::string>{fs::path(live.FilePath()).filename().string()});
    tResultMemoryList stored = Stored();
    ASSERT_EQ(stored.Count(), 2);
    EXPECT_EQ(stored.GetResult(0)->Header.ExerciseType, 1);
    EXPECT_EQ(stored.GetResult(0)->Items.size(), 1u);
    EXPECT_EQ(stored.GetResult(1)->Header.ExerciseType, 3);
    EXPECT_EQ(stored.GetResult(1)->Header.Asked, 3);
    EXPECT_EQ(stored.GetResult(1)->Header.Score, 2);
    for (int i = 0; i < stored.Count(); ++i)
        EXPECT_EQ(stored.GetResult(i)->CheckState, 1) << "stored with a valid check value";

    // A start that stored them and died before the journal went: the journal is back.
    WriteBytes(m_results + deadName, deadBytes);
    EXPECT_EQ(tResultsJournal::RecoverAbandoned(m_results, KnownUser), 0);
    EXPECT_EQ(Stored().Count(), 2);
    EXPECT_EQ(Journals(m_results).size(), 1u);
    // A compaction cut short leaves a new file beside the journal it came from: removed.
    WriteBytes(m_results + "Running_1_2.jnl.new", deadBytes);
    EXPECT_EQ(tResultsJournal::RecoverAbandoned(m_results, KnownUser), 0);
    EXPECT_EQ(Journals(m_results).size(), 1u);
}

// The lock goes with the process however it ends: while another program
// holds its journal the start leaves it, once that program is killed its
// results are stored.
TEST_F(ResultsJournalTest, AKilledProgramsJournalIsStoredAtTheNextStart)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        tResultsJournal journal(m_results);
        const bool ok = journal.Record(Running(3, 1, 1)) && journal.Record(Running(3, 2, 2));
        const char done = ok ? 'y' : 'n';
        (void)!::write(ready[1], &done, 1);
        for (;;)
            ::pause();   // until killed
    }
    ::close(ready[1]);
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(done, 'y');

    EXPECT_EQ(tResultsJournal::RecoverAbandoned(m_results, KnownUser), 0) << "the program still runs";
    EXPECT_EQ(Journals(m_results).size(), 1u);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(tResultsJournal::RecoverAbandoned(m_results, KnownUser), 1);
    EXPECT_TRUE(Journals(m_results).empty());
    tResultMemoryList stored = Stored();
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored.GetResult(0)->Header.Asked, 2);
}

// A long session: past the size limit the journal is rewritten with its
// live records only, and still reads the same.
TEST_F(ResultsJournalTest, ALongSessionKeepsTheJournalSmall)
{
    constexpr std::size_t kLimit = 8 * kResultHeaderSize;
    tResultsJournal journal(m_results, kLimit);
    const int answers = 45;
    for (int i = 1; i <= answers; ++i)
        ASSERT_TRUE(journal.Record(Running(i % 2 == 0 ? 3 : 2, i, i / 2)));
    const std::vector<std::uint8_t> bytes = ReadBytes(journal.FilePath());
    EXPECT_LE(bytes.size(), kLimit);
    const auto pending = tResultsJournal::ReadPending(bytes);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0]->Header.Asked, answers % 2 == 0 ? answers - 1 : answers);
    EXPECT_EQ(pending[1]->Header.Asked, answers % 2 == 0 ? answers : answers - 1);
    EXPECT_EQ(Journals(m_results).size(), 1u);
    EXPECT_EQ(tResultsJournal::RecoverAbandoned(m_results, KnownUser), 0) << "still live after the rewrite";
}

// A journal of any size is read a record at a time: a sparse file of
// 200 GiB behind two records costs what the records cost; the reading stops
// at its cap with a box that names the file.
TEST_F(ResultsJournalTest, AHugeJournalIsReadRecordByRecordUpToItsCap)
{
    {
        tResultsJournal dead(m_results);
        ASSERT_TRUE(dead.Record(Running(3, 2, 1)));
        ASSERT_TRUE(dead.Record(Running(1, 1, 1, 1)));
    }
    const std::string path = m_results + Journals(m_results).at(0);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(200) << 30), 0);
    EXPECT_EQ(tResultsJournal::RecoverAbandoned(m_results, KnownUser), 2);
    EXPECT_EQ(Stored().Count(), 2);
    EXPECT_TRUE(Journals(m_results).empty());
    EXPECT_TRUE(m_dialogs.boxes.empty());

    m_texts.Texts().Set(kTxtJournalTooLarge, "%s: only %d MB read.");
    std::vector<std::uint8_t> records;
    for (int asked = 1; asked <= 20; ++asked) {
        tResultsJournal one(m_results + "one/");
        ASSERT_TRUE(one.Record(Running(5, asked, 1)));
        const std::vector<std::uint8_t> record = ReadBytes(one.FilePath());
        records.insert(records.end(), record.begin(), record.end());
        one.Discard();
    }
    WriteBytes(m_results + "Running_1_1.jnl", records);
    EXPECT_EQ(tResultsJournal::RecoverAbandoned(m_results, KnownUser, 8 * kResultHeaderSize + 10), 1);
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].message, m_results + "Running_1_1.jnl: only 0 MB read.");
    const tResultMemoryList stored = Stored();
    ASSERT_EQ(stored.Count(), 3);
    EXPECT_EQ(stored.GetResult(2)->Header.ExerciseType, 5);
    EXPECT_EQ(stored.GetResult(2)->Header.Asked, 8) << "the last record under the cap";
    EXPECT_TRUE(Journals(m_results).empty());
}

// Pending results of fourteen exercises over a results file of many: the
// file is read once for all of them, not once for each.
TEST_F(ResultsJournalTest, RecoveryReadsTheResultsFileOnce)
{
    tResultFileList file;
    file.SetUser(12);
    for (int i = 0; i < 200; ++i) {
        auto r = std::make_shared<tResultInfo>(Running(1 + i % 14, 3, 1, i % 3));
        r->Header.StartTime = 45000 + i;
        r->Header.Check = r->ComputeCheck();
        file.AddResult(r);
    }
    ASSERT_TRUE(file.SaveWithBackup(false));
    {
        tResultsJournal dead(m_results);
        for (int area = 1; area <= kExerciseCount; ++area)
            ASSERT_TRUE(dead.Record(Running(area, 2, 1)));
    }
    const std::string results = DataAxs::GetResultFilePath(12);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, results.c_str(), IN_ACCESS | IN_OPEN | IN_CLOSE), 0);
    EXPECT_EQ(tResultsJournal::RecoverAbandoned(m_results, KnownUser), kExerciseCount);
    int reads = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
            reads += (reinterpret_cast<inotify_event*>(at)->mask & IN_ACCESS) != 0 ? 1 : 0;
    ::close(watch);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(Stored().Count(), 200 + kExerciseCount);
}

// A journal planted in the shared folder, or one whose user was deleted,
// makes no results file for a user the folder does not have.
TEST_F(ResultsJournalTest, AJournalOfAnUnknownUserMakesNoResultsFile)
{
    {
        tResultsJournal dead(m_results);
        ASSERT_TRUE(dead.Record(Running(3, 2, 1)));
        tResultInfo stranger = Running(4, 5, 5);
        DataAxs::SetResultUserId(stranger.Header, 4711);
        ASSERT_TRUE(dead.Record(stranger));
    }
    EXPECT_EQ(tResultsJournal::RecoverAbandoned(m_results, KnownUser), 1);
    EXPECT_EQ(Stored().Count(), 1);
    EXPECT_FALSE(fs::exists(m_results + "Res4711.da6"));
    EXPECT_TRUE(Journals(m_results).empty());
}
