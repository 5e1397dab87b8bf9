/*
 * Computes what a picture button shows and how it reacts, without touching a widget. The free
 * functions map mode and state to a frame, size, colour and caption position, while the logic
 * class keeps the press, capture and outside flags that join separate mouse and key events into
 * clicks. Each event method updates that state first and returns a reaction for the widget to
 * perform, so handlers run afterwards already see the new state.
 */
#include "instruments/skinbutton.h"

// The field is written before the callback, so a repaint started from OnChange reads the new
// colour.
void TzqCaptionColors::Store(std::uint32_t& field, std::uint32_t value)
{
    if (field == value)
        return;
    field = value;
    if (OnChange)
        OnChange();
}

// Going through the setters keeps the notification per colour; the other object's OnChange is not
// copied, so this one keeps its own listener.
void TzqCaptionColors::Assign(const TzqCaptionColors& other)
{
    SetUp(other.m_up);
    SetDown(other.m_down);
    SetDisabled(other.m_disabled);
    SetOver(other.m_over);
}

namespace SkinButton {

int FrameCount(TzqSwitchMode mode)
{
    return mode == TzqSwitchMode::smToggle ? 7 : 4;
}

int FrameOffset(TzqSwitchMode mode, bool checked, TzqButtonState state, bool transparentHit, int sourceWidth)
{
    const int w4 = sourceWidth / 4;
    const int w7 = sourceWidth / 7;
    if (transparentHit)
        return state == TzqButtonState::bsDisabled ? 3 * w4 : 0;
    if (mode == TzqSwitchMode::smStandard) {
        switch (state) {
        case TzqButtonState::bsUp: return 0;
        case TzqButtonState::bsDown: return w4;
        case TzqButtonState::bsOver: return 2 * w4;
        case TzqButtonState::bsDisabled: return 3 * w4;
        }
        return 0;
    }
    // The toggle strip runs up, down and over in pairs, checked before unchecked, with one
    // disabled frame last. In a strip 700 wide, an unchecked button under the pointer shows the
    // frame at 500.
    switch (state) {
    case TzqButtonState::bsUp: return checked ? 0 : w7;
    case TzqButtonState::bsDown: return checked ? (2 * sourceWidth) / 7 : (3 * sourceWidth) / 7;
    case TzqButtonState::bsOver: return checked ? 4 * w7 : 5 * w7;
    case TzqButtonState::bsDisabled: return 6 * w7;
    }
    return 0;
}

TzqSize ButtonSize(bool hasSource, TzqSwitchMode mode, int sourceWidth, int sourceHeight)
{
    if (!hasSource)
        return {80, 30};
    return {sourceWidth / FrameCount(mode), sourceHeight};
}

std::uint32_t CaptionColor(const TzqCaptionColors& colors, TzqButtonState state, bool transparentHit)
{
    switch (state) {
    case TzqButtonState::bsUp: return colors.Up();
    case TzqButtonState::bsDown: return colors.Down();
    case TzqButtonState::bsDisabled: return colors.Disabled();
    case TzqButtonState::bsOver: return transparentHit ? colors.Up() : colors.Over();
    }
    return colors.Up();
}

TzqRect CaptionArea(const TzqRect& captionRect, int clientWidth, int clientHeight)
{
    if (captionRect.Width() > 0 && captionRect.Height() > 0)
        return captionRect;
    return {0, 0, clientWidth, clientHeight};
}

void CaptionOrigin(const TzqRect& area, TzqCaptionAlignment alignment, int horzOffset, int textWidth, int textHeight,
                   bool down, int& x, int& y)
{
    // The offset moves the text inward from the left or right edge, but to the right when centred.
    // With an area from 0 to 80, text 30 wide and offset 5, x is 5 for left, 45 for right and 30
    // for centre.
    y = area.Top + (area.Height() - textHeight) / 2;
    switch (alignment) {
    case TzqCaptionAlignment::caLeft: x = area.Left + horzOffset; break;
    case TzqCaptionAlignment::caRight: x = area.Right - horzOffset - textWidth; break;
    case TzqCaptionAlignment::caCenter: x = area.Left + (area.Width() - textWidth) / 2 + horzOffset; break;
    }
    if (down) {
        ++x;
        ++y;
    }
}

TzqRect FocusRect(const TzqRect& area, int indent)
{
    return {area.Left + indent, area.Top + indent, area.Right - indent, area.Bottom - indent};
}

}  // namespace SkinButton

bool TzqSkinButtonLogic::SetChecked(bool checked)
{
    if (checked == m_checked)
        return false;
    m_checked = checked;
    return true;
}

