#pragma once

// The part of the main window that an exercise selection switches: the
// actions and menu entries by their form names, the labels of the status
// area, and the operations of the common form, the main window and the home
// screen that the kernel calls while it selects. The shell fills it; tests
// fill it with fakes. A missing control or host is skipped. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class IViewAction;
class IViewControl;
class TMainTimer;

// A status label with a hint.
class IViewHintLabel {
public:
    virtual ~IViewHintLabel() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& text) = 0;
    virtual std::string Hint() const = 0;
    virtual void SetHint(const std::string& text) = 0;
    // Pixel width of text in the label's font, and the label's width.
    virtual int TextWidth(const std::string& text) const = 0;
    virtual int Width() const = 0;
};

// Operations of tTalMainCommon, tCantorixMain and tMenuDialog that the
// kernel calls while it selects an exercise and puts its options on the
// controls. Every host implements all of them.
class IViewSelectionHost {
public:
    virtual ~IViewSelectionHost() = default;
    // The common form's flag for the span of a selection.
    virtual void SetSelectionInProgress(bool on) = 0;
    // The time limit of exercise N ran out: an unanswered question is handed in.
    virtual void NotifyAnswerTimeUp(int exercise) = 0;
    virtual void SetupAnswerManagers() = 0;
    // The home screen: its training modes rebuilt, its layout, its next-assignment buttons.
    virtual void RefreshTrainingModes() = 0;
    virtual void HomeScreenResize() = 0;
    virtual void UpdateNextAssignment() = 0;
    virtual void LayoutStatusPanel(int stage) = 0;
    virtual void ShowToolWindow(int index, bool show) = 0;
    virtual void UpdateClefMenu(int staffLayoutMode) = 0;
    virtual void ShowNoteInputTools(bool show) = 0;
    virtual std::string ApplicationTitle() const = 0;
    virtual void SetMainCaption(const std::string& text) = 0;
    // Staff step x 10 (the staff clamps it to 50..300).
    virtual void SetStaffZoom(int zoom) = 0;
    virtual void SetPlayToneOnClick(bool on) = 0;
    virtual void SetShowFirstTone(bool on) = 0;
    virtual void SetShowClaps(bool on) = 0;
    virtual void SetShowPitchCurve(bool on) = 0;
    virtual void SetPlayFirstTone(bool on) = 0;
    virtual void SetAutoAnswer(int value) = 0;
    virtual void SetEvaluateNoteLength(bool on) = 0;
    virtual void SetToneNamingChoice(int value) = 0;
    virtual void SetReplayQuestionLimit(int limit) = 0;
    virtual void SetAutoNewQuestion(bool on, int mode) = 0;
    virtual void SetAutoNewQuestionDelay(int seconds) = 0;
    virtual void SetAutoReplayQuestion(bool on) = 0;
    virtual void SetAutoReplayDelay(int seconds) = 0;
    // Seconds; the kernel keeps them as its question time limit.
    virtual void SetAnswerTimeLimit(int seconds) = 0;
    virtual void SetNoteArticulation(int value) = 0;
    // Menub_AnswerMIDIinClick: applies the MIDI input action's state.
    virtual void ApplyMidiInputState() = 0;
    virtual void SetWindowControls(std::uint32_t set) = 0;
    // UpDown_Tempo's position.
    virtual void SetTempoPosition(int tempo) = 0;
    // Edit_Tempo: read-only and its font colour ($BBGGRR).
    virtual void SetTempoEdit(bool readOnly, std::uint32_t color) = 0;
    virtual void ShowTip(int tip) = 0;
    virtual bool TipsEnabled() const = 0;
    virtual void StopStopwatchTimer() = 0;
    // The plain message box of the program.
    virtual void ShowPlainMessage(const std::string& text) = 0;
};

struct tSelectionView {
    IViewSelectionHost* Host = nullptr;
    // Actions of the common form and menu entries of the main window.
    std::map<std::string, IViewAction*, std::less<>> Controls;
    // The main window's client area that Panel1 and the home screen fill,
    // the common form and the home-screen form they go back to.
    IViewControl* MainClient = nullptr;
    IViewControl* CommonForm = nullptr;
    IViewControl* MenuDialog = nullptr;
    IViewHintLabel* Label_ExerciseName = nullptr;
    IViewHintLabel* Label_ReplayLimit = nullptr;
    IViewHintLabel* Label_TimeToAnswer = nullptr;
    IViewHintLabel* Label_LessonInfo1 = nullptr;
    IViewHintLabel* Label_LessonInfo2 = nullptr;
    TMainTimer* Timer_FirstRunOnComputer = nullptr;

    // Null when the view has no control of that name.
    IViewAction* Control(std::string_view name) const;
};

namespace ExerciseViews {

// An empty view until one is installed.
tSelectionView& SelectionView();
// The caller keeps ownership; null restores the empty view.
void SetSelectionView(tSelectionView* view);

}  // namespace ExerciseViews
