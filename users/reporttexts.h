#pragma once

// Language texts of the report dialog and the PDF report.

#include <string>

namespace Report {

// A caption followed by one colon: the loaded language table already ends
// some of these texts (6006, 6008) with one.
inline std::string WithColon(std::string text)
{
    if (text.empty() || text.back() != ':')
        text += ':';
    return text;
}

inline constexpr int kTxtReportTitle = 6000;
inline constexpr int kTxtUsersGroup = 6001;
inline constexpr int kTxtHeaderUsers = 4541;     // the header's users line
// The user-list button has its own text: 4544 is a question of the shell.
inline constexpr int kTxtUserGroupRadio = 9805;
inline constexpr int kTxtExercisesGroup = 42;
// 6010 names the mixed exercise area; the box says what it does.
inline constexpr int kTxtAllExercisesBox = 9807;
inline constexpr int kTxtResultsGroup = 6012;
inline constexpr int kTxtCourses = 4542;         // also the header's course line
inline constexpr int kTxtPeriod = 4543;
inline constexpr int kTxtFrom = 50;
inline constexpr int kTxtTo = 59;
inline constexpr int kTxtOptionsGroup = 4551;
inline constexpr int kTxtLandscape = 4552;
inline constexpr int kTxtBands = 4553;
// 22 is the main window's user properties command.
inline constexpr int kTxtPrint = 9816;
inline constexpr int kTxtExportCaption = 6060;
inline constexpr int kTxtDestination = 6064;
inline constexpr int kTxtExportFolder = 6066;
inline constexpr int kTxtExported = 6068;
inline constexpr int kTxtPrintedOn = 4540;
inline constexpr int kTxtAllAttempts = 4535;
inline constexpr int kTxtBestAttempts = 4533;
// 230 is the exercises' "correct" feedback.
inline constexpr int kTxtCorrect = 9824;
inline constexpr int kTxtQuestions = 240;
inline constexpr int kTxtResultCount = 4545;     // "%d" = results of the block
inline constexpr int kTxtSingleUser = 6008;      // followed by ":"
inline constexpr int kTxtPdfFailed = 9828;       // "%s" = the file
inline constexpr int kTxtPdfNotShown = 9201;     // "%s" = the file written

}  // namespace Report
