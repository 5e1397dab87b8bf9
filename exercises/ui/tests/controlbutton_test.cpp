/*
 * Sends key and focus events to five skin buttons in a row and checks where each leads. Arrows
 * move the focus within the row, recorded through an overridden MoveFocusTo, while Tab and Down go
 * to the recording view as requests to cycle the answer inputs. The last test adds a kernel,
 * because the default button is kept in the current exercise's window state.
 */
#include "exercises/ui/controlbutton.h"

#include <array>
#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "exercises/kernel.h"
#include "exercises/tests/recording_view.h"
#include "instruments/ui/tests/offscreen_app.h"

namespace {

// The list of the running fixture, reached through a global because the inherited button
// constructors have no place for it. It is null between tests, so no button may move the focus
// then.
std::vector<int>* g_focused = nullptr;

class RecordingButton final : public tMYzqSkinButton {
public:
    using tMYzqSkinButton::tMYzqSkinButton;

protected:
    void MoveFocusTo(tMYzqSkinButton& button) override
    {
        g_focused->push_back(button.Tag());
        // The base call still makes the real move, so recording does not change the behaviour.
        tMYzqSkinButton::MoveFocusTo(button);
    }
};

class SkinButtonKeys : public ::testing::Test {
protected:
    SkinButtonKeys()
    {
        g_focused = &focused;
        view.Install();
        for (int i = 0; i < 5; ++i) {
            // The form owns the buttons and deletes them; the array only points at them.
            buttons[static_cast<std::size_t>(i)] = new RecordingButton(&form);
            buttons[static_cast<std::size_t>(i)]->SetTag(i);
            buttons[static_cast<std::size_t>(i)]->move(90 * i, 0);
        }
        form.show();
    }
    ~SkinButtonKeys() override { g_focused = nullptr; }

    void Press(int index, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(buttons[static_cast<std::size_t>(index)], &event);
    }

    std::vector<int> focused;
    RecordingView view;
    QWidget form;
    std::array<RecordingButton*, 5> buttons{};
};

TEST_F(SkinButtonKeys, ArrowsMoveAmongTheFocusableButtons)
{
    // The row does not wrap: Left on the first button and Right on the last do nothing.
    Press(0, Qt::Key_Left);
    Press(4, Qt::Key_Right);
    EXPECT_TRUE(focused.empty());
    // Button 1 is disabled and 3 refuses the focus, so both are skipped: from 2, Left and Up reach
    // 0 and Right reaches 4, and Left from 4 reaches 2. Ctrl+Left adds no entry.
    buttons[1]->setEnabled(false);
    buttons[3]->setFocusPolicy(Qt::NoFocus);
    Press(2, Qt::Key_Left);
    Press(2, Qt::Key_Up);
    Press(2, Qt::Key_Right);
    Press(4, Qt::Key_Left);
    Press(2, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(focused, (std::vector<int>{0, 0, 4, 2}));
    EXPECT_TRUE(view.common.cycles.empty());
}

TEST_F(SkinButtonKeys, TabAndDownCycleThroughTheAnswerInputs)
{
    Press(1, Qt::Key_Tab);
    Press(1, Qt::Key_Backtab, Qt::ShiftModifier);
    Press(3, Qt::Key_Down);
    // Going back works for both forms of the key, Backtab and Tab with Shift.
    Press(3, Qt::Key_Tab, Qt::ShiftModifier);
    using Cycle = FakeCommonForm::Cycle;
    EXPECT_EQ(view.common.cycles,
              (std::vector<Cycle>{{17, true, -1}, {17, false, -1}, {17, true, -1}, {17, false, -1}}));
    EXPECT_TRUE(focused.empty());
}

TEST_F(SkinButtonKeys, TabStaysWithTheButtonInsteadOfMovingTheFocus)
{
    buttons[2]->setFocus();
    QCoreApplication::processEvents();
    const bool hadFocus = buttons[2]->hasFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(buttons[2], &tab);
    EXPECT_EQ(view.common.cycles.size(), 1u);
    // The platform may not have given the window the focus; the check makes sense only if it did.
    if (hadFocus) {
        EXPECT_TRUE(buttons[2]->hasFocus());
    }
}

}  // namespace

namespace {

TEST_F(SkinButtonKeys, TheFocusedButtonBecomesTheDefaultButton)
{
    tTalKernel kernel(DefaultKernelParts());
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(buttons[3], &focusIn);   // no current exercise: nothing
    kernel.SetCurrentExercise(1);
    QApplication::sendEvent(buttons[3], &focusIn);
    EXPECT_EQ(kernel.CurrentExercise()->WinState().DefaultButton, 3);
}

}  // namespace
