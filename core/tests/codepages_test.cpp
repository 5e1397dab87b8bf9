/*
 * Checks the conversion of old single-byte and multi-byte texts to UTF-8. The built-in tables are
 * compared byte by byte with what iconv gives, so iconv serves as the reference. The two
 * conversions treat bad bytes differently: the table form drops them, the iconv form passes them
 * through.
 */
#include "core/codepages.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>
#include <iconv.h>

using OSCommon::LegacyTable;

namespace {

// The one UTF-16 unit glibc iconv gives for a single byte, or 0 when it
// rejects the byte or gives something else.
char16_t IconvByteChar(const char* charset, unsigned char b)
{
    // The byte order is named because plain "UTF-16" would put a byte order mark in front, and the
    // count of two bytes below would fail.
    const iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0xFFFF;
    char in[1] = {static_cast<char>(b)};
    char out[16] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    // The second call, without input, flushes what iconv holds back. CP1255 needs it: a Hebrew
    // letter may wait for a following point to combine with.
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)
                 && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok || sizeof out - outLeft != 2)
        return 0;
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
}

}   // namespace

TEST(CodePages, TablesMatchIconv)
{
    struct Case { LegacyTable table; const char* charset; int first; int last; };
    // Bytes outside first to last are expected to be unmapped. This matters for KOI8-R, where the
    // table holds letters only: iconv knows 0x80 and 0xFF, the table must not.
    const Case cases[] = {
        {LegacyTable::Cp1250, "CP1250", 0x80, 0xFF},
        {LegacyTable::Cp1252, "CP1252", 0x80, 0xFF},
        {LegacyTable::Cp1253, "CP1253", 0x80, 0xFF},
        {LegacyTable::Cp1255, "CP1255", 0x80, 0xFF},
        {LegacyTable::Koi8rLetters, "KOI8-R", 0xC0, 0xFE},
    };
    for (const auto& c : cases) {
        int mapped = 0;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char16_t expected = b >= c.first && b <= c.last ? IconvByteChar(c.charset, b) : 0;
            EXPECT_EQ(OSCommon::LegacyTableChar(c.table, static_cast<unsigned char>(b)), expected)
                << c.charset << " byte " << b;
            mapped += expected != 0;
        }
        // Without this, a run in which both sides gave 0 throughout would pass. The smallest
        // range, 0xC0 to 0xFE, has 63 bytes.
        EXPECT_GT(mapped, 60) << c.charset;   // iconv really answered
    }
}

TEST(CodePages, TableConversionDropsZeroAndUnmappedBytes)
{
    struct Case { LegacyTable table; std::string in; std::string out; };
    // The length 6 keeps the text from ending at its zero byte, and the split literal keeps "C"
    // from being read as part of \x81. Zero and the unmapped 0x81 disappear, while 0x7F and the
    // other ASCII bytes stay as they are.
    const Case cases[] = {
        {LegacyTable::Cp1252, std::string("A\0B\x81" "C\x7F", 6), "ABC\x7F"},
        {LegacyTable::Cp1252, "caf\xE9 \x80", "caf\u00E9 \u20AC"},
        {LegacyTable::Cp1250, "\xE8\x9A", "\u010D\u0161"},
        {LegacyTable::Koi8rLetters, "\xC0\xFE\x80\xA3\xFF", "\u044E\u0427"},
        {LegacyTable::Cp1255, "\xE0\xFF", "\u05D0"},
        {LegacyTable::Cp1253, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSCommon::LegacyTableToUTF8(c.in, c.table), c.out) << c.in;
}

TEST(CodePages, IconvPassesRejectedBytesThroughAndGoesOn)
{
    struct Case { const char* charset; std::string in; std::string out; };
    // A rejected byte is copied as it is and conversion goes on behind it, so the result need not
    // be valid UTF-8. An unknown charset returns the input unchanged.
    const Case cases[] = {
        {"SHIFT_JIS", "\x93\xFA\x96\x7B", "\u65E5\u672C"},
        {"SHIFT_JIS", "A\xFF\x82\xA0", "A\xFF\u3042"},
        {"SHIFT_JIS", "\x82\xA0\x82", "\u3042\x82"},                      // cut at the end
        {"SHIFT_JIS", std::string("\x82\xA0\0\0", 4), "\u3042"},          // zero padding
        {"EUC-KR", "\xB0\xA1", "\uAC00"},
        {"GB2312", "\xB0\xA1", "\u554A"},
        {"BIG5-HKSCS", "\xA4\xA4", "\u4E2D"},
        {"BIG5-HKSCS", "\x88\x66\xFF", "\u00CA\xFF"},   // held-back character kept, in order
        {"NO-SUCH-CHARSET", "\xE8\x01", "\xE8\x01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSCommon::IconvToUTF8(c.in, c.charset), c.out) << c.charset;
}

TEST(CodePages, IconvGrowsOutputBeyondTwiceTheInput)
{
    // Half-width katakana: one byte in, three bytes out.
    const std::string in(1000, '\xB1');
    std::string expected;
    for (int i = 0; i < 1000; ++i)
        expected += "\uFF71";
    // 1000 bytes become 3000, so a buffer of twice the input runs full and the conversion has to
    // continue in a larger one without losing or repeating a character.
    EXPECT_EQ(OSCommon::IconvToUTF8(in, "SHIFT_JIS"), expected);
}
