/*
 * Checks which users the store puts into a list, what a list derives from its users, and how a
 * cloud reply is merged into the store. Tests add and save users through the fixture, change
 * fields through the returned pointers and then query the store, so many of the changes exist in
 * memory alone. Local or cloud mode follows from the current user, which decides whether local or
 * cloud names, levels and classes count. The store owns the users, so a raw pointer is good only
 * while the store keeps its user.
 */
#include "core/userlists.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/classes.h"
#include "core/settingsaccess.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"

namespace {

// The stream gets its own copy of the characters, without a terminating 0.
tMemoryStream FromText(const std::string& text)
{
    return tMemoryStream(std::vector<std::uint8_t>(text.begin(), text.end()));
}

class UserListsTest : public UserStoreFixture {
protected:
    // AddUser takes over the object, so the raw pointer is the handle left to the test. Fields set
    // through it later reach the disk with the next save.
    tUserInfo* Add(const std::string& name, const std::string& first, const std::string& last, std::uint8_t access)
    {
        auto u = tUserInfo::CreateWithDetails(true);
        u->SetUserName(name);
        u->firstname = first;
        u->lastname = last;
        u->access = access;
        tUserInfo* raw = store.AddUser(std::move(u));
        EXPECT_TRUE(store.SaveUser(*raw));
        return raw;
    }

    // Leaves the local name empty. The cloud fields are set after Add has saved the user, hence
    // the second save.
    tUserInfo* AddCloud(const std::string& cloudName, const std::string& first)
    {
        tUserInfo* u = Add("", first, "", 1);
        u->SetCloudAccount("school");
        u->SetCloudUsername(cloudName);
        u->SetOption(uoEnableCloudSync, true);
        EXPECT_TRUE(store.SaveUser(*u));
        return u;
    }

    // A line reads "Last, First", or just the first name when the last name is empty.
    std::vector<std::string> Lines(const tBasicUserFilterList& list)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < list.Count(); ++i)
            lines.push_back(list.Line(i));
        return lines;
    }
};

TEST_F(UserListsTest, LocalFiltersAndCaseBlindSort)
{
    // "berg" and "Berg" compare as equal, so the first name decides and Eva comes before Udo.
    Add("a", "Eva", "berg", 1);
    // Level 5 is listed under filter 1.
    Add("b", "Udo", "Berg", 5);
    Add("c", "Ida", "Arndt", 2);
    Add("d", "Max", "Zorn", 3);
    tUserInfo* inClass = Add("e", "Lea", "Klein", 1);
    inClass->LocalClasses.Add(7);
    Add("", "Cloud", "Only", 1);   // no local name: never listed locally
    tClassInfo klass;
    klass.SetIds(7, 0);

    struct Case {
        int filter;
        bool withoutClass, notIn;
        const tClassInfo* klass;
        std::vector<std::string> lines;
    };
    // Filters 1 to 3 pick a level. Filter 4 does not: it lists Lea with level 1 here and Tina with
    // level 2 in the cloud test. A class narrows the result to its members, or to the others when
    // notIn is set.
    const Case cases[] = {
        {1, false, false, nullptr, {"berg, Eva", "Berg, Udo", "Klein, Lea"}},
        {2, false, false, nullptr, {"Arndt, Ida"}},
        {3, false, false, nullptr, {"Zorn, Max"}},
        {4, false, false, &klass, {"Klein, Lea"}},
        {1, false, true, &klass, {"berg, Eva", "Berg, Udo"}},
        {1, true, false, &klass, {"berg, Eva", "Berg, Udo"}},   // withoutClassOnly wins
    };
    for (const Case& c : cases) {
        tUserFilteredList list;
        store.GetFilteredUsers(list, c.filter, c.withoutClass, c.notIn, c.klass);
        EXPECT_EQ(Lines(list), c.lines) << "filter " << c.filter;
    }
    tUserFilteredList all;
    store.GetAllUsers(all);
    ASSERT_EQ(all.Count(), 5);
    std::string names;
    // An end of -1 means up to the last user.
    all.JoinFullNames(0, -1, names);
    EXPECT_EQ(names, "Ida Arndt, Eva berg, Udo Berg, Lea Klein, Max Zorn");
    // The end is cut to the list: 3 to 10 yields the users at 3 and 4. The string is replaced, not
    // appended to.
    all.JoinFullNames(3, 10, names);
    EXPECT_EQ(names, "Lea Klein, Max Zorn");
}

