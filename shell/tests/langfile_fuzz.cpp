// libFuzzer target over the language-file reader. Built with clang only (see
// fuzz.cmake); the same entry runs under CTest from langfile_test.cpp.

#include "shell/tests/langfile_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return LangFileFuzz::FuzzOne(data, size);
}
