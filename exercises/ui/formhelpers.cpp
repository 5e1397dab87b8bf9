/*
 * Gives the program's forms a common look: window colour, button height, main font and button
 * icons. The colour and height passes walk the top-level windows and use each widget's "Tag"
 * property to leave some of them out. LoadButtonGlyphs finds forms and buttons by object name and
 * takes their pictures from the program's image lists; for the home screen MakeTwoStateGlyph sets
 * the normal and disabled looks side by side and TwoStateIcon cuts them apart again. The only
 * state that changes is the flag set by FixAllFormButtons.
 */
#include "exercises/ui/formhelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QRgba64>
#include <QVariant>
#include <QWidget>

#include <vector>

#include "core/ui/pictures.h"

namespace {

bool g_buttonsFixed = false;

constexpr int kButtonHeight = 21;

// The image lists' background, which the disabled look leaves alone.
const QColor kGlyphBackground(0xE9, 0xE9, 0xE9);

// One row of the play button table: the target bit that selects it, the form's object name and the
// object names of the buttons that get the play picture. Two rows may share a bit, as the chord
// editors do.
struct tGlyphForm {
    int flag;
    const char* form;
    std::vector<const char*> buttons;
};

const std::vector<tGlyphForm>& PlayButtonForms()
{
    static const std::vector<tGlyphForm> forms = {
        {FormHelpers::kGlyphsProgramSettings,
         "tProgramSettings",
         {"SpeedButton_PianoPlay", "SpeedButton_RhythmPlay", "SpeedButton_Metronome2Play", "SpeedButton_Metronome1Play",
          "SpeedButton_GuitarPlay", "SpeedButton_RhythmSustPlay", "SpeedButton_PlayCorrect", "SpeedButton_PlayWrong",
          "SpeedButton_PitchPlay", "SpeedButton_PercussionPlay", "SpeedButton_RhythmWavePlay"}},
        {FormHelpers::kGlyphsChordEditors, "tChordEdit", {"SpeedButton1"}},
        {FormHelpers::kGlyphsChordEditors, "tAkkProgEdit", {"SpeedButton1"}},
        {FormHelpers::kGlyphsCustomTuner, "GuitarCustomTuner", {"SpeedButton1"}},
    };
    return forms;
}

// The forms of that name: root itself or inside it, else among the windows.
std::vector<QWidget*> FormsNamed(const char* name, QWidget* root)
{
    std::vector<QWidget*> found;
    const QString wanted = QString::fromLatin1(name);
    const auto collect = [&](QWidget* top) {
        if (top->objectName() == wanted)
            found.push_back(top);
        // The search goes down through all levels. A window that has a parent can be found twice,
        // by itself and beneath its parent; its buttons then just get the same icon again.
        for (QWidget* child : top->findChildren<QWidget*>(wanted))
            found.push_back(child);
    };
    if (root != nullptr)
        collect(root);
    else
        for (QWidget* top : QApplication::topLevelWidgets())
            collect(top);
    return found;
}

bool InLayout(const QWidget& widget)
{
    const QWidget* parent = widget.parentWidget();
    // indexOf gives -1 for a widget the parent's layout does not manage, so a hand-placed widget
    // counts as outside even when its parent has a layout.
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(&widget)) >= 0;
}

}  // namespace

namespace FormHelpers {

QColor ColorFromBgr(std::uint32_t bgr)
{
    // Red sits in the lowest byte: 0x102030 gives red 0x30, green 0x20 and blue 0x10.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

int Tag(const QWidget& widget)
{
    const QVariant tag = widget.property("Tag");
    // A widget without the property counts as Tag 0, which means it gets the default treatment in
    // the passes below.
    return tag.isValid() ? tag.toInt() : 0;
}

void SetFormColor(QWidget& form, std::uint32_t bgr)
{
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, ColorFromBgr(bgr));
    form.setPalette(palette);
    // A child widget does not paint its palette's window colour unless this is set.
    form.setAutoFillBackground(true);
}

void SetFormsColor(std::uint32_t bgr)
{
    for (QWidget* form : QApplication::topLevelWidgets()) {
        // Dialogs and windows with Tag 1 keep their own colour.
        if (qobject_cast<QDialog*>(form) || Tag(*form) == 1)
            continue;
        SetFormColor(*form, bgr);
    }
}

void FixFormButtons(QWidget& form)
{
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        // A nonzero Tag exempts a button from the pass.
        if (Tag(*button) != 0)
            continue;
        // A layout would overwrite a geometry set by hand, so here only the height is fixed and
        // the layout keeps the position.
        if (InLayout(*button)) {
            button->setFixedHeight(kButtonHeight);
            continue;
        }
        // Each call moves the button down by another 2 pixels, so a form must go through this once
        // only.
        button->setGeometry(button->x(), button->y() + 2, button->width(), kButtonHeight);
    }
}

