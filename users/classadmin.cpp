/*
 * Carries out the actions of the class dialog: they change tClassInfo objects and put the outcome
 * into m_state for display. m_items, m_state.classNames and m_state.selected go together by index,
 * so adding or deleting a class calls Fill and then Select. A listed class belongs to m_classes
 * or, when new, to m_made. Local edits stay in memory until Store or Close writes them; with cloud
 * sync a changed assignment goes out through m_connector, and the reply either updates the class
 * or brings back the saved name and path.
 */
#include "users/classadmin.h"

#include <algorithm>

#include "core/classes.h"
#include "core/commonoptions.h"
#include "core/coursestates.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/userlists.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace ClassAdmin {

namespace {

// A path without a slash is returned whole and one that ends in a slash gives an empty name:
// "dir/a" has its slash at 3, so substr(4) yields "a".
std::string FileNamePart(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Both callers let their filter list go on return, so the texts and user pointers are taken out of
// it here.
std::vector<std::pair<std::string, tUserInfo*>> Lines(const tBasicUserFilterList& list)
{
    std::vector<std::pair<std::string, tUserInfo*>> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.emplace_back(list.Line(i), list.GetUser(i));
    return lines;
}

}  // namespace

tClassMaintenance::tClassMaintenance(tClassList& classes, std::function<bool(std::string&)> chooseCourse)
    : m_classes(classes), m_chooseCourse(std::move(chooseCourse))
{
    // The handlers capture this and the connector is a member, so the object must stay where it is
    // while requests run.
    m_connector.OnEditClass = [this](const tXMLclassList& list) { OnCloudClassEdited(list); };
    m_connector.OnDone = [this](tWebConnectResult result, tAsyncHTTPSend& request, const tResponseData&) {
        OnCloudRequestDone(result, request.Tag);
    };
}

// Asked afresh on each call; m_state.cloud is the answer as it was when the form was shown.
bool tClassMaintenance::Cloud() const
{
    const tUserFileList* store = UserFileList();
    return store && store->IsCloudSyncActive();
}

// Null means no selection, including the -1 that Select stores for an index out of range.
tClassInfo* tClassMaintenance::Selected() const
{
    const int i = m_state.selected;
    return i >= 0 && i < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(i)] : nullptr;
}

void tClassMaintenance::FormShow(const std::function<void()>& requestUserList)
{
    if (const tUserFileList* store = UserFileList(); store && store->CurrentUser()) {
        const tUserInfo& current = *store->CurrentUser();
        m_connector.SetAccount(current.cloudAccount);
        m_connector.SetUserName(current.cloudUsername);
        m_connector.SetPassword(current.GetCloudPassword());
    }
    // Starting from a fresh state also empties the old names and students before the new list is
    // built.
    m_state = {};
    m_state.cloud = Cloud();
    if (m_state.cloud && requestUserList)
        requestUserList();
    (void)m_classes.LoadFromFile();
    // The pointers in m_items are collected again after the load, because they point into
    // m_classes or m_made.
    m_made.clear();
    m_items.clear();
    std::vector<std::pair<std::string, tClassInfo*>> names;
    m_classes.FillClassNames(names);
    for (const auto& entry : names)
        m_items.push_back(entry.second);
    // Cloud classes are the service's: only their course assignment changes here.
    m_state.newVisible = m_state.deleteVisible = m_state.addRemoveVisible = m_state.renameVisible = !m_state.cloud;
    // Fill comes before Select: ShowDetails writes the selected name back into classNames and
    // needs its entry there.
    Fill();
    Select(m_items.empty() ? -1 : 0);
}

void tClassMaintenance::Fill()
{
    m_state.classNames.clear();
    for (const tClassInfo* info : m_items)
        m_state.classNames.push_back(info->GetName());
}

// An index outside the list becomes -1, which disables the class controls and empties students,
// name and assignment.
void tClassMaintenance::Select(int index)
{
    m_state.selected = index >= 0 && index < static_cast<int>(m_items.size()) ? index : -1;
    m_state.classControlsEnabled = m_state.selected >= 0;
    FillStudents();
    ShowDetails();
}

