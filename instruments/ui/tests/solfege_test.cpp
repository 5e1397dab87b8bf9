/*
 * Runs a tSolfegeWidget over an edit voice list and a recording manager, and checks the widgets
 * that stand for the keyboard's buttons. Changes are made on the tCXSolfegeKeyboard and read back
 * from the widgets, while keys sent to a widget are read back from the manager's log or the tab
 * handler. Each test builds its own tSolfegeScene, so no log or octave setting carries over.
 */
#include "instruments/ui/solfege.h"

#include <QTest>
#include <gtest/gtest.h>

#include "instruments/tests/recording_manager.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/editvoice.h"
#include "music/voicelists.h"

namespace {

// Members are destroyed in reverse order, so the window and the widgets in it go before the
// manager, the list and the image sets they point to. Keep window declared after those.
struct tSolfegeScene {
    std::unique_ptr<InstrumentArt::tCommonImageSets> sets = InstrumentArt::BuildCommonImageSets();
    tCXVoiceListEdit list{true, 0, false};
    tCXEditVoice* voice = nullptr;
    tRecordingManager manager;
    QWidget window;
    tSolfegeWidget* keys = nullptr;

    tSolfegeScene()
    {
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        voice = owned.get();
        list.Add(std::move(owned));
        (void)list.SetCurrentVoice(voice);
        manager.VoiceList = &list;
        window.resize(260, 120);
        keys = new tSolfegeWidget(&window);
        keys->SetFrames(&sets->ButtonImages);
        keys->SetBackground(&sets->BackgroundImage);
        keys->SetBackgroundInterior(&sets->CXButtonBackground);
        keys->setGeometry(10, 10, 224, 88);
        Keys().SetInstrumentManager(&manager);
        Keys().UpdateButtons();
        window.show();
    }
    // Runs before any member is destroyed, so the keyboard lets go of the manager while it still
    // exists.
    ~tSolfegeScene() { Keys().SetInstrumentManager(nullptr); }
    tCXSolfegeKeyboard& Keys() const { return keys->Keyboard(); }
};

}  // namespace

TEST(SolfegeWidget, ButtonsLiveOnTheParentAtTheirPlaces)
{
    tSolfegeScene scene;
    ASSERT_EQ(scene.Keys().Count(), 12);
    tSolfegeButtonWidget* d = scene.keys->ButtonWidget(2);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->parentWidget(), &scene.window);
    EXPECT_EQ(d->geometry(), QRect(scene.Keys().GetButton(2)->Left(), scene.Keys().GetButton(2)->Top(), 19, 20));
    EXPECT_FALSE(d->text().isEmpty());
    scene.keys->move(30, 10);
    EXPECT_EQ(d->x(), scene.Keys().GetButton(2)->Left());
    // The sum is 70: the widget's new x of 30 plus the button's 40 inside it. The button widget is
    // a child of the window, so it does not move along by itself.
    EXPECT_EQ(scene.Keys().GetButton(2)->Left(), 30 + 10 + 30);
}

TEST(SolfegeWidget, OneOctaveAfterTwoDropsTheSecondOctavesWidgets)
{
    tSolfegeScene scene;
    scene.Keys().SetTwoOctaves(true);
    const int two = scene.Keys().Count();
    ASSERT_GT(two, 12);
    ASSERT_NE(scene.keys->ButtonWidget(two - 1), nullptr);
    // The widgets of the dropped buttons let go of them before they are freed.
    scene.Keys().SetTwoOctaves(false);
    EXPECT_EQ(scene.Keys().Count(), 12);
    EXPECT_EQ(scene.keys->ButtonWidget(12), nullptr);
    EXPECT_EQ(&scene.keys->ButtonWidget(11)->Button(), scene.Keys().GetButton(11));
}

TEST(SolfegeWidget, SpaceSendsPressThenRelease)
{
    tSolfegeScene scene;
    tSolfegeButtonWidget* button = scene.keys->ButtonWidget(5);
    button->setFocus();
    // Drops whatever was logged while the scene was built and the focus set, so the checks below
    // depend on the key events alone.
    scene.manager.Log.clear();
    QTest::keyPress(button, Qt::Key_Space);
    ASSERT_FALSE(scene.manager.Log.empty());
    EXPECT_EQ(scene.manager.Log.back().code, imPress);
    EXPECT_EQ(scene.manager.Log.back().note->GetPitch(), scene.Keys().BasePitch() + 5);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(scene.manager.Log.back().code, imRelease);
}

TEST(SolfegeWidget, TabReachesTheTabHandler)
{
    tSolfegeScene scene;
    std::vector<std::tuple<int, bool, int>> calls;
    scene.Keys().TabHandler = [&](std::uint8_t kind, bool forward, int start) { calls.emplace_back(kind, forward, start); };
    tSolfegeButtonWidget* button = scene.keys->ButtonWidget(4);
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Tab);
    // Qt reports Shift+Tab as Key_Backtab, which must arrive as forward == false with the same
    // start button 4.
    QTest::keyPress(button, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_tuple(15, true, 4));
    EXPECT_EQ(calls[1], std::make_tuple(15, false, 4));
}

TEST(SolfegeWidget, SecondRelationShowsAnOutline)
{
    tSolfegeScene scene;
    const int base = scene.Keys().BasePitch();
    // Two notes of one pitch give a single button two relations at once; the outline has to carry
    // the second, here the wrong one.
    for (const tQuestionRelation r : {qrCorrect, qrWrong}) {
        auto note = std::make_unique<tCXNoteEx>(base + 4, atNoAccidental, -1, 7);
        note->Relation = r;
        scene.voice->AddNote(std::move(note));
    }
    scene.Keys().RefreshMarks();
    tSolfegeButtonWidget* e = scene.keys->ButtonWidget(4);
    EXPECT_TRUE(e->Frame().isVisible());
    EXPECT_TRUE(e->Outline().isVisible());
    EXPECT_FALSE(scene.keys->ButtonWidget(3)->Outline().isVisible());
    // geometry() is relative to the parent, so the picture is taken of the window rather than of
    // the button.
    const QImage shot = scene.window.grab().toImage();
    const QRect frame = e->Outline().geometry();
    const QColor edge = shot.pixelColor(frame.center().x(), frame.top() + 1);
    EXPECT_GT(edge.red(), 150);   // the wrong answer's red
    EXPECT_LT(edge.green(), 60);
}
