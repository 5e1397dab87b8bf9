/*
 * Converts between the program's date-time number, calendar fields and absolute time, and turns
 * date-times into locale text and back through ICU. The day arithmetic in DaysFromCivil and
 * CivilFromDays carries EncodeDateTime and DecodeDateTime, and the other conversions go through
 * that pair. Formatting and parsing both fetch an ICU formatter from a per-thread cache keyed by
 * locale and styles, then work on a clone of its calendar, so the cached object is not altered.
 * Those calendars run in GMT, while conversions to and from absolute time use the local zone from
 * TZ.
 */
#include "core/datelocale.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace DateLocale {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kDaysFrom1899To1970 = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    // Years are counted from March, which puts the leap day at the very end of a year: January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years, so yoe stays within
    // 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year; (153 * n + 2) / 5 yields the days before month n, with March as
    // 0: April gives 155 / 5 = 31.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves day 0 to 1970-01-01. That date
    // gives era 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year eras; a change to one
// must be matched in the other.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The leap days are taken out before dividing by 365. The last term matters only on day
    // 146096, the closing 29 February of an era, which would otherwise give year 400 instead of
    // 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March as 0, so 0..9 are March to December and 10 and 11 are January and
    // February, which fall in the next calendar year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// std::tm counts years from 1900 and months from 0. It has no milliseconds, so that field stays 0
// until the caller sets it.
DateTimeFields FieldsOfTm(const std::tm& tm)
{
    DateTimeFields f;
    f.year = tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec;
    return f;
}

// The styles must be mapped by name: ICU numbers its own from full to short, so a plain cast would
// pick the wrong one. kNone leaves the date or the time half out.
icu::DateFormat::EStyle IcuStyle(int style)
{
    switch (style) {
    case kShortStyle: return icu::DateFormat::kShort;
    case kMediumStyle: return icu::DateFormat::kMedium;
    case kLongStyle: return icu::DateFormat::kLong;
    case kFullStyle: return icu::DateFormat::kFull;
    default: return icu::DateFormat::kNone;
    }
}

// Short dates show the whole year ("11/17/2026", not "11/17/26"): a two-digit
// year reads as another century in a results list. A typed two-digit year
// still reads as before, as the parser adjusts it in either pattern.
void WithFullYear(icu::SimpleDateFormat& format)
{
    icu::UnicodeString pattern;
    format.toPattern(pattern);
    icu::UnicodeString result;
    // Walks the pattern in runs of equal letters, as the run length selects the form of a field:
    // "M/d/yy" becomes "M/d/y", while "yyyy" is copied as it is.
    for (int i = 0; i < pattern.length();) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') {   // quoted text stays as it is
            const int end = pattern.indexOf(u'\'', i + 1);
            // A quote without a partner takes the rest of the pattern. A doubled quote is copied
            // as an empty quoted text, which keeps its meaning.
            const int stop = end < 0 ? pattern.length() : end + 1;
            result.append(pattern, i, stop - i);
            i = stop;
            continue;
        }
        int run = 1;
        while (i + run < pattern.length() && pattern.charAt(i + run) == c)
            ++run;
        if (c == u'y' && run == 2)
            result.append(u'y');
        else
            result.append(pattern, i, run);
        i += run;
    }
    format.applyPattern(result);
}

// The formatter works in GMT on the date-time's own calendar fields: the
// local-zone round trip through absolute time would give the same fields,
// except in a daylight-saving gap, where it would move the date.
std::unique_ptr<icu::DateFormat> MakeFormatter(int dateStyle, int timeStyle)
{
    std::unique_ptr<icu::DateFormat> fmt(icu::DateFormat::createDateTimeInstance(
        IcuStyle(dateStyle), IcuStyle(timeStyle), icu::Locale(CurrentLocaleName().c_str())));
    // ICU may return null when it cannot make the formatter; the cast below then gives null too,
    // and the caller gets the null. adoptTimeZone takes ownership of the zone.
    if (fmt)
        fmt->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(fmt.get()); simple != nullptr && dateStyle == kShortStyle)
        WithFullYear(*simple);
    return fmt;
}

