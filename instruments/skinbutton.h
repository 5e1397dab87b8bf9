#pragma once

// The rules of the skin button: a push or toggle button painted from one
// picture that holds its state images side by side. This part knows the
// frame offsets, the caption placement and the state machine of mouse and
// keyboard; the widget in instruments/ui feeds it events and paints what it
// says. Main thread only.

#include <cstdint>
#include <functional>

#include "instruments/instrumentglobals.h"

enum class TzqSwitchMode : std::uint8_t { smStandard = 0, smToggle = 1 };

enum class TzqCaptionAlignment : std::uint8_t { caLeft = 0, caRight = 1, caCenter = 2 };

// Button states as stored: 0 up, 1 down, 2 disabled, 3 over.
enum class TzqButtonState : std::uint8_t { bsUp = 0, bsDown = 1, bsDisabled = 2, bsOver = 3 };

// No transparent colour.
constexpr std::uint32_t kzqNoTransparentColor = 0x1FFFFFFF;

// Colours (0x00BBGGRR) of the caption per state; every changed value calls
// OnChange, which the button sets to its repaint.
class TzqCaptionColors {
public:
    std::uint32_t Up() const { return m_up; }
    std::uint32_t Down() const { return m_down; }
    std::uint32_t Disabled() const { return m_disabled; }
    std::uint32_t Over() const { return m_over; }
    void SetUp(std::uint32_t c) { Store(m_up, c); }
    void SetDown(std::uint32_t c) { Store(m_down, c); }
    void SetDisabled(std::uint32_t c) { Store(m_disabled, c); }
    void SetOver(std::uint32_t c) { Store(m_over, c); }
    // Copies the four colours (calling OnChange for each that differs).
    void Assign(const TzqCaptionColors& other);

    std::function<void()> OnChange;

private:
    void Store(std::uint32_t& field, std::uint32_t value);

    std::uint32_t m_up = 0;
    std::uint32_t m_down = 0;
    std::uint32_t m_disabled = 0;
    std::uint32_t m_over = 0;
};

// The caption area and the other rectangles of the button.
using TzqRect = tRect;

struct TzqSize {
    int width = 0;
    int height = 0;
    bool operator==(const TzqSize&) const = default;
};

namespace SkinButton {

// Number of state images in a strip: 4 for a push button, 7 for a toggle.
int FrameCount(TzqSwitchMode mode);
// Horizontal offset into a strip of sourceWidth pixels of the image shown.
int FrameOffset(TzqSwitchMode mode, bool checked, TzqButtonState state, bool transparentHit, int sourceWidth);
// 80 x 30 without a source, else one frame of the strip.
TzqSize ButtonSize(bool hasSource, TzqSwitchMode mode, int sourceWidth, int sourceHeight);
// Caption colour of a state; over uses Up while the pointer is on a transparent pixel.
std::uint32_t CaptionColor(const TzqCaptionColors& colors, TzqButtonState state, bool transparentHit);
// The caption area when it has a positive size, else the client area.
TzqRect CaptionArea(const TzqRect& captionRect, int clientWidth, int clientHeight);
// Top-left corner of a caption textWidth wide whose line height is that of
// "123" (textHeight), in the given area; one pixel right and down when down.
void CaptionOrigin(const TzqRect& area, TzqCaptionAlignment alignment, int horzOffset, int textWidth, int textHeight,
                   bool down, int& x, int& y);
// The focus rectangle: the area shrunk by indent on every side.
TzqRect FocusRect(const TzqRect& area, int indent);

}  // namespace SkinButton

// What an input event asks of the widget.
struct TzqButtonReaction {
    bool repaint = false;
    bool takeFocus = false;
    bool fireMouseEnter = false;
    bool fireMouseLeave = false;
    bool fireChange = false;
    bool click = false;   // run the click (event or action); only when enabled
};

// The state machine. The widget passes pointer positions as "inside the
// client area" and "on a transparent pixel"; it performs the reactions in
// the order repaint, focus, change, enter/leave, click.
class TzqSkinButtonLogic {
public:
    TzqButtonState State() const { return m_state; }
    bool TransparentHit() const { return m_transparentHit; }
    bool MousePressed() const { return m_mousePressed; }
    bool LeftWhilePressed() const { return m_leftWhilePressed; }
    bool Enabled() const { return m_enabled; }
    TzqSwitchMode SwitchMode() const { return m_mode; }
    void SetSwitchMode(TzqSwitchMode mode) { m_mode = mode; }
    bool Checked() const { return m_checked; }
    // Stores the value; true when it changed (the widget repaints).
    bool SetChecked(bool checked);

    // Up when enabled, disabled when not.
    TzqButtonReaction SetEnabled(bool enabled);
    // A button press; transparent: the pointer is on a transparent pixel
    // (only known with an image component as source, else false).
    TzqButtonReaction MouseDown(bool leftButton, bool transparent, bool hasFocus);
    // A move; inside the client area or not.
    TzqButtonReaction MouseMove(bool inside, bool transparent);
    TzqButtonReaction MouseLeave();
    // A release; inside: the release completes a click (pressed on the
    // button, released inside it). Only then does a toggle button flip.
    TzqButtonReaction MouseUp(bool leftButton, bool inside);
    TzqButtonReaction SpaceDown();
    TzqButtonReaction SpaceUp();
    TzqButtonReaction FocusLost();

private:
    TzqButtonState m_state = TzqButtonState::bsUp;
    TzqSwitchMode m_mode = TzqSwitchMode::smStandard;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_transparentHit = false;
    bool m_mousePressed = false;      // pressed with the left button, not on a transparent pixel
    bool m_leftWhilePressed = false;
    bool m_leftCaptured = false;      // a left press began on this button, whatever its pixel
    bool m_outside = false;           // a captured pointer was seen outside
};
