#pragma once

// The exercise engine's view of the main window and its hidden common form:
// one struct of typed interface pointers whose members keep the names of the
// form components the kernel and the exercises touch. The shell fills it
// with Qt adapters; tests fill it with the recording fake of
// exercises/tests/recording_view.h. A member may be null while the windows
// are not built; the engine then skips what needs it. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "core/maintimer.h"
#include "exercises/barstrip.h"

namespace Messages {
class IMessageReceiver;
}
class tCXBasicManager;
class tCXStaffVoice;

// An action of the common form (also a menu entry that the engine switches).
class IViewAction {
public:
    virtual ~IViewAction() = default;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool on) = 0;
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool on) = 0;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // Runs the action's handler, as a click would.
    virtual void Execute() = 0;
};

// A control that can change its parent: the exercise panel's children move
// between the hidden common form and the visible main window.
class IViewControl {
public:
    virtual ~IViewControl() = default;
    virtual bool IsForm() const = 0;
    virtual IViewControl* Parent() const = 0;
    // Takes the control out of its old parent's children and appends it to
    // the new parent's (null: no parent).
    virtual void SetParent(IViewControl* parent) = 0;
    virtual int ChildCount() const = 0;
    virtual IViewControl* Child(int index) const = 0;
};

class IViewLabel {
public:
    virtual ~IViewLabel() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& text) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool on) = 0;
};

class IViewPaintBox {
public:
    virtual ~IViewPaintBox() = default;
    virtual std::intptr_t Tag() const = 0;
    virtual void SetTag(std::intptr_t tag) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool on) = 0;
    virtual void Repaint() = 0;
    // The bar paint box draws the items the handler gives; an empty handler
    // leaves it blank.
    virtual void SetBarStripHandler(BarStrip::tItemsHandler handler) = 0;
};

// One of the five exercise-control skin buttons (Tag 0..4).
class IViewSkinButton {
public:
    virtual ~IViewSkinButton() = default;
    virtual int Left() const = 0;
    virtual void SetLeft(int left) = 0;
    virtual int Width() const = 0;
    // The picture of that index of the main window's list of button pictures.
    virtual void SetImage(int pictureIndex) = 0;
    // $BBGGRR; set after the picture.
    virtual void SetTransparentColor(std::uint32_t color) = 0;
    // Where the caption is drawn, in button pixels (right and bottom exclusive).
    virtual void SetCaptionRect(int left, int top, int right, int bottom) = 0;
};

// The answer staff (tCXStaffControl) as the engine uses it.
class IViewStaff {
public:
    virtual ~IViewStaff() = default;
    virtual bool IsScrolled() const = 0;
    virtual void ScrollBack() = 0;
    virtual void SetShowTapMarks(bool on) = 0;
    // 0 the content changed, 1 only sizes changed.
    virtual void InvalidateLayout(int stage) = 0;
    virtual void Repaint() = 0;
    // The measured pitches of a real-time take drawn over the notes.
    virtual void SetShowPitchCurve(bool on) = 0;
    // The staff shown on the exercise page or hidden.
    virtual void SetVisible(bool on) = 0;
};

// One of the two large answer buttons of the interval comparison.
class IViewAnswerButton {
public:
    virtual ~IViewAnswerButton() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& text) = 0;
    virtual int FontSize() const = 0;
    virtual void SetFontSize(int size) = 0;
    // $BBGGRR.
    virtual void SetFontColor(std::uint32_t color) = 0;
    // Replaces the click handler; an empty one clears it.
    virtual void SetOnClick(std::function<void()> handler) = 0;
};

// The coloured shape beside an answer button.
class IViewShape {
public:
    virtual ~IViewShape() = default;
    virtual std::intptr_t Tag() const = 0;
    virtual void SetTag(std::intptr_t tag) = 0;
    virtual std::uint32_t BrushColor() const = 0;
    // $BBGGRR.
    virtual void SetBrushColor(std::uint32_t color) = 0;
};

// The text answer display.
class IViewTextInstrument {
public:
    virtual ~IViewTextInstrument() = default;
    virtual void SetText(const std::string& text) = 0;
    // The voice whose tone names it shows (borrowed; null none).
    virtual void SetItems(tCXStaffVoice* voice) = 0;
};

// The on-screen clap pad's manager (tCXClapManager).
class IViewClapManager {
public:
    virtual ~IViewClapManager() = default;
    // The manager that exercises attach to.
    virtual tCXBasicManager* Manager() = 0;
    virtual void TapDown(int timeMs) = 0;
    virtual void TapUp(int timeMs) = 0;
};

// The on-screen clap pad (tClapControl).
class IViewClapPad {
public:
    virtual ~IViewClapPad() = default;
    virtual bool Focused() const = 0;
    virtual void SetFocus() = 0;
};

// The real-time pitch manager (tCXPitchManager).
class IViewPitchManager {
public:
    virtual ~IViewPitchManager() = default;
    virtual tCXBasicManager* Manager() = 0;
};

// The rhythm-correction manager.
class IViewRhythmCorrectionManager {
public:
    virtual ~IViewRhythmCorrectionManager() = default;
    virtual tCXBasicManager* Manager() = 0;
};

// The external instruments (MIDI keyboard, microphone).
class IViewExternalInstrument {
public:
    virtual ~IViewExternalInstrument() = default;
    virtual void SetManager(tCXBasicManager* manager) = 0;
};

