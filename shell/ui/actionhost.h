#pragma once

// The main window's action handlers over the running program: the kernel
// (through its global), the current exercise, the common form's actions and
// the program's dialogs. Installs itself as the handler of every action
// name it serves. Main thread.

#include <functional>
#include <memory>

class QAction;
class tCantorixMain;

#include "shell/actionhandlers.h"

class tTalMainCommon;
namespace UserEditor {
class tAddUserForm;
}

class tQtActionHost final : public ActionHandlers::IActionHost {
public:
    explicit tQtActionHost(tTalMainCommon& common);

    // Routes the common form's handler names to the handlers.
    void Install();
    ActionHandlers::tActionHandlers& Handlers() { return m_handlers; }

    bool Busy() const override;
    bool ExerciseCurrent() const override;
    int CurrentExerciseNumber() const override;
    bool CourseMode() const override;
    bool TeacherFormsCreated() const override;
    void SelectExercise(int n, bool loadSetup, bool start) override;
    void PostShowStartPage() override;
    void PauseExercise(bool pause) override;
    bool FinishTutorLesson() override;
    bool ExerciseHasResults() const override;
    void SaveCurrentExerciseResults(bool course) override;
    void ApplyTutorLesson() override;
    void ApplyStoredSetup() override;
    void SetMetronomeVisible(bool visible) override;
    void SetMetronomeSound(bool on) override;
    bool ConfirmSaveExerciseSetup() override;
    void SaveExerciseSetupAs(const std::string& path) override;
    std::string SetupFileName() const override;
    void EnableMidiInput(int exercise) override;
    void DisableMidiInputs() override;
    bool LessonComplete() const override;
    void NewQuestion() override;
    void RepeatQuestion() override;
    void Button3() override;
    void Button4() override;
    void StopQuestion() override;
    void ResetExercise(bool clearTimes) override;
    void ResetScoreFactor() override {}
    bool HasOption(int bit) const override;
    void SetStaffLayoutMode(int mode) override;
    void SetPlayChoice(int choice) override;
    void UndoAnswer() override;
    void SetTipControl(bool on) override;
    bool InputChecked(ActionHandlers::tInput input) const override;
    void SetInputChecked(ActionHandlers::tInput input, bool on) override;
    void SetMidiActionsChecked(bool midiIn, bool remote) override;
    void SetMetronomeChecked(bool display, bool sound) override;
    void SetWindowControls(std::uint16_t answerInputs) override;
    void ShowToolWindow(int n, bool show) override;
    void SetMouseAccidentals(bool on) override;
    void StopQuestionTimers() override;
    ActionHandlers::tReply AskResetResults() override;
    bool FileExists(const std::string& path) const override;
    bool IsAutosaveFile(const std::string& path) const override;
    std::string SetupFolder() const override;
    std::string ChooseSetupFileToSave(const std::string& proposed) override;
    std::string ChooseCourseToPublish(const std::string& proposed) override;
    void PublishCourse(const std::string& path) override;
    std::string OwnChoiceCourse() const override;
    void ShowHelpTopic(int topic) override;
    bool ShowTip(int tip) override;
    void SetCourseEditing(bool on) override;
    void OpenCourseEditor(int exercise) override;
    bool CloseCourseEditor() override;
    void SetCourseEditorChecked(bool on) override;
    bool CourseEditorOpen() const override;
    bool EditExerciseSetup(bool& toneDataChanged, bool& setupChanged) override;
    void MarkToneDataChanged() override;
    bool SetupModified() const override;
    void MarkSetupModified() override;
    void ShowSetupChangedCaption() override;
    void SetSaveSetupEnabled(bool on) override;
    void UpdateExerciseControls() override;

    // The main window, once it exists (its menu entries).
    void SetMainWindow(tCantorixMain* main);
    // The view menu's toolbar entries as it opens.
    void RefreshToolbarViewEntries();

    // The piano and string-instrument profiles on the page's instruments, the
    // guitar answer input's caption and the fretboard entries of the menus.
    void ApplyInstrumentProfiles();
    // Setup files, courses, the settings dialogs and the tuner from the menus.
    void InstallDialogCommands();
    void LoadSetupFile();
    void OpenCourse(QObject* sender);
    void ShowProgramSettingsPage(int page);
    void RefreshHomeScreen();
    // Saves what was answered and shows the logged-in user's results.
    void ShowResults();
    // The user editor on the logged-in user.
    void EditCurrentUser();
    // The record's metronome, option-menu, staff and clap settings on the windows.
    void ApplyWindowSettings();

private:
    class tStringSchemeHost;
    // The user editor's hooks: the administrator right, the pitch range, a changed status.
    void PrepareUserEditor(UserEditor::tAddUserForm& editor);
    void InstallOptionHandlers();
    void InstallInstrumentHandlers();
    void SetChecked(const char* action, bool on);
    void SetEntryChecked(const char* name, bool on);

    void CheckMenuEntry(const char* menu, int index);

    tTalMainCommon& m_common;
    tCantorixMain* m_main = nullptr;
    ActionHandlers::tActionHandlers m_handlers;
};
