/*
 * Exercises the results store from single records up to whole files: packing entries into bytes,
 * appending, reading back, merging an import, deleting by date and saving with a backup.
 * CourseResult and FreeResult build sample entries, and the tests turn them into file bytes, cut
 * or damage those, and compare what the reader keeps. The tests on ResultsTest share a temporary
 * data folder and a global user store, which must be set before results paths are asked for. The
 * plain tests work in memory only. Two tests fork a child with a file size limit, so that a write
 * breaks off midway without harming the test process.
 */
#include "core/results.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/crc32.h"
#include "core/datafolder.h"
#include "core/tests/fake_dialog_host.h"
#include "core/users.h"
#include "core/userstore.h"
#include "platform/langtexts.h"
#include "platform/tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, not an error, so a comparison with known
// bytes fails in that case as well.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file; the stream closes on return, so code that reads the path next sees all
// the bytes.
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A course-lesson result of user 70000 with 30 built-in item pairs.
tResultInfo CourseResult(double start)
{
    tResultInfo r;
    DataAxs::SetResultUserId(r.Header, 70000);
    r.Header.ExerciseType = 1;
    r.Header.StartTime = start;
    r.Header.TrainingTime = 0.01;
    r.Header.AnswerTime = 0.005;
    // Eight different byte values, so that the layout test can see the byte order: stored low byte
    // first they read 8, 7, 6 down to 1.
    r.Header.CourseKey = 0x0102030405060708ull;
    DataAxs::SetResultCourseTitle(r.Header, "Jazz");
    DataAxs::SetResultLessonTitle(r.Header, "Lesson 3");
    r.Header.LessonNumber = 3;
    r.Header.LessonGroup = -1;
    r.Header.LessonQuestions = 20;
    r.Header.UpgradeLevel = 80;
    r.Header.DowngradeLevel = 40;
    r.Header.Tempo = 120;
    r.Header.Flags = 3;
    r.Header.Score = 17;
    r.Header.Asked = 20;
    // Pair i holds i right answers of i + 1 asked, so neighbouring pairs differ and a shifted pair
    // would show up in the layout test.
    for (int i = 0; i < 30; ++i)
        r.Header.ItemCounts[static_cast<std::size_t>(i)] = {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 1)};
    r.Attempts = 1;
    return r;
}

// A free-training result with two user items.
tResultInfo FreeResult(double start, std::int32_t user = 70000)
{
    tResultInfo r;
    DataAxs::SetResultUserId(r.Header, user);
    r.Header.ExerciseType = 8;
    r.Header.StartTime = start;
    r.Header.LessonGroup = -1;
    DataAxs::SetResultLessonTitle(r.Header, "Customized");
    r.Header.Score = 5;
    r.Header.Asked = 9;
    r.Items = {{2, 3, "My scale"}, {3, 6, "Blues ☺"}};
    // Set by hand and must equal the size of Items. It lies in the header part that the check
    // value covers, so it has to be right before ComputeCheck is called.
    r.Header.ItemCount = 2;
    r.Attempts = 1;
    return r;
}

