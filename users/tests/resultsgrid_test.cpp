/*
 * Checks what the results grid and the status bar show, mostly without a window. Results built in
 * memory go through the steps of the grid: which column kinds appear, how wide they are, what a
 * cell contains, and where the score bar and its text are placed. The later fixture tests store a
 * result on disk and keep others in the set of running results, then check that the two are
 * brought together in the row count and in the status figures. Column kinds are plain numbers: up
 * to 11 for base columns, from 12 for definition pairs and from 49 for answer items.
 */
#include "users/resultsgrid.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globaltexts.h"
#include "core/resultfilters.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"

namespace {

using namespace UserRslt;

tResultPtr MakeResult(int exercise, int score, int asked)
{
    auto r = std::make_shared<tResultInfo>();
    r->Header.ExerciseType = static_cast<std::uint8_t>(exercise);
    // A start time other than 0 marks a finished result; the test of the running texts sets it to
    // 0.
    r->Header.StartTime = 46000.5;
    r->Header.Score = static_cast<std::uint16_t>(score);
    r->Header.Asked = static_cast<std::uint16_t>(asked);
    // The two marks decide the colour of the score bar.
    r->Header.UpgradeLevel = 80;
    r->Header.DowngradeLevel = 50;
    return r;
}

int FixedWidth(std::string_view text)
{
    // 7 pixels per byte keep the expected positions easy to work out.
    return static_cast<int>(text.size()) * 7;
}

TEST(ResultColumnsBuild, BaseOrderDetailsAndCap)
{
    tResultMemoryList list;
    auto a = MakeResult(1, 3, 4);
    a->Header.ItemCounts[4] = {1, 2};    // pair 5 -> kind 16
    a->Header.ItemCounts[0] = {2, 2};    // pair 1 -> kind 12
    a->Items = {{1, 1, "maj7"}, {0, 1, "m7"}};
    auto b = MakeResult(1, 1, 1);
    // "m7" is already known from the first result, so only "dim" adds a column.
    b->Items = {{1, 1, "m7"}, {1, 1, "dim"}};
    list.AddResult(a);
    list.AddResult(b);

    struct Case {
        const char* name;
        bool details;
        int exercise;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"details off", false, 1, {0, 1, 10, 11, 3, 4, 5, 6, 7}},
        {"details on, chords", true, 1, {0, 1, 10, 11, 3, 4, 5, 6, 7, 12, 16, 49, 50, 51}},
        {"details on, melody", true, 13, {0, 1, 10, 11, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table for each case, so that the details switch of one does not reach the next.
        tResultColumnTable table = DefaultResultColumns();
        table[kDetailsEntry].visible = c.details;
        std::vector<std::string> captions;
        // The base kinds are in display order and not sorted: 10 and 11 come before 3. Exercise 13
        // gets no detail columns even with details on.
        EXPECT_EQ(BuildColumns(list, c.exercise, table, captions), c.kinds);
        if (c.details && c.exercise == 1) {
            EXPECT_EQ(captions, (std::vector<std::string>{"maj7", "m7", "dim"}));
            // The map leads from a result's own items to the shared captions: its first item, m7,
            // is caption 1 and its second, dim, is caption 2.
            EXPECT_EQ(b->ColumnMap, (std::vector<std::uint16_t>{1, 2}));
        }
    }

    // Far more answer items than columns: the list stops at 132.
    tResultMemoryList many;
    auto big = MakeResult(2, 1, 1);
    // 200 items and the 9 base columns would make 209.
    for (int i = 0; i < 200; ++i)
        big->Items.push_back({1, 1, "item" + std::to_string(i)});
    many.AddResult(big);
    tResultColumnTable table = DefaultResultColumns();
    table[kDetailsEntry].visible = true;
    std::vector<std::string> captions;
    EXPECT_EQ(BuildColumns(many, 2, table, captions).size(), static_cast<std::size_t>(kMaxColumns));
}

TEST(ResultColumnsBuild, ChecksAndWidths)
{
    tResultColumnTable table = DefaultResultColumns();
    table[0].visible = false;
    // The first check belongs to entry 1 and not to entry 0: entry 0 was hidden before the call
    // and comes out visible, while entry 1 is switched off.
    ApplyColumnChecks({false, true, true, true, true, true, true, true}, table);
    EXPECT_TRUE(table[0].visible);
    EXPECT_TRUE(table[7].visible);
    EXPECT_FALSE(table[1].visible);
    EXPECT_TRUE(table[2].visible);
    EXPECT_EQ(table[kDetailsEntry].width, 200);   // the score text widens each detail column
    ApplyColumnChecks({false, true, true, true, true, true, true, true}, table);
    // Applying the same checks again must not widen the column a second time.
    EXPECT_EQ(table[kDetailsEntry].width, 200);
    ApplyColumnChecks({false, true, true, true, true, true, true, false}, table);
    // The last check stands for the score text; without it the width returns to 150.
    EXPECT_EQ(table[kDetailsEntry].width, 150);

    // One detail column resized: all take its width; base widths stored.
    StoreColumnWidths({0, 7, 12, 13, 49}, {90, 150, 150, 120, 150}, table);
    EXPECT_EQ(table[0].width, 90);
    EXPECT_EQ(table[kDetailsEntry].width, 120);
    EXPECT_EQ(ColumnWidth(49, table), 120);
}

// The activity column names each row's exercise: only the results of all
// exercises need it.
TEST(ResultColumnsBuild, TheActivityColumnOnlyForAllExercises)
{
    tResultMemoryList list;
    list.AddResult(MakeResult(2, 1, 1));
    std::vector<std::string> captions;
    tResultColumnTable table = DefaultResultColumns();
    // The same table goes through all four, so the column must be able to disappear and to come
    // back.
    for (int exercise : {2, 0, 14, 0}) {
        ApplyResultsExercise(table, exercise);
        const std::vector<int> kinds = BuildColumns(list, exercise, table, captions);
        const bool shown = std::find(kinds.begin(), kinds.end(), 11) != kinds.end();
        EXPECT_EQ(shown, exercise == 0) << exercise;
        EXPECT_EQ(std::find(kinds.begin(), kinds.end(), 10) != kinds.end(), true) << exercise;   // module stays
    }
}

TEST(ResultCells, TextsByKind)
{
    LangTexts::ScopedLangTexts texts;
    texts.Texts().Set(kTxtRunningDate, "Now");
    texts.Texts().Set(kTxtRunningTime, "running");
    GlobalTexts::Tables().ExerciseNames[2] = "Intervals";

    auto r = MakeResult(2, 3, 4);
    r->Header.LessonNumber = 3;
    DataAxs::SetResultLessonTitle(r->Header, "Thirds and sixths of every kind");
    r->Header.LessonGroup = 1;
    // Times are fractions of a day; this is 8 seconds.
    r->Header.AnswerTime = 8.0 / 86400.0;
    r->Attempts = 2;

    struct Case {
        int kind;
        tCellContent::tKind type;
        std::string text;
        tAlign align;
    };
    const Case cases[] = {
        {4, tCellContent::tKind::Text, "2", tAlign::Centre},
        {10, tCellContent::tKind::Text, "2", tAlign::Centre},
        {11, tCellContent::tKind::IconText, "Intervals", tAlign::Left},
        {8, tCellContent::tKind::Empty, "", tAlign::Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const tCellContent cell = CellContent(*r, c.kind, false, 150, FixedWidth);
        EXPECT_EQ(cell.kind, c.type);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.align, c.align);
    }
    EXPECT_EQ(CellContent(*r, 11, false, 150, FixedWidth).iconIndex, 6);

    // The lesson text is cut to the cell, keeping its closing quote.
    const std::string lesson = CellContent(*r, 3, false, 150, FixedWidth).text;
    // The cell keeps 3 pixels free: 150 - 3 = 147, room for 21 characters at 7 pixels.
    EXPECT_LE(FixedWidth(lesson), 147);
    EXPECT_EQ(lesson.rfind("3 - \"Thirds", 0), 0u);
    EXPECT_EQ(lesson.back(), '"');
    EXPECT_NE(lesson.find("..."), std::string::npos);

    // Running result; no questions leave the answer time empty.
    auto running = MakeResult(2, 0, 0);
    // A start time of 0 means still running, and texts take the place of date and time.
    running->Header.StartTime = 0;
    EXPECT_EQ(CellContent(*running, 0, false, 150, FixedWidth).text, "Now");
    EXPECT_EQ(CellContent(*running, 1, false, 150, FixedWidth).text, "running");
    EXPECT_EQ(CellContent(*running, 6, false, 150, FixedWidth).kind, tCellContent::tKind::Empty);

    // Totals: fraction areas give counts, melody areas a stored percentage.
    const tCellContent total = CellContent(*r, 7, false, 150, FixedWidth);
    EXPECT_TRUE(total.bar.fractionForm);
    EXPECT_EQ(total.bar.upperMark, 80);
    // For exercise 13 the score is itself a percentage, so 70 with 5 questions must not be read as
    // 70 of 5.
    EXPECT_FALSE(CellContent(*MakeResult(13, 70, 5), 7, false, 150, FixedWidth).bar.fractionForm);
}

TEST(ScoreBar, ColourAtTheMarksAndNoBarUnder30Pixels)
{
    struct Case {
        int correct, questions;
        bool fraction;
        std::uint32_t colour;
        int percent;
    };
    // Both marks belong to the better colour: 80 is still green and 50 still orange. Counts are
    // turned into percentages first, 2 of 7 being 28.6 and thus 29.
    const Case cases[] = {
        {8, 10, true, kBarGreen, 80},    // exactly the upper mark
        {79, 100, true, kBarOrange, 79},
        {50, 100, true, kBarOrange, 50}, // exactly the lower mark
        {49, 100, true, kBarRed, 49},
        {120, 3, false, kBarGreen, 100}, // a stored percentage stays within 0..100
        // A count is rounded to the nearest percent, as the exercise's average is.
        {2, 7, true, kBarRed, 29},
        {3, 7, true, kBarRed, 43},
        {2, 3, true, kBarOrange, 67},
        {1, 200, true, kBarRed, 1},   // half a percent rounds up
    };
    const tRect cell{0, 0, 200, 20};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.correct);
        const tScoreBar bar = LayoutScoreBar({c.correct, c.questions, 80, 50, true, c.fraction}, cell, false,
                                             FixedWidth, 12);
        EXPECT_TRUE(bar.filled);
        EXPECT_EQ(bar.colour, c.colour);
        EXPECT_EQ(bar.percent, c.percent);
        // The first 50 pixels hold the text, and 3 are left free at the right edge: 200 - 3 = 197.
        EXPECT_EQ(bar.frame.left, 50);
        EXPECT_EQ(bar.frame.right, 197);
        // The fill is a whole-number share of the inside, less one pixel at either end.
        EXPECT_EQ(bar.fill.Width(), c.percent * (bar.inside.Width() - 2) / 100);
    }
    const tScoreBar fraction = LayoutScoreBar({3, 4, 80, 50, true, true}, cell, false, FixedWidth, 12);
    EXPECT_EQ(fraction.text, "3/4");
    // The fraction is aligned by its slash so that the numbers line up from row to row: half of
    // the 50 pixel text area plus 1 is 26.
    EXPECT_EQ(fraction.textX + FixedWidth("3/"), 26);   // the "/" ends at w div 2 + 1

