#pragma once

// The per-user result summary the teacher and administrator views sort and
// show: fifteen slots (all areas together, then each area) computed once
// from the user's results, with the user's class names and assigned courses.
// Each tUserInfo holds its own; the user list (tUserMemoryList) computes them
// through its one result filter list. Resets are DataAxs::ResetResultSummary
// (settingsaccess.h). Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/results.h"

struct tResultSummarySlot {
    std::uint8_t Type = 0;
    double LatestDate = 0;
    std::string LatestLessonTitle;
    std::string LatestCourseTitle;
    std::uint16_t LatestScore = 0;
    std::uint16_t LatestAsked = 0;
    bool LatestIsCount = false;
    // 32 bits: a slot 0 that leaves count mode late can pass 65535.
    std::int32_t Score = 0;
    std::int32_t Asked = 0;
    bool CountMode = false;
    double TrainingTime = 0;
    double AnswerTime = 0;   // after finishing: per question
    std::int32_t Upgrade = 0;
    std::int32_t Downgrade = 0;
    std::int32_t Results = 0;
};

struct tResultSummary {
    bool Loaded = false;
    std::array<tResultSummarySlot, 15> Slots;
    std::string AssignedCourses;
    std::string ClassNames;
    std::vector<std::string> CourseTitles;
    double EarliestDate = 0;
};

// Adds the accepted results (visited last to first) into the slots and
// finishes them. Results of types outside 1..14 are skipped.
void AccumulateResultSummary(tResultSummary& summary, const tResultMemoryList& accepted);
void FinishResultSummary(tResultSummary& summary);

// Error heading of a failed summary (formatted with the user's full name).
inline constexpr int kTxtSummaryError = 5035;
