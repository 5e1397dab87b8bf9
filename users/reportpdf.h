#pragma once

// The PDF result report as a layout: text, rectangle and image items in
// millimetres on numbered pages, with its measures (millimetres to points,
// a label text cut to its width). Plain C++; a painter back end
// (users/ui/reportwriter.h) writes the file. Main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class tResultMemoryList;

namespace Report {

// round(mm * 72 / 25.4), halves to even.
int MmToPoints(double mm);
// The text, or its first characters + "..." (+ a closing quote when quoted),
// cut at characters until its width in points at the label's size fits
// MmToPoints(widthMm); at least "..." remains.
std::string FitTextToWidth(std::string_view text, const std::function<int(std::string_view)>& widthPoints,
                           int widthMm, bool quoted);

enum class tItemKind { Text, Rect, Image };
enum class tAlign { Left, Center, Right };

// One item of a page, relative to the page's margin.
struct tReportItem {
    tItemKind kind = tItemKind::Text;
    double left = 0, top = 0, width = 0, height = 0;   // mm
    std::string text;
    int fontSize = 0;
    bool bold = false;
    std::uint32_t color = 0;   // 0xRRGGBB: text, or the fill of a rectangle
    tAlign align = tAlign::Left;
};

struct tReportPage {
    std::vector<tReportItem> items;
};

struct tReportLayout {
    int pageWidthMm = 210;
    int pageHeightMm = 297;
    int marginMm = 10;
    std::vector<tReportPage> pages;
    double earliestDate = 0;   // the first result date met (today when none)
    std::string title;         // the document's title for PDF viewers
};

// One user of the report.
struct tReportUserInput {
    std::string name;         // last name first
    std::string classNames;   // joined; empty for none
    std::int32_t userId = -1;
};

struct tReportInput {
    std::map<std::string, std::string> labels;   // the dialog's ReportLabels
    std::vector<tReportUserInput> users;
    std::vector<int> exercises;
    double dateFrom = 0;
    double dateTo = 0;
    bool showAllAttempts = false;
    bool landscape = false;
    bool bands = false;            // CheckBoxLines
    bool classGrouping = false;    // RadioButton_Class checked
    std::string classCaption;      // RadioButton_Class' caption
    int courseType = 0;
    std::string courseName;
    double today = 0;
    double now = 0;
    // The user's stored results.
    std::function<bool(std::int32_t userId, tResultMemoryList& into)> loadResults;
    // The width in points of a text at a font size (the back end's fonts).
    std::function<int(std::string_view text, int fontSize)> textWidth;
};

// Header, then per user a name line and column headings and per exercise a
// block of rows with its totals; a user heading never starts below H - 20,
// rows past H - 10 go on on a new page.
tReportLayout BuildReportPages(const tReportInput& input);

}  // namespace Report
