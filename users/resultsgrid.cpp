/*
 * Works out what a results grid shows and leaves the painting to its caller. CollectResults fills
 * the filtered list, BuildColumns chooses the column kinds for it, and CellContent then gives the
 * content for one result and one kind. BuildColumns has to run before answer-item cells are asked
 * for, because these are found through the ColumnMap it writes into each result. LayoutScoreBar
 * turns the values of a bar cell into rectangles, text positions and a colour. The table behind
 * ResultColumns lives as long as the program, so widths and flags stored in it carry over to the
 * next build.
 */
#include "users/resultsgrid.h"

#include <algorithm>

#include "core/datelocale.h"
#include "core/resultfilters.h"
#include "core/results.h"
#include "core/users.h"
#include "core/globaltexts.h"
#include "core/settingsaccess.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace UserRslt {

namespace {

// Display order of the kinds: 10 and 11 stand between course and lesson although the table keeps
// them at its end. 8 and 9 are missing because those entries hold switches, not columns.
constexpr int kBaseOrder[] = {0, 1, 2, 10, 11, 3, 4, 5, 6, 7};
constexpr int kMinBarWidth = 30;

// The index returned is the item's column number, so results with an equal item text share one
// column. New texts go to the end: with captions A and B, "B" gives 1 and "C" is appended as 2.
// Earlier indexes therefore stay valid while the list grows.
int FindOrAddItemCaption(std::vector<std::string>& captions, const std::string& text)
{
    const auto it = std::find(captions.begin(), captions.end(), text);
    if (it != captions.end())
        return static_cast<int>(it - captions.begin());
    captions.push_back(text);
    return static_cast<int>(captions.size()) - 1;
}

// The colour marks come from the result's own header, so two rows with equal scores can differ in
// colour. scoreText keeps its default of false, which makes the non-fraction form print the number
// of questions.
tCellContent Bar(int correct, int questions, const tResultInfo& result, bool drawText, bool fraction)
{
    tCellContent cell;
    cell.kind = tCellContent::tKind::Bar;
    cell.bar = {correct, questions, result.Header.UpgradeLevel, result.Header.DowngradeLevel, drawText, fraction};
    return cell;
}

tCellContent Text(std::string text, tAlign align)
{
    tCellContent cell;
    cell.kind = tCellContent::tKind::Text;
    cell.text = std::move(text);
    cell.align = align;
    return cell;
}

}  // namespace

// The position in the table is the column kind. Moving an entry would break kBaseOrder, the entry
// constants and the case numbers in CellContent.
tResultColumnTable DefaultResultColumns()
{
    return {{
        {4500, 150, true},   // date
        {4502, 150, true},   // time
        {16, 150, false},    // course
        {4506, 150, true},   // lesson
        {4507, 150, true},   // attempts
        {4504, 150, true},   // duration
        {4518, 150, true},   // answer time
        {4508, 150, true},   // total result
        {0, 0, false},       // details text switch
        {0, 150, false},     // details switch and detail width
        {4307, 50, true},    // module
        {5254, 50, true},    // activity
    }};
}

tResultColumnTable& ResultColumns()
{
    static tResultColumnTable table = DefaultResultColumns();
    return table;
}

bool HasDetailColumns(int exercise)
{
    return exercise == 1 || exercise == 2 || exercise == 7 || exercise == 8 || exercise == 10 || exercise == 12;
}

void ApplyResultsExercise(tResultColumnTable& table, int exercise)
{
    table[kActivityEntry].visible = exercise == 0;
}

bool IsFractionArea(int exercise)
{
    return exercise == 1 || exercise == 2 || exercise == 3 || exercise == 7 || exercise == 8 || exercise == 12;
}

// Numbers outside 0..14 get image 0, the same as exercise 0. The upper bound has to follow the
// length of the array.
int ExerciseIconIndex(int exercise)
{
    static constexpr int kIcons[] = {0, 7, 6, 5, 12, 11, 13, 8, 10, 14, 9, 15, 16, 59, 60};
    return exercise >= 0 && exercise <= 14 ? kIcons[exercise] : 0;
}