// Making an ICU formatter costs far more than formatting with it, and lists
// show thousands of dates: one formatter per locale and styles is kept (per
// thread, as ICU formatters are not to be shared between threads).
const icu::DateFormat* Formatter(int dateStyle, int timeStyle)
{
    struct Entry {
        std::string locale;
        int dateStyle;
        int timeStyle;
        std::unique_ptr<icu::DateFormat> format;
    };
    // Entries are not removed, and a changed locale just adds new ones. The formatter sits behind
    // a unique_ptr, so pointers handed out earlier stay valid when the vector grows.
    thread_local std::vector<Entry> cache;
    std::string locale = CurrentLocaleName();
    for (const Entry& entry : cache)
        if (entry.dateStyle == dateStyle && entry.timeStyle == timeStyle && entry.locale == locale)
            return entry.format.get();
    std::unique_ptr<icu::DateFormat> made = MakeFormatter(dateStyle, timeStyle);
    // A failure is not cached, so the next call tries again.
    if (!made)
        return nullptr;
    cache.push_back({std::move(locale), dateStyle, timeStyle, std::move(made)});
    return cache.back().format.get();
}

void SetCalendarFields(icu::Calendar& cal, const DateTimeFields& f)
{
    // Clearing first drops the time the cloned calendar held, including its milliseconds, which
    // are not set below.
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, f.year);
    // ICU months start at 0.
    cal.set(UCAL_MONTH, f.month - 1);
    cal.set(UCAL_DATE, f.day);
    cal.set(UCAL_HOUR_OF_DAY, f.hour);
    cal.set(UCAL_MINUTE, f.minute);
    cal.set(UCAL_SECOND, f.second);
}

bool OnlyBlanksFrom(const icu::UnicodeString& text, int index)
{
    for (int i = index; i < text.length(); ++i) {
        if (!u_isUWhiteSpace(text.char32At(i)))
            return false;
    }
    return true;
}

std::string LocaleFromEnvironment()
{
    // The usual POSIX precedence: LC_ALL overrides LC_TIME, which overrides LANG. A variable set
    // to an empty text counts as unset.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

}  // namespace

double EncodeDateTime(const DateTimeFields& f)
{
    const double date = static_cast<double>(DaysFromCivil(f.year, f.month, f.day) + kDaysFrom1899To1970);
    const double time =
        static_cast<double>(((f.hour * 60 + f.minute) * 60 + f.second) * 1000 + f.millisecond) / kMsPerDay;
    // The fraction is the size of the time of day, whatever the sign of the day: 1899-12-29 06:00
    // is day -1 and 0.25, giving -1.25, not -0.75.
    return date < 0 ? date - time : date + time;
}

DateTimeFields DecodeDateTime(double dateTime)
{
    // Pascal's split: whole days truncated toward zero, the time of day
    // from the absolute value of the remainder.
    const std::int64_t total = std::llrint(dateTime * kMsPerDay);
    // Rounding came before this split, so a time just short of midnight carries into the next day
    // instead of giving 24:00. For -1.25 the total is -108000000: days is -1 and the remainder
    // 21600000 ms, which is 06:00.
    const std::int64_t days = total / kMsPerDay;
    std::int64_t ms = std::llabs(total) % kMsPerDay;
    DateTimeFields f;
    CivilFromDays(days - kDaysFrom1899To1970, f.year, f.month, f.day);
    f.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    f.second = static_cast<int>(ms % 60);
    ms /= 60;
    f.minute = static_cast<int>(ms % 60);
    f.hour = static_cast<int>(ms / 60);
    return f;
}

double DateTimeToCFAbsoluteTime(double dateTime)
{
    const DateTimeFields f = DecodeDateTime(dateTime);
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;   // let the zone's rules decide
    tzset();
    const std::time_t t = std::mktime(&tm);
    return static_cast<double>(t) - kAbsoluteTimeOffset;
}

