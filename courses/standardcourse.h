#pragma once

// The built-in courses: found in the shared Common folder, or copied there
// from the language folder, by interface language; and the course services
// the user store asks for (ICourseLookup). Main thread.

#include <cstdint>
#include <functional>
#include <string>

#include "core/coursestates.h"

class tCourseTitleCache;

namespace TutorAxs {

constexpr std::uint8_t kJazzCourse = 1;

// path := "$$COMMON$$/" + "Jzztut_" (kind 1) or "Stdtut_" + language +
// ".tut", trying the language, its part before "_", any course of that kind
// in Common, then English_US and any course of the language folder (copied
// to Common). False when nothing is found or a copy is refused; a file-system
// error on the way also shows "Error finding a valid tutor".
bool FindStandardCourse(std::string& path, std::uint8_t kind, const std::string& language);

}  // namespace TutorAxs

// ICourseLookup over the course files: built-in courses for the language the
// getter gives, titles through the cache (when there is one), headers read
// from the files.
class tCourseLookup final : public ICourseLookup {
public:
    tCourseLookup(std::function<std::string()> language, tCourseTitleCache* titles)
        : m_language(std::move(language)), m_titles(titles) {}

    std::string FindStandardCourse(bool jazz) override;
    std::string GetCourseTitle(const std::string& path) override;
    bool ReadCourseHeader(const std::string& path, std::string& title) override;

private:
    std::function<std::string()> m_language;
    tCourseTitleCache* m_titles;   // not owned; may be null
};
