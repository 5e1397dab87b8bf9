/*
 * Checks how the report is laid out in pages without drawing anything. The measure tests cover the
 * conversion from millimetres to points and the shortening of names. The layout tests hand a
 * report input to BuildReportPages and search the returned pages for items by text, position, size
 * and colour. The fixture supplies the two callbacks the layout needs: a text width of 5 points
 * per byte and a loader that reads results from a map by user id. Positions are in millimetres
 * inside margins that take 20 off both page sides.
 */
#include "users/reportpdf.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globaltexts.h"
#include "core/resultfilters.h"
#include "core/results.h"
#include "platform/langtexts.h"
#include "users/reporttexts.h"

namespace {

// Every character 5 points wide, whatever its byte count.
int Width(std::string_view text)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so "Ä" with its two
    // bytes counts once and is 5 points wide.
    int chars = 0;
    for (const char c : text)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return chars * 5;
}

TEST(ReportMeasures, MillimetresToPointsRound)
{
    struct Case {
        double mm;
        int points;
    };
    // Points are mm * 72 / 25.4, rounded to the nearest: 297 mm is 841.9 and gives 842, 10 mm is
    // 28.3 and gives 28. Negative values round alike.
    const Case cases[] = {{0, 0}, {25.4, 72}, {210, 595}, {297, 842}, {10, 28}, {-10, -28}, {1000, 2835}};
    for (const auto& c : cases)
        EXPECT_EQ(Report::MmToPoints(c.mm), c.points) << c.mm;
}

TEST(ReportMeasures, LongNamesEndInDotsAtACharacter)
{
    // 33 mm = 94 points = 18 characters.
    EXPECT_EQ(Report::FitTextToWidth("Short name", Width, 33, false), "Short name");
    const std::string cut = Report::FitTextToWidth("Ännchen Müller-Lüdenscheidt", Width, 33, false);
    // 15 characters and three dots make 18. Cutting by bytes would come out shorter, since the
    // umlauts take two bytes each.
    EXPECT_EQ(cut, "Ännchen Müller-...");
    EXPECT_LE(Width(cut), Report::MmToPoints(33));
    // With the last argument true a closing quote follows the dots and counts in the width: 14 + 3
    // + 1 = 18 characters.
    EXPECT_EQ(Report::FitTextToWidth("Thirds and sixths of all kinds", Width, 33, true), "Thirds and six...\"");
    // A name that fits the column whole stays whole, up to the last point.
    const std::string lesson = "Cantorix course, lesson 3: Major and minor triads";   // 49 characters, 245 points
    EXPECT_EQ(Report::FitTextToWidth(lesson, Width, 87, false), lesson);                // 247 points
    // 244 points hold 48 characters, one too few for the 49 of the name, so 45 of them and the
    // dots remain.
    EXPECT_EQ(Report::FitTextToWidth(lesson, Width, 86, false), lesson.substr(0, 45) + "...");   // 244 points
    // Nothing fits: the dots alone stay.
    EXPECT_EQ(Report::FitTextToWidth("abc", Width, 4, false), "...");
}

}  // namespace

namespace layout {

using Report::tItemKind;
using Report::tReportInput;
using Report::tReportItem;
using Report::tReportLayout;

tResultPtr Result(int exercise, double start, int score, int asked, double duration = 0)
{
    auto r = std::make_shared<tResultInfo>();
    r->Header.ExerciseType = static_cast<std::uint8_t>(exercise);
    r->Header.StartTime = start;
    r->Header.Score = static_cast<std::uint16_t>(score);
    r->Header.Asked = static_cast<std::uint16_t>(asked);
    r->Header.TrainingTime = duration;
    return r;
}

class ReportLayoutTest : public ::testing::Test {
protected:
    ReportLayoutTest()
    {
        texts.Texts().Set(Report::kTxtResultCount, "%d results");
        texts.Texts().Set(Report::kTxtCorrect, "Correct");
        texts.Texts().Set(Report::kTxtQuestions, "Questions");
        in.labels["QRLabel_HeaderTitle"] = "Results report";
        // The labels are texts, so this switch is the word FALSE and not a bool.
        in.labels["QRlabel_ExTitleHeaderEnabled"] = "FALSE";
        in.dateFrom = 1;
        in.dateTo = 46000;
        in.today = 46000;
        // Counts bytes, which equals characters for the ASCII texts of these tests.
        in.textWidth = [](std::string_view text, int) { return static_cast<int>(text.size()) * 5; };
        in.loadResults = [this](std::int32_t id, tResultMemoryList& into) {
            // Looking up an id without results creates an empty list, so such a user is loaded
            // successfully with nothing in it.
            for (const tResultPtr& r : results[id])
                into.AddResult(r);
            return true;
        };
    }
    // Texts of a page, in order.
    static std::vector<const tReportItem*> Find(const tReportLayout& l, std::size_t page, const std::string& text)
    {
        // The pointers lead into the layout passed in, so it has to live as long as they are used.
        // A page index past the end throws.
        std::vector<const tReportItem*> found;
        for (const tReportItem& item : l.pages.at(page).items)
            if (item.kind == tItemKind::Text && item.text == text)
                found.push_back(&item);
        return found;
    }

