/*
 * Computes positions and line breaks for the home screen from plain numbers and strings. Text
 * width comes from a measure function the caller passes in, so no window is needed. The info board
 * text is built first, and the stop line it yields is then checked by ResolveScrollStop.
 */
#include "shell/homelayout.h"

namespace HomeLayout {

tBoxPlace PlaceBox(int width, int height, int boxWidth, int boxHeight, int logoHeight)
{
    tBoxPlace place;
    // Centres the box in the space under the logo: height 800, box 600 and logo 100 give 150. With
    // height 600 the result 50 is raised to 80, but the box then lacks room, so top becomes 40 and
    // the logo is hidden. Height 500 would give -60 and stops at -40.
    int top = (height - boxHeight - logoHeight) / 2 + logoHeight;
    if (top < 80) {
        top = 80;
        if (height - boxHeight - 40 < 0) {
            top = height - boxHeight + 40;
            if (top < -40)
                top = -40;
        }
    }
    place.top = top;
    place.logoVisible = top > 70;
    place.left = (width - boxWidth) / 2;
    return place;
}

tModeRows ModeRows(int modeCount)
{
    return modeCount > 3 ? tModeRows{0, 25} : tModeRows{10, 32};
}

int ChooseCourseTop(int modeCount, int panelHeight, int buttonHeight)
{
    const tModeRows rows = ModeRows(modeCount);
    // The top a further row would have: three modes give 10 + 3 * 32 = 106, four give 4 * 25 =
    // 100.
    const int nextRow = rows.firstTop + modeCount * rows.step;
    const int bottom = panelHeight - buttonHeight - 4;
    return nextRow > bottom ? nextRow : bottom;
}

void WrapTextIntoLines(const std::string& text, std::vector<std::string>& lines, bool blankLineFirst,
                       int maxWidth, const std::function<int(const std::string&)>& measure)
{
    if (blankLineFirst)
        lines.emplace_back();
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        // The rest after the last space is a word too, even when empty, so an empty text yields
        // one empty line.
        if (space == std::string::npos) {
            words.push_back(text.substr(start));
            break;
        }
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    std::string line;
    bool any = false;
    for (const std::string& word : words) {
        if (!any) {
            line = word;
            any = true;
            continue;
        }
        const std::string joined = line + " " + word;
        if (measure(joined) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
    }
    if (any)
        lines.push_back(line);
}

void BuildInfoBoardLines(std::vector<std::string>& entries, std::vector<std::string>& lines, int& scrollStopLine,
                         int maxWidth, const std::function<int(const std::string&)>& measure)
{
    if (entries.empty())
        return;
    lines.push_back(entries[0]);
    for (std::size_t i = 1; i < entries.size() && i <= 10; ++i) {
        std::string text = entries[i];
        if (text.empty())
            continue;
        // Taken before the blank line is added, so it is that line's index.
        if (i == 8)
            scrollStopLine = static_cast<int>(lines.size());
        lines.emplace_back();
        for (std::size_t br = text.find("<br>"); br != std::string::npos; br = text.find("<br>")) {
            WrapTextIntoLines(text.substr(0, br), lines, false, maxWidth, measure);
            text.erase(0, br + 4);
        }
        WrapTextIntoLines(text, lines, false, maxWidth, measure);
        entries[i].clear();
    }
}

int ResolveScrollStop(int scrollStopLine, const std::vector<std::string>& lines)
{
    // Index 0 is the heading, which is why 0 can stand for "not set".
    if (scrollStopLine != 0 && scrollStopLine < static_cast<int>(lines.size()))
        return scrollStopLine;
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (lines[static_cast<std::size_t>(i)].empty())
            return i;
    return -1;
}

}  // namespace HomeLayout
