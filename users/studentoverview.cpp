/*
 * Controls a window that lists users and their results and works in modes 0 to 3. The free
 * functions compute filter entries, visible controls and splitter positions from their arguments;
 * tUserListCommonObject keeps the filters, the selected user and the Users list, and tells m_view
 * what to show. A new user filter runs through SelectUserFilter into RefreshUsers, while period
 * and course changes run through FilterChanged into RefreshResults. The result filter is shared
 * through ResultFilter(), so it must be set before a refresh reads it. m_inFilterChange and
 * m_buildingCourses keep calls that come back from the view during an update from starting another
 * one.
 */
#include "users/studentoverview.h"

#include <algorithm>

#include "core/classes.h"
#include "core/programsettings.h"
#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace UserListCommon {

namespace {

constexpr int kPeriodAllTime = 5;
constexpr int kPeriodCustom = 6;
constexpr int kFixedCourseItems = 5;

// Levels 2 and 3 both count as teachers here; QueueCloudResultDownloads gives level 3 alone the
// wider rights.
bool IsTeacherLevel(std::uint8_t level)
{
    return level == 2 || level == 3;
}

}  // namespace

// The special tags are handled first; a remaining tag from 0 up to kTagAllUsers is taken as a
// class ID. An unknown tag, or a class tag without a class list, gives the default choice, the
// same as all users. The caller can tell a class that was not found by filterClass being null.
tUserFilterChoice UserFilterForTag(int tag, const tClassList* classes)
{
    tUserFilterChoice choice;
    switch (tag) {
    case kTagAllUsers: return choice;
    case kTagAllStudents: choice.userKind = 1; return choice;
    case kTagAllTeachers: choice.userKind = 2; return choice;
    case kTagNotInClass:
        choice.userKind = 1;
        choice.onlyWithoutClass = true;
        return choice;
    default: break;
    }
    if (tag >= 0 && tag < kTagAllUsers && classes)
        choice.filterClass = classes->FindByID(tag);
    return choice;
}

// Lists either the cloud classes or the others, never both. Each entry carries the class ID as its
// tag, which is what UserFilterForTag looks up.
std::vector<tFilterEntry> ClassFilterEntries(const tClassList& classes, bool cloudActive)
{
    std::vector<tFilterEntry> entries;
    for (int i = 0; i < classes.Count(); ++i) {
        const tClassInfo* info = classes.GetClass(i);
        if (info->IsCloudClass() == cloudActive)
            entries.push_back({info->GetName(), info->GetID()});
    }
    return entries;
}

std::vector<tFilterEntry> UserFilterRows(const tClassList* classes, bool cloudActive)
{
    std::vector<tFilterEntry> rows = {{LangText(6304), kTagAllUsers},
                                      {LangText(6302), kTagAllStudents},
                                      {LangText(6303), kTagAllTeachers},
                                      {LangText(6306), kTagNotInClass}};
    if (classes)
        for (tFilterEntry& entry : ClassFilterEntries(*classes, cloudActive))
            rows.push_back(std::move(entry));
    return rows;
}

tCourseFilter BuildCourseFilter(const tResultFilter& filter, std::vector<std::string> titles, bool categoriesShown)
{
    tCourseFilter f;
    // The first two items are not offered in the combo box, whose lines start at item 2. The
    // number in each entry is the course type, and 3 stands for one course chosen by name.
    f.items = {{"best", -1, true, false}, {"-", -1, true, false}, {"all", 0, true, filter.CourseType == 0},
               {"customized", 1, categoriesShown, filter.CourseType == 1},
               {"courses", 2, categoriesShown, filter.CourseType == 2}};
    std::sort(titles.begin(), titles.end());
    for (const std::string& title : titles)
        f.items.push_back({title, 3, true, filter.CourseType == 3 && title == filter.CourseName});
    for (std::size_t i = 2; i < f.items.size(); ++i) {
        if (!f.items[i].visible)
            continue;
        // Must come before the push_back: the size at this moment is the index the line is about
        // to get. If the checked item is hidden, comboIndex keeps its default.
        if (f.items[i].checked)
            f.comboIndex = static_cast<int>(f.comboLines.size());
        f.comboLines.push_back(f.items[i].caption);
    }
    return f;
}

int CourseItemForComboLine(const tCourseFilter& filter, int line)
{
    int n = -1;
    for (std::size_t i = 2; i < filter.items.size(); ++i)
        if (filter.items[i].visible && ++n == line)
            return static_cast<int>(i);
    return -1;
}

