/*
 * Implements the state of framed answer buttons and the panels that own them and arrange them in
 * rows. A button reports changes to its view, and its frame follows from visibility, question
 * relation and a running flash. The panel creates buttons through MakeButton and passes each to
 * the virtual ConfigureButton, where derived panels add their handlers. Layout first lets the
 * widget update the panel's bounds, then computes the rectangles in LayoutRows and hands them to
 * the buttons. Settings are stored in the panel as well as in the buttons, so buttons made later
 * start with them.
 */
#include "instruments/answerbuttons.h"

#include <algorithm>

namespace {

constexpr tColor kSilver = 0xC0C0C0;
constexpr int kButtonHeight = 22;

}  // namespace

tColor RelationColor(tQuestionRelation relation)
{
    switch (relation) {
    case qrNotSelected: return 0x000000;
    case qrPreselected: return 0xC0C0C0;
    case qrSelected: return 0xFFFFFF;
    case qrCorrect: return 0x40CA50;   // (80, 202, 64)
    case qrWrong: return 0x0000E8;     // (232, 0, 0)
    }
    // Reached only by a value outside the enumeration.
    return 0x000000;
}

// --- the button ----------------------------------------------------------

tFramedButton::tFramedButton() : m_flashTimer(MainTimers::Make())
{
    m_flashTimer->SetEnabled(false);
    m_flashTimer->SetInterval(250);
    m_flashTimer->SetOnTimer([this](TMainTimer&) { FlashTick(); });
    // Also computes the first frame rectangle: from the default 75 by 25 bounds at the origin it
    // becomes (-3, -3, 78, 28).
    SetFrameThickness(3);
}

tFramedButton::~tFramedButton()
{
    // The handler captures this, so it is removed before the members are destroyed.
    m_flashTimer->SetOnTimer(nullptr);
}

void tFramedButton::Changed()
{
    if (m_view)
        m_view->ButtonChanged(*this);
}

void tFramedButton::SetBounds(int left, int top, int width, int height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    const int t = m_frameThickness;
    // With bounds 10, 20, 100, 22 and thickness 3 the frame is (7, 17, 113, 46). SetFrameThickness
    // would give bottom 45, so the later of the two calls decides the height.
    m_frameRect = {left - t, top - t, left + width + t, top + height + t + 1};
    Changed();
}

void tFramedButton::SetFrameThickness(int thickness)
{
    m_frameThickness = thickness;
    const int t = thickness;
    m_frameRect = {m_left - t, m_top - t, m_left + m_width + t, m_top + m_height + t};
    Changed();
}

tColor tFramedButton::FrameColor() const
{
    // A flash can show the frame of a button without a relation; silver is used there instead of
    // the black of RelationColor.
    return m_relation == qrNotSelected ? kSilver : RelationColor(m_relation);
}

void tFramedButton::SetFrameVisible(bool visible)
{
    if (visible == m_frameVisible)
        return;
    m_frameVisible = visible;
    Changed();
}

void tFramedButton::ShowFrameByRelation()
{
    SetFrameVisible(m_visible && m_relation != qrNotSelected);
}

void tFramedButton::SetVisible(bool visible)
{
    // Must be stored first, because ShowFrameByRelation reads it. There is no test for an equal
    // value, so the view is notified on each call.
    m_visible = visible;
    ShowFrameByRelation();
    Changed();
}

void tFramedButton::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Changed();
}

void tFramedButton::SetCaption(const std::string& caption)
{
    // Cut before the comparison, so a long caption that differs only after byte 255 counts as
    // unchanged.
    const std::string cut = caption.substr(0, 255);
    if (cut == m_caption)
        return;
    m_caption = cut;
    Changed();
}

void tFramedButton::SetQuestionRelation(tQuestionRelation relation)
{
    if (relation == m_relation)
        return;
    m_relation = relation;
    // The new relation is already stored here, so FlashStopped sets the frame by it and not by the
    // old one.
    if (m_flashTimer->Enabled()) {
        m_flashTimer->SetEnabled(false);
        FlashStopped();
    }
    ShowFrameByRelation();
    Changed();
}

void tFramedButton::Flash()
{
    // A new flash counts its four ticks from the start.
    m_flashTicks = 0;
    m_flashTimer->SetEnabled(false);
    m_flashTimer->SetEnabled(true);
    FlashStarted();
}

void tFramedButton::FlashStarted()
{
    // A hidden button shows no frame, but its timer still runs and counts to the end.
    if (m_visible)
        SetFrameVisible(true);
}

