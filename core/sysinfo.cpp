#include "core/sysinfo.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/shellcmd.h"

std::int32_t ProgramVersionMajor = 6;
std::int32_t ProgramVersionMinor = 2;
std::int32_t ProgramBuild = 656;

namespace OSCommon {

bool UseSystemProxy = false;
std::string ProxyHost;
std::int32_t ProxyPort = 8080;
std::string CloudProxyHost;
std::int32_t CloudProxyPort = 0;
std::string CloudProxyUrl;

namespace {

constexpr std::int32_t kNoProxyPort = 8080;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Leading digits of text from pos as a number; pos moves past them.
int ReadNumber(std::string_view text, std::size_t& pos)
{
    int value = 0;
    bool any = false;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        if (value < 100000)
            value = value * 10 + (text[pos] - '0');
        ++pos;
        any = true;
    }
    return any ? value : 0;
}

// The locale variable that decides the language of messages, as gettext reads them.
std::string LocaleVariable()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = Env(name);
        if (!value.empty())
            return value;
    }
    return {};
}

// "de_DE.UTF-8@euro" gives "de_DE"; "C" and "POSIX" give "".
std::string StripLocale(std::string_view locale)
{
    const std::size_t cut = locale.find_first_of(".@");
    std::string base(locale.substr(0, cut));
    if (base == "C" || base == "POSIX")
        return {};
    return base;
}

struct tParsedProxy {
    std::string host;
    std::int32_t port = 0;
};

// "http://user:secret@host:3128/" gives host and 3128; credentials are dropped.
tParsedProxy ParseProxyValue(std::string_view value)
{
    tParsedProxy out;
    const std::size_t scheme = value.find("://");
    if (scheme != std::string_view::npos)
        value.remove_prefix(scheme + 3);
    value = value.substr(0, value.find('/'));
    const std::size_t at = value.rfind('@');
    if (at != std::string_view::npos)
        value.remove_prefix(at + 1);
    std::size_t colon = value.rfind(':');
    if (!value.empty() && value.front() == '[') {   // [v6 address]:port
        const std::size_t close = value.find(']');
        colon = close != std::string_view::npos && close + 1 < value.size() && value[close + 1] == ':'
                    ? close + 1 : std::string_view::npos;
    }
    out.host = std::string(value.substr(0, colon));
    if (colon != std::string_view::npos) {
        std::size_t pos = colon + 1;
        const int port = ReadNumber(value, pos);
        if (pos == value.size() && port > 0 && port <= 65535)
            out.port = port;
    }
    return out;
}

struct tUrlParts {
    std::string scheme;
    std::string host;
};

tUrlParts SplitUrl(std::string_view url)
{
    tUrlParts parts;
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        parts.scheme = Lower(url.substr(0, scheme));
        url.remove_prefix(scheme + 3);
    }
    url = url.substr(0, url.find_first_of("/?#"));
    const std::size_t at = url.rfind('@');
    if (at != std::string_view::npos)
        url.remove_prefix(at + 1);
    if (!url.empty() && url.front() == '[')
        url = url.substr(1, url.find(']') - 1);
    else
        url = url.substr(0, url.find(':'));
    parts.host = Lower(url);
    return parts;
}

// no_proxy: comma-separated host names or domain suffixes (".example.org"
// or "example.org" both cover its subdomains); "*" covers everything.
bool IsExempt(const std::string& host, std::string_view noProxy)
{
    while (!noProxy.empty()) {
        const std::size_t comma = noProxy.find(',');
        std::string entry = Lower(noProxy.substr(0, comma));
        noProxy = comma == std::string_view::npos ? std::string_view{} : noProxy.substr(comma + 1);
        entry.erase(std::remove_if(entry.begin(), entry.end(), [](unsigned char c) { return std::isspace(c); }),
                    entry.end());
        entry = entry.substr(0, entry.find(':'));
        if (entry == "*")
            return true;
        if (!entry.empty() && entry.front() == '.')
            entry.erase(0, 1);
        if (entry.empty())
            continue;
        if (host == entry || (host.size() > entry.size() && host.ends_with("." + entry)))
            return true;
    }
    return false;
}

std::string FirstSet(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        std::string value = Env(name);
        if (!value.empty())
            return value;
    }
    return {};
}

}  // namespace

void ParseVersionText(std::string_view release, int& major, int& minor, int& bugfix)
{
    std::size_t pos = 0;
    major = ReadNumber(release, pos);
    minor = bugfix = 0;
    if (pos < release.size() && release[pos] == '.') {
        ++pos;
        minor = ReadNumber(release, pos);
        if (pos < release.size() && release[pos] == '.') {
            ++pos;
            bugfix = ReadNumber(release, pos);
        }
    }
}

bool GetOSVersion(int& major, int& minor, int& bugfix)
{
    utsname info{};
    if (uname(&info) != 0) {
        major = minor = bugfix = 0;
        return true;
    }
    ParseVersionText(info.release, major, minor, bugfix);
    return true;
}

void GetOSVersionText(std::string& text)
{
    int major, minor, bugfix;
    GetOSVersion(major, minor, bugfix);
    text = "Linux" + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(bugfix);
}

bool IsOSVersionAtLeast(int major, int minor)
{
    int sysMajor, sysMinor, sysBugfix;
    GetOSVersion(sysMajor, sysMinor, sysBugfix);
    return sysMajor > major || (sysMajor == major && sysMinor >= minor);
}