// Members are built in the order they are declared: m_dir needs m_temp, and m_dialogScope needs
// m_dialogs. File names are appended straight to m_dir, so the path has to end with a separator.
class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir + "Data/Results");
        DataAxs::tFolders folders = DataAxs::Folders();
        folders.SharedDataDir = m_dir;
        m_folders = std::make_unique<DataAxs::ScopedFolders>(folders);
        m_store = std::make_unique<tUserFileListV61>(m_dir + "Data/");
        SetUserFileList(m_store.get());
    }
    void TearDown() override
    {
        // The global pointer is cleared before the store it points to is destroyed; the other way
        // round it would dangle for a moment.
        SetUserFileList(nullptr);
        m_store.reset();
        m_folders.reset();
    }
    // The current user, whose access decides whether reads check entries.
    void LogIn(std::int32_t id, std::uint8_t access)
    {
        auto user = std::make_unique<tUserInfo>(id);
        user->access = access;
        m_store->SetCurrentUser(m_store->AddUser(std::move(user)));
    }
    std::string PathOf(std::int32_t id) { return DataAxs::GetResultFilePath(id); }
    std::vector<std::uint8_t> EntryBytes(const tResultInfo& r)
    {
        // Works on a copy of the header, because the sample builders leave Check unset and r is
        // const. The result has the layout of one file entry: 366 header bytes, then 56 for each
        // stored item, so 366 for a CourseResult and 478 for a FreeResult.
        tFileResultV6 h = r.Header;
        h.Check = r.ComputeCheck();
        const auto header = h.Bytes();
        std::vector<std::uint8_t> bytes(header.begin(), header.end());
        for (const auto& item : r.GetStoredItems()) {
            std::uint8_t b[kResultItemSize];
            item.ToBytes(b);
            bytes.insert(bytes.end(), b, b + kResultItemSize);
        }
        return bytes;
    }

    TempFolder m_temp{"results"};
    const std::string m_dir = m_temp.Path();
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
    std::unique_ptr<tUserFileListV61> m_store;
    LangTexts::ScopedLangTexts m_texts;
    FakeDialogHost m_dialogs;
    DialogHelpers::ScopedDialogHost m_dialogScope{m_dialogs};
};

}  // namespace

// Pins the byte offsets of the file format. A change to the header that still survives the round
// trip at the end would be caught by the fixed offsets here, since existing results files depend
// on them.
TEST(ResultRecords, SizesAndGoldenHeaderLayout)
{
    EXPECT_EQ(kResultHeaderSize, 366);
    EXPECT_EQ(kResultItemSize, 56);
    const auto b = CourseResult(45000.5).Header.Bytes();
    ASSERT_EQ(b.size(), 366u);
    // 4464 is 0x1170, stored low byte first; the third byte is the high part of the id and the
    // fourth is ExerciseType.
    const std::uint8_t userAndArea[4] = {0x70, 0x11, 1, 1};   // 70000 = 1 << 16 | 4464
    EXPECT_EQ(std::memcmp(b.data(), userAndArea, 4), 0);
    double start = 0;
    // Copied instead of read through a cast pointer, because offset 4 need not be aligned for a
    // double.
    std::memcpy(&start, b.data() + 4, 8);
    EXPECT_EQ(start, 45000.5);
    const std::uint8_t key[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(b.data() + 28, key, 8), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 36)), "Jazz");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 116)), "Lesson 3");
    // In order: LessonNumber 3, LessonGroup -1 as FF FF, LessonQuestions 20, the upgrade and
    // downgrade levels in one byte each, then Tempo, Flags, Score and Asked. Apart from the two
    // levels these are 16-bit values, low byte first.
    const std::uint8_t lessonToAsked[16] = {3, 0, 0xFF, 0xFF, 20, 0, 80, 40, 120, 0, 3, 0, 17, 0, 20, 0};
    EXPECT_EQ(std::memcmp(b.data() + 196, lessonToAsked, 16), 0);
    EXPECT_EQ(b[212], 0);   // pair 1: Correct 0, Asked 1
    EXPECT_EQ(b[214], 1);
    // Pairs take four bytes, Correct before Asked. Pair 30 has index 29, so its Asked is at 212 +
    // 116 + 2 = 330.
    EXPECT_EQ(b[212 + 4 * 29 + 2], 30);   // pair 30
    EXPECT_EQ(b[212 + 4 * 30 + 2], 0);    // pair 31 unused

    tFileResultV6 back;
    back.FromBytes(b.data());
    EXPECT_EQ(back, CourseResult(45000.5).Header);
}

