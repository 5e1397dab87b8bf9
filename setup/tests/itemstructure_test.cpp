/*
 * Checks the pictures computed for chord and scale structures against exact pixel values. Tones
 * builds the tone array, DrawStaffStructure turns it into images and ledger lines, and HeadXs and
 * Accidentals split those images so that a test compares one kind at a time. The last two tests
 * check the key marks and the place of the panel beside a list item as plain boxes, so no window
 * is needed. A change of the layout sizes needs new numbers here.
 */
#include "setup/itemstructure.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace ItemStructure;

namespace {

struct Tones {
    std::vector<tToneItem> items;
    Tones(std::initializer_list<std::pair<int, int>> tones)   // pitch, written accidental
    {
        for (const auto& [p, a] : tones)
            items.push_back({static_cast<std::int8_t>(p), static_cast<std::int8_t>(a), 0, 0});
    }
};

constexpr tBox kArea{0, 0, 180, 55};
constexpr int kPictureHeight = 40;

// Keeps the order of the images, so the result can be compared tone by tone.
std::vector<int> HeadXs(const tStaffDrawing& d)
{
    std::vector<int> xs;
    for (const auto& image : d.Images)
        if (image.Image == tStaffImage::Head)
            xs.push_back(image.X);
    return xs;
}

// Every image that is not a head lands here, so an unexpected kind makes the comparison fail
// instead of going unnoticed.
std::vector<tStaffImage> Accidentals(const tStaffDrawing& d)
{
    std::vector<tStaffImage> kinds;
    for (const auto& image : d.Images)
        if (image.Image != tStaffImage::Head)
            kinds.push_back(image.Image);
    return kinds;
}

}  // namespace

// C E G are thirds and share x 35. In C D E the D is a second above C and moves 5 pixels right to
// 40; E is a second above the moved D and returns to 35.
TEST(ItemStructure, SecondsShiftTheUpperHead)
{
    const Tones ceg{{60, 0}, {64, 0}, {67, 0}};
    const Tones cde{{60, 0}, {62, 0}, {64, 0}};
    const auto triad = DrawStaffStructure(kArea, ceg.items.data(), 3, true, kPictureHeight);
    EXPECT_EQ(HeadXs(triad), (std::vector<int>{35, 35, 35}));
    const auto cluster = DrawStaffStructure(kArea, cde.items.data(), 3, true, kPictureHeight);
    EXPECT_EQ(HeadXs(cluster), (std::vector<int>{35, 40, 35}));
}

TEST(ItemStructure, LedgerLines)
{
    struct Case {
        int pitch;
        std::size_t lines;
        int y;   // of the first line
    };
    // The y of the top staff line: (50 - 40) / 2 + 22 = 27. Staff lines are 4 pixels apart, so the
    // ledger line of C 60 lies five steps down at 47 and that of A 81 one step up at 23.
    const int T = (50 - kPictureHeight) / 2 + 22;
    // The first ledger line is the one nearest the staff: 84 needs two lines but starts at the
    // same y as 81, and 57 at the same y as 60.
    const Case cases[] = {{60, 1, T + 20}, {81, 1, T - 4}, {79, 0, 0}, {64, 0, 0}, {84, 2, T - 4}, {57, 2, T + 20}};
    for (const auto& c : cases) {
        const Tones one{{c.pitch, 0}};
        const auto d = DrawStaffStructure(kArea, one.items.data(), 1, true, kPictureHeight);
        ASSERT_EQ(d.LedgerLines.size(), c.lines) << c.pitch;
        if (c.lines > 0)
            EXPECT_EQ(d.LedgerLines[0].Y, c.y) << c.pitch;
    }
}

