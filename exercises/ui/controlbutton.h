#pragma once

// The exercise window's five control buttons (Tag 0..4): skin buttons that
// move the keyboard focus among themselves with the arrow keys, hand Tab
// and Down to the answer inputs, and remember the focused button as the
// current exercise's default button. Main thread only.

#include "instruments/ui/skinbutton.h"

class tMYzqSkinButton : public TzqSkinButton {
    Q_OBJECT

public:
    // The skin button, with OnEnter bound to ButtonEnter.
    explicit tMYzqSkinButton(QWidget* parent = nullptr);

    // The focused button becomes the current exercise's default button.
    void ButtonEnter();

protected:
    // Answers "arrows and Tab", so that they reach KeyDown.
    bool KeepsTabAndArrows() const override { return true; }
    void KeyDown(QKeyEvent* event) override;
    // Gives the focus to a sibling control button.
    virtual void MoveFocusTo(tMYzqSkinButton& button);

private:
    // The sibling with that Tag, or null.
    tMYzqSkinButton* Sibling(int tag) const;
    bool CanTakeFocus(int tag) const;
};
