#pragma once

// The rules of the answer-button panels: the framed button (a push button
// with a band around it that shows its question relation and can flash),
// the panel that keeps its buttons in rows inside its own rectangle, and
// the framed-button panel with answer and select mode. The buttons are
// controls of the panel's parent, so every position is in the parent's
// coordinates. The Qt widgets in instruments/ui show them. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/maintimer.h"
#include "instruments/framedinstrument.h"
#include "instruments/instrumentglobals.h"
#include "music/notes.h"

// The relation colours of tap marks and answer buttons ($BBGGRR): not
// selected black, proposed silver, chosen white, right green, wrong red.
tColor RelationColor(tQuestionRelation relation);

// Key codes and modifier bits of the panels' key handling.
constexpr int vkTab = 9;
constexpr int vkSpace = 32;
constexpr int vkLeft = 37;
constexpr int vkUp = 38;
constexpr int vkRight = 39;
constexpr int vkDown = 40;
constexpr std::uint8_t ssShift = 0x01;
constexpr std::uint8_t ssAlt = 0x02;
constexpr std::uint8_t ssCtrl = 0x04;

class tFramedButton;

// What a button's rules ask of the widget that shows it.
class IFramedButtonView {
public:
    virtual ~IFramedButtonView() = default;
    // Bounds, caption, enabled or visible state, or the frame changed.
    virtual void ButtonChanged(tFramedButton& button) = 0;
    virtual void TakeFocus(tFramedButton& button) = 0;
};

class tFramedButton {
public:
    // Frame thickness 3, relation qrNotSelected, a stopped 250 ms flash timer.
    tFramedButton();
    virtual ~tFramedButton();
    tFramedButton(const tFramedButton&) = delete;
    tFramedButton& operator=(const tFramedButton&) = delete;

    void SetView(IFramedButtonView* view) { m_view = view; }
    IFramedButtonView* View() const { return m_view; }

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    tRect BoundsRect() const { return {m_left, m_top, m_left + m_width, m_top + m_height}; }
    // The frame follows, one pixel taller than after a thickness change.
    void SetBounds(int left, int top, int width, int height);
    int FrameThickness() const { return m_frameThickness; }
    void SetFrameThickness(int thickness);
    // The band behind the button, in the same coordinates.
    tRect FrameRect() const { return m_frameRect; }
    bool FrameVisible() const { return m_frameVisible; }
    // Silver for qrNotSelected, else the relation colour.
    tColor FrameColor() const;

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    const std::string& Caption() const { return m_caption; }
    // At most 255 bytes.
    void SetCaption(const std::string& caption);
    int Tag = 0;
    // The panel's select mode.
    bool Locked = false;

    tQuestionRelation QuestionRelation() const { return m_relation; }
    // A new relation recolours the frame and stops a flash; the same one
    // changes nothing.
    virtual void SetQuestionRelation(tQuestionRelation relation);

    // Shows, hides and shows the frame twice in one second, ending as the
    // relation says.
    void Flash();
    bool Flashing() const { return m_flashTimer->Enabled(); }
    TMainTimer& FlashTimer() { return *m_flashTimer; }

    // Asks the widget for the input focus.
    void TakeFocus();

    // Set by the panel; the widget calls them with this button.
    std::function<void(tFramedButton&)> OnClick;
    std::function<void(tFramedButton&, tMouseButton, int, int)> OnMouseDown;
    std::function<void(tFramedButton&, tMouseButton, int, int)> OnMouseUp;
    std::function<void(tFramedButton&, int& key, std::uint8_t shift)> OnKeyDown;

    // The widget's entries: a click, a press, a release, a key.
    virtual void Click();
    virtual void MouseDown(tMouseButton button, int x, int y);
    virtual void MouseUp(tMouseButton button, int x, int y);
    void KeyDown(int& key, std::uint8_t shift);

protected:
    virtual void FlashTick();
    virtual void FlashStarted();
    virtual void FlashStopped();
    void Changed();

private:
    void SetFrameVisible(bool visible);
    void ShowFrameByRelation();

    IFramedButtonView* m_view = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_width = 75;
    int m_height = 25;
    int m_frameThickness = 3;
    tRect m_frameRect;
    bool m_frameVisible = false;
    bool m_visible = true;
    bool m_enabled = true;
    std::string m_caption;
    tQuestionRelation m_relation = qrNotSelected;
    std::unique_ptr<TMainTimer> m_flashTimer;
    int m_flashTicks = 0;
};

