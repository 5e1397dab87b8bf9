/*
 * Handles the keys of a row of sibling buttons that know each other only by Tag and by having the
 * same parent widget. KeyDown translates the Qt key, lets ExerciseBase decide what it means, and
 * then either cycles the answer input or moves the focus to the button found by Sibling. Entering
 * a button stores its Tag in the current exercise's window state.
 */
#include "exercises/ui/controlbutton.h"

#include <QKeyEvent>

#include "exercises/exwinstate.h"
#include "exercises/kernel.h"
#include "exercises/view.h"

namespace {

constexpr int kCycleKind = 17;

// The platform key code of a Qt key (Backtab is Tab with Shift).
int PlatformKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    // Code 0 stands for a key without a translation here.
    default: return 0;
    }
}

}  // namespace

tMYzqSkinButton::tMYzqSkinButton(QWidget* parent) : TzqSkinButton(parent)
{
    OnEnter = [this](TzqSkinButton&) { ButtonEnter(); };
}

void tMYzqSkinButton::ButtonEnter()
{
    if (TalKernel && TalKernel->CurrentExercise())
        TalKernel->CurrentExercise()->WinState().DefaultButton = Tag();
}

tMYzqSkinButton* tMYzqSkinButton::Sibling(int tag) const
{
    if (!parentWidget())
        return nullptr;
    // Only direct children of the parent are searched, so buttons nested in another panel are not
    // found.
    for (auto* button : parentWidget()->findChildren<tMYzqSkinButton*>(Qt::FindDirectChildrenOnly))
        if (button->Tag() == tag)
            return button;
    return nullptr;
}

bool tMYzqSkinButton::CanTakeFocus(int tag) const
{
    const tMYzqSkinButton* button = Sibling(tag);
    return button && button->isEnabled() && !button->isHidden() && button->focusPolicy() != Qt::NoFocus;
}

void tMYzqSkinButton::MoveFocusTo(tMYzqSkinButton& button) { button.setFocus(Qt::TabFocusReason); }

void tMYzqSkinButton::KeyDown(QKeyEvent* event)
{
    TzqSkinButton::KeyDown(event);
    // Arrow keys on the numeric keypad carry KeypadModifier, which must not count as a held
    // modifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = (modifiers & Qt::ShiftModifier) || event->key() == Qt::Key_Backtab;
    const auto move = ExerciseBase::ControlButtonKey(PlatformKey(event->key()), modifiers != Qt::NoModifier);
    if (move == ExerciseBase::tButtonKey::CycleAnswerInput) {
        if (IViewCommonForm* common = ExerciseViews::MainView().TalMainCommon)
            common->CycleAnswerInput(kCycleKind, !shift, -1);
        event->accept();
        return;
    }
    if (move == ExerciseBase::tButtonKey::None)
        return;
    // ArrowTarget tries tags through CanTakeFocus, so missing, disabled, hidden or unfocusable
    // buttons are not accepted; a negative result leaves the focus where it is.
    const int target = ExerciseBase::ArrowTarget(Tag(), move, [this](int tag) { return CanTakeFocus(tag); });
    if (tMYzqSkinButton* button = target >= 0 ? Sibling(target) : nullptr)
        MoveFocusTo(*button);
    // The key is consumed even when no button could take the focus.
    event->accept();
}
