/*
 * Checks how a user level, an option and the cloud switch turn into kernel flags, window title,
 * menu states and teacher forms, and how the recent-course menus are filled. KernelRights and
 * Editions hold state outside the kernel object, so each test registers its own targets, resets
 * the edition, and undoes both at the end. The targets record what they are told, and the tests
 * compare that record. Several tests make repeated calls on purpose, because the edition, the
 * created forms and one separator depend on earlier calls.
 */
#include "exercises/rights.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/adminrights.h"
#include "core/runvalues.h"
#include "exercises/kernel.h"
#include "exercises/tests/harness.h"

namespace {

// The order matters: a row's place here is its place in the string from Rows(), and the last entry
// is read by its enabled state instead of its visibility. A new row therefore shifts the expected
// strings.
const char* const kRows[] = {
    "Menu_Administration", "Action_TutorEdit",     "Menub_Classmaintenance", "Menub_Administration",
    "Menub_LoginSettings", "TBXSeparatorItem32",   "Action_PublishCourse",   "Menub_DeleteCloudCourse",
    "TBXSeparatorItem13",  "Menub_EmailTutor",     "Menu_Import",            "Menub_ExportEmail",
    "Menub_ExportDisk",    "Menub_ExportAdvanced", "Menub_ExportResults",    "Menu_Export",
    "Action_UsersStatistics", "Menub_UserMaintenance", "Action_Results"};

// Plain fields take what the menu code sets, so a test can read them back directly. Items begin
// hidden and disabled.
class FakeItem final : public IRecentMenuItem {
public:
    explicit FakeItem(int tag) : tag(tag) {}
    int Tag() const override { return tag; }
    void SetVisible(bool on) override { visible = on; }
    void SetEnabled(bool on) override { enabled = on; }
    void SetCaption(const std::string& text) override { caption = text; }
    void SetHint(const std::string& text) override { hint = text; }
    std::string Hint() const override { return hint; }
    int tag;
    bool visible = false;
    bool enabled = false;
    std::string caption;
    std::string hint;
};

// Answers KernelRights from maps that tests can inspect or prepare, such as making the creation of
// a given form fail.
class RecordingRightsTargets final : public tSilentRightsTargets {
public:
    RecordingRightsTargets()
    {
        // Everything listed starts hidden and disabled, so a 1 in Rows() must have been set by the
        // call under test.
        for (const char* name : kRows)
            items[name].visible = items[name].enabled = false;
        items["Action_ExSetup"].visible = false;
        for (int i = 0; i < 4; ++i) {
            mainItems.push_back(std::make_unique<FakeItem>(i + 1));
            editorItems.push_back(std::make_unique<FakeItem>(i + 1));
        }
    }
    // A form counts as existing only after a creation that did not throw, which is what makes a
    // later retry possible.
    bool FormExists(int step) const override { return made.count(step) != 0; }
    void CreateForm(int step) override
    {
        // Counted before the possible exception, so failed attempts are included.
        ++attempts[step];
        // Only the presence of the key counts here, not the stored bool, so clear() or erase() is
        // needed to let a step succeed again.
        if (failing.count(step))
            throw std::runtime_error("no memory");
        made.insert({step, true});
    }
    void SetApplicationTitle(const std::string& text) override { title = text; }
    // An unknown name is created on demand. Map nodes do not move, so the returned pointer stays
    // valid while further names are added.
    IViewAction* Item(std::string_view name) override { return &items[std::string(name)]; }
    IRecentMenuItem* RecentItem(bool editor, int index) override
    {
        // The index is not checked; each menu has the four entries 0 to 3.
        return (editor ? editorItems : mainItems)[static_cast<std::size_t>(index)].get();
    }
    IViewAction* RecentSeparator(bool editor) override { return editor ? &editorSeparator : &mainSeparator; }
    void OpenCourseFromMenu(IRecentMenuItem& item) override
    {
        // The suffix records order: it appears only if the watched counter was already above zero
        // when the course was opened.
        opened.push_back(item.Hint() + (overviewFirst && *overviewFirst ? " after overview" : ""));
    }
    std::vector<std::string> opened;
    // Null until a test points it at its own counter, which must live as long as items can be
    // opened.
    const int* overviewFirst = nullptr;

    // Visibility of the first 18 rows, the enabled state of the last.
    std::string Rows()
    {
        std::string s;
        for (std::size_t i = 0; i < std::size(kRows); ++i) {
            FakeAction& a = items[kRows[i]];
            s += (i + 1 == std::size(kRows) ? a.enabled : a.visible) ? '1' : '0';
        }
        return s;
    }