std::vector<int> BuildColumns(const tResultMemoryList& results, int exerciseFilter, const tResultColumnTable& table,
                              std::vector<std::string>& captions)
{
    std::vector<int> kinds;
    for (const int kind : kBaseOrder)
        if (table[static_cast<std::size_t>(kind)].visible)
            kinds.push_back(kind);
    // Without detail columns the function returns before it touches captions or any ColumnMap.
    // Their old contents do no harm, since the returned list then holds no item kinds.
    if (!table[kDetailsEntry].visible || !HasDetailColumns(exerciseFilter))
        return kinds;
    captions.clear();
    // One slot more than there are pairs, so that pair d is found at index d; slot 0 stays unused.
    // A pair gets a column as soon as one listed result has a question for it.
    std::array<bool, kResultItemPairs + 1> used{};
    for (int i = 0; i < results.Count(); ++i) {
        tResultInfo& result = *results.GetResult(i);
        for (int d = 1; d <= kResultItemPairs; ++d)
            if (result.Header.ItemCounts[static_cast<std::size_t>(d - 1)].Asked != 0)
                used[static_cast<std::size_t>(d)] = true;
        // Entry i of the map belongs to Items[i]. Without the clear, a second build would append
        // behind the old entries and the cells would be looked up under outdated column numbers.
        result.ColumnMap.clear();
        for (const tChordResultNameItem& item : result.Items)
            result.ColumnMap.push_back(static_cast<std::uint16_t>(FindOrAddItemCaption(captions, item.Name)));
    }
    // Pair 1 becomes kind 12 and pair 37 kind 48. Pairs are placed before answer items, so the
    // items are the first to be cut at kMaxColumns: with all 10 base columns and 37 pairs in use,
    // 85 places remain for them.
    for (int d = 1; d <= kResultItemPairs && kinds.size() < kMaxColumns; ++d)
        if (used[static_cast<std::size_t>(d)])
            kinds.push_back(d + 11);
    for (std::size_t i = 0; i < captions.size() && kinds.size() < kMaxColumns; ++i)
        kinds.push_back(kFirstItemKind + static_cast<int>(i));
    return kinds;
}

int CollectResults(tResultFileList& files, tResultFilterList& filtered, const tUserInfo* selected,
                   const tUserInfo* current, int exerciseFilter, tTemporarlyResults& running)
{
    const std::int32_t id = selected ? selected->userID : -1;
    // No user gives the id -1, and LoadUser is then called even if files already carries -1.
    if (files.UserId != id || id < 0)
        (void)files.LoadUser(id);
    filtered.AddFiltered(files);
    // Running results belong to the current user, so they are added only if the selected user has
    // the same userID; comparing ids also accepts two different objects for one user. An exercise
    // filter out of range adds none.
    if (selected && current && selected->userID == current->userID && exerciseFilter >= 0 &&
        exerciseFilter <= kExerciseCount)
        for (const tResultInfo* now : RunningResults(running))
            if (exerciseFilter == 0 || now->Header.ExerciseType == exerciseFilter)
                filtered.AddResult(std::make_shared<tResultInfo>(*now));
    // An empty list still returns 1. This is a number of grid rows; whether there are results has
    // to be read from filtered.Count().
    return std::max(filtered.Count(), 1);
}

// The list is in order of exercise area and holds pointers, not copies. They must not be used
// after the results in running are gone or replaced.
std::vector<const tResultInfo*> RunningResults(tTemporarlyResults& running)
{
    std::vector<const tResultInfo*> list;
    for (int area = 1; area <= kExerciseCount; ++area)
        if (const tResultInfo* now = running.GetResult(area); now && now->Header.Asked >= 1)
            list.push_back(now);
    return list;
}

tResultSummarySlot StatusFigures(const tUserInfo& user, const tResultFileList& files,
                                 const std::vector<const tResultInfo*>& running, int exerciseFilter)
{
    const auto slot = static_cast<std::size_t>(std::clamp(exerciseFilter, 0, kExerciseCount));
    // With nothing running, or with files holding another user's results, the figures stored with
    // the user are returned as they are.
    if (running.empty() || files.UserId != user.userID)
        return user.ResultSummary.Slots[slot];
    // As the store counts them: every attempt of the period and course
    // filter, in any exercise, with the running results added.
    tResultFilterList counted(true);
    // The exercise and attempts settings are widened after Assign, which would otherwise bring
    // back the grid's own choice. The wanted exercise is picked only at the end, through its slot.
    counted.Filter().Assign(ResultFilter());
    counted.Filter().ExerciseType = 0;
    counted.Filter().ShowAllAttempts = true;
    counted.AddFiltered(files);
    for (const tResultInfo* now : running)
        counted.AddResult(std::make_shared<tResultInfo>(*now));
    tResultSummary summary;
    DataAxs::ResetResultSummary(summary, true);
    AccumulateResultSummary(summary, counted);
    FinishResultSummary(summary);
    return summary.Slots[slot];
}

