/*
 * Tests how stored exercise results are selected by period, course and best attempt, and how
 * filter choices are remembered. tResultFilter holds the criteria, tResultFilterList applies them
 * to a source list, and tResultFilters is the statistics variant that announces changes. Both
 * filter kinds keep defaults in the global ProgramSettingsRec, so the fixture saves and restores
 * it and fixes the current day.
 */
#include "core/resultfilters.h"

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "platform/langtexts.h"

namespace {

// Dates are day numbers with the time as fraction, so kToday + 0.5 is noon.
constexpr double kToday = 46095.0;   // a Saturday, 14 March 2026

// Builds one result with just the header fields the filters look at. A lesson number above 0 puts
// it in group 0; without one the group is -1, which marks free training.
tResultPtr Result(double start, int area, int score, int asked, int lesson = 0, int questions = 0,
                  const char* lessonTitle = "Setup file", const char* course = "")
{
    auto r = std::make_shared<tResultInfo>();
    r->Header.StartTime = start;
    r->Header.ExerciseType = static_cast<std::uint8_t>(area);
    r->Header.Score = static_cast<std::uint16_t>(score);
    r->Header.Asked = static_cast<std::uint16_t>(asked);
    r->Header.LessonNumber = static_cast<std::uint16_t>(lesson);
    r->Header.LessonGroup = lesson > 0 ? 0 : -1;
    r->Header.LessonQuestions = static_cast<std::uint16_t>(questions);
    DataAxs::SetResultLessonTitle(r->Header, lessonTitle);
    DataAxs::SetResultCourseTitle(r->Header, course);
    return r;
}

class ResultFiltersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record is shared by the whole process, and several tests save defaults into it.
        // Without the copy, their order would change the outcome.
        m_saved = ProgramSettingsRec;
        // The grouping test below uses this same word as a title to mark setups that have no file
        // of their own.
        SetLangText(DataAxs::kTxtCustomizedSetup, "Customized");
    }
    void TearDown() override { ProgramSettingsRec = m_saved; }

    tProgramSettingsRec m_saved;
    DataAxs::ScopedResultFilterToday m_today{kToday};
    LangTexts::ScopedLangTexts m_texts;
};

}  // namespace

TEST_F(ResultFiltersTest, PeriodBounds)
{
    tResultMemoryList source;
    // The starts surround the day limits: just before yesterday, its first moment, less than a
    // second before today ends, and the first moment of tomorrow. The two small values serve the
    // custom range below.
    for (double start : {kToday - 1.0001, kToday - 1.0, kToday + 0.99999, kToday + 1.0, 2.0, 1.5})
        source.AddResult(Result(start, 4, 50, 10));
    struct Case { int kind; int count; };
    // An unknown kind, 9, selects as many results as kind 5.
    const Case cases[] = {{0, 2}, {1, 3}, {5, 4}, {9, 4}};
    for (const auto& c : cases) {
        tResultFilterList list(true);
        // With all attempts shown, results are not merged, so the count depends on the period
        // alone.
        list.Filter().ShowAllAttempts = true;
        list.Filter().SetPeriod(static_cast<std::uint8_t>(c.kind));
        list.AddFiltered(source);
        EXPECT_EQ(list.Count(), c.count) << c.kind;
    }
    tResultFilterList custom(true);
    custom.Filter().ShowAllAttempts = true;
    // The range from 1.0 to 1.9 takes the start at 1.5 and leaves out the one at 2.0. The bounds
    // are given before SetPeriod(6) selects them.
    custom.Filter().CustomFrom = 1.0;
    custom.Filter().CustomTo = 1.9;
    custom.Filter().SetPeriod(6);
    custom.AddFiltered(source);
    ASSERT_EQ(custom.Count(), 1);
    EXPECT_EQ(custom.EarliestDay, 1.0);
}

