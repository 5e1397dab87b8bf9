#pragma once

// Option bits of a sheet (tCXStaticSheetParams::Options in
// music/sheetlayout.h): the exercises set them, the staff draws, lays out and
// scrolls by them.

constexpr int kSheetKeySignature = 0;
constexpr int kSheetTimeSignature = 2;   // also: a database melody brings its rhythm
constexpr int kSheetCurrentBar = 3;      // the current bar is shown
constexpr int kSheetTapMarks = 4;
constexpr int kSheetReferenceTones = 6;
constexpr int kSheetChordEdit = 7;       // whole-note glyph and a plain cursor
constexpr int kSheetFollowPlayback = 8;
constexpr int kSheetBarLines = 9;
