#pragma once

// Text helpers shared by the stored formats and the windows: legacy 8-bit
// text to UTF-8 by the interface language's character set, UTF-16 and UTF-8,
// character-wise copying, case-blind comparison, splitting, caption
// ampersands and shortening a path to a pixel width. Main thread only (the
// character set is program-wide).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace OSCommon {

// Windows character-set numbers that select a conversion other than
// code page 1252.
constexpr int kCharsetShiftJis = 128;
constexpr int kCharsetHangul = 129;
constexpr int kCharsetGb2312 = 134;
constexpr int kCharsetBig5 = 136;
constexpr int kCharsetGreek = 161;
constexpr int kCharsetHebrew = 177;
constexpr int kCharsetRussian = 204;
constexpr int kCharsetEastEurope = 238;
constexpr int kCharsetDefault = 1;

// The character set of the interface language; set when the program
// settings are loaded, 1 until then.
int LanguageCharset();
void SetLanguageCharset(int charset);

// Legacy 8-bit text to UTF-8 by LanguageCharset (or by the given set).
// Numbers without a conversion of their own use code page 1252.
std::string LegacyTextToUTF8(std::string_view text);
std::string LegacyTextToUTF8(std::string_view text, int charset);

// Pascal short string: a length byte and up to maxLength bytes (the buffer
// holds maxLength + 1 bytes). A length byte above maxLength counts as
// maxLength. With isUTF8 the bytes are taken as they are.
std::string ShortStringToText(const std::uint8_t* buffer, int maxLength, bool isUTF8);
std::string ShortStringToText(const char* buffer, int maxLength, bool isUTF8);
// LegacyTextToUTF8 of all highIndex + 1 bytes of a fixed field, zero bytes
// included (they produce nothing).
std::string LegacyCharsToText(const std::uint8_t* field, int highIndex);
std::string LegacyCharsToText(const char* field, int highIndex);

// Malformed input becomes U+FFFD.
std::string UnicodeToUTF8(std::u16string_view text);
std::u16string UTF8ToUnicode(std::string_view text);

// At most count characters (code points) from the start-th (1-based; below
// 1 counts as 1); empty when start lies beyond the end.
std::string CopyUTF8Chars(std::string_view text, int start, int count);

// Negative, 0 or positive: both texts lower-cased for the current locale,
// then compared byte by byte (a prefix sorts first).
int CompareTextNoCase(std::string_view a, std::string_view b);

// Pieces between delimiters, blanks kept: "" gives none, "a;" gives "a" and
// "", ";" gives two empty pieces. The second form clears list first.
std::vector<std::string> SplitDelimited(std::string_view text, char delimiter);
void SplitDelimited(std::string_view text, char delimiter, std::vector<std::string>& list);

// The text without leading and trailing blanks and control characters
// (every byte up to ' '); bytes of other UTF-8 characters are kept.
std::string TrimBlanks(std::string_view text);

// Captions with accelerator marks.
std::string StripAmpersands(std::string_view caption);
void EnsureAmpersand(std::string& caption);   // prefixes '&' when there is none

// Removes the first folder name and the '/' after it: "a/b/" gives "b/";
// a text without '/' gives "".
std::string DropLeadingFolder(std::string_view folders);

// Pixel width of a text as a canvas would draw it. An empty function stands
// for a canvas that has no device context yet.
using TextWidthFn = std::function<int(std::string_view)>;
// The path, or a form with leading folders replaced by "..." that fits
// maxWidth ("/.../Setups/scales.tal"), or else the file name alone.
std::string ShortenPathToWidth(std::string_view path, const TextWidthFn& textWidth, int maxWidth);

}   // namespace OSCommon
