/*
 * Works out what the users grid and its information panel show, and carries out the commands on
 * selected users. A column kind is an index into one program-wide table; the visible kinds, put in
 * display order, give the columns, and each cell is computed from the user's result slot for the
 * exercise filter. Deleting users and assigning courses check the logged-in user's access before
 * asking anything. Rights take three steps in order: check the selection, read the states it has
 * now, then apply the answers against those states.
 */
#include "users/studentoverviewgrid.h"

#include <algorithm>

#include "core/datelocale.h"
#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "core/results.h"
#include "core/settingsaccess.h"
#include "core/userlists.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "users/queuedcloudupdate.h"
#include "users/usereditor.h"

namespace UserList {

namespace {

// Must hold each of the 11 kinds once: a kind left out would never appear, even when marked
// visible.
constexpr int kDisplayOrder[] = {0, 1, 10, 2, 3, 4, 5, 6, 7, 8, 9};

bool IsTeacherLevel(std::uint8_t level)
{
    return level == 2 || level == 3;
}

// The index ties two functions together: RightsOfSelection returns the states in this order, and
// ApplyRightsAnswers reads before and answers by it.
const tUserOption kRights[2] = {uoAllowEditChords, uoAllowDeleteTutorResults};
// Access levels 1 to 3 by name.
constexpr int kLevelTexts[] = {4132, 4134, 4135};

}  // namespace

// The position of an entry is its kind, so entries cannot move without changing UserCellContent
// and the fixed indices in ApplyUserColumnChecks.
tUserColumnTable DefaultUserColumns()
{
    return {{{0, 12, true},
             {6320, 140, true},
             {6322, 80, true},
             {6324, 120, true},
             {6326, 120, true},
             {4512, 80, true},
             {4518, 80, true},
             {4514, 120, true},
             {6332, 120, true},
             {6330, 120, true},
             {4158, 120, false}}};
}

tUserColumnTable& UserColumns()
{
    // Filled with the defaults at the first call. Callers share this one table through the
    // reference, so a change made by one is seen by the others.
    static tUserColumnTable table = DefaultUserColumns();
    return table;
}

std::vector<int> UserColumnOrder(const tUserColumnTable& table)
{
    std::vector<int> order;
    // The defaults give 0, 1, 2 ... 9; making kind 10 visible puts it between 1 and 2.
    for (const int kind : kDisplayOrder)
        if (table[static_cast<std::size_t>(kind)].visible)
            order.push_back(kind);
    return order;
}

void ApplyUserColumnChecks(bool lastResult, bool resultSum, bool tutor, bool classes, tUserColumnTable& table)
{
    table[0].visible = true;
    table[1].visible = true;
    for (int k : {2, 3, 4})
        table[static_cast<std::size_t>(k)].visible = lastResult;
    for (int k : {5, 6, 7})
        table[static_cast<std::size_t>(k)].visible = resultSum;
    table[8].visible = tutor;
    table[9].visible = classes;
    // No check stands for this kind, so each call hides it again. Widths and captions stay as they
    // were.
    table[10].visible = false;
}

bool GroupLineAfter(const std::vector<int>& order, std::size_t column)
{
    // Written as column + 1 so that an empty order also gives true; size() - 1 would wrap around
    // there.
    if (column + 1 >= order.size())
        return true;
    const int next = order[column + 1];
    // These kinds can begin a group. In the order 0, 1, 8 the line follows 1 because 8 comes next;
    // between 2 and 3 there is none.
    return next == 2 || next == 5 || next == 8 || next == 9 || next == 10;
}

tUserCell UserCellContent(const tUserInfo& user, const std::string& line, int kind, int exerciseFilter, bool selected,
                          bool isCurrent, bool cloudActive)
{
    tUserCell cell;
    const bool student = user.GetEffectiveAccess() == 1 || user.GetEffectiveAccess() == 5;
    // A filter outside 0 to 14 falls back to slot 0, which keeps the index below within range.
    const int record = exerciseFilter >= 0 && exerciseFilter <= 14 ? exerciseFilter : 0;
    const tResultSummarySlot& s = user.ResultSummary.Slots[static_cast<std::size_t>(record)];
    // Returns a copy of the cell, so flags such as bold and navy must be set before the call.
    auto text = [&](std::string value, tUserCell::tKind k = tUserCell::tKind::Text) {
        cell.kind = k;
        cell.text = std::move(value);
        return cell;
    };
    switch (kind) {
    case 0:
        if (selected)
            cell.kind = tUserCell::tKind::Marker;
        return cell;
    case 1:
        cell.bold = !student;
        cell.navy = isCurrent;
        return text(line);
    case 8:
        return text(user.ResultSummary.AssignedCourses);
    case 9:
        return text(user.ResultSummary.ClassNames);
    case 10:
        return text(cloudActive ? user.cloudUsername : user.username);
    default:
        break;
    }
    if (!student)
        return cell;   // teachers show no statistics
    switch (kind) {
    case 2:
        // Without a latest date the untouched cell goes back, which leaves it Empty.
        return s.LatestDate > 0 ? text(DateLocale::DateToLocalText(s.LatestDate)) : cell;
    case 3:
        return text(s.LatestLessonTitle);
    case 4:
        cell.kind = tUserCell::tKind::Bar;
        cell.bar = {s.LatestScore, s.LatestAsked, 0, 0, true, s.LatestIsCount};
        return cell;
    case 5:
        return text(DataAxs::FormatDuration(s.TrainingTime), tUserCell::tKind::RightText);
    case 6:
        return text(DataAxs::FormatSeconds(s.AnswerTime), tUserCell::tKind::RightText);
    case 7:
        cell.kind = tUserCell::tKind::Bar;
        // Score and asked are limited to 16 bits: 70000 becomes 65535 and a negative sum becomes
        // 0.
        cell.bar = {std::clamp(s.Score, 0, 0xFFFF), std::clamp(s.Asked, 0, 0xFFFF), 0, 0, true, s.CountMode};
        cell.wideBar = true;
        return cell;
    default:
        return cell;
    }
}

tInfoPanelValues InfoPanelValues(const tUserInfo* user, bool shown, int exerciseFilter,
                                 const std::string& lastResultCaption)
{
    tInfoPanelValues v;
    v.lastResultCaption = lastResultCaption;
    // The caption is set before this exit, so the panel keeps its heading even with nobody to
    // describe.
    if (user == nullptr || !shown)
        return v;
    const int level = user->GetEffectiveAccess();
    v.name = user->GetFullName();
    // Level 1 takes the first text and level 3 the last; other levels, such as 5, get an empty
    // string.
    v.access = level >= 1 && level <= 3 ? LangText(kLevelTexts[level - 1]) : std::string();
    v.classes = user->ResultSummary.ClassNames;
    v.tutor = user->ResultSummary.AssignedCourses;
    const int record = exerciseFilter >= 0 && exerciseFilter <= 14 ? exerciseFilter : 0;
    const tResultSummarySlot& s = user->ResultSummary.Slots[static_cast<std::size_t>(record)];
    const auto& names = GlobalTexts::Tables().ExerciseNames;
    if (s.Type <= 14)
        v.lastResultCaption += ", " + names[s.Type];
    v.lastTutorVisible = !v.tutor.empty();
    // Stops before the date and score are formatted. The name, classes, course and exercise
    // caption are already filled in.
    if (s.LatestDate <= 0)
        return v;
    v.lastDate = DateLocale::FormatDateTimeStyle(DateLocale::kLongStyle, DateLocale::kNoStyle, s.LatestDate) +
                 "     " + DateLocale::TimeToLocalText(s.LatestDate);
    // A counted result of 8 out of 10 reads "8/10 = 80%"; otherwise the score is itself the
    // percentage and the question count follows in brackets. With nothing asked, both leave out
    // the second part.
    if (s.LatestIsCount) {
        v.lastResult = std::to_string(s.LatestScore) + "/" + std::to_string(s.LatestAsked);
        if (s.LatestAsked > 0)
            v.lastResult += " = " + std::to_string(DataAxs::RoundedPercent(s.LatestScore, s.LatestAsked)) + "%";
    } else {
        v.lastResult = std::to_string(s.LatestScore) + "%";
        if (s.LatestAsked > 0)
            v.lastResult += " (" + SafeFormat(LangText(kTxtQuestionCount), {static_cast<int>(s.LatestAsked)}) + ")";
    }
    v.lastLevel = s.LatestLessonTitle;
    v.lastCourse = s.LatestCourseTitle;
    return v;
}

int WheelRow(int row, int rowCount, bool down)
{
    // Row 0 is the title. With rowCount 5 the last user is row 4, so down from 4 stays at 4 and up
    // from 1 stays at 1.
    if (down)
        return row < rowCount - 1 ? row + 1 : row;
    return row > 1 ? row - 1 : row;
}

tDoubleClick DoubleClickCommand(int exerciseFilter)
{
    return exerciseFilter == 0 ? tDoubleClick::Properties : tDoubleClick::AssignCourse;
}

tDeleteRefusal CheckDeleteUsers(const std::vector<tUserInfo*>& selected, const tUserInfo* current)
{
    // Comes first because the later checks use current, which may be null.
    if (current == nullptr || !IsTeacherLevel(current->GetEffectiveAccess()))
        return tDeleteRefusal::NotTeacher;
    // The ID is compared as well as the pointer, so another object for the same user is also
    // caught.
    for (const tUserInfo* user : selected)
        if (user == current || user->userID == current->userID)
            return tDeleteRefusal::SelfSelected;
    if (current->GetEffectiveAccess() != 3)
        for (const tUserInfo* user : selected)
            if (user->GetEffectiveAccess() == 3)
                return tDeleteRefusal::AdministratorByTeacher;
    return tDeleteRefusal::None;
}

int DeleteUsers(const std::vector<tUserInfo*>& selected, tUserMemoryList& store)
{
    const tUserInfo* current = store.CurrentUser();
    switch (CheckDeleteUsers(selected, current)) {
    case tDeleteRefusal::NotTeacher:
        return 0;
    // current is not null here: without a logged-in user the check answers NotTeacher.
    case tDeleteRefusal::SelfSelected:
        (void)DialogHelpers::ShowAppMessageBox(LangText(kTxtDeleteSelf), "(" + current->GetFullName() + ")", 0);
        return 0;
    case tDeleteRefusal::AdministratorByTeacher:
        DialogHelpers::ShowInfoMessage(LangText(kTxtAdminOnlyByAdmin), "");
        return 0;
    case tDeleteRefusal::None:
        break;
    }
    std::string names;
    for (const tUserInfo* user : selected)
        names += (names.empty() ? "" : ", ") + user->GetFullName();
    // Both questions need a Yes; any other answer leaves before the first user is touched.
    if (DialogHelpers::ShowAppMessageBox(LangText(kTxtDeleteQuestion) + "\n" + names, "",
                                         DialogHelpers::mbYesNo | DialogHelpers::mbIconQuestion) != DialogHelpers::idYes)
        return 0;
    if (DialogHelpers::ShowAppMessageBox(LangText(kTxtDeleteWarning), "", DialogHelpers::mbYesNoWarning) !=
        DialogHelpers::idYes)
        return 0;
    int deleted = 0;
    // Only successful deletions count, so the result can be smaller than the selection. A failure
    // does not stop the loop.
    for (tUserInfo* user : selected)
        deleted += store.DeleteUser(*user) ? 1 : 0;
    return deleted;
}

bool CheckRightsSelection(const std::vector<tUserInfo*>& selected)
{
    for (const tUserInfo* user : selected)
        if (IsTeacherLevel(user->GetEffectiveAccess())) {
            DialogHelpers::ShowInfoMessage(LangText(kTxtOnlyStudents), "");
            return false;
        }
    return true;
}

std::array<std::uint8_t, 2> RightsOfSelection(const std::vector<tUserInfo*>& selected)
{
    // RightState takes pointers to const users, hence the copied vector.
    const std::vector<const tUserInfo*> users(selected.begin(), selected.end());
    return {UserEditor::RightState(users, kRights[0]), UserEditor::RightState(users, kRights[1])};
}

void ApplyRightsAnswers(const std::vector<tUserInfo*>& selected, const std::array<std::uint8_t, 2>& before,
                        const std::array<std::uint8_t, 2>& answers)
{
    if (answers == before)
        return;
    // Only a right whose answer differs is written, so users who differ in the other right keep
    // their own value of it.
    for (tUserInfo* user : selected) {
        for (std::size_t i = 0; i < 2; ++i)
            if (answers[i] != before[i])
                UserEditor::ApplyRightState(*user, kRights[i], answers[i]);
        user->Modified = true;
        // After a failed save the details are loaded again, so that memory does not go on showing
        // rights that were never stored.
        if (!user->Save())
            (void)user->LoadDetails();
    }
}

bool AssignCourse(bool clear, tUserFilteredList& list, int first, int last,
                  const std::function<bool(std::string& path)>& chooseCourse)
{
    tUserFileList* store = UserFileList();
    // A missing store gives a null current user and ends at the next check, so store can be used
    // freely further down.
    const tUserInfo* current = store ? store->CurrentUser() : nullptr;
    if (current == nullptr || !IsTeacherLevel(current->GetEffectiveAccess()) || list.Count() == 0)
        return false;
    std::string path;
    if (clear) {
        if (DialogHelpers::ShowAppMessageBox(LangText(kTxtClearCourse), "", 0x24) != DialogHelpers::idYes)
            return false;
    } else {
        (void)list.FindExistingQueuedCourse(first, last, path);
        if (!chooseCourse || !chooseCourse(path))
            return false;
    }
    // After the clear question path is still empty, and assigning the empty path is what removes
    // the course.
    list.AssignQueuedCourse(path, first, last);
    if (store->IsCloudSyncActive()) {
        tQueuedCloudUserUpdate update(kSectionTimestamp | kSectionTeacherData);
        update.AddUsersOfList(list, first, last);
        // What the service refused is taken back from it.
        if (!update.RunUploads())
            (void)update.RunDownloads();
    }
    // Also reached when uploads failed: the result tells that the assignment was carried out, not
    // that the service accepted it.
    return true;
}

}  // namespace UserList
