/*
 * Lays out the result report as positioned items on pages, without drawing anything itself. Build
 * opens the first page and adds the header, then each user's heading and exercise blocks run down
 * the page. The blocks share one vertical position, LineY, which each part moves on by the height
 * it used and which NewPage sets back to 0. Results are loaded per user, filtered per exercise and
 * summed while their rows are written. Text widths come from a callback of the caller, so cutting
 * and shrinking match the fonts that will draw them.
 */
#include "users/reportpdf.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/datelocale.h"
#include "core/globaltexts.h"
#include "core/resultfilters.h"
#include "core/results.h"
#include "core/settingsaccess.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "users/reporttexts.h"

namespace Report {

namespace {

// Byte offsets of each character start, and the end.
std::vector<std::size_t> CharacterStarts(std::string_view text)
{
    std::vector<std::size_t> starts;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a cut never splits a
    // character. "aé" takes three bytes and gives 0, 1, 3; an empty text gives just 0.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

}  // namespace

// 20 mm is 56.69 points and gives 57; 25.4 mm gives exactly 72.
int MmToPoints(double mm)
{
    // nearbyint follows the rounding mode, which is to-nearest-even by default.
    return static_cast<int>(std::nearbyint(mm * 72.0 / 25.4));
}

std::string FitTextToWidth(std::string_view text, const std::function<int(std::string_view)>& widthPoints,
                           int widthMm, bool quoted)
{
    const std::string quote = quoted ? "\"" : "";
    std::string s = std::string(text) + quote;
    const std::vector<std::size_t> starts = CharacterStarts(text);
    std::size_t n = starts.size() - 1;   // characters of the text
    // The label draws in points, as the text is measured: the text may use
    // the whole width.
    const int limit = MmToPoints(widthMm);
    // The dots and the quote are measured too, so the first cut can make the text wider before it
    // shrinks. With 5 points per character and a limit of 20, "abcdef" goes through "abcde..."
    // down to "a...", which is exactly 20 and stays. At n = 0 the loop ends even if the dots do
    // not fit.
    while (n > 0 && widthPoints(s) > limit) {
        --n;
        s = std::string(text.substr(0, starts[n])) + "..." + quote;
    }
    return s;
}

namespace {

// Builds one layout and is then used up, since Build moves the result out. It keeps only a
// reference to the input, which must live as long as the builder.
class tLayoutBuilder {
public:
    explicit tLayoutBuilder(const tReportInput& in) : m_in(in)
    {
        // A4 in either direction. W and H are what remains inside the margins: 190 by 277 mm
        // upright, 277 by 190 mm landscape.
        m_out.pageWidthMm = in.landscape ? 297 : 210;
        m_out.pageHeightMm = in.landscape ? 210 : 297;
        W = m_out.pageWidthMm - 2 * m_out.marginMm;
        H = m_out.pageHeightMm - 2 * m_out.marginMm;
    }

    tReportLayout Build();

private:
    // A missing label reads as empty, so callers need not fill in every key.
    std::string Label(const std::string& key) const
    {
        const auto it = m_in.labels.find(key);
        return it != m_in.labels.end() ? it->second : std::string();
    }
    // The largest size up to size at which text leaves a gap of a millimetre in its column.
    int FittingSize(const std::string& text, double widthMm, int size) const
    {
        if (!m_in.textWidth)
            return size;
        const int limit = MmToPoints(widthMm - 1);
        // Size 5 is the floor, even if the text is still too wide there. An 18 mm column allows 17
        // mm, which is 48 points.
        while (size > 5 && m_in.textWidth(text, size) > limit)
            --size;
        return size;
    }
    // Adds to the last page, so NewPage must have run before. The returned reference points into
    // the page's item vector and may dangle after the next item is added; use it at once, as the
    // result count line does for its color.
    tReportItem& Text(double left, double top, double width, double height, int size, std::string text,
                      tAlign align = tAlign::Left, bool bold = false)
    {
        tReportItem item;
        item.left = left;
        item.top = top;
        item.width = width;
        item.height = height;
        item.fontSize = size;
        item.text = std::move(text);
        item.align = align;
        item.bold = bold;
        m_out.pages.back().items.push_back(std::move(item));
        return m_out.pages.back().items.back();
    }
    void Rect(std::uint32_t color, double left, double top, double width, double height)
    {
        tReportItem item;
        item.kind = tItemKind::Rect;
        item.color = color;
        item.left = left;
        item.top = top;
        item.width = width;
        item.height = height;
        m_out.pages.back().items.push_back(std::move(item));
    }
    // The page is added before its number is written, so the count is already the number, starting
    // at 1. The header is not repeated: later pages start at the top.
    void NewPage()
    {
        LineY = 0;
        m_out.pages.emplace_back();
        Text(W - 10, H - 5, 10, 5, 10, std::to_string(m_out.pages.size()), tAlign::Right);
    }
    void Header();
    void UserBlock(const tReportUserInput& user);
    void ExerciseBlock(const tResultMemoryList& results, int exercise);

