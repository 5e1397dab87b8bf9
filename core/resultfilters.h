#pragma once

// Result filters: the kernel's filter (period, area, course, attempts) whose
// values are remembered in the program settings, the sorted filtered list
// that collapses repeated attempts at a lesson into the best one, and the
// richer filter of the statistics views with change notification.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/results.h"

namespace DataAxs {
// Today's date (whole days); tests install a fixed day.
double ResultFilterToday();
class ScopedResultFilterToday {
public:
    explicit ScopedResultFilterToday(double today);
    ~ScopedResultFilterToday();
    ScopedResultFilterToday(const ScopedResultFilterToday&) = delete;
    ScopedResultFilterToday& operator=(const ScopedResultFilterToday&) = delete;

private:
    std::function<double()> m_previous;
};
// Interface text free-training results with a customized setup carry as
// lesson title; such results are never grouped.
constexpr int kTxtCustomizedSetup = 5264;
}  // namespace DataAxs

class tResultFilter {
public:
    // Kinds 0..4 the last 1, 3, 7, 14, 30 days, 5 all time, 6 between two dates; 7 and more act as 5.
    void SetPeriod(std::uint8_t kind);
    void LoadDefaults();
    void SaveAsDefaults() const;
    void Assign(const tResultFilter& other) { *this = other; }

    std::uint8_t PeriodKind = 5;
    double DateFrom = 0;
    double DateTo = 0;
    double CustomFrom = 0;
    double CustomTo = 0;
    std::uint8_t ExerciseType = 0;   // 0 all, else 1..14
    std::uint8_t CourseType = 0;     // 0 all, 1 outside courses, 2 courses, 3 CourseName
    std::string CourseName;
    bool ShowAllAttempts = false;
};

// The kernel's filter.
tResultFilter& ResultFilter();

class tResultFilterList : public tResultMemoryList {
public:
    // ownFilter: a copy of the kernel's filter, else the kernel's itself.
    explicit tResultFilterList(bool ownFilter);

    void Clear() override;
    void AddCourseTitle(const std::string& title);
    // Fills the list from source, grouping attempts unless ShowAllAttempts.
    void AddFiltered(const tResultMemoryList& source);
    tResultFilter& Filter() { return *m_filter; }
    bool OwnsFilter() const { return m_own != nullptr; }

    double EarliestDay = 0;
    std::vector<std::string> CourseTitles;

private:
    int FindGroupEntry(const tResultInfo& result) const;

    std::unique_ptr<tResultFilter> m_own;
    tResultFilter* m_filter;
};

class tResultFilters {
public:
    tResultFilters();
    ~tResultFilters();
    tResultFilters(const tResultFilters&) = delete;
    tResultFilters& operator=(const tResultFilters&) = delete;

    void Assign(const tResultFilters& other);
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();
    void Changed();

    void SetExerciseMode(std::int32_t value);
    void SetShowAllAttempts(bool value);
    void SetFilterGroup(std::int32_t value);
    void SetPeriod(std::int16_t value);
    void SetCourseName(const std::string& value);
    void SetCourseType(std::int32_t value);
    void SetUserSelection(std::int32_t value);
    void SetExerciseSelected(int area, bool on);
    void SetClassID(std::int32_t id);
    void SetSingleExercise(std::int32_t n);
    void SetDateFrom(double date);
    void SetDateTo(double date);
    // The user at that index of the user store; -1 when out of range.
    void SetSingleUser(int index);

    std::int16_t GetPeriod() const { return Period; }
    bool IsExerciseSelected(int area) const;
    bool HasExerciseSelection() const;
    std::int32_t GetClassID() const { return UserSelection < 10000 ? UserSelection : 0; }
    int GetSingleUserIndex() const;
    double GetDateFrom() const;
    double GetDateTo() const;

    std::int32_t ExerciseMode = 0;
    bool BestAttemptOnly = true;
    std::int32_t SingleExercise = 0;
    double DateFrom = 0;
    double DateTo = 0;
    std::array<bool, kExerciseCount> ExerciseFlags{};
    std::int32_t FilterGroup = -1;
    double StartDate = 0;
    std::int16_t Period = 0;
    std::string CourseName;
    std::int32_t CourseType = 0;
    std::int32_t SingleUserId = -1;
    std::int32_t UserSelection = 0;
    std::function<void(tResultFilters&)> OnChange;
    bool ExtraFlag = false;
    bool SaveOnDestroy = true;

private:
    int m_updating = 0;
    bool m_inChange = false;
};
