#include "exercises/ui/barstrip.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/ui/pictures.h"

namespace {

const QPixmap* Cell(const std::vector<QPixmap>& cells, int index)
{
    return index >= 0 && index < static_cast<int>(cells.size()) ? &cells[static_cast<std::size_t>(index)] : nullptr;
}

int TextHeight(const QFont& font) { return QFontMetrics(font).boundingRect(QStringLiteral("Xy")).height(); }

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
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    const int ascent = QFontMetrics(font).ascent();
    for (const BarStrip::tItem& item : items) {
        const QPixmap* picture = nullptr;
        switch (item.kind) {
        case BarStrip::tItemKind::Tile:
            picture = Cell(pictures.tiles, item.index);
            break;
        case BarStrip::tItemKind::Centre:
            picture = Cell(pictures.centres, item.index);
            break;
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
