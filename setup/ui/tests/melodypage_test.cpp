/*
 * Checks that the custom scale button carries a small keyboard picture with the scale's notes
 * marked. Pictures made directly from short scales are sampled at fixed pixels first; then a setup
 * is loaded into a model, a page is built on it, and the button's icon is sampled after ShowModel.
 * Where rhythm glyphs are available, one rhythm button's icon is compared with the matching
 * element picture.
 */
#include "setup/ui/melodypageform.h"

#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"
#include "setup/ui/rhythmpageglyphs.h"
#include "setup/ui/setupdialog_common.h"

namespace {

tChordItem Scale(std::initializer_list<int> pitches)
{
    tChordItem scale;
    // count is both the next free slot and the final length, so an empty list gives a scale
    // without notes.
    for (int p : pitches)
        scale.tones[scale.count++].pitch = static_cast<std::int8_t>(p);
    return scale;
}

}  // namespace

TEST(MelodyPageWidget, TheCustomScaleButtonShowsTheScaleOnTheKeyboard)
{
    const QColor lime(0, 255, 0);
    const QImage empty = tMelodyOps::CustomScalePicture(Scale({}), Qt::gray).toImage();
    const QImage major = tMelodyOps::CustomScalePicture(Scale({60, 62, 64, 65, 67, 69, 71}), Qt::gray).toImage();
    ASSERT_EQ(major.size(), QSize(81, 21));
    EXPECT_EQ(major.pixelColor(7, 15), lime);     // C, a white key
    EXPECT_EQ(major.pixelColor(63, 15), lime);    // A
    EXPECT_NE(empty.pixelColor(7, 15), lime);
    EXPECT_EQ(empty.pixelColor(40, 20), QColor(Qt::gray));   // below the keys: the page's colour
    const QImage sharp = tMelodyOps::CustomScalePicture(Scale({61}), Qt::gray).toImage();
    EXPECT_EQ(sharp.pixelColor(12, 7), lime);     // C sharp, on the black key

    // The page shows the setup's own scale on the button.
    auto setup = std::make_unique<tMelodyExSetupV6>(static_cast<tExerciseID>(9));
    setup->SetDefaults(false);
    setup->Scale = Scale({60, 62, 64});
    setup->ScaleSource = 2;
    tToneDataV6 toneData;
    MelodyPage::tMelodyPageModel model;
    model.Load(*setup, 1, toneData, true);
    tQtSetupDialogs dialogs;
    tMelodyOps page(model, dialogs);
    page.ShowModel();
    auto* button = page.findChild<QPushButton*>("btnCustomScale");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    const QImage shown = button->icon().pixmap(QSize(81, 21)).toImage();
    EXPECT_EQ(shown.pixelColor(7, 15), lime);
    // C and A, five white keys apart, are sampled at x 7 and 63, about 11 pixels a key. F is three
    // keys above C, so it lies near x 40.
    EXPECT_NE(shown.pixelColor(37 + 3, 15), lime);   // F is not in the scale

    // The rhythm buttons carry the rhythm page's pictures.
    if (RhythmGlyphs::Available()) {
        auto* quarter = page.findChild<QToolButton*>("SpeedButton3");
        ASSERT_NE(quarter, nullptr);
        EXPECT_TRUE(quarter->text().isEmpty());
        EXPECT_EQ(quarter->icon().pixmap(QSize(50, 24)).toImage(),
                  RhythmGlyphs::ElementPicture(3, QSize(50, 24)).toImage());
    }
}
