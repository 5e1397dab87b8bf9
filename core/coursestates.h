#pragma once

// A user's position in each course (tutor) followed, the list of those
// positions with the current one, and the mode of work (course or free
// exercise). The course lookup and the user store's cloud mode sit in
// higher layers and are reached through the small interfaces below.
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/exerciseid.h"

// Value names as profiles store them ("exNone" .. "ex14MeloImit").
extern const std::array<std::string_view, kExerciseIdCount> kExerciseIdNames;

enum tExSetupType : std::uint8_t { ceCustomized = 0, ceFile = 1, ceCourse = 2 };
extern const std::array<std::string_view, 3> kExSetupTypeNames;

// The built-in courses, titles and headers of course files.
class ICourseLookup {
public:
    virtual ~ICourseLookup() = default;
    // Path of the built-in standard or jazz course for the interface language.
    virtual std::string FindStandardCourse(bool jazz) = 0;
    // Title of a course file; empty when it cannot be read.
    virtual std::string GetCourseTitle(const std::string& path) = 0;
    // Reads the header of a course file; false when it cannot be read.
    virtual bool ReadCourseHeader(const std::string& path, std::string& title) = 0;
};

// Whether the user store works with the online service's data just now.
class ICloudModeProvider {
public:
    virtual ~ICloudModeProvider() = default;
    virtual bool IsCloudSyncActive() const = 0;
};

namespace CourseStates {

// Program-wide services; none installed means no courses and local mode.
ICourseLookup* CourseLookup();
void SetCourseLookup(ICourseLookup* lookup);   // the caller keeps ownership
ICloudModeProvider* CloudModeProvider();
void SetCloudModeProvider(ICloudModeProvider* provider);
bool CloudModeActive();

// The file-name part of a path (after the last '/' or '\').
std::string FileNamePart(std::string_view path);
// A course name from the online service: a bare file name only.
bool IsSafeCloudFileName(std::string_view name);

}  // namespace CourseStates

inline constexpr int kCourseAreaCount = 15;
inline constexpr int kCourseStateBlockSize = 61;   // stored progress of one state

struct tCoursePair {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
};

class tCXCourseState {
public:
    explicit tCXCourseState(std::uint8_t kind) : Kind(kind) {}
    virtual ~tCXCourseState() = default;

    // Kinds 0,1 standard, 2,3 external, 4 class; nullptr above 4. A class
    // state takes the store's cloud mode of this moment.
    static std::unique_ptr<tCXCourseState> CreateByKind(std::uint8_t kind, std::int32_t classId);

    virtual std::string GetCourseFile() const = 0;
    virtual void SetCourseFile(const std::string& path) = 0;
    virtual void Assign(const tCXCourseState& source);

    void ClearProgress();
    // Pair of CurrentArea as first + 65536 * second.
    std::uint32_t GetCurrentPosition() const;
    void SetCurrentPosition(std::uint32_t packed);
    void SetPosition(std::uint16_t first, std::uint16_t second, bool resetArea);

    std::string GetAsText() const;
    // Parses the stored text; a text that fails leaves the pairs as they were.
    void SetAsText(std::string_view text);
    // Fills from a 61-byte block of the older record.
    void AssignFromV6Record(const std::uint8_t* block);
    std::string GetCourseTitle() const;

    std::uint8_t Kind;
    std::uint8_t CurrentArea = 0;   // may hold any byte; readers index only 0..14
    std::array<tCoursePair, kCourseAreaCount> Progress{};
};

class tCXStandardCourseState : public tCXCourseState {
public:
    using tCXCourseState::tCXCourseState;
    std::string GetCourseFile() const override;
    void SetCourseFile(const std::string&) override {}   // built-in paths are not stored
};

class tCXExternalCourseState : public tCXCourseState {
public:
    using tCXCourseState::tCXCourseState;
    std::string GetCourseFile() const override { return CourseFile; }
    // A path that differs only in letter case changes nothing.
    void SetCourseFile(const std::string& path) override;
    void Assign(const tCXCourseState& source) override;

    std::string CourseFile;
};

class tCXClassCourseState : public tCXExternalCourseState {
public:
    tCXClassCourseState(std::int32_t classId, bool cloud)
        : tCXExternalCourseState(4), ClassID(classId), Cloud(cloud) {}
    void Assign(const tCXCourseState& source) override;   // keeps Cloud

    std::int32_t ClassID;
    bool Cloud;
};

class tCXCourseStateList {
public:
    tCXCourseStateList();   // standard and jazz states, standard current
    virtual ~tCXCourseStateList() = default;

    int Count() const { return static_cast<int>(m_states.size()); }
    tCXCourseState* GetState(int index) const;
    void AddState(std::unique_ptr<tCXCourseState> state);
    // Deleting the current state makes state 0 current (none when empty).
    void DeleteState(int index);
    void RemoveState(std::uint8_t kind, std::int32_t classId);
    void RemoveClassStatesNotIn(bool cloud, const std::vector<std::int32_t>& classIds);
    virtual void Clear();

    int IndexOfState(std::uint8_t kind, std::int32_t classId) const;
    tCXCourseState* FindState(std::uint8_t kind, std::int32_t classId) const;
    int IndexOfCurrent() const;
    tCXCourseState* SelectState(std::uint8_t kind, std::int32_t classId);
    void SelectStateByIndex(int index);
    // Current, or state 0 when none is current (nullptr for an empty list).
    tCXCourseState* CurrentOrFirst() const;

    std::string GetCourseFileOf(std::uint8_t kind, std::int32_t classId) const;
    std::string GetCourseTitleOf(std::uint8_t kind, std::int32_t classId) const;
    // Non-empty path: set (creating the state); empty path: delete the state.
    void SetCourseFileOf(const std::string& path, std::uint8_t kind, std::int32_t classId);

    tCXCourseState* Current = nullptr;
    tCXCourseState* OwnChoice = nullptr;
    tCXCourseState* TeacherChosen = nullptr;

private:
    std::vector<std::unique_ptr<tCXCourseState>> m_states;
};

class tCXCurrentMode : public tCXCourseStateList {
public:
    tCXCurrentMode() = default;

    tExerciseID GetCurrentExercise() const;
    void SetCurrentExercise(tExerciseID exercise);
    void SelectCourseFile(const std::string& path, bool byTeacher);
    // File names of the courses in use, for the cloud cache upkeep.
    void ListCourseFilesInUse(std::vector<std::string>& list) const;

    std::string SetupPath;
    std::string TeacherQueuePath;
    tExSetupType SetupType = ceCustomized;
    tExerciseID FreeExercise = ex3IntvComp;
};
