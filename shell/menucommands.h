#pragma once

// The main window's user commands that run a few steps over other parts of
// the program: exporting the current user, deleting a course on the online
// service and mailing a course file. The steps are here, the windows and
// stores behind a host. No Qt; main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "shell/actionhandlers.h"

class tCXBasicManager;

namespace MenuCommands {

// Export tags: bit 0 by mail, bit 3 through the export/import window.
inline constexpr int kExportByMail = 1;
inline constexpr int kExportWithDialog = 8;
inline constexpr std::uint16_t kAllExercises = 32766;   // exercises 1..14
inline constexpr int kTxtExportTitle = 4012;
inline constexpr const char* kExportFilter = "Cantorix export|*.cxz";

class IExportHost {
public:
    virtual ~IExportHost() = default;
    virtual bool CourseMode() const = 0;
    // Exercises of mask with answered questions not yet saved.
    virtual std::uint16_t UnsavedExercises(std::uint16_t mask) const = 0;
    virtual ActionHandlers::tReply AskSaveResults() = 0;
    virtual void SaveResults(std::uint16_t exercises, bool course) = 0;
    virtual void ResetAllExercises() = 0;
    virtual void PauseExercise(bool pause) = 0;
    virtual void ShowExportDialog(bool toMail) = 0;
    virtual void ExportByMail() = 0;
    virtual std::string ExportFolder() = 0;
    virtual std::string DefaultExportName() = 0;
    // The save dialog with the proposed path; empty when cancelled.
    virtual std::string ChooseExportFile(const std::string& proposed) = 0;
    virtual void ExportToFile(const std::string& folder, const std::string& name) = 0;
    virtual void SetExportFolder(const std::string& folder) = 0;
};

void ExportCurrentUser(IExportHost& host, int tag);

// Who still uses a course of the online service.
struct tCourseUse {
    int classes = 0;
    int users = 0;
    std::string classNames;   // joined
    std::string userNames;    // joined full names
};

class ICloudCourseHost {
public:
    virtual ~ICloudCourseHost() = default;
    virtual bool CloudSyncActive() const = 0;
    // The course list of the service; false when nothing was chosen.
    virtual bool ChooseCloudCourse(std::string& name) = 0;
    virtual void RequestUserList() = 0;
    virtual tCourseUse FindCourseUse(const std::string& path) = 0;
    virtual bool ConfirmDelete(const std::string& question) = 0;
    // Clears the course of the classes using it, saves and sends them.
    virtual void ReleaseClasses(const std::string& path) = 0;
    // Clears the users' queued course and uploads them; downloads them
    // again when an upload failed.
    virtual void ReleaseUsers(const std::string& path) = 0;
    virtual void DeleteCourse(const std::string& name) = 0;
};

// "$$CLOUDCACHE$$/" + name.
std::string CloudCoursePath(const std::string& name);
// The names are put in as they are, never read as a format.
std::string DeleteQuestion(const tCourseUse& use);
void DeleteCloudCourse(ICloudCourseHost& host);

// The string-scheme entries, tags 0..13 in the order of the schemes.
inline constexpr int kStringSchemeCount = 14;

class IStringSchemeHost {
public:
    virtual ~IStringSchemeHost() = default;
    virtual void SelectStringScheme(int scheme) = 0;
    virtual bool CustomStringProfileCurrent() const = 0;
    // The custom string tuner on the current profile, modal.
    virtual void ShowCustomStringTuner() = 0;
    virtual void ApplyInstrumentProfiles() = 0;
    virtual bool ExerciseCurrent() const = 0;
    virtual void LayoutAnswerArea() = 0;
};

// A custom scheme is tuned before the instruments are drawn with it.
void SelectStringScheme(IStringSchemeHost& host, int tag);

// The toolbar entries of the view menu as it opens.
struct tToolbarEntry {
    const char* action;
    int window;   // the tool window whose shown byte checks the entry
    bool enabled = false;
    bool checked = false;
};
using tToolbarEntries = std::array<tToolbarEntry, 5>;
// The result, speed and extra toolbars need an exercise, the notes toolbar
// the notation menu; a disabled entry is never checked.
tToolbarEntries ToolbarViewEntries(bool exerciseCurrent, bool notationEnabled,
                                   const std::function<bool(int window)>& shown);

// An add-interval entry (diatonic steps -8..8) enters that degree into the
// answer when the exercise's answer manager edits a voice; true when it did.
bool AddInterval(tCXBasicManager* manager, int steps);

// The help topic of a theory help entry by its tag; topic 0 for any other tag.
int TheoryHelpTopic(int tag);

}  // namespace MenuCommands
