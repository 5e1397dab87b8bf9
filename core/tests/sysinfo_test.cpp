#include "core/sysinfo.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/shellcmd.h"
#include "platform/tests/scoped_env.h"

TEST(SystemVersion, ParsesKernelReleases)
{
    struct Case { const char* text; int major, minor, bugfix; };
    const Case cases[] = {{"6.1.0-18-amd64", 6, 1, 0}, {"5.15.153.1-microsoft", 5, 15, 153}, {"6.7", 6, 7, 0},
                          {"4", 4, 0, 0}, {"", 0, 0, 0}, {"x1.2", 0, 0, 0}};
    for (const Case& c : cases) {
        int major, minor, bugfix;
        OSCommon::ParseVersionText(c.text, major, minor, bugfix);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(bugfix, c.bugfix) << c.text;
    }
    std::string text;
    OSCommon::GetOSVersionText(text);
    EXPECT_EQ(text.rfind("Linux", 0), 0u);
    int major, minor, bugfix;
    OSCommon::GetOSVersion(major, minor, bugfix);
    EXPECT_TRUE(OSCommon::IsOSVersionAtLeast(major, minor));
    EXPECT_FALSE(OSCommon::IsOSVersionAtLeast(major + 1, 0));
    EXPECT_FALSE(OSCommon::IsOSVersionAtLeast(major, minor + 1));
}

TEST(SystemClock, TicksComeFromTheInstalledClock)
{
    ManualClock clock(0x7FFFFFFF);
    const ScopedClock scope(clock);
    EXPECT_EQ(OSCommon::GetTickMs(), 0x7FFFFFFFu);
    clock.Advance(1);
    EXPECT_EQ(OSCommon::GetTickMs(), 0u);
}

TEST(SystemClock, DaysToDeciseconds)
{
    struct Case { double days; std::uint32_t tenths; };
    // Real dates exceed 32 bits: only the low half is kept. Truncation runs
    // towards zero, so -1 day gives -863999 in two's complement.
    const Case cases[] = {{1.0, 864000},           {1.0 / 86400, 10},       {0.04 / 86400, 0},
                          {0.0, 0},                {-1.0, 0xFFF2D101u},     {45000.25, 225510336u},
                          {4294967296.0 / 864000, 0}, {1e9, 0xAD160000u}};
    for (const Case& c : cases)
        EXPECT_EQ(OSCommon::DaysToDeciseconds(c.days), c.tenths) << c.days;
}

TEST(SystemLocale, CountryAndLanguageCodes)
{
    struct Country { const char* locale; const char* country; };
    const Country countries[] = {{"en_US", "US"}, {"sr_Latn_RS", "Latn"}, {"en", ""}, {"zh_CN", "CN"}};
    for (const Country& c : countries) {
        std::string country = "old";
        OSCommon::CountryFromLocale(c.locale, country);
        EXPECT_EQ(country, c.country) << c.locale;
    }
    struct Code { const char* locale; const char* code; };
    const Code codes[] = {{"de_DE.UTF-8", "de-DE"}, {"en_GB", "en-GB"}, {"pt_BR.utf8@x", "pt-BR"},
                          {"zh_CN.UTF-8", "zh-Hans"}, {"zh_SG", "zh-Hans"}, {"zh_TW", "zh-Hant"},
                          {"zh_HK.Big5", "zh-Hant"}, {"ca_ES@valencia", "ca-ES"}, {"fr", "fr"}, {"C", ""},
                          {"POSIX", ""}, {"C.UTF-8", ""}, {"", ""}};
    for (const Code& c : codes)
        EXPECT_EQ(OSCommon::LocaleToLanguageCode(c.locale), c.code) << c.locale;
}

TEST(SystemLocale, PreferredLanguagesFollowTheEnvironment)
{
    struct Case {
        const char* language; const char* lcAll; const char* lang;
        std::vector<std::string> codes; const char* locale;
    };
    const Case cases[] = {
        {"de_DE:fr", nullptr, "de_DE.UTF-8", {"de-DE", "fr"}, "de_DE"},
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", {"zh-Hans"}, "zh_CN"},
        {"pt_BR", nullptr, "C", {}, "en_UK"},   // LANGUAGE counts only with a real locale
        {nullptr, nullptr, nullptr, {}, "en_UK"},
        {"en_GB:en_GB", nullptr, "en_GB.UTF-8", {"en-GB"}, "en_GB"},
    };
    for (const Case& c : cases) {
        const ScopedEnv env({{"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LC_MESSAGES", nullptr},
                                {"LANG", c.lang}});
        EXPECT_EQ(OSCommon::PreferredLanguageCodes(), c.codes) << (c.language ? c.language : "-");
        std::string locale;
        OSCommon::GetAppleLocale(locale);
        EXPECT_EQ(locale, c.locale);
    }
}

