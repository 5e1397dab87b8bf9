#pragma once

// The reminder that the program file is old, and the update page it offers.
// Main thread.

#include <ctime>
#include <string>

namespace UpdateReminder {

inline constexpr int kTipOldProgram = 11;
inline constexpr int kMaxAgeDays = 120;

// Whole days from the file's modification time to now, the fraction cut
// off; -1 when the file cannot be read.
int ProgramFileAgeDays(const std::string& programFile, std::time_t now);
// Nothing on the first run of this build; otherwise, for a file older than
// 120 days, tip 11 asks whether to open the update page.
void AutoUpdateCheck(bool firstRunOfThisBuild, const std::string& programFile, std::time_t now);
// The update page for this build and language, in the browser.
void OpenUpdatePage();

}  // namespace UpdateReminder
