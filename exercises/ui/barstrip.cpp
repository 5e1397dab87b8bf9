#include "exercises/ui/barstrip.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/ui/pictures.h"

namespace {

const QPixmap* Cell(const std::vector<QPixmap>& cells, int index)
{
    return index >= 0 && index < static_cast<int>(cells.size()) ? &cells[static_cast<std::size_t>(index)] : nullptr;
}

// How much of a centre picture shows where its segment's caption crosses it.
constexpr qreal kCrossedCentreOpacity = 0.3;

int TextHeight(const QFont& font) { return QFontMetrics(font).boundingRect(QStringLiteral("Xy")).height(); }

// A centre picture; where the segment's caption crosses it, the square of
// the picture's width around the caption line shows it faintly over the
// segment's middle tile, since white text on its white icon cannot be read.
void PaintCentre(QPainter& painter, const BarStrip::tItem& item, const QPixmap& picture,
                 const tBarStripPictures& pictures, const QRect& caption)
{
    painter.drawPixmap(item.x, item.y, picture);
    const QRect area(QPoint(item.x, item.y), picture.size());
    if (caption.isEmpty() || !caption.intersects(area))
        return;
    const int half = picture.width() / 2;
    const QRect faded = area.intersected(QRect(area.left(), caption.center().y() - half, area.width(), 2 * half));
    const int highlighted = item.index / 3;
    const int kind = item.index % 3;
    painter.save();
    painter.setClipRect(faded, Qt::IntersectClip);
    if (const QPixmap* middle = Cell(pictures.tiles, highlighted * 9 + kind * 3 + BarStrip::kPartMiddle))
        for (int x = area.left(); x <= area.right(); x += BarStrip::kTileWidth)
            painter.drawPixmap(x, item.y, *middle);
    painter.setOpacity(kCrossedCentreOpacity);
    painter.drawPixmap(item.x, item.y, picture);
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
    const QFont font = BarStripFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    const int ascent = metrics.ascent();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const BarStrip::tItem& item = items[i];
        const QPixmap* picture = nullptr;
        switch (item.kind) {
        case BarStrip::tItemKind::Tile:
            picture = Cell(pictures.tiles, item.index);
            break;
        case BarStrip::tItemKind::Centre:
            if (const QPixmap* centre = Cell(pictures.centres, item.index); centre && !centre->isNull()) {
                // The segment's caption follows its tiles.
                QRect caption;
                for (std::size_t j = i + 1; j < items.size(); ++j)
                    if (items[j].kind == BarStrip::tItemKind::Caption) {
                        caption = metrics.boundingRect(QString::fromStdString(items[j].text))
                                      .translated(items[j].x, items[j].y + ascent);
                        break;
                    }
                PaintCentre(painter, item, *centre, pictures, caption);
            }
            continue;
        case BarStrip::tItemKind::TimeSignature:
            picture = Cell(pictures.labels, item.index - 1);
            break;
        case BarStrip::tItemKind::Caption:
            painter.drawText(item.x, item.y + ascent, QString::fromStdString(item.text));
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
