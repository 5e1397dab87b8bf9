/*
 * Connects a staff model to Qt: the model draws its sheet through m_canvas and m_painter into
 * m_image, and PaintInterior copies the part in view to the screen. The model calls back when the
 * bitmap size or the scroll bar changes, and the user's scrolling goes back to it through
 * SetScrollPosition. The three drawing objects depend on one another and are replaced together in
 * ResizeBitmap.
 */
#include "instruments/ui/staff.h"

#include <QPainter>
#include <QWheelEvent>

#include "instruments/ui/imagesets.h"
#include "music/ui/qtcanvas.h"

tStaffWidget::tStaffWidget(QWidget* parent) : tFramedInstrumentWidget(std::make_unique<tCXStaffControl>(), parent)
{
    Staff().OnBitmapResized = [this](int width, int height) { ResizeBitmap(width, height); };
    Staff().OnScrollBarChanged = [this] { SyncScrollBar(); };
    Staff().VisibilityChanged(false);
    // The canvas has to be in place before SetMusicFont, which registers the font with it.
    ResizeBitmap(Staff().BitmapWidth(), Staff().BitmapHeight());
    if (Staff().MusicFontStyle() == 0)
        (void)Staff().SetMusicFont(1);   // the font registers with the canvas now
    m_scrollBar = new QScrollBar(Qt::Vertical, parent);
    m_scrollBar->setPageStep(Staff().ScrollBar().LargeChange);
    m_scrollBar->setSingleStep(Staff().ScrollBar().SmallChange);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->hide();
    Staff().SetScrollBarWidth(m_scrollBar->sizeHint().width());
    QObject::connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncingScroll)
            Staff().SetScrollPosition(value);
    });
}

tStaffWidget::~tStaffWidget()
{
    // Callbacks are cut first so that none arrives during the teardown. The canvas draws through
    // the painter and the painter on the image, so they go in that order.
    Staff().OnBitmapResized = nullptr;
    Staff().OnScrollBarChanged = nullptr;
    Staff().SetSheetCanvas(nullptr);
    m_canvas.reset();
    m_painter.reset();
    // The bar belongs to the parent, which may have deleted it already; the QPointer is then null
    // and delete does nothing.
    delete m_scrollBar.data();
}

void tStaffWidget::ResizeBitmap(int width, int height)
{
    Staff().SetSheetCanvas(nullptr);
    m_canvas.reset();
    m_painter.reset();
    // At least 1 by 1, because a painter cannot work on an image of size zero. The old painter
    // must be gone before its image is replaced.
    m_image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    m_image.fill(Qt::white);
    m_painter = std::make_unique<QPainter>(&m_image);
    m_canvas = std::make_unique<tQtCanvas>(*m_painter);
    Staff().SetSheetCanvas(m_canvas.get());
    Staff().InvalidateLayout(1);
}

void tStaffWidget::SyncScrollBar()
{
    if (!m_scrollBar)
        return;
    const tStaffScrollBar& model = Staff().ScrollBar();
    // setRange and setValue emit valueChanged; the flag keeps the model's own position from being
    // sent back to it as scrolling by the user.
    m_syncingScroll = true;
    if (m_scrollBar->parentWidget() != parentWidget() && parentWidget())
        m_scrollBar->setParent(parentWidget());
    m_scrollBar->setRange(0, model.Max);
    m_scrollBar->setValue(model.Position);
    m_scrollBar->setGeometry(model.Left, model.Top, model.Width, model.Height);
    if (model.Visible && isVisible()) {
        m_scrollBar->raise();
        m_scrollBar->show();
    } else {
        m_scrollBar->hide();
    }
    m_syncingScroll = false;
}

void tStaffWidget::PaintInterior(QPainter& painter, const QRect& rect)
{
    tCXStaffControl& staff = Staff();
    const tRect interior = staff.InteriorRect();
    staff.PrepareInterior({interior.Left, interior.Top, interior.Right, interior.Bottom});
    painter.fillRect(rect, Qt::white);
    // Below a sheet shorter than the interior the paper goes on.
    if (const auto* images = dynamic_cast<const tCXStaffImages*>(staff.StaffPictures()))
        images->DrawStaffBackground(painter, {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
    const tRect& view = staff.ViewRect();
    if (view.Right < 0 || !staff.GetVoiceList())
        return;
    const QRect source(view.Left, view.Top, std::min(view.Width(), rect.width()),
                       std::min(view.Height(), rect.height()));
    painter.drawImage(rect.topLeft(), m_image, source);
}

void tStaffWidget::Shown()
{
    Staff().VisibilityChanged(true);
    SyncScrollBar();
}

void tStaffWidget::hideEvent(QHideEvent* event)
{
    Staff().VisibilityChanged(false);
    // The bar is no child of the staff, so Qt does not hide it along with the staff.
    SyncScrollBar();
    QWidget::hideEvent(event);
}

void tStaffWidget::wheelEvent(QWheelEvent* event)
{
    Staff().MouseWheel(event->angleDelta().y());
    // Accepted, so that a scrolling parent does not move as well.
    event->accept();
}
