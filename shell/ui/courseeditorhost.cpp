/*
 * Builds the course editor once, on first open, together with an exercise setup window whose page
 * is shown inside the editor. The editor reaches the rest of the program through its host object,
 * which passes setup and tone data on to the setup object, asks for files, and hands lessons to
 * the kernel's exercises. In the other direction, a panel object carries the setup form's page and
 * toolbar into the editor. These parts refer to each other, so they live in one struct whose
 * member order fixes how they are built and destroyed; it is freed when the application is about
 * to quit.
 */
#include "shell/ui/courseeditorhost.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QPointer>

#include "core/programsettings.h"
#include "core/runvalues.h"
#include "courses/song.h"
#include "courses/tutor.h"
#include "courses/tutorlesson.h"
#include "courses/ui/courseeditor.h"
#include "courses/ui/courseheaderedit.h"
#include "courses/ui/coursewindows.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "exercises/rights.h"
#include "music/tonedata.h"
#include "setup/exsetup.h"
#include "setup/filechooser.h"
#include "setup/ui/exsetupform.h"
#include "setup/ui/setupdialog_common.h"
#include "shell/ui/programwiring.h"
#include "users/cloudsync.h"

namespace {

// The editor's host: the setup window's object, the file choosers, the
// kernel's recent files and exercises.
class tShellCourseEditorHost final : public ICourseEditorHost {
public:
    tShellCourseEditorHost(tExSetupParentObject& setup, QPointer<QWidget>& mainWindow)
        : m_setup(setup), m_mainWindow(mainWindow) {}
    ~tShellCourseEditorHost() override { ReleaseTried(); }

    void StoreLessonSetup(tExSetupBase& setup) override { m_setup.StoreLessonSetup(setup); }
    bool TakeSetupWindowChanges() override
    {
        // Read before clearing: the editor learns of a change once, and the next call reports only
        // what changed after this one.
        const bool changed = m_setup.Changed();
        m_setup.ClearChanged();
        return changed;
    }
    void GetToneData(tToneDataV6& target) override { m_setup.GetToneData(target); }
    void SetToneData(const tToneDataV6& source) override { m_setup.SetToneData(source); }
    bool EditCourseProperties(tTutorHeaderV6& header) override
    {
        tTutorheaderEdit dialog(Editor);
        return dialog.Edit(header);
    }
    bool ChooseCourseToSave(std::string& path) override { return FileChList::ChooseCourseToSave(path); }
    bool PublishCourse(const std::string& path, bool overwrite) override
    {
        // Answers false without a synchronizer, the same answer as a failed upload.
        return CloudSynchronizer != nullptr && CloudSynchronizer->PublishCourse(path, overwrite);
    }
    void CourseFileUsed(const std::string& path) override
    {
        if (TalKernel == nullptr)
            return;
        TalKernel->RecentFiles().Add(path);
        KernelRights::UpdateCourseMenus(*TalKernel, TalKernel->RecentFiles());
    }
    bool ChooseCourseToOpen(std::string& path) override { return FileChList::ChooseCourseToOpen(path); }
    bool ChooseSetupFile(std::string& path) override { return FileChList::ChooseExSetupFile(path, false); }
    void CourseClosed() override
    {
        // The exercises drop their lessons before the tried copy is freed, so that none is left
        // holding a pointer to it.
        if (TalKernel != nullptr)
            TalKernel->ResetExerciseLessons();
        m_tried.reset();
        m_setup.ShowExercisePage(0);
    }
    void LoadLessonSetup(tTutorLesson* lesson) override { m_setup.LoadLessonSetup(lesson); }
    // The main window runs the lesson: every exercise starts afresh and the
    // lesson's own exercise takes it.
    void TryLesson(tTutorLesson& lesson) override
    {
        // Exercise areas run from 1 to 14; a lesson outside that range is not tried, and the main
        // window stays as it is.
        const int area = lesson.GetExerciseType();
        if (TalKernel == nullptr || area < 1 || area > 14)
            return;
        TalKernel->UpdateMainCaption(lesson.GetName());
        TalKernel->ExerciseList().ResetAllExercises(true);
        // The exercise runs a copy: the editor may change or delete the lesson meanwhile.
        ReleaseTried();
        // The copy is filled and given to the exercise while still held locally. Moving it into
        // m_tried afterwards keeps its address, so the exercise's raw pointer stays valid for as
        // long as m_tried owns the object.
        auto tried = std::make_unique<tTutorLesson>(area, lesson.GroupNumber);
        tried->Assign(lesson);
        if (tExerciseBaseClass* exercise = TalKernel->ExerciseList().GetExercise(area))
            exercise->SetTutorLesson(tried.get(), false);
        m_tried = std::move(tried);
        TalKernel->SelectExercise(area, false, true);
        TalKernel->UpdateExerciseControls();
        if (m_mainWindow) {
            m_mainWindow->show();
            m_mainWindow->raise();
            m_mainWindow->activateWindow();
        }
    }
    std::vector<std::pair<std::string, std::string>> RecentCourseFiles() override
    {
        std::vector<std::pair<std::string, std::string>> files;
        if (TalKernel == nullptr)
            return files;
        const tRecentFiles& recent = TalKernel->RecentFiles();
        for (int i = 0; i < recent.Count(); ++i)
            files.emplace_back(recent.GetDisplayName(i), recent.GetFile(i));
        return files;
    }
    void EditorShown(bool shown) override
    {
        // An empty std::function throws when called, so the hook is tested first; nobody has to
        // set it.
        if (CourseEditorUi::OnShown())
            CourseEditorUi::OnShown()(shown);
    }

