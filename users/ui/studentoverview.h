#pragma once

// The student overview window (tUserListParentForm) over the controller
// UserListCommon::tUserListCommonObject: menus, tool strips, the users grid
// above, the results grid below (mode 2) or in its place (mode 0).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>

#include "users/studentoverview.h"
#include "users/studentoverviewgrid.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;
class TDateTimePicker;

namespace UserRslt {
class tUserResult;
}
namespace UserEditor {
class tAddUserForm;
}

namespace UserListCommon {

class tUserListParentForm : public QDialog, private IOverviewView {
    Q_OBJECT
public:
    explicit tUserListParentForm(QWidget* parent = nullptr);
    ~tUserListParentForm() override;

    // Modes 1 (or 2 with detailed results) and 3; modes 0: the logged-in user's results.
    void ShowOverview(int mode, int exercise);
    void ShowUserResults(int exercise);
    // As above without the modal loop (tests, pictures). Modes 1 to 3 are
    // teacher commands: false (nothing changed) for anyone else.
    bool PrepareOverview(int mode, int exercise, bool detailedResults);
    void PrepareUserResults(int exercise);
    // The print command: the report dialog with the window's filter.
    void PrintExecute();
    // After the modal loop: placement saved; user maintenance gives back the
    // users-grid columns it replaced.
    void FinishOverview();

    tUserListCommonObject& Controller() { return m_controller; }
    UserRslt::tUserResult& Results() { return *m_results; }
    void SetSplitterPercent(int percent);
    int SplitterPercent() const { return m_splitterPercent; }
    // Window placement of kind 2 (own results) or 3 (the other modes): bounds,
    // state and the splitter percentage, restored or saved.
    void StoreWindowPlacement(bool restore, int kind);

    // The online service (tCloudSync) and the class administration, set by the shell.
    std::function<void(bool fullReload)> OnRequestUserList;
    std::function<void(const std::vector<std::string>& names)> OnSyncResults;
    std::function<void()> OnClassAdmin;
    // The course chooser for assignment (starts at path; false = cancelled).
    std::function<bool(std::string& path)> OnChooseCourse;
    // The service's deletion of results before localTimeTo (tCloudSync).
    std::function<bool(const std::vector<std::string>& names, bool includeAssigned, double localTimeTo)>
        OnDeleteResultsBefore;
    // The kernel's test for a shipped interface language: the print command shows only then.
    std::function<bool()> IsKnownLanguage;
    // Gives the user editor its hooks (administrator right, pitch range) before it shows.
    std::function<void(UserEditor::tAddUserForm& editor)> OnPrepareEditor;

    // The user commands of the grid; the teacher commands re-check the rights.
    void AssignCourseClick(bool clear);
    void NewUserClick();
    void PropertiesClick();
    void DeleteUsersClick();
    void DeleteResultsClick();
    void UsersDoubleClick();
    void RefreshClick();
    // The information panel beside the users grid (teachers' statistics modes).
    void ShowInfoPanel(bool show);
    bool InfoPanelShown() const;
    // List rows first..last of the grid's selection; (-1, -1) when it lists nobody.
    std::pair<int, int> SelectedRange() const;
    // Shows the editor: run() shows it modally. Tests install one that answers.
    static std::function<bool(UserEditor::tAddUserForm& editor, const std::function<bool()>& run)>& EditorRunner();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // IOverviewView
    void SelectPeriodLine(int line) override;
    void ShowPickers(double from, double to) override;
    void ShowExerciseName(const std::string& name) override;
    void RepaintUsers() override;
    void RefreshResultsGrid() override;
    void SetResultsExercise(int exercise) override;
    void ShowCourseFilter(const tCourseFilter& filter) override;
    void SelectUserRow(int row) override;
    void ShowUserCount(bool visible, const std::string& text) override;
    double PickerFrom() const override;
    double PickerTo() const override;
    void RequestUserList(bool fullReload) override;
    void SyncResultsOfUsers(const std::vector<std::string>& names) override;
    std::string NarrowingMenus() const override;

    void Build();
    void ApplyMode(bool setCaption);
    void LayoutPanes();
    void FillUserFilter();
    std::vector<tUserInfo*> SelectedUsers() const;
    void BuildInfoPanel();
    void UpdateInfoPanel();
    void UserColumnsChanged();
    void AfterUserCommand();

    tUserListCommonObject m_controller{*this};
    UserRslt::tUserResult* m_results = nullptr;
    QMenuBar* m_menu = nullptr;
    QMenu* m_menuFile = nullptr;
    QMenu* m_menuExercise = nullptr;
    QMenu* m_menuUserFilter = nullptr;
    QMenu* m_menuResults = nullptr;
    QMenu* m_menuPeriod = nullptr;
    QMenu* m_menuUser = nullptr;
    QAction* m_deleteResults = nullptr;
    QAction* m_print = nullptr;
    QAction* m_helpTopic = nullptr;
    QAction* m_refresh = nullptr;
    QAction* m_newUser = nullptr;
    QAction* m_deleteUsers = nullptr;
    QAction* m_classAdmin = nullptr;
    QAction* m_showUserListResults = nullptr;
    QAction* m_resultColumns = nullptr;
    QAction* m_userColumns = nullptr;
    std::array<QAction*, 4> m_userColumnChecks{};   // last result, result sum, course, class
    QAction* m_infoPanelAction = nullptr;
    QWidget* m_infoPanel = nullptr;
    std::vector<QLabel*> m_infoValues;   // in the order of tInfoPanelValues
    QLabel* m_lastTutorCaption = nullptr;
    QLabel* m_lastResultCaption = nullptr;
    QWidget* m_topDock = nullptr;
    QWidget* m_exerciseBar = nullptr;
    QWidget* m_userEditBar = nullptr;
    QWidget* m_dateBar = nullptr;
    QWidget* m_tutorBar = nullptr;
    QWidget* m_userSelectBar = nullptr;
    QComboBox* m_periodCombo = nullptr;
    TDateTimePicker* m_from = nullptr;
    TDateTimePicker* m_to = nullptr;
    QComboBox* m_courseCombo = nullptr;
    QComboBox* m_userCombo = nullptr;
    QWidget* m_upper = nullptr;
    QFrame* m_splitter = nullptr;
    QWidget* m_lower = nullptr;
    QTableWidget* m_users = nullptr;
    QWidget* m_status = nullptr;
    QLabel* m_exerciseLabel = nullptr;
    QLabel* m_userCount = nullptr;
    QPushButton* m_close = nullptr;
    int m_splitterPercent = 50;
    bool m_columnsSaved = false;
    UserList::tUserColumnTable m_savedColumns{};
    bool m_updating = false;
};

}  // namespace UserListCommon
