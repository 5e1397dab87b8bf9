/*
 * Turns the size and state of a bar strip into a flat list of draw items and paints nothing
 * itself. Layout fixes one common segment width, gives the leftover pixels to the last segment and
 * has DrawBarSegment append the pictures of each segment before its caption. Widths are cut down
 * to whole tiles, so the strip can end a little short of the box.
 */
#include "exercises/barstrip.h"

namespace BarStrip {

int SegmentWidth(int width, int segments)
{
    if (segments <= 0 || width <= 0)
        return 0;
    const int w = width / segments;
    // Below 99 a segment is tiles alone: 800 pixels for 10 segments give 800 / 220 = 3 tiles, or
    // 66. From 99 on, two caps and the centre picture come first: 1300 gives 99 + 310 / 220 * 22 =
    // 121.
    if (w < kPicturedStripWidth)
        return width / (kTileWidth * segments) * kTileWidth;
    return kPicturedStripWidth + (width - kPicturedStripWidth * segments) / (kTileWidth * segments) * kTileWidth;
}

int LastExtra(int width, int segments, int segmentWidth)
{
    const int rest = width - segments * segmentWidth;
    // Whole tiles again: 800 - 10 * 66 leaves 140, of which 132 are used.
    return rest > 0 ? rest / kTileWidth * kTileWidth : 0;
}

int TextTop(int textHeight) { return (kHeight - textHeight) / 2; }

void DrawBarSegment(std::vector<tItem>& items, int left, int right, bool highlighted, int kind, bool pictured)
{
    const int base = (highlighted ? 9 : 0) + kind * 3;
    int x = left;
    auto tile = [&](int part) {
        items.push_back({tItemKind::Tile, x, 0, base + part, {}});
        x += kTileWidth;
    };
    const int width = right - left;
    tile(kPartLeftCap);
    if (pictured && width >= kPicturedStripWidth) {
        const int spare = (width - kPicturedStripWidth) / kTileWidth;
        // An odd spare tile goes to the right: 165 pixels leave 3, one before the centre and two
        // after it.
        const int before = spare / 2;
        for (int i = 0; i < before; ++i)
            tile(kPartMiddle);
        items.push_back({tItemKind::Centre, x, 0, (highlighted ? 3 : 0) + kind, {}});
        x += kCentreWidth;
        for (int i = 0; i < spare - before; ++i)
            tile(kPartMiddle);
    } else {
        for (int i = 0; i < (width - 2 * kTileWidth) / kTileWidth; ++i)
            tile(kPartMiddle);
    }
    tile(kPartRightCap);
}

std::vector<tItem> Layout(const tLayout& layout)
{
    std::vector<tItem> items;
    const int n = layout.barCount + 2;
    const int w = SegmentWidth(layout.width, n);
    const int r = LastExtra(layout.width, n, w);
    const int top = TextTop(layout.textHeight);
    const bool stripPictured = layout.width / n >= kPicturedStripWidth;
    for (int k = 1; k <= n; ++k) {
        const int left = (k - 1) * w;
        const int right = k * w + (k == n ? r : 0);
        const int kind = k == 1 ? kKindFirst : (k == n ? kKindLast : kKindMiddle);
        const bool pictured =
            layout.pictured == tPictured::WholeStrip ? stripPictured : right - left >= kPicturedSegmentWidth;
        DrawBarSegment(items, left, right, layout.barDisplay == k, kind, pictured);
        const std::size_t at = static_cast<std::size_t>(k - 1);
        // Captions may be fewer than segments; the rest stay empty.
        const std::string caption = at < layout.captions.size() ? layout.captions[at] : std::string();
        items.push_back({tItemKind::Caption, left + 21 + (k == 1 ? 16 : 0), top, 0, caption});
        if (k == 1 && layout.timeSignaturePreset >= 1 && layout.timeSignaturePreset <= kLabelCount)
            items.push_back({tItemKind::TimeSignature, 17, top - layout.labelRise, layout.timeSignaturePreset, {}});
    }
    return items;
}

}  // namespace BarStrip
