/*
 * Pins down the byte layout and default values of the program settings record, whose fields sit at
 * fixed offsets in a block of 3993 bytes. Small readers decode numbers, texts and doubles straight
 * from the bytes, so the record's own getters are not trusted to check themselves. Other tests
 * change a copy of the built-in record through its setters or through ComputeDefaultWindowRects
 * and then look at the bytes around the change. The last test maps language names to character
 * sets and does not use the record.
 */
#include "core/programsettings.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Offsets are written out here on purpose rather than taken from the
// offsets header, so that a wrong constant there cannot hide itself.
std::int64_t Read(const tProgramSettingsRec& r, std::size_t offset, int width, bool isSigned)
{
    // Numbers are stored low byte first, so the loop starts at the highest byte. 10001 is 0x2711
    // and lies as 0x11, 0x27: v becomes 0x27, then 0x2711.
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | r.Bytes()[offset + static_cast<std::size_t>(i)];
    // A set top bit means negative: two bytes of 0xFF read as 65535, less 65536 gives -1. Eight
    // bytes are left out because shifting by 64 is undefined, and the plain cast already gives the
    // sign.
    if (isSigned && width < 8 && (v >> (8 * width - 1)) != 0)
        return static_cast<std::int64_t>(v) - (std::int64_t{1} << (8 * width));
    return static_cast<std::int64_t>(v);
}

// The search for the terminator stops at the field width, so a field filled to its last byte does
// not run on into its neighbour.
std::string ReadText(const tProgramSettingsRec& r, std::size_t offset, std::size_t width)
{
    const auto* p = reinterpret_cast<const char*>(r.Bytes().data() + offset);
    return std::string(p, strnlen(p, width));
}

// Joins two four-byte halves, the low one first, and copies the bits into the double. Reading them
// without sign matters: a negative lower half would be widened with ones and spoil the upper half
// in the OR.
double ReadDouble(const tProgramSettingsRec& r, std::size_t offset)
{
    double d;
    const std::uint64_t bits = static_cast<std::uint64_t>(Read(r, offset, 4, false))
                             | static_cast<std::uint64_t>(Read(r, offset + 4, 4, false)) << 32;
    std::memcpy(&d, &bits, 8);
    return d;
}

}  // namespace

TEST(ProgramSettingsRecord, SizeIsFixed)
{
    // The last field checked below, a double at 3985, ends exactly here: 3985 + 8 = 3993. A field
    // that grows or shrinks moves all that follow it.
    EXPECT_EQ(kProgramSettingsSize, 3993u);
    EXPECT_EQ(BuiltInProgramSettings().Bytes().size(), 3993u);
}