// The panel: its buttons in rows inside its rectangle. Abstract: the
// concrete panels say how buttons are made and filled (RebuildButtons).
class tCXButtonControlInstrument : public tCXLimitedInstrument {
public:
    ~tCXButtonControlInstrument() override;

    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::AnswerButtons; }
    int GetLowestPitch() const override { return 0; }
    int GetHighestPitch() const override { return 127; }

    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    // nullptr outside 0..count-1.
    tFramedButton* GetButton(int index) const;
    // Index of a button of this panel, -1 for any other.
    int IndexOf(const tFramedButton& button) const;
    // Makes (ConfigureButton) or frees buttons at the end.
    void SetButtonCount(int count);

    int ButtonBorderSpacing() const { return m_buttonBorderSpacing; }
    // A change lays the buttons out again.
    virtual void SetButtonBorderSpacing(int value);

    // The widest caption (at least 40) plus 25.
    int ButtonWidth() const;
    // Rows of equal buttons, 22 high; sets the minimum height.
    virtual void LayoutButtons(bool flag);
    virtual void RebuildButtons() = 0;

    // The focus goes to a visible button.
    void FocusButton(int index);

    // Without a manager the panel keeps no buttons.
    void SetInstrumentManager(tCXInstrumentManagerBase* value) override;
    // Also every button's.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    void LayoutChanged() override;

    // The minimum height the last layout asked for (size constraint).
    int MinHeight() const { return m_minHeight; }
    int MinWidth() const { return m_minWidth; }

    // The widget measures caption widths in the buttons' font.
    std::function<int(const std::string&)> MeasureCaption;
    // Every button's key-down, before the panel's own keys. Optional: the
    // program sets none; the panels' own keyboard handling is enough.
    std::function<void(tFramedButton&, int& key, std::uint8_t shift)> KeyHandler;
    // Buttons were made or freed (the widget makes or frees their widgets).
    std::function<void()> OnButtonsChanged;
    // Before every layout: the widget hands over bounds that Qt has not
    // reported yet (a panel that was never shown).
    std::function<void()> OnBeforeLayout;

protected:
    tCXButtonControlInstrument();

    // Fits button index to the panel (a given button replaces it first) and
    // returns it.
    virtual tFramedButton* ConfigureButton(int index, std::unique_ptr<tFramedButton> button);
    virtual void ButtonKeyDown(tFramedButton& sender, int& key, std::uint8_t shift);
    void SetMinSize(int width, int height);
    void BeforeLayout();
    // A new button of the panel's own kind.
    virtual std::unique_ptr<tFramedButton> MakeButton();

private:
    std::vector<std::unique_ptr<tFramedButton>> m_buttons;
    int m_buttonBorderSpacing = 0;
    bool m_enabled = true;
    bool m_visible = true;
    int m_minHeight = 0;
    int m_minWidth = 0;
};

// The panel of framed buttons with answer mode and select mode (Locked).
class tCXFramedButtonInstrument : public tCXButtonControlInstrument {
public:
    int FrameThickness() const { return m_frameThickness; }
    void SetFrameThickness(int thickness);
    bool Locked() const { return m_locked; }
    virtual void SetLocked(bool locked);
    bool ExclusiveToggling = false;   // kept with the form; nothing depends on it

    virtual void UpdateButtonStates() {}
    virtual void ButtonClick(tFramedButton& sender) {}
    virtual void ButtonMouseDown(tFramedButton& sender, tMouseButton button, int x, int y) {}

    // Then, from the own manager: 13, 14 and 20 repaint, 31 select mode,
    // 32 answer mode.
    void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) override;

protected:
    tCXFramedButtonInstrument();
    tFramedButton* ConfigureButton(int index, std::unique_ptr<tFramedButton> button) override;

private:
    int m_frameThickness = 3;
    bool m_locked = false;
};

namespace AnswerButtons {

// The button width over caption widths: the widest (at least 40) plus 25.
int ButtonWidth(const std::vector<int>& captionWidths);

struct tRowLayout {
    int buttonWidth = 0;
    int columns = 0;
    int rows = 0;
    std::vector<tRect> buttons;   // in the panel's parent coordinates
    int minHeight = 0;
};

// Rows of count buttons of width b in a panel at (left, top) width wide
// with spacing g; stretched when more than one row; 10 lower with a prompt.
tRowLayout LayoutRows(int count, int b, int left, int top, int width, int g, bool prompt);

}  // namespace AnswerButtons