TEST_F(UserListsTest, CloudModeFiltersByAccountAndCloudClasses)
{
    tUserInfo* teacher = AddCloud("teach", "Tina");
    // The two levels differ on purpose: filter 2 finds Tina only if the cloud level is the one
    // compared.
    teacher->cloudaccess = 2;
    teacher->access = 1;
    // A current user with cloud sync enabled puts the store into cloud mode.
    store.SetCurrentUser(teacher);
    tUserInfo* student = AddCloud("stud", "Sam");
    student->cloudaccess = 1;
    student->CloudClasses.Add(12);
    student->LocalClasses.Add(99);
    tUserInfo* stranger = AddCloud("other", "Olga");
    stranger->SetCloudAccount("otherschool");
    stranger->cloudaccess = 1;
    tClassInfo klass;
    // The local id comes first, then the cloud id.
    klass.SetIds(99, 12);
    tBasicUserFilterList list;
    store.GetFilteredUsers(list, 1, false, false, &klass);
    EXPECT_EQ(Lines(list), std::vector<std::string>{"Sam"});
    store.GetFilteredUsers(list, 2, false, false, nullptr);   // effective level: the cloud one
    EXPECT_EQ(Lines(list), std::vector<std::string>{"Tina"});
    // Sam drops out because he has a class. Olga has none, so it is her other account that keeps
    // her out.
    store.GetFilteredUsers(list, 4, true, false, nullptr);
    EXPECT_EQ(Lines(list), std::vector<std::string>{"Tina"});
}

TEST_F(UserListsTest, QueuedCoursesAndTitles)
{
    FakeCourseLookup lookup;
    lookup.titles = {{"/c/one.tut", "One"}, {"/c/two.tut", "Two"}};
    // The store itself tells the course states whether cloud mode is active. The lookup is
    // declared first, so it outlives the guard that installs it.
    ScopedCourseServices courses(&store, &lookup);
    tUserInfo* a = Add("a", "A", "A", 1);
    tUserInfo* b = Add("b", "B", "B", 1);
    tUserInfo* c = Add("c", "C", "C", 1);
    a->CurrentMode.SetCourseFileOf("/c/two.tut", 2, -1);
    b->CurrentMode.SetCourseFileOf("/c/one.tut", 2, -1);
    c->CurrentMode.SetCourseFileOf("/c/two.tut", 2, -1);
    tUserFilteredList list;
    store.GetAllUsers(list);
    // Titles met in the results follow each user's chosen course, each once.
    a->ResultSummary.CourseTitles = {"Old", "One"};
    c->ResultSummary.CourseTitles = {"Old", "Ear"};
    // Trace: A gives "Two", "Old", "One"; B's chosen "One" is already there; C's "Two" and "Old"
    // are too, which leaves "Ear".
    store.GetFilteredUsers(list, 4, false, false, nullptr);
    EXPECT_EQ(list.CourseTitles, (std::vector<std::string>{"Two", "Old", "One", "Ear"}));

    const std::string course = folder.root + "q.tut";
    tMemoryStream().SaveToFile(course);
    lookup.titles[course] = "Queued";
    // Both ends of the range count, so 1 to 2 means B and C.
    list.AssignQueuedCourse(course, 1, 2);
    EXPECT_EQ(a->CurrentMode.TeacherQueuePath, "");
    EXPECT_EQ(c->CurrentMode.TeacherQueuePath, course);
    EXPECT_EQ(a->ResultSummary.AssignedCourses, "");
    EXPECT_EQ(c->ResultSummary.AssignedCourses, "Queued");   // summary texts refreshed
    // The test does not save after the assignment, so the reload finds the queued course only if
    // AssignQueuedCourse wrote it to disk. The pointers a, b and c must not be used from here on.
    store.ClearUsers();
    store.LoadAllUsers();
    tBasicUserFilterList queued;
    // LoadAllUsers does not bring in the details, so they are loaded before the queued courses are
    // searched.
    for (int i = 0; i < store.Count(); ++i)
        ASSERT_TRUE(store.GetUser(i)->LoadDetails());
    store.GetUsersWithQueuedCourse(queued, course);
    EXPECT_EQ(Lines(queued), (std::vector<std::string>{"B, B", "C, C"}));
    tUserFilteredList again;
    store.GetAllUsers(again);
    std::string found;
    // A has no queued course; the search goes on to the users after it.
    EXPECT_TRUE(again.FindExistingQueuedCourse(0, -1, found));
    EXPECT_EQ(found, course);
}

TEST_F(UserListsTest, EarliestDateOverComputedSummaries)
{
    // Half past a day's start or later makes no difference: 46000.75 must give the whole day
    // 46000.
    const DataAxs::ScopedNow now(46000.75);
    tUserInfo* a = Add("a", "A", "A", 1);
    tUserInfo* b = Add("b", "B", "B", 1);
    tUserInfo* c = Add("c", "C", "C", 1);
    tUserFilteredList list;
    store.GetAllUsers(list);
    EXPECT_EQ(list.GetEarliestDate(), 46000);   // nothing computed yet: today
    a->ResultSummary.Loaded = true;
    a->ResultSummary.EarliestDate = 45990;
    b->ResultSummary.Loaded = true;
    b->ResultSummary.EarliestDate = 45970;
    // If this 0 took part, it would be the smallest date and win over 45970.
    c->ResultSummary.EarliestDate = 0;   // never computed: no date
    EXPECT_EQ(list.GetEarliestDate(), 45970);
    // With b moved to 46010, a's 45990 is the earliest again.
    b->ResultSummary.EarliestDate = 46010;
    EXPECT_EQ(list.GetEarliestDate(), 45990);
}

