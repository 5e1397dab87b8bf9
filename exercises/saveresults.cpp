// Turning the exercises' counters into result entries: stored ones in the
// user's results file and the loaded list, running ones in the temporary
// results.

#include <cmath>

#include "audio/midiplayer.h"
#include "core/datafolder.h"
#include "core/exerciseid.h"
#include "core/programsettings.h"
#include "core/results.h"
#include "core/resultsjournal.h"
#include "core/settingsaccess.h"
#include "core/users.h"
#include "core/userstore.h"
#include "courses/tutor.h"
#include "exercises/kernel.h"
#include "exercises/selection.h"
#include "users/cloudsync.h"

namespace {

bool IsItemStatisticsExercise(int n)
{
    return n == ex1ChordID || n == ex2IntvID || n == ex7ChordInv || n == ex8ScaleID || n == ex10ChordProg
           || n == ex12IntvSing;
}

std::uint16_t Clamp16(std::int64_t value)
{
    return static_cast<std::uint16_t>(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
}

// Stops an exercise's stopwatch for a save and starts it again afterwards
// when it was running.
class tStopwatchPause {
public:
    explicit tStopwatchPause(tExerciseBaseClass& exercise) : m_exercise(exercise), m_running(exercise.StopwatchStart != 0)
    {
        m_exercise.StopStopwatch();
    }
    ~tStopwatchPause()
    {
        if (m_running)
            m_exercise.StartStopwatch();
    }
    tStopwatchPause(const tStopwatchPause&) = delete;
    tStopwatchPause& operator=(const tStopwatchPause&) = delete;

private:
    tExerciseBaseClass& m_exercise;
    bool m_running;
};

}  // namespace

bool tTalKernel::FindExercisesWithResults(std::uint16_t mask, std::uint16_t& found) const
{
    found = 0;
    for (int n = 1; n <= 14; ++n) {
        if (!((mask >> n) & 1u))
            continue;
        if (const tExerciseBaseClass* exercise = m_exercises->GetExercise(n); exercise && exercise->AnsweredCount > 0)
            found = static_cast<std::uint16_t>(found | 1u << n);
    }
    return found != 0;
}

void tTalKernel::SaveExerciseResults(std::uint16_t mask, bool course, bool temporary)
{
    for (int n = 1; n <= 14; ++n)
        if ((mask >> n) & 1u)
            SaveExerciseResult(n, course, temporary);
    if (m_cloudSync)
        m_cloudSync->UploadResults();
}

void tTalKernel::FillExerciseResult(const tExerciseBaseClass& exerciseRef, int n, bool course, tFileResultV6& header,
                                std::vector<tChordResultNameItem>& items)
{
    const tExerciseBaseClass* exercise = &exerciseRef;
    tUserFileList* users = UserFileList();
    tUserInfo* user = users ? users->CurrentUser() : nullptr;

    header = tFileResultV6{};
    DataAxs::SetResultUserId(header, user ? user->userID : 0);
    header.ExerciseType = static_cast<std::uint8_t>(n);
    header.StartTime = exercise->FirstStart;
    header.TrainingTime = exercise->ExerciseTime;
    header.AnswerTime = exercise->AnswerTime;
    header.Tempo = Clamp16(CXMidiPlayer ? CXMidiPlayer->GetTempo(true) : 0);
    header.Flags = 0;

    tTutorLesson* lesson = exercise->Lesson();
    const bool courseResult = course && lesson;
    if (users && users->IsCloudSyncActive() && course && m_cloudSync && m_cloudSync->MarkResults)
        header.Flags |= 1u;
    if (courseResult) {
        tTutor& tutor = Tutor();
        DataAxs::SetResultCourseTitle(header, tutor.Header.Title);
        header.CourseKey = tutor.Header.GetCourseKey();
        if (user)
            if (const tCXCourseState* state = user->CurrentMode.CurrentOrFirst(); state && (state->Kind == 2 || state->Kind == 4))
                header.Flags |= 2u;
        // A lesson without a name of its own is named by its setup.
        DataAxs::SetResultLessonTitle(header, lesson->GetName());
        int group = -1;
        int index = 0;
        if (tCXCourseState* state = UserCourseState(user))
            tutor.ResolveLessonPosition(*state, n, group, index);
        if (group >= 0) {
            header.LessonNumber = Clamp16(index + 1);
            header.LessonGroup = static_cast<std::int16_t>(group);
        } else {
            header.LessonNumber = 1;
            header.LessonGroup = 0;
        }
        header.LessonQuestions = Clamp16(lesson->RequiredCount);
        header.UpgradeLevel = lesson->PassScore;
        header.DowngradeLevel = lesson->GradingScale;
    } else {
        DataAxs::SetResultLessonTitle(header, DataAxs::GetSetupFileCaption(SetupFileName));
        header.LessonNumber = 0;
        header.LessonGroup = -1;
        header.LessonQuestions = 0;
        header.UpgradeLevel = ProgramSettingsRec.Byte(kPsPassMark);
        header.DowngradeLevel = ProgramSettingsRec.Byte(kPsDowngradeLevel);
    }

    header.Asked = Clamp16(exercise->AnsweredCount);
    if (DataAxs::IsCountModeArea(n))
        header.Score = Clamp16(exercise->ScoreSum / 100);
    else
        header.Score = Clamp16(exercise->AnsweredCount > 0 ? exercise->ScoreSum / exercise->AnsweredCount : 0);

    items.clear();
    if (IsItemStatisticsExercise(n))
        if (const auto* stats = dynamic_cast<const IExerciseItemStatistics*>(exercise)) {
            const int builtIn = std::min(stats->BuiltInItemCount(), kResultItemPairs);
            for (int i = 1; i <= builtIn; ++i)
                header.ItemCounts[static_cast<std::size_t>(i - 1)] = {Clamp16(stats->ItemRight(i)), Clamp16(stats->ItemAsked(i))};
            for (int i = std::max(builtIn, 0) + 1; i <= kResultItemLimit; ++i)
                if (stats->ItemAsked(i) > 0)
                    items.push_back({Clamp16(stats->ItemRight(i)), Clamp16(stats->ItemAsked(i)), stats->ItemName(i)});
        }
}

void tTalKernel::SaveExerciseResult(int n, bool course, bool temporary)
{
    try {
        tExerciseBaseClass* exercise = m_exercises->GetExercise(n);
        if (!exercise || exercise->FirstStart < 1.0)
            return;
        // The running period goes into the exercise time; an exercise that
        // goes on running keeps timing from here, so that a reset after the
        // save gives it a new first start and what it answers next is saved.
        const tStopwatchPause stopwatch(*exercise);
        tFileResultV6 header;
        std::vector<tChordResultNameItem> items;
        FillExerciseResult(*exercise, n, course, header, items);
        tUserFileList* users = UserFileList();
        tUserInfo* user = users ? users->CurrentUser() : nullptr;

        if (temporary) {
            header.StartTime -= std::floor(header.StartTime);
            tResultInfo* entry = TemporarlyResults().GetResult(n);
            if (!entry)
                return;
            entry->Header = header;
            entry->Items = items;
            entry->Header.ItemCount = Clamp16(static_cast<std::int64_t>(items.size()));
            entry->Attempts = 0;
            entry->CheckState = 1;
            return;
        }
        auto entry = std::make_shared<tResultInfo>();
        entry->Header = header;
        entry->Items = std::move(items);
        entry->Attempts = 1;
        entry->CheckState = 2;
        // The file writer sets these in its own copy only; the list entry
        // must equal what the file holds.
        entry->Header.ItemCount = Clamp16(static_cast<std::int64_t>(entry->Items.size()));
        entry->Header.Check = entry->ComputeCheck();
        if (!tResultFileList::AppendResult(*entry))
            return;
        // Stored: nothing of this exercise is pending any more.
        if (tResultsJournal* journal = ActiveResultsJournal())
            (void)journal->Clear(n);
        tResultFileList& loaded = ResultFileList();
        if (user && loaded.UserId == user->userID)
            loaded.AddResult(std::move(entry));
    } catch (const std::exception&) {
        // One exercise that cannot be saved does not stop the others.
    }
}

void tTalKernel::JournalExerciseResult(int n)
{
    tResultsJournal* journal = ActiveResultsJournal();
    if (!journal)
        return;
    try {
        const tExerciseBaseClass* exercise = m_exercises->GetExercise(n);
        if (!exercise || exercise->FirstStart < 1.0 || exercise->AnsweredCount <= 0) {
            (void)journal->Clear(n);
            return;
        }
        // What a save at the close would store now, the running stopwatch
        // counted in without stopping it.
        tResultInfo entry;
        FillExerciseResult(*exercise, n, CourseMode, entry.Header, entry.Items);
        if (exercise->StopwatchStart != 0) {
            const double running = DataAxs::NowDateTime() - exercise->StopwatchStart;
            if (running > 0 && running < 1.0)
                entry.Header.TrainingTime += running;
        }
        entry.Header.ItemCount = Clamp16(static_cast<std::int64_t>(entry.Items.size()));
        (void)journal->Record(entry);
    } catch (const std::exception&) {
        // The journal is a safety net; the exercise goes on without it.
    }
}