    std::map<std::string, FakeAction> items;
    std::map<int, bool> made;
    std::map<int, bool> failing;
    std::map<int, int> attempts;
    std::string title;
    std::vector<std::unique_ptr<FakeItem>> mainItems, editorItems;
    FakeAction mainSeparator, editorSeparator;
};

class RightsTest : public ::testing::Test {
protected:
    // The members already exist when this body runs, so the fixture's kernel is built before these
    // targets are registered.
    RightsTest()
    {
        KernelRights::SetTargets(&targets);
        Editions::SetEdition(0);
    }
    ~RightsTest() override
    {
        // This body runs before the members are destroyed, so KernelRights does not keep a pointer
        // to targets that are gone.
        KernelRights::SetTargets(nullptr);
        Editions::SetEdition(0);
    }
    ExerciseHarness harness;
    RecordingRightsTargets targets;
    tTalKernel kernel;
};

TEST(RightsTable, LevelsWithAndWithoutCloud)
{
    struct Case {
        int level;
        bool option;
        bool cloud;
        const char* rights;   // may edit chords, teacher rights, course editing
        const char* title;
        // One digit per row in kRows. For level 1 in the cloud only the last digit is 1, so
        // Action_Results is enabled and the other rows are hidden. For level 2 the seventh digit,
        // Action_PublishCourse, is 1 only with the cloud.
        const char* rows;
    };
    const Case cases[] = {
        {0, false, false, "000", "Cantorix", "0000100000111001001"},
        {1, false, false, "000", "Cantorix Studio", "0000100000111001001"},
        {1, false, true, "000", "Cantorix Studio", "0000000000000000001"},
        {1, true, false, "100", "Cantorix Studio", "0000100000111001001"},
        {2, false, false, "111", "Cantorix Mentor", "1110110001111111111"},
        {2, false, true, "111", "Cantorix Mentor", "1110111100000011111"},
        {3, false, true, "111", "Cantorix Mentor", "1110111100000011111"},
        {5, false, false, "100", "Cantorix Studio", "0000100000111001001"},
        {5, false, true, "100", "Cantorix Studio", "0000000000000000001"},
    };
    // Each case has its own harness, targets and kernel and resets the edition, since an earlier
    // teacher case would otherwise carry over into the next title.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " option " << c.option << " cloud " << c.cloud);
        ExerciseHarness harness;
        RecordingRightsTargets targets;
        KernelRights::SetTargets(&targets);
        Editions::SetEdition(0);
        tTalKernel kernel;
        KernelRights::ApplyUserRights(kernel, c.level, c.option, c.cloud);
        const std::string rights = std::string(kernel.MayEditChords ? "1" : "0") + (kernel.TeacherRights ? "1" : "0") +
                                   (kernel.CourseEditingAllowed ? "1" : "0");
        EXPECT_EQ(rights, c.rights);
        EXPECT_EQ(targets.title, c.title);
        EXPECT_EQ(targets.Rows(), c.rows);
        EXPECT_EQ(targets.items["Menub_Classmaintenance"].enabled, c.level == 2 || c.level == 3);
        EXPECT_EQ(targets.items["Action_PublishCourse"].enabled, targets.items["Action_PublishCourse"].visible);
        EXPECT_EQ(targets.items["Menu_Import"].enabled, !c.cloud);
        KernelRights::SetTargets(nullptr);
        Editions::SetEdition(0);
    }
}

TEST_F(RightsTest, ATeacherThenAnUnknownLevelClearsTheRightsAndKeepsTheEdition)
{
    KernelRights::ApplyUserRights(kernel, 2, false, false);
    ASSERT_TRUE(kernel.TeacherRights);
    KernelRights::ApplyUserRights(kernel, 0, false, false);
    EXPECT_FALSE(kernel.MayEditChords);
    EXPECT_FALSE(kernel.TeacherRights);
    EXPECT_FALSE(kernel.CourseEditingAllowed);
    // In the table a fresh level 0 gives the title Cantorix. Here the edition reached by the
    // earlier teacher call stays, although the rights themselves are gone.
    EXPECT_EQ(targets.title, "Cantorix Mentor");
    // The separator took the export row's visibility from before its own row.
    EXPECT_TRUE(targets.items["TBXSeparatorItem13"].visible);
    // The separator lags one call behind this row. The table shows the opposite side: after a
    // first teacher call this row is visible and the separator is still hidden.
    EXPECT_FALSE(targets.items["Menub_ExportResults"].visible);
}