TzqButtonReaction TzqSkinButtonLogic::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    m_state = enabled ? TzqButtonState::bsUp : TzqButtonState::bsDisabled;
    // Disabling forgets a press in progress, so a release that comes after the button is enabled
    // again completes no click.
    if (!enabled) {
        m_mousePressed = false;
        m_leftWhilePressed = false;
        m_leftCaptured = false;
        m_outside = false;
    }
    TzqButtonReaction r;
    r.repaint = true;
    return r;
}

TzqButtonReaction TzqSkinButtonLogic::MouseDown(bool leftButton, bool transparent, bool hasFocus)
{
    TzqButtonReaction r;
    if (!m_enabled)
        return r;
    m_transparentHit = transparent;
    // Any left press is captured, but only one on a solid pixel shows the down picture and asks
    // for focus.
    if (leftButton) {
        m_leftCaptured = true;
        m_outside = false;
        if (!transparent) {
            m_state = TzqButtonState::bsDown;
            m_mousePressed = true;
            r.takeFocus = !hasFocus;
        }
    }
    r.repaint = true;
    return r;
}

TzqButtonReaction TzqSkinButtonLogic::MouseMove(bool inside, bool transparent)
{
    TzqButtonReaction r;
    if (!m_enabled)
        return r;
    if (!inside) {
        // The pointer held by a press left the button: the same as leaving.
        if (m_leftCaptured && !m_outside)
            return MouseLeave();
        return r;
    }
    m_outside = false;
    m_transparentHit = transparent;
    r.repaint = true;
    // Coming back with the press still held restores the down picture instead of the over one.
    if (m_leftWhilePressed) {
        m_leftWhilePressed = false;
        m_state = TzqButtonState::bsDown;
        r.fireMouseEnter = true;
    } else if (m_state != TzqButtonState::bsOver && m_state != TzqButtonState::bsDown) {
        m_state = TzqButtonState::bsOver;
        r.fireMouseEnter = true;
    }
    return r;
}

// While a captured pointer is outside, further calls do nothing, so dragging off the button
// reports one leave even when both a move and a leave event announce it.
TzqButtonReaction TzqSkinButtonLogic::MouseLeave()
{
    TzqButtonReaction r;
    if (!m_enabled || (m_leftCaptured && m_outside))
        return r;
    m_state = TzqButtonState::bsUp;
    if (m_mousePressed)
        m_leftWhilePressed = true;
    if (m_leftCaptured)
        m_outside = true;
    r.repaint = true;
    r.fireMouseLeave = true;
    return r;
}

TzqButtonReaction TzqSkinButtonLogic::MouseUp(bool leftButton, bool inside)
{
    TzqButtonReaction r;
    if (!m_enabled || !leftButton)
        return r;
    // Must be worked out before the capture flag is cleared below. A standard button reports a
    // change on any left release, a toggle only on a completed click.
    const bool completes = inside && m_leftCaptured;
    m_state = TzqButtonState::bsUp;
    // A toggle follows the click only: a release off the button runs no
    // click or action, so flipping then would part button and action.
    if (m_mode == TzqSwitchMode::smToggle && completes)
        m_checked = !m_checked;
    m_mousePressed = false;
    m_leftWhilePressed = false;
    m_leftCaptured = false;
    m_outside = false;
    r.repaint = true;
    r.fireChange = m_mode == TzqSwitchMode::smStandard || completes;
    r.click = completes;
    return r;
}

TzqButtonReaction TzqSkinButtonLogic::SpaceDown()
{
    TzqButtonReaction r;
    // The keyboard is ignored while a mouse press is held, so the two cannot both act on the same
    // press.
    if (!m_enabled || m_mousePressed)
        return r;
    m_state = TzqButtonState::bsDown;
    r.repaint = true;
    return r;
}

TzqButtonReaction TzqSkinButtonLogic::SpaceUp()
{
    TzqButtonReaction r;
    if (!m_enabled || m_mousePressed)
        return r;
    m_state = TzqButtonState::bsUp;
    // Flipped before the reaction is returned, so the click handler finds the new checked value.
    if (m_mode == TzqSwitchMode::smToggle)
        m_checked = !m_checked;
    r.repaint = true;
    r.click = true;
    return r;
}

TzqButtonReaction TzqSkinButtonLogic::FocusLost()
{
    // A button disabled while focused keeps its disabled picture.
    if (m_enabled)
        m_state = TzqButtonState::bsUp;
    // With these cleared, a pointer that moves back in gets the over picture, not the down one.
    m_mousePressed = false;
    m_leftWhilePressed = false;
    TzqButtonReaction r;
    r.repaint = true;
    return r;
}
