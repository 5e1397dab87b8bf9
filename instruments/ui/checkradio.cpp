/*
 * Draws and drives a check box and a radio button that take their glyph strip, caption fonts and
 * margin from a shared host object. Setters store a value and request a repaint; painting asks the
 * concrete control for its glyph cell, then lays out glyph and caption in an off-screen picture.
 * Mouse, Space and focus events end in Click, which runs OnClick before the value changes. Host
 * and controls hold plain pointers to each other, so each side's destructor must unhook the other.
 * The focus flag also steers a radio button's clicks, so the order in which the focus handlers set
 * it matters.
 */
#include "instruments/ui/checkradio.h"

#include <algorithm>

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcutEvent>

#include "music/ui/qtcanvas.h"

namespace {

// A source format without alpha converts to fully opaque pixels, so colours are compared on their
// low 24 bits. With a corner of 0xFF008080 the key is 0x008080, and each matching pixel becomes 0,
// fully transparent.
QImage ClearByCorner(const QImage& strip)
{
    QImage out = strip.convertToFormat(QImage::Format_ARGB32);
    // The null test has to come before the corner is read, because a null image has height 0 and
    // the row would be -1.
    if (strip.hasAlphaChannel() || out.isNull())
        return out;
    // Without alpha the bitmap's own mask: its bottom-left colour is clear.
    const QRgb key = out.pixel(0, out.height() - 1) & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return out;
}

QRect ToQRect(const TzqRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// Works on a copy of the widget's font and changes the four style flags alone, so family and size
// stay the widget's own. The style's colour is applied separately through the pen.
QFont CaptionQFont(QFont font, const TFontPA& style)
{
    font.setBold((style.Style & fsBold) != 0);
    font.setItalic((style.Style & fsItalic) != 0);
    font.setUnderline((style.Style & fsUnderline) != 0);
    font.setStrikeOut((style.Style & fsStrikeOut) != 0);
    return font;
}

void DrawFocusFrame(QPainter& p, const TzqRect& r)
{
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the size given to drawRect. A rectangle 50
    // wide is drawn with 49 and so stays within its own 50 columns.
    p.drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
}

}  // namespace

// --- host ----------------------------------------------------------------

TQVCbRbHost::TQVCbRbHost(QObject* owner) : QObject(owner) {}

TQVCbRbHost::~TQVCbRbHost()
{
    // The list is copied and emptied before the controls are told. DropHost clears the control's
    // pointer; without that, a control destroyed later would call RemoveClient on a dead host.
    const std::vector<TQVCbRbControl*> clients = m_clients;
    m_clients.clear();
    for (TQVCbRbControl* control : clients)
        control->DropHost();
}

void TQVCbRbHost::SetFontActive(const TFontPA& font)
{
    if (font == m_fontActive)
        return;
    m_fontActive = font;
    RefreshControls();
}

void TQVCbRbHost::SetFontInactive(const TFontPA& font)
{
    if (font == m_fontInactive)
        return;
    m_fontInactive = font;
    RefreshControls();
}

void TQVCbRbHost::SetGlyph(const QImage& strip)
{
    m_glyph = ClearByCorner(strip);
    RefreshControls();
}

void TQVCbRbHost::SetMargin(int margin)
{
    // Clamping comes before the comparison, so asking for 40 when the margin is already 25 changes
    // nothing and causes no repaint.
    margin = std::clamp(margin, 1, 25);
    if (margin == m_margin)
        return;
    m_margin = margin;
    RefreshControls();
}

void TQVCbRbHost::SetNumGlyphs(int count)
{
    count = std::clamp(count, 1, 255);
    if (count == m_numGlyphs)
        return;
    m_numGlyphs = count;
    RefreshControls();
}

void TQVCbRbHost::SetTransparentColor(std::uint32_t color)
{
    if (color == m_transparentColor)
        return;
    m_transparentColor = color;
    RefreshControls();
}

void TQVCbRbHost::RefreshControls()
{
    // update() queues a paint rather than painting at once, so several host setters called in a
    // row normally cost one repaint per control.
    for (TQVCbRbControl* control : m_clients)
        control->update();
}

void TQVCbRbHost::AddClient(TQVCbRbControl* control)
{
    // A control is listed at most once, however often it is added.
    if (std::find(m_clients.begin(), m_clients.end(), control) == m_clients.end())
        m_clients.push_back(control);
}

void TQVCbRbHost::RemoveClient(TQVCbRbControl* control)
{
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), control), m_clients.end());
}

