#pragma once

// Dates as users see and type them: short date and time texts in the user's
// locale (ICU), and the conversion between the program's date-time (days
// since 30 December 1899, the fraction the time of day) and absolute time
// (seconds since 1 January 2001 00:00 UTC). Main thread.

#include <stdexcept>
#include <string>
#include <string_view>

namespace DateLocale {

// Raised when a text is not a date in the locale's short form.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

// Date and time styles, numbered as the original formatter numbers them.
constexpr int kNoStyle = 0;
constexpr int kShortStyle = 1;
constexpr int kMediumStyle = 2;
constexpr int kLongStyle = 3;
constexpr int kFullStyle = 4;

// Seconds between 1 January 1970 and 1 January 2001, both UTC.
constexpr double kAbsoluteTimeOffset = 978307200.0;

// Calendar fields of a date-time; month 1..12, day 1..31, ms 0..999.
struct DateTimeFields {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Pascal's encoding: before 1899-12-30 the day count is negative and the
// time of day is still added away from zero.
double EncodeDateTime(const DateTimeFields& fields);
// Rounds to whole milliseconds first.
DateTimeFields DecodeDateTime(double dateTime);

// The date-time's fields read as local time (TZ); milliseconds are dropped.
double DateTimeToCFAbsoluteTime(double dateTime);
// Whole seconds of absolute time as a local date-time with 0 ms.
double CFAbsoluteTimeToDateTime(double absoluteTime);
// The current local date and time.
double Now();

// The user's locale as an ICU name, read from LC_ALL, LC_TIME or LANG each
// call ("C" and "POSIX" give "en_US_POSIX").
std::string CurrentLocaleName();

// dateTime as text of the current locale in the given styles (UTF-8).
// Never fails; an empty text only if the locale data cannot be loaded.
std::string FormatDateTimeStyle(int dateStyle, int timeStyle, double dateTime);
std::string DateToLocalText(double dateTime);
std::string TimeToLocalText(double dateTime);

// Parses text in the given styles of the current locale; trailing blanks are
// allowed, anything else after the date is not, nor is an impossible date
// (31 February). On failure dateTime is left unchanged.
bool TryParseDateTime(double& dateTime, std::string_view text, int dateStyle, int timeStyle);
// Short date, no time; raises EConvertError "<text> is not a valid date and time.".
double LocalTextToDate(std::string_view text);

}  // namespace DateLocale
