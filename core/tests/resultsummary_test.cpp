#include "core/resultsummary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <stdexcept>
#include <tuple>

#include "core/classes.h"
#include "core/datafolder.h"
#include "core/settingsaccess.h"
#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"
#include "core/users.h"
#include "core/userstore.h"
#include "platform/clock.h"
#include "platform/langtexts.h"
#include "platform/tests/temp_folder.h"

namespace {

tResultPtr Result(double start, int area, int score, int asked, double training = 0.01, int upgrade = 80)
{
    auto r = std::make_shared<tResultInfo>();
    r->Header.StartTime = start;
    r->Header.ExerciseType = static_cast<std::uint8_t>(area);
    r->Header.Score = static_cast<std::uint16_t>(score);
    r->Header.Asked = static_cast<std::uint16_t>(asked);
    r->Header.TrainingTime = training;
    r->Header.AnswerTime = training / 2;
    r->Header.UpgradeLevel = static_cast<std::uint8_t>(upgrade);
    DataAxs::SetResultLessonTitle(r->Header, "Lesson " + std::to_string(area));
    return r;
}

// The reset has to come first because it gives each slot its type and its count mode, which the
// adding up then relies on. Averages such as the answer time per question are read only after the
// finishing step.
tResultSummary Summarize(std::initializer_list<tResultPtr> results)
{
    tResultMemoryList list;
    for (const auto& r : results)
        list.AddResult(r);
    tResultSummary summary;
    DataAxs::ResetResultSummary(summary, true);
    AccumulateResultSummary(summary, list);
    FinishResultSummary(summary);
    return summary;
}

// A course lookup that fails the way a damaged course file can.
class ThrowingLookup : public FakeCourseLookup {
public:
    std::string GetCourseTitle(const std::string&) override { throw std::runtime_error("unreadable"); }
};

}  // namespace

// Areas 2 and 12 both count right answers, so slot 0 can stay a plain total: 7 + 9 + 3 = 19 of 10
// + 12 + 3 = 25. Three answer times of 0.005 make 0.015, which is shared out over the 25
// questions, not over the three results.
TEST(ResultSummary, CountModeAreasTotalCorrectAnswers)
{
    const auto s = Summarize({Result(1000, 2, 7, 10), Result(1001, 2, 9, 12), Result(1002, 12, 3, 3)});
    EXPECT_TRUE(s.Slots[0].CountMode);
    EXPECT_EQ(s.Slots[0].Score, 19);
    EXPECT_EQ(s.Slots[0].Asked, 25);
    EXPECT_EQ(s.Slots[0].Results, 3);
    EXPECT_EQ(s.Slots[0].Upgrade, 80);
    EXPECT_DOUBLE_EQ(s.Slots[0].AnswerTime, 0.015 / 25);
    EXPECT_EQ(s.Slots[2].Score, 16);
    EXPECT_EQ(s.Slots[0].Type, 12);   // the latest result
    EXPECT_TRUE(s.Slots[0].LatestIsCount);
    EXPECT_EQ(s.Slots[0].LatestLessonTitle, "Lesson 12");
}

TEST(ResultSummary, MixedAreasTurnSlotZeroIntoPercentages)
{
    // Visited last to first: the chord result first, then the rhythm one.
    const auto s = Summarize({Result(1000, 4, 80, 5), Result(1001, 1, 10, 20)});
    EXPECT_FALSE(s.Slots[0].CountMode);
    EXPECT_EQ(s.Slots[0].Score, 65);   // (1 x 100 x 10 div 20 + 80) div 2
    EXPECT_EQ(s.Slots[0].Asked, 25);
    EXPECT_EQ(s.Slots[1].Score, 10);   // count slot keeps the total
    EXPECT_EQ(s.Slots[4].Score, 80);
    EXPECT_TRUE(s.Slots[0].LatestIsCount);
    EXPECT_EQ(s.Slots[0].Type, 1);
}

// Zero questions must not lead to a division by zero, neither in a result that has none nor in a
// slot without results. The result still counts as one of the two that are averaged, while area 15
// lies past the last slot, 14.
TEST(ResultSummary, EdgeResults)
{
    // A count result with no questions after the switch adds 0; area 15 is skipped.
    const auto s = Summarize({Result(1000, 1, 3, 0), Result(1001, 9, 50, 4), Result(1002, 15, 99, 9)});
    EXPECT_EQ(s.Slots[0].Results, 2);
    EXPECT_EQ(s.Slots[0].Score, 25);   // (0 + 50) div 2
    const tResultSummarySlot& empty = s.Slots[5];
    EXPECT_EQ(empty.Score, 0);
    EXPECT_EQ(empty.AnswerTime, 0);
    EXPECT_EQ(empty.Type, 5);
    EXPECT_EQ(empty.Results, 0);
    EXPECT_FALSE(empty.CountMode);
    EXPECT_TRUE(s.Slots[8].CountMode);
}