TEST(ResultRecords, AccessorsAndKeys)
{
    tFileResultV6 h;
    DataAxs::SetResultUserId(h, 70000);
    EXPECT_EQ(h.UserIdLow, 4464);
    EXPECT_EQ(h.UserIdHigh, 1);
    EXPECT_EQ(DataAxs::GetResultUserId(h), 70000);

    // The title field runs from offset 36 to 116, which is 80 bytes, so 79 bytes of text fit
    // before the closing zero. The two-byte é is dropped whole.
    DataAxs::SetResultCourseTitle(h, "ab" + std::string(77, 'c') + "é");   // é would need bytes 80 and 81
    EXPECT_EQ(DataAxs::GetResultCourseTitle(h).size(), 79u);
    EXPECT_EQ(h.CourseTitle[79], 0);

    EXPECT_EQ(DataAxs::ResultFileName(7), "Res007.da6");
    EXPECT_EQ(DataAxs::ResultFileName(42), "Res042.da6");
    EXPECT_EQ(DataAxs::ResultFileName(1234), "Res1234.da6");

    struct Case { int area, score, asked, percent; };
    // With nothing asked, area 2 gives 100, not a division by zero. For areas 4 and 9 the score is
    // already the percentage: 80 of 10 asked stays 80. Otherwise the quotient is cut, so 2 of 3 is
    // 66.
    const Case cases[] = {{2, 7, 0, 100}, {4, 73, 0, 73}, {1, 10, 20, 50}, {12, 2, 3, 66}, {9, 80, 10, 80}};
    for (const auto& c : cases)
        EXPECT_EQ(DataAxs::ResultScorePercent(c.area, c.score, c.asked), c.percent) << c.area;
    // Shown percentages round, halves up; the stored score above is cut.
    const Case shown[] = {{0, 2, 7, 29}, {0, 2, 3, 67}, {0, 1, 8, 13}, {0, 1, 200, 1}, {0, 0, 0, 0}, {0, 7, 7, 100}};
    for (const auto& c : shown)
        EXPECT_EQ(DataAxs::RoundedPercent(c.score, c.asked), c.percent) << c.score << " of " << c.asked;

    tResultInfo early = FreeResult(36526.25);   // 2000-01-01 06:00
    tResultInfo late = FreeResult(46000.0);
    EXPECT_EQ(DataAxs::ResultSortKey(early), "36526250008");
    // The keys are compared as text, which gives the order in time here because both start with a
    // five-digit day number. A negative start time gives an empty key.
    EXPECT_LT(DataAxs::ResultSortKey(early), DataAxs::ResultSortKey(late));
    early.Header.StartTime = -1;
    EXPECT_EQ(DataAxs::ResultSortKey(early), "");
}

// The check covers the first 362 header bytes, leaving out the four that hold the check itself.
// For an entry with items, the finished header CRC is then used as the starting register for the
// item bytes. That is not the same as one CRC over the joined bytes, as the last expectation
// shows, so the two steps must not be merged or stored entries would stop matching.
TEST(ResultRecords, CheckValueIsChainedOverItems)
{
    const tResultInfo course = CourseResult(45000.5);
    const auto courseBytes = course.Header.Bytes();
    EXPECT_EQ(course.ComputeCheck(), Progress::CRC32Buffer(courseBytes.data(), 362));

    const tResultInfo free = FreeResult(45001.0);
    const auto freeBytes = free.Header.Bytes();
    std::vector<std::uint8_t> items;
    for (const auto& item : free.GetStoredItems()) {
        std::uint8_t b[kResultItemSize];
        item.ToBytes(b);
        items.insert(items.end(), b, b + kResultItemSize);
    }
    std::uint32_t reg = Progress::CRC32Buffer(freeBytes.data(), 362);
    Progress::CRC32Update(items.data(), reg, items.size());
    EXPECT_EQ(free.ComputeCheck(), reg);
    std::vector<std::uint8_t> joined(freeBytes.begin(), freeBytes.begin() + 362);
    joined.insert(joined.end(), items.begin(), items.end());
    EXPECT_NE(free.ComputeCheck(), Progress::CRC32Buffer(joined.data(), joined.size()));
}

