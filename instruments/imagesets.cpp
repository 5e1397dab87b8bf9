/*
 * Turns the coloured marker pixels of a frame picture into rectangles and works out how these are
 * drawn at another size. SetFramePicture runs AnalyseMarkers and keeps only the size and the
 * layout; LayoutFor then moves and stretches a copy of that layout for a target, and PieceSource
 * maps a visible part back to picture pixels. The other functions compute string-row pixels,
 * selector hits and captions, and icon and text places, and share no state.
 */
#include "instruments/imagesets.h"

#include <algorithm>

using namespace InstrumentGlobals;

namespace InstrumentImages {

namespace {

// Cyan counts as part of the block because the stretch marks lie on its own edge rows and columns;
// magenta alone would break the run.
bool IsMarker(const IPixelView& p, int x, int y)
{
    const tColor c = p.Pixel(x, y) & 0xFFFFFF;
    return c == kStretchColor || c == kMarkerColor;
}

bool IsStretch(const IPixelView& p, int x, int y)
{
    return (p.Pixel(x, y) & 0xFFFFFF) == kStretchColor;
}

// The stretch span on row y between x0 and x1: start and end (end exclusive);
// both x0 when the row has none.
void StretchSpanOnRow(const IPixelView& p, int y, int x0, int x1, int& start, int& end)
{
    // Preset for a row without cyan: both ends at x0 make the middle piece zero wide, and the
    // second corner takes the rest of the band.
    start = x0;
    end = x0;
    if (y < 0 || y >= p.Height())
        return;
    x1 = std::min(x1, p.Width());
    for (int x = std::max(x0, 0); x < x1; ++x)
        if (IsStretch(p, x, y)) {
            start = x;
            end = x + 1;
            while (end < x1 && IsStretch(p, end, y))
                ++end;
            return;
        }
}

void StretchSpanOnColumn(const IPixelView& p, int x, int y0, int y1, int& start, int& end)
{
    start = y0;
    end = y0;
    if (x < 0 || x >= p.Width())
        return;
    y1 = std::min(y1, p.Height());
    for (int y = std::max(y0, 0); y < y1; ++y)
        if (IsStretch(p, x, y)) {
            start = y;
            end = y + 1;
            while (end < y1 && IsStretch(p, x, end))
                ++end;
            return;
        }
}

void Unite(tFrameLayout& l)
{
    l.LeftBand = UnionRect(UnionRect(l.LeftTop, l.LeftMiddle), l.LeftBottom);
    l.TopBand = UnionRect(UnionRect(l.TopLeft, l.TopMiddle), l.TopRight);
    l.RightBand = UnionRect(UnionRect(l.RightTop, l.RightMiddle), l.RightBottom);
    l.BottomBand = UnionRect(UnionRect(l.BottomLeft, l.BottomMiddle), l.BottomRight);
}

// The marker block: the run of marker pixels down the middle column, then
// along its first row.
tRect FindMarkerBlock(const IPixelView& p)
{
    const int w = p.Width();
    const int h = p.Height();
    tRect m;
    // Only the middle column is searched, so a block that does not cross it is not found and the
    // zero rectangle is returned.
    const int cx = w / 2;
    int y = 0;
    while (y < h && !IsMarker(p, cx, y))
        ++y;
    if (y == h)
        return m;
    m.Top = y;
    while (y < h && IsMarker(p, cx, y))
        ++y;
    m.Bottom = y;
    int x = 0;
    while (x < w && !IsMarker(p, x, m.Top))
        ++x;
    m.Left = x;
    while (x < w && IsMarker(p, x, m.Top))
        ++x;
    m.Right = x;
    return m;
}

}  // namespace

tFrameLayout AnalyseMarkers(const IPixelView& p)
{
    tFrameLayout l;
    const int w = p.Width();
    const int h = p.Height();
    if (w <= 0 || h <= 0)
        return l;
    const tRect m = FindMarkerBlock(p);
    if (m.IsEmpty())
        return l;
    l.Interior = m;

    int a = 0;
    int b = 0;
    StretchSpanOnRow(p, m.Top, m.Left, m.Right, a, b);
    l.TopLeft = {0, 0, a, m.Top};
    l.TopMiddle = {a, 0, b, m.Top};
    l.TopRight = {b, 0, w, m.Top};

    StretchSpanOnColumn(p, m.Left, m.Top, m.Bottom, a, b);
    l.LeftTop = {0, m.Top, m.Left, a};
    l.LeftMiddle = {0, a, m.Left, b};
    l.LeftBottom = {0, b, m.Left, m.Bottom};

    StretchSpanOnRow(p, m.Bottom - 1, m.Left, m.Right, a, b);
    l.BottomLeft = {0, m.Bottom, a, h};
    l.BottomMiddle = {a, m.Bottom, b, h};
    l.BottomRight = {b, m.Bottom, w, h};

    StretchSpanOnColumn(p, m.Right - 1, m.Top, m.Bottom, a, b);
    l.RightTop = {m.Right, m.Top, w, a};
    l.RightMiddle = {m.Right, a, w, b};
    l.RightBottom = {m.Right, b, w, m.Bottom};

    Unite(l);
    return l;
}

tFrameLayout LayoutFor(const tFrameLayout& pictureLayout, int w, int h, const tRect& target)
{
    tFrameLayout l = pictureLayout;
    if (w <= 0 || h <= 0)
        return l;
    // A 100 x 80 picture for a 300 x 200 target gives dw 200 and dh 120. Each far corner must be
    // shifted before a middle piece is extended to its edge.
    const int dw = target.Width() - w;
    const int dh = target.Height() - h;

    l.TopRight = OffsetRect(l.TopRight, dw, 0);
    l.TopMiddle.Right = l.TopRight.Left;

    l.LeftBottom = OffsetRect(l.LeftBottom, 0, dh);
    l.LeftMiddle.Bottom = l.LeftBottom.Top;

    l.BottomRight = OffsetRect(l.BottomRight, dw, dh);
    l.BottomLeft = OffsetRect(l.BottomLeft, 0, dh);
    l.BottomMiddle = OffsetRect(l.BottomMiddle, 0, dh);
    l.BottomMiddle.Right = l.BottomRight.Left;

    l.RightBottom = OffsetRect(l.RightBottom, dw, dh);
    l.RightTop = OffsetRect(l.RightTop, dw, 0);
    l.RightMiddle = OffsetRect(l.RightMiddle, dw, 0);
    l.RightMiddle.Bottom = l.RightBottom.Top;

    Unite(l);

    tRect in = target;
    // Empty bands are skipped because their coordinates still moved: for an unmarked picture 100
    // wide and a target 300 wide, the empty right band has Left 200 and would cut the interior
    // there instead of leaving the whole target.
    if (!l.TopBand.IsEmpty())
        in.Top = std::max(in.Top, l.TopBand.Bottom);
    if (!l.BottomBand.IsEmpty())
        in.Bottom = std::min(in.Bottom, l.BottomBand.Top);
    if (!l.LeftBand.IsEmpty())
        in.Left = std::max(in.Left, l.LeftBand.Right);
    if (!l.RightBand.IsEmpty())
        in.Right = std::min(in.Right, l.RightBand.Left);
    l.Interior = in;
    return l;
}

bool PieceSource(const tRect& dest, const tRect& src, const tRect& clip, tPiece& out)
{
    const tRect v = IntersectRect(dest, clip);
    if (v.IsEmpty())
        return false;
    // Carries the visible part into picture coordinates: dest 10..30 from src 0..20, clipped to
    // start at 15, reads from 5.
    tRect s = OffsetRect(v, src.Left - dest.Left, src.Top - dest.Top);
    // The axes are tested apart, so a top middle piece can stretch across and still be cropped
    // downward.
    if (dest.Width() != src.Width()) {
        s.Left = src.Left;
        s.Right = src.Right;
    }
    if (dest.Height() != src.Height()) {
        s.Top = src.Top;
        s.Bottom = src.Bottom;
    }
    out = {v, s};
    return true;
}

const std::array<tPieceMember, 12>& FramePieceOrder()
{
    static const std::array<tPieceMember, 12> order = {
        &tFrameLayout::TopLeft,    &tFrameLayout::BottomLeft,   &tFrameLayout::TopMiddle,
        &tFrameLayout::BottomMiddle, &tFrameLayout::TopRight,   &tFrameLayout::BottomRight,
        &tFrameLayout::LeftTop,    &tFrameLayout::RightTop,     &tFrameLayout::LeftMiddle,
        &tFrameLayout::RightMiddle, &tFrameLayout::LeftBottom,  &tFrameLayout::RightBottom};
    return order;
}

int StringRowIndex(int pitch)
{
    const int k = std::max(std::min(pitch, 81) - 28, 0);
    // Pitch 40 gives 12 * 32 / 63 = 6; the cap at 81 gives 53 * 32 / 63 = 26.
    return k * 32 / 63;
}

tGreyAlpha StringRowPixel(int index, int y)
{
    static constexpr int kStart[kStringRowSize] = {0, 192, 0, 0, 32, 96, 32, 0};
    static constexpr int kGrowth[kStringRowSize] = {6, 2, 6, 2, 2, 2, 2, 2};
    static constexpr int kGrey[kStringRowSize] = {208, 255, 208, 0, 0, 0, 0, 0};
    if (index < 0 || index >= kStringRowCount || y < 0 || y >= kStringRowSize)
        return {};
    // Rows are built from 31 down, every value growing after each row.
    const int alpha = std::min(kStart[y] + kGrowth[y] * (kStringRowCount - 1 - index), 255);
    // Adding 127 rounds the division to the nearest value: row 0 at y 0 has alpha 6 * 31 = 186 and
    // grey (208 * 186 + 127) / 255 = 152.
    const int grey = (kGrey[y] * alpha + 127) / 255;
    return {static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(alpha)};
}

bool SelectorHit(const tRect& selector, int x, int y, int& part)
{
    if (!PtInRectInclusive(selector, x, y))
        return false;
    // With edges 0 and 100, x 0..14 is the left arrow and 86..100 the right one. The left test
    // goes first and wins in a selector too narrow for both.
    if (x < selector.Left + 15)
        part = 1;
    else if (x > selector.Right - 15)
        part = 2;
    else
        part = 0;
    return true;
}

namespace {

// Byte offsets of the code points of a UTF-8 text.
std::vector<std::size_t> CodePointStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    // Bytes of the form 10xxxxxx continue a character, so the other bytes start one.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    return starts;
}

}  // namespace