    tTutorEditor* Editor = nullptr;

private:
    // No exercise keeps the tried copy past it.
    void ReleaseTried()
    {
        // Compares addresses, so an exercise that has meanwhile taken another lesson keeps it.
        // Must run while m_tried still owns the copy, and without a kernel there are no exercises
        // to detach.
        if (m_tried && TalKernel != nullptr)
            for (int n = 1; n <= 14; ++n)
                if (tExerciseBaseClass* exercise = TalKernel->ExerciseList().GetExercise(n);
                    exercise != nullptr && exercise->Lesson() == m_tried.get())
                    exercise->SetTutorLesson(nullptr, false);
        m_tried.reset();
    }

    tExSetupParentObject& m_setup;
    QPointer<QWidget>& m_mainWindow;
    std::unique_ptr<tTutorLesson> m_tried;   // the lesson an exercise is trying
};

// The setup window's lesson mode puts its page into the editor's panel.
class tEditorPagePanel final : public ILessonPageHost {
public:
    explicit tEditorPagePanel(tTutorEditor& editor) : m_editor(editor) {}
    void TakePage(QWidget& page) override { m_editor.TakeSetupPage(page); }
    void ShowPanel(bool visible) override { m_editor.ShowSetupPanel(visible); }
    void ShowInstrumentToolbar(bool visible) override { m_editor.ShowInstrumentToolbar(visible); }
    int CountSongUsage(const tCXSong& song) override { return m_editor.Course().CountSongReferences(song.GetID()); }
    void CopySongs(const std::vector<std::int64_t>& ids, const tCXSongDatabase& source) override
    {
        tCXSongList songs;   // refers to the course's copies, owns none
        m_editor.Course().ImportSongs(ids, source, songs);
    }

private:
    tTutorEditor& m_editor;
};

// Everything the editor needs, in the order it must be built; the members
// go in reverse, the setup form (whose page sits in the editor) before the editor.
struct tEditorParts {
    // Works on the kernel's tone data directly when there is some, so edits reach the program;
    // otherwise the reference binds to OwnToneData, which is declared earlier for that reason.
    explicit tEditorParts(tToneDataV6* programToneData)
        : ToneData(programToneData != nullptr ? *programToneData : OwnToneData),
          Setup(TalKernel != nullptr ? TalKernel->SongDatabase() : nullptr, ProgramSettingsRec),
          Host(Setup, MainWindow), Editor(ToneData, Host), Panel(Editor), Form(Setup, Dialogs)
    {
        Setup.Teacher = TalKernel != nullptr && TalKernel->TeacherRights;
        Setup.SetToneData(ToneData);
        // Host and Editor need each other: the editor takes the host in its constructor, and the
        // host gets the editor's address only here, once it exists.
        Host.Editor = &Editor;
        Form.SetLessonHost(&Panel);
        ProgramWiring::ConnectSetupPages(Form);
        // The toolbar shares the setup form's own actions instead of copying them, so both places
        // trigger the same thing. A name the form does not have is skipped.
        for (const char* name : {"Action_Answerinput_guitar", "Action_Answerinput_piano", "Action_Answerinput_staff",
                                 "Action_Chord_ShowToneDef"})
            if (QAction* action = Form.findChild<QAction*>(name))
                Editor.InstrumentToolbar().addAction(action);
        Setup.EditLessonSetup(0);
    }

    // Declared first and so destroyed last, because Host keeps a reference to this pointer rather
    // than a copy. As a QPointer it turns null by itself when the main window goes.
    QPointer<QWidget> MainWindow;
    tToneDataV6 OwnToneData;   // only without the kernel's tone data
    tToneDataV6& ToneData;
    tExSetupParentObject Setup;
    tQtSetupDialogs Dialogs;
    tShellCourseEditorHost Host;
    tTutorEditor Editor;
    tEditorPagePanel Panel;
    tExSetupParentForm Form;
};

// Kept to the end of the application (never an exit handler: Qt's globals
// may be gone by then).
tEditorParts* Parts = nullptr;

tEditorParts& MakeParts()
{
    // The pointer doubles as the "already made" flag. At quit the editor is unregistered before it
    // is deleted, so the course windows never hold a dead one.
    if (Parts == nullptr) {
        Parts = new tEditorParts(ToneData());
        CourseWindowsUi::SetCourseEditor(&Parts->Editor);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
            CourseWindowsUi::SetCourseEditor(nullptr);
            delete Parts;
            Parts = nullptr;
        });
    }
    return *Parts;
}

}  // namespace

void CourseEditorUi::Open(int area, QWidget* parent)
{
    tEditorParts& parts = MakeParts();
    // A null parent keeps the main window from an earlier call.
    if (parent != nullptr)
        parts.MainWindow = parent->window();
    parts.Editor.OpenCourseEditor(area);
    parts.Editor.raise();
    parts.Editor.activateWindow();
}

bool CourseEditorUi::Close()
{
    // Only a visible editor is asked. One that was never made, or is hidden, counts as closed, and
    // asking does not create it.
    return Parts == nullptr || !Parts->Editor.isVisible() || Parts->Editor.CloseCourseEditor();
}

bool CourseEditorUi::IsOpen() { return Parts != nullptr && Parts->Editor.isVisible(); }

std::function<void(bool shown)>& CourseEditorUi::OnShown()
{
    // A local static exists from the first call, so the hook can be set before any editor is made.
    static std::function<void(bool)> onShown;
    return onShown;
}

tTutorEditor* CourseEditorUi::Editor() { return Parts != nullptr ? &Parts->Editor : nullptr; }