// Operations of the hidden common form (tTalMainCommon) and of the main
// window (tCantorixMain) that the engine calls.
class IViewCommonForm {
public:
    virtual ~IViewCommonForm() = default;
    // Images 13..18 for feedback states 1..6; no icon for other values.
    virtual void SetInfoIcon(int kind) = 0;
    // Lays out the info line; visible: window control 0 of the exercise.
    virtual void LayoutInfoLine(bool visible) = 0;
    virtual void LayoutAnswerArea() = 0;
    virtual void UpdateAnswerArea() = 0;
    // Shows the total practice time of the fourteen exercises.
    virtual void ShowExerciseTime() = 0;
    // The progress bar; percent 0..100.
    virtual void ShowProgress(int percent) = 0;
    // Moves the focus to the next (Forward) or previous enabled answer input.
    virtual void CycleAnswerInput(int kind, bool forward, int start) = 0;
    virtual void SizeInfoLabel() = 0;
    // The main window's client width in pixels.
    virtual int ClientWidth() const = 0;
};

struct tExerciseView {
    IViewCommonForm* TalMainCommon = nullptr;
    // The main window as the receiver of player, microphone and MIDI messages.
    Messages::IMessageReceiver* CantorixMain = nullptr;

    // Exercise areas (Tag = exercise number) and the home screen.
    IViewAction* Action_Overview = nullptr;
    IViewAction* Action_Ex1_ChordID = nullptr;
    IViewAction* Action_Ex2_IntvID = nullptr;
    IViewAction* Action_Ex3_IntvComp = nullptr;
    IViewAction* Action_Ex4_RhythmImit = nullptr;
    IViewAction* Action_Ex5_RhythmRead = nullptr;
    IViewAction* Action_Ex6_RhythmCorr = nullptr;
    IViewAction* Action_Ex7_ChordINV = nullptr;
    IViewAction* Action_Ex8_Scales = nullptr;
    IViewAction* Action_Ex9_MelodyDict = nullptr;
    IViewAction* Action_Ex10_ChordProg = nullptr;
    IViewAction* Action_Ex11_RhythmNotate = nullptr;
    IViewAction* Action_Ex12_IntvSing = nullptr;
    IViewAction* Action_Ex13_MeloRead = nullptr;
    IViewAction* Action_Ex14_MeloImit = nullptr;

    // The five exercise-control actions, in button order 0..4.
    IViewAction* Action_ExCtrl_NewQuestion = nullptr;
    IViewAction* Action_ExCtrl_RepeatQuestion = nullptr;
    IViewAction* Action_ExCtrl_Button3 = nullptr;
    IViewAction* Action_ExCtrl_Button4 = nullptr;
    IViewAction* Action_ExCtrl_Stop = nullptr;
    IViewAction* Action_ExCtrl_Undo = nullptr;
    // Their skin buttons, Tag 0..4.
    IViewSkinButton* SkinButton_NewQuestion = nullptr;
    IViewSkinButton* SkinButton_RepeatQuestion = nullptr;
    IViewSkinButton* SkinButton_Button3 = nullptr;
    IViewSkinButton* SkinButton_Button4 = nullptr;
    IViewSkinButton* SkinButton_Stop = nullptr;

    IViewAction* Action_Playstyle_Harm = nullptr;
    IViewAction* Action_Playstyle_Up = nullptr;
    IViewAction* Action_Playstyle_Down = nullptr;
    IViewAction* Action_AnswerInput_Microphone = nullptr;
    IViewAction* Menub_PlayTonic = nullptr;

    // Info line and score labels.
    IViewLabel* Label_Info = nullptr;
    IViewLabel* Label_Info2 = nullptr;
    IViewLabel* Label_Question = nullptr;
    IViewLabel* Label_Score = nullptr;
    IViewLabel* Label_CorrectTotal = nullptr;

    TMainTimer* AutoNewQuestTimer = nullptr;
    // Its Tag holds the seconds left.
    TMainTimer* QuestionTimeLimitTimer = nullptr;
    TMainTimer* Timer_AutoRepeatQuestion = nullptr;
    TMainTimer* Timer_ClapAni = nullptr;

    IViewPaintBox* PaintBox_Metronome = nullptr;
    IViewPaintBox* PaintBox_Bars = nullptr;

    // The exercise panel of the common form and the home screen's panel.
    IViewControl* Panel1 = nullptr;
    IViewControl* MenuDialog_Panel1 = nullptr;

    // The interval comparison's answer buttons "&A" and "&B" and their shapes.
    IViewAnswerButton* ButtonA = nullptr;
    IViewAnswerButton* ButtonB = nullptr;
    IViewShape* ShapeA = nullptr;
    IViewShape* ShapeB = nullptr;

    IViewStaff* Staff = nullptr;
    IViewTextInstrument* TextInstrument = nullptr;
    IViewClapManager* ClapManager = nullptr;
    IViewClapPad* ClapPad = nullptr;
    IViewPitchManager* PitchManager = nullptr;
    IViewRhythmCorrectionManager* RhythmCorrectionManager = nullptr;
    IViewExternalInstrument* CXMidiInput = nullptr;
    IViewExternalInstrument* CXAudioInput = nullptr;

    // The exercise action of number 1..14, Action_Overview for 0, else null.
    IViewAction* ExerciseAction(int number) const;
    // Control action 0..4 (new question .. stop), else null.
    IViewAction* ControlAction(int index) const;
    IViewSkinButton* ControlButton(int index) const;
};

namespace ExerciseViews {

// The view in use; an empty view (all members null) until one is installed.
tExerciseView& MainView();
// The caller keeps ownership; null restores the empty view.
void SetMainView(tExerciseView* view);

class ScopedMainView {
public:
    explicit ScopedMainView(tExerciseView& view);
    ~ScopedMainView();
    ScopedMainView(const ScopedMainView&) = delete;
    ScopedMainView& operator=(const ScopedMainView&) = delete;

private:
    tExerciseView* m_previous;
};

}  // namespace ExerciseViews
