/*
 * Tests the guitar widget in a real window: its height, the tones that hovering sends to the
 * instrument manager, and where the transposition text is drawn. tGuitarScene builds artwork,
 * window and widget together and takes pointer positions from the control's own geometry. Managers
 * are declared after the scene and so end first, which is why the tests detach them from the
 * guitar before leaving.
 */
#include "instruments/ui/guitar.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "instruments/editmanager.h"
#include "instruments/tests/recording_manager.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"

namespace {

struct tGuitarScene {
    // Declared before window so that it is destroyed after it; the widget, a child of window, is
    // given pointers to these images.
    std::unique_ptr<InstrumentArt::tCommonImageSets> sets = InstrumentArt::BuildCommonImageSets();
    QWidget window;
    tGuitarWidget* guitar = nullptr;

    explicit tGuitarScene(bool leftHanded = false)
    {
        window.resize(640, 140);
        guitar = new tGuitarWidget(&window);
        guitar->SetBackground(&sets->BackgroundImage);
        guitar->SetFrames(&sets->GuitarImages);
        guitar->SetToneImages(&sets->ToneImages);
        // Options are a bit set indexed by the enum, so the flag is shifted in and the others
        // stay.
        if (leftHanded)
            Guitar().SetOptions(Guitar().Options() | (1u << gtLeftHanded));
        guitar->setGeometry(10, 10, 600, 100);
        window.show();
    }
    tCXGuitarControl& Guitar() const { return guitar->Guitar(); }
    QPoint Centre(int fret, int string) const
    {
        const tRect r = Guitar().PositionRect(fret, string);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
};

// Pixels that differ between two pictures of one size inside columns x0..x1.
int DifferingPixels(const QImage& a, const QImage& b, int x0, int x1)
{
    // Column x1 itself is excluded, so two neighbouring ranges can share a bound without counting
    // a column twice.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, a.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

}  // namespace

TEST(GuitarWidget, HeightFollowsTheStrings)
{
    tGuitarScene scene;
    // The height of 100 given by the scene does not last: the widget takes fretboard plus frame
    // instead.
    EXPECT_EQ(scene.guitar->height(), scene.Guitar().FretBoardHeight() + scene.sets->GuitarImages.GetFullHeight());
}

TEST(GuitarWidget, HoveringAPositionSendsTheToneWithItsString)
{
    tGuitarScene scene;
    tRecordingManager manager;
    scene.Guitar().SetInstrumentManager(&manager);
    // Drops whatever attaching sent, leaving only the codes of the hover.
    manager.Log.clear();
    QTest::mouseMove(scene.guitar, scene.Centre(3, 2));
    ASSERT_EQ(manager.Codes(), (std::vector<std::uint8_t>{imToneCreated, imToneChanged}));
    const tCXNoteEx* tone = manager.Log[1].note;
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->GetStringIndex(), 2);
    // Centre() takes fret then string, but PitchAtPosition() takes string then fret; both calls
    // mean string 2, fret 3.
    EXPECT_EQ(tone->GetPitch(), scene.Guitar().PitchAtPosition(2, 3));
    manager.Log.clear();
    QTest::mouseMove(scene.guitar, scene.Centre(5, 4));
    ASSERT_FALSE(manager.Log.empty());
    EXPECT_EQ(manager.Log.back().code, imToneChanged);
    EXPECT_EQ(manager.Log.back().note->GetStringIndex(), 4);
    scene.Guitar().SetInstrumentManager(nullptr);
}

TEST(GuitarWidget, ShiftTextStandsRightOfTheNut)
{
    LangTexts::ScopedLangTexts texts;
    SetLangText(3714, "%d octaves higher");
    for (const bool left : {false, true}) {
        tGuitarScene scene(left);
        const QImage plain = scene.guitar->grab().toImage();
        tCXDragToneManager manager;
        scene.Guitar().SetInstrumentManager(&manager);
        manager.SetPitchRange(40, 70);
        // 24 semitones are two octaves.
        ASSERT_EQ(scene.Guitar().Transpose(), 24);
        const QImage shifted = scene.guitar->grab().toImage();
        const tRect nut = scene.Guitar().Frets().Item(0)->Rect;
        // The text must show in the 18 columns from nut.Right + 2, and nothing left of them may
        // change, whichever hand the guitar is for.
        EXPECT_GT(DifferingPixels(plain, shifted, nut.Right + 2, nut.Right + 20), 10) << left;
        EXPECT_EQ(DifferingPixels(plain, shifted, 0, nut.Right + 2), 0) << left;
        scene.Guitar().SetInstrumentManager(nullptr);
    }
}
