/*
 * Tests saving, opening, inserting, replacing and closing a course in the editor, and how edits in
 * the setup window reach the lesson. FakeHost stands in for the window and its dialogs: its fields
 * set the answers, and its log shows which calls came and in what order. Fixture joins it with a
 * real tTutor that already holds one lesson, a fake dialog host and a temporary folder, so files
 * are really written. A test sets the answers, calls tCourseEditorFiles and then compares results,
 * Modified, the log, the message boxes or the files on disk.
 */
#include "courses/courseeditorfiles.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include <gtest/gtest.h>

#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/tutor.h"
#include "music/builtintones.h"
#include "music/tonedata.h"
#include "platform/langtexts.h"
#include "platform/tempdir.h"
#include "platform/tests/temp_folder.h"

namespace {

using namespace DialogHelpers;

class FakeHost final : public ICourseEditorHost {
public:
    // The window's state is the lesson's, or, with a change, one bar more.
    void StoreLessonSetup(tExSetupBase& setup) override
    {
        log.push_back("store");
        // One is added to the bar count of whatever setup is passed in, so it differs from the
        // lesson it was taken from; a setup that is not a rhythm one stays as it is.
        if (setupChange)
            if (tRhythmExSetupV6* rhythm = DataAxs::AsRhythmExSetup(&setup))
                rhythm->Record[kRhBars] = static_cast<std::uint8_t>(rhythm->Record[kRhBars] + 1);
    }
    // exchange clears the flag as it reads it, so the changes are reported once.
    bool TakeSetupWindowChanges() override { return std::exchange(windowChanges, false); }
    void GetToneData(tToneDataV6&) override { log.push_back("definitions"); }
    void SetToneData(const tToneDataV6&) override { log.push_back("definitions back"); }
    bool EditCourseProperties(tTutorHeaderV6& header) override
    {
        log.push_back("properties");
        // An empty newTitle plays Cancel, but the title passed in is overwritten with it even
        // then.
        header.Title = newTitle;
        return !newTitle.empty();
    }
    bool ChooseCourseToSave(std::string& path) override
    {
        // The incoming path is logged before it is replaced, which lets a test see the file name
        // that was suggested.
        log.push_back("choose " + std::filesystem::path(path).filename().string());
        if (chosen.empty())
            return false;
        path = chosen;
        return true;
    }
    bool PublishCourse(const std::string& path, bool overwrite) override
    {
        log.push_back(std::string("publish ") + (overwrite ? "overwrite " : "new ") +
                      std::filesystem::path(path).filename().string());
        return publishes;
    }
    void CourseFileUsed(const std::string&) override { log.push_back("recent"); }
    bool ChooseCourseToOpen(std::string& path) override
    {
        log.push_back("choose to open");
        path = chosen;
        return !chosen.empty();
    }
    bool ChooseSetupFile(std::string&) override { return false; }
    void CourseClosed() override { log.push_back("closed"); }
    void LoadLessonSetup(tTutorLesson* lesson) override { log.push_back(lesson ? "setup " + lesson->Name : "no setup"); }
    void TryLesson(tTutorLesson& lesson) override { log.push_back("try " + lesson.Name); }
    std::vector<std::pair<std::string, std::string>> RecentCourseFiles() override { return {}; }
    void EditorShown(bool shown) override { log.push_back(shown ? "shown" : "hidden"); }

