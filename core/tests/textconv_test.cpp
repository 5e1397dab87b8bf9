#include "core/textconv.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Restores the program-wide character set after a test.
class ScopedCharset {
public:
    explicit ScopedCharset(int charset) : m_old(OSCommon::LanguageCharset()) { OSCommon::SetLanguageCharset(charset); }
    ~ScopedCharset() { OSCommon::SetLanguageCharset(m_old); }
private:
    int m_old;
};

// One pixel per byte keeps the expected widths readable.
int ByteWidth(std::string_view text)
{
    return static_cast<int>(text.size());
}

}   // namespace

TEST(TextConv, LegacyTextFollowsLanguageCharset)
{
    struct Case { int charset; std::string in; std::string out; };
    const Case cases[] = {
        {238, "\xE8", "\u010D"},
        {1252, "\xE8", "\u00E8"},
        {1, "\xE8", "\u00E8"},
        {162, "\xE8", "\u00E8"},        // Turkish has no table of its own
        {0, "\xE8", "\u00E8"},
        {204, "\xC0", "\u044E"},
        {204, "\x80\xFF", ""},           // letters only, not full KOI8-R
        {161, "\xE1", "\u03B1"},
        {177, "\xE0", "\u05D0"},
        {128, "\x93\xFA\x96\x7B", "\u65E5\u672C"},
        {129, "\xB0\xA1", "\uAC00"},
        {134, "\xB0\xA1", "\u554A"},
        {136, "\xA4\xA4", "\u4E2D"},
        {238, "plain", "plain"},
    };
    for (const auto& c : cases) {
        const ScopedCharset charset(c.charset);
        EXPECT_EQ(OSCommon::LegacyTextToUTF8(c.in), c.out) << "charset " << c.charset;
    }
}

TEST(TextConv, ShortStringTakesLengthByteAndFlag)
{
    const ScopedCharset charset(238);
    struct Case { std::string buffer; int maxLength; bool isUTF8; std::string out; };
    const Case cases[] = {
        {std::string("\x00" "abc", 4), 3, false, ""},
        {"\x03\xE8" "ab", 3, false, "\u010D" "ab"},
        {"\x02\xC3\xA9", 2, true, "\u00E9"},
        {"\x02" "abc", 3, false, "ab"},
        {"\xFF" "abc", 3, false, "abc"},   // damaged length byte stays inside the field
    };
    for (const auto& c : cases) {
        // An exact-size copy lets the address sanitizer see any over-read.
        const std::vector<char> field(c.buffer.begin(), c.buffer.end());
        EXPECT_EQ(OSCommon::ShortStringToText(field.data(), c.maxLength, c.isUTF8), c.out) << c.buffer;
    }
}

TEST(TextConv, LegacyCharsConvertWholeFieldDroppingZeros)
{
    const char field[6] = {'A', '\xE8', 0, 'b', 0, 0};
    {
        const ScopedCharset charset(238);
        EXPECT_EQ(OSCommon::LegacyCharsToText(field, 5), "A\u010D" "b");
        EXPECT_EQ(OSCommon::LegacyCharsToText(field, 0), "A");
        EXPECT_EQ(OSCommon::LegacyCharsToText(field, -1), "");
    }
    const char sjis[6] = {'\x82', '\xA0', 0, 0, 0, 0};
    const ScopedCharset charset(128);
    EXPECT_EQ(OSCommon::LegacyCharsToText(sjis, 5), "\u3042");
}

TEST(TextConv, Utf16AndUtf8RoundTripAndReplaceMalformed)
{
    const std::string utf8 = "A\u00E9\u4E2D\U0001F600";
    const std::u16string utf16 = u"A\u00E9\u4E2D\U0001F600";
    EXPECT_EQ(OSCommon::UTF8ToUnicode(utf8), utf16);
    EXPECT_EQ(OSCommon::UnicodeToUTF8(utf16), utf8);
    EXPECT_EQ(OSCommon::UnicodeToUTF8(u""), "");

    const char16_t loneSurrogate[] = {u'a', 0xD800, u'b'};
    EXPECT_EQ(OSCommon::UnicodeToUTF8(std::u16string_view(loneSurrogate, 3)), "a\uFFFD" "b");
    EXPECT_EQ(OSCommon::UTF8ToUnicode("a\xFF" "b"), u"a\uFFFD" "b");
}

