/*
 * Checks the user grid's rules without drawing a grid: column order, cell contents, info panel
 * texts, row movement and the commands for deleting users and setting rights. Most of these are
 * functions that turn user data and a few flags into a value, so the tests fill in user objects by
 * hand and compare the results. Deleting and rights also touch stored users and ask questions;
 * those tests use a store fixture whose host hands out prepared answers and records the boxes
 * shown.
 */
#include "users/studentoverviewgrid.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globaltexts.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"

namespace {

using namespace UserList;

// The order lists visible columns by display position, not by number: column 10 is hidden by
// default and, once visible, stands right after column 1.
TEST(UserGridColumns, UserNameFollowsNameAndGroupsGetLines)
{
    tUserColumnTable table = DefaultUserColumns();
    EXPECT_EQ(UserColumnOrder(table), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    table[10].visible = true;
    table[3].visible = false;
    const std::vector<int> order = UserColumnOrder(table);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 10, 2, 4, 5, 6, 7, 8, 9}));
    // The second argument is a position in the order, not a column number. Position 1 is followed
    // by column 10, and position 2, which holds column 10, is followed by column 2.
    EXPECT_TRUE(GroupLineAfter(order, 1));    // before the user name
    EXPECT_TRUE(GroupLineAfter(order, 2));    // before the last-result group
    EXPECT_FALSE(GroupLineAfter(order, 3));
    EXPECT_TRUE(GroupLineAfter(order, order.size() - 1));

    // The checks also switch columns off: 10, made visible above, disappears along with 2 to 4 and
    // 8, while 0 and 1 stay.
    ApplyUserColumnChecks(false, true, false, true, table);
    EXPECT_EQ(UserColumnOrder(table), (std::vector<int>{0, 1, 5, 6, 7, 9}));
}

// The number after the name picks the column and the next one the exercise whose slot is read.
// Only slot 2 is filled, so another exercise number gives empty text.
TEST(UserGridCells, TeachersShowNoStatisticsAndBarsUseTheirForm)
{
    tUserInfo student(1);
    student.access = 1;
    student.username = "ANN";
    student.cloudUsername = "ann.cloud";
    tResultSummarySlot& slot = student.ResultSummary.Slots[2];
    slot.LatestDate = 46000.5;
    slot.LatestLessonTitle = "Thirds";
    slot.LatestScore = 3;
    slot.LatestAsked = 4;
    slot.LatestIsCount = true;
    slot.Score = 70000;   // sums pass 16 bits: the bar still gets a sane value
    slot.Asked = 90000;
    slot.CountMode = true;
    tUserInfo teacher(2);
    teacher.access = 2;
    // The teacher gets the same figures as the student, so the empty cells expected later can only
    // come from the access level and not from missing data.
    teacher.ResultSummary.Slots[2] = slot;
    teacher.ResultSummary.AssignedCourses = "Basics";

    EXPECT_EQ(UserCellContent(student, "Lee, Ann", 1, 2, false, false, false).bold, false);
    EXPECT_EQ(UserCellContent(teacher, "Doe, T", 1, 2, false, true, false).bold, true);
    EXPECT_TRUE(UserCellContent(teacher, "Doe, T", 1, 2, false, true, false).navy);
    EXPECT_EQ(UserCellContent(student, "", 3, 2, false, false, false).text, "Thirds");
    // Column 4 draws the latest result, 3 of 4, while column 7 below draws the sums of the same
    // slot.
    const tUserCell last = UserCellContent(student, "", 4, 2, false, false, false);
    EXPECT_EQ(last.kind, tUserCell::tKind::Bar);
    EXPECT_EQ(last.bar.upperMark, 0);
    EXPECT_TRUE(last.bar.fractionForm);
    // Both marks 0: green whatever the score.
    EXPECT_EQ(UserRslt::BarColour(1, last.bar.upperMark, last.bar.lowerMark), UserRslt::kBarGreen);
    const tUserCell sum = UserCellContent(student, "", 7, 2, false, false, false);
    EXPECT_TRUE(sum.wideBar);
    // 90000 questions do not fit in 16 bits, so the bar's value has to be brought down to 65535 or
    // less.
    EXPECT_LE(sum.bar.questions, 0xFFFF);
    EXPECT_EQ(UserCellContent(student, "", 3, 5, false, false, false).text, "");   // another record
    for (int kind : {2, 3, 4, 5, 6, 7})
        EXPECT_EQ(UserCellContent(teacher, "", kind, 2, false, false, false).kind, tUserCell::tKind::Empty) << kind;
    // Assigned courses are not statistics, so this column is filled for a teacher too.
    EXPECT_EQ(UserCellContent(teacher, "", 8, 2, false, false, false).text, "Basics");
    // The last flag chooses which of the two names the user name column shows.
    EXPECT_EQ(UserCellContent(student, "", 10, 2, false, false, false).text, "ANN");
    EXPECT_EQ(UserCellContent(student, "", 10, 2, false, false, true).text, "ann.cloud");
    EXPECT_EQ(UserCellContent(student, "", 0, 2, true, false, false).kind, tUserCell::tKind::Marker);
    EXPECT_EQ(UserCellContent(student, "", 0, 2, false, false, false).kind, tUserCell::tKind::Empty);
}

