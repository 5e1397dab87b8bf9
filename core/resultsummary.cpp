/*
 * Builds each user's result summary. ReadUserResults resets it, ComputeStatistics passes the
 * user's results through the one filter list, AccumulateResultSummary sums what was accepted into
 * a slot per area and into slot 0 for all areas, and FinishResultSummary turns the sums into
 * averages in place, so it must run once and last. Class names and course titles are filled in
 * afterwards, with or without statistics. The loaded results list and the filter are reused from
 * one user to the next.
 */
#include "core/resultsummary.h"

#include <cmath>
#include <exception>

#include "core/classes.h"
#include "core/coursestates.h"
#include "core/dialoghelpers.h"
#include "core/progress.h"
#include "core/resultfilters.h"
#include "core/settingsaccess.h"
#include "core/users.h"
#include "core/userstore.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

void TakeLatest(tResultSummarySlot& slot, const tFileResultV6& h)
{
    // Strictly later: of two results with the same start time, the one visited first stays.
    if (!(h.StartTime > slot.LatestDate))
        return;
    slot.Type = h.ExerciseType;
    slot.LatestDate = h.StartTime;
    slot.LatestLessonTitle = DataAxs::GetResultLessonTitle(h);
    slot.LatestCourseTitle = DataAxs::GetResultCourseTitle(h);
    slot.LatestScore = h.Score;
    slot.LatestAsked = h.Asked;
}

void AddCommon(tResultSummarySlot& slot, const tFileResultV6& h)
{
    slot.Asked += h.Asked;
    slot.AnswerTime += h.AnswerTime;
    slot.Upgrade += h.UpgradeLevel;
    slot.Downgrade += h.DowngradeLevel;
    ++slot.Results;
}

void AddToAllAreas(tResultSummarySlot& all, const tFileResultV6& h)
{
    const int t = h.ExerciseType;
    const bool countType = DataAxs::IsCountModeArea(t);
    all.TrainingTime += h.TrainingTime;
    // The first result of a non-count area ends count mode for good, and the score summed so far
    // becomes a sum of percentages. This must precede AddCommon, while Results and Asked still
    // cover only the earlier results: 2 results with Score 15 and Asked 20 give 2 * 100 * 15 / 20
    // = 150, an average of 75.
    if (all.CountMode && !countType) {
        all.CountMode = false;
        if (all.Asked > 0)
            all.Score = static_cast<std::int32_t>(static_cast<std::int64_t>(all.Results) * 100 * all.Score / all.Asked);
    }
    // Outside count mode a count result adds its own percentage: 7 of 9 adds 78, and one with
    // nothing asked adds 0.
    if (all.CountMode)
        all.Score += h.Score;
    else if (countType)
        all.Score += h.Asked > 0 ? static_cast<std::int32_t>(std::nearbyint(h.Score * 100.0 / h.Asked)) : 0;
    else
        all.Score += h.Score;
    AddCommon(all, h);
    // Tested here too, because TakeLatest moves LatestDate and does not report whether it took the
    // result.
    if (h.StartTime > all.LatestDate) {
        TakeLatest(all, h);
        all.LatestIsCount = countType;
    }
}

}  // namespace

void AccumulateResultSummary(tResultSummary& summary, const tResultMemoryList& accepted)
{
    for (int i = accepted.Count() - 1; i >= 0; --i) {
        const tFileResultV6& h = accepted.GetResult(i)->Header;
        const int t = h.ExerciseType;
        // The type becomes the slot index, and index 0 is reserved for the total.
        if (t < 1 || t > kExerciseCount)
            continue;
        tResultSummarySlot& slot = summary.Slots[static_cast<std::size_t>(t)];
        slot.TrainingTime += h.TrainingTime;
        slot.Score += h.Score;
        AddCommon(slot, h);
        TakeLatest(slot, h);
        AddToAllAreas(summary.Slots[0], h);
    }
}