// A name that fits in 51 bytes keeps its blanks. The second name has 61 characters; without its
// blank it has 60, which is still too long, so it is cut to 30 x and 21 y. The third has no blanks
// to lose and is only cut.
TEST(ResultRecords, LongItemNamesLoseBlanksThenAreCut)
{
    tResultInfo r;
    r.Items = {{1, 1, "a b c"}, {1, 1, std::string(30, 'x') + " " + std::string(30, 'y')}, {1, 1, std::string(60, 'z')}};
    const auto stored = r.GetStoredItems();
    tResultInfo back;
    back.SetItems(stored);
    EXPECT_EQ(back.Items[0].Name, "a b c");
    EXPECT_EQ(back.Items[1].Name, std::string(30, 'x') + std::string(21, 'y'));
    EXPECT_EQ(back.Items[2].Name, std::string(51, 'z'));
    EXPECT_EQ(stored[2].Name[51], 0);
}

TEST_F(ResultsTest, AppendedEntriesReadBackExactly)
{
    // Access 2 makes the reader verify the entries; without that the CheckState of 1 expected
    // below would not come out.
    LogIn(70000, 2);
    ASSERT_TRUE(tResultFileList::AppendToFile(CourseResult(45000.5)));
    ASSERT_TRUE(tResultFileList::AppendToFile(FreeResult(45001.0)));
    EXPECT_EQ(fs::path(PathOf(70000)).filename(), "Res70000.da6");
    // The course entry adds no items, because its 30 pairs lie inside the header: 732 bytes for
    // two headers and 112 for two items make 844.
    EXPECT_EQ(fs::file_size(PathOf(70000)), 366u * 2 + 2 * 56);

    tResultFileList list;
    ASSERT_TRUE(list.LoadUser(70000));
    ASSERT_EQ(list.Count(), 2);
    tFileResultV6 expected = CourseResult(45000.5).Header;
    // The builder leaves Check unset while appending fills it in, so the expected header needs it
    // before the comparison.
    expected.Check = CourseResult(45000.5).ComputeCheck();
    EXPECT_EQ(list.GetResult(0)->Header, expected);
    EXPECT_EQ(list.GetResult(1)->Items, FreeResult(0).Items);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.GetResult(i)->CheckState, 1);
        EXPECT_EQ(list.GetResult(i)->Attempts, 1);
    }
}

// The three entries take 366 + 478 + 478 = 1322 bytes. Cutting 10 bytes breaks the last item, and
// cutting 112 leaves the last header without its two items; either way that entry is dropped
// whole. The 100 extra bytes are too few for a header and are ignored. Loading still succeeds in
// each case.
TEST_F(ResultsTest, TruncatedTailDropsOnlyTheLastEntry)
{
    std::vector<std::uint8_t> file;
    for (const auto& r : {CourseResult(45000.5), FreeResult(45001.0), FreeResult(45002.0)}) {
        const auto e = EntryBytes(r);
        file.insert(file.end(), e.begin(), e.end());
    }
    struct Case { const char* what; std::vector<std::uint8_t> bytes; int count; };
    std::vector<std::uint8_t> cutItems(file.begin(), file.end() - 10);
    std::vector<std::uint8_t> partHeader = file;
    partHeader.insert(partHeader.end(), 100, 0xAB);
    std::vector<std::uint8_t> headerOnly(file.begin(), file.end() - 112);
    const Case cases[] = {{"items cut short", cutItems, 2}, {"incomplete header", partHeader, 3}, {"no items", headerOnly, 2}};
    for (const auto& c : cases) {
        WriteFileBytes(PathOf(70000), c.bytes);
        tResultFileList list;
        ASSERT_TRUE(list.LoadUser(70000)) << c.what;
        EXPECT_EQ(list.Count(), c.count) << c.what;
    }
}

