/*
 * Turns key and mouse events into clap pad actions and chooses the pad's picture. KeyDown and
 * KeyUp share the held flag of the space bar, so one press gives one tap.
 */
#include "exercises/clappad.h"

using ClapPad::tPadAction;

tPadAction tClapPadRules::KeyDown(int key, bool shift, bool autoRepeat, bool clapExercise)
{
    if (key == ClapPad::kKeyTab)
        return shift ? tPadAction::CycleBackward : tPadAction::CycleForward;
    // Tab was handled above, so its repeats still move the focus.
    if (key != ClapPad::kKeySpace || autoRepeat || m_spaceHeld || !clapExercise)
        return tPadAction::None;
    m_spaceHeld = true;
    return tPadAction::TapDown;
}

tPadAction tClapPadRules::KeyUp(int key, bool autoRepeat)
{
    // A held key repeats its release too; only the real one ends the tap.
    if (key != ClapPad::kKeySpace || autoRepeat || !m_spaceHeld)
        return tPadAction::None;
    // No exercise check here: a tap begun in a clap exercise still ends after it closes.
    m_spaceHeld = false;
    return tPadAction::TapUp;
}

tPadAction tClapPadRules::MouseDown(bool clapExercise) const
{
    return clapExercise ? tPadAction::TapDown : tPadAction::None;
}

tPadAction tClapPadRules::MouseUp(bool clapExercise) const
{
    return clapExercise ? tPadAction::TapUp : tPadAction::None;
}

void tClapPadRules::SetAnimation(bool active)
{
    m_animating = active;
    if (active)
        m_lamp = !m_lamp;
}

int tClapPadRules::PictureIndex() const
{
    if (!m_animating)
        return ClapPad::kPictureIdle;
    return m_lamp ? ClapPad::kPictureLampB : ClapPad::kPictureLampA;
}
