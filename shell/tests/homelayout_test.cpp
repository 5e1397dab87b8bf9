/*
 * Checks the home screen's layout arithmetic with plain numbers and strings, so no window or font
 * is needed. The tests cover box and logo placement, mode rows and word wrapping. They also follow
 * the two-step scroll stop, where the line builder reports a stop that a resolver then turns into
 * a line index.
 */
#include "shell/homelayout.h"

#include <gtest/gtest.h>

namespace {

// Ten units per byte stand in for a font, which makes wrap widths easy to work out: "aa bb" is 50.
int CharWidth(const std::string& s)
{
    return static_cast<int>(s.size()) * 10;
}

TEST(HomeLayout, BoxTopAndLogo)
{
    const struct {
        int height, boxHeight, logoHeight, top;
        bool logo;
    } cases[] = {
        {1000, 648, 60, (1000 - 648 - 60) / 2 + 60, true},   // centred below the logo
        {740, 648, 60, 80, true},                            // top below 80 → 80
        {680, 648, 60, 72, true},                            // H - box - 40 < 0 → H - box + 40
        {650, 648, 60, 42, false},
        {500, 648, 60, -40, false},                          // never below -40
    };
    for (const auto& c : cases) {
        const HomeLayout::tBoxPlace place = HomeLayout::PlaceBox(1200, c.height, 996, c.boxHeight, c.logoHeight);
        EXPECT_EQ(place.top, c.top) << c.height;
        EXPECT_EQ(place.logoVisible, c.logo) << c.height;
        EXPECT_EQ(place.left, (1200 - 996) / 2);
    }
}

TEST(HomeLayout, ModeRowsAndChooseCourseButton)
{
    EXPECT_EQ(HomeLayout::ModeRows(3).firstTop, 10);
    EXPECT_EQ(HomeLayout::ModeRows(3).step, 32);
    EXPECT_EQ(HomeLayout::ModeRows(4).firstTop, 0);
    EXPECT_EQ(HomeLayout::ModeRows(4).step, 25);
    EXPECT_EQ(HomeLayout::ChooseCourseTop(3, 159, 27), 159 - 27 - 4);   // at the bottom
    // The bottom position would be 159 - 27 - 4 = 128, but six rows reach lower, so the button
    // moves to 150.
    EXPECT_EQ(HomeLayout::ChooseCourseTop(6, 159, 27), 150);            // below the last row
}

TEST(HomeLayout, WrapBreaksAtWidthAndKeepsLongWordsWhole)
{
    std::vector<std::string> lines;
    // "aa bb" measures exactly 50 and still fits, while adding " cc" would make 80. The 21-letter
    // word measures 210 and gets a line of its own instead of being split.
    HomeLayout::WrapTextIntoLines("aa bb cc averyveryverylongword dd", lines, true, 50, CharWidth);
    EXPECT_EQ(lines, (std::vector<std::string>{"", "aa bb", "cc", "averyveryverylongword", "dd"}));
}

TEST(HomeLayout, InfoBoardLinesAndScrollStop)
{
    std::vector<std::string> entries(11);
    entries[0] = "Welcome";
    entries[1] = "one<br>two";
    entries[3] = "three";
    std::vector<std::string> lines;
    int stop = 0;
    HomeLayout::BuildInfoBoardLines(entries, lines, stop, 1000, CharWidth);
    EXPECT_EQ(lines, (std::vector<std::string>{"Welcome", "", "one", "two", "", "three"}));
    EXPECT_TRUE(entries[1].empty());
    EXPECT_EQ(entries[0], "Welcome");
    // Without paragraph 8 the scroller stops at the last empty line.
    EXPECT_EQ(stop, 0);
    // A stop of 0 means none was set, so the resolver searches the lines: indexes 1 and 4 are
    // empty and the later one wins.
    EXPECT_EQ(HomeLayout::ResolveScrollStop(stop, lines), 4);

    entries[8] = "rest";
    lines.clear();
    HomeLayout::BuildInfoBoardLines(entries, lines, stop, 1000, CharWidth);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(HomeLayout::ResolveScrollStop(stop, lines), 1);
    // With no stop set and no empty line to fall back on, the result is -1.
    EXPECT_EQ(HomeLayout::ResolveScrollStop(0, {"x"}), -1);
}

TEST(HomeLayout, LessonNumbersAndAreaIcons)
{
    EXPECT_EQ(HomeLayout::LessonNumberLeft(0, 7), 11);
    EXPECT_EQ(HomeLayout::AreaIconTop(7), 6);
    EXPECT_EQ(HomeLayout::AreaIconTop(2), 10);
}

}  // namespace