void FinishResultSummary(tResultSummary& summary)
{
    for (auto& slot : summary.Slots) {
        if (slot.Asked > 0)
            slot.AnswerTime /= slot.Asked;
        if (slot.Results > 0) {
            slot.Upgrade /= slot.Results;
            slot.Downgrade /= slot.Results;
            // A slot in count mode keeps its sum, to be read against Asked. The integer averages
            // drop fractions: 5 upgrades over 3 results give 1.
            if (!slot.CountMode)
                slot.Score /= slot.Results;
        }
    }
}

void tUserMemoryList::ResetResultFilter()
{
    if (!m_summaryFilter)
        m_summaryFilter = std::make_unique<tResultFilterList>(true);
    m_summaryFilter->Filter().Assign(ResultFilter());
    // These overrides come after Assign so that the copied filter's own values do not replace
    // them.
    m_summaryFilter->Filter().ExerciseType = 0;
    m_summaryFilter->Filter().ShowAllAttempts = true;
}

void tUserMemoryList::LoadUserResults(tUserInfo* user, bool full)
{
    if (!user)
        return;
    if (full || !m_summaryFilter)
        ResetResultFilter();
    ReadUserResults(*user, *m_summaryFilter, full);
}

namespace {

// Statistics of the user's results; an error is shown and leaves Loaded as it was.
void ComputeStatistics(tUserInfo& user, tResultFilterList& filterList)
{
    tResultSummary& summary = user.ResultSummary;
    try {
        tResultFileList& results = ResultFileList();
        // A list already holding this user's results is reused; an empty one is read again.
        if (results.Count() == 0 || results.UserId != user.userID)
            (void)results.LoadUser(user.userID);   // a missing file is an empty list
        filterList.AddFiltered(results);
        summary.EarliestDate = filterList.EarliestDay;
        summary.CourseTitles = filterList.CourseTitles;
        AccumulateResultSummary(summary, filterList);
        FinishResultSummary(summary);
        summary.Loaded = true;
    } catch (const std::exception& error) {
        DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtSummaryError), {user.GetFullName()}), error.what());
    }
}

// Class names and assigned-course titles: the teacher's queue first, then
// each class's course.
void FillClassTexts(tUserInfo& user)
{
    tResultSummary& summary = user.ResultSummary;
    const tClassList* classes = ClassList();
    const tEnrolledClasses& enrolled = CourseStates::CloudModeActive() ? user.CloudClasses : user.LocalClasses;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < enrolled.Count(); ++i)
        ids.push_back(enrolled.Item(i));
    if (classes)
        summary.ClassNames = classes->JoinClassNames(ids);
    // A failure here replaces only the course text; the class names set above remain.
    try {
        DataAxs::AddSummaryCourseTitle(summary, user.CurrentMode.TeacherQueuePath);
        for (std::size_t i = 0; classes && i < ids.size(); ++i)
            DataAxs::AddSummaryCourseTitle(summary, classes->GetCoursePathById(ids[i]));
    } catch (const std::exception&) {
        summary.AssignedCourses = LangText(LangTexts::kTxtError);
    }
}

}  // namespace

void tUserMemoryList::ReadUserResults(tUserInfo& user, tResultFilterList& filterList, bool full)
{
    DataAxs::ResetResultSummary(user.ResultSummary, full);
    if (full)
        ComputeStatistics(user, filterList);
    FillClassTexts(user);
}

void tUserMemoryList::LoadAllUsersResults(bool all, bool full)
{
    if (Count() == 0)
        return;
    ResetResultFilter();
    const int last = Count() - 1;
    const std::uint32_t start = Clock().NowMs();
    bool shown = false;
    for (int i = 0; i < Count(); ++i) {
        tUserInfo* user = GetUser(i);
        if (shown)
            Progress::SetProgress(last, i);
        DialogHelpers::Host().ProcessEvents();
        if (!user || (!all && user->ResultSummary.Loaded))
            continue;
        // The progress display appears only when the work outlasts the delay, so short runs do not
        // flash it.
        if (!shown && Clock().NowMs() - start > kSummaryProgressDelayMs) {
            Progress::ShowProgressText("");
            Progress::SetProgress(last, i);
            shown = true;
        }
        ReadUserResults(*user, *m_summaryFilter, full);
    }
    Progress::HideProgress();
}
