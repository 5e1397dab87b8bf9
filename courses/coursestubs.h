#pragma once

// The course objects the exercise engine reads: the cache of course titles
// and one lesson of a course. Courses are not read yet, so the cache knows
// no title and a lesson is only what its fields say. Main thread.

#include <cstdint>
#include <memory>
#include <string>

class tExSetupBase;

// (course file name, title) pairs, owned by the kernel.
class tCourseTitleCache {
public:
    tCourseTitleCache() = default;
    virtual ~tCourseTitleCache() = default;
    tCourseTitleCache(const tCourseTitleCache&) = delete;
    tCourseTitleCache& operator=(const tCourseTitleCache&) = delete;

    // False (title untouched) when the file is not cached.
    virtual bool FindTitle(const std::string& fileName, std::string& title) const;
};

// One lesson of a course, as the exercises read it.
class tTutorLesson {
public:
    tTutorLesson();
    ~tTutorLesson();
    tTutorLesson(const tTutorLesson&) = delete;
    tTutorLesson& operator=(const tTutorLesson&) = delete;

    std::uint8_t PassScore = 0;        // percent
    std::uint8_t GradingScale = 0;     // pass mark of the grade texts
    std::int16_t RequiredCount = 0;    // questions; 0 or below: no requirement
    std::int16_t ExtraCount = 0;       // further questions allowed below the pass score
    std::uint16_t Flags = 0;           // bit 1: the exercise asks the lesson's items
    std::unique_ptr<tExSetupBase> Setup;
};
