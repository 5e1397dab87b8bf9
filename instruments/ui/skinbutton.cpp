/*
 * Draws a push or toggle button from a strip of state images and turns Qt input into calls on
 * m_logic. The event handlers hand mouse, key, focus and enabled changes to m_logic, and Apply
 * carries out the TzqButtonReaction that comes back: repaint, focus, notifications, click. A new
 * source passes through SetSource and RebuildImages, which derive m_sourceImage and m_strip and
 * resize the widget. Painting then shows the frame that FrameOffset picks and lays the caption and
 * focus rectangle over it.
 */
#include "instruments/ui/skinbutton.h"

#include <algorithm>

#include <QAction>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "music/ui/qtcanvas.h"

namespace {

// The colour's pixels made clear; the rest as given.
QImage WithTransparency(const QImage& source, std::uint32_t color)
{
    // ARGB32 gives each pixel 32 bits with alpha, so the scan lines can be read as QRgb and a
    // pixel can be cleared.
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    if (color == kzqNoTransparentColor)
        return out;
    // Alpha is masked off on both sides of the comparison, so a pixel matches by its red, green
    // and blue alone.
    const QRgb key = tQtCanvas::ToQColor(color).rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return out;
}

}  // namespace

// A caption wider than its area (a longer caption the kernel sets later, or
// a longer language) is drawn smaller, down to three quarters of the font;
// what still does not fit ends in an ellipsis, so it never runs over the
// picture beside the area or past the button's edge.
QFont TzqSkinButton::FitCaption(const QFont& base, const QString& caption, int width, QString& shown)
{
    QFont f = base;
    const bool pixels = base.pixelSize() > 0;
    // A font sized in points reports a pixel size of -1, so the loop works in the unit the base
    // font was set in.
    const qreal size = pixels ? base.pixelSize() : base.pointSizeF();
    // Steps are 1 pixel or half a point. A 16 pixel font is tried at 16, 15, 14, 13 and 12; a 10
    // point font goes down to 7.5. The 0.01 keeps rounding from losing that last step.
    for (qreal s = size; s >= size * 0.75 - 0.01; s -= pixels ? 1.0 : 0.5) {
        if (pixels)
            f.setPixelSize(static_cast<int>(s));
        else
            f.setPointSizeF(s);
        if (QFontMetrics(f).horizontalAdvance(caption) <= width) {
            shown = caption;
            return f;
        }
    }
    // Here f still has the smallest size tried, so the text is cut with the metrics it is drawn
    // with. A negative width counts as 0.
    shown = QFontMetrics(f).elidedText(caption, Qt::ElideRight, std::max(0, width));
    return f;
}

namespace {

bool IsTabOrArrow(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

}  // namespace

TzqSkinButton::TzqSkinButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a mouse button is held, and MouseMove would
    // miss plain hovering.
    setMouseTracking(true);
    m_colors.OnChange = [this] { update(); };
    resize(80, 30);
}

TzqSkinButton::~TzqSkinButton()
{
    // The callback captures this, so it is dropped before the members are destroyed.
    m_colors.OnChange = nullptr;
}

void TzqSkinButton::SetCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TzqSkinButton::SetCaptionAlignment(TzqCaptionAlignment alignment)
{
    m_alignment = alignment;
    update();
}

void TzqSkinButton::SetCaptionHorzOffset(int offset)
{
    m_captionHorzOffset = offset;
    update();
}

void TzqSkinButton::SetCaptionRect(const TzqRect& rect)
{
    m_captionRect = rect;
    update();
}

void TzqSkinButton::SetChecked(bool checked)
{
    if (m_logic.SetChecked(checked))
        update();
}

void TzqSkinButton::SetSwitchMode(TzqSwitchMode mode)
{
    // The mode takes part in the size and in the frame offset, so the widget is measured anew.
    m_logic.SetSwitchMode(mode);
    RebuildImages();
}

void TzqSkinButton::SetFocusRectIndent(int indent)
{
    m_focusRectIndent = indent;
    update();
}

void TzqSkinButton::SetShowFocusRect(bool show)
{
    m_showFocusRect = show;
    update();
}

void TzqSkinButton::SetImage(const QImage& image)
{
    m_image = image;
    // Reset before SetSource, which rebuilds the strip at once. A transparent colour therefore has
    // to be set after the picture it belongs to.
    m_transparentColor = kzqNoTransparentColor;
    SetSource(image.isNull() ? Source::None : Source::Image);
}

void TzqSkinButton::SetPicture(const QImage& picture)
{
    m_picture = picture;
    m_transparentColor = kzqNoTransparentColor;
    SetSource(picture.isNull() ? Source::None : Source::Picture);
}

