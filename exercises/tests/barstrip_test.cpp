#include "exercises/barstrip.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using BarStrip::tItem;
using BarStrip::tItemKind;

// The segment as a word: L left cap, m middle tile, C centre, R right cap.
std::string Shape(const std::vector<tItem>& items)
{
    std::string shape;
    for (const tItem& item : items) {
        if (item.kind == tItemKind::Centre) {
            shape += 'C';
            continue;
        }
        if (item.kind != tItemKind::Tile)
            continue;
        const int part = item.index % 3;
        shape += part == 0 ? 'L' : (part == 1 ? 'm' : 'R');
    }
    return shape;
}

std::vector<tItem> OfKind(const std::vector<tItem>& items, tItemKind kind)
{
    std::vector<tItem> out;
    for (const tItem& item : items)
        if (item.kind == kind)
            out.push_back(item);
    return out;
}

TEST(BarStripSegment, ShapeByWidthAndPicturedDecision)
{
    struct Case {
        int width;
        bool pictured;
        const char* shape;
    };
    const Case cases[] = {
        {142, true, "LmmmmR"},   // the per-segment rule never pictures below 143
        {143, true, "LmCmR"},
        {154, true, "LmCmR"},
        {165, true, "LmCmmR"},   // the odd spare tile goes after the centre
        {187, true, "LmmCmmR"},
        {143, false, "LmmmmR"},
        {99, true, "LCR"},       // a strip pictured as a whole reaches this width
        {44, false, "LR"},
        {10, false, "LR"},       // too narrow: the caps overlap, no middle tile
    };
    for (const Case& c : cases) {
        std::vector<tItem> items;
        const bool pictured = c.pictured && (c.width >= BarStrip::kPicturedSegmentWidth || c.width == 99);
        BarStrip::DrawBarSegment(items, 0, c.width, false, BarStrip::kKindMiddle, pictured);
        EXPECT_EQ(Shape(items), c.shape) << "width " << c.width;
    }
}

TEST(BarStripSegment, TilesAndCentreFollowEachOtherWithPictureIndexes)
{
    std::vector<tItem> items;
    BarStrip::DrawBarSegment(items, 100, 243, true, BarStrip::kKindLast, true);
    const std::vector<tItem> expected = {
        {tItemKind::Tile, 100, 0, 9 + 6 + 0, {}},
        {tItemKind::Tile, 122, 0, 9 + 6 + 1, {}},
        {tItemKind::Centre, 144, 0, 3 + 2, {}},
        {tItemKind::Tile, 199, 0, 9 + 6 + 1, {}},
        {tItemKind::Tile, 221, 0, 9 + 6 + 2, {}},
    };
    EXPECT_EQ(items, expected);
}

TEST(BarStripLayout, SegmentWidthsAndLastRest)
{
    struct Case {
        int width;
        int segments;
        int w;
        int rest;
    };
    const Case cases[] = {
        {800, 4, 187, 44},   // 200 a segment: 99 + (800 - 396) div 88 x 22
        {900, 4, 209, 44},   // 99 + 504 div 88 x 22; rest 64 div 22 x 22
        {300, 4, 66, 22},    // below 99: 300 div 88 x 22
        {396, 4, 99, 0},
        {0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        const int w = BarStrip::SegmentWidth(c.width, c.segments);
        EXPECT_EQ(w, c.w) << "width " << c.width;
        EXPECT_EQ(BarStrip::LastExtra(c.width, c.segments, w), c.rest) << "width " << c.width;
    }
}

TEST(BarStripLayout, HighlightCaptionsAndTimeSignatureLabel)
{
    BarStrip::tLayout layout;
    layout.width = 900;
    layout.barCount = 2;
    layout.barDisplay = 3;
    layout.captions = {"Listen", "Bar 1", "Bar 2", "Your turn"};
    layout.timeSignaturePreset = 4;
    layout.textHeight = 16;
    const std::vector<tItem> items = BarStrip::Layout(layout);

    const std::vector<tItem> captions = OfKind(items, tItemKind::Caption);
    ASSERT_EQ(captions.size(), 4u);
    const int xs[] = {37, 209 + 21, 418 + 21, 627 + 21};
    for (std::size_t i = 0; i < captions.size(); ++i) {
        EXPECT_EQ(captions[i].x, xs[i]);
        EXPECT_EQ(captions[i].y, 47);
        EXPECT_EQ(captions[i].text, layout.captions[i]);
    }
    const std::vector<tItem> labels = OfKind(items, tItemKind::TimeSignature);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0], (tItem{tItemKind::TimeSignature, 17, 40, 4, {}}));

    // Only the third segment (the second bar) uses highlighted tiles; the last
    // segment takes the rest and ends at the box's width.
    int highlightedLeft = -1;
    int lastRight = 0;
    for (const tItem& item : OfKind(items, tItemKind::Tile)) {
        if (item.index >= 9 && highlightedLeft < 0)
            highlightedLeft = item.x;
        lastRight = item.x + BarStrip::kTileWidth;
    }
    EXPECT_EQ(highlightedLeft, 418);
    EXPECT_EQ(lastRight, 627 + 209 + 44);
}

TEST(BarStripLayout, NoHighlightForDisplayZeroAndNoLabelWithoutPreset)
{
    BarStrip::tLayout layout;
    layout.width = 600;
    layout.barCount = 1;
    layout.barDisplay = 0;
    for (const tItem& item : BarStrip::Layout(layout)) {
        EXPECT_NE(item.kind, tItemKind::TimeSignature);
        if (item.kind == tItemKind::Tile) {
            EXPECT_LT(item.index, 9);
        }
        if (item.kind == tItemKind::Centre) {
            EXPECT_LT(item.index, 3);
        }
    }
}

TEST(BarStripLayout, PicturedDecisionPerSegmentOrOncePerStrip)
{
    // 3 segments of 99 (width div n = 110): each below 143, yet the strip
    // that decides once is pictured; a narrower strip is not.
    BarStrip::tLayout layout;
    layout.width = 330;
    layout.barCount = 1;
    EXPECT_TRUE(OfKind(BarStrip::Layout(layout), tItemKind::Centre).empty());
    layout.pictured = BarStrip::tPictured::WholeStrip;
    EXPECT_EQ(OfKind(BarStrip::Layout(layout), tItemKind::Centre).size(), 3u);
    layout.width = 296;
    EXPECT_TRUE(OfKind(BarStrip::Layout(layout), tItemKind::Centre).empty());
}

}  // namespace
