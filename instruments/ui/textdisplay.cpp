/*
 * Paints the tone names over the framed interior and the prompt, with the control choosing run
 * positions from text sizes measured here.
 */
#include "instruments/ui/textdisplay.h"

#include <QFontMetrics>
#include <QPainter>

#include "instruments/ui/instrumentgraphics.h"

tTextInstrumentWidget::tTextInstrumentWidget(QWidget* parent)
    : tFramedInstrumentWidget(std::make_unique<tCXTextInstrument>(), parent)
{
}

void tTextInstrumentWidget::PaintInterior(QPainter& painter, const QRect& rect)
{
    tFramedInstrumentWidget::PaintInterior(painter, rect);
    DrawPrompt(painter, rect.left(), rect.top());
    QFont bold = font();
    bold.setPixelSize(tCXTextInstrument::kFontSize);
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Measures with the same bold font that paints the runs, so the layout's widths match the
    // drawn text.
    const auto measure = [&fm](const std::string& text) {
        return tTextExtent{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
    };
    painter.save();
    painter.setFont(bold);
    for (const tTextRun& run : Text().LayoutRuns(measure)) {
        painter.setPen(InstrumentGraphics::ToQColor(run.color));
        // drawText takes a baseline while run.y is a top edge: y 10 with ascent 15 draws at 25.
        painter.drawText(QPoint(run.x, run.y + fm.ascent()), QString::fromStdString(run.text));
    }
    painter.restore();
}
