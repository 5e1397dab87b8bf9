#pragma once

// The widget under every framed instrument: it owns the instrument's rules
// (instruments/framedinstrument.h), forwards bounds, pointer and visibility
// to them and paints the background, the frame and the interior. Subclasses
// paint the interior. Mouse tracking is on and the paint is opaque.

#include <memory>

#include <QWidget>

#include "instruments/framedinstrument.h"

class QPainter;
class tCXBackgroundImage;
class tCXFrameImages;
class tCXToneImages;

class tFramedInstrumentWidget : public QWidget, public IControlView {
public:
    // Takes the rules over; they stay alive as long as the widget.
    tFramedInstrumentWidget(std::unique_ptr<tCXFramedInstrument> control, QWidget* parent = nullptr);
    ~tFramedInstrumentWidget() override;

    tCXFramedInstrument& Control() const { return *m_control; }

    // The Qt image sets (the rules keep the plain side of them).
    void SetBackground(tCXBackgroundImage* background);
    void SetBackgroundInterior(tCXBackgroundImage* background);
    void SetFrames(tCXFrameImages* frames);
    void SetToneImages(tCXToneImages* images);
    tCXBackgroundImage* Background() const;
    tCXFrameImages* Frames() const;
    tCXToneImages* ToneImages() const;

    // IControlView
    void Invalidate() override { update(); }
    void InvalidateRect(const tRect& rect, bool erase) override;
    void BoundsChanged() override;
    void CursorChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Draws the instrument inside rect (client coordinates); the base paints
    // BackgroundInterior there.
    virtual void PaintInterior(QPainter& painter, const QRect& rect);
    // The prompt text at (x, y): grey, 10 px, no background.
    void DrawPrompt(QPainter& painter, int x, int y) const;
    virtual void Shown() {}

private:
    void PaintFramed(QPainter& painter, const QRect& clip);
    void SyncBounds();

    std::unique_ptr<tCXFramedInstrument> m_control;
    bool m_syncing = false;
};
