/*
 * Runs the menu commands that take several steps, each as a fixed sequence of calls on a host that
 * supplies the windows and stores, so the order of the calls is the logic kept here. The functions
 * share no state; what one step learns, such as the mask of unsaved exercises or the use of a
 * course, reaches the next through locals. The smaller functions turn tags and flags into entries,
 * texts and topics.
 */
#include "shell/menucommands.h"

#include "instruments/editmanager.h"
#include "platform/langtexts.h"

namespace MenuCommands {

namespace {

constexpr int kTxtCourseUsedBy = 6250;
constexpr int kTxtContinue = 4544;

// Keeps the trailing slash, so FolderOf plus NameOf gives the path back: "/a/b.cxz" splits into
// "/a/" and "b.cxz".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void ExportCurrentUser(IExportHost& host, int tag)
{
    // Cancel leaves before the exercise is paused, so no pause stays behind. After No the reset
    // still runs, just without a save.
    if (const std::uint16_t found = host.UnsavedExercises(kAllExercises); found != 0) {
        const ActionHandlers::tReply reply = host.CourseMode() ? ActionHandlers::tReply::Yes : host.AskSaveResults();
        if (reply == ActionHandlers::tReply::Cancel)
            return;
        if (reply == ActionHandlers::tReply::Yes)
            host.SaveResults(found, host.CourseMode());
        host.ResetAllExercises();
    }
    host.PauseExercise(true);
    const bool byMail = (tag & kExportByMail) != 0;
    if ((tag & kExportWithDialog) != 0) {
        host.ShowExportDialog(byMail);
    } else if (byMail) {
        host.ExportByMail();
    } else {
        std::string folder = host.ExportFolder();
        // Folder and name are simply concatenated below. An empty folder gets no slash, or the
        // proposal would point at the root.
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        const std::string chosen = host.ChooseExportFile(folder + host.DefaultExportName());
        if (!chosen.empty()) {
            host.ExportToFile(FolderOf(chosen), NameOf(chosen));
            host.SetExportFolder(FolderOf(chosen));
        }
    }
    host.PauseExercise(false);
}

std::string CloudCoursePath(const std::string& name) { return "$$CLOUDCACHE$$/" + name; }

std::string DeleteQuestion(const tCourseUse& use)
{
    std::string question = LangText(kTxtCourseUsedBy);
    if (!use.classNames.empty())
        question += " " + use.classNames;
    if (!use.userNames.empty())
        question += "\n" + use.userNames;
    return question + "\n\n" + LangText(kTxtContinue);
}

void DeleteCloudCourse(ICloudCourseHost& host)
{
    if (!host.CloudSyncActive())
        return;
    std::string name;
    // An empty name would give the path of the cache folder itself.
    if (!host.ChooseCloudCourse(name) || name.empty())
        return;
    host.RequestUserList();
    const std::string path = CloudCoursePath(name);
    const tCourseUse use = host.FindCourseUse(path);
    // Only a course in use needs the question; an unused one goes on to deletion directly.
    if ((use.classes > 0 || use.users > 0) && !host.ConfirmDelete(DeleteQuestion(use)))
        return;
    // Classes and users let go of the course before it is deleted, so none is left referring to a
    // missing one. They are matched by cache path, the deletion by bare name.
    if (use.classes > 0)
        host.ReleaseClasses(path);
    if (use.users > 0)
        host.ReleaseUsers(path);
    host.DeleteCourse(name);
}

void SelectStringScheme(IStringSchemeHost& host, int tag)
{
    if (tag < 0 || tag >= kStringSchemeCount)
        return;
    host.SelectStringScheme(tag);
    if (host.CustomStringProfileCurrent())
        host.ShowCustomStringTuner();
    host.ApplyInstrumentProfiles();
    if (host.ExerciseCurrent())
        host.LayoutAnswerArea();
}

tToolbarEntries ToolbarViewEntries(bool exerciseCurrent, bool notationEnabled,
                                   const std::function<bool(int window)>& shown)
{
    tToolbarEntries entries{{{"Action_ViewToolb_Standard", 0},
                             {"Action_ViewToolb_Result", 4},
                             {"Action_ViewToolb_Speed", 5},
                             {"Action_ViewToolb_Extra", 6},
                             {"Action_ViewToolb_Notes", 7}}};
    for (tToolbarEntry& entry : entries) {
        // Window 0 is enabled in every case.
        entry.enabled = entry.window == 0 || (entry.window == 7 ? notationEnabled : exerciseCurrent);
        // An empty function would throw when called, so it is tested first and leaves the entry
        // unchecked.
        entry.checked = entry.enabled && shown && shown(entry.window);
    }
    return entries;
}

bool AddInterval(tCXBasicManager* manager, int steps)
{
    // The cast also gives null for a null manager, so both cases return false.
    auto* editor = dynamic_cast<tCXEditVoiceManager*>(manager);
    if (editor == nullptr)
        return false;
    editor->EnterScaleDegree(steps);
    return true;
}

int TheoryHelpTopic(int tag)
{
    // A table because the topics don't follow the tags: tag 4 gives 10046, tag 5 gives 10044.
    constexpr int kTopics[] = {10039, 10042, 10043, 10045, 10046, 10044};
    return tag >= 0 && tag < 6 ? kTopics[tag] : 0;
}

}  // namespace MenuCommands
