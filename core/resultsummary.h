#pragma once

// The per-user result summary the teacher and administrator views sort and
// show: fifteen slots (all areas together, then each area) computed once
// from the user's results, with the user's class names and assigned courses.
// Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/resultfilters.h"

class tUserInfo;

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

    // Slot i holds type i; count-mode areas (and slot 0) count correct answers.
    void Reset(int index);
};

struct tResultSummary {
    bool Loaded = false;
    std::array<tResultSummarySlot, 15> Slots;
    std::string AssignedCourses;
    std::string ClassNames;
    std::vector<std::string> CourseTitles;
    double EarliestDate = 0;

    void ResetSlots();
};

// Adds the accepted results (visited last to first) into the slots and
// finishes them. Results of types outside 1..14 are skipped.
void AccumulateResultSummary(tResultSummary& summary, const tResultMemoryList& accepted);
void FinishResultSummary(tResultSummary& summary);

// What the summary needs of the classes and the courses.
class ISummarySources {
public:
    virtual ~ISummarySources() = default;
    virtual std::string ClassNames(const tUserInfo& user) = 0;
    // Titles of the teacher-queue course, then of each class's course, in
    // order; false when a lookup failed.
    virtual bool AssignedCourseTitles(const tUserInfo& user, std::vector<std::string>& titles) = 0;
};

// The summaries of the users of the user store, with the one filter list
// through which every user's results pass.
class tUserResultSummaries {
public:
    explicit tUserResultSummaries(ISummarySources* sources = nullptr) : m_sources(sources) {}

    void ResetResultFilter();
    void LoadUserResults(tUserInfo* user, bool full);
    // Every user of the store, with the progress window after one second.
    void LoadAllUsersResults(bool all, bool full);
    void ReadUserResults(tUserInfo& user, tResultFilterList& filterList, bool full);

    tResultSummary& Summary(std::int32_t userId) { return m_summaries[userId]; }
    tResultFilterList* FilterList() { return m_filterList.get(); }

    static constexpr int kTxtSummaryError = 5035;
    static constexpr int kProgressDelayMs = 1000;

private:
    ISummarySources* m_sources;
    std::unique_ptr<tResultFilterList> m_filterList;
    std::map<std::int32_t, tResultSummary> m_summaries;
};
