#pragma once

// What the program asks of the operating system beyond files: versions, the
// millisecond clock, locale and preferred languages, home folders, handing a
// file or address to the desktop, printing and the HTTP proxy for an
// address. Main thread, except GetTickMs (any thread).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

extern std::int32_t ProgramVersionMajor;
extern std::int32_t ProgramVersionMinor;
extern std::int32_t ProgramBuild;

namespace OSCommon {

// Proxy values read by the HTTP clients (main thread).
extern bool UseSystemProxy;          // from common option 2 at start-up
extern std::string ProxyHost;        // empty: no proxy
extern std::int32_t ProxyPort;       // 8080 when none
extern std::string CloudProxyHost;   // found for CloudProxyUrl, kept for the run
extern std::int32_t CloudProxyPort;
// The online service's address whose proxy is cached; set by the cloud
// client whenever its address changes.
extern std::string CloudProxyUrl;

// Kernel version (uname release "6.1.0-18-amd64" gives 6, 1, 0). Always true.
bool GetOSVersion(int& major, int& minor, int& bugfix);
// "Linux" + major.minor.bugfix, e.g. "Linux6.1.0".
void GetOSVersionText(std::string& text);
bool IsOSVersionAtLeast(int major, int minor);
// Version numbers out of a release text; missing parts are 0.
void ParseVersionText(std::string_view release, int& major, int& minor, int& bugfix);
// Name and version of the distribution from os-release ("Debian GNU/Linux 12
// (bookworm)"); empty when unknown.
std::string GetDistributionName();

void GetProgramVersion(std::int32_t& major, std::int32_t& minor, std::int32_t& build);

// 31-bit milliseconds since the system started. Any thread.
std::uint32_t GetTickMs();
// The low 32 bits of Trunc(days x 864000 + 0.5), the 64-bit count of tenths
// of a second, wrapping (negative values in two's complement); 0 when not finite.
std::uint32_t DaysToDeciseconds(double days);

// The user's locale as "ll_CC" from LC_ALL, LC_MESSAGES or LANG (charset and
// modifier stripped); "en_UK" when none is set or it is "C"/"POSIX".
void GetAppleLocale(std::string& locale);
// The part after the first '_' up to the next '_' ("sr_Latn_RS" gives "Latn").
void CountryFromLocale(std::string_view locale, std::string& country);
// Language code of a POSIX locale: "de_DE.UTF-8" gives "de-DE", "zh_CN"
// "zh-Hans", "zh_TW" "zh-Hant"; empty for "", "C" and "POSIX".
std::string LocaleToLanguageCode(std::string_view locale);
// The user's languages in order of preference: LANGUAGE's entries, then the
// locale of LC_ALL, LC_MESSAGES or LANG; each as LocaleToLanguageCode gives
// it, without repeats.
std::vector<std::string> PreferredLanguageCodes();
// Full keyboard access preference; Linux desktops have none, so 0.
int GetKeyboardUIMode();

// The desktop ($XDG_DESKTOP_DIR, else ~/Desktop) and documents folders,
// ending in '/'.
void GetDesktopFolder(std::string& folder);
void GetDocumentsFolder(std::string& folder);

// Hand a file, folder or web address to the desktop without waiting for it;
// shown (may be empty) hears later on the main thread whether the opener
// started and showed it (exit status 0).
void OpenFile(const std::string& path, std::function<void(bool shown)> shown = {});
void OpenDocument(const std::string& target, std::function<void(bool shown)> shown = {});
// Prints with lpr fitted to the page. True when lpr could be started.
bool PrintFileWithLpr(const std::string& path);
// System preference panes do not exist here: returns the "not found" status
// -43 without starting anything.
int OpenPreferencePane(const std::string& paneName);

// Proxy for an address from the environment (https_proxy for https
// addresses, http_proxy otherwise, no_proxy exceptions). No proxy, or one
// without a port: empty host and port 8080.
void LookupSystemProxy(const std::string& url);
// With UseSystemProxy, makes ProxyHost/ProxyPort right for the address,
// caching the answer for CloudProxyUrl; without it changes nothing.
void PrepareProxyForUrl(const std::string& url);

struct tProxyEnvironment {
    std::string HttpProxy;
    std::string HttpsProxy;
    std::string NoProxy;
};
// The proxy from given environment values; false for a direct connection.
bool ProxyFromEnvironment(const std::string& url, const tProxyEnvironment& env, std::string& host, std::int32_t& port);

}  // namespace OSCommon
