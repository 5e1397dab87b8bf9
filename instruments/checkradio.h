#pragma once

// The rules of the self-drawn check box and radio button that share one
// host (glyph strip, margin, caption fonts): which glyph cell shows, where
// glyph and caption go, how the check box state cycles, and which sibling
// the arrow keys move to. The widgets live in instruments/ui. Main thread
// only.

#include <cstdint>
#include <vector>

#include "instruments/skinbutton.h"

enum class TLeftRight : std::uint8_t { taLeftJustify, taRightJustify };

enum class TCheckBoxState : std::uint8_t { cbUnchecked, cbChecked, cbGrayed };

// Font style bits of a caption.
constexpr std::uint8_t fsBold = 0x01;
constexpr std::uint8_t fsItalic = 0x02;
constexpr std::uint8_t fsUnderline = 0x04;
constexpr std::uint8_t fsStrikeOut = 0x08;

// Colour (0x00BBGGRR) and style of a caption.
struct TFontPA {
    std::uint32_t Color = 0;
    std::uint8_t Style = 0;
    bool operator==(const TFontPA&) const = default;
};

constexpr std::uint32_t kCbRbGrayCaption = 0x808080;

namespace CbRb {

// Cell width of a strip of numGlyphs cells (fewer than 1 count as 1).
int CellWidth(int stripWidth, int numGlyphs);
TzqRect GlyphRect(int index, int cellWidth, int cellHeight);
// Radio: 0 checked, 1 unchecked, +2 under the mouse, 6 disabled.
int RadioCell(bool enabled, bool checked, bool hover);
// Check box: 0 unchecked, 1 checked, 3 grayed, 2 disabled.
int CheckCell(bool enabled, TCheckBoxState state);
// Where the glyph goes: 1 px in from the left or the right edge; the check
// box's one pixel lower.
TzqRect GlyphDest(TLeftRight alignment, int clientWidth, int cellWidth, int cellHeight, bool checkBox);
// The caption's room beside the glyph, Margin pixels away.
TzqRect CaptionRect(TLeftRight alignment, int clientWidth, int clientHeight, int cellWidth, int margin, bool radio);
// The radio's focus frame round its measured caption.
TzqRect RadioFocusFrame(const TzqRect& measured);
// The caption of a control without a host: centred, halves toward zero.
void CentredOrigin(int clientWidth, int clientHeight, int textWidth, int textHeight, int& x, int& y);
// The caption font: active while hovered; a focused check box underlines;
// a disabled control is grey.
TFontPA CaptionFont(const TFontPA& active, const TFontPA& inactive, bool hover, bool focused, bool enabled,
                    bool checkBox);

// Arrow keys: the entry to focus among candidates (enabled, visible
// windowed siblings in child order) or -1 when there are none; self is this
// control's place among them, -1 when absent.
int FindNextSibling(int count, int self, bool forward);

}  // namespace CbRb

// The check box's value: State and Checked agree; a disabled box ignores
// assignments. Setters return true when something changed (repaint).
class TQVCheckBoxLogic {
public:
    TCheckBoxState State() const { return m_state; }
    bool Checked() const { return m_state == TCheckBoxState::cbChecked; }
    bool AllowGrayed() const { return m_allowGrayed; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    bool SetChecked(bool checked);
    bool SetState(TCheckBoxState state);
    // Turning it off unchecks (an enabled box).
    bool SetAllowGrayed(bool allow);
    // After OnClick: unchecked, grayed (when allowed), checked, unchecked.
    void Advance();

private:
    TCheckBoxState m_state = TCheckBoxState::cbUnchecked;
    bool m_allowGrayed = false;
    bool m_enabled = true;
};
