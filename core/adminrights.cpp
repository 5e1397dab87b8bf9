#include "core/adminrights.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/shellcmd.h"
#include "core/accountstore.h"

namespace AdminRights {
namespace {

// Field 22 of /proc/self/stat, counted after the command name, which is in
// parentheses and may itself hold blanks and parentheses.
std::string ProcessStartTime()
{
    std::ifstream in("/proc/self/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return {};
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // After ")" come field 3 (state) onwards; the start time is field 22.
    for (int i = 3; i <= 22; ++i) {
        if (!(fields >> field))
            return {};
    }
    for (const char c : field) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return field;
}

}  // namespace

std::string ProcessSubject()
{
    const std::string start = ProcessStartTime();
    if (start.empty())
        return {};
    return std::to_string(getpid()) + "," + start + "," + std::to_string(getuid());
}

tAdminAnswer AskAdminRight()
{
    const std::string subject = ProcessSubject();
    if (subject.empty())
        return tAdminAnswer::CheckFailed;
    const ShellCmd::RunResult result = ShellCmd::Runner().Run(
        {"pkcheck", "--action-id", kCreateAdminAction, "--process", subject, "--allow-user-interaction"});
    if (!result.started)
        return tAdminAnswer::NotInstalled;
    // pkcheck exits 0 only when the right is granted; 1 refused (or dismissed),
    // 2 a password is needed and no agent runs to ask for it, 3 dismissed in
    // older versions, 126 no connection to polkit, 127 polkit failed to check.
    switch (result.exitStatus) {
    case 0: return tAdminAnswer::Granted;
    case 1:
    case 3: return tAdminAnswer::Refused;
    case 2: return tAdminAnswer::NoAgent;
    case 126: return tAdminAnswer::NotRunning;
    default: return tAdminAnswer::CheckFailed;
    }
}

bool RequestAdminRight()
{
    if (AskAdminRight() != tAdminAnswer::Granted)
        return false;
    // The account an administrator of the computer vouched for confirms
    // the rights it writes into the shared profiles.
    if (AccountStore::Active())
        (void)AccountStore::CreateRightsKey();
    return true;
}

std::string FullNameFromGecos(std::string_view gecos, std::string_view login)
{
    const std::string_view field = gecos.substr(0, gecos.find(','));
    std::string name;
    for (const char c : field) {
        if (c != '&') {
            name += c;
            continue;
        }
        std::string capital(login);
        if (!capital.empty())
            capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
        name += capital;
    }
    return name;
}

bool GetLoginUserName(std::string& name, bool fullName)
{
    name.clear();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return false;
    const std::string login = found->pw_name ? found->pw_name : "";
    name = fullName ? FullNameFromGecos(found->pw_gecos ? found->pw_gecos : "", login) : login;
    return !name.empty();
}

}  // namespace AdminRights

namespace Editions {
namespace {

std::uint8_t g_edition = 0;   // main thread only

}  // namespace

std::uint8_t Edition()
{
    return g_edition;
}

void SetEdition(std::uint8_t edition)
{
    g_edition = edition;
}

void ApplyAccessLevel(int accessLevel)
{
    switch (accessLevel) {
    case 1:
    case 5: g_edition = 1; break;
    case 2:
    case 3: g_edition = 2; break;
    default: break;
    }
}

std::string_view EditionName(std::uint8_t edition)
{
    switch (edition) {
    case 1: return "Cantorix Studio";
    case 2: return "Cantorix Mentor";
    default: return "Cantorix";
    }
}

char EditionLetter(std::uint8_t edition)
{
    static constexpr char kLetters[] = {'S', 'S', 'M', 'P', 'E'};
    return edition < sizeof kLetters ? kLetters[edition] : '?';
}

}  // namespace Editions
