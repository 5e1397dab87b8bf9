#pragma once

// The bar strip of rhythm imitation: one segment for listening (or the
// count-in), one per bar and one for clapping, drawn from 22-pixel tiles.
// Whether the segments carry their 55-pixel centre picture is decided once
// for the whole strip. Plain geometry; the window paints it. Main thread.

#include <string>
#include <vector>

namespace RhythmStrip {

constexpr int kTile = 22;
constexpr int kCentre = 55;
constexpr int kPicturedWidth = 99;    // a cap, the centre picture and a cap
constexpr int kStripHeight = 110;     // the captions are centred in it
constexpr int kCaptionX = 21;
constexpr int kFirstCaptionShift = 16;
constexpr int kTimeSignatureX = 17;
constexpr int kTimeSignatureRise = 9;

// Segment kinds: the tiles of each kind differ.
constexpr int kKindFirst = 0;
constexpr int kKindBar = 1;
constexpr int kKindLast = 2;

// One picture of the strip.
struct tTile {
    int x = 0;
    bool centre = false;   // from the centre pictures, else from the tiles
    int image = 0;         // index into that image list
    int width = kTile;
    bool operator==(const tTile&) const = default;
};

struct tSegment {
    int left = 0;
    int right = 0;         // exclusive
    bool highlighted = false;
    int kind = kKindBar;
    std::string caption;
    int captionX = 0;
};

struct tLayout {
    bool pictured = false;
    int segmentWidth = 0;
    int rest = 0;          // what the last segment takes beyond segmentWidth
    std::vector<tSegment> segments;
    std::vector<tTile> tiles;
};

// Captions of the first segment, of a bar (one integer) and of the last.
struct tCaptions {
    std::string listen;
    std::string barFormat;
    std::string clap;
};

// barDisplay: the highlighted segment 1..n, 0 none. barCount at least 1.
tLayout Layout(int width, int barCount, int barDisplay, const tCaptions& captions);

// The tiles of one segment from left to right.
std::vector<tTile> SegmentTiles(int left, int right, bool highlighted, int kind, bool pictured);

// Baseline-free top of the captions for a text height.
constexpr int TextTop(int textHeight) { return (kStripHeight - textHeight) / 2; }

}  // namespace RhythmStrip