TEST_F(ResultsTest, CutOffKeepsOnlyFlaggedLessonsAfterIt)
{
    tResultInfo unflagged = CourseResult(45003.0);
    unflagged.Header.Flags = 0;
    std::vector<std::uint8_t> file;
    for (const auto& r : {CourseResult(45000.5), FreeResult(45001.0), unflagged, CourseResult(45004.0)}) {
        const auto e = EntryBytes(r);
        file.insert(file.end(), e.begin(), e.end());
    }
    WriteFileBytes(PathOf(70000), file);
    struct Case { double cutOff; int count; };
    // With -10 nothing is filtered. With -1 the flags count but no start time is too early, so the
    // two flagged lessons stay. With 45002.0 only the one at 45004 is left: the lesson at 45003 is
    // late enough but has no flags.
    const Case cases[] = {{-10, 4}, {-1, 2}, {45002.0, 1}};
    for (const auto& c : cases) {
        tResultFileList list;
        list.SetUser(70000);
        ASSERT_TRUE(list.ReadResults(c.cutOff));
        EXPECT_EQ(list.Count(), c.count) << c.cutOff;
    }
}

TEST_F(ResultsTest, DeleteUpToIgnoresAStaleLongerTemporaryFile)
{
    std::vector<std::uint8_t> file;
    tResultInfo noUser = FreeResult(400.2, 0);
    for (const auto& r : {FreeResult(100.5), FreeResult(200.9), FreeResult(300.1), noUser}) {
        const auto e = EntryBytes(r);
        file.insert(file.end(), e.begin(), e.end());
    }
    WriteFileBytes(PathOf(70000), file);
    // At 5000 bytes it is far longer than the 478 that remain, so writing over it without
    // truncating would leave old bytes behind the kept entry.
    WriteFileBytes(PathOf(70000) + ".tmp", std::vector<std::uint8_t>(5000, 0x5A));

    int removed = -1;
    ASSERT_TRUE(tResultFileList::DeleteResultsUpTo(70000, 200.7, removed));
    // Whole days are compared: 200.9 is later than 200.7 but falls on the same day, so it goes.
    // The entry of user 0 goes although its day, 400, is after the cut.
    EXPECT_EQ(removed, 3);   // day 100, day 200 (not later than the cut day) and user 0
    EXPECT_EQ(ReadFileBytes(PathOf(70000)), EntryBytes(FreeResult(300.1)));
    EXPECT_FALSE(fs::exists(PathOf(70000) + ".tmp"));
}

