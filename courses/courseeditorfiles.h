#pragma once

// The course editor's file commands on its own course: the save question on
// closing, Save, Save As with its suggested name, the ".HiS" history file
// question, publishing a course of the cloud cache, inserting another
// course, and the splitter kept as a percentage. The windows it needs are
// reached through ICourseEditorHost. Main thread.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class tExSetupBase;
class tToneDataV6;
class tTutor;
class tTutorHeaderV6;
class tTutorLesson;

class ICourseEditorHost {
public:
    virtual ~ICourseEditorHost() = default;
    // The setup window's state of the edited lesson written into setup, a
    // fresh setup of the lesson's exercise (tExSetupParentObject::StoreLessonSetup).
    virtual void StoreLessonSetup(tExSetupBase& setup) = 0;
    // Whether the setup window changed anything of its own (its definitions)
    // since it was last asked; asking clears it.
    virtual bool TakeSetupWindowChanges() = 0;
    // The setup window's definitions, which the course saves.
    virtual void GetToneData(tToneDataV6& target) = 0;
    // The setup window's definitions after an insert.
    virtual void SetToneData(const tToneDataV6& source) = 0;
    // The course properties dialog on a header; true for OK.
    virtual bool EditCourseProperties(tTutorHeaderV6& header) = 0;
    // The course file chooser for saving (path: the suggestion on entry).
    virtual bool ChooseCourseToSave(std::string& path) = 0;
    // The course upload dialog; true when it ended with Yes.
    virtual bool PublishCourse(const std::string& path, bool overwrite) = 0;
    // A course file was opened or saved: recent files and course menus.
    virtual void CourseFileUsed(const std::string& path) = 0;
    // The course file chooser for opening (the cloud folder may be chosen).
    virtual bool ChooseCourseToOpen(std::string& path) = 0;
    // The exercise setup file chooser, for a new lesson's setup.
    virtual bool ChooseSetupFile(std::string& path) = 0;
    // The edited course is gone: the exercises forget its lessons and the
    // setup window shows no page.
    virtual void CourseClosed() = 0;
    // The setup window edits a copy of the lesson's setup; null: no page.
    virtual void LoadLessonSetup(tTutorLesson* lesson) = 0;
    // The main window runs the lesson as it stands.
    virtual void TryLesson(tTutorLesson& lesson) = 0;
    // The recent course files, newest first, as menu texts and paths.
    virtual std::vector<std::pair<std::string, std::string>> RecentCourseFiles() = 0;
    // The editor window was opened or closed (the main window's action follows).
    virtual void EditorShown(bool shown) = 0;
};

class tCourseEditorFiles {
public:
    tCourseEditorFiles(tTutor& course, tToneDataV6& toneData, ICourseEditorHost& host)
        : m_course(course), m_toneData(toneData), m_host(host) {}

    // Before the course goes: Yes saves, No forgets the changes, Cancel
    // keeps everything (false). An unchanged or empty course passes.
    bool ConfirmSaveCourse();
    // The setup window's edits into the edited lesson: a setup that differs
    // is taken, after the question whether to keep the changes when ask and
    // the confirm-changes option are both on. True when the lesson took it
    // (its default name may have changed).
    bool StoreEditedLesson(bool ask);
    bool SaveCourse();
    bool SaveCourseAs();
    // The ".HiS" file beside a modified course: OK deletes it; Cancel gives false.
    bool ConfirmDeleteHistoryFile(const std::string& fileName);
    // The path Save As proposes.
    std::string SuggestedPath(const std::string& courseFolder);
    // Reads a course file into the edited one (false: nothing changed).
    bool InsertCourse(const std::string& fileName);
    // Opens a file into the edited course; a read-only file says so and opens.
    bool OpenCourseFile(const std::string& fileName);
    // After the save question the course is emptied and the exercises
    // forget it; false (nothing changed) when the question was cancelled.
    bool CloseEditedCourse();
    // A new course: the properties of a fresh header (author, the edited
    // course's grouping); on OK and once the old course is closed, an empty
    // course with those properties.
    bool NewCourse(const std::string& author);

    bool Modified = false;
    // The lesson whose setup the setup window edits; null for none.
    tTutorLesson* EditedLesson = nullptr;
    int UnnamedCounter = 1;
    // The user's own definitions while the editor holds the program's
    // (null: none kept); a closed course gives them back.
    const tToneDataV6* SavedDefinitions = nullptr;
    std::string CourseFolder;   // where Save As proposes untitled courses; empty: the user's course folder

private:
    bool WriteTo(const std::string& path);

    tTutor& m_course;
    tToneDataV6& m_toneData;
    ICourseEditorHost& m_host;
};

// The editor's options in the program settings.
namespace CourseEditorSettings {

constexpr std::size_t kConfirmChangesByte = 2374;   // 0 off (the default), 1 on
constexpr int kWindowEntry = 4;

}  // namespace CourseEditorSettings

namespace CourseEditorFiles {

// Whether a course file (path macros allowed) cannot be opened for writing.
// Silent: the editor says "read-only" itself, so the refusal is no error box.
bool IsCourseFileReadOnly(const std::string& fileName);

}  // namespace CourseEditorFiles

// While the editor is open the course's definitions live in the program's
// definitions; the user's own wait in saved until the editor lets them go.
namespace CourseEditorDefinitions {

void Begin(tToneDataV6& active, tToneDataV6& saved, bool& courseDefinitionsActive);
void End(tToneDataV6& active, const tToneDataV6& saved, bool& courseDefinitionsActive);

}  // namespace CourseEditorDefinitions

namespace CourseEditorLayout {

constexpr int kMinSplitterOnRestore = 40;
constexpr int kMinSplitterWhileDragging = 30;
// A record that never stored the splitter holds 0; the editor then opens
// with the default record's share.
constexpr int kDefaultSplitterPercent = 25;

// The splitter's left edge from the stored percent (at least 40 pixels; 0
// counts as the default share).
int SplitterLeftFromPercent(int percent, int clientWidth);
// The percent stored on closing: rounded, halves to even.
int SplitterPercentFromLeft(int left, int clientWidth);
// The left edge while dragging (at least 30 pixels).
int SplitterLeftWhileDragging(int pointerX, int pressX);

}  // namespace CourseEditorLayout
