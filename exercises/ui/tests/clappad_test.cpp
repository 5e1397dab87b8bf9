/*
 * Sends made-up key and mouse events straight to the clap pad and checks what comes out: tap downs
 * and ups in the harness's clap manager, Tab requests in its common form, and the painted pixels.
 * The fixture makes a kernel and sets an exercise that takes claps, because the pad passes taps on
 * only while such an exercise is current. Pictures are flat colours, so one pixel tells which lamp
 * is lit.
 */
#include "exercises/ui/clappad.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "exercises/kernel.h"
#include "exercises/tests/harness.h"
#include "instruments/ui/tests/offscreen_app.h"

namespace {

// Three flat pictures whose colours tell them apart, and a background.
std::vector<QPixmap> ColouredPictures()
{
    std::vector<QPixmap> pictures;
    // The order matters: red and green are the two lamps, blue the idle picture.
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        QPixmap picture(36, 36);
        picture.fill(colour);
        pictures.push_back(picture);
    }
    return pictures;
}

QPixmap Background()
{
    QPixmap picture(100, 50);
    picture.fill(Qt::yellow);
    QPainter painter(&picture);
    // The pad sits at x 8 of the form, so its column 1 lies over background column 9, which is
    // yellow. Drawing the background from its own left edge would show black there.
    painter.fillRect(0, 0, 8, 50, Qt::black);   // left of the pad: never on it
    return picture;
}

class ClapPadTest : public ::testing::Test {
protected:
    ClapPadTest() : kernel(DefaultKernelParts()), pad(&form)
    {
        pad.SetPictures(ColouredPictures());
        pad.SetBackground(Background());
        // The fake common form just records the request, so the tests can compare its arguments.
        pad.SetTabHandler([this](int kind, bool forward, int start) {
            harness.view.common.CycleAnswerInput(kind, forward, start);
        });
        form.resize(200, 60);
        // The form is shown and activated and the pending events are run before setFocus, since a
        // widget gets the keyboard focus only in an active window.
        form.show();
        form.activateWindow();
        QApplication::processEvents();
        pad.setFocus();
        // Exercise 4 takes claps. The tests switch to 6 for one that does not.
        kernel.SetCurrentExercise(4);
    }

    void Space(QEvent::Type type, bool autoRepeat)
    {
        // The autoRepeat flag is all that tells the events of a held key from a real press or
        // release.
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ", autoRepeat);
        QApplication::sendEvent(&pad, &event);
    }
    void Click(Qt::MouseButton button)
    {
        const QPointF at(10, 10);
        // The fifth argument is the set of buttons down after the event: the button itself for the
        // press, none for the release.
        QMouseEvent press(QEvent::MouseButtonPress, at, pad.mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(&pad, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, pad.mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&pad, &release);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&pad, &event);
    }
    QColor PictureColour() { return pad.grab().toImage().pixelColor(20, 20); }

    ExerciseHarness harness;
    tTalKernel kernel;
    QWidget form;
    // The pad is a child of the form and also a member. Declared after the form, it is destroyed
    // first and leaves its parent, so the form does not delete it a second time.
    tClapControl pad;
};

TEST_F(ClapPadTest, AHeldSpaceTapsOnceAndItsRealReleaseEndsTheTap)
{
    Space(QEvent::KeyPress, false);
    // A held key arrives as pairs of release and press marked as repeats. Neither may reach the
    // clap manager, so there is still one down and no up after three pairs.
    for (int i = 0; i < 3; ++i) {
        Space(QEvent::KeyRelease, true);
        Space(QEvent::KeyPress, true);
    }
    EXPECT_EQ(harness.view.clapManager.downs, std::vector<int>{0});
    EXPECT_TRUE(harness.view.clapManager.ups.empty());
    Space(QEvent::KeyRelease, false);
    EXPECT_EQ(harness.view.clapManager.ups, std::vector<int>{0});
    // The next press taps again.
    Space(QEvent::KeyPress, false);
    EXPECT_EQ(harness.view.clapManager.downs.size(), 2u);
}

