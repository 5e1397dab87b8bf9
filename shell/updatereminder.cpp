/*
 * Compares the program file's age with a limit and, past it, lets a tip question decide whether
 * the update page opens.
 */
#include "shell/updatereminder.h"

#include <sys/stat.h>

#include "shell/tips.h"
#include "users/updatecheck.h"

namespace UpdateReminder {

int ProgramFileAgeDays(const std::string& programFile, std::time_t now)
{
    struct stat info {};
    if (::stat(programFile.c_str(), &info) != 0)
        return -1;
    const double seconds = std::difftime(now, info.st_mtime);
    return static_cast<int>(seconds / 86400.0);
}

void AutoUpdateCheck(bool firstRunOfThisBuild, const std::string& programFile, std::time_t now)
{
    if (firstRunOfThisBuild)
        return;
    // An age of 120.9 days counts as 120 and stays silent; an unreadable file's -1 fails the same
    // test.
    if (ProgramFileAgeDays(programFile, now) > kMaxAgeDays && Tips::ShowTip(kTipOldProgram, true, false))
        OpenUpdatePage();
}

void OpenUpdatePage()
{
    CheckForUpdate::OpenUpdatePage();
}

}  // namespace UpdateReminder
