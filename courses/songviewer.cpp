/*
 * Converts a reference's zero-based bars to the two one-based boxes and back, moving the other box
 * along when an edit would turn the range round.
 */
#include "courses/songviewer.h"

#include <algorithm>
#include <charconv>

namespace {

bool ParseInt(const std::string& text, int& value)
{
    // from_chars stops at the first character it cannot use, so ptr must reach end: "12a" fails,
    // as do " 12" and "+12".
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end && !text.empty();
}

}  // namespace

void tSongViewerRules::Show(const tLessonSongReference& reference, int barCount)
{
    BarCount = barCount;
    if (reference.LastBar >= 0) {
        From = reference.FirstBar + 1;
        To = reference.LastBar + 1;
        Custom = true;
    } else {
        From = 1;
        To = barCount;
        Custom = false;
    }
}

// A start beyond To takes To with it, cut to the song: with To at 4 in a song of 10 bars, typing
// 12 makes both 10.
void tSongViewerRules::FromExit(const std::string& text)
{
    int v = 0;
    if (!ParseInt(text, v))
        return;
    // The arrows cannot go past the last bar, so neither can a typed value.
    if (v < 1)
        From = 1;
    else if (To < v)
        From = To = std::min(v, BarCount);
    else
        From = std::min(v, BarCount);
    Custom = true;
}

void tSongViewerRules::ToExit(const std::string& text)
{
    int v = 0;
    if (!ParseInt(text, v))
        return;
    if (v < 1)
        To = 1;
    else if (From > v)
        From = To = v;
    else
        To = std::min(v, BarCount);
    Custom = true;
}

void tSongViewerRules::FromClicked(int value)
{
    From = value;
    if (To < From)
        To = From;
    Custom = true;
}

void tSongViewerRules::ToClicked(int value)
{
    To = value;
    if (From > To)
        From = To;
    Custom = true;
}

void tSongViewerRules::CloseQuery(int modalResult, bool rangeEditable, tLessonSongReference& reference) const
{
    if (modalResult != 1 || !rangeEditable)
        return;
    // Bars 3 to 5 are stored as 2 to 4; the whole song is stored as -1 and -1, which Show
    // recognises by the negative LastBar.
    if (Custom && From >= 1 && To >= From) {
        reference.FirstBar = From - 1;
        reference.LastBar = To - 1;
    } else {
        reference.FirstBar = -1;
        reference.LastBar = -1;
    }
}