std::string SelectorCaption(const std::string& text)
{
    std::string part = text;
    const std::size_t dash = text.find('-');
    // Skips the first dash and the one character after it. A text ending at the dash gives an
    // empty name, since substr past the end would throw.
    if (dash != std::string::npos)
        part = dash + 2 <= text.size() ? text.substr(dash + 2) : std::string();
    const std::vector<std::size_t> starts = CodePointStarts(part);
    // The cut falls on the byte where the 14th character starts, so no character is split. With
    // the dots the result has 16 characters, the longest length also shown uncut.
    if (starts.size() >= 17)
        return part.substr(0, starts[13]) + "...";
    return part;
}

tRect IconDest(const tRect& rect, int w, int h, bool fullWidth)
{
    tRect dest = CenterRect(rect, tRect{0, 0, w, h});
    if (fullWidth) {
        dest.Left = rect.Left;
        dest.Right = rect.Right;
    }
    // The shift comes after the widening, so a full-width icon in a rect 0..40 covers 1..41.
    return OffsetRect(dest, 1, 4);
}

tPoint ToneTextOrigin(const tRect& rect, int w, int h)
{
    // Taking 2 off the height puts the text one pixel lower: height 16 in a rect 40 high starts at
    // 13, not 12.
    const tRect r = CenterRect(rect, tRect{0, 0, w, h - 2});
    return {r.Left, r.Top};
}

int EvaluationIconIndex(int colourIndex)
{
    return colourIndex >= 2 && colourIndex <= 6 ? colourIndex : -1;
}

}  // namespace InstrumentImages

void tCXFrameImagesBase::SetFramePicture(const IPixelView* picture)
{
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0) {
        m_layout = tFrameLayout{};
        m_width = 0;
        m_height = 0;
        return;
    }
    m_width = picture->Width();
    m_height = picture->Height();
    m_layout = InstrumentImages::AnalyseMarkers(*picture);
}

tFrameLayout tCXFrameImagesBase::LayoutFor(const tRect& target) const
{
    // The qualifier selects the free function; the bare name would find this member. Without a
    // picture the sizes are 0 and the zero layout comes back.
    return InstrumentImages::LayoutFor(m_layout, m_width, m_height, target);
}

int tCXFrameImagesBase::GetFullHeight() const
{
    return m_layout.TopBand.Height() + m_layout.BottomBand.Height() + KeyHeight();
}

int tCXFrameImagesBase::GetCompactHeight() const
{
    return GetFullHeight() - KeyHeight() / 2;
}

int tCXFrameImagesBase::GetFrameWidth() const
{
    return m_layout.LeftBand.Width() + m_layout.RightBand.Width();
}