double CFAbsoluteTimeToDateTime(double absoluteTime)
{
    // floor, not truncation: before 1970 truncation would move a time forward.
    const std::time_t t = static_cast<std::time_t>(std::floor(absoluteTime + kAbsoluteTimeOffset));
    std::tm tm{};
    // localtime_r need not read TZ by itself, so it is read here to follow a change made while the
    // program runs.
    tzset();
    // Null means the year does not fit into std::tm; the result is then 0.0, the date-time of
    // 1899-12-30 00:00.
    if (localtime_r(&t, &tm) == nullptr)
        return 0.0;
    return EncodeDateTime(FieldsOfTm(tm));
}

double Now()
{
    std::timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    tzset();
    localtime_r(&ts.tv_sec, &tm);
    DateTimeFields f = FieldsOfTm(tm);
    // Division cuts rather than rounds, so the value cannot reach 1000.
    f.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    return EncodeDateTime(f);
}

std::string CurrentLocaleName()
{
    std::string name = LocaleFromEnvironment();
    // Cuts the character set and modifier: "de_DE.UTF-8" becomes "de_DE". This has to precede the
    // comparison below, so that "C.UTF-8" is recognised as "C".
    const auto cut = name.find_first_of(".@");
    if (cut != std::string::npos)
        name.erase(cut);
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";
    return name;
}

std::string FormatDateTimeStyle(int dateStyle, int timeStyle, double dateTime)
{
    const icu::DateFormat* fmt = Formatter(dateStyle, timeStyle);
    if (!fmt)
        return {};
    // The formatter is const and shared through the cache, so the fields are set on a clone, which
    // keeps its GMT zone and calendar type.
    std::unique_ptr<icu::Calendar> cal(fmt->getCalendar()->clone());
    DateTimeFields f = DecodeDateTime(dateTime);
    // Milliseconds are cut, not rounded: 10:59:59.900 still shows as 10:59.
    f.millisecond = 0;
    SetCalendarFields(*cal, f);
    UErrorCode status = U_ZERO_ERROR;
    const UDate when = cal->getTime(status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString out;
    fmt->format(when, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::string DateToLocalText(double dateTime)
{
    return FormatDateTimeStyle(kShortStyle, kNoStyle, dateTime);
}

std::string TimeToLocalText(double dateTime)
{
    return FormatDateTimeStyle(kNoStyle, kShortStyle, dateTime);
}

bool TryParseDateTime(double& dateTime, std::string_view text, int dateStyle, int timeStyle)
{
    const icu::DateFormat* fmt = Formatter(dateStyle, timeStyle);
    if (!fmt)
        return false;
    // The formatter stays lenient about digit counts and blanks; a strict
    // calendar turns an impossible date into a failure instead of rolling it
    // over into the next month.
    std::unique_ptr<icu::Calendar> cal(fmt->getCalendar()->clone());
    // Without this the clone's old time would fill the fields the text does not name; cleared, a
    // date-only text reads as midnight.
    cal->clear();
    cal->setLenient(false);
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition pos(0);
    fmt->parse(input, *cal, pos);
    // Index 0 means nothing was read. The rest check is needed because ICU stops quietly at the
    // first character it cannot use.
    if (pos.getIndex() == 0 || pos.getErrorIndex() >= 0 || !OnlyBlanksFrom(input, pos.getIndex()))
        return false;
    // The fields are computed and checked on reading, so an impossible date shows up in status
    // here. ICU calls do nothing once status holds a failure, so one test after the last is
    // enough.
    UErrorCode status = U_ZERO_ERROR;
    DateTimeFields f;
    f.year = cal->get(UCAL_EXTENDED_YEAR, status);
    f.month = cal->get(UCAL_MONTH, status) + 1;
    f.day = cal->get(UCAL_DATE, status);
    f.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    f.minute = cal->get(UCAL_MINUTE, status);
    f.second = cal->get(UCAL_SECOND, status);
    if (U_FAILURE(status))
        return false;
    dateTime = EncodeDateTime(f);
    return true;
}

double LocalTextToDate(std::string_view text)
{
    double result = 0.0;
    // The parser reports failure by its result; this wrapper turns it into an exception for
    // callers that need a valid date.
    if (!TryParseDateTime(result, text, kShortStyle, kNoStyle))
        throw EConvertError(std::string(text) + " is not a valid date and time.");
    return result;
}

}  // namespace DateLocale