    const tReportInput& m_in;
    tReportLayout m_out;
    int W = 0;
    int H = 0;
    double LineY = 0;
};

tReportLayout tLayoutBuilder::Build()
{
    // Starts at today and is only ever lowered by the exercise blocks, so it stays today when no
    // result is found.
    m_out.earliestDate = m_in.today;
    m_out.title = Label("QRLabel_HeaderTitle");
    NewPage();
    Header();
    for (const tReportUserInput& user : m_in.users)
        UserBlock(user);
    return std::move(m_out);
}

void tLayoutBuilder::Header()
{
    // The image item carries only a place and a size; left and top stay 0, which puts it in the
    // upper left corner with the titles starting at 22 to its right.
    tReportItem logo;
    logo.kind = tItemKind::Image;
    logo.width = 20;
    logo.height = 20;
    m_out.pages.back().items.push_back(logo);
    Text(22, 5, W - 40, 10, 24, Label("QRLabel_HeaderTitle"), tAlign::Left, true);
    Text(W - 100, 0, 100, 5, 8,
         LangText(kTxtPrintedOn) + " " + DateLocale::DateToLocalText(m_in.today) + " " +
             DateLocale::TimeToLocalText(m_in.now),
         tAlign::Right);
    if (!Label("QRlabel_Users").empty())
        Text(W - 50, 5, 50, 5, 8, LangText(kTxtHeaderUsers) + " " + Label("QRlabel_Users"), tAlign::Right);
    Text(W - 50, 10, 50, 5, 8, Label("QRLabel_ResultSelection"), tAlign::Right);
    Text(W - 50, 15, 50, 5, 8, LangText(kTxtCourses) + " " + Label("QRLabel_TutorType"), tAlign::Right);
    if (Label("QRlabel_ExTitleHeaderEnabled") == "TRUE")
        Text(22, 14, W - 40, 10, 16, Label("QRlabel_ExTitleHeader"), tAlign::Left, true);
    Rect(0x000000, 0, 21, W, 1);
    LineY = 25;
}

// A user without matching results still gets the name line and the column headings, because only
// the exercise blocks drop out when they are empty.
void tLayoutBuilder::UserBlock(const tReportUserInput& user)
{
    if (LineY > H - 20)
        NewPage();
    Text(0, LineY, W / 2, 10, 16, user.name, tAlign::Left, true);
    Rect(0x000000, 0, LineY + 7, W, 0.2);
    if (!user.classNames.empty() && !m_in.classGrouping)
        Text(W / 2, LineY + 2, W / 2, 10, 11, m_in.classCaption + " " + user.classNames, tAlign::Right, true);
    tResultMemoryList results;
    if (m_in.loadResults)
        (void)m_in.loadResults(user.userId, results);
    const double head = LineY + 8;
    Text(2, head, 18, 4, 8, Label("QRLabel147"));
    Text(20, head, 14, 4, 8, Label("QRLabel148"));
    Text(34, head, W - 59, 4, 8, Label("QRLabel149"));
    if (!m_in.showAllAttempts)
        Text(W - 60, head, 15, 4, 8, Label("QRLabel_AttemptsHead"), tAlign::Center);
    Text(W - 45, head, 15, 4, 8, Label("QRLabel152"), tAlign::Right);
    Text(W - 30, head, 20, 4, 8, LangText(kTxtCorrect) + "/" + LangText(kTxtQuestions), tAlign::Center);
    // The headings start 8 mm below the name and are 4 mm high, so the first block begins 4 mm
    // below them.
    LineY += 16;
    for (const int e : m_in.exercises)
        ExerciseBlock(results, e);
    LineY += 5;
}

// Filters the user's results down to one exercise and writes a row for each, then a line of
// totals. Without a match it draws nothing, not even the exercise name.
void tLayoutBuilder::ExerciseBlock(const tResultMemoryList& results, int exercise)
{
    tResultFilterList filtered(true);
    tResultFilter& f = filtered.Filter();
    f.ExerciseType = static_cast<std::uint8_t>(exercise);
    f.CustomFrom = m_in.dateFrom;
    f.CustomTo = m_in.dateTo;
    f.SetPeriod(6);
    f.ShowAllAttempts = m_in.showAllAttempts;
    // Every type from 3 up means one named course, so a combo row such as 5 becomes type 3 and the
    // name alone picks the course.
    f.CourseType = static_cast<std::uint8_t>(std::clamp(m_in.courseType, 0, 3));
    f.CourseName = m_in.courseType >= 3 ? m_in.courseName : std::string();
    filtered.EarliestDay = m_in.today;
    filtered.AddFiltered(results);
    m_out.earliestDate = std::min(m_out.earliestDate, filtered.EarliestDay);
    const int n = filtered.Count();
    if (n == 0)
        return;
    // Decides how a score is read: counted exercises store the number of correct answers, the
    // others a percentage.
    const bool counted = DataAxs::IsCountModeArea(exercise);
    // The sums are wider than the single scores because the total is multiplied by 100 before it
    // is divided.
    long long sumCorrect = 0;
    long long sumAsked = 0;
    double sumDuration = 0;
    if (LineY > H - 20)
        NewPage();
    if (Label("QRlabel_ExTitleHeaderEnabled") != "TRUE") {
        const auto& names = GlobalTexts::Tables().ExerciseNames;
        Text(0, LineY, 10, 5, 11, exercise >= 1 && exercise <= 14 ? names[static_cast<std::size_t>(exercise)] : "",
             tAlign::Left, true);
        LineY += 5;
    }
    const double levelWidth = m_in.showAllAttempts ? W - 59 : W - 74;
    for (int j = 0; j < n; ++j) {
        const tResultInfo& r = *filtered.GetResult(j);
        const tFileResultV6& h = r.Header;
        sumCorrect += h.Score;
        sumAsked += h.Asked;
        sumDuration += h.TrainingTime;
        std::string level = r.HasLesson() ? SafeFormat(LangText(6014), {DataAxs::GetResultCourseTitle(h),
                                                                         static_cast<int>(h.LessonNumber),
                                                                         DataAxs::GetResultLessonTitle(h)})
                                          : DataAxs::GetResultLessonTitle(h);
        // The band starts 1 mm above the text and is as high as the row step, so it fills its row
        // exactly. It is added before the texts to come first in the item order. The result's
        // index picks the banded rows, so the pattern runs on across pages.
        if (m_in.bands && j % 2 == 0)
            Rect(0xE0E0E0, 0, LineY - 1, W, 5);
        // A long local date would run into the time: date and time shrink to their columns.
        const std::string date = DateLocale::DateToLocalText(h.StartTime);
        const std::string time = DateLocale::TimeToLocalText(h.StartTime);
        Text(2, LineY, 18, 5, FittingSize(date, 18, 9), date);
        Text(20, LineY, 14, 5, FittingSize(time, 14, 9), time);
        // Without a measuring callback the width counts as 0 and the text is never cut.
        const auto width = [this](std::string_view text) { return m_in.textWidth ? m_in.textWidth(text, 9) : 0; };
        Text(34, LineY, levelWidth, 5, 9, FitTextToWidth(level, width, static_cast<int>(levelWidth), false));
        if (!m_in.showAllAttempts)
            Text(W - 60, LineY, 15, 5, 9, std::to_string(r.Attempts), tAlign::Center);
        Text(W - 45, LineY, 15, 5, 9, DataAxs::FormatDuration(h.TrainingTime), tAlign::Right);
        std::string percent;
        std::string correct;
        if (counted) {
            correct = std::to_string(h.Score) + "/";
            // Avoids a division by zero; the row then shows its counts without a percentage. The
            // division cuts off decimals: 7 of 9 gives 77%.
            if (h.Asked > 0)
                percent = std::to_string(h.Score * 100 / h.Asked) + "%";
        } else {
            percent = std::to_string(h.Score) + "%";
        }
        Text(W - 30, LineY, 20, 5, 9, correct + std::to_string(h.Asked), tAlign::Center);
        if (!percent.empty())
            Text(W - 10, LineY, 10, 5, 9, percent, tAlign::Right);
        LineY += 5;
        // Checked after the last row as well, so the totals may open a new page. Upright, they
        // start at 267 mm at the latest and end where the page number begins, at 272.
        if (LineY > H - 10)
            NewPage();
    }
    Text(0, LineY, 40, 5, 9, SafeFormat(LangText(kTxtResultCount), {n})).color = 0x808080;
    Rect(0x000000, W - 45, LineY - 1, 45, 0.2);
    Text(W - 45, LineY, 15, 5, 9, DataAxs::FormatDuration(sumDuration), tAlign::Right);
    std::string total;
    std::string percent;
    if (counted) {
        total = std::to_string(sumCorrect) + "/" + std::to_string(sumAsked);
        // Weighted by questions: 1 of 2 and 9 of 10 give 10 of 12, so 83%, not the 70% that
        // averaging 50 and 90 would give.
        if (sumAsked > 0)
            percent = std::to_string(sumCorrect * 100 / sumAsked) + "%";
    } else {
        total = std::to_string(sumAsked);
        // Here every result weighs the same, however many questions it had: 80 and 85 give 82,
        // decimals cut off. The early return for an empty list keeps n above 0.
        percent = std::to_string(sumCorrect / n) + "%";
    }
    if (!percent.empty())
        Text(W - 10, LineY, 10, 5, 9, percent, tAlign::Right);
    Text(W - 30, LineY, 20, 5, 9, total, tAlign::Center);
    LineY += 2;
    LineY += 5;
}

}  // namespace

tReportLayout BuildReportPages(const tReportInput& input) { return tLayoutBuilder(input).Build(); }

}  // namespace Report
