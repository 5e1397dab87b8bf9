/*
 * Drives TzqSkinButton with synthetic events and checks its state, its callbacks and what it
 * paints. Strip gives each slice its own colour, so the one pixel that Shown samples tells which
 * slice was painted; FrameOffset gives the same answer as the slice's index times 100. Mouse and
 * Leave send events straight to the widget, so the order of the calls in a test is the whole
 * gesture. The later tests watch key routing through a subclass and scan grabbed pixels to find
 * where a caption was drawn.
 */
#include "instruments/ui/skinbutton.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"

namespace {

class SkinButtonWidget : public ::testing::Test {};

// A strip of `frames` slices, each 100 x 40 and filled with its own colour.
const QColor kSlice[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::darkMagenta, Qt::darkGray};

// frames may be at most 7, the number of colours in kSlice, which is indexed without a check.
QImage Strip(int frames)
{
    QImage image(100 * frames, 40, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < frames; ++i)
        p.fillRect(i * 100, 0, 100, 40, kSlice[i]);
    return image;
}

// grab() paints the widget at once, so the button need not be shown first. The default point lies
// inside a single slice, near its bottom centre.
QColor Shown(TzqSkinButton& button, QPoint at = {50, 35})
{
    return button.grab().toImage().pixelColor(at);
}

void Mouse(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    // A release no longer counts its own button as held, while a press and a move do. A plain move
    // in these tests therefore reports the left button as held even when no press came before it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

void Leave(QWidget& w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&w, &event);
}

}  // namespace

TEST_F(SkinButtonWidget, WithoutSourceIsEightyByThirtyAndWhite)
{
    TzqSkinButton button;
    EXPECT_EQ(button.size(), QSize(80, 30));
    EXPECT_EQ(Shown(button, {40, 15}), QColor(Qt::white));
    EXPECT_EQ(Shown(button, {79, 29}), QColor(Qt::white));
}

TEST_F(SkinButtonWidget, StandardStripShowsTheSliceOfTheState)
{
    TzqSkinButton button;
    button.SetPicture(Strip(4));
    EXPECT_EQ(button.size(), QSize(100, 40));
    EXPECT_EQ(Shown(button), QColor(kSlice[0]));
    Mouse(button, QEvent::MouseMove, {50, 20});
    EXPECT_EQ(Shown(button), QColor(kSlice[2])) << "over";
    Mouse(button, QEvent::MouseButtonPress, {50, 20});
    // The slices run up, down, over, disabled, so the down slice has index 1 and starts at 1 * 100
    // = 100.
    EXPECT_EQ(button.FrameOffset(), 100);
    EXPECT_EQ(Shown(button), QColor(kSlice[1])) << "down";
    button.setEnabled(false);
    EXPECT_EQ(Shown(button), QColor(kSlice[3])) << "disabled";
}

TEST_F(SkinButtonWidget, ToggleStripFollowsChecked)
{
    TzqSkinButton button;
    button.SetSwitchMode(TzqSwitchMode::smToggle);
    // Toggle mode divides the strip by seven: 700 / 7 gives the width of 100.
    button.SetPicture(Strip(7));
    EXPECT_EQ(button.width(), 100);
    EXPECT_EQ(Shown(button), QColor(kSlice[1])) << "unchecked, up";
    Mouse(button, QEvent::MouseButtonPress, {50, 20});
    Mouse(button, QEvent::MouseButtonRelease, {50, 20});
    EXPECT_TRUE(button.Checked());
    EXPECT_EQ(Shown(button), QColor(kSlice[0])) << "checked, up";
}

TEST_F(SkinButtonWidget, ToggleReleasedOffTheButtonChangesNothing)
{
    TzqSkinButton button;
    button.SetSwitchMode(TzqSwitchMode::smToggle);
    button.SetPicture(Strip(7));
    QAction action;
    action.setCheckable(true);
    button.SetAction(&action);
    int changes = 0;
    button.OnChange = [&](TzqSkinButton&) { ++changes; };

    Mouse(button, QEvent::MouseButtonPress, {50, 20});
    // x = 150 lies beyond the 100 pixel wide button, so the press ends outside it and neither the
    // button, the action nor OnChange may react.
    Mouse(button, QEvent::MouseMove, {150, 20});
    Mouse(button, QEvent::MouseButtonRelease, {150, 20});
    EXPECT_FALSE(button.Checked());
    EXPECT_FALSE(action.isChecked());
    EXPECT_EQ(changes, 0);

    Mouse(button, QEvent::MouseButtonPress, {50, 20});
    Mouse(button, QEvent::MouseButtonRelease, {50, 20});
    EXPECT_TRUE(button.Checked());
    EXPECT_TRUE(action.isChecked());
    EXPECT_EQ(changes, 1);
    action.setChecked(false);
    EXPECT_FALSE(button.Checked()) << "linked action state reaches the button";
}

TEST_F(SkinButtonWidget, PressLeaveReturnShowsDownAgain)
{
    TzqSkinButton button;
    button.SetPicture(Strip(4));
    int enters = 0;
    button.OnMouseEnter = [&](TzqSkinButton&) { ++enters; };
    Mouse(button, QEvent::MouseButtonPress, {50, 20});
    Leave(button);
    // The press is still pending, yet with the pointer gone the up slice shows; coming back must
    // restore the down slice 1, not the over slice 2.
    EXPECT_EQ(Shown(button), QColor(kSlice[0]));
    Mouse(button, QEvent::MouseMove, {50, 20});
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(Shown(button), QColor(kSlice[1]));
}