TEST(ProgramSettingsRecord, DefaultsSitAtTheirOffsets)
{
    struct Case { std::size_t offset; int width; std::int64_t value; };
    // Tables are addressed as start + entry x stride. Rectangles start at 2 with 20 bytes each,
    // four edges and a state, so ten of them end at 202. Tool windows take 22 bytes, five numbers
    // and two single bytes, and 18 of them end at 598. Toolbar buttons take 8 bytes, a flag at +0
    // and a width at +4, so 14 from 602 end at 714.
    const Case cases[] = {
        {0, 2, 1},
        // rectangles 0..7 are 0,0,640,480; 8 and 9 are 760x600 and 800x600
        {2, 4, 0}, {6, 4, 0}, {10, 4, 640}, {14, 4, 480}, {18, 4, 0},
        {2 + 7 * 20 + 8, 4, 640}, {2 + 7 * 20 + 12, 4, 480},
        {2 + 8 * 20 + 8, 4, 760}, {2 + 8 * 20 + 12, 4, 600},
        {2 + 9 * 20 + 8, 4, 800}, {2 + 9 * 20 + 12, 4, 600},
        // tool windows: entry 0, entry 3, entry 5, entry 8 (-1), entry 11, entry 15, entry 16 zero
        {202, 4, 0}, {206, 4, 0}, {210, 4, 569}, {214, 4, 50}, {218, 4, 1}, {222, 1, 1}, {223, 1, 1},
        {202 + 3 * 22, 4, 0}, {202 + 3 * 22 + 4, 4, 60}, {202 + 3 * 22 + 8, 4, 673}, {202 + 3 * 22 + 12, 4, 24},
        {202 + 3 * 22 + 16, 4, 2},
        {202 + 5 * 22, 4, 999}, {202 + 5 * 22 + 20, 1, 3},
        {202 + 6 * 22, 4, 1000}, {202 + 7 * 22 + 12, 4, 405}, {202 + 7 * 22 + 20, 1, 4},
        {202 + 8 * 22 + 8, 4, -1}, {202 + 8 * 22 + 20, 1, 5},
        {202 + 11 * 22, 4, 2}, {202 + 11 * 22 + 8, 4, 164}, {202 + 11 * 22 + 20, 1, 6},
        {202 + 15 * 22 + 4, 4, 23}, {202 + 15 * 22 + 12, 4, 32}, {202 + 15 * 22 + 21, 1, 1},
        {202 + 16 * 22 + 21, 1, 0}, {202 + 17 * 22 + 20, 1, 0},
        {598, 1, 0}, {599, 1, 0},
        // main toolbar: flags 1 for 0..9, widths
        {602, 1, 1}, {606, 4, 12}, {614, 4, 140}, {602 + 9 * 8, 1, 1}, {602 + 10 * 8, 1, 0}, {602 + 13 * 8, 1, 0},
        {602 + 13 * 8 + 4, 4, 120},
        {714, 1, 1}, {718, 4, 150}, {722, 1, 60}, {723, 1, 0}, {725, 1, 2}, {726, 1, 1}, {727, 1, 0},
        // second toolbar
        {728, 1, 1}, {732, 4, 80}, {728 + 2 * 8, 1, 0}, {728 + 3 * 8 + 4, 4, 180}, {728 + 8 * 8, 1, 0},
        {728 + 8 * 8 + 4, 4, 0}, {728 + 10 * 8 + 4, 4, 60}, {728 + 13 * 8, 1, 1}, {728 + 13 * 8 + 4, 4, 100},
        {842, 2, 10001}, {844, 2, 180}, {846, 2, 120}, {848, 2, 175}, {850, 2, 2},
        {934, 4, 9}, {938, 1, 0},
        // answer input flags at 957 + 2 x area
        {959, 2, 11}, {963, 2, 10}, {975, 2, 26}, {977, 2, 25}, {981, 2, 138}, {983, 2, 168}, {985, 2, 136},
        {987, 1, 6},
        {989, 1, 1}, {990, 1, 1}, {991, 1, 0}, {995, 1, 1}, {1002, 1, 0},
        {1003, 1, 1},
        {1004, 1, 1}, {1007, 1, 2}, {1008, 1, 2}, {1010, 1, 0}, {1011, 1, 1}, {1012, 1, 6}, {1013, 1, 1},
        {1015, 1, 0},
        {1016, 1, 0}, {1017, 1, 6}, {1018, 1, 52}, {1019, 1, 57}, {1022, 1, 71}, {1025, 1, 76}, {1026, 1, 1},
        {1027, 1, 2},
        // remote control: notes 36..45 and controller 64 on any channel; codes 7..9 unassigned
        {1028, 4, 0x00240030}, {1032, 4, 0x00260030}, {1048, 4, 0x002D0030}, {1052, 4, 0x00401030},
        {1056, 4, 0}, {1064, 4, 0},
        {1068, 2, 0}, {1070, 2, 94}, {1072, 2, 94},
        {1078, 2, 0}, {1082, 2, 100}, {1084, 2, 60}, {1090, 2, 24}, {1098, 2, 9}, {1102, 2, 110},
        {1104, 2, 77}, {1106, 2, 128}, {1112, 2, 125}, {1122, 2, 110}, {1124, 2, 39}, {1128, 2, 8},
        {1136, 2, 0},
        {1138, 2, 24}, {1140, 2, 24}, {1142, 2, 33}, {1144, 2, 40}, {1146, 2, 42}, {1148, 2, 105},
        {1150, 1, 0}, {1151, 1, 1}, {1152, 1, 0}, {1153, 1, 1}, {1154, 1, 0}, {1155, 1, 1}, {1156, 1, 1},
        {1157, 2, 256},
        {2187, 1, 0}, {2190, 1, 0}, {2191, 1, 100}, {2194, 1, 100},
        {2195, 1, 0}, {2196, 1, 4}, {2197, 1, 5}, {2198, 1, 0}, {2199, 1, 1}, {2200, 1, 0}, {2201, 1, 1},
        {2202, 1, 1}, {2203, 2, 120},
        {2205, 1, 0}, {2206, 1, 1}, {2207, 1, 1}, {2208, 1, 1}, {2209, 1, 0}, {2210, 1, 1}, {2212, 2, 85},
        {2342, 1, 0}, {2343, 1, 0}, {2344, 2, 0}, {2346, 1, 2}, {2347, 1, 20}, {2348, 2, 800}, {2350, 2, 4400},
        {2357, 1, 0}, {2358, 1, 12}, {2361, 1, 0}, {2362, 1, 4}, {2363, 1, 1},
        {2364, 1, 90}, {2365, 1, 50}, {2366, 1, 0}, {2367, 4, 0xFFFFFF}, {2371, 1, 1}, {2372, 1, 0},
        {2373, 1, 5}, {2374, 1, 0}, {2375, 1, 25}, {2376, 1, 0},
        {3913, 4, 0x1C},
    };
    const tProgramSettingsRec& r = BuiltInProgramSettings();
    // The sign is read only where a negative value is expected. Entry 8 of the tool windows holds
    // 0xFFFFFFFF at its third number, which then becomes -1.
    for (const Case& c : cases)
        EXPECT_EQ(Read(r, c.offset, c.width, c.value < 0), c.value) << "offset " << c.offset;

    const std::int64_t signedCases[][2] = {{1074, -1}, {1076, -1}};
    for (const auto& c : signedCases)
        EXPECT_EQ(Read(r, static_cast<std::size_t>(c[0]), 2, true), c[1]) << "offset " << c[0];

    EXPECT_EQ(ReadText(r, 2214, 32), "Correct.wav");
    EXPECT_EQ(ReadText(r, 2246, 32), "Wrong.wav");
    EXPECT_EQ(ReadText(r, 2278, 32), "TapClap.wav");
    EXPECT_EQ(ReadText(r, 2310, 32), "TapPiano.wav");
    // A zero first byte makes the text empty. The fields at 1163 are 256 bytes apart, and the
    // fourth ends at 2187, where the next checked byte lies.
    for (const std::size_t textField : {852u, 939u, 1163u, 1163u + 3 * 256u, 2377u, 2633u, 2889u, 3933u})
        EXPECT_EQ(r.Bytes()[textField], 0) << "text at " << textField;
    EXPECT_EQ(ReadDouble(r, 3917), 0.0);
    EXPECT_EQ(ReadDouble(r, 3925), -1.0);
    EXPECT_EQ(ReadDouble(r, 3985), 0.0);
}

