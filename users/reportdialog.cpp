/*
 * Translates between a result filter and the states of the dialog's controls, and collects the
 * users, header texts, dates and exercises of a report or export. A handler writes the user's
 * choice into the filter; the filter's OnChange leads to FilterChanged, which derives fresh
 * control states and hands them to ShowControls. The Ready flag breaks that loop: while it is off,
 * handlers and change notices do nothing. GatherReportData stands apart from the binding and works
 * from a copy of the control states plus the user store.
 */
#include "users/reportdialog.h"

#include <algorithm>

#include "core/classes.h"
#include "core/datelocale.h"
#include "core/userlists.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "users/reporttexts.h"
#include "users/studentoverview.h"

namespace Report {

// Looks every row up anew from the IDs and names in the filter, because row numbers hold only for
// the current contents of the combos. A value without a row gives -1, which leaves that combo
// without a selection.
tReportControls ControlsFromFilter(const tResultFilters& f, const tReportRows& rows)
{
    tReportControls c;
    c.allState = std::clamp(f.ExerciseMode, 0, 2);
    // Mode 1 ticks every box and mode 0 none, whatever single exercises the filter remembers; only
    // mode 2 looks at that selection.
    for (std::size_t i = 0; i < c.boxes.size(); ++i)
        c.boxes[i] = f.ExerciseMode == 1 || (f.ExerciseMode == 2 && f.IsExerciseSelected(kExerciseDisplayOrder[i]));
    c.from = f.GetDateFrom();
    c.to = f.GetDateTo();
    c.group = f.FilterGroup < 2 ? kGroupUserList : f.FilterGroup == 2 ? kGroupClass : kGroupSingleUser;
    const std::int32_t classId = f.GetClassID();
    const auto cls = std::find(rows.classIds.begin(), rows.classIds.end(), classId);
    c.classRow = classId != 0 && cls != rows.classIds.end() ? static_cast<int>(cls - rows.classIds.begin()) : -1;
    // User rows are stored with an offset: selection 10003 is row 3, and values below 10000 belong
    // to no row.
    c.usersRow = f.UserSelection >= kFirstUserRowSelector ? f.UserSelection - kFirstUserRowSelector : -1;
    const auto single = std::find(rows.singleUserIds.begin(), rows.singleUserIds.end(), f.SingleUserId);
    c.singleUserRow = f.SingleUserId >= 0 && single != rows.singleUserIds.end()
                          ? static_cast<int>(single - rows.singleUserIds.begin())
                          : -1;
    c.showAllAttempts = !f.BestAttemptOnly;
    c.periodRow = f.GetPeriod();
    c.courseRow = f.CourseType;
    // The search skips the three general rows, so a course that shares its name with one of them
    // is not mistaken for it; the min keeps the start inside a shorter list. A course that has
    // gone falls back to row 0.
    if (f.CourseType >= 3) {
        // A course row is found again by its name; the rows may have changed since.
        const auto at = std::find(rows.courseLines.begin() + std::min<std::size_t>(3, rows.courseLines.size()),
                                  rows.courseLines.end(), f.CourseName);
        c.courseRow = at != rows.courseLines.end() ? static_cast<int>(at - rows.courseLines.begin()) : 0;
    }
    if (c.courseRow >= static_cast<int>(rows.courseLines.size()))
        c.courseRow = rows.courseLines.empty() ? -1 : 0;
    return c;
}

// The callback captures this, so the filter must outlive the binding. Ready starts off: until the
// owner switches it on, filter changes are not shown.
tReportBinding::tReportBinding(tResultFilters& filter, tReportRows rows) : m_filter(filter), m_rows(std::move(rows))
{
    m_filter.OnChange = [this](tResultFilters&) { FilterChanged(); };
}

// Unhooks the callback, as the filter lives on and would otherwise call into a destroyed object.
tReportBinding::~tReportBinding() { m_filter.OnChange = nullptr; }

void tReportBinding::Push()
{
    // The earlier value is restored instead of simply setting true, so a push made while Ready was
    // off does not switch it on.
    const bool was = Ready;
    Ready = false;
    if (ShowControls)
        ShowControls(m_controls);
    Ready = was;
}

void tReportBinding::FilterChanged()
{
    if (!Ready)
        return;
    m_controls = ControlsFromFilter(m_filter, m_rows);
    Push();
}

void tReportBinding::AllExercisesClick(int state)
{
    if (!Ready)
        return;
    // The grey state comes from a click on the empty box: without a grey
    // selection to go back to, that click ticks them all.
    if (state == 2 && !AllowsGrayed())
        state = 1;
    // Notices that arrive while the mode is being set are dropped. Ready has to be back on before
    // EndUpdate, or a notice sent from there would be lost and the boxes would keep their old
    // state.
    Ready = false;
    m_filter.BeginUpdate();
    m_filter.SetExerciseMode(state);
    Ready = true;
    m_filter.EndUpdate();
}

void tReportBinding::ShowAllAttemptsClick(bool checked)
{
    if (Ready)
        m_filter.SetShowAllAttempts(checked);
}

// Derives the mode from the number of ticked boxes: none gives 0, all 14 give 1, anything else 2.
// Unticking one box of a full set leaves 13, so the mode goes from 1 to 2.
void tReportBinding::ExerciseBoxClick(int box, bool checked)
{
    if (!Ready || box < 0 || box >= static_cast<int>(m_controls.boxes.size()))
        return;
    m_controls.boxes[static_cast<std::size_t>(box)] = checked;
    const auto on = std::count(m_controls.boxes.begin(), m_controls.boxes.end(), true);
    Ready = false;
    m_filter.BeginUpdate();
    // Writes all the flags, not just the clicked one: under mode 0 or 1 the boxes showed the mode,
    // and the filter's own selection may differ from them.
    for (std::size_t i = 0; i < m_controls.boxes.size(); ++i)
        m_filter.SetExerciseSelected(kExerciseDisplayOrder[i], m_controls.boxes[i]);
    m_filter.SetExerciseMode(on == 0 ? 0 : on == static_cast<long>(m_controls.boxes.size()) ? 1 : 2);
    Ready = true;
    m_filter.EndUpdate();
}

void tReportBinding::PeriodChange(int row)
{
    if (Ready && row >= 0)
        m_filter.SetPeriod(static_cast<std::int16_t>(row));
}

// The row itself serves as the course type. From row 3 on the course name goes along, since
// ControlsFromFilter finds the row again by that name; the general rows clear it.
void tReportBinding::CourseTypeChange(int row)
{
    if (!Ready || row < 0)
        return;
    m_filter.BeginUpdate();
    m_filter.SetCourseType(row);
    m_filter.SetCourseName(row >= 3 && row < static_cast<int>(m_rows.courseLines.size())
                               ? m_rows.courseLines[static_cast<std::size_t>(row)]
                               : std::string());
    m_filter.EndUpdate();
}

// Picking a row also switches the filter to the user list group, so the radio button follows the
// combo. The offset added here is the one ControlsFromFilter takes off.
void tReportBinding::SelectUsersChange(int row)
{
    if (!Ready || row < 0)
        return;
    m_filter.BeginUpdate();
    m_filter.SetFilterGroup(kGroupUserList);
    m_filter.SetUserSelection(kFirstUserRowSelector + row);
    m_filter.EndUpdate();
}

void tReportBinding::ClassChange(int row)
{
    if (!Ready || row < 0 || row >= static_cast<int>(m_rows.classIds.size()))
        return;
    m_filter.BeginUpdate();
    m_filter.SetFilterGroup(kGroupClass);
    m_filter.SetClassID(m_rows.classIds[static_cast<std::size_t>(row)]);
    m_filter.EndUpdate();
}

void tReportBinding::SingleUserChange(int row)
{
    if (!Ready || row < 0 || row >= static_cast<int>(m_rows.singleUserIds.size()))
        return;
    m_filter.BeginUpdate();
    m_filter.SetFilterGroup(kGroupSingleUser);
    m_filter.SingleUserId = m_rows.singleUserIds[static_cast<std::size_t>(row)];
    m_filter.EndUpdate();
}

void tReportBinding::DateChange(int tag, double date)
{
    if (!Ready)
        return;
    if (tag == 1)
        m_filter.SetDateFrom(date);
    else if (tag == 2)
        m_filter.SetDateTo(date);
}

void tReportBinding::FilterGroupClick(int group)
{
    if (Ready)
        m_filter.SetFilterGroup(group);
}

namespace {

// Appends the count and leaves the wording alone: "All users" with 12 becomes "All users (12)".
std::string Plural(const std::string& text, int count) { return text + " (" + std::to_string(count) + ")"; }

}  // namespace

// Stops early with ChooseUser or NoClass, at which point some labels are set but the dates and
// exercises are not, so data is complete only after Ready. The user pointers put into data are not
// owned by it.
tGatherResult GatherReportData(const tGatherInput& in, tReportData& data)
{
    data.users.clear();
    data.exercises.clear();
    std::map<std::string, std::string>& labels = data.labels;
    labels["QRLabel_HeaderTitle"] = LangText(kTxtReportTitle);
    labels["QRLabel147"] = LangText(4500);
    labels["QRLabel148"] = LangText(4502);
    labels["QRLabel149"] = LangText(4506);
    labels["QRLabel_AttemptsHead"] = LangText(4507);
    labels["QRLabel152"] = LangText(4504);
    // Removes the text of an earlier run. In single-user mode it stays empty, and the report
    // header then leaves out its users line.
    if (!in.exportMode)
        labels["QRlabel_Users"].clear();
    tUserFileList* store = UserFileList();
    // Without multi-user mode the chosen group does not matter: the report is about the store's
    // current user.
    const bool single = in.controls.group == kGroupSingleUser || !in.multiUser;
    if (single) {
        tUserInfo* user = in.multiUser ? in.singleUser : (store ? store->CurrentUser() : nullptr);
        if (user == nullptr)
            return tGatherResult::ChooseUser;
        if (store)
            store->LoadUserResults(user, true);
        data.users.push_back({user->GetLastFirstName(), user});
        if (!in.exportMode && in.multiUser)
            labels["QRlabel_Users"] = in.singleUserText;
    } else {
        tUserFilteredList list;
        std::string text;
        if (in.controls.group == kGroupClass) {
            if (in.cls == nullptr)
                return tGatherResult::NoClass;
            if (store)
                store->GetFilteredUsers(list, 4, false, false, in.cls);
            text = in.classText;
        } else {
            // Each row reports the users the overview lists for it.
            const int row = in.controls.usersRow;
            // No selected row, or one without a tag, means all users.
            const int tag = row >= 0 && row < static_cast<int>(in.usersRowTags.size())
                                ? in.usersRowTags[static_cast<std::size_t>(row)]
                                : UserListCommon::kTagAllUsers;
            const UserListCommon::tUserFilterChoice choice = UserListCommon::UserFilterForTag(tag, ClassList());
            if (store)
                store->GetFilteredUsers(list, choice.userKind, choice.onlyWithoutClass, false, choice.filterClass);
            text = in.usersText;
        }
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetUser(i))
                data.users.push_back({list.GetUser(i)->GetLastFirstName(), list.GetUser(i)});
        // Counts the users taken over, not the list's entries, since empty entries were skipped
        // above.
        if (!in.exportMode)
            labels["QRlabel_Users"] = Plural(text, static_cast<int>(data.users.size()));
        if (store)
            store->LoadAllUsersResults(false, true);
    }
    std::string selection;
    // The whole period ignores the dates in the controls and ends today.
    if (in.wholePeriod) {
        data.dateFrom = 1.0;
        data.dateTo = in.today;
        selection = LangText(6015);
    } else {
        data.dateFrom = in.controls.from;
        data.dateTo = in.controls.to;
        selection = SafeFormat(LangText(4546), {DateLocale::DateToLocalText(data.dateFrom),
                                                 DateLocale::DateToLocalText(data.dateTo)});
    }
    // Remembers the last ticked box, which is the only one when the count is 1. With just box 3
    // ticked, the exercise is kExerciseDisplayOrder[3], which is 1, and the title is
    // boxCaptions[3].
    int checked = 0;
    int last = -1;
    for (std::size_t i = 0; i < in.controls.boxes.size(); ++i)
        if (in.controls.boxes[i]) {
            data.exercises.push_back(kExerciseDisplayOrder[i]);
            ++checked;
            last = static_cast<int>(i);
        }
    if (!in.exportMode) {
        labels["QRLabel_ResultSelection"] =
            selection + " (" + LangText(in.controls.showAllAttempts ? kTxtAllAttempts : kTxtBestAttempts) + ")";
        labels["QRLabel_TutorType"] = in.courseText;
        // The page layout compares this label with "TRUE": the exercise title then goes into the
        // header once and is not repeated above each block. A title left from an earlier run does
        // no harm while this says "FALSE".
        labels["QRlabel_ExTitleHeaderEnabled"] = checked == 1 ? "TRUE" : "FALSE";
        if (checked == 1)
            labels["QRlabel_ExTitleHeader"] = in.boxCaptions[static_cast<std::size_t>(last)];
    }
    return tGatherResult::Ready;
}

}  // namespace Report