// Kinds 8 and 9 and everything outside the base kinds share the one detail width.
int ColumnWidth(int kind, const tResultColumnTable& table)
{
    if (kind >= 0 && kind < kBaseColumnKinds && kind != kDetailsTextEntry && kind != kDetailsEntry)
        return table[static_cast<std::size_t>(kind)].width;
    return table[kDetailsEntry].width;
}

// Entries 4 and 11 have no check mark here and keep their flags; ApplyResultsExercise sets entry
// 11.
void ApplyColumnChecks(const tColumnChecks& c, tResultColumnTable& table)
{
    table[0].visible = true;
    table[7].visible = true;
    table[1].visible = c.time;
    table[2].visible = c.tutor;
    table[10].visible = c.module;
    table[3].visible = c.levelName;
    table[5].visible = c.duration;
    table[6].visible = c.answerTime;
    const bool detailsText = c.details && c.detailsText;
    // The extra width is added or taken back only when the switch changes, so the old flag must be
    // compared before it is overwritten below. From 150 the width goes to 200 and back to 150;
    // repeated calls with equal checks leave it alone. Switching the details off also ends the
    // text and takes the 50 back.
    if (detailsText != table[kDetailsTextEntry].visible)
        table[kDetailsEntry].width += detailsText ? kDetailsTextExtra : -kDetailsTextExtra;
    table[kDetailsTextEntry].visible = detailsText;
    table[kDetailsEntry].visible = c.details;
}

// Relies on the base kinds standing before all detail kinds, as BuildColumns delivers them.
void StoreColumnWidths(const std::vector<int>& kinds, const std::vector<int>& widths, tResultColumnTable& table)
{
    const std::size_t n = std::min(kinds.size(), widths.size());
    std::size_t i = 0;
    for (; i < n && kinds[i] < kBaseColumnKinds; ++i)
        table[static_cast<std::size_t>(kinds[i])].width = widths[i];
    // The first detail width that differs from the stored one is taken as the resized column. With
    // 150 stored, the widths 150, 180, 150 make 180 the width of all.
    for (; i < n; ++i)
        if (widths[i] != table[kDetailsEntry].width) {
            table[kDetailsEntry].width = widths[i];
            break;
        }
}

std::string ColumnTitle(int kind, const tResultColumnTable& table, const std::vector<std::string>& captions,
                        const std::function<std::string(int)>& definitionName)
{
    // Item kinds are tested first because they would pass the definition test below as well.
    if (kind >= kFirstItemKind) {
        const auto index = static_cast<std::size_t>(kind - kFirstItemKind);
        return index < captions.size() ? captions[index] : std::string();
    }
    if (kind >= kFirstDefinitionKind)
        return definitionName ? definitionName(kind - 11) : std::string("?");
    if (kind >= 0 && kind < kBaseColumnKinds && table[static_cast<std::size_t>(kind)].captionId != 0)
        return LangText(table[static_cast<std::size_t>(kind)].captionId);
    return "Error";
}

tCellContent CellContent(const tResultInfo& result, int kind, bool detailsText, int cellWidth,
                         const std::function<int(std::string_view)>& textWidth)
{
    const tFileResultV6& h = result.Header;
    // A start time below 1.0 marks a result that is still running; texts replace its date and
    // time.
    const bool running = h.StartTime < 1.0;
    switch (kind) {
    case 0:
        return Text(running ? LangText(kTxtRunningDate) : DateLocale::DateToLocalText(h.StartTime), tAlign::Left);
    case 1:
        return Text(running ? LangText(kTxtRunningTime) : DateLocale::TimeToLocalText(h.StartTime), tAlign::Left);
    case 2:
        return Text(DataAxs::GetResultCourseTitle(h), tAlign::Left);
    case 3: {
        const std::string title = DataAxs::GetResultLessonTitle(h);
        const std::string text = result.HasLesson() ? SafeFormat("%d - \"%s\"", {int{h.LessonNumber}, title}) : title;
        if (!textWidth)
            return Text(text, tAlign::Left);
        return Text(DataAxs::ShortenTextToWidth(text, textWidth, cellWidth - 3, result.HasLesson()), tAlign::Left);
    }
    case 4:
        return result.Attempts > 0 ? Text(std::to_string(result.Attempts), tAlign::Centre) : tCellContent{};
    case 5:
        return Text(DataAxs::FormatDuration(h.TrainingTime), tAlign::Right);
    case 6:
        // No question, no average.
        return h.Asked > 0 ? Text(DataAxs::FormatSeconds(h.AnswerTime / h.Asked), tAlign::Right) : tCellContent{};
    case 7:
        return Bar(h.Score, h.Asked, result, true, IsFractionArea(h.ExerciseType));
    case 10:
        return h.LessonGroup >= 0 ? Text(std::to_string(h.LessonGroup + 1), tAlign::Centre) : tCellContent{};
    case 11: {
        tCellContent cell;
        cell.kind = tCellContent::tKind::IconText;
        cell.iconIndex = ExerciseIconIndex(h.ExerciseType);
        cell.text = h.ExerciseType <= 14 ? GlobalTexts::Tables().ExerciseNames[h.ExerciseType] : std::string();
        return cell;
    }
    default:
        break;
    }
    // Kind 12 reads ItemCounts[0]. A pair without questions leaves the cell empty instead of
    // showing a bar for 0.
    if (kind >= kFirstDefinitionKind && kind <= kLastDefinitionKind) {
        const tResultItemPair& pair = h.ItemCounts[static_cast<std::size_t>(kind - kFirstDefinitionKind)];
        return pair.Asked > 0 ? Bar(pair.Correct, pair.Asked, result, detailsText, true) : tCellContent{};
    }
    // Searches for the item that was mapped to this column. A result without such an item, or
    // without a map, gets an empty cell.
    if (kind >= kFirstItemKind) {
        for (std::size_t i = 0; i < result.Items.size() && i < result.ColumnMap.size(); ++i)
            if (result.ColumnMap[i] == kind - kFirstItemKind)
                return Bar(result.Items[i].Correct, result.Items[i].Asked, result, detailsText, true);
    }
    return {};
}

