/*
 * Turns legacy 8-bit text and UTF-16 into UTF-8 and offers helpers on UTF-8 strings. The
 * short-string and fixed-field readers cut out the bytes and pass them to LegacyTextToUTF8, which
 * picks a converter from one program-wide variable, so SetLanguageCharset must run before such
 * text is read. The splitting, trimming and path helpers work on bytes, which holds because ASCII
 * bytes do not occur inside a multi-byte UTF-8 character.
 */
#include "core/textconv.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include "core/codepages.h"

namespace OSCommon {

namespace {

int g_languageCharset = kCharsetDefault;

constexpr UChar32 kReplacementChar = 0xFFFD;

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset of the index-th character (0-based), or text.size() when the
// text has fewer characters.
std::size_t CharOffset(std::string_view text, int index)
{
    // In the bytes 61 C3 A9 62, index 2 steps to 1 and then over C3 A9 to 3. A step takes at least
    // one byte, so malformed text cannot stall the loop.
    std::size_t pos = 0;
    while (pos < text.size() && index > 0) {
        ++pos;
        while (pos < text.size() && IsContinuationByte(text[pos]))
            ++pos;
        --index;
    }
    return pos;
}

std::string LowerCase(std::string_view text)
{
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toLower(icu::Locale::getDefault());
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

}   // namespace

int LanguageCharset()
{
    return g_languageCharset;
}

void SetLanguageCharset(int charset)
{
    g_languageCharset = charset;
}

std::string LegacyTextToUTF8(std::string_view text)
{
    return LegacyTextToUTF8(text, g_languageCharset);
}

std::string LegacyTextToUTF8(std::string_view text, int charset)
{
    switch (charset) {
    case kCharsetShiftJis: return IconvToUTF8(text, "SHIFT_JIS");
    case kCharsetHangul: return IconvToUTF8(text, "EUC-KR");
    case kCharsetGb2312: return IconvToUTF8(text, "GB2312");
    case kCharsetBig5: return IconvToUTF8(text, "BIG5-HKSCS");
    case kCharsetGreek: return LegacyTableToUTF8(text, LegacyTable::Cp1253);
    case kCharsetHebrew: return LegacyTableToUTF8(text, LegacyTable::Cp1255);
    case kCharsetRussian: return LegacyTableToUTF8(text, LegacyTable::Koi8rLetters);
    case kCharsetEastEurope: return LegacyTableToUTF8(text, LegacyTable::Cp1250);
    default: return LegacyTableToUTF8(text, LegacyTable::Cp1252);
    }
}

std::string ShortStringToText(const std::uint8_t* buffer, int maxLength, bool isUTF8)
{
    return ShortStringToText(reinterpret_cast<const char*>(buffer), maxLength, isUTF8);
}

std::string ShortStringToText(const char* buffer, int maxLength, bool isUTF8)
{
    if (buffer == nullptr || maxLength <= 0)
        return {};
    // A damaged length byte must not read past the field.
    const int length = std::min<int>(static_cast<unsigned char>(buffer[0]), maxLength);
    // Text starts behind the length byte; with maxLength 20, a length byte of 200 yields bytes 1
    // to 20.
    const std::string_view bytes(buffer + 1, static_cast<std::size_t>(length));
    if (isUTF8)
        return std::string(bytes);
    return LegacyTextToUTF8(bytes);
}

std::string LegacyCharsToText(const std::uint8_t* field, int highIndex)
{
    return LegacyCharsToText(reinterpret_cast<const char*>(field), highIndex);
}

std::string LegacyCharsToText(const char* field, int highIndex)
{
    // highIndex is the last valid index, so 0 still means one byte and only a negative value is
    // empty.
    if (field == nullptr || highIndex < 0)
        return {};
    return LegacyTextToUTF8(std::string_view(field, static_cast<std::size_t>(highIndex) + 1));
}

std::string UnicodeToUTF8(std::u16string_view text)
{
    if (text.empty())
        return {};
    const auto* src = reinterpret_cast<const UChar*>(text.data());
    const auto srcLength = static_cast<int32_t>(text.size());
    int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Measures first: with no buffer ICU reports the needed length and an overflow status. That
    // status must be reset, as ICU calls return at once when they are handed a failure.
    u_strToUTF8WithSub(nullptr, 0, &needed, src, srcLength, kReplacementChar, nullptr, &status);
    std::string out(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), needed, &needed, src, srcLength, kReplacementChar, nullptr, &status);
    // The buffer has no room for a terminator, which ICU reports as a warning and not as a
    // failure.
    if (U_FAILURE(status))
        return {};
    return out;
}

std::u16string UTF8ToUnicode(std::string_view text)
{
    if (text.empty())
        return {};
    const auto srcLength = static_cast<int32_t>(text.size());
    int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Counts UTF-16 units, not characters: a character beyond U+FFFF takes four bytes here and two
    // units in the result.
    u_strFromUTF8WithSub(nullptr, 0, &needed, text.data(), srcLength, kReplacementChar, nullptr, &status);
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), needed, &needed, text.data(), srcLength,
                         kReplacementChar, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    return out;
}

