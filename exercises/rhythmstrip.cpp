/*
 * Computes the strip as plain data. Layout fixes one segment width for the whole strip, then
 * builds the segments from left to right and appends the tiles that SegmentTiles returns for each.
 * Widths grow in whole tiles, so the pieces join without gaps.
 */
#include "exercises/rhythmstrip.h"

#include <algorithm>

#include "platform/format.h"

namespace RhythmStrip {

namespace {

// Tile images: highlighted x 9 + kind x 3, then + 0 left cap, + 1 middle, + 2 right cap.
int TileImage(bool highlighted, int kind, int part) { return (highlighted ? 9 : 0) + kind * 3 + part; }

// Moves x past the tiles it adds, so successive calls continue where the last one ended. A count
// of 0 adds nothing.
void AddTiles(std::vector<tTile>& tiles, int& x, int count, int image)
{
    for (int i = 0; i < count; ++i) {
        tiles.push_back({x, false, image, kTile});
        x += kTile;
    }
}

}  // namespace

std::vector<tTile> SegmentTiles(int left, int right, bool highlighted, int kind, bool pictured)
{
    std::vector<tTile> tiles;
    const int width = right - left;
    int x = left;
    AddTiles(tiles, x, 1, TileImage(highlighted, kind, 0));
    if (pictured) {
        // Tiles left over beside the caps and the picture. A width of 165 gives 3: one goes before
        // the picture and two after it, as an odd tile falls to the right.
        const int middle = std::max(0, (width - kPicturedWidth) / kTile);
        const int before = middle / 2;
        AddTiles(tiles, x, before, TileImage(highlighted, kind, 1));
        tiles.push_back({x, true, (highlighted ? 3 : 0) + kind, kCentre});
        x += kCentre;
        AddTiles(tiles, x, middle - before, TileImage(highlighted, kind, 1));
    } else {
        AddTiles(tiles, x, std::max(0, (width - 2 * kTile) / kTile), TileImage(highlighted, kind, 1));
    }
    AddTiles(tiles, x, 1, TileImage(highlighted, kind, 2));
    return tiles;
}

tLayout Layout(int width, int barCount, int barDisplay, const tCaptions& captions)
{
    tLayout layout;
    // At least three segments, so the first and last are never the same one and the divisions by n
    // are valid.
    const int n = std::max(barCount, 1) + 2;
    width = std::max(width, 0);
    // For 800 pixels and 4 bars n is 6, and 800 / 6 = 133 leaves room for pictures. The 206 pixels
    // beyond 6 x 99 do not give each segment two more tiles, only one, so the width is 121. The
    // rest is 74 rounded down to 66, and 8 pixels stay unused.
    layout.pictured = width / n >= kPicturedWidth;
    if (layout.pictured)
        layout.segmentWidth = kPicturedWidth + (width - kPicturedWidth * n) / (kTile * n) * kTile;
    else
        layout.segmentWidth = width / (kTile * n) * kTile;
    const int w = layout.segmentWidth;
    layout.rest = (width - n * w) / kTile * kTile;
    for (int k = 1; k <= n; ++k) {
        tSegment segment;
        segment.left = (k - 1) * w;
        // The last segment absorbs the rest, so only its width can differ.
        segment.right = k * w + (k == n ? layout.rest : 0);
        segment.highlighted = barDisplay == k;
        segment.kind = k == 1 ? kKindFirst : (k == n ? kKindLast : kKindBar);
        if (k == 1)
            segment.caption = captions.listen;
        else if (k == n)
            segment.caption = captions.clap;
        else
            segment.caption = Fmt::SafeFormat(captions.barFormat, {k - 1});
        segment.captionX = segment.left + kCaptionX + (k == 1 ? kFirstCaptionShift : 0);
        const std::vector<tTile> tiles =
            SegmentTiles(segment.left, segment.right, segment.highlighted, segment.kind, layout.pictured);
        layout.tiles.insert(layout.tiles.end(), tiles.begin(), tiles.end());
        layout.segments.push_back(std::move(segment));
    }
    return layout;
}

}  // namespace RhythmStrip
