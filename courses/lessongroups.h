#pragma once

// Lesson groups (modules) and the group lists of a course, and the moves of a
// user's position along them. Lists own their groups, groups their lessons;
// moves hand lesson objects over, never copy them. Main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "courses/tutorlesson.h"
#include "courses/tutorheader.h"

class tCXCourseState;

class tLessonGroup {
public:
    tLessonGroup(std::string name, int number, std::uint8_t area);
    // An empty group with the source's number and area, named as it shows.
    static std::unique_ptr<tLessonGroup> CreateCopy(const tLessonGroup& source);

    int Count() const { return static_cast<int>(m_lessons.size()); }
    tTutorLesson* GetLesson(int index) const;
    // The stored name; else, for areas 2, 3 and 7, the first lesson's
    // selected items; else "Module n" (language text 6140).
    std::string GetName() const;
    bool UsesSelectionName() const;
    // (name or "%2.2d: name", lesson) per lesson.
    std::vector<std::pair<std::string, tTutorLesson*>> ListLessonNames(bool numbered) const;
    tTutorGroupHeaderV6 GetHeaderRecord() const;
    void SetArea(std::uint8_t area) { Area = area; }
    // The group's number and every lesson's group number.
    void SetNumber(int number);
    // Appends; returns the lesson's index, which it keeps with the group's number.
    int AddLesson(std::unique_ptr<tTutorLesson> lesson);
    // Takes lesson index out (null outside); the later lessons move up.
    std::unique_ptr<tTutorLesson> ExtractLesson(int index);
    // Inserts at index (appends beyond the end); the lesson takes the
    // group's number. Returns the index it got.
    int InsertLesson(int index, std::unique_ptr<tTutorLesson> lesson);
    // Empties the group, handing its lessons over in order.
    std::vector<std::unique_ptr<tTutorLesson>> TakeLessons();
    // A copy for another area (0: the source's), with a copy of each lesson.
    std::unique_ptr<tLessonGroup> CloneForArea(std::uint8_t area) const;

    std::string Name;        // empty: the default name shows
    std::int32_t Number;     // index in its group list
    std::uint8_t Area;       // 0 lesson plan, 1..14 one exercise area

private:
    std::vector<std::unique_ptr<tTutorLesson>> m_lessons;
};

class tTutorGroupList {
public:
    int Count() const { return static_cast<int>(m_groups.size()); }
    tLessonGroup* GetGroup(int index) const;
    tLessonGroup& Add(std::unique_ptr<tLessonGroup> group);
    // Takes group index out (null outside) and inserts one at index
    // (appending beyond the end); neither renumbers.
    std::unique_ptr<tLessonGroup> Extract(int index);
    tLessonGroup& Insert(int index, std::unique_ptr<tLessonGroup> group);
    // Into the group its group number names; otherwise not added and lesson
    // stays with the caller. True when added.
    bool AddLesson(std::unique_ptr<tTutorLesson>& lesson);
    // ("n: name", group) per group, skipping empty ones when asked (their
    // numbers stay out of the sequence).
    std::vector<std::pair<std::string, tLessonGroup*>> ListGroupNames(bool onlyNonEmpty) const;
    // The non-empty groups among 0..index, minus one.
    int CountNonEmptyBefore(int index) const;
    bool IsEmpty() const;
    // Moves other's groups to the end (other ends empty), then renumbers.
    void TakeGroupsFrom(tTutorGroupList& other);
    void Renumber();
    void Clear() { m_groups.clear(); }

private:
    std::vector<std::unique_ptr<tLessonGroup>> m_groups;
};

// A user's position in one group list: the pair of the state's current area,
// group in the low half, lesson in the high half. A stored group beyond the
// list never reads outside it.
namespace CourseNavigation {

// (group, lesson) of the area's pair; an empty or missing group becomes the
// first group with a lesson (stored back), -1 when there is none; a lesson
// beyond its group reads as 0 (not stored).
void ResolveLessonPosition(const tTutorGroupList& list, tCXCourseState& state, int area, int& group, int& lesson);
// The next lesson, or the first of the next group (empty groups not
// skipped). False (no change) at the last lesson of the last group or for a
// group beyond the list.
bool NextLessonPosition(const tTutorGroupList& list, int& group, int& lesson);
// The user's next lesson, stepping over empty modules; false (no change)
// when no later module holds a lesson or the stored group is beyond the list.
bool AdvanceUserLesson(const tTutorGroupList& list, tCXCourseState& state);
// Back by -target lessons (target < 0) or to lesson target; before the first
// lesson to the previous group's first (false in group 0); a target beyond
// the group keeps the position (true).
bool MoveUserLessonBack(const tTutorGroupList& list, tCXCourseState& state, int target);
// The lesson at the resolved position of the area; null for an area without lessons.
tTutorLesson* GetCurrentLesson(const tTutorGroupList& list, tCXCourseState& state, int area);

}  // namespace CourseNavigation