// Flash shows the frame at 0 ms; the ticks hide it at 250, show it at 500, hide it at 750 and show
// it at 1000. The fourth tick then ends the flash, and FlashStopped hides the frame again if there
// is no relation.
void tFramedButton::FlashTick()
{
    if (m_visible)
        SetFrameVisible(!m_frameVisible);
    ++m_flashTicks;
    if (m_flashTicks % 4 == 0) {
        // Switched off first, so Flashing() is already false when FlashStopped runs.
        m_flashTimer->SetEnabled(false);
        FlashStopped();
    }
}

void tFramedButton::FlashStopped()
{
    ShowFrameByRelation();
}

void tFramedButton::TakeFocus()
{
    if (m_view)
        m_view->TakeFocus(*this);
}

void tFramedButton::Click()
{
    if (OnClick)
        OnClick(*this);
}

void tFramedButton::MouseDown(tMouseButton button, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(*this, button, x, y);
}

void tFramedButton::MouseUp(tMouseButton button, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(*this, button, x, y);
}

void tFramedButton::KeyDown(int& key, std::uint8_t shift)
{
    if (OnKeyDown)
        OnKeyDown(*this, key, shift);
}

// --- layout arithmetic ---------------------------------------------------

namespace AnswerButtons {

int ButtonWidth(const std::vector<int>& captionWidths)
{
    // The floor also covers an empty list: no captions give 65, and widths 30 and 52 give 77.
    int w = 40;
    for (const int width : captionWidths)
        w = std::max(w, width);
    return w + 25;
}

tRowLayout LayoutRows(int count, int b, int left, int top, int width, int g, bool prompt)
{
    tRowLayout out;
    out.buttonWidth = b;
    if (count <= 0)
        return out;
    const int avail = width - 2 * g;
    // n buttons need n * b + (n - 1) * g pixels, hence the extra g on both sides of the division.
    // With width 300, g 10 and b 77, avail is 280 and 290 / 87 gives 3 columns; five buttons take
    // 2 rows, each button stretched to (280 - 20) / 3 = 86. At least one column is kept, as the
    // next line divides by it.
    out.columns = std::max(1, (avail + g) / (b + g));
    out.rows = (count - 1) / out.columns + 1;
    if (out.rows > 1)
        out.buttonWidth = (avail - (out.columns - 1) * g) / out.columns;
    int y = top + g + (prompt ? 10 : 0);
    int placed = 0;
    for (int row = 0; row < out.rows; ++row) {
        int x = left + g;
        for (int col = 0; col < out.columns && placed < count; ++col, ++placed) {
            out.buttons.push_back({x, y, x + out.buttonWidth, y + kButtonHeight});
            x += out.buttonWidth + g;
        }
        y += kButtonHeight + g;
    }
    // y already includes the gap below the last row. Two rows with g 10 and no prompt give 10 + 2
    // * 32 + 5 = 79.
    out.minHeight = y + 5 - top;
    return out;
}

}  // namespace AnswerButtons

// --- the panel -----------------------------------------------------------

tCXButtonControlInstrument::tCXButtonControlInstrument() = default;

tCXButtonControlInstrument::~tCXButtonControlInstrument() = default;

tFramedButton* tCXButtonControlInstrument::GetButton(int index) const
{
    if (index < 0 || index >= GetButtonCount())
        return nullptr;
    return m_buttons[static_cast<std::size_t>(index)].get();
}

int tCXButtonControlInstrument::IndexOf(const tFramedButton& button) const
{
    for (int i = 0; i < GetButtonCount(); ++i)
        if (m_buttons[static_cast<std::size_t>(i)].get() == &button)
            return i;
    return -1;
}

std::unique_ptr<tFramedButton> tCXButtonControlInstrument::MakeButton()
{
    return std::make_unique<tFramedButton>();
}

void tCXButtonControlInstrument::SetButtonCount(int count)
{
    count = std::max(0, count);
    const int before = GetButtonCount();
    while (GetButtonCount() < count) {
        // Added before it is configured, because ConfigureButton finds the button by its index.
        m_buttons.push_back(MakeButton());
        ConfigureButton(GetButtonCount() - 1, nullptr);
    }
    // Freed only after the widgets have let go of them.
    std::vector<std::unique_ptr<tFramedButton>> removed;
    while (GetButtonCount() > count) {
        removed.push_back(std::move(m_buttons.back()));
        m_buttons.pop_back();
    }
    // Called at most once per change of count, when GetButtonCount already returns the new number.
    if (before != GetButtonCount() && OnButtonsChanged)
        OnButtonsChanged();
}

tFramedButton* tCXButtonControlInstrument::ConfigureButton(int index, std::unique_ptr<tFramedButton> button)
{
    // With a button given, index must already exist in the list; the old button there is
    // destroyed.
    if (button)
        m_buttons[static_cast<std::size_t>(index)] = std::move(button);
    tFramedButton* b = GetButton(index);
    if (!b)
        return nullptr;
    b->SetEnabled(m_enabled);
    b->SetVisible(m_visible);
    b->Tag = index;
    b->OnKeyDown = [this](tFramedButton& sender, int& key, std::uint8_t shift) { ButtonKeyDown(sender, key, shift); };
    return b;
}

