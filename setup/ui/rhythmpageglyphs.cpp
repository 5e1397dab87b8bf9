#include "setup/ui/rhythmpageglyphs.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include <QPainter>

#include "music/musicfont.h"
#include "music/ui/qtcanvas.h"
#include "setup/rhythmpage.h"

using RhythmPage::tElementFigure;

namespace {

constexpr int kStaffScale = 5;   // pixels per staff space: the figures fit 26-pixel buttons

struct tPainting {
    QPixmap picture;
    QPainter painter;
    tQtCanvas canvas;
    std::unique_ptr<tStaffTruetype> font;

    explicit tPainting(QSize size) : picture(MakePicture(size)), painter(&picture), canvas(painter)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        font = Truetype::CreateRenderer(1, Truetype::DefaultFontsFolder());
        if (font) {
            font->StaffScale = kStaffScale;
            font->SetCanvas(&canvas);
        }
    }
    static QPixmap MakePicture(QSize size)
    {
        QPixmap p(size);
        p.fill(Qt::transparent);
        return p;
    }
};

// Heads of count notes from x, stems up, flagged or beamed.
void DrawNotes(tStaffTruetype& font, QPainter& painter, const tElementFigure& f, int x, int y, int step)
{
    const int stemLength = font.Scale(350);
    const tNotePoint anchor = font.ScaledStemAnchor(f.Value, true);
    const auto stemX = [&](int i) { return x + i * step - anchor.x; };
    for (int i = 0; i < f.Count; ++i) {
        const int value = f.Special && i == 1 ? 4 : f.Value;
        const int headX = x + i * step;
        const tNotePoint stem{stemX(i), y + anchor.y};
        font.DrawNoteHead(headX, y, stem, f.Beamed ? 2 : 0, 1, value);
        if (f.Beamed && value <= 5)
            font.DrawStem(stem, 4, true);
        if (f.Dotted)
            font.DrawDot(headX, y, 160, 0);
    }
    if (!f.Beamed || f.Count < 2)
        return;
    const int beams = 4 - f.Value;   // eighths 1, sixteenths 2, thirty-seconds 3
    const int top = y + anchor.y - stemLength;
    const int thickness = std::max(2, kStaffScale / 2);
    for (int b = 0; b < beams; ++b)
        painter.fillRect(QRect(stemX(0), top + b * (thickness + 1), stemX(f.Count - 1) - stemX(0) + 1, thickness),
                         Qt::black);
}

// The part of a picture that holds ink; empty when there is none.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// What draw paints on a roomy scratch picture around (size, size), cut to
// its ink: the music font's glyphs stand well away from the point they are
// drawn at, so they are placed by their ink rather than by that point.
QImage Cropped(const std::function<void(tStaffTruetype&)>& draw, int size = 80)
{
    tPainting scratch(QSize(2 * size, 2 * size));
    if (!scratch.font)
        return {};
    draw(*scratch.font);
    scratch.painter.end();
    const QImage image = scratch.picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect ink = InkBox(image);
    return ink.isEmpty() ? QImage() : image.copy(ink);
}

}  // namespace

namespace RhythmGlyphs {

bool Available()
{
    std::error_code error;
    return std::filesystem::is_regular_file(Truetype::DefaultFontsFolder() + Truetype::kClassicFontFile, error);
}

QPixmap ElementPicture(int element, QSize size)
{
    tPainting p(size);
    if (!p.font)
        return p.picture;
    const tElementFigure f = RhythmPage::ElementFigure(element);
    // The middle staff line a little below the centre: the stems go up.
    const int y = size.height() / 2 + (f.Rest ? 0 : 6);
    const int step = 3 * kStaffScale;
    if (f.Rest)
        p.font->DrawRest(kStaffScale, y, f.Value, f.Dotted);
    else
        DrawNotes(*p.font, p.painter, f, kStaffScale, y, step);
    p.painter.end();
    // The figure was drawn at the left; centre it, with its tuplet number
    // at the upper right (the stems leave no room above).
    const QImage drawn = p.picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect ink = InkBox(drawn);
    const QImage digit =
        f.Tuplet ? Cropped([&f](tStaffTruetype& font) { font.DrawSmallDigit(80, 80, f.Tuplet); }) : QImage();
    const int gap = digit.isNull() ? 0 : 2;
    const int width = ink.width() + gap + digit.width();
    const int left = std::max(0, (size.width() - width) / 2);
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawImage(left - ink.left(), 0, drawn);
    if (!digit.isNull())
        painter.drawImage(left + ink.width() + gap, std::max(0, ink.top()), digit);
    return picture;
}

std::array<QImage, 15>& TimeSignatureGlyphs()
{
    static std::array<QImage, 15> glyphs;   // images: they may outlive the application object
    return glyphs;
}

QPixmap TimeSignaturePicture(int preset, QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    const RhythmPage::tMetre metre = RhythmPage::PresetMetre(preset);
    if (metre.Numerator == 0)
        return picture;
    const QImage digits = Cropped([&metre](tStaffTruetype& font) {
        font.DrawTimeSignature(80, 80, metre.Numerator, metre.Denominator);
    });
    if (digits.isNull())
        return picture;
    // Centred; a picture taller than the button is scaled down to it.
    const QImage fitted = digits.height() > size.height() || digits.width() > size.width()
                              ? digits.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : digits;
    QPainter painter(&picture);
    painter.drawImage((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2, fitted);
    return picture;
}

}  // namespace RhythmGlyphs