TEST(TextConv, CopyUtf8CharsCountsCharactersNotBytes)
{
    const std::string text = "a\u00F1b\u4E2D";   // 4 characters, 7 bytes
    struct Case { int start; int count; std::string out; };
    const Case cases[] = {
        {1, 10, text}, {2, 2, "\u00F1" "b"}, {4, 1, "\u4E2D"}, {5, 1, ""},
        {9, 3, ""}, {2, 0, ""}, {0, 2, "a\u00F1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSCommon::CopyUTF8Chars(text, c.start, c.count), c.out) << c.start << "," << c.count;
}

TEST(TextConv, CompareTextNoCaseLowerCasesThenComparesBytes)
{
    struct Case { std::string a; std::string b; int sign; };
    const Case cases[] = {
        {"Apple", "apple", 0},
        {"_a", "Ab", -1},            // '_' sorts before 'a' once lower-cased
        {"ab", "ABC", -1},
        {"b", "A", 1},
        {"\u00C4RGER", "\u00E4rger", 0},
        {"", "", 0},
        {"\u00E4", "z", 1},           // bytes, not letters: 0xC3 above 'z'
    };
    for (const auto& c : cases) {
        const int r = OSCommon::CompareTextNoCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(TextConv, SplitDelimitedKeepsBlanksAndEmptyPieces)
{
    struct Case { std::string text; std::vector<std::string> pieces; };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a;", {"a", ""}},
        {";", {"", ""}},
        {" a ; b", {" a ", " b"}},
        {"\"x;y\"", {"\"x", "y\""}},
        {"1;;3", {"1", "", "3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSCommon::SplitDelimited(c.text, ';'), c.pieces) << c.text;

    std::vector<std::string> list = {"old"};
    OSCommon::SplitDelimited("p,q", ',', list);
    EXPECT_EQ(list, (std::vector<std::string>{"p", "q"}));
}

TEST(TextConv, TrimBlanksDropsBlanksAndControlsAtBothEnds)
{
    struct Case { std::string text; std::string trimmed; };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"\x01" "a b\x1f", "a b"},
        {"  caf\xC3\xA9  ", "caf\xC3\xA9"},   // UTF-8 bytes are above ' '
        {std::string("\0x\0", 3), "x"},
        {"\xC2\xA0x", "\xC2\xA0x"},         // no-break space is no blank here
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSCommon::TrimBlanks(c.text), c.trimmed) << c.text;
}

TEST(TextConv, Ampersands)
{
    struct Case { std::string caption; std::string stripped; std::string ensured; };
    const Case cases[] = {
        {"&File", "File", "&File"},
        {"Save &As", "Save As", "Save &As"},
        {"Tom && Jerry", "Tom  Jerry", "Tom && Jerry"},
        {"Help", "Help", "&Help"},
        {"", "", "&"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSCommon::StripAmpersands(c.caption), c.stripped);
        std::string caption = c.caption;
        OSCommon::EnsureAmpersand(caption);
        EXPECT_EQ(caption, c.ensured);
    }
}

TEST(TextConv, DropLeadingFolder)
{
    EXPECT_EQ(OSCommon::DropLeadingFolder("Users/anna/"), "anna/");
    EXPECT_EQ(OSCommon::DropLeadingFolder("anna/"), "");
    EXPECT_EQ(OSCommon::DropLeadingFolder("anna"), "");
}

TEST(TextConv, ShortenPathDropsLeadingFoldersUntilItFits)
{
    const std::string path = "/Users/anna/Music/Setups/scales.tal";   // 35 pixels
    struct Case { int maxWidth; std::string shown; };
    const Case cases[] = {
        {35, path},
        {34, "/.../anna/Music/Setups/scales.tal"},
        {28, "/.../Music/Setups/scales.tal"},
        {27, "/.../Setups/scales.tal"},
        {15, "/.../scales.tal"},
        {14, "scales.tal"},
        {3, "scales.tal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSCommon::ShortenPathToWidth(path, ByteWidth, c.maxWidth), c.shown) << c.maxWidth;
}

TEST(TextConv, ShortenPathEdgeForms)
{
    struct Case { std::string path; int maxWidth; std::string shown; };
    const Case cases[] = {
        {"averyveryverylongname.tal", 3, "averyveryverylongname.tal"},   // no '/'
        {"/scales.tal", 5, "scales.tal"},                                 // nothing but the root
        {"music/setups/a.tal", 10, ".../a.tal"},                          // relative: no prefix
        {"\\\\srv/music/a.tal", 13, "\\\\.../a.tal"},                     // leading backslashes kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSCommon::ShortenPathToWidth(c.path, ByteWidth, c.maxWidth), c.shown) << c.path;

    // A canvas without a device context cannot measure: the path stays.
    EXPECT_EQ(OSCommon::ShortenPathToWidth("/a/b/c.tal", OSCommon::TextWidthFn{}, 1), "/a/b/c.tal");
}
