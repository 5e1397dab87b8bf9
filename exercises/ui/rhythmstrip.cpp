/*
 * Paints a laid-out bar strip in a fixed order: tiles and centre pictures first, then the
 * captions, then the time-signature label, so that text lies over the pictures. The widget keeps
 * no layout of its own. At each paint it asks its provider for one at the current width, and both
 * setters store their value and schedule a repaint.
 */
#include "exercises/ui/rhythmstrip.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kCaptionPoints = 12;

const QPixmap* PictureAt(const std::vector<QPixmap>& list, int index)
{
    // An index outside the list gives null and the caller skips that tile, so a strip whose
    // pictures are not set yet still paints its captions.
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace

void PaintRhythmStrip(QPainter& painter, const RhythmStrip::tLayout& layout, const tRhythmStripPictures& pictures)
{
    for (const RhythmStrip::tTile& tile : layout.tiles)
        if (const QPixmap* picture = PictureAt(tile.centre ? pictures.centres : pictures.tiles, tile.image))
            painter.drawPixmap(tile.x, 0, *picture);
    QFont font = painter.font();
    font.setPointSize(kCaptionPoints);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics(font);
    const int textTop = RhythmStrip::TextTop(metrics.height());
    // drawText takes the baseline, so the ascent is added to the top of the text.
    for (const RhythmStrip::tSegment& segment : layout.segments)
        painter.drawText(segment.captionX, textTop + metrics.ascent(), QString::fromStdString(segment.caption));
    if (!pictures.timeSignature.isNull() && !layout.segments.empty())
        painter.drawPixmap(RhythmStrip::kTimeSignatureX, textTop - RhythmStrip::kTimeSignatureRise,
                           pictures.timeSignature);
}

tRhythmStripView::tRhythmStripView(QWidget* parent) : QWidget(parent)
{
    setObjectName("PaintBox_Bars");
    setMinimumHeight(RhythmStrip::kStripHeight);
}

void tRhythmStripView::SetLayoutProvider(tLayoutProvider provider)
{
    m_provider = std::move(provider);
    update();
}

void tRhythmStripView::SetPictures(tRhythmStripPictures pictures)
{
    m_pictures = std::move(pictures);
    update();
}

void tRhythmStripView::paintEvent(QPaintEvent* event)
{
    (void)event;
    if (!m_provider)
        return;
    QPainter painter(this);
    PaintRhythmStrip(painter, m_provider(width()), m_pictures);
}
