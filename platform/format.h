#pragma once

// Formatting of language texts. The formats come from a user-editable
// language file, so nothing in a format may crash the program or read past
// the arguments: SafeFormat replaces printf and the class library's Format.
//
// Specifier:  %[index:][-][width][.precision]type   (type is case-insensitive)
//   d  decimal integer; precision = minimum digits ("%.3d" of -5 is "-005")
//   u  unsigned decimal (a negative 32-bit value shows as its 32-bit pattern)
//   x  upper-case hexadecimal (two's complement for negatives); precision as d
//   f  fixed, precision digits after the point (default 2)
//   n  as f, with "," between thousands
//   e  scientific, precision significant digits (default 15), "E+003" exponent
//   g  shortest of fixed and scientific, precision significant digits (default 15)
//   s  text; precision = at most that many characters
//   %% a single "%"
// Width and precision may be "*" (taken from the next argument, an integer).
// "-" left-justifies within width. Width and precision count characters
// (code points), never bytes, and are capped at kMaxFormatWidth. The decimal
// point is always "." whatever the process locale.
//
// Faults in a format or its arguments never crash and never throw:
//   - a specifier without an argument (too few, or an index out of range),
//     an unknown type letter, or a "%" at the end is copied to the result
//     unchanged and uses no argument;
//   - surplus arguments are ignored;
//   - a mismatched argument is converted: a number for "s" gives its text
//     ("g" form for floating values); text for a number specifier is put in
//     unchanged (padded to width); a floating value for d/u/x is truncated
//     toward zero; an integer for e/f/g/n is used as a floating value.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Fmt {

constexpr int kMaxFormatWidth = 1024;

// One argument: an integer, a floating value or a text (copied).
class FormatArg {
public:
    template <typename T>
        requires std::is_integral_v<T>
    FormatArg(T value) : m_value(static_cast<std::int64_t>(value)) {}
    FormatArg(double value) : m_value(value) {}
    FormatArg(float value) : m_value(static_cast<double>(value)) {}
    FormatArg(const char* text) : m_value(std::string(text ? text : "")) {}
    FormatArg(std::string_view text) : m_value(std::string(text)) {}
    FormatArg(const std::string& text) : m_value(text) {}
    FormatArg(std::string&& text) : m_value(std::move(text)) {}

    bool IsInteger() const { return std::holds_alternative<std::int64_t>(m_value); }
    bool IsFloat() const { return std::holds_alternative<double>(m_value); }
    bool IsText() const { return std::holds_alternative<std::string>(m_value); }
    std::int64_t Integer() const { return std::get<std::int64_t>(m_value); }
    double Float() const { return std::get<double>(m_value); }
    const std::string& Text() const { return std::get<std::string>(m_value); }

private:
    std::variant<std::int64_t, double, std::string> m_value;
};

// Fills format with args as described above. Any thread.
std::string SafeFormat(std::string_view format, std::span<const FormatArg> args);
std::string SafeFormat(std::string_view format, std::initializer_list<FormatArg> args);
inline std::string SafeFormat(std::string_view format)
{
    return SafeFormat(format, std::span<const FormatArg>{});
}

}  // namespace Fmt

using Fmt::FormatArg;
using Fmt::SafeFormat;
