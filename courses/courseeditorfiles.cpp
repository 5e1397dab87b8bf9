/*
 * Runs the course editor's save, insert, open, new and close commands on one course, asking the
 * user and the host window where needed. Edits in the setup window are first brought into the
 * lesson by StoreEditedLesson, then Modified decides whether to ask about saving. Opening and
 * creating both go through CloseEditedCourse, so the old course is gone before a new one takes its
 * place. The tone definitions travel with the course: they are fetched from the host before
 * writing and handed back after loading, merging or closing.
 */
#include "courses/courseeditorfiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "setups/exsetups.h"
#include "courses/tutor.h"
#include "platform/files.h"
#include "platform/format.h"
#include "music/tonedata.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtUntitled = 16;
constexpr int kTxtKeepSetupChanges = 6113;
constexpr int kTxtEmptyCourse = 6150;
constexpr int kTxtNoTitle = 6152;
constexpr int kTxtSaveChanges = 6156;
constexpr int kTxtReadOnly = 6157;
constexpr int kTxtHistoryText = 6235;
constexpr int kTxtHistoryHeadline = 6236;

// The error code overload does not throw; a path that cannot be checked counts as absent.
bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Looks for the macro itself, so it needs the name before ExpandPathMacros has replaced it.
bool InCloudCache(const std::string& fileName) { return fileName.find(DataAxs::kCloudCacheMacro) != std::string::npos; }

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // A blank text has to leave here, since substr from npos would throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Fills a fresh setup from the window and compares it with the lesson's own. The result tells only
// whether the lesson took the setup; Modified can be set even when it is false. The host's change
// flag is asked before the comparison result at the end, so it is cleared in both cases.
bool tCourseEditorFiles::StoreEditedLesson(bool ask)
{
    if (!EditedLesson || !EditedLesson->Setup)
        return false;
    tTutorLesson& lesson = *EditedLesson;
    const bool confirm = ask && ProgramSettingsRec.Byte(CourseEditorSettings::kConfirmChangesByte) != 0;
    std::unique_ptr<tExSetupBase> edited = DataAxs::CreateExSetupForExercise(lesson.GetExerciseType());
    if (!edited)
        return false;
    m_host.StoreLessonSetup(*edited);
    bool stored = false;
    const bool differs = !edited->Equals(*lesson.Setup);
    if (differs) {
        bool take = true;
        if (confirm) {
            const auto& names = GlobalTexts::Tables().ExerciseNames;
            // The current area is 0 in a lesson plan; the lesson's exercise then supplies the
            // name.
            const int area = m_course.GetCurrentArea() != 0 ? m_course.GetCurrentArea() : lesson.GetExerciseType();
            const std::string areaName =
                area >= 0 && area < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(area)] : std::string();
            // The index counts from 0, so the first lesson of a group is shown as 1.
            take = DialogHelpers::ShowAppMessageBox(SafeFormat(LangText(kTxtKeepSetupChanges),
                                                                {areaName, lesson.IndexInGroup + 1}),
                                                    "", DialogHelpers::mbYesNo | DialogHelpers::mbIconQuestion)
                   == DialogHelpers::idYes;
        }
        if (take) {
            lesson.Setup->Assign(*edited);
            stored = true;
        }
    }
    // A declined change still counts: the window and the lesson now differ.
    if (m_host.TakeSetupWindowChanges() || differs)
        Modified = true;
    return stored;
}

bool tCourseEditorFiles::ConfirmSaveCourse()
{
    if (m_course.IsEmpty())
        return true;
    // The setup window's edits count too: stored first, they may be the only change.
    (void)StoreEditedLesson(true);
    if (!Modified)
        return true;
    switch (DialogHelpers::ShowAppMessageBox(LangText(kTxtSaveChanges), "",
                                             DialogHelpers::mbYesNoCancel | DialogHelpers::mbIconQuestion)) {
    case DialogHelpers::idYes:
        // A failed save or a cancelled Save As comes back as false, which keeps CloseEditedCourse
        // from clearing the course.
        return SaveCourse();
    case DialogHelpers::idNo:
        // The edits stay in the course; only the flag is dropped, as the caller is about to clear
        // it.
        Modified = false;
        return true;
    default:
        return false;
    }
}