tModeControls ApplyModeTable(int mode, bool userFilterShown, bool teacherFormsExist)
{
    auto in = [mode](std::initializer_list<int> modes) {
        return std::find(modes.begin(), modes.end(), mode) != modes.end();
    };
    // Each control lists the modes in which it is on. The empty braces start everything as off, so
    // a control added to the struct stays off until it gets a line here.
    tModeControls c{};
    c.userCount = in({1, 3});
    c.exerciseBar = in({0, 1, 2});
    c.userSelect = in({1, 2, 3}) && userFilterShown;
    c.userEdit = in({3});
    c.exerciseLabel = in({0, 1, 2});
    c.deleteResults = in({0, 2});
    c.resultsMenus = in({0, 1, 2});
    c.dateAndCourse = in({0, 1, 2});
    c.resultColumns = in({0});
    c.userColumns = in({1, 2});
    c.selectAll = in({1, 2, 3});
    c.infoPanel = teacherFormsExist && in({1, 2});
    c.userDelete = teacherFormsExist && in({3});
    c.lowerPane = in({2});
    c.classAdmin = in({1, 2, 3});
    c.captionId = mode == 0 ? 21 : mode == 3 ? 24 : 47;
    return c;
}

// The inner max settles the case of a window too low for everything: the tool area wins over the
// status bar. With tool height 40, status 20 and splitter 5, a client height of 300 limits top to
// 40..275, while a height of 50 gives 40 for any top. std::clamp would not allow a lower bound
// above the upper one.
int ClampSplitterTop(int top, int clientHeight, int toolHeight, int statusHeight, int splitterHeight)
{
    const int lowest = clientHeight - statusHeight - splitterHeight;
    return std::max(toolHeight, std::min(top, std::max(toolHeight, lowest)));
}

// 5 percent of 600 would be 30 and is raised to 40; the clamp can then move it further to fit the
// window.
int SplitterTopFromPercent(int percent, int clientHeight, int toolHeight, int statusHeight, int splitterHeight)
{
    const int top = std::max(40, percent * clientHeight / 100);
    return ClampSplitterTop(top, clientHeight, toolHeight, statusHeight, splitterHeight);
}

// Keeps the store's selected user in step with Selected, so the selection should be changed
// through here. A null user is passed when the list is empty.
void tUserListCommonObject::SelectUser(tUserInfo* user)
{
    Selected = user;
    if (tUserFileList* store = UserFileList())
        store->SetSelectedUser(user);
}

bool tUserListCommonObject::CurrentIsTeacher() const
{
    const tUserFileList* store = UserFileList();
    return store && store->CurrentUser() && IsTeacherLevel(store->CurrentUser()->GetEffectiveAccess());
}

void tUserListCommonObject::SelectUserFilter(int tag, bool cloudRequest)
{
    const tUserFilterChoice choice = UserFilterForTag(tag, ClassList());
    // A class tag counts as known only if the class was found. A saved tag of a class that no
    // longer exists thus falls back to all users, in line with the default choice made for it.
    const bool known = tag == kTagAllUsers || tag == kTagAllStudents || tag == kTagAllTeachers ||
                       tag == kTagNotInClass || choice.filterClass != nullptr;
    UserFilterTag = known ? tag : kTagAllUsers;
    // Re-applied at the next opening.
    ProgramSettingsRec.SetSmallInt(kPsStatFilterUserSelector, static_cast<std::int16_t>(UserFilterTag));
    UserKind = choice.userKind;
    OnlyWithoutClass = choice.onlyWithoutClass;
    FilterClass = choice.filterClass;
    // Filters that are not a class set this to null.
    if (ClassList())
        ClassList()->CurrentClass = FilterClass;
    // RefreshUsers reads the kind, class and flag set above, so it has to come last.
    RefreshUsers(cloudRequest, false);
}