    // A width of 79 leaves 29 pixels beside the text area, one too few for a bar; 80 leaves
    // exactly 30.
    EXPECT_FALSE(LayoutScoreBar({1, 2, 80, 50, true, true}, {0, 0, 79, 20}, false, FixedWidth, 12).barShown);
    EXPECT_TRUE(LayoutScoreBar({1, 2, 80, 50, true, true}, {0, 0, 80, 20}, false, FixedWidth, 12).barShown);
    const tScoreBar none = LayoutScoreBar({0, 0, 80, 50, false, true}, cell, false, FixedWidth, 12);
    EXPECT_TRUE(none.barShown);
    EXPECT_FALSE(none.filled);
    EXPECT_TRUE(none.text.empty());
    // Without a text the bar takes over its area and starts at the 3 pixel margin.
    EXPECT_EQ(none.frame.left, 3);
    // The upper mark is tested first and includes its own value, so 0 against a mark of 0 is
    // green.
    EXPECT_EQ(BarColour(0, 0, 0), kBarGreen);
}

}  // namespace

namespace {

class CollectResultsTest : public UserStoreFixture {};

TEST_F(CollectResultsTest, TheCurrentUsersRunningResultJoinsItsExercise)
{
    LangTexts::ScopedLangTexts texts;
    DataAxs::ScopedResultFilterToday today(46002.0);
    auto user = tUserInfo::CreateWithDetails(true);
    user->username = "ANNA";
    tUserInfo* anna = store.AddUser(std::move(user));
    ASSERT_TRUE(anna->Save());
    tResultInfo stored;
    // The stored result is found by its user id, so it has to carry the one the store gave to
    // anna.
    DataAxs::SetResultUserId(stored.Header, anna->userID);
    stored.Header.ExerciseType = 2;
    stored.Header.StartTime = 46001.5;
    stored.Header.Asked = 4;
    ASSERT_TRUE(tResultFileList::AppendToFile(stored));
    tTemporarlyResults running;
    // The running result is kept under its exercise number; one question or more makes it count.
    running.GetResult(2)->Header.ExerciseType = 2;
    running.GetResult(2)->Header.Asked = 3;

    struct Case {
        const char* name;
        bool current;
        int exercise;
        int rows;
    };
    const Case cases[] = {
        {"own, one exercise", true, 2, 2},
        {"own, all exercises", true, 0, 2},   // the running result is listed with all exercises too
        {"another user", false, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tResultFileList files;
        tResultFilterList filtered(true);
        filtered.Filter().SetPeriod(5);
        filtered.Filter().ExerciseType = static_cast<std::uint8_t>(c.exercise);
        tUserInfo other;
        other.userID = 999;
        // The third argument is the user at work, the fourth the one whose results are shown. The
        // running result joins when they are the same. User 999 has nothing stored, so the 1 there
        // is the row an empty grid keeps.
        EXPECT_EQ(UserRslt::CollectResults(files, filtered, anna, c.current ? anna : &other, c.exercise, running),
                  c.rows);
    }
    // No user: no results, still one row.
    tResultFileList files;
    tResultFilterList filtered(true);
    EXPECT_EQ(UserRslt::CollectResults(files, filtered, nullptr, nullptr, 2, running), 1);
    EXPECT_EQ(filtered.Count(), 0);
    // A running result without a question stays out.
    running.GetResult(2)->Header.Asked = 0;
    tResultFilterList again(true);
    again.Filter().SetPeriod(5);
    // The stored result alone makes the one row.
    EXPECT_EQ(UserRslt::CollectResults(files, again, anna, anna, 2, running), 1);
}

// The status bar counts the running results with the stored ones, by the
// rules of the statistics: the own exercise's record and the all-areas one.
TEST_F(CollectResultsTest, TheStatusBarCountsTheRunningResults)
{
    LangTexts::ScopedLangTexts texts;
    DataAxs::ScopedResultFilterToday today(46002.0);
    auto user = tUserInfo::CreateWithDetails(true);
    user->username = "ANNA";
    tUserInfo* anna = store.AddUser(std::move(user));
    ASSERT_TRUE(anna->Save());
    tResultInfo stored;
    DataAxs::SetResultUserId(stored.Header, anna->userID);
    stored.Header.ExerciseType = 2;
    stored.Header.StartTime = 46001.5;
    stored.Header.Asked = 4;
    stored.Header.Score = 2;
    ASSERT_TRUE(tResultFileList::AppendToFile(stored));
    ResultFilter().SetPeriod(5);
    store.LoadUserResults(anna, true);
    tResultFileList files;
    ASSERT_TRUE(files.LoadUser(anna->userID));

    // Nothing running: the user's statistics as they are.
    const tResultSummarySlot plain = UserRslt::StatusFigures(*anna, files, {}, 2);
    EXPECT_EQ(plain.Score, 2);
    EXPECT_EQ(plain.Asked, 4);

    tTemporarlyResults running;
    tResultInfo& interval = *running.GetResult(2);
    interval.Header.ExerciseType = 2;
    interval.Header.Asked = 3;
    interval.Header.Score = 3;
    tResultInfo& melody = *running.GetResult(6);
    melody.Header.ExerciseType = 6;
    melody.Header.Asked = 5;
    melody.Header.Score = 40;
    const auto now = UserRslt::RunningResults(running);
    // Results 2 and 6 have questions; the others of the set are left out.
    ASSERT_EQ(now.size(), 2u);
    const tResultSummarySlot own = UserRslt::StatusFigures(*anna, files, now, 2);
    EXPECT_TRUE(own.CountMode);
    // Counts are added up, stored and running: 2 + 3 correct of 4 + 3 questions.
    EXPECT_EQ(own.Score, 5);
    EXPECT_EQ(own.Asked, 7);
    const tResultSummarySlot scored = UserRslt::StatusFigures(*anna, files, now, 6);
    EXPECT_FALSE(scored.CountMode);
    // Exercise 6 has nothing stored, so its figure is the running percentage itself.
    EXPECT_EQ(scored.Score, 40);
    // All areas: a score result leaves the fraction form; 2/4 is 50, 3/3 is 100, with 40 gives 63.
    const tResultSummarySlot all = UserRslt::StatusFigures(*anna, files, now, 0);
    EXPECT_FALSE(all.CountMode);
    EXPECT_EQ(all.Asked, 12);
    // The average runs over the results and not over the questions: 190 / 3 gives 63, though the
    // 12 questions are spread 4, 3 and 5.
    EXPECT_EQ(all.Score, (50 + 100 + 40) / 3);
}

// The status bar's caption says "Score": in score form its text is the score.
TEST(ScoreBar, TheStatusBarTextIsTheScore)
{
    const tRect cell{0, 0, 300, 20};
    // The first value is a score of 40 percent and the second the 31 questions; the false says
    // that they do not form a fraction.
    tBarValues values{40, 31, 80, 50, true, false};
    EXPECT_EQ(LayoutScoreBar(values, cell, true, FixedWidth, 12).text, "31");   // a grid cell: the questions
    values.scoreText = true;
    const tScoreBar status = LayoutScoreBar(values, cell, true, FixedWidth, 12);
    EXPECT_EQ(status.text, "40%");
    EXPECT_EQ(status.percent, 40);
    values.fractionForm = true;
    values.correct = 25;
    // The fraction form goes first, even with scoreText still set.
    EXPECT_EQ(LayoutScoreBar(values, cell, true, FixedWidth, 12).text, "25/31");
    // Without questions the text is empty, so a status bar with no results does not show a score
    // of 0%.
    values = {0, 0, 80, 50, true, false, true};
    EXPECT_EQ(LayoutScoreBar(values, cell, true, FixedWidth, 12).text, "");
}

}  // namespace