    std::vector<std::string> log;
    std::string chosen;
    std::string newTitle;
    bool publishes = true;
    bool setupChange = false;
    bool windowChanges = false;
};

// Members are destroyed in reverse order, so temp comes first to outlive scopedFolders, and files
// comes last because it is made from course, toneData and host. texts exists before the
// constructor body sets the language texts.
struct Fixture {
    explicit Fixture(const char* folder = "courseeditorfiles") : temp(folder)
    {
        DataAxs::tFolders folders = DataAxs::Folders();
        folders.CloudCacheDir = temp.Path("cloud/");
        folders.CommonDir = temp.Path("common/");
        std::filesystem::create_directories(folders.CloudCacheDir);
        scopedFolders = std::make_unique<DataAxs::ScopedFolders>(folders);
        SetLangText(6156, "Save changes?");
        SetLangText(6150, "An empty course is not saved.");
        SetLangText(6152, "The course needs a title.");
        SetLangText(6157, "The file is read-only.");
        SetLangText(6236, "Delete the history?");
        SetLangText(16, "Course");
        AddLesson();
        files.CourseFolder = temp.Path("");
    }
    void AddLesson()
    {
        // The header and the group lists each hold the grouping, so both are set together.
        course.Header.Grouping = course.Groups.Grouping = 2;
        tTutorGroupList& plan = course.GetGroupList(0);
        if (plan.Count() == 0)
            plan.Add(std::make_unique<tLessonGroup>("M", 0, 0));
        (void)plan.GetGroup(0)->AddLesson(std::make_unique<tTutorLesson>(4, 0));
        // A second call would add to the same group, and the edited lesson would still be the
        // first one.
        files.EditedLesson = plan.GetGroup(0)->GetLesson(0);
    }
    bool Saved(const std::string& path) const { return std::filesystem::exists(path); }

    TempFolder temp;
    std::unique_ptr<DataAxs::ScopedFolders> scopedFolders;
    LangTexts::ScopedLangTexts texts;
    FakeDialogHost dialogs;
    ScopedDialogHost scope{dialogs};
    tTutor course;
    tToneDataV6 toneData;
    FakeHost host;
    tCourseEditorFiles files{course, toneData, host};
};

}  // namespace

TEST(CourseEditorFiles, TheSaveQuestion)
{
    struct Case {
        bool modified, empty;
        int answer;
        bool result, stillModified, asked;
    };
    // No lets the caller go on and drops the changes, so Modified is cleared without a save;
    // Cancel returns false and keeps it set. The answer is set in the unasked cases too, where the
    // box count shows that it was not used.
    const Case cases[] = {
        {false, false, idYes, true, false, false},
        {true, true, idYes, true, true, false},     // an empty course is never asked about
        {true, false, idNo, true, false, true},
        {true, false, idCancel, false, true, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.empty)
            f.course.Clear();
        f.files.Modified = c.modified;
        f.dialogs.answers = {c.answer};
        EXPECT_EQ(f.files.ConfirmSaveCourse(), c.result) << c.answer;
        EXPECT_EQ(f.files.Modified, c.stillModified) << c.answer;
        EXPECT_EQ(f.dialogs.boxes.size(), c.asked ? 1u : 0u) << c.answer;
    }
}

TEST(CourseEditorFiles, SaveAsOfAnUntitledCourseAsksForTheTitleAndAnEmptyCourseIsNeverWritten)
{
    Fixture f;
    f.host.newTitle = "Rhythms";
    f.host.chosen = f.temp.Path("rhythms.tut");
    ASSERT_TRUE(f.files.SaveCourseAs());
    EXPECT_EQ(f.course.Header.Title, "Rhythms");
    // The window's edits are stored before anything is asked, and the title comes before the
    // chooser because the suggested file name is made from it.
    const std::vector<std::string> expected{"store", "properties", "choose Rhythms.tut", "definitions", "recent"};
    EXPECT_EQ(f.host.log, expected);
    EXPECT_TRUE(f.Saved(f.host.chosen));
    EXPECT_FALSE(f.files.Modified);

    Fixture empty;
    empty.course.Clear();
    empty.host.chosen = empty.temp.Path("empty.tut");
    // Leaving an empty course unsaved counts as success: the result is true although no file
    // exists and a message was shown.
    EXPECT_TRUE(empty.files.SaveCourseAs());
    EXPECT_FALSE(empty.Saved(empty.host.chosen));
    ASSERT_EQ(empty.dialogs.boxes.size(), 1u);
    EXPECT_EQ(empty.dialogs.boxes[0].message, "An empty course is not saved.");

    Fixture untitled;   // no title and none given: the suggestion numbers untitled courses
    // "Course" is language text 16, and the number goes up with each call even though no file was
    // written in between.
    EXPECT_EQ(untitled.files.SuggestedPath("/c/"), "/c/Course_1.tut");
    EXPECT_EQ(untitled.files.SuggestedPath("/c/"), "/c/Course_2.tut");
    EXPECT_FALSE(untitled.files.SaveCourseAs()) << "a cancelled chooser";
}

