/*
 * Shows the rule-side buttons and answer panels as Qt widgets. A button consists of a push button
 * and a separate frame widget, both placed on the panel's parent rather than on the panel, so
 * moves, reparenting and visibility have to be carried over by hand. Qt input goes to the
 * tFramedButton first, and ButtonChanged copies that button's state back to the widgets. The panel
 * widget installs callbacks in its rules, through which they measure captions, fetch the widget's
 * bounds and have the button widgets rebuilt.
 */
#include "instruments/ui/answerbuttons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "instruments/ui/instrumentgraphics.h"

using InstrumentGraphics::ToQColor;

namespace {

QRect ToQRect(const tRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

tMouseButton ToMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return tMouseButton::Right;
    case Qt::MiddleButton: return tMouseButton::Middle;
    default: return tMouseButton::Left;
    }
}

std::uint8_t ShiftOf(Qt::KeyboardModifiers modifiers)
{
    std::uint8_t shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    return shift;
}

// Letters and digits have the same Qt code as their ASCII character, so Key_A passes through as
// 0x41. Keys from 0x80 up that are not listed, such as F1, give 0.
int VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vkTab;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    default: return qtKey < 0x80 ? qtKey : 0;
    }
}

bool IsArrow(int qtKey)
{
    return qtKey == Qt::Key_Left || qtKey == Qt::Key_Right || qtKey == Qt::Key_Up || qtKey == Qt::Key_Down;
}

QFont PanelFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(13);
    return font;
}

}  // namespace

// --- frame ---------------------------------------------------------------

tButtonFrameWidget::tButtonFrameWidget(const tFramedButton& button, QWidget* parent) : QWidget(parent), m_button(button)
{
    // The frame covers part of the panel, so mouse events must pass through it to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void tButtonFrameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(m_button.FrameColor()));
    // The radius is twice the thickness but at least 2: thickness 3 gives 6, thickness 0 gives 2.
    const int corner = std::max(2, m_button.FrameThickness() * 2);
    p.drawRoundedRect(rect(), corner, corner);
}

// --- button --------------------------------------------------------------

tFramedButtonWidget::tFramedButtonWidget(tFramedButton& button, const tCXLimitedInstrument& panel, QWidget* parent)
    : QPushButton(parent), m_button(button), m_panel(panel),
      m_frame(std::make_unique<tButtonFrameWidget>(button, parent))
{
    setFont(PanelFont(font()));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] { m_button.Click(); });
    // Registers for later changes; the direct call after it fetches the state the button already
    // has.
    m_button.SetView(this);
    ButtonChanged(m_button);
}

tFramedButtonWidget::~tFramedButtonWidget()
{
    // The button belongs to the rules and can outlive this widget, so it must not keep a pointer
    // to it.
    m_button.SetView(nullptr);
}

void tFramedButtonWidget::SetHostParent(QWidget* parent)
{
    // Both widgets move to the new parent. Qt hides a widget when its parent changes, so
    // ButtonChanged has to set the visibility again.
    m_frame->setParent(parent);
    setParent(parent);
    ButtonChanged(m_button);
}

void tFramedButtonWidget::ButtonChanged(tFramedButton& button)
{
    const QWidget* host = parentWidget();
    setGeometry(ToQRect(button.BoundsRect()));
    m_frame->setGeometry(ToQRect(button.FrameRect()));
    setText(QString::fromStdString(button.Caption()));
    setEnabled(button.Enabled());
    // Showing a widget without a parent would open it as a window of its own, so visibility and
    // stacking wait until there is a host.
    if (host) {
        setVisible(button.Visible());
        m_frame->setVisible(button.FrameVisible());
        // Frames lie above the panel and below their buttons.
        m_frame->raise();
        raise();
    }
    m_frame->update();
}

void tFramedButtonWidget::TakeFocus(tFramedButton&)
{
    setFocus(Qt::OtherFocusReason);
}