void FixAllFormButtons()
{
    // Only windows that exist now are treated; the flag lets code that makes a form later see that
    // the pass has run.
    g_buttonsFixed = true;
    for (QWidget* form : QApplication::topLevelWidgets())
        FixFormButtons(*form);
}

bool FormButtonsFixed() { return g_buttonsFixed; }

void ApplyMainFont(QWidget& window, const std::string& name, int size, int style)
{
    QFont font = window.font();
    // An empty name selects the default font; size and style are then ignored, and bold, italic
    // and the like stay as the window had them.
    if (name.empty()) {
        font.setFamily(QStringLiteral("DejaVu Sans"));
        font.setPointSize(12);
    } else {
        font.setFamily(QString::fromStdString(name));
        // A size of zero or less keeps the window's present size.
        if (size > 0)
            font.setPointSize(size);
        // The style is a sum of bits: 1 bold, 2 italic, 4 underline, 8 strikeout, so 5 is bold and
        // underlined. A bit that is not set switches its attribute off.
        font.setBold((style & 1) != 0);
        font.setItalic((style & 2) != 0);
        font.setUnderline((style & 4) != 0);
        font.setStrikeOut((style & 8) != 0);
    }
    window.setFont(font);
}

QImage MakeTwoStateGlyph(const QImage& image, bool transparent, QColor transparentColor)
{
    if (image.isNull())
        return image;
    // The rows are read and written below as QRgba64 values, so both images must have this 64-bit
    // format.
    const QImage source = image.convertToFormat(QImage::Format_RGBA64);
    const int w = source.width();
    // The left half takes the unchanged picture, the right half the disabled look.
    QImage result(2 * w, source.height(), QImage::Format_RGBA64);
    const QRgba64 key = transparentColor.rgba64();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgba64*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgba64*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgba64 c = in[x];
            out[x] = c;
            // Alpha is left out of the comparison, and the three colours must match exactly; a
            // slightly different shade is greyed like the rest.
            const bool isKey = c.red() == key.red() && c.green() == key.green() && c.blue() == key.blue();
            if (transparent && !isKey) {
                unsigned g = (unsigned{c.red()} + c.green() + c.blue()) / 3;
                // The average is moved halfway to white: 13107 (20 per cent) gains 26214 and
                // becomes 39321 (60 per cent), while white stays white. Alpha is kept, so soft
                // edges survive.
                g += (65535u - g) / 2;
                c = QRgba64::fromRgba64(static_cast<quint16>(g), static_cast<quint16>(g), static_cast<quint16>(g), c.alpha());
            }
            out[w + x] = c;
        }
    }
    return result;
}

QIcon TwoStateIcon(const QImage& glyph)
{
    QIcon icon;
    if (glyph.isNull())
        return icon;
    // Expects the double-width layout of MakeTwoStateGlyph; a single picture would be cut in half.
    const int w = glyph.width() / 2;
    icon.addPixmap(QPixmap::fromImage(glyph.copy(0, 0, w, glyph.height())), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(glyph.copy(w, 0, w, glyph.height())), QIcon::Disabled);
    return icon;
}

void LoadButtonGlyphs(int targets, QWidget* root)
{
    if ((targets & kGlyphsHomeScreen) != 0) {
        const std::vector<QPixmap> areas = Pictures::LoadImageList("ImageList24x24");
        for (QWidget* home : FormsNamed("MenuDialog", root))
            for (QAbstractButton* button : home->findChildren<QAbstractButton*>()) {
                const int area = Tag(*button);
                const int cell = Pictures::Index24::ForArea(area);
                // Only buttons directly in the exercise area panel with a Tag from 1 to 14 and a
                // picture in the list are changed; others keep their icon.
                if (area < 1 || area > 14 || cell >= static_cast<int>(areas.size()) ||
                    button->parentWidget() == nullptr || button->parentWidget()->objectName() != "Panel_ExerciseArea")
                    continue;
                button->setIcon(TwoStateIcon(
                    MakeTwoStateGlyph(areas[static_cast<std::size_t>(cell)].toImage(), true, kGlyphBackground)));
            }
    }
    const std::vector<QPixmap> small = Pictures::LoadImageList("ImageList16x16");
    // Without the play picture the table is skipped; the home screen icons set above stay.
    if (Pictures::Index16::kPlay >= static_cast<int>(small.size()))
        return;
    const QPixmap& play = small[static_cast<std::size_t>(Pictures::Index16::kPlay)];
    for (const tGlyphForm& entry : PlayButtonForms()) {
        if ((targets & entry.flag) == 0)
            continue;
        // Forms or buttons that are not found are passed over, so this reaches only forms that
        // already exist.
        for (QWidget* form : FormsNamed(entry.form, root))
            for (const char* name : entry.buttons)
                if (auto* button = form->findChild<QAbstractButton*>(QString::fromLatin1(name)))
                    button->setIcon(QIcon(play.copy()));
    }
}

}  // namespace FormHelpers