TEST(CourseEditorFiles, CloudCoursesArePublished)
{
    Fixture f;
    f.course.Header.Title = "Cloud";
    // The chooser gives an expanded path, but the course is expected to keep the macro form, as
    // the file name check below shows.
    f.host.chosen = DataAxs::ExpandPathMacros("$$CLOUDCACHE$$/cloud.tut");
    ASSERT_TRUE(f.files.SaveCourseAs());
    EXPECT_EQ(f.host.log.back(), "publish new cloud.tut");
    EXPECT_EQ(f.course.GetFileName(), "$$CLOUDCACHE$$/cloud.tut");

    f.host.log.clear();
    f.files.Modified = true;
    ASSERT_TRUE(f.files.SaveCourse());
    EXPECT_EQ(f.host.log.back(), "publish overwrite cloud.tut");

    // A failed publication keeps the changes and, after Save As, forgets the name.
    f.host.publishes = false;
    f.files.Modified = true;
    EXPECT_FALSE(f.files.SaveCourseAs());
    EXPECT_TRUE(f.files.Modified);
    EXPECT_EQ(f.course.GetFileName(), "");
}

TEST(CourseEditorFiles, AHistoryFileIsAskedAboutAndCancelTurnsSaveIntoSaveAs)
{
    Fixture f;
    f.course.Header.Title = "History";
    const std::string path = f.temp.Path("history.tut");
    f.host.chosen = path;
    ASSERT_TRUE(f.files.SaveCourseAs());
    std::ofstream(f.temp.Path("history.HiS")) << "h";
    f.files.Modified = true;
    f.host.log.clear();
    f.host.chosen.clear();   // the Save As that follows is cancelled
    f.dialogs.answers = {idCancel};
    EXPECT_FALSE(f.files.SaveCourse());
    ASSERT_FALSE(f.dialogs.boxes.empty());
    EXPECT_EQ(f.dialogs.boxes[0].message, "Delete the history?");
    // The log ends at the chooser; the "definitions" and "recent" of a completed Save As do not
    // follow.
    EXPECT_EQ(f.host.log, (std::vector<std::string>{"store", "choose history.tut"}));
    EXPECT_TRUE(std::filesystem::exists(f.temp.Path("history.HiS")));

    f.dialogs.answers = {idOk};
    f.dialogs.boxes.clear();
    EXPECT_TRUE(f.files.SaveCourse());
    EXPECT_FALSE(std::filesystem::exists(f.temp.Path("history.HiS")));
}