TEST(ProgramSettingsRecord, UnnamedBytesAreZero)
{
    // These bytes lie between fields, such as 715 to 717 between the flag at 714 and the width at
    // 718. A value here would mean that some field is misplaced or too wide.
    const std::size_t unnamed[] = {600, 601, 715, 716, 717, 724, 840, 841, 930, 931, 932, 933, 1159, 1160,
                                   1161, 1162, 2211, 2352, 2353, 2354, 2355, 2356};
    for (const std::size_t offset : unnamed)
        EXPECT_EQ(BuiltInProgramSettings().Bytes()[offset], 0) << "offset " << offset;
}

TEST(ProgramSettingsRecord, KeySplitsOverTwoPlaces)
{
    tProgramSettingsRec r;
    // 70000 is 0x11170. The low 16 bits, 0x1170, go to offset 0 as 0x70, 0x11, and the remaining 1
    // goes to offset 2198. Both places must be written together, or Key() would mix two keys.
    r.SetKey(70000);
    EXPECT_EQ(r.Bytes()[0], 0x70);
    EXPECT_EQ(r.Bytes()[1], 0x11);
    EXPECT_EQ(r.Bytes()[2198], 0x01);
    EXPECT_EQ(r.Key(), 70000u);
}

TEST(ProgramSettingsRecord, TextFieldsKeepTheirTerminator)
{
    tProgramSettingsRec r = BuiltInProgramSettings();
    // The field has 20 bytes, so 19 characters fit before the terminator and the name loses its
    // last six.
    r.SetText(kPsLanguageName, kPsLanguageNameHigh, "A_very_long_language_name");
    EXPECT_EQ(ReadText(r, 939, 20), "A_very_long_languag");
    EXPECT_EQ(r.Bytes()[939 + 19], 0);
    r.SetText(kPsCorrectSound, kPsSoundNameHigh, std::string(40, 'x'));
    EXPECT_EQ(ReadText(r, 2214, 32), std::string(31, 'x'));
    // The next sound name begins right behind, at 2214 + 32 = 2246, so an unbounded copy of 40
    // characters would have overwritten it.
    EXPECT_EQ(ReadText(r, 2246, 32), "Wrong.wav");
    r.SetText(kPsRecentFiles, kPsPathHigh, std::string(300, 'p'));
    EXPECT_EQ(ReadText(r, 2889, 256).size(), 255u);
    EXPECT_EQ(r.Bytes()[2889 + 256], 0);
}

