#pragma once

// The result CSV export: "Users.csv" and one results file per user with a
// block per chosen exercise, written as RFC 4180 text (fields with a comma,
// quote, CR or LF quoted, quotes doubled) whose text fields never start a
// spreadsheet formula. Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class tResultMemoryList;
class tUserInfo;

namespace Report {

inline constexpr int kTxtNoExercise = 9801;
inline constexpr int kTxtUsersCsvFailed = 9802;      // "%s" = the file
inline constexpr int kTxtResultsCsvFailed = 9803;    // "%s" = the file

// One field: quoted when quote is set or the text needs it. A text field
// starting with = + - @, tab or CR gets a leading "'" first.
std::string CsvField(std::string_view text, bool quote = false, bool textField = false);
// Per-definition columns of the exercise (28, 37, 26, 31, 0, 37 for 1, 2, 7, 8, 10, 12).
int DefinitionColumns(int exercise);

// What the export needs besides the results: definition names and the
// access-level names.
struct tCsvNames {
    std::function<std::string(int exercise, int index)> definition;   // index from 0
    std::function<std::string(int level)> accessLevel;
    std::function<std::string(int exercise)> exercise;
};

// Users.csv: user name (cloud name with cloud sync), full name, access
// level, class names; no heading.
std::string UsersCsv(const std::vector<tUserInfo*>& users, bool cloudActive, const tCsvNames& names);
// One user's results file: a block per exercise of the mask (bit e) that has
// results from the day of dateFrom to the end of the day of dateTo.
std::string ResultsCsv(const tResultMemoryList& results, std::uint16_t exerciseMask, double dateFrom, double dateTo,
                       const tCsvNames& names);
// The name of a user's results file: safe and bare; a name already used in
// this export gets "-<user ID>" before ".csv".
std::string ResultsFileName(const std::string& userName, std::int32_t userId, std::vector<std::string>& used);

// The export: false after a failure, which is reported. listing receives
// the written files as the final message shows them.
struct tCsvExport {
    std::vector<tUserInfo*> users;
    std::uint16_t exerciseMask = 0;
    std::string folder;
    double dateFrom = 0;
    double dateTo = 0;
    bool cloudActive = false;
    tCsvNames names;
    // A user's stored results (the store's file list in the program).
    std::function<bool(std::int32_t userId, tResultMemoryList& into)> loadResults;
};
bool ExportUsersResults(const tCsvExport& job, std::string& listing);

}  // namespace Report
