/*
 * Turns a format text and a list of arguments into a string. Formatter walks the text once: plain
 * text is copied, while a specifier goes through Parse, which fills a Field, and then Emit, which
 * takes the value, has Render turn it into text and pads it. Both advance the argument cursor
 * m_next, so width, precision and value take their arguments in that order. When either fails,
 * Specifier puts the cursor back and copies the specifier as written.
 */
#include "platform/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace Fmt {
namespace {

struct Field {
    std::optional<std::size_t> index;
    bool leftJustify = false;
    int width = 0;
    std::optional<int> precision;
    char type = 0;   // lower case
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9, counts once.
std::size_t CodePoints(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// At most count code points of text, never cutting a character apart.
std::string_view FirstCodePoints(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // The cut waits for the next lead byte, which keeps the last character's continuation
            // bytes: "aéb" with a count of 2 is cut at byte 3.
            if (seen == count)
                return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

// Reads a run of digits; very long runs saturate instead of overflowing.
int ReadNumber(std::string_view format, std::size_t& pos)
{
    // Without a digit at pos the result is 0 and pos stays, so "%.f" means precision 0. The cap
    // fits an int, as the final cast needs.
    long value = 0;
    while (pos < format.size() && IsDigit(format[pos])) {
        value = std::min<long>(value * 10 + (format[pos] - '0'), 1'000'000'000L);
        ++pos;
    }
    return static_cast<int>(value);
}

class Formatter {
public:
    Formatter(std::string_view format, std::span<const FormatArg> args) : m_format(format), m_args(args) {}

    std::string Run()
    {
        std::size_t pos = 0;
        while (pos < m_format.size()) {
            const std::size_t percent = m_format.find('%', pos);
            if (percent == std::string_view::npos) {
                m_out.append(m_format.substr(pos));
                break;
            }
            m_out.append(m_format.substr(pos, percent - pos));
            pos = Specifier(percent);
        }
        return std::move(m_out);
    }

private:
    // Handles the specifier at start (a "%"); returns where the text goes on.
    std::size_t Specifier(std::size_t start)
    {
        std::size_t pos = start + 1;
        if (pos < m_format.size() && m_format[pos] == '%') {
            m_out.push_back('%');
            return pos + 1;
        }
        // A "*" may take an argument before the fault shows, as in "%*z"; the saved cursor gives
        // it back to the next specifier.
        const std::size_t savedNext = m_next;
        Field field;
        if (!Parse(pos, field) || !Emit(field)) {
            // Unfillable: show it as written so the text's author sees it.
            m_next = savedNext;
            // pos is where parsing stopped. For "%z" only the percent sign is copied here, and "z"
            // follows as plain text.
            m_out.append(m_format.substr(start, pos - start));
        }
        return pos;
    }

    // Parses after the "%"; pos ends after the type letter, or at the first
    // character that does not belong.
    bool Parse(std::size_t& pos, Field& field)
    {
        const auto at = [&](char c) { return pos < m_format.size() && m_format[pos] == c; };
        bool haveWidth = false;
        // The character after leading digits decides what they are: "%2:d" takes args[2], counted
        // from 0, while "%2d" is two wide. A width found here rules out a later "-" or "*".
        if (pos < m_format.size() && IsDigit(m_format[pos])) {
            const int number = ReadNumber(m_format, pos);
            if (at(':')) {
                field.index = static_cast<std::size_t>(number);
                ++pos;
            } else {
                field.width = number;
                haveWidth = true;
            }
        }
        if (!haveWidth) {
            if (at('-')) {
                field.leftJustify = true;
                ++pos;
            }
            // Moves the cursor before a "*" is read: "%1:*d" takes its width from args[1] and its
            // value from args[2]. Later specifiers without an index go on from there.
            if (field.index)
                m_next = *field.index;
            if (at('*')) {
                ++pos;
                if (!TakeInteger(field.width))
                    return false;
                // A negative width means left-justified, as in printf. The smallest int cannot be
                // negated without overflow, so it becomes the cap.
                if (field.width < 0) {
                    field.leftJustify = true;
                    field.width = field.width == std::numeric_limits<int>::min() ? kMaxFormatWidth : -field.width;
                }
            } else if (pos < m_format.size() && IsDigit(m_format[pos])) {
                field.width = ReadNumber(m_format, pos);
            }
        }
        if (at('.')) {
            ++pos;
            int precision = 0;
            if (at('*')) {
                ++pos;
                if (!TakeInteger(precision))
                    return false;
            } else {
                precision = ReadNumber(m_format, pos);
            }
            // A negative precision from "*" is dropped, leaving the type's default in force.
            if (precision >= 0)
                field.precision = std::min(precision, kMaxFormatWidth);
        }
        field.width = std::min(field.width, kMaxFormatWidth);
        if (pos >= m_format.size())
            return false;
        // Setting bit 0x20 lower-cases an ASCII letter. An unknown character is not consumed, so
        // Run reads it again.
        const char type = static_cast<char>(m_format[pos] | 0x20);
        if (std::string_view("duxefgns").find(type) == std::string_view::npos)
            return false;
        ++pos;
        field.type = type;
        return true;
    }

    // Takes the argument for a "*". A missing or non-integer one fails the specifier without
    // moving the cursor; a value beyond int is clamped.
    bool TakeInteger(int& value)
    {
        if (m_next >= m_args.size() || !m_args[m_next].IsInteger())
            return false;
        const std::int64_t v = m_args[m_next++].Integer();
        value = static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        return true;
    }

    bool Emit(const Field& field)
    {
        if (m_next >= m_args.size())
            return false;
        const FormatArg& arg = m_args[m_next++];
        const std::string text = Render(field, arg);
        const std::size_t length = CodePoints(text);
        // The comparison keeps the unsigned subtraction from wrapping when the text is wider than
        // the field. Width 6 and "é" give 5 spaces.
        const std::size_t pad = length < static_cast<std::size_t>(field.width) ? field.width - length : 0;
        if (!field.leftJustify)
            m_out.append(pad, ' ');
        m_out.append(text);
        if (field.leftJustify)
            m_out.append(pad, ' ');
        return true;
    }

    static std::string Render(const Field& field, const FormatArg& arg);

    std::string_view m_format;
    std::span<const FormatArg> m_args;
    std::size_t m_next = 0;
    std::string m_out;
};

// Expects digits without a sign; IntegerText adds the "-" afterwards, otherwise -5 with precision
// 3 would become "0-5".
std::string ZeroPad(std::string digits, std::optional<int> precision)
{
    if (precision && digits.size() < static_cast<std::size_t>(*precision))
        digits.insert(0, *precision - digits.size(), '0');
    return digits;
}

std::string UnsignedText(std::uint64_t value, int base)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A negative value that fits 32 bits shows its 32-bit pattern, as the
// integer type of the texts' arguments would.
std::uint64_t AsUnsigned(std::int64_t value)
{
    // -1 becomes 4294967295, but -2147483649 does not fit and keeps its 64-bit pattern.
    if (value < 0 && value >= std::numeric_limits<std::int32_t>::min())
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    return static_cast<std::uint64_t>(value);
}

std::string NonFinite(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string ToChars(double value, std::chars_format form, int precision)
{
    // The spare 400 bytes hold a sign, the point and the 309 integer digits of the largest double
    // in fixed form.
    std::string buffer(static_cast<std::size_t>(precision) + 400, '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, form, precision);
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
    return buffer;
}

// "1.5e+07" -> mantissa "1.5", exponent 7.
void SplitExponent(const std::string& text, std::string& mantissa, int& exponent)
{
    const std::size_t e = text.find('e');
    mantissa = text.substr(0, e);
    exponent = 0;
    // from_chars accepts a leading "-" but not a "+", so the plus is stepped over.
    if (e != std::string::npos)
        std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
}

std::string Scientific(double value, int significant)
{
    std::string mantissa;
    int exponent = 0;
    // One significant digit stands before the point, hence the minus one: 1234.5 with 3 digits
    // gives "1.23e+03", which ends up as "1.23E+003".
    SplitExponent(ToChars(value, std::chars_format::scientific, std::max(significant, 1) - 1), mantissa, exponent);
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    digits.insert(0, digits.size() < 3 ? 3 - digits.size() : 0, '0');
    return mantissa + "E" + (exponent < 0 ? "-" : "+") + digits;
}

// Unlike Scientific, writes the exponent without plus sign or padding: 1e20 gives "1E20".
std::string General(double value, int significant)
{
    std::string mantissa;
    int exponent = 0;
    const std::string text = ToChars(value, std::chars_format::general, std::max(significant, 1));
    if (text.find('e') == std::string::npos)
        return text;
    SplitExponent(text, mantissa, exponent);
    return mantissa + "E" + std::to_string(exponent);
}

std::string WithThousands(std::string fixed)
{
    const std::size_t begin = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
    std::size_t end = fixed.find('.');
    if (end == std::string::npos)
        end = fixed.size();
    // Works leftward from the point so that positions still to come do not shift: "1234567.89"
    // becomes "1234,567.89", then "1,234,567.89". begin keeps "-123" from turning into "-,123".
    for (std::size_t i = end; i > begin + 3; i -= 3)
        fixed.insert(i - 3, 1, ',');
    return fixed;
}

std::string IntegerText(const Field& field, std::int64_t value)
{
    switch (field.type) {
    case 'u':
        return ZeroPad(UnsignedText(AsUnsigned(value), 10), field.precision);
    case 'x':
        return ZeroPad(UnsignedText(AsUnsigned(value), 16), field.precision);
    default: {
        // Negating as unsigned also covers the smallest 64-bit value, whose magnitude no signed
        // 64-bit integer can hold.
        const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        return (value < 0 ? "-" : "") + ZeroPad(UnsignedText(magnitude, 10), field.precision);
    }
    }
}

std::string FloatText(const Field& field, double value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    switch (field.type) {
    case 'e':
        return Scientific(value, field.precision.value_or(15));
    case 'g':
        return General(value, field.precision.value_or(15));
    case 'n':
        return WithThousands(ToChars(value, std::chars_format::fixed, field.precision.value_or(2)));
    default:
        return ToChars(value, std::chars_format::fixed, field.precision.value_or(2));
    }
}

// A floating value for an integer specifier, truncated toward zero and
// held to the integer range.
std::int64_t Truncate(double value)
{
    // Casting a double outside the 64-bit range is undefined, so values are cut off at 9.2e18,
    // just inside the limit.
    if (value >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

std::string Formatter::Render(const Field& field, const FormatArg& arg)
{
    if (field.type == 's') {
        std::string text;
        if (arg.IsText())
            text = arg.Text();
        else if (arg.IsInteger())
            text = std::to_string(arg.Integer());
        else
            text = std::isfinite(arg.Float()) ? General(arg.Float(), 15) : NonFinite(arg.Float());
        // Numbers are cut too: 12345 with "%.3s" gives "123". The view points into text, so it is
        // copied before text is replaced.
        if (field.precision)
            text = std::string(FirstCodePoints(text, static_cast<std::size_t>(*field.precision)));
        return text;
    }
    if (arg.IsText())
        return arg.Text();
    const bool integerType = field.type == 'd' || field.type == 'u' || field.type == 'x';
    if (integerType) {
        if (arg.IsFloat() && !std::isfinite(arg.Float()))
            return NonFinite(arg.Float());
        return IntegerText(field, arg.IsInteger() ? arg.Integer() : Truncate(arg.Float()));
    }
    return FloatText(field, arg.IsFloat() ? arg.Float() : static_cast<double>(arg.Integer()));
}

}  // namespace

std::string SafeFormat(std::string_view format, std::span<const FormatArg> args)
{
    return Formatter(format, args).Run();
}

std::string SafeFormat(std::string_view format, std::initializer_list<FormatArg> args)
{
    return SafeFormat(format, std::span<const FormatArg>(args.begin(), args.size()));
}

}  // namespace Fmt
