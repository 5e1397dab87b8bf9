// libFuzzer target (built with CX_FUZZ, see fuzz.cmake); the entry and its
// seeds are in courses_fuzz.h, which coursesfuzz_test.cpp also replays.

#include "courses/tests/courses_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSeeds::WriteIfEmpty(*argc, *argv, CoursesFuzz::CourseFileSeeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return CoursesFuzz::FuzzCourseFile(data, size);
}
