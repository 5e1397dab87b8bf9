/*
 * Pins down the text that SafeFormat() makes from a format and a list of typed arguments. Most
 * tests are tables run through Check(), which prints the format of a failing row. The rules differ
 * from printf in several places, such as upper-case hex digits, two decimals by default and
 * indexed arguments. Formats that do not fit their arguments are covered as well.
 */
#include "platform/format.h"

#include <clocale>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

void Check(const std::vector<Case>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(SafeFormat(c.format, c.args), c.expected) << "format=\"" << c.format << "\"";
}

}  // namespace

TEST(SafeFormat, IntegerSpecifiers)
{
    // Precision is a minimum number of digits and leaves the sign out, so -5 with %.3d becomes
    // "-005". %d covers the full 64-bit range, while -1 under %x and %u appears as a 32-bit value.
    Check({
        {"%d", {42}, "42"},
        {"%d", {-7}, "-7"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.3d", {-5}, "-005"},
        {"%d", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%D %X", {10, 10}, "10 A"},
    });
}

TEST(SafeFormat, FloatSpecifiers)
{
    // For %e the precision counts significant digits, not decimals: %.3e gives "1.23E-004", and
    // the default shows 15 digits. The exponent has at least three digits there, but %g writes it
    // without padding.
    Check({
        {"%f", {3.14159}, "3.14"},
        {"%.2f", {2.5}, "2.50"},
        {"%.0f", {7.0}, "7"},
        {"%8.3f|", {-1.5}, "  -1.500|"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-1234.0}, "-1,234"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {0.000123}, "1.23E-004"},
        {"%g", {1.5}, "1.5"},
        {"%g", {1e20}, "1E20"},
        {"%f", {std::numeric_limits<double>::infinity()}, "INF"},
    });
}

TEST(SafeFormat, TextAndLiterals)
{
    // An index also moves the running position: after %0:s the next plain %s takes argument 1,
    // hence "b a b". Each * uses up an argument before the value, so 4, 1 prints 1 in a width of
    // 4.
    Check({
        {"FAQ && Support: %s", {"https://x/support/"}, "FAQ && Support: https://x/support/"},
        {"%s|%5s|%-5s|", {"ab", "cd", "ef"}, "ab|   cd|ef   |"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%.2s|%4s|", {"äöü", "é"}, "äö|   é|"},   // characters, not bytes
        {"100%%", {}, "100%"},
        {"%d%%", {75}, "75%"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d|%-*d|%.*f", {4, 1, 3, 2, 2, 1.0}, "   1|2  |1.00"},
        {"no specifiers", {1, 2}, "no specifiers"},
    });
}

// A user-edited language file may hold any of these; none may crash or
// read a missing argument.
TEST(SafeFormat, FaultyFormatsAreKeptVisible)
{
    Check({
        {"%s and %s", {"one"}, "one and %s"},          // too few arguments
        {"%d", {}, "%d"},
        {"%2:s", {"a", "b"}, "%2:s"},                  // index out of range
        {"%q %d", {5}, "%q 5"},                        // unknown type uses no argument
        {"%p%m", {1, 2}, "%p%m"},
        {"50% off", {}, "50% off"},
        {"ends with %", {}, "ends with %"},
        {"ends with %-5", {1}, "ends with %-5"},
        {"%*d", {"wide", 3}, "%*d"},                    // width argument not an integer
        {"%d %d", {1, 2, 3, 4}, "1 2"},                 // surplus ignored
    });
}

TEST(SafeFormat, MismatchedArgumentsAreConverted)
{
    // The argument's own type decides: text given to %d is printed as it is, still padded to the
    // width, and numbers are converted.
    Check({
        {"%s", {42}, "42"},
        {"%s", {2.5}, "2.5"},
        {"%d", {"seven"}, "seven"},
        {"%4d|", {"ab"}, "  ab|"},
        {"%d", {-2.9}, "-2"},                  // truncated toward zero
        {"%d", {1e300}, "9223372036854775807"}, // held to the range
        {"%f", {3}, "3.00"},
    });
}

TEST(SafeFormat, HugeWidthIsCapped)
{
    const std::string out = SafeFormat("%999999999d", {1});
    EXPECT_EQ(out.size(), static_cast<std::size_t>(Fmt::kMaxFormatWidth));
    // The capped decimals come after "1.", which accounts for the two extra characters.
    EXPECT_EQ(SafeFormat("%.99999999f", {1.0}).size(), static_cast<std::size_t>(Fmt::kMaxFormatWidth) + 2);
}

TEST(SafeFormat, DecimalPointIgnoresProcessLocale)
{
    // A window toolkit sets the user's locale at start-up; "," must not appear.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale() call may overwrite the string that the pointer refers
    // to.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale on this machine";
    const std::string out = SafeFormat("%.1f %g", {2.5, 0.25});
    // Restored before the check, so the later tests run in the old locale whatever the outcome.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(out, "2.5 0.25");
}
