#pragma once

// The student overview's controller (tUserListCommonObject): the user,
// exercise, period and course filters kept in step with the program-wide
// result filter, the user list behind the users grid, the cloud result
// downloads, and the statistics filter handed to the reports. The window
// reaches it through IOverviewView. Main thread.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/resultfilters.h"
#include "core/userlists.h"

class tClassInfo;
class tClassList;

namespace UserListCommon {

inline constexpr int kTagAllUsers = 10000;
inline constexpr int kTagAllStudents = 10001;
inline constexpr int kTagAllTeachers = 10002;
inline constexpr int kTagNotInClass = 10003;
inline constexpr int kMaxSilentDownloads = 150;
inline constexpr int kTxtManyDownloads = 7044;       // "%d" = users
inline constexpr int kTxtManyDownloadsHint = 7045;   // "%s", "%s" = the menus that narrow the list
inline constexpr int kTxtAllExercises = 6010;
inline constexpr int kTxtUserCount = 7063;           // "%d of %d"

// What a user filter entry selects.
struct tUserFilterChoice {
    std::uint8_t userKind = 4;   // GetFilteredUsers access filter
    bool onlyWithoutClass = false;
    tClassInfo* filterClass = nullptr;
};
// By the entry's tag; a tag that matches nothing gives all users.
tUserFilterChoice UserFilterForTag(int tag, const tClassList* classes);

// A class entry of the user filter: the classes of the current kind.
struct tFilterEntry {
    std::string caption;
    int tag = 0;
};
std::vector<tFilterEntry> ClassFilterEntries(const tClassList& classes, bool cloudActive);
// The lines of the user filter combo: all users, students, teachers,
// students in no class, then the class entries.
std::vector<tFilterEntry> UserFilterRows(const tClassList* classes, bool cloudActive);

// The course filter: items 0..4 fixed (best result, separator, all, outside
// courses, courses), then one per course title.
struct tCourseItem {
    std::string caption;
    int tag = 0;
    bool visible = true;
    bool checked = false;
};
struct tCourseFilter {
    std::vector<tCourseItem> items;
    std::vector<std::string> comboLines;   // the visible items from item 2
    int comboIndex = -1;
};
tCourseFilter BuildCourseFilter(const tResultFilter& filter, std::vector<std::string> titles, bool categoriesShown);
// The menu item that combo line n stands for; -1 when none.
int CourseItemForComboLine(const tCourseFilter& filter, int line);

// ApplyMode: which controls a mode shows.
struct tModeControls {
    bool userCount, exerciseBar, userSelect, userEdit, exerciseLabel, deleteResults, resultsMenus, dateAndCourse,
        resultColumns, userColumns, selectAll, infoPanel, userDelete, lowerPane, classAdmin;
    int captionId;   // 21, 47 or 24
};
tModeControls ApplyModeTable(int mode, bool userFilterShown, bool teacherFormsExist);

// The splitter's top: from a stored percentage at least 40 pixels; always
// between the tool area and the status bar (splitter itself included).
int SplitterTopFromPercent(int percent, int clientHeight, int toolHeight, int statusHeight, int splitterHeight);
int ClampSplitterTop(int top, int clientHeight, int toolHeight, int statusHeight, int splitterHeight);

// What the controller changes in the window and in the online service.
class IOverviewView {
public:
    virtual ~IOverviewView() = default;
    virtual void SelectPeriodLine(int line) = 0;
    virtual void ShowPickers(double from, double to) = 0;
    virtual void ShowExerciseName(const std::string& name) = 0;
    virtual void RepaintUsers() = 0;
    virtual void RefreshResultsGrid() = 0;
    // The grid for another exercise: its columns, then a refresh.
    virtual void SetResultsExercise(int /*exercise*/) { RefreshResultsGrid(); }
    virtual void ShowCourseFilter(const tCourseFilter& filter) = 0;
    virtual void SelectUserRow(int row) = 0;   // grid row; 0 none
    virtual void ShowUserCount(bool visible, const std::string& text) = 0;
    // Custom dates of the two pickers.
    virtual double PickerFrom() const = 0;
    virtual double PickerTo() const = 0;
    // The online service (tCloudSync).
    virtual void RequestUserList(bool fullReload) = 0;
    virtual void SyncResultsOfUsers(const std::vector<std::string>& names) = 0;
    // The captions that tell where to narrow a long list.
    virtual std::string NarrowingMenus() const = 0;
};

class tUserListCommonObject {
public:
    explicit tUserListCommonObject(IOverviewView& view) : m_view(view) {}

    // Modes: 0 own results, 1 statistics, 2 statistics with results, 3 maintenance.
    std::uint8_t Mode = 1;
    std::uint8_t ExerciseFilter = 0;
    std::uint8_t UserKind = 4;
    bool OnlyWithoutClass = false;
    tClassInfo* FilterClass = nullptr;
    int UserFilterTag = kTagAllUsers;
    bool UserFilterShown = true;
    bool CourseCategoriesShown = true;
    std::set<std::string> QueuedCloudNames;
    tUserFilteredList Users;
    tUserInfo* Selected = nullptr;
    // Selected and the store's selected user, which the export dialog offers first.
    void SelectUser(tUserInfo* user);

    // Applies the entry of tag (all users when nothing matches).
    void SelectUserFilter(int tag, bool cloudRequest);
    // 0 period (value the kind), 1 custom dates, 2 exercise, 3 course kind, 4 all attempts (value 0/1).
    void FilterChanged(int kind, int value);
    // Course menu item clicked: its tag, for tag 3 its caption.
    void CourseFilterClick(int tag, const std::string& caption);
    void RebuildCourseFilter();
    const tCourseFilter& CourseFilter() const { return m_courses; }
    void RefreshUsers(bool cloudRequest, bool fullReload);
    // True when the downloads were started (or none were needed).
    bool QueueCloudResultDownloads();
    void RefreshResults();
    // The statistics filter of the reports.
    void FillPrintFilter(tResultFilters& filter, bool allAttempts, int periodLine, int courseLine,
                         const std::string& courseText) const;
    int ReloadCount() const { return m_reloads; }
    // The logged-in user's effective access is 2 or 3: the teacher commands re-check it.
    bool CurrentIsTeacher() const;

private:
    void ShowDates();

    IOverviewView& m_view;
    tCourseFilter m_courses;
    bool m_inFilterChange = false;
    bool m_buildingCourses = false;
    int m_reloads = 0;
};

}  // namespace UserListCommon
