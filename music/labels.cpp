/*
 * Fits label boxes to their measured text and keeps the text origin in step when a box moves.
 * Layout runs the horizontal pass, then the vertical one; stave labels extend each pass by setting
 * an edge from an anchor and the size of their area, and repeat that step alone when either
 * changes. The font used for measuring must already be selected by the caller. Score colours come
 * from a replaceable function shared by all labels.
 */
#include "music/labels.h"

namespace {

CXLabel::ScoreColourSource g_colourSource = nullptr;

// Red is the low byte, so 0x0000E8 is a red and 0x40CA50 (blue 0x40, green 0xCA, red 0x50) a
// green; an index outside 1..4 gives black.
std::uint32_t DefaultScoreColour(int index)
{
    switch (index) {
    case 1: return 0xC0C0C0;
    case 2: return 0xFFFFFF;
    case 3: return 0x40CA50;
    case 4: return 0x0000E8;
    default: return 0;
    }
}

}  // namespace

namespace CXLabel {

void SetScoreColourSource(ScoreColourSource source) { g_colourSource = source; }

std::uint32_t ScoreColour(int index)
{
    return g_colourSource ? g_colourSource(index) : DefaultScoreColour(index);
}

}  // namespace CXLabel

tCXLabelBase::tCXLabelBase(const std::string& text) : Text(text) {}

void tCXLabelBase::SetState(std::uint8_t state) { State = state; }

void tCXLabelBase::SetText(const std::string& text) { Text = text; }

void tCXLabelBase::SetRect(const tLabelRect& rect)
{
    Bounds = rect;
    // The least width takes MarginX as pixels: with the default 60, a box 40 wide grows to 120
    // with its left edge kept.
    if (Bounds.right - Bounds.left < 2 * MarginX)
        Bounds.right = Bounds.left + 2 * MarginX;
    TextX = rect.left + MarginX;
    TextY = rect.top + MarginY;
}

// Box and text move by the same distance, so the text keeps its place in the box without a new
// measurement.
void tCXLabelBase::SetLeft(int x)
{
    const int d = x - Bounds.left;
    Bounds.left = x;
    Bounds.right += d;
    // A box fitted to its text keeps the margin it was fitted with: the
    // margin is in hundredths of the layout's unit there, not in pixels,
    // and a short name would otherwise sit at the left of a wide empty box.
    const int least = 2 * (m_fittedMargin >= 0 ? m_fittedMargin : MarginX);
    if (Bounds.right - Bounds.left < least)
        Bounds.right = Bounds.left + least;
    TextX += d;
}

void tCXLabelBase::SetTop(int y)
{
    const int d = y - Bounds.top;
    Bounds.top = y;
    Bounds.bottom += d;
    TextY += d;
}

void tCXLabelBase::LayoutHorizontal(ILabelMeasure& canvas, int unit)
{
    const int w = canvas.TextWidth(Text);
    // MarginX 60 at unit 10 gives 6 pixels, so a text 30 wide gets a box of 42. The box fits
    // exactly, so alignments 0, 1 and 2 all place the text at left + m.
    const int m = MarginX * unit / 100;
    m_fittedMargin = m;
    Bounds.right = Bounds.left + w + 2 * m;
    switch (HorzAlign) {
    case 0: TextX = Bounds.left + m; break;
    case 1: TextX = Bounds.right - m - w; break;
    case 2: TextX = Bounds.left + (Bounds.right - Bounds.left - w) / 2; break;
    default: break;
    }
}

void tCXLabelBase::LayoutVertical(ILabelMeasure& canvas)
{
    const int h = canvas.TextHeight(Text);
    Bounds.bottom = Bounds.top + h + 2 * MarginY;
    switch (VertAlign) {
    case 0: TextY = Bounds.top + MarginY; break;
    case 1: TextY = Bounds.top + (Bounds.bottom - Bounds.top - h) / 2; break;
    case 2: TextY = Bounds.bottom - MarginY - h; break;
    default: break;
    }
}

void tCXLabelBase::Layout(ILabelMeasure& canvas, int unit, bool pale)
{
    LayoutHorizontal(canvas, unit);
    LayoutVertical(canvas);
}

