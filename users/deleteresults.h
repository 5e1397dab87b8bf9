#pragma once

// The rules of the delete-results dialog (tDeleteDialog): which users a
// deletion may cover, the deletion itself in the local result files and on
// the online service, and the dialog's height arithmetic.
// users/ui/deletedialog shows them. Main thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class tUserInfo;
class tClassInfo;
class tUserFilteredList;

namespace DelResult {

inline constexpr int kTxtDeleteFor = 6345;
inline constexpr int kTxtClass = 6006;
inline constexpr int kTxtOneUser = 6344;        // "%s" = full name
inline constexpr int kTxtSelectedUsers = 6341;  // "%d" = count
inline constexpr int kTxtDeleteButton = 4524;
inline constexpr int kTxtClose = 95;
inline constexpr int kTxtDateGroup = 4500;
inline constexpr int kTxtDateHint = 4522;
inline constexpr int kTxtDeleted = 4523;        // "%d" = count
inline constexpr int kTxtCourseResultsKept = 9251;

enum class tMode { User, Class, SelectedUsers, AllUsers };

// What the dialog reaches outside itself: the overview's users grid, the
// cloud synchroniser and the result files.
class IDeleteHost {
public:
    virtual ~IDeleteHost() = default;
    virtual bool TeacherFormsCreated() const = 0;
    virtual bool OverviewVisible() const = 0;
    // Rows of the overview's users grid without its title row (1 when empty).
    virtual int OverviewListedRows() const = 0;
    // Top and bottom of the grid's selection, grid rows (1 = first user).
    virtual int SelectionTop() const = 0;
    virtual int SelectionBottom() const = 0;
    // The users the overview lists; nullptr when it lists none.
    virtual tUserFilteredList* UserFilteredList() = 0;
    virtual std::string DeleteActionCaption() const = 0;
    virtual std::string AllUsersCaption() const = 0;
    // tCloudSync.DeleteResultsBefore; false when nothing was sent or it failed.
    virtual bool DeleteResultsBefore(const std::vector<std::string>& names, bool includeAssigned,
                                     double localTimeTo) = 0;
    // The local file of one user: entries after the cut day stay.
    virtual bool DeleteResultsUpTo(std::int32_t userId, double cutDate, int& removed);
    // The same for a student without the right to delete course results:
    // those stay, counted in keptCourse.
    virtual bool DeleteResultsKeepingCourses(std::int32_t userId, double cutDate, int& removed, int& keptCourse);
    virtual void ReloadResults(std::int32_t userId);
};

struct tDeleteLayout {
    std::string caption;
    bool deleteForVisible = false;
    bool userVisible = false;
    std::string userText;
    bool selectedVisible = false;
    std::string selectedText;
    std::string allUsersText;
    bool allUsersEnabled = false;
    std::string classText;
    bool classEnabled = false;
    std::vector<std::pair<std::string, tClassInfo*>> classes;
    int classIndex = -1;
    tMode checked = tMode::User;
};

// Heights of the dialog; the date group moves up when the users group is hidden.
struct tDeleteGeometry {
    int dateTop;
    int clientHeight;
    int closeTop;
};
tDeleteGeometry LayoutDialog(bool deleteForVisible, int deleteForTop, int deleteForHeight, int dateHeight,
                             int buttonHeight);

class tDeleteDialog {
public:
    explicit tDeleteDialog(IDeleteHost& host) : m_host(host) {}

    // Execute's preparation; the window shows the returned layout.
    const tDeleteLayout& Prepare(tUserInfo* user, tClassInfo* classInfo, bool fromOverview);
    const tDeleteLayout& Layout() const { return m_layout; }
    void SetMode(tMode mode) { m_layout.checked = mode; }
    // Picking a class checks the class button.
    void SelectClass(int index);

    // Button_Delete with the picker's text: the first day to keep. A text
    // that is not a date shows "Date format error"; deletions done stay.
    // Returns the results this press deleted.
    int DeleteClick(const std::string& pickerText);
    bool ResultsDeleted() const { return m_deleted; }
    int ListedUserCount() const { return m_listed; }

private:
    int RunDeletion(double firstKeptDay);
    void DeleteRange(int first, int last, int& total, std::vector<std::string>& names);

    IDeleteHost& m_host;
    tDeleteLayout m_layout;
    tUserInfo* m_user = nullptr;
    std::int32_t m_userId = -1;
    int m_listed = 1;
    int m_first = 0;
    int m_last = 0;
    double m_cutOff = 0;
    bool m_deleted = false;
};

}  // namespace DelResult