    LangTexts::ScopedLangTexts texts;
    GlobalTexts::ScopedGlobalTexts tables;
    DataAxs::ScopedResultFilterToday today{46000.0};
    tReportInput in;
    std::map<std::int32_t, std::vector<tResultPtr>> results;
};

TEST_F(ReportLayoutTest, PagesBreakBeforeHeadingsAndRows)
{
    // 60 rows of one user: rows past H - 10 (267 mm) continue on the next page.
    for (int i = 0; i < 60; ++i)
        results[1].push_back(Result(2, 45000 + i, 3, 4, 0.001));
    in.users = {{"First, User", "", 1}, {"Second, User", "", 2}};
    in.exercises = {2};
    // Showing all attempts also drops the attempts column, whose numbers could be mistaken for the
    // page numbers searched for below.
    in.showAllAttempts = true;
    const tReportLayout l = BuildReportPages(in);
    ASSERT_EQ(l.pages.size(), 2u);
    // The usable height is 277 mm: a row may start at 267 at the latest, a user heading, which
    // needs more room below it, at 257.
    const int H = 297 - 20;
    for (std::size_t p = 0; p < l.pages.size(); ++p) {
        EXPECT_EQ(Find(l, p, std::to_string(p + 1)).size(), 1u) << "page number";
        for (const tReportItem& item : l.pages[p].items) {
            // Rows are recognised by their small font and a percent sign, user headings by font
            // size 16.
            if (item.kind == tItemKind::Text && item.fontSize == 9 && item.text.find('%') != std::string::npos)
                EXPECT_LE(item.top, H - 10) << "row below the limit";
            if (item.kind == tItemKind::Text && item.fontSize == 16)
                EXPECT_LE(item.top, H - 20) << "user heading below the limit";
        }
    }
    // The second user's heading comes after the first user's rows, on page 2.
    EXPECT_EQ(Find(l, 1, "Second, User").size(), 1u);
    EXPECT_EQ(Find(l, 1, "180/240").size(), 1u);   // totals of 60 rows

    // 43 rows end the first user's block at 273 mm: the next heading starts a page.
    results[1].resize(43);
    const tReportLayout pushed = BuildReportPages(in);
    ASSERT_EQ(pushed.pages.size(), 2u);
    EXPECT_EQ(Find(pushed, 0, "129/172").size(), 1u);
    const auto second = Find(pushed, 1, "Second, User");
    ASSERT_EQ(second.size(), 1u);
    // The new page starts with the heading at the top, without a gap carried over from the page
    // before.
    EXPECT_EQ(second.front()->top, 0);
}

TEST_F(ReportLayoutTest, LandscapeMovesTheRightColumns)
{
    results[1] = {Result(2, 45000, 3, 4)};
    in.users = {{"User", "", 1}};
    in.exercises = {2};
    for (const bool landscape : {false, true}) {
        in.landscape = landscape;
        const tReportLayout l = BuildReportPages(in);
        EXPECT_EQ(l.pageWidthMm, landscape ? 297 : 210);
        EXPECT_EQ(l.pageHeightMm, landscape ? 210 : 297);
        // The right columns are placed from the right edge, so they move with W: 190 mm in
        // portrait, 277 in landscape.
        const int W = l.pageWidthMm - 20;
        const auto percent = Find(l, 0, "75%");
        ASSERT_EQ(percent.size(), 2u);   // row and totals
        EXPECT_EQ(percent.front()->left, W - 10);
        const auto count = Find(l, 0, "3/4");
        ASSERT_EQ(count.size(), 2u);   // row and totals
        EXPECT_EQ(count.front()->left, W - 30);
        EXPECT_EQ(count.back()->left, W - 30);
        const auto attempts = Find(l, 0, "1");
        ASSERT_FALSE(attempts.empty());   // attempts column while not all attempts are shown
        // The page number is a "1" as well, so the last match is taken for the column.
        EXPECT_EQ(attempts.back()->left, W - 60);
    }
}

TEST_F(ReportLayoutTest, OneExerciseHeaderBandsAndTotals)
{
    // Exercise 2 counted with 0 questions; exercise 4 a score exercise.
    results[1] = {Result(2, 45000, 0, 0), Result(2, 45001, 0, 0), Result(2, 45002, 0, 0),
                  Result(4, 45000, 80, 10), Result(4, 45001, 85, 10)};
    in.users = {{"User", "", 1}};
    in.exercises = {2, 4};
    in.bands = true;
    in.showAllAttempts = true;
    tReportLayout l = BuildReportPages(in);
    std::vector<double> bandTops;
    for (const tReportItem& item : l.pages[0].items)
        if (item.kind == tItemKind::Rect && item.color == 0xE0E0E0)
            bandTops.push_back(item.top);
    // Rows 0 and 2 of the first block, row 0 of the second: the pattern restarts.
    ASSERT_EQ(bandTops.size(), 3u);
    // Two rows of 5 mm, as every other row has a band.
    EXPECT_EQ(bandTops[1] - bandTops[0], 10);
    // Counted totals of rows without questions: 0/0 and no percent.
    ASSERT_EQ(Find(l, 0, "3 results").size(), 1u);
    const double totalsTop = Find(l, 0, "3 results").front()->top;
    int totalsTexts = 0;
    for (const tReportItem& item : l.pages[0].items)
        if (item.kind == tItemKind::Text && item.top == totalsTop) {
            ++totalsTexts;
            EXPECT_EQ(item.text.find('%'), std::string::npos) << item.text;
        }
    EXPECT_EQ(totalsTexts, 3);   // count, duration, 0/0
    // The rows print 0/0 too; the last one found is the total.
    EXPECT_EQ(Find(l, 0, "0/0").back()->top, totalsTop);
    EXPECT_EQ(Find(l, 0, "0/0").back()->left, 190 - 30);
    EXPECT_TRUE(Find(l, 0, "0%").empty());
    // Score totals: the questions and the integer average of the scores.
    EXPECT_EQ(Find(l, 0, "20").size(), 1u);
    EXPECT_EQ(Find(l, 0, "82%").size(), 1u);
    EXPECT_EQ(Find(l, 0, "3 results").size(), 1u);
    EXPECT_EQ(Find(l, 0, "3 results").front()->color, 0x808080u);

    // Exactly one exercise: its name stands in the header, no block title.
    GlobalTexts::Tables().ExerciseNames[2] = "Interval identification";
    in.labels["QRlabel_ExTitleHeaderEnabled"] = "TRUE";
    in.labels["QRlabel_ExTitleHeader"] = "Interval identification";
    in.exercises = {2};
    l = BuildReportPages(in);
    const auto titles = Find(l, 0, "Interval identification");
    // A single match proves that the block title is left out, since it would show the same text.
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.front()->fontSize, 16);
    EXPECT_EQ(titles.front()->top, 14);
}