void TzqSkinButton::SetImageList(const QList<QImage>& images)
{
    m_imageList = images;
    m_imageListIndex = 0;
    m_transparentColor = kzqNoTransparentColor;
    SetSource(images.isEmpty() ? Source::None : Source::ImageList);
}

void TzqSkinButton::SetImageListIndex(int index)
{
    // The index is stored unchecked; one outside the list leaves no strip in RebuildImages, and
    // the button is painted white.
    m_imageListIndex = index;
    RebuildImages();
}

void TzqSkinButton::SetTransparentColor(std::uint32_t color)
{
    m_transparentColor = color;
    RebuildImages();
}

// The caller has already stored the new source in its own member; the other members are emptied
// here, and Source::None empties them all.
void TzqSkinButton::SetSource(Source source)
{
    // One source at a time.
    if (source != Source::Image)
        m_image = QImage();
    if (source != Source::Picture)
        m_picture = QImage();
    if (source != Source::ImageList) {
        m_imageList.clear();
        m_imageListIndex = 0;
    }
    m_source = source;
    RebuildImages();
}

void TzqSkinButton::RebuildImages()
{
    // Starts from a null image, so Source::None and an index out of range both end without a
    // strip.
    m_sourceImage = QImage();
    switch (m_source) {
    case Source::Image: m_sourceImage = m_image; break;
    case Source::Picture: m_sourceImage = m_picture; break;
    case Source::ImageList:
        if (m_imageListIndex >= 0 && m_imageListIndex < m_imageList.size())
            m_sourceImage = m_imageList[m_imageListIndex];
        break;
    case Source::None: break;
    }
    m_strip = m_sourceImage.isNull() ? QImage() : WithTransparency(m_sourceImage, m_transparentColor);
    const TzqSize size = SkinButton::ButtonSize(!m_strip.isNull(), SwitchMode(), m_strip.width(), m_strip.height());
    // Each rebuild sets the size again and replaces one the caller gave earlier, so a size of
    // one's own has to be set last.
    resize(size.width, size.height);
    update();
}

int TzqSkinButton::FrameOffset() const
{
    return SkinButton::FrameOffset(SwitchMode(), Checked(), State(), m_logic.TransparentHit(), m_strip.width());
}

bool TzqSkinButton::TransparentAt(const QPoint& pos) const
{
    // Only an image component is tested, against its own pixels.
    if (m_source != Source::Image || m_transparentColor == kzqNoTransparentColor
        || !m_sourceImage.valid(pos))
        return false;
    // The test reads m_sourceImage because the matching pixels of m_strip were set to 0 and no
    // longer hold their colour.
    const QRgb key = tQtCanvas::ToQColor(m_transparentColor).rgb() & 0xFFFFFF;
    return (m_sourceImage.pixel(pos) & 0xFFFFFF) == key;
}

void TzqSkinButton::SetAction(QAction* action)
{
    // The old action's signals are cut first, or it would go on changing this button. m_action is
    // a QPointer and turns null when the action is deleted.
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (!action)
        return;
    connect(action, &QAction::changed, this, [this] { ActionChanged(); });
    // Recorded before ActionChanged runs, which then sees no change of the checked state; the
    // first value is taken over directly below.
    m_actionChecked = action->isChecked();
    if (action->isCheckable())
        SetChecked(action->isChecked());
    ActionChanged();
}

void TzqSkinButton::ActionChanged()
{
    if (!m_action)
        return;
    SetCaption(m_action->text());
    setEnabled(m_action->isEnabled());
    setToolTip(m_action->toolTip());
    // A button without a parent is a window of its own: never shown from here.
    if (parentWidget() != nullptr)
        setVisible(m_action->isVisible());
    const bool actionChecked = m_action->isChecked();
    // The checked state follows while both agreed before the change.
    if (m_action->isCheckable() && actionChecked != m_actionChecked && Checked() == m_actionChecked)
        SetChecked(actionChecked);
    // Updated only after the test above, which needs the earlier value.
    m_actionChecked = actionChecked;
}

void TzqSkinButton::Click()
{
    if (!isEnabled())
        return;
    // A linked action takes the place of OnClick, which is then not called.
    if (m_action)
        m_action->trigger();
    else
        Fire(OnClick);
    update();
}

void TzqSkinButton::Fire(const TNotifyEvent& handler)
{
    if (handler)
        handler(*this);
}