TEST_F(SkinButtonWidget, TransparentPixelNeitherPressesNorUsesTheOverColour)
{
    QImage strip = Strip(4);
    {
        // The inner block ends the painter before the strip is handed to the button, so no painter
        // is still active on the image.
        QPainter p(&strip);
        p.fillRect(0, 0, 10, 10, QColor(0xFF, 0x00, 0xFF));   // a clear corner in the up frame
    }
    TzqSkinButton button;
    button.SetImage(strip);
    button.SetTransparentColor(0xFF00FF);
    button.SetCaption("Go");
    button.CaptionColors().SetUp(0x000000);
    button.CaptionColors().SetOver(0x00FF00);
    Mouse(button, QEvent::MouseMove, {5, 5});
    EXPECT_TRUE(button.Logic().TransparentHit());
    // The pointer is over the widget but on a clear pixel, so the up slice at 0 stays instead of
    // the over slice at 2 * 100 = 200, and the caption keeps the up colour.
    EXPECT_EQ(button.FrameOffset(), 0);
    EXPECT_EQ(SkinButton::CaptionColor(button.CaptionColors(), button.State(), true), 0u);
    Mouse(button, QEvent::MouseButtonPress, {5, 5});
    EXPECT_NE(button.State(), TzqButtonState::bsDown);
    EXPECT_FALSE(button.hasFocus());
    Mouse(button, QEvent::MouseButtonRelease, {5, 5});
    Mouse(button, QEvent::MouseMove, {50, 20});
    EXPECT_FALSE(button.Logic().TransparentHit());
    EXPECT_EQ(button.FrameOffset(), 200);
}

TEST_F(SkinButtonWidget, ClickRunsTheActionOrOnClickSpaceOnRelease)
{
    TzqSkinButton button;
    int clicks = 0;
    button.OnClick = [&](TzqSkinButton&) { ++clicks; };
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&button, &down);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button.State(), TzqButtonState::bsDown);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&button, &up);
    EXPECT_EQ(clicks, 1);

    QAction action;
    action.setText("Stop");
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    button.SetAction(&action);
    EXPECT_EQ(button.Caption(), "Stop");
    button.Click();
    EXPECT_EQ(triggered, 1);
    // With an action linked, Click triggers the action instead of OnClick, so clicks keeps its
    // value from the Space key.
    EXPECT_EQ(clicks, 1);
    action.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.State(), TzqButtonState::bsDisabled);
    button.Click();
    EXPECT_EQ(triggered, 1);
}

namespace {

// Keeps Tab and the arrows, as the exercise window's control buttons do.
class KeyKeeper : public TzqSkinButton {
public:
    using TzqSkinButton::TzqSkinButton;
    std::vector<int> keys;

protected:
    // QWidget normally uses Tab to move the focus before a key handler sees it; this answer lets
    // the key through to KeyDown.
    bool KeepsTabAndArrows() const override { return true; }
    void KeyDown(QKeyEvent* event) override
    {
        TzqSkinButton::KeyDown(event);
        keys.push_back(event->key());
    }
};

}  // namespace

TEST_F(SkinButtonWidget, SubclassGetsTabAndArrows)
{
    QWidget form;
    auto* keeper = new KeyKeeper(&form);
    auto* other = new TzqSkinButton(&form);
    other->move(100, 0);
    form.show();
    keeper->setFocus();
    // An offscreen window may not become active, so having no focus widget at all is accepted too;
    // the keys are sent to the keeper directly either way.
    ASSERT_TRUE(keeper->hasFocus() || QApplication::focusWidget() == nullptr);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(keeper, &tab);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(keeper, &left);
    EXPECT_EQ(keeper->keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Left}));
    EXPECT_FALSE(other->hasFocus());
}

namespace {

// The columns of the button that hold a dark caption pixel.
std::pair<int, int> InkColumns(TzqSkinButton& button)
{
    const QImage shot = button.grab().toImage();
    int first = -1;
    int last = -1;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y)
            if (shot.pixelColor(x, y).lightness() < 128) {
                // Columns are visited from left to right, so first is set once and last moves on
                // with each dark column. Without any ink both stay -1, which the caller checks.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

}  // namespace

// A caption longer than its area (the first control button's "Lesson
// Complete") stays inside the area: drawn smaller, or cut with an ellipsis.
TEST_F(SkinButtonWidget, ACaptionStaysInsideItsArea)
{
    struct Case {
        const char* caption;
        int areaWidth;
    };
    const Case cases[] = {{"Go", 120}, {"Lesson Complete", 110}, {"Lesson Complete and more words", 110},
                          {"Lesson Complete", 20}, {"Hear Your Answer", 125}};
    for (const Case& c : cases) {
        TzqSkinButton button;
        button.resize(200, 30);
        QFont font = button.font();
        font.setPixelSize(15);
        button.setFont(font);
        // The area ends at the right edge of the 200 pixel button: a width of 110 starts it at x =
        // 90, and the ink must then lie within columns 92 to 197.
        button.SetCaptionRect(TzqRect{200 - c.areaWidth, 1, 199, 29});
        button.SetCaptionAlignment(TzqCaptionAlignment::caCenter);
        button.SetCaption(c.caption);
        const auto [first, last] = InkColumns(button);
        SCOPED_TRACE(c.caption);
        ASSERT_GE(first, 0) << "the caption shows";
        if (c.areaWidth > 10) {   // a margin stays free at both sides
            EXPECT_GE(first, 200 - c.areaWidth + 2);
            EXPECT_LE(last, 199 - 2);
        }
        QString shown;
        // Asks the fitting step for its text, because the pixels alone cannot show whether a
        // caption was altered.
        TzqSkinButton::FitCaption(font, c.caption, c.areaWidth, shown);
        if (QFontMetrics(font).horizontalAdvance(c.caption) <= c.areaWidth) {
            EXPECT_EQ(shown, c.caption) << "a caption that fits is drawn as it is";
        }
    }
}
