#pragma once

// The bar strip of rhythm imitation as the main window shows it: a widget
// that lays the strip out for its width through a provider (the exercise's
// BarStrip) and paints its tiles, centre pictures, captions and the
// time-signature label. Main thread only.

#include <functional>
#include <vector>

#include <QPixmap>
#include <QWidget>

#include "exercises/rhythmstrip.h"

// The pictures the strip is drawn from.
struct tRhythmStripPictures {
    // 18 tiles of 22 pixels: not highlighted, then highlighted; per kind a
    // left cap, a middle tile and a right cap.
    std::vector<QPixmap> tiles;
    // 6 centre pictures of 55 pixels: kinds 0..2, then highlighted.
    std::vector<QPixmap> centres;
    // The time-signature label of the strip's meter; null for none.
    QPixmap timeSignature;
};

// Paints a laid-out strip; the captions are white, bold, 12 points.
void PaintRhythmStrip(QPainter& painter, const RhythmStrip::tLayout& layout, const tRhythmStripPictures& pictures);

class tRhythmStripView : public QWidget {
    Q_OBJECT

public:
    using tLayoutProvider = std::function<RhythmStrip::tLayout(int width)>;

    explicit tRhythmStripView(QWidget* parent = nullptr);

    void SetLayoutProvider(tLayoutProvider provider);
    void SetPictures(tRhythmStripPictures pictures);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    tLayoutProvider m_provider;
    tRhythmStripPictures m_pictures;
};
