#pragma once

// The rules of the report dialog (tReports): its controls and its own result
// filter kept in step both ways, and the users, header texts and exercises
// a report or an export is made of (GatherReportData). Plain C++; the dialog
// in users/ui/reports.h holds the widgets. Main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/resultfilters.h"

class tClassInfo;
class tClassList;
class tUserInfo;

namespace Report {

// Exercise box i (0..13) stands for exercise kExerciseDisplayOrder[i].
inline constexpr std::array<int, 14> kExerciseDisplayOrder = {3, 2, 12, 1, 7, 10, 8, 5, 4, 11, 6, 13, 14, 9};
inline constexpr int kFirstUserRowSelector = 10000;
inline constexpr int kTxtChooseUser = 4108;
// Filter groups of the radio buttons.
inline constexpr int kGroupUserList = 0;
inline constexpr int kGroupClass = 2;
inline constexpr int kGroupSingleUser = 3;

// What the dialog's controls show.
struct tReportControls {
    int allState = 0;   // 0 unchecked, 1 checked, 2 grayed
    std::array<bool, 14> boxes{};
    double from = 0;
    double to = 0;
    int group = kGroupUserList;   // the checked radio button
    int classRow = -1;
    int usersRow = -1;
    int singleUserRow = -1;
    bool showAllAttempts = false;
    int periodRow = -1;
    int courseRow = -1;
};

// The rows of the dialog's combos as the filter needs them.
struct tReportRows {
    std::vector<std::int32_t> classIds;      // ComboBox_Class
    std::vector<std::string> courseLines;    // ComboBox_ResultTutorTypes: 3 general rows, then course names
    // ComboBox_SingleUser's users: rows are sorted by name, so a row is matched
    // by its user's ID, never by the store's index.
    std::vector<std::int32_t> singleUserIds;
};

// The filter's values as control states (the filter notification).
tReportControls ControlsFromFilter(const tResultFilters& filter, const tReportRows& rows);

// Keeps a filter and the controls in step. The view pushes controls into
// its widgets; while it does, Ready is off so their signals change nothing.
class tReportBinding {
public:
    tReportBinding(tResultFilters& filter, tReportRows rows);
    ~tReportBinding();
    tReportBinding(const tReportBinding&) = delete;
    tReportBinding& operator=(const tReportBinding&) = delete;

    // Called with the new control states whenever the filter changed.
    std::function<void(const tReportControls&)> ShowControls;

    bool Ready = false;
    const tReportControls& Controls() const { return m_controls; }
    tResultFilters& Filter() { return m_filter; }
    const tReportRows& Rows() const { return m_rows; }

    void FilterChanged();
    // Handlers; each acts only while Ready.
    void AllExercisesClick(int state);   // the box's new state: 0, 1 or 2
    void ShowAllAttemptsClick(bool checked);
    void ExerciseBoxClick(int box, bool checked);
    void PeriodChange(int row);
    void CourseTypeChange(int row);
    void SelectUsersChange(int row);
    void ClassChange(int row);
    void SingleUserChange(int row);
    void DateChange(int tag, double date);   // tag 1 from, 2 to
    void FilterGroupClick(int group);
    // The All box allows the grayed state only with a single-exercise selection.
    bool AllowsGrayed() const { return m_filter.HasExerciseSelection(); }

private:
    void Push();

    tResultFilters& m_filter;
    tReportRows m_rows;
    tReportControls m_controls;
};

// What GatherReportData reads from the dialog.
struct tGatherInput {
    bool exportMode = false;
    bool multiUser = false;
    tReportControls controls;
    std::vector<std::int32_t> usersRowTags;   // ComboBox_SelectUsers: the overview's user filter tags
    std::string usersText;                   // the combo texts
    std::string classText;
    std::string singleUserText;
    tUserInfo* singleUser = nullptr;          // ComboBox_SingleUser's user
    tClassInfo* cls = nullptr;                // ComboBox_Class's class
    bool wholePeriod = false;                 // the period row is the whole period
    double today = 0;
    std::string courseText;
    std::array<std::string, 14> boxCaptions;
};

struct tReportUser {
    std::string name;   // last name first
    tUserInfo* user = nullptr;
};

struct tReportData {
    std::vector<tReportUser> users;
    std::map<std::string, std::string> labels;
    std::vector<int> exercises;   // in box order
    double dateFrom = 0;
    double dateTo = 0;
};

enum class tGatherResult { Ready, ChooseUser, NoClass };
// Fills data from the store (UserFileList) and input; loads the users' results.
tGatherResult GatherReportData(const tGatherInput& input, tReportData& data);

}  // namespace Report