TEST_F(UserListsTest, CloudListHeader)
{
    struct Case {
        const char* xml;
        int count;
        const char* cursor;
    };
    // A count that is not a number gives -1, and a missing cursor gives an empty text. In the last
    // case the second cursor replaces the first, and the count behind the two is not picked up.
    const Case cases[] = {
        {"<r><userCount>12</userCount><cursor>abc</cursor></r>", 12, "abc"},
        {"<r><userCount>7</userCount></r>", 7, ""},
        {"<r><userCount>many</userCount><cursor>x</cursor></r>", -1, "x"},
        {"<r><cursor>1</cursor><cursor>2</cursor><userCount>3</userCount></r>", -1, "2"},
    };
    for (const Case& c : cases) {
        tMemoryStream s = FromText(c.xml);
        // Starts at 0 so that an expected -1 must come from the call.
        int count = 0;
        std::string cursor;
        ASSERT_TRUE(tUserFileListV61::ReadCloudUserListInfo(s, count, cursor));
        EXPECT_EQ(count, c.count) << c.xml;
        EXPECT_EQ(cursor, c.cursor) << c.xml;
    }
}

TEST_F(UserListsTest, CloudUserListMerge)
{
    tUserInfo* teacher = AddCloud("teach", "Tina");
    teacher->ProfileKind = 2;
    store.SetCurrentUser(teacher);
    AddCloud("changed", "Old");
    AddCloud("gone", "Gone");
    // Noted now, because the merge removes this user and the id is needed to check for the file.
    const std::int32_t goneId = store.GetUser(2)->userID;
    // One entry for each path: a new user, a change matched despite the capital letter, a removal,
    // and two entries for the current user, which must neither rename nor remove it.
    const std::string reply =
        "<reply><userCount>4</userCount>"
        "<user><username>newbie</username><firstname>Nina</firstname><access>1</access>"
        "<classes><class>31</class></classes></user>"
        "<user><username>Changed</username><firstname>New</firstname></user>"
        "<user><username>gone</username><state timestamp=\"5\">inactive</state></user>"
        "<user><username>teach</username><firstname>Hacked</firstname></user>"
        "<user><username>teach</username><state>inactive</state></user>"
        "</reply>";
    tMemoryStream s = FromText(reply);
    // The result counts the user entries read, 5 with the two ignored ones, and not the 4 that
    // userCount states.
    EXPECT_EQ(store.ApplyCloudUserList(s), 5);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(teacher->firstname, "Tina");
    EXPECT_EQ(store.CurrentUser(), teacher);
    EXPECT_FALSE(std::filesystem::exists(store.GetUserFileName(goneId)));

    // The store on disk, as the next start sees it.
    store.LoadAllUsers();
    std::vector<std::string> names;
    for (int i = 0; i < store.Count(); ++i) {
        tUserInfo* u = store.GetUser(i);
        // The teacher object was created with its details, so just the others are read from their
        // profiles.
        if (u != teacher) {
            ASSERT_TRUE(u->LoadDetails());
        }
        names.push_back(u->cloudUsername + ":" + u->firstname);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"teach:Tina", "changed:New", "newbie:Nina"}));
    tUserInfo* newbie = store.GetUser(2);
    // The reply names no account; a new user takes that of the current user.
    EXPECT_EQ(newbie->cloudAccount, "school");
    EXPECT_TRUE(newbie->HasOption(uoEnableCloudSync));
    EXPECT_TRUE(newbie->HasOption(uoCloudSetupShown));
    EXPECT_TRUE(newbie->CloudClasses.Contains(31));
    EXPECT_GT(newbie->userID, 0);
}

TEST_F(UserListsTest, MergeReportsFailures)
{
    tUserInfo* teacher = AddCloud("teach", "Tina");
    store.SetCurrentUser(teacher);
    // NextUserId now returns 0 on each call, so the new user keeps the id -1 seen in the report.
    services.nextId = 0;   // new users cannot be numbered
    tMemoryStream s = FromText("<r><user><username>nobody</username></user></r>");
    // The entry counts as read although saving it failed.
    EXPECT_EQ(store.ApplyCloudUserList(s), 1);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "Error processing users:");
    EXPECT_EQ(host.boxes[0].details, "Save: ID=-1 Username=nobody");
    // The text ends inside an open element: nothing is counted and a different message appears.
    tMemoryStream broken = FromText("<r><user>");
    EXPECT_EQ(store.ApplyCloudUserList(broken), 0);
    EXPECT_EQ(host.boxes.back().message, "Error updating synced users");
}

}  // namespace