TEST(CourseEditorFiles, AReadOnlyFileSaysSoAndOpens)
{
    Fixture f;
    f.course.Header.Title = "Read only";
    const std::string path = f.temp.Path("ro.tut");
    f.host.chosen = path;
    ASSERT_TRUE(f.files.SaveCourseAs());
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    f.course.Clear();
    f.dialogs.boxes.clear();
    // The file opens and the read-only notice is the only box: the probe for
    // writability reports nothing of its own.
    const auto openReadOnly = [&f, &path] {
        return f.files.OpenCourseFile(path) && !f.course.IsEmpty() && f.dialogs.boxes.size() == 1
               && f.dialogs.boxes.back().message == "The file is read-only.";
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(openReadOnly());
        return;
    }
    // Root writes to read-only files: a child that has given up root opens it.
    for (std::filesystem::path folder = path; folder.has_parent_path() && folder != folder.parent_path();) {
        // The child needs search permission on the folders above the file. rfind at position 0
        // tests for a prefix, and the added "/" lets the private temporary folder match its own
        // path, which ends in one.
        folder = folder.parent_path();
        if ((folder.string() + "/").rfind(Paths::PrivateTempDir(), 0) == 0)
            ::chmod(folder.c_str(), 0755);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: once the user ID is given up, the process may no longer
        // change its group.
        const bool dropped = ::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0;
        // _Exit runs no destructors, so the child does not remove the temporary folder its parent
        // still uses; the result goes back as the exit status.
        std::_Exit(dropped && openReadOnly() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED comes first because the exit status has a meaning only for a child that ended
    // normally, not by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a read-only file opens and says so for a user who cannot write it";
}

TEST(CourseEditorFiles, InsertingACourseMergesItsLessons)
{
    Fixture f;
    f.course.Header.Title = "Other";
    const std::string path = f.temp.Path("other.tut");
    f.host.chosen = path;
    ASSERT_TRUE(f.files.SaveCourseAs());
    Fixture g("courseeditorfiles_into");
    // Modified is cleared so that the check after the insertion shows that the insertion set it.
    g.files.Modified = false;
    ASSERT_TRUE(g.files.InsertCourse(path));
    EXPECT_TRUE(g.files.Modified);
    // Each fixture starts with one group, so two here means the inserted group was added and not
    // joined with the one of the same name.
    EXPECT_EQ(g.course.GetGroupList(0).Count(), 2);
    EXPECT_EQ(g.host.log.back(), "definitions back");
    EXPECT_FALSE(g.files.InsertCourse(g.temp.Path("missing.tut")));
}

TEST(CourseEditorFiles, TheSplitterIsKeptAsAPercentage)
{
    using namespace CourseEditorLayout;
    EXPECT_EQ(SplitterLeftFromPercent(30, 1000), 300);
    // 2 percent of 1000 would be 20, so the expected 40 is a lower limit; a stored 0 is taken as
    // 25 percent.
    EXPECT_EQ(SplitterLeftFromPercent(2, 1000), 40);
    EXPECT_EQ(SplitterLeftFromPercent(0, 1000), 250) << "nothing stored: the default share";
    EXPECT_EQ(SplitterPercentFromLeft(300, 1000), 30);
    EXPECT_EQ(SplitterPercentFromLeft(125, 1000), 12) << "12.5 rounds to even";
    EXPECT_EQ(SplitterPercentFromLeft(135, 1000), 14) << "13.5 rounds to even";
    // The results fit the first number less the second, but at least 30: 50 - 30 is 20 and gives
    // 30, while 200 - 10 gives 190.
    EXPECT_EQ(SplitterLeftWhileDragging(50, 30), 30);
    EXPECT_EQ(SplitterLeftWhileDragging(200, 10), 190);
    // Closing and reopening keeps the place.
    EXPECT_EQ(SplitterLeftFromPercent(SplitterPercentFromLeft(330, 1100), 1100), 330);
}

TEST(CourseEditorFiles, ANewCourseComesAfterTheOldOneIsClosed)
{
    struct Case {
        const char* title;   // the properties dialog's answer; empty: Cancel
        int saveAnswer;      // the save question about the changed old course
        bool result, emptied;
    };
    const Case cases[] = {
        {"", idYes, false, false},           // properties cancelled: nothing is asked
        {"Fresh", idCancel, false, false},   // the old course stays
        {"Fresh", idNo, true, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        // The old course is changed, so closing it needs the save question; in the first case the
        // properties are cancelled before that, and idYes is not used.
        f.files.Modified = true;
        f.dialogs.answers = {c.saveAnswer};
        f.host.newTitle = c.title;
        EXPECT_EQ(f.files.NewCourse("Ann Lee"), c.result) << c.title;
        EXPECT_EQ(f.course.IsEmpty(), c.emptied) << c.title;
        if (!c.emptied)
            continue;
        EXPECT_EQ(f.course.Header.Title, "Fresh");
        EXPECT_EQ(f.course.Header.Author, "Ann Lee");
        EXPECT_EQ(f.course.GetGrouping(), 2) << "the edited course's grouping";
        EXPECT_TRUE(f.files.Modified);
        EXPECT_NE(std::find(f.host.log.begin(), f.host.log.end(), "closed"), f.host.log.end());
    }
}

TEST(CourseEditorFiles, AClosedCourseGivesTheUsersDefinitionsBack)
{
    Fixture f;
    const auto customChords = [](const tToneDataV6& data) { return data.GetList(kToneKindChord)->GetCustomCount(); };
    // An ID past the built-in chords makes the definition a custom one, which is what customChords
    // counts.
    const int id = kBuiltInChords + 2;
    f.toneData.GetList(kToneKindChord)->StoreDefinition(id, {{}, "mine"});   // the user's own chord
    tToneDataV6 saved;
    bool active = false;
    CourseEditorDefinitions::Begin(f.toneData, saved, active);
    EXPECT_TRUE(active);
    EXPECT_EQ(customChords(saved), 1);
    // The course's definitions replace them; a second begin keeps what was saved first.
    f.toneData.ClearCustomDefinitions();
    // active is already true, so Begin leaves saved alone; a new copy would hold the cleared list,
    // and the count would be 0, not 1.
    CourseEditorDefinitions::Begin(f.toneData, saved, active);
    EXPECT_EQ(customChords(saved), 1);

    f.files.SavedDefinitions = &saved;
    f.files.Modified = false;
    ASSERT_TRUE(f.files.CloseEditedCourse());
    EXPECT_TRUE(f.course.IsEmpty());
    EXPECT_EQ(f.files.EditedLesson, nullptr) << "the edited lesson went with the course";
    EXPECT_EQ(customChords(f.toneData), 1) << "the user's definitions are back for the next course";
    EXPECT_EQ(f.host.log.back(), "closed");

    // The list is emptied again so that the count of 1 below can only come from End.
    f.toneData.ClearCustomDefinitions();
    CourseEditorDefinitions::End(f.toneData, saved, active);
    EXPECT_FALSE(active);
    EXPECT_EQ(customChords(f.toneData), 1);
}

TEST(CourseEditorFiles, TheSetupWindowsEditsGoIntoTheEditedLesson)
{
    struct Case {
        const char* what;
        bool confirmOption, ask, setupChange, windowChanges;
        int answer;
        bool stored, modified, asked;
    };
    // stored tells whether the lesson got the extra bar, modified whether the course counts as
    // changed. They differ when the answer is No and when just the window's own changes are
    // reported: the lesson stays as it was, but Modified is set.
    const Case cases[] = {
        {"unchanged", true, true, false, false, idYes, false, false, false},
        {"confirm-changes off: stored silently", false, true, true, false, idNo, true, true, false},
        {"kept after the question", true, true, true, false, idYes, true, true, true},
        {"declined: still a change", true, true, true, false, idNo, false, true, true},
        {"not asked", true, false, true, false, idNo, true, true, false},
        {"the window's own changes", true, true, false, true, idYes, false, true, false},
    };
    // The settings are global, so they are copied here and put back after the loop.
    const tProgramSettingsRec settings = ProgramSettingsRec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        SetLangText(6113, "The setup of %s in lesson %d was changed. Keep it?");
        ProgramSettingsRec.SetByte(CourseEditorSettings::kConfirmChangesByte, c.confirmOption ? 1 : 0);
        f.host.setupChange = c.setupChange;
        f.host.windowChanges = c.windowChanges;
        f.dialogs.answers = {c.answer};
        tTutorLesson& lesson = *f.files.EditedLesson;
        const int bars = DataAxs::AsRhythmExSetup(lesson.Setup.get())->Record[kRhBars];
        EXPECT_EQ(f.files.StoreEditedLesson(c.ask), c.stored);
        EXPECT_EQ(DataAxs::AsRhythmExSetup(lesson.Setup.get())->Record[kRhBars], c.stored ? bars + 1 : bars);
        EXPECT_EQ(f.files.Modified, c.modified);
        ASSERT_EQ(f.dialogs.boxes.size(), c.asked ? 1u : 0u);
        // The edited lesson has index 0 in its group, and the question numbers it from 1.
        if (c.asked)
            EXPECT_NE(f.dialogs.boxes[0].message.find("in lesson 1 was"), std::string::npos) << f.dialogs.boxes[0].message;
    }
    ProgramSettingsRec = settings;

    // An edit in the setup window alone is a change the save question asks about.
    Fixture only;
    only.host.setupChange = true;
    // Cancel makes the one box stop the caller, and the setup change noticed before it leaves
    // Modified set.
    only.dialogs.answers = {idCancel};
    EXPECT_FALSE(only.files.ConfirmSaveCourse());
    EXPECT_TRUE(only.files.Modified);
    EXPECT_EQ(only.dialogs.boxes.size(), 1u);

    Fixture none;   // without an edited lesson the window is not asked
    none.files.EditedLesson = nullptr;
    EXPECT_FALSE(none.files.StoreEditedLesson(true));
    EXPECT_TRUE(none.host.log.empty());
}
