/*
 * Checks the conversion between calendar fields, day numbers, absolute seconds and local text. A
 * date is a double that counts days from 30 December 1899, with the time of day as its fraction.
 * Time zone and locale come from environment variables, which each case sets for its own scope
 * before it calls the code, so results do not depend on the machine's settings.
 */
#include "core/datelocale.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/tests/scoped_env.h"

namespace {

using DateLocale::DateTimeFields;

// Short form for the expected values; parts left out mean midnight.
double Date(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return DateLocale::EncodeDateTime({y, m, d, h, n, s, ms});
}

// A day has 86400000 milliseconds, so this is one of them as a fraction of a day.
constexpr double kOneMs = 1.0 / 86400000.0;

TEST(DateLocaleEncoding, DayCountsFrom1899)
{
    struct Case { DateTimeFields f; double value; };
    // 18 hours are 18 / 24 = 0.75 of a day. In the last row the day is -1 and 6 hours are 0.25,
    // which is taken off to give -1.25, not added to give -0.75.
    const Case cases[] = {
        {{1899, 12, 30}, 0.0},
        {{1900, 1, 1}, 2.0},
        {{2001, 1, 1}, 36892.0},
        {{2024, 2, 29, 18}, 45351.75},
        {{1899, 12, 29, 6}, -1.25},   // before the epoch the time still counts away from zero
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DateLocale::EncodeDateTime(c.f), c.value) << c.value;
        const DateTimeFields back = DateLocale::DecodeDateTime(c.value);
        EXPECT_EQ(back.year, c.f.year) << c.value;
        EXPECT_EQ(back.month, c.f.month) << c.value;
        EXPECT_EQ(back.day, c.f.day) << c.value;
        EXPECT_EQ(back.hour, c.f.hour) << c.value;
    }
    // 750 ms must stay in the millisecond field and not round the second up to 1.
    const DateTimeFields f = DateLocale::DecodeDateTime(Date(2024, 1, 2, 12, 0, 0, 750));
    EXPECT_EQ(f.second, 0);
    EXPECT_EQ(f.millisecond, 750);
}

TEST(DateLocaleAbsoluteTime, FollowsTheLocalTimeZone)
{
    struct Case { const char* tz; double absolute; };
    // POSIX zones count west as positive: "XXX-1" is one hour east of UTC.
    const Case cases[] = {{"UTC0", 0.0}, {"XXX-1", -3600.0}, {"YYY5", 5 * 3600.0}};
    for (const auto& c : cases) {
        ScopedEnv tz("TZ", c.tz);
        EXPECT_DOUBLE_EQ(DateLocale::DateTimeToCFAbsoluteTime(Date(2001, 1, 1)), c.absolute) << c.tz;
        EXPECT_NEAR(DateLocale::CFAbsoluteTimeToDateTime(c.absolute), Date(2001, 1, 1), kOneMs) << c.tz;
    }
}

TEST(DateLocaleAbsoluteTime, RoundTripDropsMilliseconds)
{
    for (const char* zone : {"UTC0", "XXX-1"}) {
        ScopedEnv tz("TZ", zone);
        const double abs = DateLocale::DateTimeToCFAbsoluteTime(Date(2024, 1, 2, 12, 0, 0, 750));
        // A whole number of seconds shows that the 750 ms were dropped before the conversion back.
        EXPECT_EQ(abs, std::floor(abs)) << zone;
        const double back = DateLocale::CFAbsoluteTimeToDateTime(abs);
        EXPECT_NEAR(back, Date(2024, 1, 2, 12), kOneMs / 2) << zone;
        EXPECT_EQ(DateLocale::DecodeDateTime(back).millisecond, 0) << zone;
        // Before 1970 the fraction of a second must not round the time up.
        EXPECT_NEAR(DateLocale::CFAbsoluteTimeToDateTime(
                        DateLocale::DateTimeToCFAbsoluteTime(Date(1960, 5, 1, 8, 30)) + 0.75),
                    Date(1960, 5, 1, 8, 30), kOneMs / 2)
            << zone;
    }
}