// Covers the text forms of a last result, then an exercise without results, then no user shown.
TEST(UserGridInfoPanel, ValuesByResultFormAndOnlyForAShownUser)
{
    LangTexts::ScopedLangTexts texts;
    texts.Texts().Set(4134, "Teacher");
    texts.Texts().Set(kTxtQuestionCount, "%d questions");
    GlobalTexts::ScopedGlobalTexts tables;
    GlobalTexts::Tables().ExerciseNames[2] = "Intervals";
    GlobalTexts::Tables().ExerciseNames[4] = "Rhythm";
    tUserInfo user(1);
    user.access = 2;
    user.firstname = "Tina";
    user.lastname = "Doe";
    user.ResultSummary.ClassNames = "Choir";
    user.ResultSummary.AssignedCourses = "Basics";
    tResultSummarySlot& slot = user.ResultSummary.Slots[0];
    // Slot 0 covers all exercises, so the caption takes its exercise name from the type of the
    // latest result: 2 gives "Intervals".
    slot.Type = 2;
    slot.LatestDate = 46000.75;
    slot.LatestLessonTitle = "Thirds";
    slot.LatestCourseTitle = "Ear training";
    struct Case {
        bool count;
        int score, asked;
        const char* text;
    };
    // A count shows its percentage only if something was asked, since 0/0 has none. A percentage
    // result adds the number of questions only when it is above zero.
    const Case cases[] = {{true, 3, 4, "3/4 = 75%"}, {true, 0, 0, "0/0"}, {false, 80, 10, "80% (10 questions)"},
                          {false, 80, 0, "80%"}};
    for (const Case& c : cases) {
        slot.LatestIsCount = c.count;
        slot.LatestScore = static_cast<std::uint16_t>(c.score);
        slot.LatestAsked = static_cast<std::uint16_t>(c.asked);
        const tInfoPanelValues v = InfoPanelValues(&user, true, 0, "Last result");
        EXPECT_EQ(v.lastResult, c.text);
        EXPECT_EQ(v.name, "Tina Doe");
        EXPECT_EQ(v.access, "Teacher");
        EXPECT_EQ(v.classes, "Choir");
        EXPECT_EQ(v.tutor, "Basics");
        EXPECT_TRUE(v.lastTutorVisible);
        EXPECT_EQ(v.lastResultCaption, "Last result, Intervals");
        EXPECT_EQ(v.lastLevel, "Thirds");
        EXPECT_EQ(v.lastCourse, "Ear training");
        // The date text is not compared in full; only the gap of five spaces in it is required.
        EXPECT_NE(v.lastDate.find("     "), std::string::npos) << v.lastDate;
    }
    // No latest result in the exercise's record: the last-result values stay empty.
    const tInfoPanelValues none = InfoPanelValues(&user, true, 4, "Last result");
    EXPECT_EQ(none.name, "Tina Doe");
    EXPECT_TRUE(none.lastDate.empty());
    EXPECT_TRUE(none.lastResult.empty());
    EXPECT_TRUE(none.lastLevel.empty());
    // Nobody shown: nothing but the caption.
    const tInfoPanelValues hidden = InfoPanelValues(&user, false, 0, "Last result");
    EXPECT_TRUE(hidden.name.empty());
    // Without a shown user the caption also loses its exercise name, although slot 0 still holds a
    // result.
    EXPECT_EQ(hidden.lastResultCaption, "Last result");
    EXPECT_TRUE(InfoPanelValues(nullptr, true, 0, "x").name.empty());
}

