/*
 * Builds CSV text in memory from users and their results, then writes it to a folder.
 * ExportUsersResults writes the user list first, then loads each user's results, turns them into
 * one text with a block per exercise, and picks a file name not yet used in this export. The first
 * failed write shows a message and ends the export, leaving the files already written in place.
 * CsvField does the quoting for headings and text cells alike.
 */
#include "users/reportcsv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/datelocale.h"
#include "core/dialoghelpers.h"
#include "core/results.h"
#include "core/settingsaccess.h"
#include "core/users.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace Report {

namespace {

// These ten columns must stay in step, in number and order, with the fields ResultLine writes
// first.
constexpr std::string_view kFixedHeading =
    "\"Date\",\"Time\",\"Exercise\",\"Duration\",\"Course\",\"Module\",\"LessonNumber\",\"LessonName\","
    "\"Questions\",\"CorrectPct\"";

// A spreadsheet reads plain text: the narrow and the no-break spaces the
// locale puts into times and dates become ordinary blanks.
std::string PlainText(std::string text)
{
    for (const std::string_view wide : {std::string_view("\xE2\x80\xAF"), std::string_view("\xC2\xA0")})
        for (std::size_t at = text.find(wide); at != std::string::npos; at = text.find(wide, at))
            text.replace(at, wide.size(), " ");
    return text;
}

// A duration is hours, minutes and seconds, never a time of day.
std::string DurationText(double days)
{
    // Rounding to whole seconds comes before the split, so no part can show 60. Negative durations
    // become 0. For example, 0.0625 days are 5400 seconds and give "1:30:00", and 1.5 days give
    // "36:00:00".
    const long long seconds = std::max(0LL, std::llround(days * 86400.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// folder + "/" + name, with one slash however the folder ends.
std::string InFolder(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path + "/" + name;
}

std::string Percent(int correct, int asked)
{
    // Integer division cuts the fraction off, so 2 of 3 gives "66%". With nothing asked the cell
    // stays empty, which also avoids dividing by zero.
    return asked > 0 ? std::to_string(correct * 100 / asked) + "%" : std::string();
}

bool Takes(const tResultInfo& r, int exercise, double from, double to)
{
    const double start = r.Header.StartTime;
    // Both limits count as whole days, the last one included: from 45000.7 to 45001.2 takes starts
    // from 45000.0 up to, but not including, 45002.0.
    return r.Header.ExerciseType == exercise && start >= std::trunc(from) && start < std::trunc(to) + 1;
}

int ItemColumnIndex(std::vector<std::string>& columns, const std::string& text)
{
    const auto it = std::find(columns.begin(), columns.end(), text);
    if (it != columns.end())
        return static_cast<int>(it - columns.begin());
    columns.push_back(text);
    return static_cast<int>(columns.size()) - 1;
}

// Writes the fixed fields, then the definition columns, then one cell per name in columns. The
// caller must pass the same definitions and columns it used for the heading, or the cells shift
// against their titles.
std::string ResultLine(const tResultInfo& r, int exercise, int definitions, const std::vector<std::string>& columns,
                       const tCsvNames& names)
{
    const tFileResultV6& h = r.Header;
    std::string line = CsvField(PlainText(DateLocale::DateToLocalText(h.StartTime))) + "," +
                       CsvField(PlainText(DateLocale::TimeToLocalText(h.StartTime))) + "," +
                       CsvField(names.exercise ? names.exercise(exercise) : std::string(), false, true) + "," +
                       CsvField(DurationText(h.TrainingTime)) + "," +
                       CsvField(DataAxs::GetResultCourseTitle(h), false, true) + "," +
                       std::to_string(h.LessonGroup >= 0 ? h.LessonGroup + 1 : 0) + "," +
                       std::to_string(h.LessonNumber) + "," +
                       CsvField(DataAxs::GetResultLessonTitle(h), false, true) + "," + std::to_string(h.Asked) + ",";
    // In count mode Score is a number of right answers, so 18 of 24 becomes "75%"; otherwise it is
    // already a percentage and is written as it stands.
    line += DataAxs::IsCountModeArea(exercise) ? Percent(h.Score, h.Asked) : std::to_string(h.Score) + "%";
    for (int k = 0; k < definitions; ++k) {
        // The largest definition count is 37, so ItemCounts must have at least that many entries.
        const tResultItemPair& pair = h.ItemCounts[static_cast<std::size_t>(k)];
        line += "," + Percent(pair.Correct, pair.Asked);
    }
    // One cell per column, empty where this result lacks the item, keeps the rows aligned. The
    // cells need no quoting, as they hold only digits with a percent sign or the fixed text.
    std::vector<std::string> cells(columns.size());
    for (const tChordResultNameItem& item : r.Items) {
        const auto at = std::find(columns.begin(), columns.end(), item.Name);
        if (at != columns.end())
            cells[static_cast<std::size_t>(at - columns.begin())] =
                item.Asked == 0 ? std::string("Div error...") : Percent(item.Correct, item.Asked);
    }
    for (const std::string& cell : cells)
        line += "," + cell;
    return line;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only at this point, on a full disk for
    // instance, still shows in the stream state tested below.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

std::string CsvField(std::string_view text, bool quote, bool textField)
{
    std::string value(text);
    // A leading apostrophe makes a spreadsheet take the value as text instead of a formula: "=1+2"
    // becomes "'=1+2". Only text fields get it, so numbers and dates keep their form.
    if (textField && !value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos)
        value.insert(value.begin(), '\'');
    quote = quote || value.find_first_of(",\"\r\n") != std::string::npos;
    if (!quote)
        return value;
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// The heading and the rows both take their number of definition columns from here, which keeps
// them equal in width.
int DefinitionColumns(int exercise)
{
    switch (exercise) {
    case 1: return 28;
    case 2: return 37;
    case 7: return 26;
    case 8: return 31;
    case 12: return 37;
    default: return 0;
    }
}

std::string UsersCsv(const std::vector<tUserInfo*>& users, bool cloudActive, const tCsvNames& names)
{
    // A heading like the results files have, so a spreadsheet names the columns.
    std::string text = "\"UserName\",\"FullName\",\"Access\",\"Classes\"\n";
    for (const tUserInfo* user : users) {
        const std::string level = names.accessLevel ? names.accessLevel(user->GetEffectiveAccess()) : std::string();
        // ExportUsersResults chooses between cloud and local name in the same way for the file
        // names, so this column matches them.
        text += CsvField(cloudActive ? user->cloudUsername : user->username, false, true) + "," +
                CsvField(user->GetFullName(), true, true) + "," + CsvField(level, false, true) + "," +
                CsvField(user->ResultSummary.ClassNames, true, true) + "\n";
    }
    return text;
}

std::string ResultsCsv(const tResultMemoryList& results, std::uint16_t exerciseMask, double dateFrom, double dateTo,
                       const tCsvNames& names)
{
    std::string text;
    for (int e = 1; e <= 14; ++e) {
        // Bit e stands for exercise e and bit 0 is not used: a mask of 6 selects exercises 1 and
        // 2.
        if ((exerciseMask >> e & 1) == 0)
            continue;
        std::vector<std::string> columns;
        bool any = false;
        // A first pass collects the item names of all matching results, because the heading has to
        // be complete before the first row. The second pass must use the same filter, or items
        // would lack a column.
        for (int i = 0; i < results.Count(); ++i) {
            const tResultInfo& r = *results.GetResult(i);
            if (!Takes(r, e, dateFrom, dateTo))
                continue;
            any = true;
            for (const tChordResultNameItem& item : r.Items)
                (void)ItemColumnIndex(columns, item.Name);
        }
        if (!any)
            continue;   // no results, no heading
        const int definitions = DefinitionColumns(e);
        std::string heading(kFixedHeading);
        for (int k = 0; k < definitions; ++k)
            heading += "," + CsvField(names.definition ? names.definition(e, k) : std::string(), true, true);
        for (const std::string& column : columns)
            heading += "," + CsvField(column, true, true);
        text += heading + "\n";
        for (int i = 0; i < results.Count(); ++i) {
            const tResultInfo& r = *results.GetResult(i);
            if (Takes(r, e, dateFrom, dateTo))
                text += ResultLine(r, e, definitions, columns, names) + "\n";
        }
    }
    return text;
}

std::string ResultsFileName(const std::string& userName, std::int32_t userId, std::vector<std::string>& used)
{
    std::string base = DataAxs::MakeSafeFileName(userName.empty() ? std::string("results") : userName, 120);
    // A bare name only: nothing that leads out of the folder.
    std::replace(base.begin(), base.end(), '/', '_');
    // For a name of dots alone the search returns npos, so erase clears the whole string and
    // "results" takes its place.
    base.erase(0, base.find_first_not_of('.'));   // no hidden name, no ".."
    if (base.empty())
        base = "results";
    std::string name = base + ".csv";
    // A second "anna" with ID 7 gets "anna-7.csv".
    if (std::find(used.begin(), used.end(), name) != used.end())
        name = base + "-" + std::to_string(userId) + ".csv";
    used.push_back(name);
    return name;
}

bool ExportUsersResults(const tCsvExport& job, std::string& listing)
{
    listing.clear();
    const std::string usersPath = InFolder(job.folder, "Users.csv");
    if (!WriteFile(usersPath, UsersCsv(job.users, job.cloudActive, job.names))) {
        DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtUsersCsvFailed), {usersPath}), "");
        return false;
    }
    listing += "\r\nUsers.csv";
    // The user list is already on disk and in the listing when an empty mask ends the export with
    // false.
    if (job.exerciseMask == 0) {
        DialogHelpers::ShowInfoMessage(LangText(kTxtNoExercise), "");
        return false;
    }
    // The list starts with the name just written, so a user called "Users" does not overwrite it.
    std::vector<std::string> used = {"Users.csv"};
    for (const tUserInfo* user : job.users) {
        tResultFileList results;
        if (job.loadResults)
            (void)job.loadResults(user->userID, results);
        const std::string name = ResultsFileName(job.cloudActive ? user->cloudUsername : user->username,
                                                 user->userID, used);
        const std::string path = InFolder(job.folder, name);
        // A user with no matching results still gets a file, with nothing in it.
        if (!WriteFile(path, ResultsCsv(results, job.exerciseMask, job.dateFrom, job.dateTo, job.names))) {
            DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtResultsCsvFailed), {path}), "");
            return false;
        }
        listing += " " + name;
    }
    return true;
}

}  // namespace Report
