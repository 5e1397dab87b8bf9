/*
 * Deletes the results stored before a chosen day, for one user, a class, the selected overview
 * rows or all listed rows. Prepare must run first: it decides which choices are offered and
 * checked, and stores the user and row range that the deletion later reads. SelectClass may then
 * change the choice, and DeleteClick turns the date text into a day and hands it to RunDeletion.
 * That removes the local results through the host while collecting cloud names, then passes those
 * names to the online service when cloud synchronisation is active.
 */
#include "users/deleteresults.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/classes.h"
#include "core/datelocale.h"
#include "core/dialoghelpers.h"
#include "core/results.h"
#include "core/userlists.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "users/reporttexts.h"

namespace DelResult {

namespace {

bool IsStudentLevel(std::uint8_t level)
{
    return level == 1 || level == 5;
}

// Without a store or a current user the answer is false, so RunDeletion then refuses to delete.
bool CurrentIsTeacher()
{
    const tUserFileList* store = UserFileList();
    const tUserInfo* current = store ? store->CurrentUser() : nullptr;
    if (current == nullptr)
        return false;
    const std::uint8_t level = current->GetEffectiveAccess();
    return level == 2 || level == 3;
}

// A student deletes her own course results only when her teacher allows it.
bool MayDeleteOwnCourseResults(const tUserInfo& user)
{
    // The option matters only for student levels; every other level passes without it.
    return !IsStudentLevel(user.GetEffectiveAccess()) || user.HasOption(uoAllowDeleteTutorResults);
}

// Compares ids rather than pointers, so a second object for the same user still counts as the
// current one.
bool IsCurrentUser(const tUserInfo* user)
{
    const tUserFileList* store = UserFileList();
    return user && store && store->CurrentUser() && store->CurrentUser()->userID == user->userID;
}

// Keeps the list sorted and free of duplicates, which the binary search relies on. With "anna" and
// "carl" present, "bert" goes in at index 1, and a second "bert" finds itself there and is
// dropped. Users without a cloud name add nothing.
void AddName(std::vector<std::string>& names, const std::string& name)
{
    if (name.empty())
        return;
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name)
        names.insert(at, name);
}

bool IsMember(tUserInfo& user, const tClassInfo& info)
{
    // The class lists are read only once the details are loaded, so this must come before the
    // membership test.
    if (!user.DetailsLoaded)
        (void)user.LoadDetails();
    return info.IsCloudClass() ? user.CloudClasses.Contains(info.CloudId()) : user.LocalClasses.Contains(info.LocalId());
}

}  // namespace

bool IDeleteHost::DeleteResultsUpTo(std::int32_t userId, double cutDate, int& removed)
{
    return tResultFileList::DeleteResultsUpTo(userId, cutDate, removed);
}

bool IDeleteHost::DeleteResultsKeepingCourses(std::int32_t userId, double cutDate, int& removed, int& keptCourse)
{
    // The extra arguments ask for course results to stay and report them in keptCourse, which
    // RunDeletion uses to hold back the cloud deletion.
    return tResultFileList::DeleteResultsUpTo(userId, cutDate, removed, true, &keptCourse);
}

void IDeleteHost::ReloadResults(std::int32_t userId)
{
    (void)ResultFileList().LoadUser(userId);
}

// Stacks the date group and the button from the top down. With the upper group visible at top 8,
// height 100, date height 60 and button height 25, dateTop is 124, clientHeight 225 and closeTop
// 192, which is 8 below the date group.
tDeleteGeometry LayoutDialog(bool deleteForVisible, int deleteForTop, int deleteForHeight, int dateHeight,
                             int buttonHeight)
{
    tDeleteGeometry g{};
    g.dateTop = deleteForVisible ? deleteForTop + deleteForHeight + 16 : deleteForTop;
    g.clientHeight = g.dateTop + dateHeight + 8 + buttonHeight + 8;
    g.closeTop = g.clientHeight - (buttonHeight + 8);
    return g;
}

const tDeleteLayout& tDeleteDialog::Prepare(tUserInfo* user, tClassInfo* classInfo, bool fromOverview)
{
    const tMode previous = m_layout.checked;
    m_layout = {};
    m_layout.checked = previous;
    m_layout.deleteForVisible = m_host.TeacherFormsCreated() && fromOverview;
    m_layout.caption = m_host.DeleteActionCaption();
    // Defaults to a single row, so without an overview the selection size below comes out as 1.
    m_listed = 1;
    m_first = 0;
    m_last = 0;
    m_deleted = false;
    if (m_host.OverviewVisible() && fromOverview) {
        m_listed = m_host.OverviewListedRows();
        // Grid rows count from 1 here and list indexes from 0: selection rows 3 to 5 become 2 to
        // 4, which makes three selected users.
        m_first = m_host.SelectionTop() - 1;
        m_last = m_host.SelectionBottom() - 1;
    }
    if (m_layout.deleteForVisible) {
        m_layout.classText = Report::WithColon(LangText(kTxtClass));
        m_layout.allUsersText = m_host.AllUsersCaption();
        const int selected = m_last - m_first + 1;
        if (selected < 2) {
            m_layout.userVisible = user != nullptr;
            if (user)
                m_layout.userText = SafeFormat(LangText(kTxtOneUser), {user->GetFullName()});
        } else {
            m_layout.selectedVisible = true;
            m_layout.selectedText = SafeFormat(LangText(kTxtSelectedUsers), {selected});
        }
        if (const tClassList* classes = ClassList())
            classes->FillClassNames(m_layout.classes);
        m_layout.classEnabled = !m_layout.classes.empty();
        // Stays -1 when no class was given or it is not in the list. The combo index then falls
        // back to 0, but the class choice is not checked for it.
        int index = -1;
        if (m_layout.classEnabled) {
            for (std::size_t i = 0; i < m_layout.classes.size() && classInfo; ++i)
                if (m_layout.classes[i].second == classInfo)
                    index = static_cast<int>(i);
            m_layout.classIndex = index < 0 ? 0 : index;
        }
        if (index >= 0)
            m_layout.checked = tMode::Class;
        else if (m_layout.userVisible)
            m_layout.checked = tMode::User;
        else if (m_layout.selectedVisible)
            m_layout.checked = tMode::SelectedUsers;
        else
            m_layout.checked = tMode::AllUsers;
    } else {
        m_layout.checked = tMode::User;   // the given user, whatever an earlier showing left checked
    }
    const tUserFileList* store = UserFileList();
    m_layout.allUsersEnabled = store && store->Count() > 1;
    m_user = user;
    // The id is kept beside the pointer, with -1 for no user. RunDeletion still dereferences the
    // pointer, so the user object must outlive the dialog's use.
    m_userId = user ? user->userID : -1;
    return m_layout;
}