bool tCourseEditorFiles::ConfirmDeleteHistoryFile(const std::string& fileName)
{
    // The length test also keeps size() - 4 from wrapping around. The last four characters are
    // taken as the extension: "song.tut" leads to "song.HiS".
    if (!Modified || fileName.size() < 4)
        return true;
    const std::string history = DataAxs::ExpandPathMacros(fileName.substr(0, fileName.size() - 4) + ".HiS");
    if (!Exists(history))
        return true;
    const int answer = DialogHelpers::ShowAppMessageBox(LangText(kTxtHistoryHeadline), LangText(kTxtHistoryText),
                                                        DialogHelpers::mbOkCancel | DialogHelpers::mbIconWarning);
    if (answer != DialogHelpers::idOk)
        return false;
    std::error_code error;
    // A failed removal is ignored, and the save goes on.
    std::filesystem::remove(history, error);
    return true;
}

bool tCourseEditorFiles::WriteTo(const std::string& path)
{
    // Fetched right before writing, so the file gets the definitions as they stand in the window
    // now.
    m_host.GetToneData(m_toneData);
    return m_course.SaveToFile(path, m_toneData);
}

// Falls back to Save As when the course has no file name, when its file no longer exists, or when
// the history question is cancelled, so the user can pick another name.
bool tCourseEditorFiles::SaveCourse()
{
    const std::string file = m_course.GetFileName();
    if (file.empty() || !Exists(DataAxs::ExpandPathMacros(file)) || !ConfirmDeleteHistoryFile(file))
        return SaveCourseAs();
    (void)StoreEditedLesson(true);
    bool ok = WriteTo(file);
    if (ok) {
        m_host.CourseFileUsed(m_course.GetFileName());
        if (InCloudCache(m_course.GetFileName()))
            ok = m_host.PublishCourse(DataAxs::ExpandPathMacros(m_course.GetFileName()), true);
    }
    // A failed upload leaves the course modified although the local file was written.
    Modified = !ok;
    return ok;
}

std::string tCourseEditorFiles::SuggestedPath(const std::string& courseFolder)
{
    const std::string file = m_course.GetFileName();
    if (!file.empty())
        return DataAxs::ExpandPathMacros(file);
    std::string name = DataAxs::MakeSafeFileName(m_course.Header.Title, 30);
    // The counter advances with each nameless suggestion, even if the user then cancels: the first
    // ends in "_1", the next in "_2".
    if (name.empty())
        name = LangText(kTxtUntitled) + "_" + std::to_string(UnnamedCounter++);
    return courseFolder + name + ".tut";
}

bool tCourseEditorFiles::SaveCourseAs()
{
    if (m_course.IsEmpty()) {
        DialogHelpers::ShowInfoMessage(LangText(kTxtEmptyCourse), "");
        // Having nothing to save counts as success.
        return true;
    }
    (void)StoreEditedLesson(true);
    if (Trimmed(m_course.Header.Title).empty()) {
        DialogHelpers::ShowInfoMessage(LangText(kTxtNoTitle), "");
        // The dialog works on a copy, so Cancel leaves the course's header alone. Saving continues
        // either way, even without a title.
        tTutorHeaderV6 header = m_course.Header;
        if (m_host.EditCourseProperties(header)) {
            m_course.Header.Title = header.Title;
            m_course.Header.Description = header.Description;
            m_course.Header.Author = header.Author;
            m_course.SetGrouping(header.Grouping);
            Modified = true;
        }
    }
    // An untitled course is proposed in the user's course folder; a name
    // alone would be saved wherever the program happened to start.
    std::string folder = CourseFolder.empty() ? DataAxs::GetCourseFolder(ProgramSettingsRec) : CourseFolder;
    // SuggestedPath joins folder and name directly; without the slash "/courses" and "song" would
    // give "/coursessong.tut".
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::string path = SuggestedPath(folder);
    // The history question comes second because it concerns the file finally chosen, not the
    // suggestion.
    if (!m_host.ChooseCourseToSave(path) || !ConfirmDeleteHistoryFile(path))
        return false;
    bool ok = WriteTo(path);
    if (ok) {
        m_host.CourseFileUsed(m_course.GetFileName());
        if (InCloudCache(m_course.GetFileName())) {
            ok = m_host.PublishCourse(DataAxs::ExpandPathMacros(m_course.GetFileName()), false);
            // With the name gone, the next Save goes through Save As again.
            if (!ok)
                m_course.SetFileName("");
        }
    }
    Modified = !ok;
    return ok;
}

bool tCourseEditorFiles::InsertCourse(const std::string& fileName)
{
    (void)StoreEditedLesson(false);
    if (!m_course.OwnDefinitions)
        m_course.OwnDefinitions = std::make_unique<tToneDataV6>();
    // The window's definitions go into the course before the merge, because the course's set
    // replaces the window's afterwards; edits made there would otherwise be lost.
    m_host.GetToneData(*m_course.OwnDefinitions);
    tFileTutor other;
    if (!other.LoadFromFile(fileName))
        return false;
    m_course.MergeFrom(other);
    Modified = true;
    m_host.SetToneData(*m_course.OwnDefinitions);
    return true;
}