// Both marks belong to the better colour: with marks 80 and 60, 80 is green, 79 and 60 are orange
// and 59 is red.
std::uint32_t BarColour(int percent, int upperMark, int lowerMark)
{
    if (percent >= upperMark)
        return kBarGreen;
    if (percent < lowerMark)
        return kBarRed;
    return kBarOrange;
}

tScoreBar LayoutScoreBar(const tBarValues& v, const tRect& rect, bool wide,
                         const std::function<int(std::string_view)>& textWidth, int textHeight)
{
    tScoreBar bar;
    bar.textY = rect.top + (rect.Height() - textHeight) / 2;
    const int w = wide && v.fractionForm ? 70 : 50;
    int percent = 0;
    std::string text;
    // The text is placed so that its slash ends at a fixed x, 26 pixels from the left for w = 50.
    // The slashes of a column thus stand below each other, whatever the number of digits.
    if (v.fractionForm && v.questions > 0) {
        percent = DataAxs::RoundedPercent(v.correct, v.questions);
        text = std::to_string(v.correct) + "/" + std::to_string(v.questions);
        bar.textX = rect.left + w / 2 + 1 - textWidth(std::to_string(v.correct) + "/");
    } else {
        // Here correct already is a percentage and is not divided. With correct 85 and 20
        // questions the bar shows 85 and the text is "20", or "85%" with scoreText.
        percent = v.questions == 0 ? 100 : v.correct;
        text = v.scoreText ? (v.questions > 0 ? std::to_string(std::clamp(percent, 0, 100)) + "%" : std::string())
                           : std::to_string(v.questions);
        bar.textX = rect.left + w - 10 - textWidth(text);
    }
    bar.percent = std::clamp(percent, 0, 100);
    if (v.drawText)
        bar.text = text;
    const int barLeft = rect.left + (v.drawText ? w : 3);
    // With the text drawn and w = 50, a cell 79 pixels wide leaves 29 and gets the text only; 80
    // is enough for the bar.
    if (rect.right - barLeft < kMinBarWidth)
        return bar;
    bar.barShown = true;
    bar.frame = {barLeft, rect.top + 2, rect.right - 3, rect.bottom - 2};
    bar.inside = {bar.frame.left + 1, bar.frame.top + 1, bar.frame.right - 1, bar.frame.bottom - 1};
    if (v.questions == 0)
        return bar;
    bar.filled = true;
    const tRect area = {bar.inside.left + 1, bar.inside.top + 1, bar.inside.right - 1, bar.inside.bottom - 1};
    // Multiplying before dividing keeps the integer result from dropping to 0. A cell from 0 to
    // 150 with text has an area from 52 to 145, so 50 percent fills 46 of 93 pixels, up to 98.
    bar.fill = {area.left, area.top, area.left + bar.percent * area.Width() / 100, area.bottom};
    bar.colour = BarColour(bar.percent, v.upperMark, v.lowerMark);
    bar.percentText = std::to_string(bar.percent) + "%";
    return bar;
}

}  // namespace UserRslt
