/*
 * Works out cell indices, rectangles and fonts from plain values and draws nothing itself. The
 * free functions keep no state: the cell width from CellWidth goes into GlyphRect for the source
 * in the strip and into GlyphDest and CaptionRect for the places on the control. TQVCheckBoxLogic
 * holds the check box value, and its state changes only inside SetChecked and SetState, so the
 * enabled test in those two covers Advance and SetAllowGrayed as well.
 */
#include "instruments/checkradio.h"

namespace CbRb {

// The division truncates: a 50 px strip of 7 cells gives 7 px a cell and leaves the last pixel
// unused.
int CellWidth(int stripWidth, int numGlyphs)
{
    return stripWidth / (numGlyphs < 1 ? 1 : numGlyphs);
}

TzqRect GlyphRect(int index, int cellWidth, int cellHeight)
{
    return {index * cellWidth, 0, (index + 1) * cellWidth, cellHeight};
}

int RadioCell(bool enabled, bool checked, bool hover)
{
    if (!enabled)
        return 6;
    // Hover picks the pair of cells and checked the cell within it: hovered and unchecked gives 2
    // + 1 = 3.
    return 2 * (hover ? 1 : 0) + (checked ? 0 : 1);
}

int CheckCell(bool enabled, TCheckBoxState state)
{
    if (!enabled)
        return 2;
    switch (state) {
    case TCheckBoxState::cbUnchecked: return 0;
    case TCheckBoxState::cbChecked: return 1;
    case TCheckBoxState::cbGrayed: return 3;
    }
    return 0;
}

TzqRect GlyphDest(TLeftRight alignment, int clientWidth, int cellWidth, int cellHeight, bool checkBox)
{
    TzqRect r = alignment == TLeftRight::taLeftJustify ? TzqRect{1, 0, cellWidth + 1, cellHeight}
                                                       : TzqRect{clientWidth - cellWidth - 1, 0, clientWidth - 1, cellHeight};
    if (checkBox) {
        ++r.Top;
        ++r.Bottom;
    }
    return r;
}

TzqRect CaptionRect(TLeftRight alignment, int clientWidth, int clientHeight, int cellWidth, int margin, bool radio)
{
    const int top = radio ? 9 : 1;
    if (alignment == TLeftRight::taLeftJustify)
        return {cellWidth + margin, top, clientWidth - 1, clientHeight - 1};
    return {1, top, clientWidth - (cellWidth + margin), clientHeight - 1};
}

TzqRect RadioFocusFrame(const TzqRect& measured)
{
    // Grown by 4 and 2 round the text, then 2 more on the left, 1 elsewhere.
    return {measured.Left - 6, measured.Top - 3, measured.Right + 5, measured.Bottom + 3};
}

void CentredOrigin(int clientWidth, int clientHeight, int textWidth, int textHeight, int& x, int& y)
{
    x = (clientWidth - textWidth) / 2;
    y = (clientHeight - textHeight) / 2;
}

TFontPA CaptionFont(const TFontPA& active, const TFontPA& inactive, bool hover, bool focused, bool enabled,
                    bool checkBox)
{
    TFontPA font = hover ? active : inactive;
    if (checkBox && focused)
        font.Style |= fsUnderline;
    if (!enabled)
        font.Color = kCbRbGrayCaption;
    return font;
}

int FindNextSibling(int count, int self, bool forward)
{
    if (count <= 0)
        return -1;
    // An absent control is placed so that the step below lands on entry 0 going forward and on the
    // last entry going back.
    if (self < 0 || self >= count)
        self = forward ? count - 1 : 0;
    // Wraps at both ends. Adding count first keeps the backward step from going negative: self 0
    // of 4 gives (0 + 3) % 4 = 3.
    return forward ? (self + 1) % count : (self + count - 1) % count;
}

}  // namespace CbRb

bool TQVCheckBoxLogic::SetChecked(bool checked)
{
    // The comparison is with Checked(), so false assigned to a grayed box counts as no change and
    // leaves it grayed.
    if (checked == Checked() || !m_enabled)
        return false;
    m_state = checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    return true;
}

bool TQVCheckBoxLogic::SetState(TCheckBoxState state)
{
    if ((state == TCheckBoxState::cbGrayed && !m_allowGrayed) || state == m_state || !m_enabled)
        return false;
    m_state = state;
    return true;
}

bool TQVCheckBoxLogic::SetAllowGrayed(bool allow)
{
    if (allow == m_allowGrayed)
        return false;
    m_allowGrayed = allow;
    // Unchecks a checked box too, not only a grayed one.
    if (!allow)
        SetState(TCheckBoxState::cbUnchecked);
    return true;
}

void TQVCheckBoxLogic::Advance()
{
    switch (m_state) {
    case TCheckBoxState::cbUnchecked:
        SetState(m_allowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
        break;
    case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
    case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
    }
}
