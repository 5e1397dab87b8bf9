#include "exercises/ui/barstrip.h"

#include <algorithm>
#include <limits>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/pictures.h"

namespace {

const QPixmap* Cell(const std::vector<QPixmap>& cells, int index)
{
    return index >= 0 && index < static_cast<int>(cells.size()) ? &cells[static_cast<std::size_t>(index)] : nullptr;
}

// Captions that do not fit their segment at the strip's size get smaller
// or take two lines, and are shortened with an ellipsis only when neither
// fits: never cut off in the middle of a letter by the next segment or the
// strip's end.
constexpr int kSmallestOneLinePoints = 10;
constexpr int kSmallestCaptionPoints = 8;
// Room kept free before the segment's right end.
constexpr int kCaptionEndMargin = 4;
// The dark edge that keeps white captions readable over the white centre icons.
constexpr qreal kCaptionEdgeWidth = 2.5;
const QColor kCaptionEdge(0, 0, 0, 120);

int TextHeight(const QFont& font) { return QFontMetrics(font).boundingRect(QStringLiteral("Xy")).height(); }

int Width(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

// The two lines of the split at a space whose wider line is narrowest; empty
// when the text has no space.
QStringList TwoLines(const QString& text, const QFont& font)
{
    QStringList best;
    int bestWidth = 0;
    for (int at = text.indexOf(' '); at > 0; at = text.indexOf(' ', at + 1)) {
        const QStringList lines{text.left(at).trimmed(), text.mid(at + 1).trimmed()};
        if (lines[0].isEmpty() || lines[1].isEmpty())
            continue;
        const int wider = std::max(Width(font, lines[0]), Width(font, lines[1]));
        if (best.isEmpty() || wider < bestWidth) {
            best = lines;
            bestWidth = wider;
        }
    }
    return best;
}

}  // namespace

tBarCaptionFit FitBarCaption(const QString& text, int room)
{
    tBarCaptionFit fit{BarStripFont(), {text}};
    const int largest = fit.font.pointSize();
    for (int points = largest; points >= kSmallestOneLinePoints; --points) {
        fit.font.setPointSize(points);
        if (Width(fit.font, text) <= room)
            return fit;
    }
    for (int points = largest; points >= kSmallestCaptionPoints; --points) {
        fit.font.setPointSize(points);
        const QStringList lines = TwoLines(text, fit.font);
        if (!lines.isEmpty() && std::max(Width(fit.font, lines[0]), Width(fit.font, lines[1])) <= room) {
            fit.lines = lines;
            return fit;
        }
    }
    fit.font.setPointSize(kSmallestCaptionPoints);
    const QString shortened = room > 0 ? QFontMetrics(fit.font).elidedText(text, Qt::ElideRight, room) : QString();
    fit.lines = shortened.isEmpty() ? QStringList() : QStringList{shortened};
    return fit;
}

namespace {

void PaintCaption(QPainter& painter, const BarStrip::tItem& item, int segmentRight)
{
    const QString text = QString::fromStdString(item.text);
    if (text.isEmpty())
        return;
    const tBarCaptionFit fit = FitBarCaption(text, segmentRight - kCaptionEndMargin - item.x);
    if (fit.lines.isEmpty())
        return;
    // Centred on the line a one-line caption of the strip's font takes.
    const QFontMetrics metrics(fit.font);
    const int lineHeight = TextHeight(fit.font);
    const int centre = item.y + TextHeight(BarStripFont()) / 2;
    const int count = static_cast<int>(fit.lines.size());
    const int top = centre - (count * lineHeight) / 2;
    QPainterPath path;
    for (int i = 0; i < count; ++i)
        path.addText(item.x, top + i * lineHeight + metrics.ascent(), fit.font, fit.lines[i]);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(path, QPen(kCaptionEdge, kCaptionEdgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, Qt::white);
    painter.restore();
}

}  // namespace

tBarStripPictures tBarStripPictures::Load()
{
    tBarStripPictures pictures;
    pictures.tiles = Pictures::LoadImageList("ImitationLampImages");
    pictures.centres = Pictures::LoadImageList("ImitationIconImages");
    pictures.labels = Pictures::LoadImageList("TimeSignatureLabels");
    return pictures;
}

QFont BarStripFont()
{
    QFont font;
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

void PaintBarStrip(QPainter& painter, const std::vector<BarStrip::tItem>& items, const tBarStripPictures& pictures)
{
    // A segment's caption follows its tiles, the right cap last; a caption
    // without tiles has the strip to itself.
    int segmentRight = std::numeric_limits<int>::max() / 2;
    for (const BarStrip::tItem& item : items) {
        const QPixmap* picture = nullptr;
        switch (item.kind) {
        case BarStrip::tItemKind::Tile:
            picture = Cell(pictures.tiles, item.index);
            if (item.index % 3 == BarStrip::kPartRightCap)
                segmentRight = item.x + BarStrip::kTileWidth;
            break;
        case BarStrip::tItemKind::Centre:
            picture = Cell(pictures.centres, item.index);
            break;
        case BarStrip::tItemKind::TimeSignature:
            picture = Cell(pictures.labels, item.index - 1);
            break;
        case BarStrip::tItemKind::Caption:
            PaintCaption(painter, item, segmentRight);
            continue;
        }
        if (picture && !picture->isNull())
            painter.drawPixmap(item.x, item.y, *picture);
    }
}

tBarStripWidget::tBarStripWidget(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(BarStrip::kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void tBarStripWidget::SetHandler(BarStrip::tItemsHandler handler)
{
    m_handler = std::move(handler);
    update();
}

void tBarStripWidget::SetPictures(tBarStripPictures pictures)
{
    m_pictures = std::move(pictures);
    update();
}

std::vector<BarStrip::tItem> tBarStripWidget::Items() const
{
    return m_handler ? m_handler(width(), TextHeight(BarStripFont())) : std::vector<BarStrip::tItem>{};
}

void tBarStripWidget::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    PaintBarStrip(painter, Items(), m_pictures);
}

bool tQtBarPaintBox::Visible() const { return m_widget && !m_widget->isHidden(); }

void tQtBarPaintBox::SetVisible(bool on)
{
    if (m_widget)
        m_widget->setVisible(on);
}

void tQtBarPaintBox::Repaint()
{
    if (m_widget)
        m_widget->update();
}

void tQtBarPaintBox::SetBarStripHandler(BarStrip::tItemsHandler handler)
{
    if (m_widget)
        m_widget->SetHandler(std::move(handler));
}
