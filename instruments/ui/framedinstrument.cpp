/*
 * Connects a framed instrument's rules object to a Qt widget. Size, position and pointer events go
 * from the widget to the rules, while repaint requests, new bounds and cursor changes come back
 * through the IControlView methods. The m_syncing flag keeps the two directions of the bounds from
 * answering each other. Painting goes from the background to the frame and ends with the virtual
 * PaintInterior, which subclasses replace.
 */
#include "instruments/ui/framedinstrument.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "instruments/ui/cursors.h"
#include "instruments/ui/imagesets.h"
#include "instruments/ui/instrumentgraphics.h"

using namespace InstrumentGraphics;

namespace {

tMouseButton ToButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return tMouseButton::Right;
    case Qt::MiddleButton: return tMouseButton::Middle;
    // Buttons other than right and middle, such as the side buttons of a mouse, count as the left
    // one.
    default: return tMouseButton::Left;
    }
}

}  // namespace

tFramedInstrumentWidget::tFramedInstrumentWidget(std::unique_ptr<tCXFramedInstrument> control, QWidget* parent)
    : QWidget(parent), m_control(std::move(control))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The view is set before the bounds, so a callback from SetBounds already reaches this widget.
    // During construction such calls run this class's versions, not those of a subclass.
    m_control->SetView(this);
    m_control->SetBounds(x(), y(), width(), height());
}

tFramedInstrumentWidget::~tFramedInstrumentWidget()
{
    // Runs before m_control is destroyed, so the rules cannot call back into a widget that is
    // being taken apart.
    m_control->SetView(nullptr);
}

void tFramedInstrumentWidget::SetBackground(tCXBackgroundImage* background)
{
    m_control->SetBackground(background);
}

void tFramedInstrumentWidget::SetBackgroundInterior(tCXBackgroundImage* background)
{
    m_control->SetBackgroundInterior(background);
}

void tFramedInstrumentWidget::SetFrames(tCXFrameImages* frames)
{
    m_control->SetFrames(frames);
}

void tFramedInstrumentWidget::SetToneImages(tCXToneImages* images)
{
    m_control->SetToneImages(images);
}

tCXBackgroundImage* tFramedInstrumentWidget::Background() const
{
    // The result is nullptr both when nothing is set and when the set is not of the Qt type, so
    // callers have to test it.
    return dynamic_cast<tCXBackgroundImage*>(m_control->Background());
}

tCXFrameImages* tFramedInstrumentWidget::Frames() const
{
    return dynamic_cast<tCXFrameImages*>(m_control->Frames());
}

tCXToneImages* tFramedInstrumentWidget::ToneImages() const
{
    return dynamic_cast<tCXToneImages*>(m_control->ToneImages());
}

void tFramedInstrumentWidget::InvalidateRect(const tRect& rect, bool)
{
    update(ToQRect(rect));
}

void tFramedInstrumentWidget::BoundsChanged()
{
    if (m_syncing)
        return;
    const QRect wanted(m_control->Left(), m_control->Top(), m_control->Width(), m_control->Height());
    if (wanted != geometry()) {
        // setGeometry can send move and resize events at once. Without the flag SyncBounds would
        // pass them back to the rules while this change is still under way.
        m_syncing = true;
        setGeometry(wanted);
        m_syncing = false;
    }
    update();
}

void tFramedInstrumentWidget::CursorChanged()
{
    setCursor(InstrumentCursors::CursorFor(m_control->Cursor()));
}

void tFramedInstrumentWidget::SyncBounds()
{
    if (m_syncing)
        return;
    m_control->SetBounds(x(), y(), width(), height());
}

void tFramedInstrumentWidget::resizeEvent(QResizeEvent*)
{
    SyncBounds();
}

void tFramedInstrumentWidget::moveEvent(QMoveEvent*)
{
    SyncBounds();
}

void tFramedInstrumentWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    PaintFramed(painter, event->rect());
}

void tFramedInstrumentWidget::PaintFramed(QPainter& painter, const QRect& clip)
{
    const tCXBackgroundImage* background = Background();
    const tCXFrameImages* frames = Frames();
    const QRect client = rect();
    if (!frames) {
        if (background && background->HasPicture())
            background->DrawBehind(painter, *this);
        else
            painter.fillRect(client, ToQColor(m_control->Color));
        // Without frames the interior is the whole client area.
        PaintInterior(painter, client);
        return;
    }
    const tFrameLayout& layout = m_control->FrameLayout();
    if (background && background->HasPicture()) {
        // The bands take the background at the control's place in its parent,
        // the interior at its place in the window.
        for (const tRect* band : {&layout.TopBand, &layout.LeftBand, &layout.BottomBand, &layout.RightBand})
            background->DrawPart(painter, InstrumentGlobals::OffsetRect(*band, x(), y()), *band);
        // DrawBehind fills whatever the clip allows, so the clip is narrowed to the interior to
        // keep the bands just drawn. The restore gives the frame its full clip again.
        painter.save();
        painter.setClipRect(ToQRect(layout.Interior), Qt::IntersectClip);
        background->DrawBehind(painter, *this);
        painter.restore();
    } else {
        painter.fillRect(client, ToQColor(m_control->Color));
    }
    // An empty clip stands for the whole client area.
    const tRect clipRect = clip.isEmpty() ? FromQRect(client) : FromQRect(clip);
    frames->DrawFrame(painter, layout, clipRect);
    PaintInterior(painter, ToQRect(layout.Interior));
}

void tFramedInstrumentWidget::PaintInterior(QPainter& painter, const QRect& rect)
{
    const auto* interior = dynamic_cast<const tCXBackgroundImage*>(m_control->BackgroundInterior());
    if (!interior || !interior->HasPicture())
        return;
    const tRect r = FromQRect(rect);
    const tRect visible = InstrumentGlobals::IntersectRect(r, GetClipRectOr(painter, r));
    // Passing the same rectangle as origin and destination ties an unstretched picture to the
    // widget's own corner, so its tiles do not move with the clip.
    interior->DrawPart(painter, visible, visible);
}

void tFramedInstrumentWidget::DrawPrompt(QPainter& painter, int x, int y) const
{
    if (m_control->PromptText.empty())
        return;
    painter.save();
    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(ToQColor(0xAAAAAA));
    // The caller's y is the top of the text, but drawText at a point expects the baseline, hence
    // the added ascent.
    painter.drawText(QPoint(x, y + QFontMetrics(font).ascent()), QString::fromStdString(m_control->PromptText));
    painter.restore();
}

void tFramedInstrumentWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_control->MouseDown(ToButton(event->button()), p.x(), p.y());
}

void tFramedInstrumentWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_control->MouseUp(ToButton(event->button()), p.x(), p.y());
}

void tFramedInstrumentWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A move can arrive before the rules have noted the pointer as inside, so the entry is
    // reported first.
    if (!m_control->MouseInside())
        m_control->MouseEnter();
    m_control->MouseMove(p.x(), p.y());
}

void tFramedInstrumentWidget::enterEvent(QEnterEvent*)
{
    m_control->MouseEnter();
}

void tFramedInstrumentWidget::leaveEvent(QEvent*)
{
    // A leave event carries no position, so the global pointer position is mapped into the widget
    // and may lie outside it.
    const QPoint p = mapFromGlobal(QCursor::pos());
    m_control->MouseLeaveNotice({p.x(), p.y()});
}

void tFramedInstrumentWidget::showEvent(QShowEvent*)
{
    Shown();
}