void tClassMaintenance::ShowDetails()
{
    const tClassInfo* info = Selected();
    if (info == nullptr) {
        m_state.className.clear();
        m_state.assignment.clear();
        return;
    }
    const std::string path = info->GetCoursePath();
    ICourseLookup* lookup = CourseStates::CourseLookup();
    // A path without a file name counts as no course, and so does a missing course lookup.
    m_state.assignment = FileNamePart(path).empty() || lookup == nullptr ? LangText(kTxtNoCourse)
                                                                          : lookup->GetCourseTitle(path);
    m_state.className = info->GetName();
    m_state.classNames[static_cast<std::size_t>(m_state.selected)] = m_state.className;
}

void tClassMaintenance::FillStudents()
{
    m_state.students.clear();
    const tUserFileList* store = UserFileList();
    if (const tClassInfo* info = Selected(); info && store)
        m_state.students = UsersInClass(*store, *info);
}

bool tClassMaintenance::NewClass(const std::string& caption)
{
    if (Cloud())
        return false;
    // An ID of 0 means that none could be had; nothing has been changed by then.
    const std::uint32_t id = DataAxs::NextCommonId(CommonSettingsRec, kCommonIdClass);
    if (id == 0)
        return false;
    auto made = std::make_unique<tClassInfo>();
    made->SetName(caption);
    // The second ID is the cloud one; -1 marks a class the service does not know.
    made->SetIds(static_cast<std::int32_t>(id), -1);
    // The raw pointer stays good when m_made grows, since the vector moves the unique_ptr and not
    // the class itself.
    m_items.push_back(made.get());
    m_made.push_back(std::move(made));
    Fill();
    Select(static_cast<int>(m_items.size()) - 1);
    return true;
}

// Changes the name in memory; ShowDetails carries it into the list, and Store or Close writes it
// to the file.
void tClassMaintenance::Rename(const std::string& text)
{
    tClassInfo* info = Selected();
    if (Cloud() || info == nullptr || text.empty())
        return;
    info->SetName(text);
    ShowDetails();
}

void tClassMaintenance::DeleteSelected()
{
    tClassInfo* info = Selected();
    if (Cloud() || info == nullptr)
        return;
    if (DialogHelpers::ShowAppMessageBox(SafeFormat(LangText(kTxtDeleteClass), {"\r\r\n"}), "", DialogHelpers::mbYesNo) !=
        DialogHelpers::idYes)
        return;
    const int index = m_state.selected;
    // A class still in m_made is destroyed with its entry; another one is deleted through
    // m_classes, and if that fails the list stays as it is.
    const auto made = std::find_if(m_made.begin(), m_made.end(), [&](const auto& c) { return c.get() == info; });
    if (made != m_made.end())
        m_made.erase(made);   // never stored: nothing to mark
    else if (!m_classes.DeleteClass(info))
        return;
    m_items.erase(m_items.begin() + index);
    Fill();
    // The class above takes over the selection: deleting index 2 selects 1, deleting index 0
    // selects the new 0, and an emptied list gives -1.
    Select(m_items.empty() ? -1 : std::max(0, index - 1));
}

void tClassMaintenance::ChangeAssignment()
{
    tClassInfo* info = Selected();
    if (info == nullptr || !m_chooseCourse)
        return;
    // The chooser works on a copy, so a cancelled choice leaves the class unchanged.
    std::string path = info->GetCoursePath();
    if (!m_chooseCourse(path))
        return;
    // Saved before the path changes: OnCloudRequestDone restores both when the service refuses the
    // edit.
    m_savedName = info->GetName();
    m_savedPath = info->GetCoursePath();
    (void)info->SetCoursePath(path);
    Store();
}

void tClassMaintenance::ClearAssignment()
{
    tClassInfo* info = Selected();
    if (info == nullptr)
        return;
    if (DialogHelpers::ShowAppMessageBox(LangText(kTxtClearAssignment), "",
                                         DialogHelpers::mbYesNo | DialogHelpers::mbIconQuestion) !=
        DialogHelpers::idYes)
        return;
    // Same rule as in ChangeAssignment: the old values are kept before the path is emptied.
    m_savedName = info->GetName();
    m_savedPath = info->GetCoursePath();
    (void)info->SetCoursePath("");
    Store();
}

// The new assignment shows at once, with cloud sync even before the reply; a failed request turns
// it back later.
void tClassMaintenance::Store()
{
    if (Cloud())
        UploadClassData();
    else if (const tClassInfo* info = Selected())
        (void)m_classes.SaveClassRecord(*info);
    ShowDetails();
}