std::string GetDistributionName()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.starts_with("PRETTY_NAME="))
                continue;
            std::string value = line.substr(12);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

void GetProgramVersion(std::int32_t& major, std::int32_t& minor, std::int32_t& build)
{
    major = 6;
    minor = 2;
    build = 656;
}

std::uint32_t GetTickMs() { return Clock().NowMs(); }

std::uint32_t DaysToDeciseconds(double days)
{
    // Song IDs and course keys keep only the low half of the 64-bit value,
    // so the result wraps instead of saturating; every real date is above 2^32.
    const double tenths = std::trunc(days * 864000.0 + 0.5);
    if (!std::isfinite(tenths))
        return 0;
    const double wrapped = std::fmod(tenths, 4294967296.0);   // exact, keeps the sign
    const auto low = static_cast<std::int64_t>(wrapped);
    return static_cast<std::uint32_t>(low);
}

void GetAppleLocale(std::string& locale)
{
    locale = StripLocale(LocaleVariable());
    if (locale.empty())
        locale = "en_UK";
    if (locale.size() > 255)
        locale.resize(255);
}

void CountryFromLocale(std::string_view locale, std::string& country)
{
    country.clear();
    const std::size_t first = locale.find('_');
    if (first == std::string_view::npos)
        return;
    const std::string_view rest = locale.substr(first + 1);
    country = std::string(rest.substr(0, rest.find('_')));
}

std::string LocaleToLanguageCode(std::string_view locale)
{
    std::string base = StripLocale(locale);
    if (base == "zh_CN" || base == "zh_SG")
        return "zh-Hans";
    if (base == "zh_TW" || base == "zh_HK")
        return "zh-Hant";
    std::replace(base.begin(), base.end(), '_', '-');
    return base;
}

std::vector<std::string> PreferredLanguageCodes()
{
    std::vector<std::string> codes;
    auto add = [&codes](std::string_view locale) {
        std::string code = LocaleToLanguageCode(locale);
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(std::move(code));
    };
    const std::string locale = LocaleVariable();
    // gettext ignores LANGUAGE while the locale is "C".
    if (!StripLocale(locale).empty()) {
        const std::string language = Env("LANGUAGE");
        std::string_view list = language;
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            add(list.substr(0, colon));
            list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        }
    }
    add(locale);
    return codes;
}

int GetKeyboardUIMode() { return 0; }

void GetDesktopFolder(std::string& folder)
{
    const std::string fromEnv = Env("XDG_DESKTOP_DIR");
    folder = !fromEnv.empty() && fromEnv.front() == '/' ? fromEnv : Paths::HomeDir() + "/Desktop";
    if (folder.back() != '/')
        folder += '/';
}

void GetDocumentsFolder(std::string& folder)
{
    folder = Paths::DocumentsDir();
    // A fresh account may have none; the setup and export dialogs start there.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

void OpenFile(const std::string& path, std::function<void(bool shown)> shown)
{
    ShellCmd::OpenTarget(path, std::move(shown));
}

void OpenDocument(const std::string& target, std::function<void(bool shown)> shown)
{
    ShellCmd::OpenTarget(target, std::move(shown));
}

bool PrintFileWithLpr(const std::string& path) { return ShellCmd::PrintFile(path); }

int OpenPreferencePane(const std::string& /*paneName*/)
{
    constexpr int kFileNotFound = -43;
    return kFileNotFound;
}

bool ProxyFromEnvironment(const std::string& url, const tProxyEnvironment& env, std::string& host, std::int32_t& port)
{
    const tUrlParts target = SplitUrl(url.substr(0, 255));
    if (target.host.empty() || IsExempt(target.host, env.NoProxy))
        return false;
    const std::string& value = target.scheme == "https" ? env.HttpsProxy : env.HttpProxy;
    if (value.empty())
        return false;
    const tParsedProxy proxy = ParseProxyValue(value);
    if (proxy.host.empty() || proxy.port == 0 || proxy.host.size() > 255)
        return false;
    host = proxy.host;
    port = proxy.port;
    return true;
}

void LookupSystemProxy(const std::string& url)
{
    // HTTP_PROXY in capitals is left out on purpose: web servers' CGI
    // environment can set it from a request header.
    const tProxyEnvironment env{FirstSet({"http_proxy"}), FirstSet({"https_proxy", "HTTPS_PROXY"}),
                                FirstSet({"no_proxy", "NO_PROXY"})};
    std::string host;
    std::int32_t port = 0;
    if (ProxyFromEnvironment(url, env, host, port)) {
        ProxyHost = host;
        ProxyPort = port;
    } else {
        ProxyHost.clear();
        ProxyPort = kNoProxyPort;
    }
}

void PrepareProxyForUrl(const std::string& url)
{
    if (!UseSystemProxy)
        return;
    const bool isCloud = !CloudProxyUrl.empty() && url == CloudProxyUrl;
    if (isCloud && !CloudProxyHost.empty()) {
        ProxyHost = CloudProxyHost;
        ProxyPort = CloudProxyPort;
        return;
    }
    LookupSystemProxy(url);
    if (isCloud) {
        CloudProxyHost = ProxyHost;
        CloudProxyPort = ProxyPort;
    }
}

}  // namespace OSCommon
