#pragma once

// The bar strip above the staff of the imitation exercises: one segment for
// listening (or the count-in), one per bar of the melody and one for the
// answer, the segment in progress highlighted. Here the geometry as draw
// items; the painter in exercises/ui draws them from the strip's pictures.
// Plain data, any thread.

#include <functional>
#include <string>
#include <vector>

namespace BarStrip {

constexpr int kHeight = 110;
constexpr int kTileWidth = 22;
constexpr int kCentreWidth = 55;
// Tiles: highlighted x 9 + kind x 3 + part; centre pictures: highlighted x 3 + kind.
constexpr int kTileCount = 18;
constexpr int kCentreCount = 6;
// Time-signature labels of presets 1..15.
constexpr int kLabelCount = 15;
// Segments of this width or more carry a centre picture when each segment
// decides for itself.
constexpr int kPicturedSegmentWidth = 143;
// The strip width div n at which a strip that decides once is pictured.
constexpr int kPicturedStripWidth = 99;

// Segment kinds and tile parts.
constexpr int kKindFirst = 0;
constexpr int kKindMiddle = 1;
constexpr int kKindLast = 2;
constexpr int kPartLeftCap = 0;
constexpr int kPartMiddle = 1;
constexpr int kPartRightCap = 2;

enum class tItemKind { Tile, Centre, Caption, TimeSignature };

struct tItem {
    tItemKind kind = tItemKind::Tile;
    int x = 0;
    int y = 0;
    // Tile 0..17, centre picture 0..5, time-signature preset 1..15; 0 for captions.
    int index = 0;
    std::string text;   // captions only
    bool operator==(const tItem&) const = default;
};

enum class tPictured {
    PerSegment,   // a segment of 143 pixels or more has its centre picture
    WholeStrip,   // every segment has one when width div n is 99 or more
};

struct tLayout {
    int width = 0;                       // paint box width in pixels
    int barCount = 0;                    // bars of the melody; n = bars + 2 segments
    int barDisplay = 0;                  // highlighted segment 1..n, 0 none
    tPictured pictured = tPictured::PerSegment;
    std::vector<std::string> captions;   // one per segment, missing ones empty
    int timeSignaturePreset = 0;         // 1..15 draws its label on the first segment
    int labelRise = 7;                   // the label sits this far above the text top
    int textHeight = 0;                  // of "Xy" in the caption font
};

// Width of every segment but the last (which adds LastExtra).
int SegmentWidth(int width, int segments);
int LastExtra(int width, int segments, int segmentWidth);
int TextTop(int textHeight);

// Appends the tiles (and the centre picture when pictured) of one segment
// from left to right x.
void DrawBarSegment(std::vector<tItem>& items, int left, int right, bool highlighted, int kind, bool pictured);

// Every item of the strip in drawing order: per segment its tiles, then its
// caption; the time-signature label after the first segment.
std::vector<tItem> Layout(const tLayout& layout);

// What an exercise hands the bar paint box: the items for a box width and the
// caption font's text height.
using tItemsHandler = std::function<std::vector<tItem>(int width, int textHeight)>;

}  // namespace BarStrip
