#include "core/resultsummary.h"

#include <cmath>
#include <exception>

#include "core/dialoghelpers.h"
#include "core/progress.h"
#include "core/users.h"
#include "core/userstore.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

void TakeLatest(tResultSummarySlot& slot, const tFileResultV6& h)
{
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
    if (all.CountMode && !countType) {
        all.CountMode = false;
        if (all.Asked > 0)
            all.Score = static_cast<std::int32_t>(static_cast<std::int64_t>(all.Results) * 100 * all.Score / all.Asked);
    }
    if (all.CountMode)
        all.Score += h.Score;
    else if (countType)
        all.Score += h.Asked > 0 ? static_cast<std::int32_t>(std::nearbyint(h.Score * 100.0 / h.Asked)) : 0;
    else
        all.Score += h.Score;
    AddCommon(all, h);
    if (h.StartTime > all.LatestDate) {
        TakeLatest(all, h);
        all.LatestIsCount = countType;
    }
}

}  // namespace

void tResultSummarySlot::Reset(int index)
{
    *this = tResultSummarySlot{};
    Type = static_cast<std::uint8_t>(index);
    CountMode = index == 0 || DataAxs::IsCountModeArea(index);
    LatestIsCount = CountMode;
}

void tResultSummary::ResetSlots()
{
    for (int i = 0; i < static_cast<int>(Slots.size()); ++i)
        Slots[static_cast<std::size_t>(i)].Reset(i);
}

void AccumulateResultSummary(tResultSummary& summary, const tResultMemoryList& accepted)
{
    for (int i = accepted.Count() - 1; i >= 0; --i) {
        const tFileResultV6& h = accepted.GetResult(i)->Header;
        const int t = h.ExerciseType;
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
            if (!slot.CountMode)
                slot.Score /= slot.Results;
        }
    }
}

void tUserResultSummaries::ResetResultFilter()
{
    if (!m_filterList)
        m_filterList = std::make_unique<tResultFilterList>(true);
    m_filterList->Filter().Assign(ResultFilter());
    m_filterList->Filter().ExerciseType = 0;
    m_filterList->Filter().ShowAllAttempts = true;
}

void tUserResultSummaries::LoadUserResults(tUserInfo* user, bool full)
{
    if (!user)
        return;
    if (full || !m_filterList)
        ResetResultFilter();
    ReadUserResults(*user, *m_filterList, full);
}

void tUserResultSummaries::ReadUserResults(tUserInfo& user, tResultFilterList& filterList, bool full)
{
    tResultSummary& summary = Summary(user.userID);
    summary.AssignedCourses.clear();
    summary.ClassNames.clear();
    if (full) {
        summary.CourseTitles.clear();
        summary.EarliestDate = DataAxs::ResultFilterToday();
        summary.ResetSlots();
        try {
            tResultFileList& results = ResultFileList();
            if (results.Count() == 0 || results.UserId != user.userID)
                (void)results.LoadUser(user.userID);   // a missing file is an empty list
            filterList.AddFiltered(results);
            summary.EarliestDate = filterList.EarliestDay;
            summary.CourseTitles = filterList.CourseTitles;
            AccumulateResultSummary(summary, filterList);
            FinishResultSummary(summary);
            summary.Loaded = true;
            user.SummaryLoaded = true;
        } catch (const std::exception& error) {
            DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtSummaryError), {user.GetFullName()}), error.what());
        }
    }
    if (!m_sources)
        return;
    summary.ClassNames = m_sources->ClassNames(user);
    std::vector<std::string> titles;
    if (!m_sources->AssignedCourseTitles(user, titles)) {
        summary.AssignedCourses = LangText(LangTexts::kTxtError);
        return;
    }
    for (const auto& title : titles) {
        if (title.empty())
            continue;
        if (!summary.AssignedCourses.empty())
            summary.AssignedCourses += ", ";
        summary.AssignedCourses += title;
    }
}

void tUserResultSummaries::LoadAllUsersResults(bool all, bool full)
{
    tUserFileList* store = UserFileList();
    if (!store || store->Count() == 0)
        return;
    ResetResultFilter();
    const int last = store->Count() - 1;
    const std::uint32_t start = Clock().NowMs();
    bool shown = false;
    for (int i = 0; i < store->Count(); ++i) {
        tUserInfo* user = store->GetUser(i);
        if (shown)
            Progress::SetProgress(last, i);
        DialogHelpers::Host().ProcessEvents();
        if (!user || (!all && user->SummaryLoaded))
            continue;
        if (!shown && Clock().NowMs() - start > kProgressDelayMs) {
            Progress::ShowProgressText("");
            Progress::SetProgress(last, i);
            shown = true;
        }
        ReadUserResults(*user, *m_filterList, full);
    }
    Progress::HideProgress();
}
