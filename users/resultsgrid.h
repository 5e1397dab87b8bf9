#pragma once

// The rules of the results grid (tUserResult): the table of base columns,
// which columns a refresh shows, what each cell holds, and the geometry of
// the score bar that every results and users grid draws. users/ui/resultsgrid
// paints them. Main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/results.h"
#include "core/resultsummary.h"

class tResultMemoryList;
class tResultFilterList;
class tUserInfo;

namespace UserRslt {

inline constexpr int kBaseColumnKinds = 12;
inline constexpr int kMaxColumns = 132;
inline constexpr int kFirstDefinitionKind = 12;   // 12..48: definition pairs 1..37
inline constexpr int kLastDefinitionKind = 48;
inline constexpr int kFirstItemKind = 49;         // 49 and up: answer items
inline constexpr int kDetailsTextEntry = 8;       // its flag: score text in the detail columns
inline constexpr int kDetailsEntry = 9;           // its flag: detail columns; its width theirs
inline constexpr int kDetailsTextExtra = 50;

inline constexpr int kTxtRunningDate = 4513;
inline constexpr int kTxtRunningTime = 4515;

struct tResultColumn {
    int captionId;   // 0: no caption
    int width;
    bool visible;
};
using tResultColumnTable = std::array<tResultColumn, kBaseColumnKinds>;

// The defaults of the table; the kernel loads widths and flags over them.
tResultColumnTable DefaultResultColumns();
// The program-wide table.
tResultColumnTable& ResultColumns();

// True for the exercises whose results have detail columns (1, 2, 7, 8, 10, 12).
bool HasDetailColumns(int exercise);
inline constexpr int kActivityEntry = 11;
// The results of one exercise need no activity column: it is shown only for
// all exercises (0).
void ApplyResultsExercise(tResultColumnTable& table, int exercise);

// The kinds of the displayed columns in display order, at most kMaxColumns;
// rebuilds each result's ColumnMap and captions (the answer items' texts).
std::vector<int> BuildColumns(const tResultMemoryList& results, int exerciseFilter, const tResultColumnTable& table,
                              std::vector<std::string>& captions);
// Width of a displayed column of that kind.
int ColumnWidth(int kind, const tResultColumnTable& table);

// The check marks of the column actions go into the table: Date and Total
// result stay on; the detail width follows the details-text switch.
struct tColumnChecks {
    bool time, tutor, module, levelName, duration, answerTime, details, detailsText;
};
void ApplyColumnChecks(const tColumnChecks& checks, tResultColumnTable& table);
// Resizing one detail column resizes them all; base widths go into the table.
void StoreColumnWidths(const std::vector<int>& kinds, const std::vector<int>& widths, tResultColumnTable& table);

// RefreshResults' list: the selected user's results file (loaded unless
// files already holds it; no user: none), filtered, and for the current
// user the running results of the filtered exercise (of every exercise for
// 0) that have a question. Returns the rows the grid shows (at least one).
int CollectResults(tResultFileList& files, tResultFilterList& filtered, const tUserInfo* selected,
                   const tUserInfo* current, int exerciseFilter, tTemporarlyResults& running);
// The running results of the current user that have a question.
std::vector<const tResultInfo*> RunningResults(tTemporarlyResults& running);

// The status bar's figures for the exercise filter: the user's statistics,
// with the running results counted as the stored ones are when there are
// any (files holds the user's results).
tResultSummarySlot StatusFigures(const tUserInfo& user, const tResultFileList& files,
                                 const std::vector<const tResultInfo*>& running, int exerciseFilter);

// ---- cells ----

enum class tAlign { Left, Centre, Right };

// A score bar's values.
struct tBarValues {
    int correct = 0;
    int questions = 0;
    int upperMark = 0;
    int lowerMark = 0;
    bool drawText = true;
    bool fractionForm = true;
    // Score form: the text before the bar is the score, not the number of
    // questions (the status bar, whose caption says "Score").
    bool scoreText = false;
};

struct tCellContent {
    enum class tKind { Empty, Text, Bar, IconText } kind = tKind::Empty;
    std::string text;
    tAlign align = tAlign::Left;
    tBarValues bar;
    int iconIndex = 0;   // image of the exercise icon list
};

// The exercises whose total is a fraction (1, 2, 3, 7, 8, 12).
bool IsFractionArea(int exercise);
// Image index of the exercise's 16-pixel icon; exercises 0..14.
int ExerciseIconIndex(int exercise);
// Column title; definitionName gives the name of definition pair d (1..37).
std::string ColumnTitle(int kind, const tResultColumnTable& table, const std::vector<std::string>& captions,
                        const std::function<std::string(int)>& definitionName);
// A data cell. cellWidth and textWidth serve the lesson text, shortened at
// characters to the cell width less 3 pixels.
tCellContent CellContent(const tResultInfo& result, int kind, bool detailsText, int cellWidth,
                         const std::function<int(std::string_view)>& textWidth);

// ---- score bar geometry ----

struct tRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Colours as 0x00BBGGRR.
inline constexpr std::uint32_t kBarGreen = 0x4AD537;
inline constexpr std::uint32_t kBarRed = 0x0000FF;
inline constexpr std::uint32_t kBarOrange = 0x0C79FD;
inline constexpr std::uint32_t kBarFrame = 0x808080;

struct tScoreBar {
    std::string text;          // before the bar; empty when not drawn
    int textX = 0;
    int textY = 0;
    bool barShown = false;     // false when fewer than 30 pixels remain
    tRect frame;
    tRect inside;              // cleared with the brush
    bool filled = false;       // false for 0 questions
    int percent = 0;           // 0..100
    tRect fill;
    std::uint32_t colour = kBarGreen;
    std::string percentText;
};

// Geometry of UserRslt.DrawScoreBar in rect; textWidth and textHeight of the
// font ("H" for the height).
tScoreBar LayoutScoreBar(const tBarValues& values, const tRect& rect, bool wide,
                         const std::function<int(std::string_view)>& textWidth, int textHeight);
std::uint32_t BarColour(int percent, int upperMark, int lowerMark);

}  // namespace UserRslt