TEST_F(ResultFiltersTest, BestAttemptGrouping)
{
    struct Attempt { int score; int asked; const char* title; };
    struct Case { const char* what; std::vector<Attempt> attempts; int lesson; std::vector<int> keptScores; std::vector<int> attemptsCount; };
    // Attempts at the same lesson or setup file collapse into the best one, which carries the
    // number of attempts. The 95 percent try asked 4 of 10 questions, so it is counted but cannot
    // win, and 60 stays. Customized setups share a title without being the same exercise, so both
    // remain with one attempt each.
    const Case cases[] = {
        {"60 then 80", {{60, 10, "L"}, {80, 10, "L"}}, 1, {80}, {2}},
        {"80 then 60", {{80, 10, "L"}, {60, 10, "L"}}, 1, {80}, {2}},
        {"tie keeps the first", {{70, 10, "L"}, {70, 10, "L"}}, 1, {70}, {2}},
        {"under the question count", {{60, 10, "L"}, {95, 4, "L"}}, 1, {60}, {2}},
        {"three attempts", {{50, 10, "L"}, {90, 10, "L"}, {60, 10, "L"}}, 1, {90}, {3}},
        {"free training by setup file", {{60, 10, "F"}, {80, 10, "F"}}, 0, {80}, {2}},
        {"customized setups", {{60, 10, "Customized"}, {80, 10, "Customized"}}, 0, {60, 80}, {1, 1}},
    };
    for (const auto& c : cases) {
        tResultMemoryList source;
        // Attempts begin at noon yesterday and follow about 14 minutes apart, which keeps them
        // inside period 0 and in a known order for the tie.
        double start = kToday - 0.5;
        for (const auto& a : c.attempts) {
            source.AddResult(Result(start, 4, a.score, a.asked, c.lesson, c.lesson ? 10 : 0, a.title, c.lesson ? "Course" : ""));
            start += 0.01;
        }
        tResultFilterList list(true);
        list.Filter().SetPeriod(0);
        list.Filter().ShowAllAttempts = false;
        list.AddFiltered(source);
        std::vector<int> scores;
        std::vector<int> attempts;
        for (int i = 0; i < list.Count(); ++i) {
            scores.push_back(list.GetResult(i)->Header.Score);
            attempts.push_back(list.GetResult(i)->Attempts);
        }
        EXPECT_EQ(scores, c.keptScores) << c.what;
        EXPECT_EQ(attempts, c.attemptsCount) << c.what;
    }
}

TEST_F(ResultFiltersTest, CourseTypesAndTitles)
{
    tResultMemoryList source;
    source.AddResult(Result(kToday, 1, 5, 10));
    source.AddResult(Result(kToday, 2, 5, 10, 1, 0, "L1", "Jazz"));
    source.AddResult(Result(kToday, 3, 5, 10, 2, 0, "L2", "Pop"));
    source.AddResult(Result(kToday, 7, 5, 10, 3, 0, "L3", "Jazz"));
    struct Case { int type; const char* name; int count; };
    // Type 1 takes the single result without a course, type 2 the three with one, and type 3 those
    // of the named course. An empty name matches nothing, and the unknown type 7 acts like 0.
    const Case cases[] = {{0, "", 4}, {1, "", 1}, {2, "", 3}, {3, "Jazz", 2}, {3, "", 0}, {7, "", 4}};
    for (const auto& c : cases) {
        tResultFilterList list(true);
        list.Filter().SetPeriod(5);
        list.Filter().ShowAllAttempts = true;
        list.Filter().CourseType = static_cast<std::uint8_t>(c.type);
        list.Filter().CourseName = c.name;
        list.AddFiltered(source);
        EXPECT_EQ(list.Count(), c.count) << c.type << c.name;
        // The titles come from the source before the course filter applies: they are complete even
        // where no result passes, and Jazz appears once despite two results.
        EXPECT_EQ(list.CourseTitles, (std::vector<std::string>{"Jazz", "Pop"}));
    }
}

TEST_F(ResultFiltersTest, KernelFilterRemembersItsValues)
{
    tResultFilter filter;
    filter.CustomFrom = 100;
    filter.CustomTo = 200;
    filter.SetPeriod(6);
    filter.CourseType = 3;
    filter.CourseName = "Jazz";
    filter.ShowAllAttempts = true;
    filter.SaveAsDefaults();
    // The custom period is not kept as such: 6 is saved as 5, though its end date survives. The
    // attempts flag is stored inverted, so showing all gives 0.
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsStatFilterPeriod), 5);
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsStatFilterBestOnly), 0);
    tResultFilter loaded;
    // The exercise type is not among the saved values. Setting 4 first proves that loading resets
    // it to 0 rather than leaving it alone.
    loaded.ExerciseType = 4;
    loaded.LoadDefaults();
    EXPECT_EQ(loaded.PeriodKind, 5);
    EXPECT_EQ(loaded.DateTo, kToday);
    EXPECT_EQ(loaded.CustomTo, 200);
    EXPECT_EQ(loaded.ExerciseType, 0);
    EXPECT_EQ(loaded.CourseName, "Jazz");
    EXPECT_TRUE(loaded.ShowAllAttempts);
}