TEST(DefaultWindowRects, FollowTheScreenSize)
{
    struct Case { int w, h; int entry; tWindowRect rect; std::uint8_t size; };
    // The expected windows are centred across the screen and within its height less 128. For entry
    // 0 at 1440x900 that gives (1440 - 1050) / 2 = 195 and (772 - 694) / 2 = 39. At 800x600 just
    // 472 rows are left, and entry 1 keeps its 574, so its top is (472 - 574) / 2 = -51. A
    // negative top is therefore a valid result.
    const Case cases[] = {
        {1440, 900, 0, {195, 39, 195 + 1050, 39 + 694, 0}, 30},
        {1440, 900, 1, {280, 99, 280 + 880, 99 + 574, 0}, 30},
        {1440, 900, 7, {247, 0, 247 + 946, 772, 0}, 30},
        {1440, 900, 4, {80, 59, 80 + 1280, 59 + 654, 0}, 30},
        {1440, 900, 2, {215, 59, 215 + 1010, 59 + 654, 0}, 30},
        {800, 600, 0, {0, 0, 800, 472, 0}, 13},
        {800, 600, 1, {0, -51, 800, -51 + 574, 0}, 13},
        {800, 600, 4, {0, 20, 800, 452, 0}, 13},
        {800, 600, 7, {100, 0, 700, 472, 0}, 13},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the rectangles of one screen size from hiding a missing
        // write for the next.
        tProgramSettingsRec r = BuiltInProgramSettings();
        ComputeDefaultWindowRects(r, c.w, c.h);
        const tWindowRect got = r.WindowRect(c.entry);
        EXPECT_EQ(got.Left, c.rect.Left) << c.w << "x" << c.h << " entry " << c.entry;
        EXPECT_EQ(got.Top, c.rect.Top) << c.w << "x" << c.h << " entry " << c.entry;
        EXPECT_EQ(got.Right, c.rect.Right) << c.w << "x" << c.h << " entry " << c.entry;
        EXPECT_EQ(got.Bottom, c.rect.Bottom) << c.w << "x" << c.h << " entry " << c.entry;
        EXPECT_EQ(r.Byte(2375), c.size);
    }
}

TEST(DefaultWindowRects, KeepTheWindowState)
{
    tProgramSettingsRec r = BuiltInProgramSettings();
    // The fifth number is the window state, at 2 + 16 = 18. Computing new edges must leave it at
    // 2, or the user's window state would be lost.
    r.SetWindowRect(0, {1, 2, 3, 4, 2});
    ComputeDefaultWindowRects(r, 1440, 900);
    EXPECT_EQ(Read(r, 18, 4, false), 2);
}

TEST(LanguageCharset, FollowsTheLanguageName)
{
    struct Case { const char* name; int charset; };
    // Case does not matter, but the suffix does: plain Chinese goes with the traditional set, 136,
    // and "_simp" gives 134. Names without an entry, the empty one included, fall back to 1.
    const Case cases[] = {{"Russian", 204}, {"CHINESE", 136}, {"Chinese_trad", 136}, {"chinese_simp", 134},
                          {"Japanese", 128}, {"Korean", 129}, {"Hebrew", 177}, {"Greek", 161},
                          {"Turkish", 162}, {"Magyar", 238}, {"Czech", 238}, {"Deutsch", 1}, {"", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(DataAxs::GetLanguageCharset(c.name), c.charset) << c.name;
}