// --- shared control ------------------------------------------------------

TQVCbRbControl::TQVCbRbControl(QWidget* parent, bool checkBox) : QWidget(parent), m_checkBox(checkBox)
{
    setGeometry(0, 0, 97, 17);
    // Without tracking, Qt sends moves only while a button is held, and mouseMoveEvent could not
    // pick up the hover state.
    setMouseTracking(true);
}

TQVCbRbControl::~TQVCbRbControl()
{
    if (m_host)
        m_host->RemoveClient(this);
}

void TQVCbRbControl::SetAlignment(TLeftRight alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

// Leaves the old host's list before the pointer changes, then joins the new one. A null host is
// allowed and switches painting to the plain fallback.
void TQVCbRbControl::SetHost(TQVCbRbHost* host)
{
    if (m_host)
        m_host->RemoveClient(this);
    m_host = host;
    if (m_host)
        m_host->AddClient(this);
    update();
}

void TQVCbRbControl::SetTab(int tab)
{
    tab = std::clamp(tab, 1, 10);
    if (tab == m_tab)
        return;
    m_tab = tab;
    update();
}

void TQVCbRbControl::SetCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    // The old accelerator is released first, or it would stay registered after the caption
    // changed. A caption such as "&Major" grabs Alt+M; one without a mnemonic leaves the id at 0.
    if (m_shortcutId != 0)
        releaseShortcut(m_shortcutId);
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    m_shortcutId = mnemonic.isEmpty() ? 0 : grabShortcut(mnemonic);
    update();
}

void TQVCbRbControl::Fire(const TNotifyEvent& handler)
{
    // Calling an empty std::function throws, so events without a handler are skipped here.
    if (handler)
        handler(*this);
}

void TQVCbRbControl::SetFocusFlag(bool set)
{
    m_focusFlag = set;
    update();
}

bool TQVCbRbControl::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut
        && static_cast<QShortcutEvent*>(event)->shortcutId() == m_shortcutId) {
        // The accelerator moves focus and does not click. ShortcutFocusReason is not among the
        // reasons for which a radio button's focusInEvent chooses it.
        if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus) {
            setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return QWidget::event(event);
}

void TQVCbRbControl::paintEvent(QPaintEvent*)
{
    QPainter screen(this);
    if (m_host)
        PaintWithHost(screen);
    else
        PaintWithoutHost(screen);
}

void TQVCbRbControl::PaintWithHost(QPainter& screen)
{
    const TQVCbRbHost& host = *m_host;
    const int cellW = host.GlyphWidth();
    const int cellH = host.GlyphHeight();
    // Everything goes to an off-screen picture first, copied in one step.
    QPixmap buffer(size());
    // A new pixmap has undefined contents, so the background must be filled before the glyph and
    // caption are drawn.
    buffer.fill(palette().color(backgroundRole()));
    QPainter p(&buffer);
    const TzqRect cell = host.GlyphRect(GlyphCell());
    const TzqRect dest = CbRb::GlyphDest(m_alignment, width(), cellW, cellH, m_checkBox);
    if (!host.Glyph().isNull())
        p.drawImage(ToQRect(dest), host.Glyph(), ToQRect(cell));

    const TFontPA style = CbRb::CaptionFont(host.FontActive(), host.FontInactive(), m_hover, m_focusFlag,
                                            isEnabled(), m_checkBox);
    p.setFont(CaptionQFont(font(), style));
    p.setPen(tQtCanvas::ToQColor(style.Color));
    const TzqRect room = CbRb::CaptionRect(m_alignment, width(), height(), cellW, host.Margin(), !m_checkBox);
    const QFontMetrics fm(p.font());
    const int flags = Qt::TextShowMnemonic | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop;
    if (m_checkBox) {
        const QRect measured = fm.boundingRect(ToQRect(room), flags | Qt::TextWordWrap, m_caption);
        // The box is no wider than the room, but its height is the measured one, so a wrapped
        // caption may run past the control's lower edge, where it is cut off.
        const QRect drawn(room.Left, room.Top, std::min(measured.width(), room.Width()), measured.height());
        p.drawText(drawn, flags | Qt::TextWordWrap, m_caption);
    } else {
        // A narrow control may leave a negative room, which is raised to 0 before eliding.
        const QString shown = fm.elidedText(m_caption, Qt::ElideRight, std::max(0, room.Width()), Qt::TextShowMnemonic);
        // Measuring in a very large rectangle gives the natural text width, which is then capped
        // to the room. With room.Left 20 and a width of 50, the text and the base of its focus
        // frame span 20 to 70.
        const int textW = std::min(fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), flags, shown).width(), room.Width());
        const TzqRect measured{room.Left, room.Top, room.Left + textW, room.Top + fm.height()};
        p.drawText(ToQRect(measured), flags, shown);
        if (m_focusFlag)
            DrawFocusFrame(p, CbRb::RadioFocusFrame(measured));
    }
    // The painter must let go of the pixmap before it is copied to the screen.
    p.end();
    screen.drawPixmap(0, 0, buffer);
}