// State, text origin, text size, background colour and fitted margin stay the target's own; a
// later layout brings the origin in line with the copied box.
void tCXLabelBase::Assign(const tCXLabelBase* source)
{
    if (!source)
        return;
    HorzAlign = source->HorzAlign;
    VertAlign = source->VertAlign;
    TextColour = source->TextColour;
    Framed = source->Framed;
    FrameColour = source->FrameColour;
    SetText(source->Text);
    Bounds = source->Bounds;
    MarginX = source->MarginX;
    MarginY = source->MarginY;
}

tCXLabelNote::tCXLabelNote(const std::string& text) : tCXLabelBase(text)
{
    HorzAlign = 2;
}

void tCXLabelNote::Layout(ILabelMeasure& canvas, int unit, bool pale)
{
    tCXLabelBase::Layout(canvas, unit, pale);
    if (State == 0)
        return;   // a label set back to plain keeps its last look
    TextSize = 140;
    Framed = true;
    // Pale puts black text on a light tint instead of white on a stronger one. A state above 2
    // gets the frame and size but keeps its colours.
    if (State == 1) {
        FrameColour = CXLabel::ScoreColour(3);
        BackColour = pale ? 0xE3FFE9 : 0x76CC80;
        TextColour = pale ? 0 : 0xFFFFFF;
    } else if (State == 2) {
        FrameColour = CXLabel::ScoreColour(4);
        BackColour = pale ? 0xE3E3FF : 0x7979F0;
        TextColour = pale ? 0 : 0xFFFFFF;
    }
}

tCXLabelStave::tCXLabelStave(const std::string& text) : tCXLabelBase(text) {}

void tCXLabelStave::LayoutHorizontal(ILabelMeasure& canvas, int unit)
{
    // The base pass must come first, because centring and right anchoring need the fitted width.
    tCXLabelBase::LayoutHorizontal(canvas, unit);
    PlaceHorizontally();
}

void tCXLabelStave::LayoutVertical(ILabelMeasure& canvas)
{
    tCXLabelBase::LayoutVertical(canvas);
    PlaceVertically();
}

void tCXLabelStave::Assign(const tCXLabelBase* source)
{
    tCXLabelBase::Assign(source);
    // A plain label has no anchors or area, and a null source fails the cast too, so both stop
    // here.
    if (const auto* stave = dynamic_cast<const tCXLabelStave*>(source))
        AssignPlacement(*stave);
}

void tCXLabelStave::AssignPlacement(const tCXLabelStave& source)
{
    SetVertAnchor(source.VertAnchor);
    SetHorzAnchor(source.HorzAnchor);
    SetOffset(0, source.AreaWidth);
    SetOffset(1, source.AreaHeight);
}

void tCXLabelStave::SetVertAnchor(std::uint8_t anchor)
{
    if (anchor == VertAnchor)
        return;
    VertAnchor = anchor;
    PlaceVertically();
}

void tCXLabelStave::SetHorzAnchor(std::uint8_t anchor)
{
    if (anchor == HorzAnchor)
        return;
    HorzAnchor = anchor;
    PlaceHorizontally();
}

void tCXLabelStave::SetOffset(int axis, int size)
{
    if (axis == 0 && AreaWidth != size) {
        AreaWidth = size;
        PlaceHorizontally();
    } else if (axis == 1 && AreaHeight != size) {
        AreaHeight = size;
        PlaceVertically();
    }
}

void tCXLabelStave::PlaceHorizontally()
{
    tLabelRect r = Bounds;
    const int width = Bounds.right - Bounds.left;
    switch (HorzAnchor) {
    case 0: r.left = 0; break;
    case 1: r.left = AreaWidth / 2 - width / 2; break;
    case 2: r.left = AreaWidth - width; break;
    default: break;
    }
    SetRect(r);
}

void tCXLabelStave::PlaceVertically()
{
    tLabelRect r = Bounds;
    switch (VertAnchor) {
    case 0: r.top = 0; break;
    case 1: r.top = AreaHeight - (Bounds.bottom - Bounds.top); break;
    default: break;
    }
    SetRect(r);
}

TCXLabelPage::TCXLabelPage(const std::string& text) : tCXLabelStave(text)
{
    TextSize = 350;
    MarginX = 0;
}

void TCXLabelPage::Assign(const tCXLabelBase* source)
{
    // This bypasses the stave version, whose cast would also accept a stave label that is not a
    // page.
    tCXLabelBase::Assign(source);
    if (const auto* page = dynamic_cast<const TCXLabelPage*>(source))
        AssignPlacement(*page);
}
