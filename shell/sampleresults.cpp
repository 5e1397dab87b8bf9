/*
 * Fills the current user's result file with random but plausible course results.
 * AddTemporaryResultsToUser opens the standard course and describes the destination in a Target.
 * AddResults then writes the user and course data into one tResultInfo and passes it to AddArea
 * for each area, which fills in the lesson fields and hands the entry to Target.Append once per
 * attempt. As that one entry is reused throughout, a field that is not rewritten keeps the value
 * of the previous lesson.
 */
#include "shell/sampleresults.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/dialoghelpers.h"
#include "core/results.h"
#include "core/settingsaccess.h"
#include "setups/exsetups.h"
#include "core/userstore.h"
#include "core/users.h"
#include "courses/lessongroups.h"
#include "courses/standardcourse.h"
#include "courses/tutor.h"
#include "courses/tutorlesson.h"
#include "exercises/kernel.h"
#include "platform/format.h"
#include "platform/random.h"

namespace SampleResults {
namespace {

constexpr std::array<int, 3> kAreas{1, 2, 5};
// Bits of Header.Flags, combined with or: a course result made while cloud sync is active carries
// 3.
constexpr std::uint16_t kFlagCloud = 1;
constexpr std::uint16_t kFlagCourse = 2;

// Built-in question items of the areas whose results count per item.
int QuestionListItems(int area)
{
    // 0 and -1 lead to different paths in AddArea: with 0 the score is still summed from items and
    // comes out as 0, with -1 the score is drawn at random.
    switch (area) {
    case 1: return 28;
    case 2: return 37;
    case 7: return 26;
    case 8: return 31;
    case 10: return 0;
    case 12: return 37;
    default: return -1;   // not a question-list area
    }
}

std::uint16_t Clamp16(int value)
{
    // Saturates instead of wrapping: -5 gives 0 and 70000 gives 65535.
    return static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
}

// Group and Index are zero-based places in the course. Lesson is borrowed from the course, so the
// list must not outlive it.
struct LessonAt {
    int Group;
    int Index;
    tTutorLesson* Lesson;
};

// The area's lessons in course order; empty groups hold none.
std::vector<LessonAt> AreaLessons(tFileTutor& course, int area)
{
    // The course is left on this area; the previous one is not restored.
    course.SetCurrentArea(area);
    const tTutorGroupList& list = course.GetCurrentGroupList();
    const bool plan = course.GetGrouping() == 2;
    std::vector<LessonAt> lessons;
    for (int g = 0; g < list.Count(); ++g) {
        const tLessonGroup* group = list.GetGroup(g);
        for (int l = 0; group && l < group->Count(); ++l) {
            tTutorLesson* lesson = group->GetLesson(l);
            // Under grouping 2 a group's lessons are filtered by exercise type. Index is the place
            // in the unfiltered group, so a lesson after a skipped one keeps its real number.
            if (lesson && (!plan || lesson->GetExerciseType() == area))
                lessons.push_back({g, l, lesson});
        }
    }
    return lessons;
}

// Per-item counts of a question-list area; the total correct.
int ScoreItems(tFileResultV6& header, const tTutorLesson& lesson, int items, int questions, int attempts, int attempt,
               Rand::IRandom& random)
{
    // Null when the lesson has another kind of setup; selected then stays 0 and every pair is
    // cleared.
    const auto* setup = dynamic_cast<const tChordExSetupV6*>(lesson.Setup.get());
    int selected = 0;
    for (int d = 0; d < items; ++d)
        if (setup && setup->IsSelected(d))
            ++selected;
    int total = 0;
    // Runs over all pairs of the header, not just the area's items, so that nothing remains from
    // the lesson before.
    for (int d = 0; d < kResultItemPairs; ++d) {
        tResultItemPair& pair = header.ItemCounts[static_cast<std::size_t>(d)];
        pair = {};
        // The test for 0 also guards the setup pointer and the division below.
        if (d >= items || selected == 0 || !setup->IsSelected(d))
            continue;
        // Whole questions per item: 20 questions over 3 selected items give 6 each.
        const int asked = questions / selected;
        // The last attempt scores 76 to 100 percent and each earlier one 13 points less, so the
        // first of three lies between 50 and 74.
        const int percent = 100 - random.below(25) - 13 * (attempts - attempt);
        const int correct = static_cast<int>(std::nearbyint(asked * percent / 100.0));
        pair = {Clamp16(correct), Clamp16(asked)};
        total += correct;
    }
    return total;
}

int AddArea(tFileTutor& course, int area, tResultInfo& entry, const Target& target, Rand::IRandom& random)
{
    const int count = 10 + random.below(8);
    tFileResultV6& header = entry.Header;
    header.ExerciseType = static_cast<std::uint8_t>(area);
    const std::vector<LessonAt> lessons = AreaLessons(course, area);
    const int items = QuestionListItems(area);
    int done = 0;
    for (int i = 0; i < count && i < static_cast<int>(lessons.size()); ++i) {
        const LessonAt& at = lessons[static_cast<std::size_t>(i)];
        const tTutorLesson& lesson = *at.Lesson;
        const int questions = std::max<int>(lesson.RequiredCount, 0);
        const int attempts = 1 + random.below(3);
        // Lessons lie about three days apart, oldest first: with a count of 10 the first falls 28
        // to 30 days back and the tenth 1 to 3, so none is dated today or later.
        double base = target.Today - 3.0 * (count - i) + random.below(3);
        // A time of day from 0.31 to 0.96, about 07:26 to 23:02. Three attempts add at most 0.03,
        // which stays within the same day.
        base += random.below(66) / 100.0 + 0.31;
        // The lesson number is stored one-based, the group zero-based.
        header.LessonNumber = Clamp16(at.Index + 1);
        header.LessonGroup = static_cast<std::int16_t>(at.Group);
        DataAxs::SetResultLessonTitle(header, lesson.Name);
        header.LessonQuestions = Clamp16(questions);
        header.Asked = Clamp16(questions);
        header.UpgradeLevel = lesson.PassScore;
        header.DowngradeLevel = lesson.GradingScale;
        for (int k = 1; k <= attempts; ++k) {
            header.StartTime = base + k * 0.01;
            // In days: about 22 to 38 seconds per question.
            header.TrainingTime = (random.below(20) / 100000.0 + 0.00025) * questions;
            header.AnswerTime = header.TrainingTime / 2;
            if (items >= 0) {
                header.Score = Clamp16(ScoreItems(header, lesson, items, questions, attempts, k, random));
            } else {
                // Item counts of an earlier area must not carry over.
                header.ItemCounts = {};
                header.Score = Clamp16(50 + random.below(51));
            }
            // Calling an empty std::function would throw, so a Target without Append only counts.
            if (target.Append)
                (void)target.Append(entry);
        }
        // Counts lessons, not the attempts appended for them.
        ++done;
    }
    return done;
}

}  // namespace

int AddResults(tFileTutor& course, const Target& target, Rand::IRandom& random)
{
    tResultInfo entry;
    DataAxs::SetResultUserId(entry.Header, target.UserId);
    DataAxs::SetResultCourseTitle(entry.Header, course.Header.Title);
    entry.Header.CourseKey = course.Header.GetCourseKey();
    entry.Header.Flags = kFlagCourse | (target.CloudSyncActive ? kFlagCloud : 0);
    int total = 0;
    for (const int area : kAreas)
        total += AddArea(course, area, entry, target, random);
    return total;
}

}  // namespace SampleResults

int AddTemporaryResultsToUser()
{
    if (!TalKernel)
        return 0;
    std::string path;
    // The course is opened before the user is looked up, so a return for want of a user still
    // leaves it open in Tutor().
    if (!TutorAxs::FindStandardCourse(path, 0, TalKernel->LanguageName) || !TalKernel->OpenTutorCourse(Tutor(), path))
        return 0;
    tUserFileList* users = UserFileList();
    tUserInfo* user = users ? users->CurrentUser() : nullptr;
    if (!user)
        return 0;
    SampleResults::Target target;
    target.UserId = user->userID;
    target.CloudSyncActive = users->IsCloudSyncActive();
    target.Today = DataAxs::Today();
    target.Append = [](const tResultInfo& result) { return tResultFileList::AppendResult(result); };
    const int added = SampleResults::AddResults(Tutor(), target, Rand::Random());
    DialogHelpers::ShowInfoMessage(Fmt::SafeFormat("%d results have been added to login user", {added}), "");
    return added;
}