// Row 0 is not a target for the wheel, so with 4 rows the movement stays within 1 to 3. With 2
// rows there is a single user row and the wheel leaves it at 1.
TEST(UserGridCommands, WheelStaysWithinTheRowsAndDoubleClickFollowsTheExercise)
{
    struct Case {
        int row, rows;
        bool down;
        int expected;
    };
    const Case cases[] = {{1, 4, true, 2}, {3, 4, true, 3}, {1, 4, false, 1}, {2, 4, false, 1}, {1, 2, true, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(WheelRow(c.row, c.rows, c.down), c.expected) << c.row << (c.down ? " down" : " up");
    EXPECT_EQ(DoubleClickCommand(0), tDoubleClick::Properties);
    EXPECT_EQ(DoubleClickCommand(3), tDoubleClick::AssignCourse);
}

class DeleteUsersTest : public UserStoreFixture {
protected:
    // Hands the user to the store and returns the listed pointer, which the tests pass on as
    // selection or current user.
    tUserInfo* Add(const std::string& name, std::uint8_t level)
    {
        auto user = tUserInfo::CreateWithDetails(true);
        user->username = name;
        user->firstname = name;
        user->lastname = "X";
        user->access = level;
        tUserInfo* listed = store.AddUser(std::move(user));
        EXPECT_TRUE(listed->Save());
        return listed;
    }
    LangTexts::ScopedLangTexts texts;
};

// The table checks the refusal rules on their own, with the current user passed in. The rest runs
// the whole deletion with the teacher as the store's current user.
TEST_F(DeleteUsersTest, RefusalsBeforeQuestionsAndTwoYesAnswers)
{
    texts.Texts().Set(kTxtAdminOnlyByAdmin, "Only an administrator can delete an administrator.");
    tUserInfo* admin = Add("BOSS", 3);
    tUserInfo* teacher = Add("TEACH", 2);
    tUserInfo* student = Add("PUPIL", 1);

    struct Case {
        const char* name;
        tUserInfo* current;
        std::vector<tUserInfo*> selected;
        tDeleteRefusal refusal;
    };
    const Case cases[] = {
        {"student", student, {teacher}, tDeleteRefusal::NotTeacher},
        {"self", teacher, {student, teacher}, tDeleteRefusal::SelfSelected},
        {"teacher deletes administrator", teacher, {admin}, tDeleteRefusal::AdministratorByTeacher},
        {"administrator deletes teacher", admin, {teacher}, tDeleteRefusal::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckDeleteUsers(c.selected, c.current), c.refusal) << c.name;

    store.SetCurrentUser(teacher);
    EXPECT_EQ(DeleteUsers({admin}, store), 0);
    // The single box is the refusal message; no question is asked before it.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "Only an administrator can delete an administrator.");

    host.boxes.clear();
    // Deleting takes two Yes answers. A No to the second question must leave the student in the
    // store.
    host.answers = {DialogHelpers::idYes, DialogHelpers::idNo};
    EXPECT_EQ(DeleteUsers({student}, store), 0);
    EXPECT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(store.IndexOf(student) >= 0, true);

    host.answers = {DialogHelpers::idYes, DialogHelpers::idYes};
    // The return value is the number of users deleted.
    EXPECT_EQ(DeleteUsers({student}, store), 1);
}

// A right has three states across a selection: 0 when nobody has it, 1 when all have it and 2 when
// they differ. Passing 2 back as the answer leaves each user's own setting alone.
TEST_F(DeleteUsersTest, MixedRightsStayWhenLeftUndecided)
{
    tUserInfo* a = Add("A", 1);
    tUserInfo* b = Add("B", 5);
    a->SetOption(uoAllowEditChords, true);
    b->SetOption(uoAllowEditChords, false);
    a->SetOption(uoAllowDeleteTutorResults, true);
    b->SetOption(uoAllowDeleteTutorResults, true);
    const std::vector<tUserInfo*> both = {a, b};
    ASSERT_TRUE(CheckRightsSelection(both));
    const auto before = RightsOfSelection(both);
    // The first entry is editing chords, which differs between the two users, and the second is
    // deleting tutor results, which both have.
    EXPECT_EQ(before, (std::array<std::uint8_t, 2>{2, 1}));
    // Chords stay undecided, so A keeps the right and B stays without it; the 0 takes the other
    // right from both.
    ApplyRightsAnswers(both, before, {2, 0});
    EXPECT_TRUE(a->HasOption(uoAllowEditChords));
    EXPECT_FALSE(b->HasOption(uoAllowEditChords));
    EXPECT_FALSE(a->HasOption(uoAllowDeleteTutorResults));
    EXPECT_FALSE(b->HasOption(uoAllowDeleteTutorResults));

    tUserInfo* t = Add("T", 2);
    // One teacher in the selection is enough to refuse it. The count of one box also shows that
    // the accepted selection above raised none.
    EXPECT_FALSE(CheckRightsSelection({a, t}));
    EXPECT_EQ(host.boxes.size(), 1u);
}

}  // namespace