TEST(ItemStructure, ScaleAccidentals)
{
    struct Case {
        const char* what;
        Tones tones;
        std::vector<tStaffImage> accidentals;
    };
    using I = tStaffImage;
    // Pitch plus written accidental gives the letter's natural tone: 61 with -1 is C sharp and 59
    // with 1 is C flat, both on C 60. The order of the images counts too: the C flat case expects
    // the flat before its natural.
    const Case cases[] = {
        {"black keys without spelling are flats", {{61, 0}, {63, 0}}, {I::Flat, I::Flat}},
        {"a flat repeated on its letter is drawn once", {{61, 0}, {63, 0}, {61, 0}}, {I::Flat, I::Flat}},
        {"a natural between two flats on one letter", {{61, 0}, {62, 0}, {61, 0}}, {I::Flat, I::Natural, I::Flat}},
        {"a natural after a sharp", {{61, -1}, {60, 0}}, {I::Sharp, I::Natural}},
        {"a flat after a sharp on one letter gets a natural and the flat", {{61, -1}, {59, 1}}, {I::Sharp, I::Flat, I::Natural}},
        {"a sharp repeated on its letter is drawn once", {{61, -1}, {61, -1}}, {I::Sharp}},
        {"tones above 96 are left out", {{97, 0}, {98, 0}}, {}},
    };
    for (const auto& c : cases) {
        const auto d = DrawStaffStructure(kArea, c.tones.items.data(), static_cast<int>(c.tones.items.size()), false,
                                          kPictureHeight);
        EXPECT_EQ(Accidentals(d), c.accidentals) << c.what;
    }
}

TEST(ItemStructure, KeyboardMarksSkipTonesOutsideThePicture)
{
    // The picture runs from F 53 to C 96, so 52 and 97 get no mark and four of the six tones
    // remain. An octave is 77 pixels wide, which puts C 96, three octaves above C 60, at 231 + 46
    // = 277.
    const Tones tones{{52, 0}, {53, 0}, {54, 0}, {60, 0}, {96, 0}, {97, 0}};
    const auto marks = KeyboardMarks(tones.items.data(), static_cast<int>(tones.items.size()));
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0], (tBox{2, 13, 8, 19}));   // F, white
    EXPECT_EQ(marks[1], (tBox{7, 5, 13, 11}));   // F sharp, black
    EXPECT_EQ(marks[2].Left, 46);                // C
    EXPECT_EQ(marks[3].Left, 3 * 77 + 46);       // C 96: offset 43 from F
}

TEST(ItemStructure, PanelBesideTheItem)
{
    struct Case {
        int index, kind;
        tPanelPlacement want;
    };
    const tBox item{4, 100, 140, 116};
    // The panel starts 13 pixels right of the item and 1 above its top, at 153 and 99. At index 0
    // it stays there; at index 2 it is moved up, by 27 for the panel 55 high and by 10 for the one
    // 40 high.
    const Case cases[] = {
        {0, 1, {true, {153, 99, 153 + kKeyboardWidth, 99 + kKeyboardHeight}}},
        {0, 3, {true, {153, 99, 153 + 120, 99 + 55}}},
        {2, 3, {true, {153, 72, 153 + 120, 72 + 55}}},
        {2, 2, {true, {153, 99 - 10, 153 + 298, 99 - 10 + 40}}},
        {0, 2, {true, {153, 99, 153 + 298, 99 + 40}}},
    };
    for (const auto& c : cases) {
        const tPanelPlacement p = PlaceStructurePanel(item, c.index, c.kind, 300, 40, 120);
        EXPECT_EQ(p.Visible, c.want.Visible) << c.index << "/" << c.kind;
        EXPECT_EQ(p.Bounds, c.want.Bounds) << c.index << "/" << c.kind;
    }
    // This item has no height (top and bottom are both 100), so the panel is hidden and also
    // parked at top -500.
    const tPanelPlacement hidden = PlaceStructurePanel({4, 100, 140, 100}, 3, 1, 300, 40, 120);
    EXPECT_FALSE(hidden.Visible);
    EXPECT_EQ(hidden.Bounds.Top, -500);
    EXPECT_FALSE(PlaceStructurePanel(item, -1, 1, 300, 40, 120).Visible);
}
