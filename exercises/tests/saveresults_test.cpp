/*
 * Checks how the kernel turns an exercise's counters into result entries, and where these end up:
 * the temporary list, the loaded list, the user's file and the journal. Train fills the counters,
 * SaveExerciseResults takes a mask with one bit per exercise, a flag for saving as a course result
 * and a flag for a temporary entry, and the tests then read the entry back. The fixture sets pass
 * mark, downgrade level, tempo and list owner first, because they show up in the entries or decide
 * whether the list grows.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "audio/midiplayer.h"
#include "core/programsettings.h"
#include "core/results.h"
#include "core/resultsjournal.h"
#include "core/settingsaccess.h"
#include "exercises/tests/kernel_fixture.h"

namespace {

using kfix::KernelFixture;

class ResultsTest : public KernelFixture {
protected:
    void SetUp() override
    {
        MakeKernel();
        // These two values return in header bytes 202 and 203 of a free result. A lesson brings
        // its own there, chosen differently in GiveLesson so that the source can be told.
        ProgramSettingsRec.View().SetByte(kPsPassMark, 70);
        ProgramSettingsRec.View().SetByte(kPsDowngradeLevel, 3);
        // The loaded list takes new entries only for its own user; with another id the save would
        // go to the file alone and LastStored would find nothing.
        ResultFileList().UserId = user->userID;
        harness.player.SetTempo(96, 4);
    }
    // Gives exercise n the lesson of a one-group course.
    void GiveLesson(int n)
    {
        Tutor().Header.Title = "Ear basics";
        Tutor().Header.CourseID = 0x55667788u;   // the key: creation time in tenths above, ID below
        // CreationTime counts days, and a day has 864000 tenths of a second, so this gives exactly
        // 0x11223344 tenths for the upper half of the key.
        Tutor().Header.CreationTime = 0x11223344 / 864000.0;
        Tutor().SetFileName("ear.tut");
        Tutor().SetGrouping(1);
        tLessonGroup& group = Tutor().GetGroupList(n).Add(std::make_unique<tLessonGroup>("Intervals", 0, static_cast<std::uint8_t>(n)));
        for (int i = 0; i < 3; ++i) {
            auto lesson = std::make_unique<tTutorLesson>(n, 0);
            lesson->Name = "Seconds " + std::to_string(i + 1);
            lesson->RequiredCount = 20;
            lesson->PassScore = 80;
            lesson->GradingScale = 5;
            (void)group.AddLesson(std::move(lesson));
        }
        // Group 0, lesson 1, the same lesson that is set below. Both indexes count from 0, so this
        // is the one named "Seconds 2".
        user->CurrentMode.CurrentOrFirst()->Progress[static_cast<std::size_t>(n)] = {0, 1};
        Ex(n).SetTutorLesson(group.GetLesson(1), false);
    }
    // Needs at least one entry in the list; with none, the index would be -1.
    tResultPtr LastStored() const { return ResultFileList().GetResult(ResultFileList().Count() - 1); }

    static std::uint16_t W(const std::array<std::uint8_t, kResultHeaderSize>& b, int at)
    {
        // Joins two bytes with the low one first: 0xFF at the offset and 0x00 after it give 255.
        return static_cast<std::uint16_t>(b[static_cast<std::size_t>(at)] | b[static_cast<std::size_t>(at) + 1] << 8);
    }
};

TEST_F(ResultsTest, HeadersOfAFreeAndACourseResultByteByByte)
{
    Train(3, 10, 700, 46000.25);
    Ex(3).ExerciseTime = 0.01;
    Ex(3).AnswerTime = 0.005;
    Train(9, 4, 360, 46001.5);
    GiveLesson(9);
    Train(9, 4, 360, 46001.5);   // the lesson reset the counters
    // Entries are added in ascending exercise order, so 3 is at index 0 and 9 at index 1 below.
    kernel->SaveExerciseResults(1u << 3 | 1u << 9, true, false);
    ASSERT_EQ(ResultFileList().Count(), 2);

    // Exercise 3 has no lesson: a free-training result.
    const auto free = ResultFileList().GetResult(0)->Header.Bytes();
    EXPECT_EQ(W(free, 0), 7);
    EXPECT_EQ(free[2], 3);
    EXPECT_EQ(free[3], 0);
    double start = 0;
    // Copied because the bytes at offset 4 of a byte array need not be aligned for a double.
    std::memcpy(&start, &free[4], 8);
    EXPECT_EQ(start, 46000.25);
    for (int i = 28; i < 36; ++i)
        EXPECT_EQ(free[static_cast<std::size_t>(i)], 0) << i;
    EXPECT_EQ(free[36], 0);   // no course title
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&free[116])), DataAxs::GetSetupFileCaption(kernel->SetupFileName));
    EXPECT_EQ(W(free, 196), 0);
    // 0xFFFF is -1 in sixteen bits and means no lesson group, since 0 is a valid group index.
    EXPECT_EQ(W(free, 198), 0xFFFF);
    EXPECT_EQ(W(free, 200), 0);
    EXPECT_EQ(free[202], 70);
    EXPECT_EQ(free[203], 3);
    EXPECT_EQ(W(free, 204), harness.player.GetTempo(true));
    EXPECT_EQ(W(free, 208), 7);   // right answers of a right-or-wrong exercise
    EXPECT_EQ(W(free, 210), 10);
    EXPECT_EQ(W(free, 360), 0);

    // Exercise 9 has one: a course result.
    const auto course = ResultFileList().GetResult(1)->Header.Bytes();
    EXPECT_EQ(course[2], 9);
    std::uint64_t key = 0;
    std::memcpy(&key, &course[28], 8);
    // Creation time in the upper and course ID in the lower 32 bits. A free result has zeros in
    // the same eight bytes.
    EXPECT_EQ(key, 0x1122334455667788ull);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&course[36])), "Ear basics");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&course[116])), "Seconds 2");
    // The lesson is stored counting from 1: index 1 becomes 2, which leaves 0 for a result without
    // a lesson.
    EXPECT_EQ(W(course, 196), 2);
    EXPECT_EQ(W(course, 198), 0);   // the lesson's group index
    EXPECT_EQ(W(course, 200), 20);
    EXPECT_EQ(course[202], 80);
    EXPECT_EQ(course[203], 5);
    EXPECT_EQ(W(course, 208), 90);   // score sum div answered
    EXPECT_EQ(W(course, 210), 4);
    EXPECT_EQ(log.back(), "upload");

    // Not as a course: the lesson is ignored.
    kernel->SaveExerciseResults(1u << 9, false, false);
    // With the course flag off the key is 0 and the group -1, although the exercise still has its
    // lesson.
    EXPECT_EQ(LastStored()->Header.CourseKey, 0u);
    EXPECT_EQ(LastStored()->Header.LessonGroup, -1);
}

TEST_F(ResultsTest, ScoresAndItemStatistics)
{
    struct Case {
        int exercise;
        int answered;
        int scoreSum;
        int score;
    };
    // Exercises 3 and 12 store the number of right answers, 700 / 100 = 7 and 200 / 100 = 2.
    // Exercise 4 stores the average, 270 / 3 = 90. With nothing answered the score is 0, and there
    // must be no division by the count.
    const Case cases[] = {{3, 10, 700, 7}, {4, 3, 270, 90}, {12, 2, 200, 2}, {5, 0, 0, 0}};
    for (const Case& c : cases) {
        Train(c.exercise, c.answered, c.scoreSum);
        kernel->SaveExerciseResults(static_cast<std::uint16_t>(1u << c.exercise), false, false);
        EXPECT_EQ(LastStored()->Header.Score, c.score) << c.exercise;
        EXPECT_EQ(LastStored()->Header.Asked, c.answered) << c.exercise;
    }

    // Scales: 31 built-in items, 30 of them asked, two user items asked.
    kfix::StubExercise& scales = Ex(8);
    // Items count from 1. Numbers 1 to 31 are built in and go into the header's pairs, and higher
    // ones are user items, stored with their names.
    scales.builtIn = 31;
    for (int i = 1; i <= 30; ++i) {
        scales.asked[static_cast<std::size_t>(i)] = i;
        scales.right[static_cast<std::size_t>(i)] = i / 2;
    }
    scales.asked[33] = 4;
    scales.right[33] = 3;
    scales.asked[40] = 1;
    Train(8, 10, 500);
    kernel->SaveExerciseResults(1u << 8, false, false);
    const tResultInfo& entry = *LastStored();
    int filled = 0;
    for (int i = 0; i < kResultItemPairs; ++i)
        filled += entry.Header.ItemCounts[static_cast<std::size_t>(i)].Asked > 0;
    EXPECT_EQ(filled, 30);
    // Pair 29 belongs to item 30, with 15 right out of 30 asked. Pair 30 is item 31, which was
    // never asked and stays empty.
    EXPECT_EQ(entry.Header.ItemCounts[29], (tResultItemPair{15, 30}));
    EXPECT_EQ(entry.Header.ItemCounts[30], (tResultItemPair{0, 0}));
    // Of the numbers above 31 only 33 and 40 were asked, and only they are stored. Item 40 shows
    // that one asked but never right still counts.
    ASSERT_EQ(entry.Items.size(), 2u);
    EXPECT_EQ(entry.Items[0], (tChordResultNameItem{3, 4, "item 33"}));
    EXPECT_EQ(entry.Items[1].Name, "item 40");
    EXPECT_EQ(entry.Header.ItemCount, 2);
    // Interval comparison is no item exercise: its counters stay out.
    Ex(3).builtIn = 5;
    Ex(3).asked[1] = 3;
    kernel->SaveExerciseResults(1u << 3, false, false);
    EXPECT_EQ(LastStored()->Header.ItemCounts[0], (tResultItemPair{}));
}

TEST_F(ResultsTest, NeverStartedExercisesGiveNoEntry)
{
    Ex(2).AnsweredCount = 3;   // first start 0
    Train(6, 0, 0);            // started, nothing answered
    kernel->SaveExerciseResults(tTalKernel::kAllExercises, false, false);
    // The first start decides here, not the number of answers: 2 has answers but no start and is
    // left out, while 6 was started and gets an entry.
    ASSERT_EQ(ResultFileList().Count(), 1);
    EXPECT_EQ(LastStored()->Header.ExerciseType, 6);
    std::uint16_t found = 0;
    // This search goes by answers instead, so its outcome is the reverse: it finds 2 and not 6.
    EXPECT_TRUE(kernel->FindExercisesWithResults(tTalKernel::kAllExercises, found));
    EXPECT_EQ(found, 1u << 2);
    EXPECT_FALSE(kernel->FindExercisesWithResults(1u << 6, found));
}

TEST_F(ResultsTest, TemporaryEntriesKeepTheTimeOfDayAndStoredOnesTheDate)
{
    Train(4, 2, 150, 46000.75);
    tResultInfo* temporary = TemporarlyResults().GetResult(4);
    // Values the save must overwrite; without them, fields it left alone could pass unnoticed.
    temporary->Attempts = 9;
    temporary->CheckState = 0;
    kernel->SaveExerciseResults(1u << 4, false, true);
    // Only the fraction of the day is kept, 46000.75 - 46000 = 0.75, which is 18:00. The stored
    // entry below keeps the full date.
    EXPECT_DOUBLE_EQ(temporary->Header.StartTime, 0.75);
    EXPECT_EQ(temporary->Attempts, 0);
    EXPECT_EQ(temporary->CheckState, 1);
    EXPECT_EQ(ResultFileList().Count(), 0);
    // The temporary save has not used up the counters, so the same result can still be stored.
    kernel->SaveExerciseResults(1u << 4, false, false);
    EXPECT_DOUBLE_EQ(LastStored()->Header.StartTime, 46000.75);
    EXPECT_EQ(LastStored()->Attempts, 1);
    EXPECT_EQ(LastStored()->CheckState, 2);
}

TEST_F(ResultsTest, TheLoadedListGrowsOnlyForTheCurrentUser)
{
    Train(4, 2, 150);
    ResultFileList().UserId = 99;
    kernel->SaveExerciseResults(1u << 4, false, false);
    EXPECT_EQ(ResultFileList().Count(), 0);
    // A separate list reads the user's file and finds the entry there: it was saved for the right
    // user although the loaded list, set to user 99, stayed empty.
    tResultFileList mine;
    ASSERT_TRUE(mine.LoadUser(user->userID));
    EXPECT_EQ(mine.Count(), 1);
}

TEST_F(ResultsTest, AStoredEntryEqualsTheFileAfterARewrite)
{
    user->access = 2;   // a user whose results are checked on reading
    ASSERT_TRUE(ResultFileList().LoadUser(user->userID));
    Ex(8).builtIn = 31;
    Ex(8).asked[35] = 2;
    Ex(8).right[35] = 1;
    Train(8, 2, 100);
    kernel->SaveExerciseResults(1u << 8, false, false);
    ASSERT_EQ(ResultFileList().Count(), 1);
    // A copy, so the comparison doesn't depend on what the rewrite does to the list's own entry.
    const tResultInfo held = *LastStored();
    ASSERT_TRUE(ResultFileList().SaveWithBackup(false));
    tResultFileList reloaded;
    ASSERT_TRUE(reloaded.LoadUser(user->userID));
    ASSERT_EQ(reloaded.Count(), 1);
    const tResultInfo& read = *reloaded.GetResult(0);
    EXPECT_EQ(read.Header, held.Header);
    EXPECT_EQ(read.Items, held.Items);
    EXPECT_EQ(read.CheckState, 1);
}

}  // namespace

// A save adds the running period to the exercise time and keeps a running
// exercise timed: a reset after the save (Reset Results, loading a setup)
// gives it a new first start, so what it answers next is saved too.
TEST_F(ResultsTest, ASaveKeepsARunningExerciseTimed)
{
    Train(3, 2, 100);
    // A start other than 0 marks a running exercise. 0.001 days are 86.4 seconds, and the check
    // below asks for a little less to leave room for rounding.
    Ex(3).StopwatchStart = DataAxs::NowDateTime() - 0.001;
    Train(5, 1, 90);   // not running
    kernel->SaveExerciseResults((1u << 3) | (1u << 5), false, false);
    ASSERT_EQ(ResultFileList().Count(), 2);
    EXPECT_GT(ResultFileList().GetResult(0)->Header.TrainingTime, 0.0009);
    EXPECT_NE(Ex(3).StopwatchStart, 0.0) << "still timed";
    EXPECT_EQ(Ex(5).StopwatchStart, 0.0) << "a stopped exercise stays stopped";
}

// The journal gets an exercise's pending result as its counters stand,
// with the running stopwatch counted in; a stored save clears it, and an
// exercise that never ran or answered nothing has nothing pending.
std::vector<std::uint8_t> JournalBytes(const tResultsJournal& journal)
{
    // Reads the file itself, so the checks see what was written and not what the journal object
    // holds in memory.
    const std::string text = ReadText(journal.FilePath());
    return {text.begin(), text.end()};
}

TEST_F(ResultsTest, TheJournalHoldsWhatTheCloseWouldSave)
{
    tResultsJournal journal(dir + "Data/Results/");
    // Uninstalls the journal on every way out, including the early return of a failed ASSERT.
    // Declared after the journal, it is destroyed first, so the global pointer never outlives its
    // target.
    struct tInstalled {
        explicit tInstalled(tResultsJournal& j) { SetActiveResultsJournal(&j); }
        ~tInstalled() { SetActiveResultsJournal(nullptr); }
    } installed(journal);
    Train(3, 4, 300, 46000.5);
    Ex(3).ExerciseTime = 0.01;
    Ex(3).StopwatchStart = DataAxs::NowDateTime() - 0.002;
    kernel->JournalExerciseResult(3);
    Ex(2).AnsweredCount = 3;   // never started
    kernel->JournalExerciseResult(2);
    Train(6, 0, 0);
    kernel->JournalExerciseResult(6);
    ASSERT_TRUE(journal.HasPending(3));
    EXPECT_FALSE(journal.HasPending(2));
    EXPECT_FALSE(journal.HasPending(6));
    auto pending = tResultsJournal::ReadPending(JournalBytes(journal));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(DataAxs::GetResultUserId(pending[0]->Header), user->userID);
    EXPECT_EQ(pending[0]->Header.Asked, 4);
    EXPECT_EQ(pending[0]->Header.Score, 3);
    EXPECT_DOUBLE_EQ(pending[0]->Header.StartTime, 46000.5);
    // 0.01 days already counted plus 0.002 on the running stopwatch make 0.012; the limit is
    // slightly lower to allow for rounding.
    EXPECT_GT(pending[0]->Header.TrainingTime, 0.0119);
    EXPECT_NE(Ex(3).StopwatchStart, 0.0) << "journalling does not stop the stopwatch";

    kernel->SaveExerciseResults(1u << 3, false, true);   // the results window's running entry
    // A temporary entry stores nothing for good, so the pending result has to stay. Only the
    // stored save below may clear it.
    EXPECT_TRUE(journal.HasPending(3));
    kernel->SaveExerciseResults(1u << 3, false, false);
    EXPECT_FALSE(journal.HasPending(3));
    EXPECT_TRUE(tResultsJournal::ReadPending(JournalBytes(journal)).empty());
}
