#pragma once

// The bar paint box of the imitation exercises: a widget that asks the
// exercise for the strip's draw items at its width and paints them from the
// strip's pictures, with the captions in white, bold, 12 points (smaller
// where a segment is too narrow for them), edged in dark so that they read
// over the white centre icons. An adapter makes it the view's PaintBox_Bars.
// Main thread only.

#include <vector>

#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <QPointer>
#include <QWidget>

#include "exercises/barstrip.h"
#include "exercises/view.h"

// The pictures the strip is drawn from; an empty list draws nothing of its kind.
struct tBarStripPictures {
    std::vector<QPixmap> tiles;      // 18 cells of 22 x 110
    std::vector<QPixmap> centres;    // 6 cells of 55 x 110
    std::vector<QPixmap> labels;     // time signatures of presets 1..15
    // From the program's pictures ("ImitationLampImages", "ImitationIconImages",
    // "TimeSignatureLabels").
    static tBarStripPictures Load();
};

// The caption font of the strip.
QFont BarStripFont();
// A caption as it fits the room to its segment's end: one line in the
// strip's font or a little smaller (down to 10 points), else two lines split
// at a space (down to 8 points), else one 8-point line shortened with an
// ellipsis; no line when not even that fits.
struct tBarCaptionFit {
    QFont font;
    QStringList lines;
};
tBarCaptionFit FitBarCaption(const QString& text, int room);
// Paints the items at the painter's origin.
void PaintBarStrip(QPainter& painter, const std::vector<BarStrip::tItem>& items, const tBarStripPictures& pictures);

class tBarStripWidget : public QWidget {
    Q_OBJECT

public:
    explicit tBarStripWidget(QWidget* parent = nullptr);

    // An empty handler leaves the strip blank.
    void SetHandler(BarStrip::tItemsHandler handler);
    void SetPictures(tBarStripPictures pictures);
    // The items for the current width, as painted.
    std::vector<BarStrip::tItem> Items() const;
    QSize sizeHint() const override { return {600, BarStrip::kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BarStrip::tItemsHandler m_handler;
    tBarStripPictures m_pictures;
};

// The widget as the exercises' PaintBox_Bars.
class tQtBarPaintBox final : public IViewPaintBox {
public:
    explicit tQtBarPaintBox(tBarStripWidget* widget) : m_widget(widget) {}
    std::intptr_t Tag() const override { return m_tag; }
    void SetTag(std::intptr_t tag) override { m_tag = tag; }
    bool Visible() const override;
    void SetVisible(bool on) override;
    void Repaint() override;
    void SetBarStripHandler(BarStrip::tItemsHandler handler) override;

private:
    QPointer<tBarStripWidget> m_widget;
    std::intptr_t m_tag = 0;
};