// With false as second argument the store rebuilds class names and assigned courses only. The old
// score, the loaded flag and the course titles are given values beforehand that a full reading
// would replace.
TEST(ResultSummary, ReadWithoutFullRefreshesOnlyTexts)
{
    TempFolder folder("summary_texts");
    LangTexts::ScopedLangTexts texts;
    tClassList classes(folder.Path());
    for (const auto& [name, local, course] : {std::tuple{"Alpha", 1, "/c/jazz.tut"}, std::tuple{"Beta", 2, ""}}) {
        tClassInfo info;
        info.SetName(name);
        info.SetIds(local, 0);
        ASSERT_TRUE(info.SetCoursePath(course));
        ASSERT_TRUE(classes.SaveClassRecord(info));
    }
    ASSERT_TRUE(classes.LoadFromFile());
    SetClassList(&classes);
    FakeCourseLookup lookup;
    lookup.titles = {{"/c/jazz.tut", "Jazz"}, {"/c/pop.tut", "Pop"}};
    FakeCloudMode local;
    ScopedCourseServices services(&local, &lookup);
    tUserFileListV61 store(folder.Path());
    tUserInfo user(31);
    // Class 2 is added before class 1, so the expected "Beta, Alpha" shows that names follow the
    // user's own list and not the order in the class file. The course queued for the user comes
    // before those of the classes.
    user.LocalClasses.Add(2);
    user.LocalClasses.Add(1);
    user.CurrentMode.TeacherQueuePath = "/c/pop.tut";
    user.ResultSummary.Slots[3].Score = 42;
    user.ResultSummary.Loaded = true;
    user.ResultSummary.CourseTitles = {"Old"};

    store.LoadUserResults(&user, false);
    EXPECT_EQ(user.ResultSummary.Slots[3].Score, 42);
    EXPECT_TRUE(user.ResultSummary.Loaded);
    EXPECT_EQ(user.ResultSummary.CourseTitles, std::vector<std::string>{"Old"});
    EXPECT_EQ(user.ResultSummary.ClassNames, "Beta, Alpha");
    EXPECT_EQ(user.ResultSummary.AssignedCourses, "Pop, Jazz");   // the class without a course adds nothing

    // An exception from the lookup must not leave LoadUserResults; the error text takes the place
    // of the courses. The lookup is declared before the scope that uses it, so it outlives that
    // scope.
    ThrowingLookup broken;
    ScopedCourseServices failing(&local, &broken);
    store.LoadUserResults(&user, false);
    EXPECT_EQ(user.ResultSummary.AssignedCourses, LangText(LangTexts::kTxtError));
    SetClassList(nullptr);
}

namespace {

// Every reading of the time is 400 ms after the one before.
class SteppingClock final : public IClock {
public:
    // The counter is mutable because the interface reads the time through a const method. Three
    // readings after the first add 1200 ms, so a loop that reads the clock passes a second without
    // the test having to wait.
    std::uint32_t NowMs() const override { return m_now += 400; }

private:
    mutable std::uint32_t m_now = 0;
};

}  // namespace

TEST(ResultSummary, AllUsersFromTheirFilesWithTheProgressWindow)
{
    TempFolder folder("summary_all");
    const std::string dir = folder.Path();
    std::filesystem::create_directories(dir + "Data/Results");
    DataAxs::tFolders folders = DataAxs::Folders();
    folders.SharedDataDir = dir;
    DataAxs::ScopedFolders folderScope(folders);
    LangTexts::ScopedLangTexts texts;
    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost dialogScope(dialogs);
    SteppingClock clock;
    ScopedClock clockScope(clock);
    tUserFileListV61 store(dir + "Data/");
    SetUserFileList(&store);
    for (int id : {1, 2, 3, 4})
        store.AddUser(std::make_unique<tUserInfo>(id));
    // The day is fixed at 46000, which puts the two results ten and nine days back, where the
    // chosen period still lets both in.
    DataAxs::ScopedResultFilterToday today(46000);
    ResultFilter().SetPeriod(5);
    for (const auto& r : {Result(45990, 4, 80, 5), Result(45991, 1, 10, 20)}) {
        DataAxs::SetResultUserId(r->Header, 2);
        ASSERT_TRUE(tResultFileList::AppendToFile(*r));
    }

    // GetUser takes a position, not an id: position 0 is user 1 and position 1 is user 2, whose
    // file was written above. The odd score of 7 would be lost if a loaded summary were read
    // again.
    store.GetUser(0)->ResultSummary.Loaded = true;
    store.GetUser(0)->ResultSummary.Slots[0].Score = 7;   // already loaded: skipped
    store.LoadAllUsersResults(false, true);
    EXPECT_EQ(store.GetUser(0)->ResultSummary.Slots[0].Score, 7);
    const tResultSummary& two = store.GetUser(1)->ResultSummary;
    EXPECT_TRUE(two.Loaded);
    EXPECT_EQ(two.Slots[0].Score, 65);
    EXPECT_EQ(two.Slots[0].Results, 2);
    EXPECT_EQ(two.EarliestDate, 45990);
    // User 3 has no results file, yet ends up loaded with nothing counted, so the flag tells that
    // reading was done and not that results exist.
    EXPECT_EQ(store.GetUser(2)->ResultSummary.Slots[0].Results, 0);
    EXPECT_TRUE(store.GetUser(2)->ResultSummary.Loaded);
    EXPECT_EQ(dialogs.progressTexts.size(), 1u);   // shown once a second had passed
    EXPECT_EQ(dialogs.progressMax, 3);
    EXPECT_FALSE(dialogs.progressVisible);

    // The store is a local of this test, so the process-wide pointer to it is cleared before it
    // goes.
    SetUserFileList(nullptr);
    ResultFileList().SetUser(-1);
}