std::string CopyUTF8Chars(std::string_view text, int start, int count)
{
    if (count <= 0)
        return {};
    // For the bytes 61 C3 A9 62, start 2 and count 1 give offset 1, then a length of 2 within the
    // rest: C3 A9.
    const std::size_t from = CharOffset(text, std::max(start, 1) - 1);
    const std::string_view rest = text.substr(from);
    return std::string(rest.substr(0, CharOffset(rest, count)));
}

int CompareTextNoCase(std::string_view a, std::string_view b)
{
    // std::string compares char as unsigned, like a byte-wise memcmp.
    const int result = LowerCase(a).compare(LowerCase(b));
    // compare promises only a sign, so the result is reduced to -1, 0 or 1.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

std::vector<std::string> SplitDelimited(std::string_view text, char delimiter)
{
    std::vector<std::string> list;
    SplitDelimited(text, delimiter, list);
    return list;
}

void SplitDelimited(std::string_view text, char delimiter, std::vector<std::string>& list)
{
    // text must not point into list, whose strings end here.
    list.clear();
    if (text.empty())
        return;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(delimiter, begin);
        if (end == std::string_view::npos) {
            // After a final delimiter begin equals text.size(), which substr accepts and returns
            // as the last empty piece.
            list.emplace_back(text.substr(begin));
            return;
        }
        list.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::string TrimBlanks(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and letters
    // would be trimmed as blanks.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string StripAmpersands(std::string_view caption)
{
    std::string out;
    out.reserve(caption.size());
    std::copy_if(caption.begin(), caption.end(), std::back_inserter(out), [](char c) { return c != '&'; });
    return out;
}

void EnsureAmpersand(std::string& caption)
{
    if (caption.find('&') == std::string::npos)
        caption.insert(caption.begin(), '&');
}

std::string DropLeadingFolder(std::string_view folders)
{
    const std::size_t slash = folders.find('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(folders.substr(slash + 1));
}

std::string ShortenPathToWidth(std::string_view path, const TextWidthFn& textWidth, int maxWidth)
{
    const std::size_t lastSlash = path.rfind('/');
    if (!textWidth || lastSlash == std::string_view::npos || textWidth(path) <= maxWidth)
        return std::string(path);

    const std::string fileName(path.substr(lastSlash + 1));
    std::string_view folders = path.substr(0, lastSlash + 1);
    std::size_t prefixLength = 0;
    // Leading separators are kept apart, so that the two slashes of a network path survive the
    // shortening.
    while (prefixLength < folders.size() && IsPathSeparator(folders[prefixLength]))
        ++prefixLength;
    const std::string prefix(folders.substr(0, prefixLength));
    std::string rest(folders.substr(prefixLength));
    if (rest.empty())
        return fileName;

    std::string shown;
    bool fits = false;
    // For /home/x/Setups/scales.tal the tries are /.../x/Setups/scales.tal, /.../Setups/scales.tal
    // and /.../scales.tal. Each pass drops one folder, so rest runs empty and the loop ends.
    do {
        rest = DropLeadingFolder(rest);
        shown = prefix + ".../" + rest + fileName;
        fits = textWidth(shown) <= maxWidth;
    } while (!rest.empty() && !fits);
    // The bare file name is not measured and may still be wider than maxWidth.
    return fits ? shown : fileName;
}

}   // namespace OSCommon