bool tFramedButtonWidget::event(QEvent* event)
{
    // Tab reaches the buttons' key handling before Qt moves the focus; the
    // panel keeps it when it has a tab handler.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            int vk = vkTab;
            std::uint8_t shift = ShiftOf(key->modifiers());
            // Qt reports Shift+Tab as Key_Backtab. Both keys become vkTab, so the shift bit has to
            // carry the direction.
            if (key->key() == Qt::Key_Backtab)
                shift |= ssShift;
            // Read before KeyDown, so a handler that replaces TabHandler does not change the
            // outcome for this key. Without a handler the event goes on to Qt, which moves the
            // focus.
            const bool kept = static_cast<bool>(m_panel.TabHandler);
            m_button.KeyDown(vk, shift);
            if (kept)
                return true;
        }
    }
    return QPushButton::event(event);
}

void tFramedButtonWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_button.MouseDown(ToMouseButton(event->button()), at.x(), at.y());
    QPushButton::mousePressEvent(event);
}

void tFramedButtonWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Comes before the base class, which emits clicked for a completed click; the rules therefore
    // see MouseUp first and Click after it.
    m_button.MouseUp(ToMouseButton(event->button()), at.x(), at.y());
    QPushButton::mouseReleaseEvent(event);
}

void tFramedButtonWidget::keyPressEvent(QKeyEvent* event)
{
    int vk = VirtualKey(event->key());
    // The rules see every key that arrives here. Arrows stop afterwards, because QPushButton would
    // move the focus itself; other keys go on, so Space still presses the button.
    m_button.KeyDown(vk, ShiftOf(event->modifiers()));
    // The arrows belong to the panel's own navigation.
    if (IsArrow(event->key())) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// --- panel ---------------------------------------------------------------

tButtonPanelWidget::tButtonPanelWidget(std::unique_ptr<tCXButtonControlInstrument> rules, QWidget* parent)
    : tFramedInstrumentWidget(std::move(rules), parent)
{
    setFont(PanelFont(font()));
    // Measures with the same 13 pixel font the button widgets set, so widths worked out by the
    // rules fit the drawn captions.
    Panel().MeasureCaption = [this](const std::string& caption) {
        return QFontMetrics(PanelFont(font())).horizontalAdvance(QString::fromStdString(caption));
    };
    Panel().OnButtonsChanged = [this] { SyncButtons(); };
    // Brings the rules' bounds up to the widget's before they lay out the buttons. If the widget
    // is 300 wide and the rules still hold 200, SetBounds passes on 300. The flag makes a nested
    // call return at once, should SetBounds start another layout. A difference in height alone
    // does not trigger the update.
    Panel().OnBeforeLayout = [this] {
        const tCXButtonControlInstrument& rules = Panel();
        if (m_syncingBounds || (rules.Left() == x() && rules.Top() == y() && rules.Width() == width()))
            return;
        m_syncingBounds = true;
        Control().SetBounds(x(), y(), width(), height());
        m_syncingBounds = false;
    };
}

tButtonPanelWidget::~tButtonPanelWidget()
{
    // The callbacks capture this, so they are removed before the teardown goes on. The widgets go
    // while the rules still exist, because their destructors call SetView on the rules' buttons.
    Panel().OnButtonsChanged = nullptr;
    Panel().OnBeforeLayout = nullptr;
    Panel().MeasureCaption = nullptr;
    m_widgets.clear();
}

tFramedButtonWidget* tButtonPanelWidget::ButtonWidget(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_widgets.size()))
        return nullptr;
    return m_widgets[static_cast<std::size_t>(index)].get();
}

void tButtonPanelWidget::SyncButtons()
{
    tCXButtonControlInstrument& panel = Panel();
    // Widgets follow the rules' buttons one to one; a button that was
    // replaced gets a new widget.
    std::size_t keep = 0;
    // Compares by address and keeps the unchanged front part. If buttons A, B, C become A, X, C,
    // keep is 1: the widgets of B and C go, and X and C get new ones.
    while (keep < m_widgets.size() && static_cast<int>(keep) < panel.GetButtonCount()
           && &m_widgets[keep]->Button() == panel.GetButton(static_cast<int>(keep)))
        ++keep;
    // Must come before the new widgets are made: an old widget's destructor clears its button's
    // view, and would otherwise wipe out the one just registered by a new widget for the same
    // button.
    m_widgets.resize(keep);
    for (int i = static_cast<int>(keep); i < panel.GetButtonCount(); ++i)
        m_widgets.push_back(std::make_unique<tFramedButtonWidget>(*panel.GetButton(i), panel, parentWidget()));
}