TEST(SystemCommands, TargetsReachTheCommandAsOneArgument)
{
    ShellCmd::RecordingRunner runner;
    const ShellCmd::ScopedRunner scope(runner);
    const std::string odd = "/tmp/a \"b\" $HOME; rm x.pdf";
    bool shown = false;
    OSCommon::OpenDocument(odd, [&shown](bool s) { shown = s; });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(OSCommon::PrintFileWithLpr(odd));
    ASSERT_EQ(runner.commands.size(), 2u);
    EXPECT_EQ(runner.commands[0], (std::vector<std::string>{"xdg-open", odd}));
    EXPECT_EQ(runner.commands[1], (std::vector<std::string>{"lpr", "-o", "fit-to-page", "-T", "Cantorix", odd}));
    for (const ShellCmd::RunResult failed : {ShellCmd::RunResult{false, -1}, ShellCmd::RunResult{true, 3}}) {
        runner.result = failed;
        OSCommon::OpenFile("/tmp/x", [&shown](bool s) { shown = s; });
        EXPECT_FALSE(shown) << failed.exitStatus;
    }
    EXPECT_NE(OSCommon::OpenPreferencePane("Sound.prefPane"), 0);
}

TEST(SystemProxy, ComesFromTheEnvironmentValues)
{
    const OSCommon::tProxyEnvironment env{"http://user:secret@proxy.lan:3128/", "https://sec.lan:8443",
                                          "localhost, .internal.example ,10.0.0.1"};
    struct Case { const char* url; bool viaProxy; const char* host; int port; };
    const Case cases[] = {
        {"http://www.example.org/x", true, "proxy.lan", 3128},
        {"https://api.example.org/v1", true, "sec.lan", 8443},
        {"HTTPS://API.example.org", true, "sec.lan", 8443},
        {"http://localhost:8080/", false, "", 0},
        {"https://a.internal.example/", false, "", 0},
        {"https://internal.example/", false, "", 0},
        {"http://notinternal.example/", true, "proxy.lan", 3128},
        {"http://10.0.0.1/", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        std::int32_t port = 0;
        EXPECT_EQ(OSCommon::ProxyFromEnvironment(c.url, env, host, port), c.viaProxy) << c.url;
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
    std::string host;
    std::int32_t port = 0;
    EXPECT_FALSE(OSCommon::ProxyFromEnvironment("http://x/", {"http://noport", "", ""}, host, port));
    EXPECT_FALSE(OSCommon::ProxyFromEnvironment("http://x/", {"http://p:1", "", "*"}, host, port));
}

TEST(SystemProxy, PrepareUsesTheCacheOnlyForTheCloudAddress)
{
    const ScopedEnv env({{"http_proxy", nullptr}, {"https_proxy", "http://p.lan:3128"}, {"HTTPS_PROXY", nullptr},
                            {"no_proxy", nullptr}, {"NO_PROXY", nullptr}});
    OSCommon::CloudProxyUrl = "https://cloud.example/api";
    OSCommon::CloudProxyHost.clear();
    OSCommon::ProxyHost = "unchanged";
    OSCommon::ProxyPort = 1;
    OSCommon::UseSystemProxy = false;
    OSCommon::PrepareProxyForUrl("https://cloud.example/api");
    EXPECT_EQ(OSCommon::ProxyHost, "unchanged");

    OSCommon::UseSystemProxy = true;
    OSCommon::PrepareProxyForUrl("https://cloud.example/api");
    EXPECT_EQ(OSCommon::ProxyHost, "p.lan");
    EXPECT_EQ(OSCommon::CloudProxyHost, "p.lan");
    OSCommon::PrepareProxyForUrl("http://plain.example/");
    EXPECT_EQ(OSCommon::ProxyHost, "");
    EXPECT_EQ(OSCommon::ProxyPort, 8080);
    {
        const ScopedEnv changed({{"https_proxy", nullptr}});
        OSCommon::PrepareProxyForUrl("https://cloud.example/api");   // from the cache
        EXPECT_EQ(OSCommon::ProxyHost, "p.lan");
        EXPECT_EQ(OSCommon::ProxyPort, 3128);
    }
    OSCommon::UseSystemProxy = false;
    OSCommon::CloudProxyUrl.clear();
    OSCommon::CloudProxyHost.clear();
    OSCommon::ProxyHost.clear();
    OSCommon::ProxyPort = 8080;
}