// The steps run in a fixed order, with the click last, so OnChange handlers have run before
// OnClick or the action. When setFocus brings the focus at once, focusInEvent fires OnEnter before
// any of them.
void TzqSkinButton::Apply(const TzqButtonReaction& reaction)
{
    if (reaction.repaint)
        update();
    if (reaction.takeFocus)
        setFocus(Qt::MouseFocusReason);
    if (reaction.fireChange)
        Fire(OnChange);
    if (reaction.fireMouseLeave)
        Fire(OnMouseLeave);
    if (reaction.fireMouseEnter)
        Fire(OnMouseEnter);
    if (reaction.click)
        Click();
}

bool TzqSkinButton::event(QEvent* event)
{
    // QWidget::event would use Tab and Backtab to move the focus before keyPressEvent saw them, so
    // they are taken out here. If KeyDown ignores the key, Qt still offers it to the parent.
    if (event->type() == QEvent::KeyPress && KeepsTabAndArrows()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsTabOrArrow(key->key())) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void TzqSkinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_strip.isNull()) {
        p.fillRect(rect(), Qt::white);
    } else {
        // The whole strip is shifted left and the widget's edges clip it to one frame: with an
        // offset of 80, strip column 80 lands on the left edge.
        p.drawImage(QPoint(-FrameOffset(), 0), m_strip);
    }
    const TzqRect area = SkinButton::CaptionArea(m_captionRect, width(), height());
    if (!m_caption.isEmpty()) {
        QString shown;
        // A few pixels stay free at each side: a caption touching the edges reads as cut.
        constexpr int kCaptionPadding = 3;
        // An area 80 wide leaves 74 for the text; one narrower than 6 gives 0, not a negative
        // width.
        const QFont captionFont = FitCaption(font(), m_caption, std::max(0, area.Width() - 2 * kCaptionPadding), shown);
        p.setFont(captionFont);
        // Measured with the fitted font, since the origin depends on the size of the text really
        // drawn.
        const QFontMetrics fm(captionFont);
        int x = 0;
        int y = 0;
        SkinButton::CaptionOrigin(area, m_alignment, m_captionHorzOffset, fm.horizontalAdvance(shown),
                                  fm.height(), State() == TzqButtonState::bsDown, x, y);
        p.setPen(tQtCanvas::ToQColor(SkinButton::CaptionColor(m_colors, State(), m_logic.TransparentHit())));
        // drawText expects the baseline, while y is the top of the text, hence the ascent.
        p.drawText(x, y + fm.ascent(), shown);
    }
    if (m_showFocusRect && hasFocus()) {
        const TzqRect f = SkinButton::FocusRect(area, m_focusRectIndent);
        QPen pen(Qt::white);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A one pixel pen covers one pixel more than the size given to drawRect, so 72 wide is
        // passed as 71.
        p.drawRect(f.Left, f.Top, f.Width() - 1, f.Height() - 1);
    }
}

void TzqSkinButton::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    Apply(m_logic.MouseDown(event->button() == Qt::LeftButton, TransparentAt(pos), hasFocus()));
    // Accepted for every mouse button, so the press does not travel on to the parent.
    event->accept();
}

void TzqSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // While a button is held Qt keeps sending moves from outside the widget, so the logic is told
    // whether the pointer is still inside.
    Apply(m_logic.MouseMove(rect().contains(pos), TransparentAt(pos)));
}

void TzqSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    Apply(m_logic.MouseUp(event->button() == Qt::LeftButton, rect().contains(pos)));
}

void TzqSkinButton::enterEvent(QEnterEvent* event)
{
    // Only repaints; OnMouseEnter comes from a reaction that Apply carries out.
    QWidget::enterEvent(event);
    update();
}

void TzqSkinButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Apply(m_logic.MouseLeave());
}

void TzqSkinButton::KeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        Apply(m_logic.SpaceDown());
        event->accept();
    } else {
        // An ignored key goes on to the parent widget.
        event->ignore();
    }
}

void TzqSkinButton::KeyUp(QKeyEvent* event)
{
    // A held key repeats its release too; only the last one counts.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        Apply(m_logic.SpaceUp());
        event->accept();
    } else {
        event->ignore();
    }
}

void TzqSkinButton::keyPressEvent(QKeyEvent* event)
{
    // Goes through the virtual KeyDown so that a subclass's keys are seen, also those forwarded
    // from event.
    KeyDown(event);
}

void TzqSkinButton::keyReleaseEvent(QKeyEvent* event)
{
    KeyUp(event);
}

void TzqSkinButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
    Fire(OnEnter);
}

void TzqSkinButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The logic gives up the focus first, so OnExit handlers see the state after the loss.
    Apply(m_logic.FocusLost());
    Fire(OnExit);
}

void TzqSkinButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this also when a parent is enabled or disabled, and isEnabled takes the parents
    // into account.
    if (event->type() == QEvent::EnabledChange)
        Apply(m_logic.SetEnabled(isEnabled()));
}