TEST(DateLocaleName, ReadsTheEnvironmentInPosixOrder)
{
    struct Case { const char* all; const char* time; const char* lang; const char* expected; };
    // LC_ALL goes before LC_TIME and LC_TIME before LANG. An empty value is passed over like a
    // missing one, and the parts after "." or "@" are cut off.
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR", "en_GB", "de_DE"},
        {nullptr, "fr_FR@euro", "en_GB", "fr_FR"},
        {"", "", "en_GB.UTF-8", "en_GB"},
        {"C", nullptr, nullptr, "en_US_POSIX"},
        {nullptr, nullptr, nullptr, "en_US_POSIX"},
    };
    for (const auto& c : cases) {
        ScopedEnv all("LC_ALL", c.all);
        ScopedEnv time("LC_TIME", c.time);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(DateLocale::CurrentLocaleName(), c.expected);
    }
}

TEST(DateLocaleFormat, ShortFormsOfUsAndGermanLocales)
{
    // The 59 seconds must be cut off, not rounded: both locales show minute 4.
    const double when = Date(2024, 1, 2, 15, 4, 59);
    {
        ScopedEnv locale("LC_ALL", "en_US.UTF-8");
        EXPECT_EQ(DateLocale::DateToLocalText(when), "1/2/2024");
        const std::string time = DateLocale::TimeToLocalText(when);
        // Only the start of the text and the PM mark are checked, which leaves open what kind of
        // space stands between them.
        EXPECT_EQ(time.rfind("3:04", 0), 0u) << time;
        EXPECT_NE(time.find("PM"), std::string::npos) << time;
    }
    {
        ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(DateLocale::DateToLocalText(when), "02.01.2024");
        EXPECT_EQ(DateLocale::TimeToLocalText(when), "15:04");
    }
}

TEST(DateLocaleParse, ShortDatesOfUsAndGermanLocales)
{
    struct Case { const char* locale; const char* text; bool ok; };
    // A year of two digits is read as 2024 and a closing blank is accepted. A letter after the
    // date, a missing year or a day the month does not have makes the parse fail.
    const Case cases[] = {
        {"en_US.UTF-8", "1/2/24", true},     {"en_US.UTF-8", "01/02/2024", true},
        {"en_US.UTF-8", "1/2/24 ", true},    {"en_US.UTF-8", "tomorrow", false},
        {"en_US.UTF-8", "2/30/2024", false}, {"en_US.UTF-8", "1/2/24x", false},
        {"de_DE.UTF-8", "02.01.24", true},   {"de_DE.UTF-8", "2.1.2024", true},
        {"de_DE.UTF-8", "31.02.2024", false}, {"de_DE.UTF-8", "2.1.", false},
    };
    for (const auto& c : cases) {
        ScopedEnv locale("LC_ALL", c.locale);
        // A start value no row can produce, so the check below also proves that a failed parse
        // leaves the variable alone.
        double value = -7.0;
        EXPECT_EQ(DateLocale::TryParseDateTime(value, c.text, DateLocale::kShortStyle, DateLocale::kNoStyle), c.ok)
            << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(value, c.ok ? Date(2024, 1, 2) : -7.0) << c.locale << " " << c.text;
    }
}

TEST(DateLocaleParse, FormattedDatesReadBack)
{
    const double dates[] = {Date(2024, 12, 31), Date(2000, 2, 29), Date(2030, 7, 4)};
    for (const char* loc : {"en_US.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8", "C"}) {
        ScopedEnv locale("LC_ALL", loc);
        // Adding 0.6 sets the time to 14:24. Rounding to the nearest day would move the date on by
        // one, so the text must come from the whole day.
        for (const double d : dates)
            EXPECT_DOUBLE_EQ(DateLocale::LocalTextToDate(DateLocale::DateToLocalText(d + 0.6)), d) << loc;
    }
}

TEST(DateLocaleParse, BadTextRaisesConversionError)
{
    ScopedEnv locale("LC_ALL", "en_US.UTF-8");
    struct Case { const char* text; const char* message; };
    // The message starts with the given text, so empty input leaves a leading blank.
    const Case cases[] = {
        {"", " is not a valid date and time."},
        {"soon", "soon is not a valid date and time."},
    };
    for (const auto& c : cases) {
        try {
            (void)DateLocale::LocalTextToDate(c.text);
            // Reached only when the call returns normally, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "no exception for '" << c.text << "'";
        } catch (const DateLocale::EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
