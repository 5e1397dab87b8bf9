#pragma once

// The staff widget: holds the sheet bitmap the staff's rules draw into,
// shows its view rectangle in the interior, keeps the vertical scroll bar on
// its own parent and forwards the wheel and the pointer to the rules
// (instruments/staffcontrol.h).

#include <memory>

#include <QImage>
#include <QPointer>
#include <QScrollBar>

#include "instruments/staffcontrol.h"
#include "instruments/ui/framedinstrument.h"

class QPainter;
class tQtCanvas;

class tStaffWidget : public tFramedInstrumentWidget {
public:
    explicit tStaffWidget(QWidget* parent = nullptr);
    ~tStaffWidget() override;

    tCXStaffControl& Staff() const { return static_cast<tCXStaffControl&>(Control()); }
    const QImage& SheetImage() const { return m_image; }
    // Lives on the staff's parent while shown; nullptr before it has one.
    QScrollBar* ScrollBar() const { return m_scrollBar; }

protected:
    void PaintInterior(QPainter& painter, const QRect& rect) override;
    void Shown() override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ResizeBitmap(int width, int height);
    void SyncScrollBar();

    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<tQtCanvas> m_canvas;
    QPointer<QScrollBar> m_scrollBar;
    bool m_syncingScroll = false;
};
