#pragma once

// The plain rules of the on-screen clap pad: which key and mouse events
// become taps on the clap manager, and which picture the pad shows. The
// space bar's auto-repeat gives no further taps (and its repeated releases
// do not end the tap); taps count only while a clap exercise is current.
// Main thread only.

namespace ClapPad {

// Key codes the pad reacts to.
constexpr int kKeyTab = 9;
constexpr int kKeySpace = 32;

// Pictures of the pad's image list.
constexpr int kPictureLampA = 0;
constexpr int kPictureLampB = 1;
constexpr int kPictureIdle = 2;

// What an event asks of the clap manager or the focus chain.
enum class tPadAction { None, TapDown, TapUp, CycleForward, CycleBackward };

}  // namespace ClapPad

class tClapPadRules {
public:
    // autoRepeat: the event is one of the keyboard's repeats of a held key.
    ClapPad::tPadAction KeyDown(int key, bool shift, bool autoRepeat, bool clapExercise);
    ClapPad::tPadAction KeyUp(int key, bool autoRepeat);
    // Any mouse button.
    ClapPad::tPadAction MouseDown(bool clapExercise) const;
    ClapPad::tPadAction MouseUp(bool clapExercise) const;

    // The clap manager's tap event: a tap starts (true) or ends; a start flips the lamp.
    void SetAnimation(bool active);
    // The lamp picture (0 or 1) while a tap is held, else the idle picture.
    int PictureIndex() const;

    bool SpaceHeld() const { return m_spaceHeld; }
    bool Lamp() const { return m_lamp; }
    bool Animating() const { return m_animating; }

private:
    bool m_spaceHeld = false;
    bool m_lamp = true;
    bool m_animating = false;
};
