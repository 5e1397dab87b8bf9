/*
 * Runs SampleResults::AddResults on a course built in memory and checks the results it hands out.
 * AddArea fills the course, the Append callback collects the result headers, and the test regroups
 * them by area and lesson to check counts, dates, scores and item counts. Random values are
 * checked against ranges, and a second run with the same seed must repeat the first exactly.
 */
#include "shell/sampleresults.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/results.h"
#include "setups/exsetups.h"
#include "courses/lessongroups.h"
#include "courses/tutor.h"
#include "courses/tutorlesson.h"
#include "platform/random.h"

namespace {

constexpr double kToday = 46000;
constexpr int kQuestions = 20;

// Groups of lessons for an area; a group of 0 lessons stays empty.
void AddArea(tFileTutor& course, int area, std::initializer_list<int> groupSizes, std::initializer_list<int> selected)
{
    tTutorGroupList& list = course.GetGroupList(area);
    for (const int size : groupSizes) {
        // Taken before Add, so the first group gets number 0. The lesson titles reuse it, as in
        // L2.0 for the first lesson of the third group.
        const int number = list.Count();
        tLessonGroup& group = list.Add(std::make_unique<tLessonGroup>("", number, static_cast<std::uint8_t>(area)));
        for (int l = 0; l < size; ++l) {
            auto lesson = std::make_unique<tTutorLesson>(area, number);
            lesson->Name = "L" + std::to_string(number) + "." + std::to_string(l);
            lesson->RequiredCount = kQuestions;
            lesson->PassScore = 80;
            lesson->GradingScale = 40;
            // The cast gives null for other kinds of setup, which stay as constructed. The default
            // selection is cleared first, because the expected question counts depend on exactly
            // which items are on.
            if (auto* setup = dynamic_cast<tChordExSetupV6*>(lesson->Setup.get())) {
                setup->Selected.fill(0);
                for (const int item : selected)
                    setup->Select(item, true);
            }
            (void)group.AddLesson(std::move(lesson));
        }
    }
}

// Made-up results of areas 1, 2 and 5: how many lessons, in which order,
// how many attempts, when, and with which scores.
TEST(SampleResults, AddsAttemptsForTheFirstLessonsOfEachArea)
{
    tFileTutor course;
    course.Header.Title = "Standard";
    course.Header.Grouping = 1;
    course.Groups.Grouping = 1;
    // Areas 1 and 5 get 20 and 18 lessons, more than the largest draw of 17, so the course never
    // cuts their counts short.
    AddArea(course, 1, {5, 0, 15}, {0, 5, 27, 30});   // item 30 lies beyond the area's 28
    AddArea(course, 2, {4}, {0, 36});                  // fewer lessons than asked for
    AddArea(course, 5, {18}, {});

    std::vector<tFileResultV6> entries;
    SampleResults::Target target;
    target.UserId = 7;
    target.CloudSyncActive = true;
    target.Today = kToday;
    target.Append = [&entries](const tResultInfo& result) {
        entries.push_back(result.Header);
        return true;
    };
    Rand::RandomSource random(1234);
    const int added = SampleResults::AddResults(course, target, random);

    // Lessons per area in order of appearance, each with its attempts.
    std::map<int, std::vector<std::vector<tFileResultV6>>> areas;
    for (const tFileResultV6& e : entries) {
        auto& lessons = areas[e.ExerciseType];
        // Attempts at one lesson arrive next to each other, so a change of lesson number or group
        // starts a new lesson. The empty check comes first because back() on an empty vector is
        // undefined.
        if (lessons.empty() || lessons.back().back().LessonNumber != e.LessonNumber ||
            lessons.back().back().LessonGroup != e.LessonGroup)
            lessons.emplace_back();
        lessons.back().push_back(e);
    }
    ASSERT_EQ(areas.size(), 3u);
    const int count1 = static_cast<int>(areas[1].size());
    const int count5 = static_cast<int>(areas[5].size());
    EXPECT_GE(count1, 10);
    EXPECT_LE(count1, 17);
    EXPECT_GE(count5, 10);
    EXPECT_LE(count5, 17);
    EXPECT_EQ(areas[2].size(), 4u);
    EXPECT_EQ(added, count1 + 4 + count5);

    // Lesson i of an area's count c starts 3 x (c - i) days before today,
    // plus up to 2.65 days, plus 0.31 day and 0.01 day per attempt.
    const auto inWindow = [](const std::vector<std::vector<tFileResultV6>>& lessons, int c) {
        for (std::size_t i = 0; i < lessons.size(); ++i) {
            // For a count of 10, lesson 0 may start between 45970.32 and 45972.97. The windows are
            // 3 days apart and 2.65 wide, so they do not overlap, and the last lesson starts by
            // 45999.97 at the latest, before today.
            const double earliest = kToday - 3.0 * (c - static_cast<int>(i)) + 0.31 + 0.01;
            const double start = lessons[i][0].StartTime;
            if (start < earliest - 1e-9 || start > earliest + 2.65 + 1e-9)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(inWindow(areas[1], count1));
    EXPECT_TRUE(inWindow(areas[5], count5));
    // The short area drew a count of 10..17 too; its lessons sit in that window.
    bool fits = false;
    for (int c = 10; c <= 17; ++c)
        fits = fits || inWindow(areas[2], c);
    EXPECT_TRUE(fits);

    for (auto& [area, lessons] : areas) {
        const int count = static_cast<int>(lessons.size());
        for (int i = 0; i < count; ++i) {
            const auto& attempts = lessons[static_cast<std::size_t>(i)];
            const int tries = static_cast<int>(attempts.size());
            ASSERT_GE(tries, 1);
            ASSERT_LE(tries, 3);
            // Area 1 walks group 0, skips the empty group 1, goes on in group 2.
            const int group = area == 1 && i >= 5 ? 2 : 0;
            // Result numbers start at 1 within their group: i = 4 is lesson 5 of group 0, and i =
            // 5 is lesson 1 of group 2, titled L2.0.
            const int number = area == 1 && i >= 5 ? i - 4 : i + 1;
            const double base = attempts[0].StartTime - 0.01;
            for (int k = 1; k <= tries; ++k) {
                SCOPED_TRACE(testing::Message() << "area " << area << " lesson " << i << " attempt " << k);
                const tFileResultV6& e = attempts[static_cast<std::size_t>(k - 1)];
                EXPECT_EQ(e.LessonGroup, group);
                EXPECT_EQ(e.LessonNumber, number);
                EXPECT_EQ(DataAxs::GetResultLessonTitle(e), "L" + std::to_string(group) + "." + std::to_string(number - 1));
                EXPECT_EQ(DataAxs::GetResultUserId(e), 7);
                EXPECT_EQ(DataAxs::GetResultCourseTitle(e), "Standard");
                EXPECT_EQ(e.CourseKey, course.Header.GetCourseKey());
                EXPECT_EQ(e.Flags, 3);
                EXPECT_EQ(e.LessonQuestions, kQuestions);
                EXPECT_EQ(e.UpgradeLevel, 80);
                EXPECT_EQ(e.DowngradeLevel, 40);
                EXPECT_NEAR(e.StartTime, base + k * 0.01, 1e-9);
                // For 20 questions this allows 0.005 to 0.0088, less than the 0.01 between the
                // starts of two attempts.
                EXPECT_GE(e.TrainingTime, 0.00025 * kQuestions - 1e-12);
                EXPECT_LE(e.TrainingTime, 0.00044 * kQuestions + 1e-12);
                EXPECT_DOUBLE_EQ(e.AnswerTime, e.TrainingTime / 2);
                EXPECT_EQ(e.ItemCount, 0);

                if (area == 5) {
                    EXPECT_GE(e.Score, 50);
                    EXPECT_LE(e.Score, 100);
                    for (const tResultItemPair& pair : e.ItemCounts)
                        EXPECT_EQ(pair, tResultItemPair{});
                    continue;
                }
                const std::vector<int> selected = area == 1 ? std::vector{0, 5, 27} : std::vector{0, 36};
                // Item 30 does not count, so area 1 divides by three: 20 / 3 gives 6 questions an
                // item, where four items would give 5. Area 2 gets 10 each.
                const int asked = kQuestions / static_cast<int>(selected.size());
                // The last attempt has no penalty and each earlier one loses 13 points more, so
                // the allowed range rises from try to try. The first of three has 26: with 6
                // asked, between floor(3.0) = 3 and ceil(4.44) = 5 are correct.
                const int penalty = 13 * (tries - k);
                int sum = 0;
                for (int d = 0; d < kResultItemPairs; ++d) {
                    const tResultItemPair& pair = e.ItemCounts[static_cast<std::size_t>(d)];
                    if (std::find(selected.begin(), selected.end(), d) == selected.end()) {
                        EXPECT_EQ(pair, tResultItemPair{}) << "item " << d;
                        continue;
                    }
                    EXPECT_EQ(pair.Asked, asked);
                    EXPECT_GE(pair.Correct, std::floor(asked * (76 - penalty) / 100.0));
                    EXPECT_LE(pair.Correct, std::ceil(asked * (100 - penalty) / 100.0));
                    sum += pair.Correct;
                }
                // The score is the plain sum of correct answers, at most 18 in area 1, not a
                // percentage.
                EXPECT_EQ(e.Score, sum);
            }
        }
    }

    // The same seed gives the same results.
    std::vector<tFileResultV6> first = std::move(entries);
    // The callback still refers to this vector and fills it again. Its content after the move is
    // unspecified, so it is cleared first.
    entries.clear();
    Rand::RandomSource again(1234);
    EXPECT_EQ(SampleResults::AddResults(course, target, again), added);
    EXPECT_EQ(entries, first);
}

}  // namespace