TEST_F(RightsTest, AFailedTeacherFormIsRetriedAloneByTheNextTeacher)
{
    // Only step 3 is made to fail, so the message box and the attempt counts can be tied to that
    // one form.
    targets.failing[3] = true;
    harness.host.boxes.clear();   // the kernel's own start-up boxes
    KernelRights::ApplyUserRights(kernel, 2, false, false);
    EXPECT_FALSE(kernel.TeacherFormsCreated);
    ASSERT_EQ(harness.host.boxes.size(), 1u);
    EXPECT_EQ(harness.host.boxes[0].message, "Error initializing Tutoredit form");
    EXPECT_EQ(harness.host.boxes[0].details, "no memory");
    targets.failing.clear();
    KernelRights::ApplyUserRights(kernel, 3, false, false);
    EXPECT_TRUE(kernel.TeacherFormsCreated);
    // After two teacher calls step 3 has been tried twice and the others once, so forms that exist
    // are not built again.
    for (int step = 1; step <= 7; ++step)
        EXPECT_EQ(targets.attempts[step], step == 3 ? 2 : 1) << step;
    // Once the forms are complete, a third teacher call makes no new attempt, as the unchanged
    // count of step 1 shows.
    KernelRights::ApplyUserRights(kernel, 2, false, false);
    EXPECT_EQ(targets.attempts[1], 1);
}

TEST_F(RightsTest, RecentMenusSkipBuiltInCoursesAndDisableMissingFiles)
{
    // This file really exists on disk while /gone/lesson.tut does not, which is the difference the
    // enabled states must reflect.
    const std::string existing = ::testing::TempDir() + "cx_recent_course.tut";
    { std::FILE* f = std::fopen(existing.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    tRecentFiles files;
    // Add puts a file on top: the last added comes first.
    for (const std::string& f : {std::string("/gone/lesson.tut"), existing, std::string("/x/JzzTut_1.tut"),
                                 std::string("/x/stdtut_2.tut")})
        files.Add(f);
    // The list now runs stdtut_2, JzzTut_1, the existing file, /gone/lesson.tut. The main menu
    // leaves out the first two and numbers the rest from 1 without gaps, so its third entry stays
    // hidden.
    KernelRights::UpdateCourseMenus(kernel, files);
    FakeItem& first = *targets.mainItems[0];
    EXPECT_TRUE(first.visible);
    EXPECT_EQ(first.hint, existing);
    EXPECT_EQ(first.caption.substr(0, 3), "&1 ");
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(targets.mainItems[1]->hint, "/gone/lesson.tut");
    EXPECT_EQ(targets.mainItems[1]->caption.substr(0, 3), "&2 ");
    EXPECT_FALSE(targets.mainItems[1]->enabled);
    EXPECT_FALSE(targets.mainItems[2]->visible);
    EXPECT_TRUE(targets.mainSeparator.visible);
    // The course editor lists the built-in courses too, once its forms exist.
    EXPECT_TRUE(targets.editorItems[0]->hint.empty());
    kernel.TeacherFormsCreated = true;
    KernelRights::UpdateCourseMenus(kernel, files);
    // The editor menu keeps all four files in list order, so the built-in course added last is on
    // top and the fourth entry is in use.
    EXPECT_EQ(targets.editorItems[0]->hint, "/x/stdtut_2.tut");
    EXPECT_TRUE(targets.editorItems[3]->visible);

    // A click goes back to the home screen first, opens the item's file and refills the menus.
    int overviewRuns = 0;
    targets.overviewFirst = &overviewRuns;
    // The first exercise action leads to the home screen; counting its runs lets the opened entry
    // show whether it ran beforehand.
    harness.view.exerciseActions[0]->onExecute = [&] { ++overviewRuns; };
    // Emptied so that the caption found after the click can only come from the menus being filled
    // again.
    targets.mainItems[1]->caption.clear();
    KernelRights::RecentCourseClick(kernel, first, files);
    EXPECT_EQ(targets.opened, std::vector<std::string>{existing + " after overview"});
    EXPECT_EQ(targets.mainItems[1]->caption.substr(0, 3), "&2 ");
    std::remove(existing.c_str());
}

}  // namespace
