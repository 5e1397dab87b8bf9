/*
 * Builds selections of users, works on ranges of them, and applies the online service's XML user
 * list to the store. A filter pass fills a selection with name lines and unowned user pointers,
 * sorts it and, for a tUserFilteredList, gathers course titles; the other methods then address
 * users by line index. The XML import creates, updates or deletes users entry by entry and shows
 * all failures in one message at the end.
 */
#include "core/userlists.h"

#include <algorithm>
#include <sstream>

#include <unistd.h>

#include <pugixml.hpp>

#include "core/classes.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/settingsaccess.h"
#include "core/streams.h"
#include "core/textconv.h"
#include "core/userstore.h"
#include "platform/format.h"

void tBasicUserFilterList::SortNoCase()
{
    // Stable, so names that differ only in case keep the order of the user list.
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const auto& a, const auto& b) {
        return OSCommon::CompareTextNoCase(a.first, b.first) < 0;
    });
}

// ---- selections on the user list ----

void tUserMemoryList::GetFilteredUsers(tBasicUserFilterList& target, int accessFilter, bool withoutClassOnly,
                                       bool notInClass, const tClassInfo* classInfo) const
{
    target.Clear();
    const bool cloud = IsCloudSyncActive();
    for (const auto& user : m_users) {
        const std::uint8_t level = user->GetEffectiveAccess();
        // Filter 4 takes every level, 1 takes levels 1 and 5, and 2 and 3 take just their own
        // level; another value matches nobody. A level 5 user thus appears under filters 1 and 4.
        bool match = accessFilter == 4 || (accessFilter == 1 && (level == 1 || level == 5)) ||
                     ((accessFilter == 2 || accessFilter == 3) && level == accessFilter);
        const tEnrolledClasses& classes = cloud ? user->CloudClasses : user->LocalClasses;
        // With cloud sync active only users of the current user's account qualify, and nobody does
        // without a current user; otherwise a local username is required.
        if (cloud)
            match = match && m_current && user->cloudAccount == m_current->cloudAccount;
        else
            match = match && !user->username.empty();
        // This option wins over classInfo, which is then ignored.
        if (match && withoutClassOnly) {
            match = classes.Count() == 0;
        } else if (match && classInfo) {
            const std::int32_t id = cloud ? classInfo->CloudId() : classInfo->LocalId();
            // The comparison flips the test: with notInClass set, a user who has the class gives
            // true != true and drops out.
            match = classes.Contains(id) != notInClass;
        }
        if (match)
            target.Add(user->GetLastFirstName(), user.get());
    }
    target.SortNoCase();
    if (auto* filtered = dynamic_cast<tUserFilteredList*>(&target))
        filtered->CollectCourseTitles(false);
}

// Only the access and class filters are off here; the cloud or local restriction still applies.
// The plain intermediate list also means that no course titles are collected.
void tUserMemoryList::GetAllUsers(tBasicUserFilterList& target) const
{
    tBasicUserFilterList all;
    GetFilteredUsers(all, 4, false, false, nullptr);
    target.Clear();
    target.Assign(all);
}

void tUserMemoryList::GetUsersWithQueuedCourse(tBasicUserFilterList& target, const std::string& coursePath) const
{
    tBasicUserFilterList all;
    GetAllUsers(all);
    target.Clear();
    // Paths are compared exactly, and an empty coursePath selects the users with nothing queued.
    for (int i = 0; i < all.Count(); ++i)
        if (all.GetUser(i)->CurrentMode.TeacherQueuePath == coursePath)
            target.Add(all.Line(i), all.GetUser(i));
}

// ---- tUserFilteredList ----

std::pair<int, int> tUserFilteredList::Range(int first, int last) const
{
    // With five lines, (-1, -1) gives 0 to 4 and (2, 9) gives 2 to 4. An empty list gives a last
    // index of -1, so the callers' loops do not run.
    return {first < 0 ? 0 : first, last < 0 || last >= Count() ? Count() - 1 : last};
}

void tUserFilteredList::CollectCourseTitles(bool currentUserOnly)
{
    CourseTitles.clear();
    auto addTitle = [this](const std::string& title) {
        if (!title.empty() && std::find(CourseTitles.begin(), CourseTitles.end(), title) == CourseTitles.end())
            CourseTitles.push_back(title);
    };
    auto addTitles = [&addTitle](const tUserInfo& user) {
        addTitle(user.CurrentMode.GetCourseTitleOf(2, -1));
        for (const std::string& title : user.ResultSummary.CourseTitles)
            addTitle(title);
    };
    const tUserFileList* store = UserFileList();
    if (currentUserOnly) {
        // The listed lines play no part in this mode; without a store or a current user the titles
        // stay empty.
        if (store && store->CurrentUser())
            addTitles(*store->CurrentUser());
        return;
    }
    for (int i = 0; i < Count(); ++i)
        addTitles(*GetUser(i));
}

void tUserFilteredList::AssignQueuedCourse(const std::string& path, int first, int last)
{
    const auto [from, to] = Range(first, last);
    for (int i = from; i <= to; ++i) {
        tUserInfo* user = GetUser(i);
        // A listed user may hold its index entry only: its profile is read
        // first, or the save is refused and the course lives in memory alone.
        if (!user->DetailsLoaded && !user->LoadDetails())
            continue;
        const std::string before = user->CurrentMode.TeacherQueuePath;
        user->CurrentMode.TeacherQueuePath = path;
        if (!user->Save())
            user->CurrentMode.TeacherQueuePath = before;   // memory follows the file
        // Runs after a failed save as well; only users whose details could not be loaded are
        // passed over.
        if (tUserFileList* store = UserFileList())
            store->LoadUserResults(user, false);
    }
}