TEST_F(ClapPadTest, NothingTapsWhileAnExerciseWithoutClapsIsCurrent)
{
    // The press falls under exercise 6 and is dropped. The pad must remember that no tap began, or
    // the release after the return to exercise 4 would report an up without a down.
    kernel.SetCurrentExercise(6);
    Space(QEvent::KeyPress, false);
    Click(Qt::LeftButton);
    Click(Qt::RightButton);
    kernel.SetCurrentExercise(4);
    Space(QEvent::KeyRelease, false);   // the space pressed before never was a tap
    EXPECT_TRUE(harness.view.clapManager.downs.empty());
    EXPECT_TRUE(harness.view.clapManager.ups.empty());
    Click(Qt::RightButton);
    EXPECT_EQ(harness.view.clapManager.downs.size(), 1u) << "any button taps";
    EXPECT_EQ(harness.view.clapManager.ups.size(), 1u);
}

TEST_F(ClapPadTest, TapsAlternateTheLampsWithTheIdlePictureBetween)
{
    const QColor lamp0(Qt::red), lamp1(Qt::green), idle(Qt::blue);
    EXPECT_EQ(PictureColour(), idle);
    std::vector<QColor> during;
    // Each start of the animation takes the other lamp: tap 0 red, tap 1 green, tap 2 red again.
    for (int tap = 0; tap < 3; ++tap) {
        pad.SetAnimation(true);
        during.push_back(PictureColour());
        pad.SetAnimation(false);
        EXPECT_EQ(PictureColour(), idle) << tap;
    }
    EXPECT_EQ(during, (std::vector<QColor>{lamp0, lamp1, lamp0}));
    // The background shows its part behind the pad, not its left edge.
    EXPECT_EQ(pad.grab().toImage().pixelColor(1, 40), QColor(Qt::yellow));
}

TEST_F(ClapPadTest, TabAndShiftTabCycleTheAnswerInputs)
{
    Key(Qt::Key_Tab, Qt::NoModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    using Cycle = FakeCommonForm::Cycle;
    // A record holds the kind, the direction and the start; Tab goes forward and Shift+Tab back,
    // both with kind 0 and start -1.
    EXPECT_EQ(harness.view.common.cycles, (std::vector<Cycle>{{0, true, -1}, {0, false, -1}}));
    EXPECT_TRUE(pad.hasFocus()) << "the handler, not Qt, moves the focus";
}

TEST_F(ClapPadTest, BoundsAndFocusFrame)
{
    EXPECT_EQ(pad.geometry(), QRect(8, 2, 40, 42));
    EXPECT_EQ(pad.focusPolicy(), Qt::StrongFocus);
    ASSERT_TRUE(pad.hasFocus());
    const QImage focused = pad.grab().toImage();
    // Nothing but the focus changes between the two grabs, so a difference in the images comes
    // from the frame.
    form.setFocus();
    ASSERT_FALSE(pad.hasFocus());
    const QImage unfocused = pad.grab().toImage();
    EXPECT_NE(focused, unfocused) << "the focus frame is drawn only with the focus";
    // Runs only when the variable names a folder; it saves pictures to look at and checks nothing.
    if (const char* dir = std::getenv("CX_SHOT_DIR")) {
        // The program's own pictures, as the main window shows the pad.
        tClapControl shown(&form);
        shown.show();
        const QString folder(dir);
        shown.grab().save(folder + "/clappad-idle.png");
        shown.SetAnimation(true);
        shown.grab().save(folder + "/clappad-lamp0.png");
        shown.SetAnimation(false);
        shown.SetAnimation(true);
        shown.grab().save(folder + "/clappad-lamp1.png");
        shown.SetAnimation(false);
        shown.setFocus();
        shown.grab().save(folder + "/clappad-focused.png");
    }
}

}  // namespace