void tButtonPanelWidget::PaintInterior(QPainter& painter, const QRect& rect)
{
    tFramedInstrumentWidget::PaintInterior(painter, rect);
    DrawPrompt(painter, rect.left() + 5, rect.top() + 1);   // in the interior, below the frame
}

void tButtonPanelWidget::moveEvent(QMoveEvent* event)
{
    tFramedInstrumentWidget::moveEvent(event);
    // The buttons sit on the parent: they move with the panel.
    Panel().LayoutButtons(false);
}

void tButtonPanelWidget::changeEvent(QEvent* event)
{
    tFramedInstrumentWidget::changeEvent(event);
    // The button widgets are siblings of the panel, so Qt does not take them along when the panel
    // gets another parent.
    if (event->type() == QEvent::ParentChange)
        for (const auto& w : m_widgets)
            w->SetHostParent(parentWidget());
    else if (event->type() == QEvent::EnabledChange)
        Panel().SetEnabled(isEnabled());
}

// Hiding the panel does not hide its sibling buttons in Qt, so the rules are told the state. The
// show and hide events below cover changes that bypass this call, such as an ancestor being shown
// or hidden.
void tButtonPanelWidget::setVisible(bool visible)
{
    tFramedInstrumentWidget::setVisible(visible);
    Panel().SetVisible(visible);
}

void tButtonPanelWidget::showEvent(QShowEvent* event)
{
    tFramedInstrumentWidget::showEvent(event);
    Panel().SetVisible(true);
}

void tButtonPanelWidget::hideEvent(QHideEvent* event)
{
    tFramedInstrumentWidget::hideEvent(event);
    Panel().SetVisible(false);
}

// --- the two panels ------------------------------------------------------

tMultipleChoiceWidget::tMultipleChoiceWidget(QWidget* parent)
    : tButtonPanelWidget(std::make_unique<tCXMultipleChoiceInstrument>(), parent)
{
    // The base constructor has already installed the callbacks, so button changes reported from
    // here on reach SyncButtons.
    Choices().SetFrameThickness(3);
    Choices().SetButtonBorderSpacing(10);
    // Uses the font that PaintInterior sets on the painter, so measured and painted text agree.
    Choices().MeasureText = [this](const std::string& text) {
        const QFontMetrics fm(font());
        return tTextExtent{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
    };
}

void tMultipleChoiceWidget::PaintInterior(QPainter& painter, const QRect& rect)
{
    tButtonPanelWidget::PaintInterior(painter, rect);
    const tMultiChoicePaint layout = Choices().PaintLayout();
    painter.save();
    painter.setFont(font());
    for (const tRect& slot : layout.keySlots) {
        painter.setPen(ToQColor(0xC0C0C0));
        painter.setBrush(ToQColor(0xB0A2A2));
        painter.drawRoundedRect(ToQRect(slot), 2.5, 2.5);
    }
    // Draws a two-pixel engraved line, grey above white, then swaps two end pixels. For x1 10, x2
    // 50, y 30, the point (10, 31) turns grey and (50, 30) white, so the points must follow the
    // lines.
    for (const auto& line : layout.lines) {
        painter.setPen(ToQColor(0xC0C0C0));
        painter.drawLine(line.x1, line.y, line.x2, line.y);
        painter.setPen(Qt::white);
        painter.drawLine(line.x1, line.y + 1, line.x2, line.y + 1);
        painter.setPen(ToQColor(0xC0C0C0));
        painter.drawPoint(line.x1, line.y + 1);
        painter.setPen(Qt::white);
        painter.drawPoint(line.x2, line.y);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    for (const auto& caption : layout.captions) {
        const int flags = Qt::AlignLeft | Qt::AlignTop | (caption.wrap ? Qt::TextWordWrap : 0);
        painter.drawText(ToQRect(caption.rect), flags, QString::fromStdString(caption.text));
    }
    painter.restore();
}

// Sets only its own spacing; caption measuring, button widgets and the prompt come from
// tButtonPanelWidget.
tChordQualityWidget::tChordQualityWidget(QWidget* parent)
    : tButtonPanelWidget(std::make_unique<tCXChordQualityInstrument>(), parent)
{
    Qualities().SetFrameThickness(6);
    Qualities().SetButtonBorderSpacing(10);
}