bool tUserFilteredList::FindExistingQueuedCourse(int first, int last, std::string& path) const
{
    path.clear();
    const auto [from, to] = Range(first, last);
    for (int i = from; i <= to; ++i) {
        const std::string& queued = GetUser(i)->CurrentMode.TeacherQueuePath;
        // Macros are expanded for the existence check only; the caller receives the path as it is
        // stored.
        if (!queued.empty() && access(DataAxs::ExpandPathMacros(queued).c_str(), F_OK) == 0) {
            path = queued;
            return true;
        }
    }
    return false;
}

void tUserFilteredList::JoinFullNames(int first, int last, std::string& text) const
{
    text.clear();
    const auto [from, to] = Range(first, last);
    for (int i = from; i <= to; ++i)
        text += (i > from ? ", " : "") + GetUser(i)->GetFullName();
}

double tUserFilteredList::GetEarliestDate() const
{
    // Starting from today means an empty list, or one without loaded summaries, yields today.
    double earliest = DataAxs::Today();
    // A summary never computed has no date yet (not the zero day).
    for (int i = 0; i < Count(); ++i)
        if (const tResultSummary& summary = GetUser(i)->ResultSummary; summary.Loaded)
            earliest = std::min(earliest, summary.EarliestDate);
    return earliest;
}

// ---- the online service's user list ----

bool tUserFileListV61::ReadCloudUserListInfo(tStream& stream, int& userCount, std::string& cursor)
{
    // A count of -1 tells the caller that no usable number was found; the function returns false
    // only when the XML does not parse.
    userCount = -1;
    cursor.clear();
    stream.Seek(0, tSeekOrigin::soBeginning);
    const std::vector<std::uint8_t> bytes = stream.ReadRemaining();
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size()))
        return false;
    int met = 0;
    // Scanning stops once two of the wanted elements have been met, whatever their order.
    for (pugi::xml_node child = doc.document_element().first_child(); child && met < 2; child = child.next_sibling()) {
        const std::string_view name = child.name();
        if (name == "userCount") {
            const std::string text = child.text().get();
            try {
                std::size_t used = 0;
                const int value = std::stoi(text, &used);
                // The whole text must be numeric: "12" is taken, while "12a" stops after two
                // characters and leaves -1.
                if (used == text.size())
                    userCount = value;
            } catch (const std::exception&) {
                // not a number: the count stays
            }
            ++met;
        } else if (name == "cursor") {
            cursor = child.text().get();
            ++met;
        }
    }
    return true;
}

// Returns the number of user entries in the document, including skipped and failed ones, or 0 when
// it does not parse.
int tUserFileListV61::ApplyCloudUserList(tStream& stream)
{
    stream.Seek(0, tSeekOrigin::soBeginning);
    const std::vector<std::uint8_t> bytes = stream.ReadRemaining();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
        DialogHelpers::ShowInfoMessage("Error updating synced users", parsed.description());
        return 0;
    }
    int count = 0;
    std::vector<std::string> notes;
    auto note = [&notes](const char* word, const tUserInfo& user) {
        notes.push_back(SafeFormat("%s: ID=%d Username=%s", {word, user.userID, user.cloudUsername}));
    };
    for (pugi::xml_node node = doc.document_element().child("user"); node; node = node.next_sibling("user")) {
        ++count;
        std::string name;
        std::int64_t stamp = -1;
        const bool inactive = tUserInfo::ReadXmlSyncInfo(node, name, stamp);
        if (!inactive) {
            tUserInfo* user = FindUserByName(name, false);
            // The current user is not overwritten from the list. The null test matters: without a
            // current user, an unknown name would otherwise compare equal and be skipped.
            if (user == m_current && user)
                continue;
            // The full profile is read before the XML fields are laid over it; a failure is noted,
            // but the entry is still processed.
            if (user && !user->DetailsLoaded && !ReloadUser(*user))
                note("Reload", *user);
            if (!user) {
                auto made = tUserInfo::CreateWithDetails(true);
                made->cloudAccount = m_current ? m_current->cloudAccount : std::string();
                made->SetCloudUsername(name);
                made->SetOption(uoEnableCloudSync, true);
                made->SetOption(uoCloudSetupShown, true);
                user = AddUser(std::move(made));
            }
            user->ReadXmlFields(node, true);
            // This mark makes DeleteOtherProfilesOfCloudUser keep the profile.
            user->ListSynced = true;
            if (!SaveUser(*user))
                note("Save", *user);
            continue;
        }
        // Owns a user that the lookup had to create, and so must outlive the deletion and the note
        // below.
        std::unique_ptr<tUserInfo> looked;
        tUserInfo* user = LookupUser(name, false, &looked);
        if (user && user != m_current && !DeleteUser(*user))
            note("Delete", *user);
    }
    if (!notes.empty()) {
        std::string text;
        for (std::size_t i = 0; i < notes.size(); ++i)
            text += (i ? "\n" : "") + notes[i];
        DialogHelpers::ShowInfoMessage("Error processing users:", text);
    }
    return count;
}