TEST_F(ReportLayoutTest, LongLevelNamesEndInDotsAndClassLine)
{
    auto r = Result(8, 45000, 1, 2);
    DataAxs::SetResultLessonTitle(r->Header, std::string(70, 'x'));
    // The list shares the result objects, so the title of the second one can still be set through
    // it afterwards.
    results[1] = {r, Result(8, 45001, 1, 2)};
    DataAxs::SetResultLessonTitle(results[1][1]->Header, "Short");
    in.users = {{"User", "Choir", 1}};
    in.exercises = {8};
    in.classCaption = "Class:";
    const tReportLayout l = BuildReportPages(in);
    // 190 - 74 is 116 mm or 329 points. The 70 letters of the first title need 350 and must be
    // cut, while "Short" stays whole.
    const double width = 190 - 74;   // level column while attempts are shown
    bool cut = false;
    // The level column is picked out by its left edge at 34 mm and the row font.
    for (const tReportItem& item : l.pages[0].items)
        if (item.kind == tItemKind::Text && item.left == 34 && item.fontSize == 9) {
            EXPECT_EQ(item.width, width);
            EXPECT_LE(static_cast<int>(item.text.size()) * 5, Report::MmToPoints(width)) << item.text;
            cut = cut || item.text.ends_with("...");
        }
    EXPECT_TRUE(cut);
    EXPECT_EQ(Find(l, 0, "Short").size(), 1u);
    EXPECT_EQ(Find(l, 0, "Class: Choir").size(), 1u);
    // Grouped by class, the line with the class name under the user is dropped.
    in.classGrouping = true;
    EXPECT_TRUE(Find(BuildReportPages(in), 0, "Class: Choir").empty());
}

}  // namespace layout
