/*
 * Checks the form helpers on small widgets built for each test. Glyphs are compared pixel by
 * pixel; button sizes, colours and fonts are read back from widgets that are never shown. The
 * picture loading test builds two forms with the object names the loader looks for, first pairs
 * flags with the wrong form, then with the right one, and looks at the icons after each step.
 */
#include "exercises/ui/formhelpers.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(FormHelpers, TwoStateGlyph)
{
    const QColor key(0xE9, 0xE9, 0xE9);
    // Sixteen bits a channel let the grey be compared exactly; eight would round the value away.
    QImage image(2, 1, QImage::Format_RGBA64);
    image.setPixelColor(0, 0, key);
    image.setPixelColor(1, 0, QColor::fromRgba64(0x6200, 0x7300, 0x8E00, 0xFFFF));

    const QImage glyph = FormHelpers::MakeTwoStateGlyph(image, true, key);
    // Source column x appears at x and again at x + 2, so columns 1 and 3 show the same pixel in
    // its normal and its disabled look.
    ASSERT_EQ(glyph.width(), 4);
    // The transparent pixel stays in both halves.
    EXPECT_EQ(glyph.pixelColor(0, 0), key);
    EXPECT_EQ(glyph.pixelColor(2, 0), key);
    // (0x6200 + 0x7300 + 0x8E00) / 3 = 0x7655, halfway to white: 0xBB2A.
    const QRgba64 grey = glyph.pixelColor(3, 0).rgba64();
    EXPECT_EQ(grey.red(), 0xBB2A);
    EXPECT_EQ(grey.green(), 0xBB2A);
    EXPECT_EQ(grey.blue(), 0xBB2A);
    // The left half keeps the original colour; only the right one turns grey.
    EXPECT_EQ(glyph.pixelColor(1, 0).rgba64().blue(), 0x8E00);

    const QImage plain = FormHelpers::MakeTwoStateGlyph(image, false, key);
    // Without a transparent colour no grey is made, and the right half repeats the left.
    EXPECT_EQ(plain.copy(0, 0, 2, 1), plain.copy(2, 0, 2, 1));
    EXPECT_TRUE(FormHelpers::MakeTwoStateGlyph(QImage(), true, key).isNull());
}

TEST(FormHelpers, FixFormButtonsTwiceMovesTagZeroButtonsFourPixels)
{
    QWidget form;
    form.resize(300, 200);
    auto* fixed = new QPushButton("a", &form);
    fixed->setGeometry(10, 50, 80, 30);
    auto* tagged = new QPushButton("b", &form);
    tagged->setGeometry(10, 100, 80, 30);
    tagged->setProperty("Tag", 2);
    auto* box = new QWidget(&form);
    auto* layout = new QVBoxLayout(box);
    auto* laidOut = new QPushButton("c", box);
    layout->addWidget(laidOut);

    // The move is relative and adds up with each call: the top goes from 50 to 52 to 54, while the
    // height is simply 21 both times.
    FormHelpers::FixFormButtons(form);
    FormHelpers::FixFormButtons(form);
    EXPECT_EQ(fixed->geometry(), QRect(10, 54, 80, 21));
    EXPECT_EQ(tagged->geometry(), QRect(10, 100, 80, 30));
    // A layout would override a height set by geometry, so the button gets 21 as both its minimum
    // and its maximum.
    EXPECT_EQ(laidOut->minimumHeight(), 21);
    EXPECT_EQ(laidOut->maximumHeight(), 21);
}

TEST(FormHelpers, SetFormsColorSkipsDialogsAndTagOne)
{
    QWidget plain;
    QWidget tagged;
    tagged.setProperty("Tag", 1);
    QDialog dialog;
    // Read before the call, so the check holds whatever colour the platform's palette starts with.
    const QColor before = tagged.palette().color(QPalette::Window);
    // Blue comes first: 0x8E7362 is blue 8E, green 73 and red 62, which QColor takes in the
    // opposite order. The widgets are not shown, yet the call must reach them.
    FormHelpers::SetFormsColor(0x8E7362);
    EXPECT_EQ(plain.palette().color(QPalette::Window), QColor(0x62, 0x73, 0x8E));
    EXPECT_EQ(tagged.palette().color(QPalette::Window), before);
    EXPECT_NE(dialog.palette().color(QPalette::Window), QColor(0x62, 0x73, 0x8E));
}