void TQVCbRbControl::PaintWithoutHost(QPainter& screen)
{
    screen.setFont(font());
    screen.setPen(palette().color(foregroundRole()));
    const QFontMetrics fm(font());
    int x = 0;
    int y = 0;
    CbRb::CentredOrigin(width(), height(), fm.horizontalAdvance(m_caption), fm.height(), x, y);
    // This drawText overload takes the baseline, so the ascent is added to the top position. It
    // also draws "&" as an ordinary character.
    screen.drawText(x, y + fm.ascent(), m_caption);
    QPen pen(palette().color(foregroundRole()));
    pen.setStyle(Qt::DotLine);
    screen.setPen(pen);
    screen.setBrush(Qt::NoBrush);
    screen.drawRect(0, 0, width() - 1, height() - 1);
}

void TQVCbRbControl::mousePressEvent(QMouseEvent* event)
{
    // Other buttons do nothing at all, not even OnMouseDown.
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_pressed = true;
    // setFocus runs focusInEvent before it returns if the window is active. Pressing an unchecked,
    // unfocused radio button therefore fires OnEnter and OnClick before OnMouseDown, and the Click
    // on release is stopped by the focus flag.
    setFocus(Qt::MouseFocusReason);
    update();
    Fire(OnMouseDown);
}

void TQVCbRbControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // Decided before m_pressed is cleared and before OnMouseUp runs. Dragging off the control and
    // releasing there cancels the click.
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    Fire(OnMouseUp);
    if (click)
        Click();
}

void TQVCbRbControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_pressed = true;
    Fire(OnDblClick);
    Click();
}

void TQVCbRbControl::mouseMoveEvent(QMouseEvent* event)
{
    // Restores hover when the control is enabled with the mouse already over it, since enterEvent
    // skips the flag while disabled.
    if (!m_hover && rect().contains(event->position().toPoint())) {
        m_hover = true;
        update();
    }
}

void TQVCbRbControl::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (isEnabled()) {
        m_hover = true;
        update();
    }
    Fire(OnMouseEnter);
}

void TQVCbRbControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (isEnabled()) {
        m_hover = false;
        update();
    }
    Fire(OnMouseLeave);
}

void TQVCbRbControl::keyReleaseEvent(QKeyEvent* event)
{
    // Holding the key down produces repeated release events; ignoring them gives one click per
    // real release.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        Click();
    QWidget::keyReleaseEvent(event);
}

void TQVCbRbControl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // OnExit runs while FocusFlag() is still true.
    Fire(OnExit);
    SetFocusFlag(false);
}

void TQVCbRbControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The glyph cell and the caption font both depend on the enabled state.
    if (event->type() == QEvent::EnabledChange)
        update();
}

// --- radio button --------------------------------------------------------

TQVRadioButton::TQVRadioButton(QWidget* parent) : TQVCbRbControl(parent, false)
{
    setFocusPolicy(Qt::ClickFocus);
}

