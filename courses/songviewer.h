#pragma once

// The song viewer's bar-range rules: the two boxes count bars from 1, exits
// and arrow clicks keep from <= to within the song, and OK writes the range
// into the reference. Main thread.

#include <string>

#include "setups/setuprecords.h"

class tSongViewerRules {
public:
    // Fills the boxes for the reference on a song of barCount bars.
    void Show(const tLessonSongReference& reference, int barCount);
    // The boxes were left with this text; a text that is no integer changes nothing.
    void FromExit(const std::string& text);
    void ToExit(const std::string& text);
    // An arrow moved a box to value.
    void FromClicked(int value);
    void ToClicked(int value);
    // The window closes; OK with an editable range writes the reference.
    void CloseQuery(int modalResult, bool rangeEditable, tLessonSongReference& reference) const;

    int From = 1;
    int To = 1;
    int BarCount = 0;
    bool Custom = false;   // the custom range is checked, else the whole song
};