TEST(FormHelpers, AnEmptyFontNameGivesTheDefaultFontAndKeepsTheStyle)
{
    QWidget window;
    QFont font = window.font();
    font.setBold(true);
    window.setFont(font);
    // With an empty name the size 0 and style 0 passed here are not used: the size becomes 12 and
    // the window stays bold.
    FormHelpers::ApplyMainFont(window, "", 0, 0);
    EXPECT_EQ(window.font().family(), "DejaVu Sans");
    EXPECT_EQ(window.font().pointSize(), 12);
    EXPECT_TRUE(window.font().bold());
}

}  // namespace

namespace {

// The parent owns the button, so the tests need not delete it. Name and Tag are what the loader
// can tell the buttons apart by.
QToolButton* AddButton(QWidget* parent, const char* name, int tag)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setProperty("Tag", tag);
    return button;
}

TEST(FormHelpers, LoadButtonGlyphsGivesEachNamedFormItsPictures)
{
    QWidget home;
    home.setObjectName("MenuDialog");
    auto* panel = new QWidget(&home);
    panel->setObjectName("Panel_ExerciseArea");
    std::vector<QToolButton*> areas;
    // All fourteen share one object name, so only the Tag says which area a button stands for.
    for (int area = 1; area <= 14; ++area)
        areas.push_back(AddButton(panel, "SpeedButtonArea", area));
    // It has a valid area Tag but lies outside the panel, so it must stay without a picture.
    QToolButton* outside = AddButton(&home, "SpeedButton_Other", 3);
    QDialog settings;
    settings.setObjectName("tProgramSettings");
    QToolButton* piano = AddButton(&settings, "SpeedButton_PianoPlay", 0);
    QToolButton* wave = AddButton(&settings, "SpeedButton_RhythmWavePlay", 0);

    // Each flag stands for its forms alone.
    FormHelpers::LoadButtonGlyphs(FormHelpers::kGlyphsHomeScreen, &home);
    FormHelpers::LoadButtonGlyphs(FormHelpers::kGlyphsHomeScreen, &settings);
    // The flags fit the settings form and the tuner but the root is the home screen, and the call
    // before it had the opposite mismatch. Neither may give the play buttons a picture.
    FormHelpers::LoadButtonGlyphs(FormHelpers::kGlyphsProgramSettings | FormHelpers::kGlyphsCustomTuner, &home);
    EXPECT_TRUE(piano->icon().isNull());
    EXPECT_TRUE(outside->icon().isNull());
    for (QToolButton* button : areas) {
        ASSERT_FALSE(button->icon().isNull()) << FormHelpers::Tag(*button);
        // The disabled look is the picture in light grey.
        const QImage normal = button->icon().pixmap(24, 24, QIcon::Normal).toImage();
        const QImage disabled = button->icon().pixmap(24, 24, QIcon::Disabled).toImage();
        ASSERT_EQ(normal.size(), disabled.size());
        // Grey alone is not enough: a picture that is grey already would pass with its normal look
        // in both states, so at least one pixel must also differ.
        bool grey = true, differs = false;
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x) {
                // Nearly clear pixels lose their colour to premultiplied rounding.
                const QColor d = disabled.pixelColor(x, y);
                if (d.alpha() < 128)
                    continue;
                // Halfway to white, even black becomes (0 + 255) / 2 = 127, so no disabled pixel
                // may be darker than that.
                grey = grey && d.red() == d.green() && d.green() == d.blue() && d.red() >= 127;
                differs = differs || d != normal.pixelColor(x, y);
            }
        EXPECT_TRUE(grey && differs) << FormHelpers::Tag(*button);
    }
    // Different cache keys show that the two buttons do not share one icon.
    EXPECT_NE(areas[0]->icon().cacheKey(), areas[1]->icon().cacheKey());

    // Now the flag and the form match, and both play buttons get their pictures although this form
    // is a dialog.
    FormHelpers::LoadButtonGlyphs(FormHelpers::kGlyphsProgramSettings, &settings);
    EXPECT_FALSE(piano->icon().isNull());
    EXPECT_FALSE(wave->icon().isNull());
}

}  // namespace
