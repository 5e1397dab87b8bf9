/*
 * Checks the frame, overlay and icon rules as plain numbers, without drawing. A small in-memory
 * picture supplies the markers; AnalyseMarkers turns them into slices, LayoutFor stretches the
 * slices to a target size, and PieceSource pairs a clipped target slice with the part of the
 * picture it shows. The remaining cases pass plain values to free functions and share no state.
 * Rectangles are half open, so Right and Bottom lie one past the last pixel; the selector hit test
 * is the exception and counts its edges.
 */
#include "instruments/imagesets.h"

#include <vector>

#include <gtest/gtest.h>

using namespace InstrumentGlobals;
using namespace InstrumentImages;

namespace {

// Pixels are stored row by row, so (x, y) sits at y * width + x. Coordinates are not range
// checked, so callers must stay inside the picture.
class tPixels : public IPixelView {
public:
    tPixels(int w, int h, tColor fill = 0x808080) : m_w(w), m_h(h), m_px(static_cast<std::size_t>(w * h), fill) {}
    int Width() const override { return m_w; }
    int Height() const override { return m_h; }
    tColor Pixel(int x, int y) const override { return m_px[static_cast<std::size_t>(y * m_w + x)]; }
    void Set(int x, int y, tColor c) { m_px[static_cast<std::size_t>(y * m_w + x)] = c; }
    void Fill(const tRect& r, tColor c)
    {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                Set(x, y, c);
    }

private:
    int m_w;
    int m_h;
    std::vector<tColor> m_px;
};

// The 30 x 30 marker picture: magenta interior (5,5)-(24,24), cyan x 10..19
// on its first and last row, y 10..19 on its first and last column.
tPixels MarkerPicture()
{
    tPixels p(30, 30);
    // The magenta goes down first because the cyan runs lie on its edge. Filled last, it would
    // erase them.
    p.Fill({5, 5, 25, 25}, kMarkerColor);
    p.Fill({10, 5, 20, 6}, kStretchColor);
    p.Fill({10, 24, 20, 25}, kStretchColor);
    p.Fill({5, 10, 6, 20}, kStretchColor);
    p.Fill({24, 10, 25, 20}, kStretchColor);
    return p;
}

}  // namespace

TEST(FrameMarkers, MarkerPictureSlicesIntoBandsOfFive)
{
    // The interior starts at 5, which makes the bands 5 thick, and the cyan run 10..19 cuts the
    // top band at 10 and 20. The top corners are therefore 10 wide, while the left band only
    // begins below them, at y 5.
    const tFrameLayout l = AnalyseMarkers(MarkerPicture());
    EXPECT_EQ(l.Interior, (tRect{5, 5, 25, 25}));
    EXPECT_EQ(l.TopLeft, (tRect{0, 0, 10, 5}));
    EXPECT_EQ(l.TopMiddle, (tRect{10, 0, 20, 5}));
    EXPECT_EQ(l.TopRight, (tRect{20, 0, 30, 5}));
    EXPECT_EQ(l.LeftTop, (tRect{0, 5, 5, 10}));
    EXPECT_EQ(l.LeftMiddle, (tRect{0, 10, 5, 20}));
    EXPECT_EQ(l.LeftBottom, (tRect{0, 20, 5, 25}));
    EXPECT_EQ(l.BottomMiddle, (tRect{10, 25, 20, 30}));
    EXPECT_EQ(l.RightBottom, (tRect{25, 20, 30, 25}));
    EXPECT_EQ(l.LeftBand.Width(), 5);
    EXPECT_EQ(l.RightBand.Width(), 5);
    EXPECT_EQ(l.TopBand.Height(), 5);
    EXPECT_EQ(l.BottomBand.Height(), 5);
}

TEST(FrameMarkers, LayoutForStretchesMiddlesAndKeepsCorners)
{
    const tPixels p = MarkerPicture();
    // Corners keep their size and follow the far edge: the 10 wide top right corner lands on 100 -
    // 10 = 90. The middle takes what is left, 10 to 90.
    const tFrameLayout l = LayoutFor(AnalyseMarkers(p), 30, 30, {0, 0, 100, 60});
    EXPECT_EQ(l.TopRight, (tRect{90, 0, 100, 5}));
    EXPECT_EQ(l.TopMiddle, (tRect{10, 0, 90, 5}));
    EXPECT_EQ(l.BottomRight, (tRect{90, 55, 100, 60}));
    EXPECT_EQ(l.LeftMiddle, (tRect{0, 10, 5, 50}));
    EXPECT_EQ(l.RightBottom, (tRect{95, 50, 100, 55}));
    EXPECT_EQ(l.Interior, (tRect{5, 5, 95, 55}));
}

TEST(FrameMarkers, NoMarkersGiveZeroBandsAndWholeInterior)
{
    tCXFrameImagesBase set;
    const tPixels plain(40, 20);
    set.SetFramePicture(&plain);
    EXPECT_EQ(set.PictureLayout(), tFrameLayout{});
    EXPECT_EQ(set.GetFrameWidth(), 0);
    EXPECT_EQ(set.GetFullHeight(), 0);
    EXPECT_EQ(set.LayoutFor({0, 0, 70, 33}).Interior, (tRect{0, 0, 70, 33}));
}

