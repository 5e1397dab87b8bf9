#pragma once

// The course objects the exercise engine reads: one lesson of a course and
// the open course. Course files are not read yet, so a lesson is only what
// its fields say. Main thread.

#include <cstdint>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "courses/titlecache.h"
#include "courses/tutorheader.h"

class tExSetupBase;
class tStreamSongDatabase;
class tToneDataV6;

// One lesson of a course: an exercise setup with its name, introduction
// text, levels and question counts.
class tTutorLesson {
public:
    tTutorLesson();
    // A lesson of the area (1..14; no setup for 0) in group groupNumber.
    tTutorLesson(int area, int groupNumber);
    ~tTutorLesson();
    tTutorLesson(const tTutorLesson&) = delete;
    tTutorLesson& operator=(const tTutorLesson&) = delete;

    // Every value and the setup's contents; the index in group stays.
    void Assign(const tTutorLesson& source);
    int GetExerciseType() const;
    // The name, or the setup's description when it is empty.
    std::string GetName() const;
    bool IsNameEmpty() const { return Name.empty(); }
    // The text (chord lessons add the setup's description), or the setup's
    // description when it stands in for a missing text.
    std::string GetIntroText() const;
    void SetFlag(int bit, bool on);   // bits 0..15

    std::string IntroText;
    std::int16_t GroupNumber = 0;      // index of its group in the group list
    std::int32_t IndexInGroup = 0;
    std::uint8_t HighScorePoints = 0;
    std::int16_t GotoLesson = -1;      // lesson of the group to go back to; -1 the previous one

    std::uint8_t PassScore = 0;        // the upgrade level, percent
    std::uint8_t GradingScale = 0;     // the downgrade level: below it the lesson is failed
    std::int16_t RequiredCount = 0;    // questions; 0 or below: no requirement
    std::int16_t ExtraCount = 0;       // supplemental questions allowed below the pass score
    std::uint16_t Flags = 0;           // bit 0 examples, bit 1 adaptive questions, bit 2 instruction
    std::unique_ptr<tExSetupBase> Setup;
    std::string Name;
    std::uint8_t Exercise = 0;         // 1..14
};

// The open course as the exercise engine reads it: header, grouping and
// lesson groups. LoadFromFile reads a course file (or, in tests, takes the
// course a test prepared for its file name).
struct tTutorGroup {
    std::string Name;
    std::uint8_t Area = 0;             // the exercise of the group (grouping 1)
    std::vector<std::unique_ptr<tTutorLesson>> Lessons;
};

class tFileTutor {
public:
    tFileTutor();
    ~tFileTutor();
    tFileTutor(const tFileTutor&) = delete;
    tFileTutor& operator=(const tFileTutor&) = delete;

    bool LoadFromFile(const std::string& fileName);
    void Clear();
    bool IsEmpty() const;
    // Grouping 1: whether the groups of that area hold a lesson.
    bool AreaHasLessons(int area) const;
    void SetCurrentArea(int area) { CurrentArea = area; }
    // The user's lesson for the area (its group's first lesson at Position), or null.
    tTutorLesson* GetCurrentLesson(int area);
    // False when the area has no lesson at the position.
    bool ResolveLessonPosition(int area, int& group, int& lesson) const;

    tTutorHeaderV6 Header;
    std::uint8_t Grouping = 1;         // 1 by exercise area, 2 as a lesson plan
    std::vector<tTutorGroup> Groups;
    std::string FileName;
    bool HasOwnDefinitions = false;
    // The course's own chord and scale definitions (not owned).
    const tToneDataV6* Definitions = nullptr;
    int CurrentArea = 0;
    // Per area: (group index, lesson index) of the user's position.
    std::array<std::pair<int, int>, 15> Position{};
    // The file name LoadFromFile accepts and the course it then holds.
    std::string PreparedFile;
    std::function<void(tFileTutor&)> Prepare;

private:
    // What a read course file brought along: its definitions (Definitions
    // points here) and the song database its lessons' references point into.
    std::unique_ptr<tToneDataV6> m_ownDefinitions;
    std::unique_ptr<tStreamSongDatabase> m_songs;
};

// The program's one course object.
tFileTutor& Tutor();

namespace TutorAxs {
// The standard course of the program language; empty when there is none.
std::string FindStandardCourse(const std::string& language);
// Tests set what FindStandardCourse returns.
void SetStandardCourse(const std::string& path);
}  // namespace TutorAxs

// The lesson introduction and the end-of-lesson window: scripted answers
// until they are built (defaults True and False).
namespace TutorDialogs {
bool ShowIntro();
bool ShowEndOfLesson(int averageScore, int exercise);
void SetIntroAnswer(std::function<bool()> answer);
void SetEndOfLessonAnswer(std::function<bool()> answer);
// The course editor asked to close.
bool CloseCourseEditor();
void SetCloseCourseEditorAnswer(bool answer);
}  // namespace TutorDialogs