void tClassMaintenance::UploadClassData()
{
    const tClassInfo* info = Selected();
    if (info == nullptr)
        return;
    tXMLclassData data;
    data.Id = info->CloudId();
    data.Title = m_state.className;
    // The service gets the bare file name, or an empty one for a cleared assignment;
    // OnCloudClassEdited puts the cache macro in front again.
    data.CourseTeacherQueue = FileNamePart(info->GetCoursePath());
    // The state and the count are set before the request goes out, so its completion finds them in
    // place.
    SetIdle(false);
    ++m_pending;
    (void)m_connector.EditClass(data);
}

void tClassMaintenance::SetIdle(bool idle)
{
    m_state.idle = idle;
    m_state.closeTextId = idle ? 95 : 93;
}

// Takes the first class of the reply for the selected one. The local ID stays and the cloud ID
// comes from the service; an empty title keeps the name, while an empty or unsafe queue name
// clears the path.
void tClassMaintenance::OnCloudClassEdited(const tXMLclassList& classes)
{
    tClassInfo* info = Selected();
    if (info == nullptr || classes.empty())
        return;
    const tXMLclassData& reply = classes.front();
    info->SetIds(info->LocalId(), reply.Id);
    if (!reply.Title.empty())
        info->SetName(reply.Title);
    // Only a bare name from the service becomes a path in the cloud cache.
    const std::string& queue = reply.CourseTeacherQueue;
    (void)info->SetCoursePath(!queue.empty() && CourseStates::IsSafeCloudFileName(queue)
                                  ? std::string(DataAxs::kCloudCacheMacro) + queue
                                  : std::string());
    ShowDetails();
}

// A success lowers the count and frees the dialog at zero. The first failure ends the whole batch,
// reports it and, for a class edit, undoes the change in memory.
void tClassMaintenance::OnCloudRequestDone(tWebConnectResult result, int method)
{
    --m_pending;
    if (result == weNoError) {
        if (m_pending <= 0) {
            m_pending = 0;
            SetIdle(true);
        }
        return;
    }
    // Cancelled before a message box opens, and the count is set to zero because the other
    // requests are no longer waited for.
    m_connector.CancelAll();
    m_pending = 0;
    SetIdle(true);
    if (result == weUnknownAccount || result == weUnknownUser || result == weInvalidPassword ||
        result == weAccountInactive)
        Webconnect::ShowLoginProblem(result == weAccountInactive);
    else
        Webconnect::ShowCloudError(method, result, "");
    if (method == Webconnect::wmEditClass) {
        if (tClassInfo* info = Selected()) {
            info->SetName(m_savedName);
            (void)info->SetCoursePath(m_savedPath);
            ShowDetails();
        }
    }
}

// Saving must come first: clearing m_made destroys the new classes, and the reload then reads the
// list from the file.
void tClassMaintenance::Close()
{
    if (!Cloud())
        for (const tClassInfo* info : m_items)
            (void)m_classes.SaveClassRecord(*info);
    m_items.clear();
    m_made.clear();
    (void)m_classes.LoadFromFile();
    m_connector.CancelAll();
    m_pending = 0;
    SetIdle(true);
}

// Uses the same store filter as UsersInClass, with mode 1 instead of 4 and the fourth argument
// set.
std::vector<std::pair<std::string, tUserInfo*>> StudentsNotInClass(const tUserMemoryList& store,
                                                                   const tClassInfo& classInfo)
{
    tBasicUserFilterList list;
    store.GetFilteredUsers(list, 1, false, true, &classInfo);
    return Lines(list);
}

std::vector<std::pair<std::string, tUserInfo*>> UsersInClass(const tUserMemoryList& store, const tClassInfo& classInfo)
{
    tBasicUserFilterList list;
    store.GetFilteredUsers(list, 4, false, false, &classInfo);
    return Lines(list);
}

void ChangeEnrolment(const std::vector<tUserInfo*>& users, const tClassInfo& classInfo, bool add)
{
    std::string failed;
    for (tUserInfo* user : users) {
        // Details are loaded before the class list is changed and saved, so the edit is made on
        // the loaded user.
        if (!user->DetailsLoaded)
            (void)user->LoadDetails();
        if (add)
            user->LocalClasses.Add(classInfo.LocalId());
        else
            (void)user->LocalClasses.Remove(classInfo.LocalId());
        // A failed save does not stop the loop; the names are joined as "A, B" for the single
        // message at the end.
        if (!user->Save())
            failed += (failed.empty() ? "" : ", ") + user->GetFullName();
    }
    if (!failed.empty())
        DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtNotSaved), {failed}), "");
}

}  // namespace ClassAdmin