// The kinds are 0 for a period line, 1 for dates from the pickers, 2 for the exercise, 3 for the
// course type and 4 for all attempts.
void tUserListCommonObject::FilterChanged(int kind, int value)
{
    // Setting a control from here can make the view report a change again; such a call is dropped.
    if (m_inFilterChange)
        return;
    m_inFilterChange = true;
    tResultFilter& filter = ResultFilter();
    switch (kind) {
    case 0:
        m_view.SelectPeriodLine(value);
        filter.SetPeriod(static_cast<std::uint8_t>(value));
        // Cleared before the call because RefreshResults restores the value it finds. Left set, it
        // would stay so after the return and every later change would be ignored.
        m_inFilterChange = false;
        RefreshResults();
        return;
    case 1:
        filter.CustomFrom = m_view.PickerFrom();
        filter.CustomTo = m_view.PickerTo();
        filter.SetPeriod(kPeriodCustom);
        m_view.SelectPeriodLine(kPeriodCustom);
        m_inFilterChange = false;
        RefreshResults();
        return;
    // value is not used for this kind: the caller has to set ExerciseFilter first.
    case 2:
        // Every exercise has its own statistics record: nothing is reloaded.
        filter.ExerciseType = ExerciseFilter;
        if (Mode == 1 || Mode == 2)
            m_view.RepaintUsers();
        if (Mode == 0 || Mode == 2)
            m_view.SetResultsExercise(ExerciseFilter);
        m_view.ShowExerciseName(ExerciseFilter == 0 || ExerciseFilter > 14
                                    ? LangText(kTxtAllExercises)
                                    : GlobalTexts::Tables().ExerciseNames[ExerciseFilter]);
        break;
    case 3:
        filter.CourseType = static_cast<std::uint8_t>(value);
        m_inFilterChange = false;
        RefreshResults();
        return;
    // Only the results grid is refreshed; the result files are not loaded again.
    case 4:
        filter.ShowAllAttempts = value != 0;
        m_view.RefreshResultsGrid();
        break;
    default:
        break;
    }
    m_inFilterChange = false;
}

// The name has to be stored before FilterChanged, which refreshes with it at once. Other tags
// leave the old name in the filter.
void tUserListCommonObject::CourseFilterClick(int tag, const std::string& caption)
{
    if (tag == 3)
        ResultFilter().CourseName = caption;
    FilterChanged(3, tag);
}

void tUserListCommonObject::RebuildCourseFilter()
{
    if (m_buildingCourses)
        return;
    m_buildingCourses = true;
    const tUserFileList* store = UserFileList();
    // The two category items are hidden only while cloud sync is active in a mode other than 0.
    // FillPrintFilter reads this flag later to tell titles from fixed lines.
    CourseCategoriesShown = !(store && store->IsCloudSyncActive() && Mode != 0);
    m_courses = BuildCourseFilter(ResultFilter(), Users.CourseTitles, CourseCategoriesShown);
    m_view.ShowCourseFilter(m_courses);
    m_buildingCourses = false;
}

void tUserListCommonObject::RefreshUsers(bool cloudRequest, bool fullReload)
{
    tUserFileList* store = UserFileList();
    if (store == nullptr)
        return;
    const bool cloud = store->IsCloudSyncActive();
    if (cloudRequest && cloud && CurrentIsTeacher())
        m_view.RequestUserList(fullReload);
    // The total is counted in a list of its own, so Users is left alone, and only in the two modes
    // that show the count.
    int total = 0;
    if (Mode == 1 || Mode == 3) {
        tBasicUserFilterList all;
        store->GetFilteredUsers(all, 4, false, false, nullptr);
        total = all.Count();
    }
    store->GetFilteredUsers(Users, UserKind, OnlyWithoutClass, false, FilterClass);
    // Has to follow the filling of Users, whose cloud names are queued. The answer is ignored:
    // even if the user declines the download, the results are loaded below.
    if ((Mode == 1 || Mode == 2) && cloud && CurrentIsTeacher()) {
        (void)QueueCloudResultDownloads();
        store->LoadAllUsersResults(false, true);
    }
    // The list was filled anew, so the selected user may stand in another row or be missing.
    int row = -1;
    for (int i = 0; i < Users.Count(); ++i)
        if (Users.GetUser(i) == Selected)
            row = i;
    if (row < 0) {
        // The selected user left the list: the first listed user follows.
        SelectUser(Users.Count() > 0 ? Users.GetUser(0) : nullptr);
        row = Selected ? 0 : -1;
    }
    // List index 0 is grid row 1; with no user, -1 becomes row 0.
    if (Mode >= 1)
        m_view.SelectUserRow(row + 1);
    RebuildCourseFilter();
    if (Mode == 1 || Mode == 3)
        m_view.ShowUserCount(true, SafeFormat(LangText(kTxtUserCount), {Users.Count(), total}));
    else
        m_view.ShowUserCount(false, "");
}

