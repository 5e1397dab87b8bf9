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

// Operations of tTalMainCommon, tCantorixMain and tMenuDialog. The
// defaults do nothing, so that a host overrides what it has.
class IViewSelectionHost {
public:
    virtual ~IViewSelectionHost() = default;
    virtual void SetSelectionInProgress(bool on) { (void)on; }
    virtual void NotifyAnswerTimeUp(int exercise) { (void)exercise; }
    virtual void SetupAnswerManagers() {}
    virtual void RefreshTrainingModes() {}
    virtual void HomeScreenResize() {}
    virtual void UpdateNextAssignment() {}
    virtual void LayoutStatusPanel(int stage) { (void)stage; }
    virtual void ShowToolWindow(int index, bool show) { (void)index; (void)show; }
    virtual void UpdateClefMenu(int staffLayoutMode) { (void)staffLayoutMode; }
    virtual void ShowNoteInputTools(bool show) { (void)show; }
    virtual std::string ApplicationTitle() const { return "Cantorix"; }
    virtual void SetMainCaption(const std::string& text) { (void)text; }
    virtual void SetStaffZoom(int zoom) { (void)zoom; }
    virtual void SetPlayToneOnClick(bool on) { (void)on; }
    virtual void SetShowFirstTone(bool on) { (void)on; }
    virtual void SetShowClaps(bool on) { (void)on; }
    virtual void SetShowPitchCurve(bool on) { (void)on; }
    virtual void SetPlayFirstTone(bool on) { (void)on; }
    virtual void SetAutoAnswer(int value) { (void)value; }
    virtual void SetEvaluateNoteLength(bool on) { (void)on; }
    virtual void SetToneNamingChoice(int value) { (void)value; }
    virtual void SetReplayQuestionLimit(int limit) { (void)limit; }
    virtual void SetAutoNewQuestion(bool on, int mode) { (void)on; (void)mode; }
    virtual void SetAutoNewQuestionDelay(int seconds) { (void)seconds; }
    virtual void SetAutoReplayQuestion(bool on) { (void)on; }
    virtual void SetAutoReplayDelay(int seconds) { (void)seconds; }
    // Seconds; the kernel keeps them as its question time limit.
    virtual void SetAnswerTimeLimit(int seconds) { (void)seconds; }
    virtual void SetNoteArticulation(int value) { (void)value; }
    // Menub_AnswerMIDIinClick: applies the MIDI input action's state.
    virtual void ApplyMidiInputState() {}
    virtual void SetWindowControls(std::uint32_t set) { (void)set; }
    // UpDown_Tempo's position.
    virtual void SetTempoPosition(int tempo) { (void)tempo; }
    // Edit_Tempo: read-only and its font colour ($BBGGRR).
    virtual void SetTempoEdit(bool readOnly, std::uint32_t color) { (void)readOnly; (void)color; }
    virtual void ShowTip(int tip) { (void)tip; }
    virtual bool TipsEnabled() const { return false; }
    virtual void StopStopwatchTimer() {}
    // The plain message box of the program.
    virtual void ShowPlainMessage(const std::string& text) { (void)text; }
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