void TQVRadioButton::SetHost(TQVCbRbHost* host)
{
    if (host == Host())
        return;
    TQVCbRbControl::SetHost(host);
}

void TQVRadioButton::SetChecked(bool checked)
{
    if (checked == m_checked)
        return;
    // Set before the siblings are visited. Each sibling gets false and so does not start a loop of
    // its own: checking B while A is checked clears A, which also stops being a tab stop.
    m_checked = checked;
    if (checked && parentWidget() != nullptr) {
        for (QObject* child : parentWidget()->children()) {
            auto* other = qobject_cast<TQVRadioButton*>(child);
            if (other != nullptr && other != this)
                other->SetChecked(false);
        }
    }
    update();
    // Only the checked one of a group is reached with Tab.
    setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
}

void TQVRadioButton::Click()
{
    // The focus flag keeps one mouse press from clicking twice, once on gaining focus and again on
    // release.
    if (FocusFlag() || !isEnabled())
        return;
    Fire(OnClick);
    SetChecked(true);
    update();
}

int TQVRadioButton::GlyphCell() const
{
    return CbRb::RadioCell(isEnabled(), m_checked, Hover());
}

void TQVRadioButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down: FocusNextSibling(true); break;
    case Qt::Key_Left:
    case Qt::Key_Up: FocusNextSibling(false); break;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void TQVRadioButton::FocusNextSibling(bool forward)
{
    if (parentWidget() == nullptr)
        return;
    std::vector<QWidget*> candidates;
    for (QObject* child : parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Siblings of any widget type are candidates, not just radio buttons, so an arrow key can
        // land on a check box.
        if (w != nullptr && !w->isWindow() && w->isEnabled() && w->isVisible())
            candidates.push_back(w);
    }
    const auto here = std::find(candidates.begin(), candidates.end(), this);
    const int self = here == candidates.end() ? -1 : static_cast<int>(here - candidates.begin());
    const int next = CbRb::FindNextSibling(static_cast<int>(candidates.size()), self, forward);
    // TabFocusReason makes a radio button reached by arrow count as chosen by the user, so its
    // focusInEvent clicks it.
    if (next >= 0)
        candidates[next]->setFocus(Qt::TabFocusReason);
}

void TQVRadioButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    Fire(OnEnter);
    // Reaching an unchecked radio by mouse, Tab or arrow chooses it; window
    // activation and focus set in code do not.
    const Qt::FocusReason reason = event->reason();
    const bool byUser = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
                        || reason == Qt::BacktabFocusReason;
    // Must come before SetFocusFlag(true), because Click returns at once when the flag is set.
    if (byUser && isEnabled() && !m_checked)
        Click();
    SetFocusFlag(true);
}

// --- check box -----------------------------------------------------------

TQVCheckBox::TQVCheckBox(QWidget* parent) : TQVCbRbControl(parent, true)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TQVCheckBox::SetChecked(bool checked)
{
    if (m_logic.SetChecked(checked))
        update();
}

void TQVCheckBox::SetState(TCheckBoxState state)
{
    if (m_logic.SetState(state))
        update();
}

void TQVCheckBox::SetAllowGrayed(bool allow)
{
    if (m_logic.SetAllowGrayed(allow))
        update();
}

void TQVCheckBox::Click()
{
    // The handler still sees the old state. Unlike the radio button, a focused check box accepts
    // clicks, so repeated ones keep advancing it.
    Fire(OnClick);
    m_logic.Advance();
    update();
}

int TQVCheckBox::GlyphCell() const
{
    return CbRb::CheckCell(isEnabled(), m_logic.State());
}

void TQVCheckBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    Fire(OnEnter);
    SetFocusFlag(true);
}

void TQVCheckBox::changeEvent(QEvent* event)
{
    // The logic keeps its own enabled flag, which is updated before the base class requests the
    // repaint. Qt also sends this event when a parent is enabled or disabled.
    if (event->type() == QEvent::EnabledChange)
        m_logic.SetEnabled(isEnabled());
    TQVCbRbControl::changeEvent(event);
}
