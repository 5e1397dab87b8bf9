// Draws every picture, image list and cursor of the catalogue into a folder
// (at 100 % and 200 %), the application icon into a hicolor icon tree, or a
// contact sheet of everything for a person to look at.
//
//   cx_make_pictures <pictures folder> [<hicolor folder>]
//   cx_make_pictures --sheet <file.png>

#include <cstdio>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "core/ui/pictures.h"
#include "tools/pictures/art.h"

namespace {

// Lays the Count frames of an entry side by side in one strip: a 16x16 entry with 3 frames at
// scale 2 becomes a 96x32 image. The scaling sits in the painter, so Art::DrawEntry works in 100 %
// coordinates at either size.
QImage Render(const Pictures::tPictureEntry& entry, int scale)
{
    QImage image(entry.Width * entry.Count * scale, entry.Height * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    // A missing drawing is reported but does not stop the run; the image is still returned and
    // saved.
    if (!Art::DrawEntry(painter, entry))
        std::fprintf(stderr, "cx_make_pictures: no drawing for %s\n", entry.Name);
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

// Reports the failure itself, so callers just turn false into exit code 1.
bool Save(const QImage& image, const QString& path)
{
    // No gamma or text chunks: the same pixels give the same file.
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cx_make_pictures: cannot write %s\n", qPrintable(path));
    return false;
}

// Returns the exit code of the program: 1 at the first folder or file that fails, leaving the
// files already written in place.
int WriteAll(const QString& folder, const QString& icons)
{
    if (!QDir().mkpath(folder))
        return 1;
    for (const Pictures::tPictureEntry& entry : Pictures::Catalogue())
        for (int scale : {1, 2}) {
            // Qt looks for the @2x suffix on high-density screens, so both files must share the
            // same base name.
            const QString suffix = scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
            if (!Save(Render(entry, scale), folder + QLatin1Char('/') + QLatin1String(entry.Name) + suffix))
                return 1;
        }
    // An empty path means that no icon folder was given.
    if (icons.isEmpty())
        return 0;
    // The icon is drawn afresh for each size, not scaled down. Both %1 marks take the same number,
    // so 48 gives /48x48/apps.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = icons + QStringLiteral("/%1x%1/apps").arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Art::DrawAppIcon(painter, size);
        painter.end();
        if (!QDir().mkpath(dir) || !Save(image, dir + QStringLiteral("/cantorix.png")))
            return 1;
    }
    return 0;
}

// Everything on one page: each entry at 100 % with its name; cursors on a
// chequered ground with their hot spot marked.
int WriteSheet(const QString& path)
{
    const int width = 1400;
    const int gap = 14;
    const int label = 14;
    // The pointers are used after the first loop has ended, so the catalogue entries must outlive
    // it.
    struct Placed { const Pictures::tPictureEntry* entry; QPoint at; };
    // Placing and painting are separate passes because the height of the sheet is known only after
    // the last entry is placed.
    std::vector<Placed> placed;
    int x = gap, y = gap, rowHeight = 0;
    for (const Pictures::tPictureEntry& entry : Pictures::Catalogue()) {
        const int scale = entry.Kind == Pictures::tPictureKind::Cursor ? 2 : 1;
        // The minimum of 90 leaves room for the name over a narrow picture.
        const int w = std::max(entry.Width * entry.Count * scale, 90);
        const int h = entry.Height * scale + label;
        // The right limit is 1400 - 14 = 1386: a cell of 90 at x = 1300 would end at 1390, so it
        // starts a new row.
        if (x + w > width - gap) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        placed.push_back({&entry, QPoint(x, y)});
        x += w + gap;
        rowHeight = std::max(rowHeight, h);
    }
    // y is still the top of the last row, so that row's height and a closing gap are added.
    QImage sheet(width, y + rowHeight + gap, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xfd, 0xfd, 0xfd));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    for (const Placed& p : placed) {
        const Pictures::tPictureEntry& e = *p.entry;
        painter.setPen(QColor(0x55, 0x5c, 0x66));
        painter.drawText(p.at + QPoint(0, 10), QString::fromLatin1(e.Name));
        const QPoint at = p.at + QPoint(0, label);
        if (e.Kind == Pictures::tPictureKind::Cursor) {
            // Eight squares of 8 pixels make 64, the size of a 32-pixel cursor at double scale.
            for (int cy = 0; cy < 8; ++cy)
                for (int cx = 0; cx < 8; ++cx)
                    painter.fillRect(at.x() + cx * 8, at.y() + cy * 8, 8, 8,
                                     (cx + cy) % 2 ? QColor(0x9a, 0xa4, 0xb0) : QColor(0xe4, 0xe8, 0xec));
            painter.drawImage(QRect(at, QSize(64, 64)), Render(e, 2));
            // The hot spot is stored in 100 % pixels, so it is doubled: HotX 5 lands 10 pixels in,
            // marked by a 2x2 square.
            painter.fillRect(at.x() + e.HotX * 2, at.y() + e.HotY * 2, 2, 2, Qt::red);
        } else {
            painter.drawImage(at, Render(e, 1));
        }
    }
    painter.end();
    return Save(sheet, path) ? 0 : 1;
}

// The program's music font, made by the music-font step of the build beside
// the pictures (share/cantorix/fonts/), for the clefs of the staff pictures.
void LoadMusicFont(const QString& fontsFolder)
{
    // Qt returns -1 when the font cannot be loaded; that case ends in an empty family list and a
    // warning, not a failed run.
    const int id = QFontDatabase::addApplicationFont(fontsFolder + QStringLiteral("/CantorixMusic.otf"));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        std::fprintf(stderr, "cx_make_pictures: no music font in %s; staves without clefs\n", qPrintable(fontsFolder));
    else
        Art::SetMusicFontFamily(families.front());
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before fonts can be loaded or text drawn.
    QGuiApplication app(argc, argv);
    // Tested before the folder form, which also accepts two arguments and would take --sheet for a
    // folder name.
    if (argc == 3 && std::string(argv[1]) == "--sheet") {
        const QString sheet = QString::fromLocal8Bit(argv[2]);
        // The font is sought below the folder of the sheet: /tmp/a/sheet.png leads to
        // /tmp/a/share/cantorix/fonts. It is loaded before drawing starts, since a family set
        // later would miss the pictures already drawn.
        LoadMusicFont(QFileInfo(sheet).absolutePath() + QStringLiteral("/share/cantorix/fonts"));
        return WriteSheet(sheet);
    }
    if (argc == 2 || argc == 3) {
        LoadMusicFont(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/../fonts"));
        return WriteAll(QString::fromLocal8Bit(argv[1]), argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString());
    }
    // Exit code 2 marks a wrong call, apart from the 1 of a failed write.
    std::fprintf(stderr, "usage: cx_make_pictures <pictures folder> [<hicolor folder>] | --sheet <file.png>\n");
    return 2;
}
