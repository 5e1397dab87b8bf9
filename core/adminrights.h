#pragma once

// The administrator right (polkit), the login name of the current system
// user, and the program-wide edition that follows the logged-in user's
// rights. Main thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace AdminRights {

// The program's own polkit action. Its policy file must be installed in
// /usr/share/polkit-1/actions/; without it polkit refuses the right.
inline constexpr const char* kCreateAdminAction = "example.cantorix.studio.create-administrator";

// What polkit answered when asked for the right.
enum class tAdminAnswer {
    Granted,
    Refused,        // refused or dismissed: the person was asked, or the rule says no
    NotInstalled,   // pkcheck cannot be started
    NotRunning,     // polkit cannot be reached (its service or the system bus is not running)
    NoAgent,        // a password is needed and no authentication agent runs to ask for it
    CheckFailed,    // polkit could not check the right (the program's policy file is missing, say)
};

// Asks polkit (pkcheck, through the command runner, with the system's
// authentication dialog) whether the current person may create an
// administrator user.
tAdminAnswer AskAdminRight();
// True only when AskAdminRight grants it.
bool RequestAdminRight();

// The process as pkcheck wants it, "pid,start-time,uid", which cannot be
// confused with a later process of the same number; empty when /proc
// cannot be read.
std::string ProcessSubject();

// The current user's short account name (fullName false) or full name from
// the password database. False, with an empty name, when there is none.
bool GetLoginUserName(std::string& name, bool fullName);
// The full name of a GECOS field: the text before the first comma, with
// "&" standing for the login name with a capital first letter.
std::string FullNameFromGecos(std::string_view gecos, std::string_view login);

}  // namespace AdminRights

// The edition shown in the About window. 0 from start-up until a user logs
// in; the shell updates it whenever it applies the logged-in user's rights.
namespace Editions {

std::uint8_t Edition();
void SetEdition(std::uint8_t edition);
// 1 for the student levels 1 and 5, 2 for the teacher and administrator
// levels 2 and 3; any other level leaves the edition as it is.
void ApplyAccessLevel(int accessLevel);

// 0 "Cantorix", 1 "Cantorix Studio", 2 "Cantorix Mentor"; others as 0.
std::string_view EditionName(std::uint8_t edition);
// The one-letter code of the version label: editions 0 and 1 share one,
// 2, 3 and 4 have one each; '?' beyond.
char EditionLetter(std::uint8_t edition);

}  // namespace Editions