// Returns false only without active cloud sync or when the question is declined; having nothing
// new to fetch counts as success.
bool tUserListCommonObject::QueueCloudResultDownloads()
{
    tUserFileList* store = UserFileList();
    if (store == nullptr || !store->IsCloudSyncActive())
        return false;
    const tUserInfo* current = store->CurrentUser();
    const bool admin = current && current->GetEffectiveAccess() == 3;
    std::vector<std::string> names;
    for (int i = 0; i < Users.Count(); ++i) {
        tUserInfo* user = Users.GetUser(i);
        // Level 3 gets the results of every listed user, others only those of non-teachers and
        // their own.
        const bool qualifies = admin || !IsTeacherLevel(user->GetEffectiveAccess()) || user == current;
        if (!qualifies || user->cloudUsername.empty() || QueuedCloudNames.count(user->cloudUsername))
            continue;
        if (!user->DetailsLoaded)
            (void)user->LoadDetails();
        names.push_back(user->cloudUsername);
        // Remembering the name keeps later refreshes from fetching it again, and also skips a
        // second listed user with the same cloud name.
        QueuedCloudNames.insert(user->cloudUsername);
    }
    if (names.empty())
        return true;
    // Exactly kMaxSilentDownloads names still go through without a question.
    if (static_cast<int>(names.size()) > kMaxSilentDownloads) {
        const std::string menus = m_view.NarrowingMenus();
        if (DialogHelpers::ShowAppMessageBox(SafeFormat(LangText(kTxtManyDownloads), {static_cast<int>(names.size())}),
                                             SafeFormat(LangText(kTxtManyDownloadsHint), {menus, menus}),
                                             DialogHelpers::mbYesNoWarning) != DialogHelpers::idYes) {
            // Forgets all queued names, including those of earlier calls, so the next call offers
            // them again.
            QueuedCloudNames.clear();
            return false;
        }
    }
    m_view.SyncResultsOfUsers(names);
    return true;
}

void tUserListCommonObject::ShowDates()
{
    const tResultFilter& filter = ResultFilter();
    if (filter.PeriodKind != kPeriodAllTime) {
        m_view.ShowPickers(filter.DateFrom, filter.DateTo);
        return;
    }
    // All time: the earliest result found, not 1 January 1900.
    m_view.ShowPickers(Users.GetEarliestDate(), filter.DateTo);
}

void tUserListCommonObject::RefreshResults()
{
    // The old value is put back at the end, so a refresh inside another filter change does not
    // lift that one's guard. While it is set, picker and period changes made here do not come back
    // through FilterChanged.
    const bool was = m_inFilterChange;
    m_inFilterChange = true;
    tUserFileList* store = UserFileList();
    ++m_reloads;
    if (store && (Mode == 1 || Mode == 2)) {
        // The order matters: titles are collected from loaded results, and the course menu is
        // built from the titles. Mode 3 loads nothing.
        store->LoadAllUsersResults(true, true);
        Users.CollectCourseTitles(false);
        RebuildCourseFilter();
        m_view.RepaintUsers();
    } else if (store && Mode == 0) {
        // Mode 0 loads the store's current user, not Selected.
        store->LoadUserResults(store->CurrentUser(), true);
        Users.CollectCourseTitles(true);
        RebuildCourseFilter();
    }
    if (Mode == 0 || Mode == 2)
        m_view.RefreshResultsGrid();
    // The period line follows the filter, also when the window opens.
    m_view.SelectPeriodLine(ResultFilter().PeriodKind);
    ShowDates();
    m_inFilterChange = was;
}

void tUserListCommonObject::FillPrintFilter(tResultFilters& f, bool allAttempts, int periodLine, int courseLine,
                                            const std::string& courseText) const
{
    f.BeginUpdate();
    // Group 3 is used in the modes with a results grid, 2 for a class and 1 for all students. The
    // other special tags share 0 and are told apart by SetUserSelection below.
    if (Mode == 0 || Mode == 2)
        f.SetFilterGroup(3);
    else if (UserFilterTag < kTagAllUsers)
        f.SetFilterGroup(2);
    else if (UserFilterTag == kTagAllStudents)
        f.SetFilterGroup(1);
    else
        f.SetFilterGroup(0);
    f.SetSingleExercise(ExerciseFilter);
    f.ExtraFlag = UserFilterShown;
    if (FilterClass)
        f.SetClassID(FilterClass->GetID());
    else
        f.SetUserSelection(UserFilterTag);
    f.SingleUserId = Selected ? Selected->userID : -1;
    // The menu item's check mark means all attempts; the byte means best only.
    f.SetShowAllAttempts(allAttempts);
    f.SetDateFrom(m_view.PickerFrom());
    f.SetDateTo(m_view.PickerTo());
    f.SetPeriod(static_cast<std::int16_t>(periodLine));
    f.SetCourseType(courseLine);
    f.SetCourseName(courseLine < 2 * (CourseCategoriesShown ? 1 : 0) + 1 ? std::string() : courseText);
    f.EndUpdate();
}

}  // namespace UserListCommon
