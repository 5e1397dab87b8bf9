/*
 * Draws a finished report layout into a PDF and measures text for the code that makes such
 * layouts. Both sides get their font from ReportFont and work at 72 dots per inch, so a width
 * measured beforehand agrees with regular text drawn later. WriteReportPdf walks the pages and
 * their items in order, converts each box from millimetres to points and paints it, so later items
 * cover earlier ones.
 */
#include "users/ui/reportwriter.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>

#include "core/ui/pictures.h"

namespace Report {

namespace {

// At this resolution one device unit is one point, so the boxes from Points need no further
// scaling.
constexpr int kDotsPerInch = 72;

// DejaVu Sans from its files, so the PDF embeds it whatever fontconfig
// would choose for "Sans".
QString ReportFamily()
{
    // The files are registered once, on the first call, and the family is taken from the first one
    // that loads. If neither loads, the plain name is left for Qt to match.
    static const QString family = [] {
        QString name;
        for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            if (id >= 0 && name.isEmpty() && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                name = QFontDatabase::applicationFontFamilies(id).front();
        }
        return name.isEmpty() ? QStringLiteral("DejaVu Sans") : name;
    }();
    return family;
}

QFont ReportFont(int size, bool bold)
{
    QFont font(ReportFamily());
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setKerning(false);
    // No ligatures: the text in the file reads back letter by letter.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// A paint device of 72 dpi for measuring: one pixel a point.
QPaintDevice& PointDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        // Qt stores the resolution per metre: 72 / 0.0254 is 2834.6, rounded to 2835.
        const int dpm = static_cast<int>(std::lround(kDotsPerInch / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

// Item positions count from the margin, so it is added here: a margin of 10 and a left of 5 give
// 15 mm, about 42.5 points.
QRectF Points(const tReportItem& item, int marginMm)
{
    return QRectF(MmToPoints(marginMm + item.left), MmToPoints(marginMm + item.top), MmToPoints(item.width),
                  MmToPoints(item.height));
}

// The colour is packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0.
QColor Rgb(std::uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

QImage Logo()
{
    // The paper logo's mark is its left square; the word mark beside it would
    // be squeezed into the square the report gives the picture.
    const QPixmap picture = Pictures::LoadPicture("Image_PaperLogo");
    if (picture.isNull())
        return {};
    const int side = picture.height();
    return picture.toImage().copy(0, 0, side, side);
}

}  // namespace

// Measures in the regular weight and rounds up, so 40.2 points become 41 and the text still fits.
int ReportTextWidth(std::string_view text, int fontSize)
{
    const QFontMetricsF metrics(ReportFont(fontSize, false), &PointDevice());
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())))));
}

bool WriteReportPdf(const tReportLayout& layout, const std::string& path)
{
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(kDotsPerInch);
    writer.setCreator(QStringLiteral("Cantorix"));
    writer.setTitle(QString::fromStdString(layout.title));
    // A page size is portrait; the orientation turns it.
    const bool landscape = layout.pageWidthMm > layout.pageHeightMm;
    const QPageSize size(QSizeF(std::min(layout.pageWidthMm, layout.pageHeightMm),
                                std::max(layout.pageWidthMm, layout.pageHeightMm)),
                         QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // No page margins are set, because Points already adds the layout's margin; setting them here
    // too would shift everything twice.
    const QPageLayout page(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    if (!writer.setPageLayout(page))
        return false;
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const QImage logo = Logo();
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        // The writer starts with its first page open, so a new one is requested only from the
        // second on.
        if (p > 0 && !writer.newPage())
            return false;
        for (const tReportItem& item : layout.pages[p].items) {
            const QRectF box = Points(item, layout.marginMm);
            switch (item.kind) {
            case tItemKind::Rect:
                painter.fillRect(box, Rgb(item.color));
                break;
            case tItemKind::Image:
                // Without the picture the space stays blank and the report is still written.
                if (!logo.isNull())
                    painter.drawImage(box, logo);
                break;
            case tItemKind::Text: {
                painter.setFont(ReportFont(item.fontSize, item.bold));
                painter.setPen(Rgb(item.color));
                const int align = item.align == tAlign::Right    ? Qt::AlignRight
                                  : item.align == tAlign::Center ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft;
                // Text wider than its box runs past the edge instead of being cut off or wrapped.
                painter.drawText(box, align | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine,
                                 QString::fromStdString(item.text));
                break;
            }
            }
        }
    }
    return painter.end();
}

}  // namespace Report
