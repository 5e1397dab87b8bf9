#pragma once

// The handlers of the main window's actions, over the kernel, the current
// exercise, the common form's actions and the program's dialogs as one host
// interface. The Qt common form routes its actions here; tests drive them
// with a fake host. Handlers catch nothing: errors reach the program's
// exception report. Main thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ActionHandlers {

// Settings bytes the handlers keep (the others are named in core/programsettings.h
// and exercises/settingsbytes.h).
inline constexpr std::size_t kPsMouseAccidentals = 1003;
inline constexpr std::size_t kPsMidiAnswerInput = 1150;
inline constexpr std::size_t kPsMidiRemote = 1152;
inline constexpr std::size_t kPsMetronomeShown = 2201;

// The clef slot of exercise 0..14 (0: no clef choice); the clef of slot S
// is stored at the staff layout modes + S - 1.
int ClefSlot(int exercise);
// The help topic of exercise action 0..14 (0: the home screen's).
int HelpTopic(int exercise);
// The settings byte that tells whether tool window n is shown.
std::size_t ToolWindowShownByte(int n);

// The answer inputs an action stands for.
enum class tInput { Buttons, Piano, Guitar, Staff, Solfege, Text, Microphone };
std::uint16_t InputBit(tInput input);

// The exercise-control commands by Tag.
enum tControlTag : int { kNewQuestion = 0, kRepeat = 1, kButton3 = 2, kButton4 = 3, kStop = 4 };

enum class tReply { Yes, No, Cancel };

class IActionHost {
public:
    virtual ~IActionHost() = default;
    // Kernel.
    virtual bool Busy() const = 0;
    virtual bool ExerciseCurrent() const = 0;
    virtual int CurrentExerciseNumber() const = 0;
    virtual bool CourseMode() const = 0;
    virtual bool TeacherFormsCreated() const = 0;
    virtual void SelectExercise(int n, bool loadSetup, bool start) = 0;
    virtual void PostShowStartPage() = 0;
    virtual void PauseExercise(bool pause) = 0;
    virtual bool FinishTutorLesson() = 0;
    virtual bool ExerciseHasResults() const = 0;
    virtual void SaveCurrentExerciseResults(bool course) = 0;
    virtual void ApplyTutorLesson() = 0;
    virtual void ApplyStoredSetup() = 0;
    virtual void SetMetronomeVisible(bool visible) = 0;
    virtual void SetMetronomeSound(bool on) = 0;   // the MIDI player's flag
    virtual bool ConfirmSaveExerciseSetup() = 0;
    virtual void SaveExerciseSetupAs(const std::string& path) = 0;
    virtual std::string SetupFileName() const = 0;
    virtual void EnableMidiInput(int exercise) = 0;
    virtual void DisableMidiInputs() = 0;
    // The current exercise.
    virtual bool LessonComplete() const = 0;
    virtual void NewQuestion() = 0;
    virtual void RepeatQuestion() = 0;
    virtual void Button3() = 0;
    virtual void Button4() = 0;
    virtual void StopQuestion() = 0;
    virtual void ResetExercise(bool clearTimes) = 0;
    virtual void ResetScoreFactor() = 0;
    virtual bool HasOption(int bit) const = 0;
    virtual void SetStaffLayoutMode(int mode) = 0;
    virtual void SetPlayChoice(int choice) = 0;
    virtual void UndoAnswer() = 0;
    virtual void SetTipControl(bool on) = 0;   // window-control bit 2 and the tip button
    // The common form's check marks.
    virtual bool InputChecked(tInput input) const = 0;
    virtual void SetInputChecked(tInput input, bool on) = 0;
    virtual void SetMidiActionsChecked(bool midiIn, bool remote) = 0;
    virtual void SetMetronomeChecked(bool display, bool sound) = 0;
    virtual void SetWindowControls(std::uint16_t answerInputs) = 0;
    virtual void ShowToolWindow(int n, bool show) = 0;
    virtual void SetMouseAccidentals(bool on) = 0;
    virtual void StopQuestionTimers() = 0;
    // Dialogs.
    virtual tReply AskResetResults() = 0;
    virtual bool FileExists(const std::string& path) const = 0;
    virtual bool IsAutosaveFile(const std::string& path) const = 0;
    virtual std::string SetupFolder() const = 0;   // path macros expanded
    // The save chooser with the proposed path; empty when cancelled.
    virtual std::string ChooseSetupFileToSave(const std::string& proposed) = 0;
    virtual std::string ChooseCourseToPublish(const std::string& proposed) = 0;
    virtual void PublishCourse(const std::string& path) = 0;
    // The own-choice course of the current mode when its course state is 3, else "".
    virtual std::string OwnChoiceCourse() const = 0;
    virtual void ShowHelpTopic(int topic) = 0;
    virtual bool ShowTip(int tip) = 0;
    // Course editing on: the setup, results, overview and exercise actions
    // disabled; off: enabled again.
    virtual void SetCourseEditing(bool on) = 0;
    virtual void OpenCourseEditor(int exercise) = 0;
    virtual bool CourseEditorOpen() const = 0;
    // The exercise setup window on the current exercise, tone data and setup;
    // on OK the edited setup is taken back and the flags say what changed.
    virtual bool EditExerciseSetup(bool& toneDataChanged, bool& setupChanged) = 0;
    virtual void MarkToneDataChanged() = 0;
    virtual bool SetupModified() const = 0;
    virtual void MarkSetupModified() = 0;
    // The main caption: the setup file's caption marked as changed.
    virtual void ShowSetupChangedCaption() = 0;
    virtual void SetSaveSetupEnabled(bool on) = 0;
    virtual void UpdateExerciseControls() = 0;
    virtual bool CloseCourseEditor() = 0;
    virtual void SetCourseEditorChecked(bool on) = 0;
};

class tActionHandlers {
public:
    explicit tActionHandlers(IActionHost& host) : m_host(host) {}

    void SelectArea(int tag);
    void Overview();
    void ExerciseControl(int tag);
    void Undo();
    void Clef(int tag);
    void PlayStyle(int tag);
    // hasSender false: the kernel brings the check marks in line.
    void MidiInput(bool hasSender, int tag);
    void AnswerInput(bool hasSender);
    void MetronomeDisplay(bool hasSender);
    void MetronomeSound(bool hasSender);
    void ToolWindow(int n);
    void LockToolbars(bool checked);
    void MouseAccidentals(bool checked);
    void ResetResults();
    // The exercise setup window; closed to courses and while the course editor is open.
    void ExerciseSetup();
    void SaveSetup();
    void SaveSetupAs();
    // checked: the action's state after its own toggle.
    void CourseEditor(bool checked, bool stopEnabled, const std::function<void()>& stop);
    void PublishCourse();
    void Help();
    void TipButton();

    bool LastControlWasStop() const { return m_lastControlWasStop; }

private:
    IActionHost& m_host;
    bool m_lastControlWasStop = false;
};

}  // namespace ActionHandlers