// Which entries are checked, and where the check value is recomputed.
TEST_F(ResultsTest, CheckStateRulesOnReadMergeAndSave)
{
    tResultInfo good = FreeResult(45001.0, 9);
    tResultInfo bad = FreeResult(45002.0, 9);
    std::vector<std::uint8_t> file = EntryBytes(good);
    auto damaged = EntryBytes(bad);
    damaged[362] ^= 0xFF;   // a wrong stored check value
    file.insert(file.end(), damaged.begin(), damaged.end());
    const std::string importPath = m_dir + "import.da6";
    WriteFileBytes(importPath, file);

    struct Case { std::uint8_t access; int goodState; int badState; };
    // Access 2 and 3 verify, giving 1 for a matching check value and 0 for a wrong one. Access 1
    // and 5 leave both entries at 2, which means not checked.
    const Case reads[] = {{1, 2, 2}, {2, 1, 0}, {3, 1, 0}, {5, 2, 2}};
    for (const auto& c : reads) {
        // Each round logs in id 1 again with another access, so the user of the round before has
        // to go first.
        m_store->ClearUsers();
        LogIn(1, c.access);
        tResultImportList import;
        ASSERT_TRUE(import.LoadFromFile(importPath));
        ASSERT_EQ(import.Count(), 2);
        EXPECT_EQ(import.GetResult(0)->CheckState, c.goodState) << int(c.access);
        EXPECT_EQ(import.GetResult(1)->CheckState, c.badState) << int(c.access);
    }

    // Merging unchecked entries (access 1): checked now; a valid one is
    // re-keyed with a fresh check value, a damaged one keeps its old value.
    m_store->ClearUsers();
    LogIn(1, 1);
    tResultImportList import;
    ASSERT_TRUE(import.LoadFromFile(importPath));
    // Taken before the merge, to compare with what the target holds afterwards.
    const std::uint32_t damagedCheck = import.GetResult(1)->Header.Check;
    tResultFileList target;
    target.SetUser(70000);
    // Puts one entry into the target's file first, so the merged ones land at index 1 and 2 behind
    // it.
    ASSERT_TRUE(tResultFileList::AppendToFile(CourseResult(45000.5)));
    ASSERT_TRUE(target.Reload());
    ASSERT_TRUE(import.MergeInto(target));
    ASSERT_EQ(target.Count(), 3);
    EXPECT_FALSE(target.Sorted());
    const tResultInfo& merged = *target.GetResult(1);
    EXPECT_EQ(DataAxs::GetResultUserId(merged.Header), 70000);
    EXPECT_EQ(merged.CheckState, 1);
    // The user id is part of the checked bytes, so changing it from 9 to 70000 makes the old check
    // value invalid.
    EXPECT_EQ(merged.Header.Check, merged.ComputeCheck());
    EXPECT_EQ(target.GetResult(2)->CheckState, 0);
    EXPECT_EQ(target.GetResult(2)->Header.Check, damagedCheck);

    // Headers are written as held; the old file is replaced, no backup left.
    ASSERT_TRUE(target.SaveWithBackup(true));
    EXPECT_FALSE(fs::exists(m_dir + "Data/Results/Res70000.bak"));
    m_store->ClearUsers();
    LogIn(1, 2);
    tResultFileList reread;
    ASSERT_TRUE(reread.LoadUser(70000));
    ASSERT_EQ(reread.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reread.GetResult(i)->Header, target.GetResult(i)->Header) << i;
    EXPECT_EQ(reread.GetResult(2)->CheckState, 0);

    // A second merge of the same entries adds nothing.
    tResultImportList again;
    ASSERT_TRUE(again.LoadFromFile(importPath));
    // The import file still names user 9 while the merged entry already names 70000; the duplicate
    // is recognised all the same, and false means nothing was added.
    EXPECT_FALSE(again.MergeInto(target));
    EXPECT_EQ(target.Count(), 3);
}

