/*
 * Checks the rhythm setup page offscreen by loading a default setup record into a model, building
 * the page over that model and reading its buttons back. Data goes from record to model with Load,
 * from model to widgets with ShowModel, and from clicks through the model back to the record with
 * Store. Button pictures are compared by the extent of their dark pixels or as whole images. Setup
 * and model are declared before the page that works on them, so they are destroyed after it.
 */
#include "setup/ui/rhythmpageform.h"

#include <memory>

#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"
#include "setup/ui/rhythmpageglyphs.h"
#include "setup/ui/setupdialog_common.h"

namespace {

// The box around the dark pixels of a picture (empty when it has none).
QRect Ink(const QPixmap& picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The HSV value is the largest of red, green and blue, so all three must be below 100.
            // Uniting a null box with a 1x1 rectangle gives that rectangle, so the first hit
            // starts the box.
            if (c.alpha() > 128 && c.value() < 100)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

}  // namespace

TEST(RhythmPageWidget, ThreeEightDisablesTheWholeNoteAndTheStoreKeepsIt)
{
    auto setup = std::make_unique<tRhythmExSetupV6>(static_cast<tExerciseID>(4));
    setup->SetDefaults(false);
    RhythmPage::tRytmePageModel model;
    model.Load(*setup, false);
    tQtSetupDialogs dialogs;
    tRytmeOps page(model, dialogs);
    int edits = 0;
    // Hooked up before ShowModel, so the count of 2 below also fails if merely filling or showing
    // the page reports an edit.
    page.OnUserEdit = [&] { ++edits; };
    page.ShowModel();
    page.show();
    EXPECT_TRUE(page.ElementButton(1)->isEnabled());
    QTest::mouseClick(page.TimeSignatureButton(5), Qt::LeftButton);   // 3/8 on
    QTest::mouseClick(page.TimeSignatureButton(4), Qt::LeftButton);   // 4/4 off
    // A whole note lasts eight eighths and cannot fit a bar of three.
    EXPECT_FALSE(page.ElementButton(1)->isEnabled());
    EXPECT_FALSE(page.ElementButton(2)->isChecked());
    EXPECT_TRUE(page.ElementButton(23)->isEnabled());   // dotted quarter fills 3/8
    EXPECT_EQ(edits, 2);
    model.Store(*setup);
    // The preset number is the bit position: 3/8 is preset 5, 1 << 5 = 0x0020, and bit 4 (0x0010)
    // is gone with 4/4.
    EXPECT_EQ(RecordWord(setup->Record.data(), kRhTimeSignatures), 0x0020);
}

TEST(RhythmPageWidget, TheSongPageListsTheSetupsSongs)
{
    auto setup = std::make_unique<tRhythmExSetupV6>(static_cast<tExerciseID>(11));
    setup->SetDefaults(false);
    setup->QuestionSource = 0;
    setup->SongRefs.Add(tLessonSongReference(12, 1, 0, -1, -1));
    setup->SongRefs.Add(tLessonSongReference(34, 3, 1, 2, 5));
    RhythmPage::tRytmePageModel model;
    model.Load(*setup, false);
    tQtSetupDialogs dialogs;
    tRytmeOps page(model, dialogs);
    page.SetSongRefList(&setup->SongRefs);
    page.ShowModel();
    // isVisible needs the whole parent chain shown; without this the check for the hidden element
    // button would pass for the wrong reason.
    page.show();
    auto* view = page.findChild<QTreeWidget*>("SongListView");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(view->topLevelItem(1)->text(0), "#34");
    // The reference holds bars 2 and 5 counted from 0, so each is shown one higher.
    EXPECT_EQ(view->topLevelItem(1)->text(1), "3-6");   // bars counted from 1
    EXPECT_EQ(view->topLevelItem(1)->text(3), "2.");    // the evaluated voice's number
    EXPECT_FALSE(page.findChild<QWidget*>("ButtonAddMelody")->isEnabled());
    EXPECT_FALSE(page.ElementButton(3)->isVisible());   // the generated page is hidden
}

TEST(RhythmPageWidget, ButtonsShowTheirFiguresInTheMusicFont)
{
    ASSERT_TRUE(RhythmGlyphs::Available());
    const QSize size(58, 24);
    // Every figure lies inside its button.
    for (int e = 1; e <= RhythmPage::kElementCount; ++e) {
        const QRect ink = Ink(RhythmGlyphs::ElementPicture(e, size));
        EXPECT_FALSE(ink.isEmpty()) << e;
        // The rectangle covers x 0 to 57 and y 0 to 23, so ink further out in a larger picture
        // fails.
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(ink)) << e;
    }
    // Three beamed eighths are wider than one eighth; the quarter differs from its rest.
    EXPECT_GT(Ink(RhythmGlyphs::ElementPicture(32, size)).width(), 2 * Ink(RhythmGlyphs::ElementPicture(4, size)).width());
    EXPECT_NE(RhythmGlyphs::ElementPicture(3, size).toImage(), RhythmGlyphs::ElementPicture(9, size).toImage());
    // A time signature stacks its two numbers.
    const QRect metre = Ink(RhythmGlyphs::TimeSignaturePicture(4, QSize(40, 24)));
    // Row 12 is the middle of the 24, so the ink has to reach into both halves.
    EXPECT_LT(metre.top(), 12);
    EXPECT_GT(metre.bottom(), 12);
    EXPECT_TRUE(Ink(RhythmGlyphs::TimeSignaturePicture(0, QSize(40, 24))).isEmpty());

    auto setup = std::make_unique<tRhythmExSetupV6>(static_cast<tExerciseID>(4));
    setup->SetDefaults(false);
    RhythmPage::tRytmePageModel model;
    model.Load(*setup, false);
    tQtSetupDialogs dialogs;
    tRytmeOps page(model, dialogs);
    // ShowModel was not called here, so the icons must already be set by the constructor.
    EXPECT_FALSE(page.ElementButton(13)->icon().isNull());
    EXPECT_TRUE(page.ElementButton(13)->text().isEmpty());
    EXPECT_FALSE(page.TimeSignatureButton(11)->icon().isNull());
    // The page hands its metre pictures on, in preset order.
    EXPECT_TRUE(RhythmGlyphs::TimeSignatureGlyphs()[0].isNull());
    // Presets count from 1 and index the pictures directly, which leaves slot 0 null. Images of
    // different sizes never compare equal, so 40x24 must match the size the page code draws.
    for (int preset = 1; preset <= RhythmPage::kTimeSignaturePresetCount; ++preset)
        EXPECT_EQ(RhythmGlyphs::TimeSignatureGlyphs()[static_cast<std::size_t>(preset)],
                  RhythmGlyphs::TimeSignaturePicture(preset, QSize(40, 24)).toImage())
            << preset;
}
