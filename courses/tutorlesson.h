#pragma once

// One lesson of a course: an exercise setup with its name, introduction
// text, levels and question counts. Main thread.

#include <cstdint>
#include <memory>
#include <string>

class tExSetupBase;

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
    // The setup's exercise number; 0 without a setup.
    int GetExerciseType() const;
    // The name, or the setup's description when it is empty.
    std::string GetName() const;
    bool IsNameEmpty() const { return Name.empty(); }
    // The text (chord lessons add the setup's description), or the setup's
    // description when it stands in for a missing text.
    std::string GetIntroText() const;
    void SetFlag(int bit, bool on);   // bits 0..15
    bool HasFlag(int bit) const { return bit >= 0 && bit <= 15 && (Flags >> bit) & 1u; }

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
};

constexpr int kLessonFlagExamples = 0;
constexpr int kLessonFlagAdaptive = 1;
constexpr int kLessonFlagInstruction = 2;