TEST(FramePieces, ClippedStretchedPieceShowsWholeSourceSpan)
{
    // Top-middle (10..20 in the picture) stretched to 10..90, right half clipped.
    tPiece piece;
    // The clip leaves 50..90 of the target. A stretched piece still takes its full 10 source
    // pixels, squeezed into what remains visible.
    ASSERT_TRUE(PieceSource({10, 0, 90, 5}, {10, 0, 20, 5}, {50, 0, 100, 60}, piece));
    EXPECT_EQ(piece.dest, (tRect{50, 0, 90, 5}));
    EXPECT_EQ(piece.source, (tRect{10, 0, 20, 5}));
    // An unstretched corner keeps the clipped part only.
    ASSERT_TRUE(PieceSource({90, 0, 100, 5}, {20, 0, 30, 5}, {95, 0, 100, 60}, piece));
    // At scale 1 the clip cuts 5 pixels from the left, so the source start moves from 20 to 25.
    EXPECT_EQ(piece.source, (tRect{25, 0, 30, 5}));
    EXPECT_FALSE(PieceSource({0, 0, 10, 5}, {0, 0, 10, 5}, {20, 20, 30, 30}, piece));
}

TEST(InstrumentGlobals, RectHelpersAndOverlay)
{
    // (15 - 10) / 2 is 2.5 and is cut to 2.
    EXPECT_EQ(CenterRect({0, 0, 15, 15}, {0, 0, 10, 10}).Left, 2);
    EXPECT_EQ(CenterRect({0, 0, 15, 0}, {3, 3, 13, 13}), (tRect{3, 3, 13, 13}));   // empty outer
    EXPECT_EQ(AlignBottom({0, 0, 20, 40}, {0, 0, 5, 10}), (tRect{0, 30, 5, 40}));
    EXPECT_EQ(FillColorOverlayPixel(50, 0xFF0000), (tPremultipliedPixel{0, 0, 50, 50}));
    // Colour channels are multiplied by the alpha: 0xB3 is 179, and 179 x 96 / 255 gives 67.
    EXPECT_EQ(FillColorOverlayPixel(96, 0xB3B3B3), (tPremultipliedPixel{67, 67, 67, 96}));
    EXPECT_EQ(RelationToIconKind(qrSelected), 1);
    EXPECT_EQ(RelationToIconKind(qrPreselected), 2);
    EXPECT_EQ(RelationToIconKind(qrWrong), 4);
    // The last tile is cut at the area's right edge, leaving 5 of its 10 pixels.
    const std::vector<tRect> tiles = TileRects({0, 0, 25, 10}, 10, 10);
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[2], (tRect{20, 0, 25, 10}));
    EXPECT_TRUE(TileRects({0, 0, 25, 10}, 0, 10).empty());
}

TEST(ImageSetRules, StringRowsSelectorAndIcons)
{
    struct Case { int pitch; int row; };
    // The rows fit half the distance from pitch 28, truncated: (40 - 28) / 2 = 6 and (81 - 28) / 2
    // = 26. Pitches beyond either end take the end row.
    for (const Case c : {Case{40, 6}, Case{28, 0}, Case{10, 0}, Case{81, 26}, Case{100, 26}})
        EXPECT_EQ(StringRowIndex(c.pitch), c.row) << c.pitch;
    // Row 31 has the start values, row 0 the thickest string.
    EXPECT_EQ(StringRowPixel(31, 1).alpha, 192);
    EXPECT_EQ(StringRowPixel(0, 1).alpha, 254);
    EXPECT_EQ(StringRowPixel(0, 0).alpha, 186);
    // The product is 151.7, so the grey is rounded, not truncated.
    EXPECT_EQ(StringRowPixel(0, 0).grey, 152);   // 208 x 186 / 255
    EXPECT_EQ(StringRowPixel(0, 4).grey, 0);

    const tRect selector{100, 15, 246, 39};
    int part = -1;
    // The left part is 15 pixels wide: 114 still belongs to it and 115 is the middle.
    ASSERT_TRUE(SelectorHit(selector, 114, 20, part));
    EXPECT_EQ(part, 1);
    ASSERT_TRUE(SelectorHit(selector, 115, 20, part));
    EXPECT_EQ(part, 0);
    ASSERT_TRUE(SelectorHit(selector, 246, 39, part));   // edges count
    EXPECT_EQ(part, 2);
    EXPECT_FALSE(SelectorHit(selector, 99, 20, part));

    EXPECT_EQ(SelectorCaption("0 - Piano 1"), "Piano 1");
    EXPECT_EQ(SelectorCaption("5 - 1234567890123456"), "1234567890123456");
    // Sixteen characters fit. A longer name keeps 13 and gains three dots, which makes 16 again.
    EXPECT_EQ(SelectorCaption("5 - 12345678901234567"), "1234567890123...");

    // Centring gives (40 - 10) / 2 = 15 and the icon lies one pixel further right, with one pixel
    // free below it. With the flag set it spans the full 40 pixels, also shifted by one.
    EXPECT_EQ(IconDest({0, 0, 40, 20}, 10, 10, false), (tRect{16, 9, 26, 19}));
    EXPECT_EQ(IconDest({0, 0, 40, 20}, 10, 10, true), (tRect{1, 9, 41, 19}));
    EXPECT_EQ(EvaluationIconIndex(2), 2);
    EXPECT_EQ(EvaluationIconIndex(4), 4);
    EXPECT_EQ(EvaluationIconIndex(7), -1);
}