// The record keeps today's end as -1; no stored end is 0. Both are today,
// never a day of 1899.
TEST_F(ResultFiltersTest, AStoredEndOfZeroOrLessIsToday)
{
    for (const double stored : {-1.0, 0.0}) {
        ProgramSettingsRec.SetDouble(kPsStatFilterEndDate, stored);
        tResultFilter loaded;
        loaded.LoadDefaults();
        loaded.SetPeriod(6);
        EXPECT_EQ(loaded.CustomTo, kToday) << stored;
        EXPECT_EQ(loaded.DateTo, kToday) << stored;
    }
}

// A custom end of today is remembered as today: the next day's filters end on
// the next day, and a statistics filter never reads the -1 as a day of 1899.
TEST_F(ResultFiltersTest, ACustomEndOfTodayFollowsTheCalendar)
{
    {
        const DataAxs::ScopedNow now(kToday + 0.5);
        tResultFilter kernel;
        kernel.CustomTo = kToday;
        kernel.SaveAsDefaults();
        // The real day number is not stored, because tomorrow it would read as a fixed date in the
        // past.
        EXPECT_EQ(ProgramSettingsRec.Double(kPsStatFilterEndDate), -1.0);
        tResultFilters statistics;
        statistics.SetPeriod(6);
        EXPECT_EQ(statistics.GetDateTo(), kToday);
        statistics.SetDateTo(kToday);
    }
    // Checked after the block so that anything the statistics filter writes when it is destroyed
    // is included.
    EXPECT_EQ(ProgramSettingsRec.Double(kPsStatFilterEndDate), -1.0);

    // Both sources of the current day move on together, and the unchanged -1 must now mean the new
    // day for both filters.
    const DataAxs::ScopedNow tomorrow(kToday + 1.25);
    const DataAxs::ScopedResultFilterToday nextDay(kToday + 1);
    tResultFilter kernel;
    kernel.LoadDefaults();
    EXPECT_EQ(kernel.CustomTo, kToday + 1);
    tResultFilters statistics;
    statistics.SetPeriod(6);
    EXPECT_EQ(statistics.GetDateTo(), kToday + 1);
}

TEST_F(ResultFiltersTest, StatisticsFilterNotifiesOnChangesOnly)
{
    // Declared outside the block because the callback holds a reference to it for as long as the
    // filter lives.
    int calls = 0;
    {
        tResultFilters filters;
        filters.OnChange = [&](tResultFilters&) { ++calls; };
        filters.SetPeriod(3);
        filters.SetPeriod(3);
        filters.SetExerciseSelected(15, true);
        filters.SetExerciseSelected(2, true);
        // Two of the four calls count: repeating period 3 changes nothing, and 15 is not accepted
        // as an exercise.
        EXPECT_EQ(calls, 2);
        filters.BeginUpdate();
        filters.SetCourseType(1);
        filters.SetUserSelection(5);
        filters.EndUpdate();
        // Two changes between BeginUpdate and EndUpdate are announced once, at the end.
        EXPECT_EQ(calls, 3);

        filters.SetClassID(12000);
        EXPECT_EQ(filters.UserSelection, 5);
        filters.SetUserSelection(10001);
        // Choosing another user selection drops the class, so an old class number cannot keep
        // limiting the results.
        EXPECT_EQ(filters.GetClassID(), 0);

        filters.SetSingleExercise(4);
        EXPECT_EQ(filters.ExerciseMode, 2);
        EXPECT_TRUE(filters.IsExerciseSelected(4));
        EXPECT_FALSE(filters.IsExerciseSelected(2));
        // Zero clears the selection and returns to mode 1, while a real number replaces whatever
        // was selected before.
        filters.SetSingleExercise(0);
        EXPECT_EQ(filters.ExerciseMode, 1);
        EXPECT_FALSE(filters.HasExerciseSelection());

        filters.SetPeriod(5);
        EXPECT_EQ(filters.GetDateFrom(), 36526.0);   // 1 January 2000 without a start date
        filters.SetPeriod(2);
        // Setting a date switches to the custom period, 6. The other end is pulled along when
        // needed, here in both directions, so the range does not turn round.
        filters.SetDateFrom(kToday + 3);   // after the effective end: the end follows
        EXPECT_EQ(filters.GetPeriod(), 6);
        EXPECT_EQ(filters.GetDateTo(), kToday + 3);
        filters.SetDateTo(kToday - 10);
        EXPECT_EQ(filters.GetDateFrom(), kToday - 10);

        filters.SetCourseType(5);
        filters.SetSingleUser(3);   // no user store
        EXPECT_EQ(filters.SingleUserId, -1);
    }
    // The course type 5 set last is remembered as 3, and the failed single user leaves the saved
    // selector at 10001.
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsStatFilterCourseType), 3);
    EXPECT_EQ(ProgramSettingsRec.Word(kPsStatFilterUserSelector), 10001);
}