TEST_F(ResultsTest, ShortWriteLeavesNoHalfEntry)
{
    ASSERT_TRUE(tResultFileList::AppendToFile(CourseResult(45000.5)));
    const auto before = ReadFileBytes(PathOf(70000));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file may grow by 100 bytes only: the next entry hits a full disk.
        signal(SIGXFSZ, SIG_IGN);
        // The file holds 366 bytes, so the limit is 466, while a FreeResult needs it to reach 844.
        // The write can start but not finish. The limit is set in a child because it holds for the
        // whole process. With SIGXFSZ ignored, the write returns an error and does not end the
        // child.
        rlimit limit{static_cast<rlim_t>(before.size() + 100), static_cast<rlim_t>(before.size() + 100)};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The exit code is 0 when the append reports failure, which is the expected outcome. _exit
        // skips the exit handlers and buffered output inherited from the test process.
        _exit(tResultFileList::AppendToFile(FreeResult(45001.0)) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed append was reported as success";
    EXPECT_EQ(ReadFileBytes(PathOf(70000)), before);
}

TEST_F(ResultsTest, ABackupIsWholeAndOpenToEveryUser)
{
    // Under this mask a newly created file gets at most 0644, so the 0666 expected below shows
    // that the backup's mode is set apart from its creation.
    const mode_t oldMask = umask(022);
    ASSERT_TRUE(tResultFileList::AppendToFile(CourseResult(45000.5)));
    ASSERT_TRUE(tResultFileList::AppendToFile(FreeResult(45001.0)));
    const std::string path = PathOf(70000);
    const std::string backup = m_dir + "Data/Results/Res70000.bak";
    const auto before = ReadFileBytes(path);
    tResultFileList list;
    ASSERT_TRUE(list.LoadUser(70000));

    // Killed while the backup is written: no empty or half backup is left.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit noCore{0, 0};
        // The default action of SIGXFSZ may write a core file; a limit of 0 prevents that.
        setrlimit(RLIMIT_CORE, &noCore);
        rlimit limit{100, 100};   // the next write past 100 bytes ends the process
        setrlimit(RLIMIT_FSIZE, &limit);
        (void)list.SaveWithBackup(true);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Shows that the child died in the write. Had it reached _exit(0), the checks on the backup
    // would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(ReadFileBytes(path), before);

    // A save that cannot replace the file keeps a whole backup with 0666.
    fs::create_directories(path + ".tmp/blocker");
    EXPECT_FALSE(list.SaveWithBackup(true));
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_EQ(ReadFileBytes(backup), before);
    EXPECT_EQ(FileMode(backup), 0666);
    EXPECT_EQ(ReadFileBytes(path), before);

    fs::remove_all(path + ".tmp");
    EXPECT_TRUE(list.SaveWithBackup(true));
    EXPECT_FALSE(fs::exists(backup));
    // Also covers the partial file the killed child may have left under this name.
    EXPECT_FALSE(fs::exists(backup + ".tmp"));
    EXPECT_EQ(ReadFileBytes(path), before);
    umask(oldMask);
}

// In a path, id 0 means the logged-in user, and without one the path is empty. SetUser(0) does not
// resolve it: the list gets -1 even while user 42 is logged in, and Reload then fails.
TEST_F(ResultsTest, StartUserStandsForIdZeroAndNoUserHasNoFile)
{
    EXPECT_EQ(DataAxs::GetResultFilePath(0), "");
    LogIn(42, 1);
    EXPECT_EQ(DataAxs::GetResultFilePath(0), m_dir + "Data/Results/Res042.da6");
    tResultFileList list;
    list.SetUser(0);
    EXPECT_EQ(list.UserId, -1);
    EXPECT_FALSE(list.Reload());
}

TEST(ResultParsing, CorruptedFilesNeverCrash)
{
    std::vector<std::uint8_t> file;
    for (double start : {45000.5, 45001.0, 45002.0}) {
        tResultInfo r = FreeResult(start);
        tFileResultV6 h = r.Header;
        h.Check = r.ComputeCheck();
        const auto header = h.Bytes();
        file.insert(file.end(), header.begin(), header.end());
        for (const auto& item : r.GetStoredItems()) {
            std::uint8_t b[kResultItemSize];
            item.ToBytes(b);
            file.insert(file.end(), b, b + kResultItemSize);
        }
    }
    for (std::size_t cut = 0; cut <= file.size(); cut += 7) {
        tResultMemoryList list;
        ParseResultEntries(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<long>(cut)), -10, true, list);
        // An entry counts only when it is complete, 478 bytes each: a cut at 476 gives none, one
        // at 483 gives one.
        EXPECT_EQ(list.Count(), static_cast<int>(cut / (366 + 112))) << cut;
    }
    // An entry's length leaves a remainder of 1 when divided by 3, so each byte position within an
    // entry is flipped in exactly one of the three entries. One flipped byte may cost entries, but
    // it must not create extra ones or spoil the check of more than one.
    for (std::size_t at = 0; at < file.size(); at += 3) {
        auto flipped = file;
        flipped[at] ^= 0xFF;
        tResultMemoryList list;
        ParseResultEntries(flipped, -10, true, list);
        EXPECT_LE(list.Count(), 3);
        int damaged = 0;
        for (int i = 0; i < list.Count(); ++i)
            damaged += list.GetResult(i)->CheckState == 0 ? 1 : 0;
        EXPECT_LE(damaged, 1) << at;
    }
}

// Areas count from 1 to 14, and numbers outside give a null pointer. Clearing the counters keeps
// the result objects available.
TEST(TemporarlyResults, FourteenAreas)
{
    tTemporarlyResults t;
    EXPECT_EQ(t.GetResult(0), nullptr);
    EXPECT_EQ(t.GetResult(15), nullptr);
    ASSERT_NE(t.GetResult(14), nullptr);
    t.GetResult(3)->Header.Asked = 9;
    t.ResetCounters();
    EXPECT_EQ(t.GetResult(3)->Header.Asked, 0);
}
