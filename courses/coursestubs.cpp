#include "courses/coursestubs.h"

#include "core/setups/exsetups.h"

bool tCourseTitleCache::FindTitle(const std::string& fileName, std::string& title) const
{
    (void)fileName;
    (void)title;
    return false;
}

tTutorLesson::tTutorLesson() = default;

tTutorLesson::~tTutorLesson() = default;