bool tCourseEditorFiles::CloseEditedCourse()
{
    // Nothing is cleared before this question has passed.
    if (!ConfirmSaveCourse())
        return false;
    m_course.Clear();
    m_course.OwnDefinitions.reset();
    EditedLesson = nullptr;   // it went with the course
    Modified = false;
    // Puts the user's definitions back in both the program and the window; without a kept set the
    // current ones stay.
    if (SavedDefinitions) {
        m_toneData.Assign(*SavedDefinitions);
        m_host.SetToneData(m_toneData);
    }
    m_host.CourseClosed();
    return true;
}

bool tCourseEditorFiles::NewCourse(const std::string& author)
{
    tTutorHeaderV6 header;
    header.Author = author;
    // Read before the old course is cleared; a course without a grouping gives a lesson plan.
    header.Grouping = m_course.GetGrouping() != 0 ? m_course.GetGrouping() : 2;
    // The dialog comes first, so cancelling it leaves the old course open.
    if (!m_host.EditCourseProperties(header) || !CloseEditedCourse())
        return false;
    m_course.Header.Title = header.Title;
    m_course.Header.Description = header.Description;
    m_course.Header.Author = header.Author;
    m_course.SetGrouping(header.Grouping);
    // A course that stays empty still closes without a question, since ConfirmSaveCourse tests for
    // emptiness first.
    Modified = true;
    return true;
}

bool tCourseEditorFiles::OpenCourseFile(const std::string& fileName)
{
    if (!CloseEditedCourse())
        return false;
    // The previous course is already closed here, so a failed load does not bring it back.
    if (!m_course.LoadFromFile(fileName)) {
        DialogHelpers::ShowInfoMessage(LangText(5014), DataAxs::ExpandPathMacros(fileName));
        return false;
    }
    // The course's own chords, intervals and scales are the ones its lessons name.
    if (m_course.OwnDefinitions) {
        // This follows the restore in CloseEditedCourse; a course without definitions of its own
        // runs with those restored there.
        m_toneData.Assign(*m_course.OwnDefinitions);
        m_host.SetToneData(m_toneData);
    }
    m_host.CourseFileUsed(m_course.GetFileName());
    if (CourseEditorFiles::IsCourseFileReadOnly(fileName))
        DialogHelpers::ShowInfoMessage(LangText(kTxtReadOnly), "");
    return true;
}

bool CourseEditorFiles::IsCourseFileReadOnly(const std::string& fileName)
{
    // The same open as the data layer's writability test, without its error box.
    const Files::OpenResult opened = Files::Open(DataAxs::ExpandPathMacros(fileName), Files::Access::ReadWrite,
                                                 Files::Deny::None, Files::Create::No);
    // A missing file also counts as read-only, because the open does not create one.
    if (opened.fd < 0)
        return true;
    ::close(opened.fd);
    return false;
}

void CourseEditorDefinitions::Begin(tToneDataV6& active, tToneDataV6& saved, bool& courseDefinitionsActive)
{
    // A second Begin would copy the course's definitions over the user's saved ones.
    if (courseDefinitionsActive)
        return;
    saved.Assign(active);
    courseDefinitionsActive = true;
}

void CourseEditorDefinitions::End(tToneDataV6& active, const tToneDataV6& saved, bool& courseDefinitionsActive)
{
    // Without a matching Begin, saved may be stale and would overwrite the active definitions.
    if (!courseDefinitionsActive)
        return;
    active.Assign(saved);
    courseDefinitionsActive = false;
}

int CourseEditorLayout::SplitterLeftFromPercent(int percent, int clientWidth)
{
    if (percent <= 0)
        percent = kDefaultSplitterPercent;
    // Width 800 with percent 0 gives 25 percent, 200 pixels; 3 percent gives 24, raised to 40. The
    // division drops fractions.
    return std::max(kMinSplitterOnRestore, percent * clientWidth / 100);
}

int CourseEditorLayout::SplitterPercentFromLeft(int left, int clientWidth)
{
    if (clientWidth <= 0)
        return 0;
    // Left 5 of width 200 is 2.5 and gives 2. A result of 0 is read back as the default share.
    return static_cast<int>(std::nearbyint(100.0 * left / clientWidth));   // the default mode rounds halves to even
}

int CourseEditorLayout::SplitterLeftWhileDragging(int pointerX, int pressX)
{
    // Pointer 300 pressed at 4 gives 296; pointer 20 gives 16, raised to 30.
    return std::max(kMinSplitterWhileDragging, pointerX - pressX);
}