void tCXButtonControlInstrument::SetButtonBorderSpacing(int value)
{
    if (value == m_buttonBorderSpacing)
        return;
    m_buttonBorderSpacing = value;
    LayoutButtons(false);
}

int tCXButtonControlInstrument::ButtonWidth() const
{
    std::vector<int> widths;
    // Without MeasureCaption each caption counts as 0, which leaves the minimum width of 65.
    for (const auto& button : m_buttons)
        widths.push_back(MeasureCaption ? MeasureCaption(button->Caption()) : 0);
    return AnswerButtons::ButtonWidth(widths);
}

void tCXButtonControlInstrument::SetMinSize(int width, int height)
{
    m_minWidth = width;
    m_minHeight = height;
}

void tCXButtonControlInstrument::BeforeLayout()
{
    if (OnBeforeLayout)
        OnBeforeLayout();
}

void tCXButtonControlInstrument::LayoutButtons(bool)
{
    // Has to come first, since the callback may change the bounds that are read below.
    BeforeLayout();
    if (m_buttons.empty())
        return;
    const AnswerButtons::tRowLayout layout = AnswerButtons::LayoutRows(
        GetButtonCount(), ButtonWidth(), Left(), Top(), Width(), m_buttonBorderSpacing, !PromptText.empty());
    // LayoutRows rounds the rows up, so there is one rectangle for each button.
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const tRect& r = layout.buttons[i];
        m_buttons[i]->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
    SetMinSize(0, layout.minHeight);
}

void tCXButtonControlInstrument::ButtonKeyDown(tFramedButton& sender, int& key, std::uint8_t shift)
{
    if (KeyHandler)
        KeyHandler(sender, key, shift);
}

void tCXButtonControlInstrument::FocusButton(int index)
{
    tFramedButton* b = GetButton(index);
    if (b && b->Visible())
        b->TakeFocus();
}

void tCXButtonControlInstrument::SetInstrumentManager(tCXInstrumentManagerBase* value)
{
    // The base class takes the new manager before the buttons are dropped.
    tCXLimitedInstrument::SetInstrumentManager(value);
    if (value == nullptr)
        SetButtonCount(0);
}

void tCXButtonControlInstrument::SetEnabled(bool enabled)
{
    // Kept in the panel too, because ConfigureButton gives it to buttons made later.
    m_enabled = enabled;
    for (const auto& button : m_buttons)
        button->SetEnabled(enabled);
}

void tCXButtonControlInstrument::SetVisible(bool visible)
{
    m_visible = visible;
    for (const auto& button : m_buttons)
        button->SetVisible(visible);
}

void tCXButtonControlInstrument::LayoutChanged()
{
    tCXLimitedInstrument::LayoutChanged();
    LayoutButtons(false);
}

// --- the framed-button panel ---------------------------------------------

tCXFramedButtonInstrument::tCXFramedButtonInstrument() = default;

tFramedButton* tCXFramedButtonInstrument::ConfigureButton(int index, std::unique_ptr<tFramedButton> button)
{
    // The base step runs first and returns null for an index without a button. The handlers call
    // virtual methods, so a derived panel reacts by overriding ButtonClick or ButtonMouseDown.
    tFramedButton* b = tCXButtonControlInstrument::ConfigureButton(index, std::move(button));
    if (!b)
        return nullptr;
    b->OnClick = [this](tFramedButton& sender) { ButtonClick(sender); };
    b->OnMouseDown = [this](tFramedButton& sender, tMouseButton mb, int x, int y) { ButtonMouseDown(sender, mb, x, y); };
    b->SetFrameThickness(m_frameThickness);
    b->Locked = m_locked;
    return b;
}

void tCXFramedButtonInstrument::SetFrameThickness(int thickness)
{
    m_frameThickness = thickness;
    for (int i = 0; i < GetButtonCount(); ++i)
        GetButton(i)->SetFrameThickness(thickness);
}

void tCXFramedButtonInstrument::SetLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    for (int i = 0; i < GetButtonCount(); ++i)
        GetButton(i)->Locked = locked;
}

void tCXFramedButtonInstrument::HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object)
{
    tCXButtonControlInstrument::HandleMessage(manager, code, object);
    // The base class sees messages from every manager; the reactions below are for the panel's own
    // one.
    if (&manager != InstrumentManager())
        return;
    switch (code) {
    case imNoteMarked:
    case imNoteUnmarked:
    case imCursorMoved: Invalidate(); break;
    case imSelectModeOn: SetLocked(true); break;
    case imSelectModeOff: SetLocked(false); break;
    default: break;
    }
}
