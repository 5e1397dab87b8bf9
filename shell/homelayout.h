#pragma once

// The home screen's arithmetic, apart from its window: where the page box
// goes in the client area, the rows of the mode buttons, the stand-alone
// choose-course button, and the info board's text broken into lines.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Settings byte: 1 plays the intro sound when the info board starts.
inline constexpr std::size_t kPsIntroMusic = 2371;

namespace HomeLayout {

struct tBoxPlace {
    int left = 0;
    int top = 0;
    bool logoVisible = false;
};
// The page box of boxWidth x boxHeight under a logo of logoHeight in a client of width x height.
tBoxPlace PlaceBox(int width, int height, int boxWidth, int boxHeight, int logoHeight);

struct tModeRows {
    int firstTop = 0;
    int step = 0;
};
tModeRows ModeRows(int modeCount);
// Top of the stand-alone choose-course button: below the rows, at least at the bottom.
int ChooseCourseTop(int modeCount, int panelHeight, int buttonHeight);
inline constexpr int kChooseCourseWidth = 200;

// Words joined by single spaces until the measured width exceeds maxWidth;
// a word wider than that stands alone.
void WrapTextIntoLines(const std::string& text, std::vector<std::string>& lines, bool blankLineFirst,
                       int maxWidth, const std::function<int(const std::string&)>& measure);

// The page text from the heading (entry 0) and paragraphs 1..10, each taken
// entry emptied. scrollStopLine is the blank line before paragraph 8 (0 without it).
void BuildInfoBoardLines(std::vector<std::string>& entries, std::vector<std::string>& lines, int& scrollStopLine,
                         int maxWidth, const std::function<int(const std::string&)>& measure);
// Stop line check of the start: 0 or beyond the end → the last empty line (-1 none).
int ResolveScrollStop(int scrollStopLine, const std::vector<std::string>& lines);

// Left of the lesson row number that ends at 18 pixels.
inline int LessonNumberLeft(int rowLeft, int numberWidth) { return rowLeft + 18 - numberWidth; }
// Icon top of a hovered area: area 7's picture is 4 pixels higher.
inline int AreaIconTop(int area) { return area == 7 ? 6 : 10; }

}  // namespace HomeLayout