void tDeleteDialog::SelectClass(int index)
{
    // The index is stored as given; RunDeletion checks its range before using it.
    m_layout.classIndex = index;
    m_layout.checked = tMode::Class;
}

int tDeleteDialog::DeleteClick(const std::string& pickerText)
{
    try {
        // Truncating drops any time of day, so 45000.75 becomes day 45000.
        return RunDeletion(std::trunc(DateLocale::LocalTextToDate(pickerText)));
    } catch (const std::exception&) {
        DialogHelpers::ShowInfoMessage(
            "Date format error",
            "Check your inputs, or your regional settings in System Preferences if your inputs are correct.");
    }
    return 0;
}

// Both ends are inclusive list indexes. Adds to the caller's total and names rather than resetting
// them.
void tDeleteDialog::DeleteRange(int first, int last, int& total, std::vector<std::string>& names)
{
    tUserFilteredList* list = m_host.UserFilteredList();
    if (list == nullptr)
        return;
    // Only rows the list holds: an empty grid still counts one row.
    first = std::max(first, 0);
    // With an empty list the last index becomes -1 and the loop does not run.
    last = std::min(last, list->Count() - 1);
    for (int i = first; i <= last; ++i) {
        tUserInfo* user = list->GetUser(i);
        if (user == nullptr)
            continue;
        int n = 0;
        (void)m_host.DeleteResultsUpTo(user->userID, m_cutOff, n);
        total += n;
        // Only students' names go on to the service; for other levels this path deletes local
        // results alone.
        if (IsStudentLevel(user->GetEffectiveAccess()))
            AddName(names, user->cloudUsername);
    }
}

// Returns the number of results removed locally, or 0 when the current user may not delete the
// chosen ones.
int tDeleteDialog::RunDeletion(double firstKeptDay)
{
    const bool own = m_layout.checked == tMode::User && IsCurrentUser(m_user);
    if (!own && !CurrentIsTeacher())
        return 0;   // others' results need a teacher or an administrator
    // The local deletion takes the last day to remove, the service the first day to keep: for
    // 45000 the local cut is 44999.
    m_cutOff = firstKeptDay - 1.0;
    std::vector<std::string> names;
    int total = 0;
    int courseKept = 0;
    switch (m_layout.checked) {
    case tMode::User: {
        if (m_userId < 0)
            return 0;
        if (own && !MayDeleteOwnCourseResults(*m_user))
            (void)m_host.DeleteResultsKeepingCourses(m_userId, m_cutOff, total, courseKept);
        else
            (void)m_host.DeleteResultsUpTo(m_userId, m_cutOff, total);
        // The online service deletes all results before the day: not when course results had to stay.
        if (m_user && courseKept == 0)
            AddName(names, m_user->cloudUsername);
        break;
    }
    case tMode::Class: {
        const auto index = static_cast<std::size_t>(m_layout.classIndex);
        tUserFilteredList* list = m_host.UserFilteredList();
        if (m_layout.classIndex < 0 || index >= m_layout.classes.size() || list == nullptr)
            break;
        const tClassInfo& info = *m_layout.classes[index].second;
        // Members are looked for in the filtered list only, so a class member filtered out of it
        // keeps the results.
        for (int i = 0; i < list->Count(); ++i) {
            tUserInfo* user = list->GetUser(i);
            if (user == nullptr || !IsMember(*user, info))
                continue;
            int n = 0;
            (void)m_host.DeleteResultsUpTo(user->userID, m_cutOff, n);
            total += n;
            AddName(names, user->cloudUsername);
        }
        break;
    }
    case tMode::SelectedUsers:
        // These rows were captured in Prepare, so the list must keep its order until the deletion
        // runs.
        DeleteRange(m_first, m_last, total, names);
        break;
    case tMode::AllUsers:
        DeleteRange(0, m_listed - 1, total, names);
        break;
    }
    tUserFileList* store = UserFileList();
    bool report = true;
    if (store && store->IsCloudSyncActive()) {
        // The service drops results before this instant: the first kept day
        // at midnight, the same day the local files keep.
        report = m_host.DeleteResultsBefore(names, CurrentIsTeacher(), firstKeptDay);
        // Nothing went to the service: the local count still says why course results stayed.
        report = report || courseKept > 0;
    }
    if (report)
        DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtDeleted), {total}),
                                       courseKept > 0 ? LangText(kTxtCourseResultsKept) : std::string());
    m_deleted = true;
    // Reloads the user given to Prepare in every mode, since a class or row deletion may have
    // included that user too.
    if (m_userId >= 0)
        m_host.ReloadResults(m_userId);
    return total;
}

}  // namespace DelResult
