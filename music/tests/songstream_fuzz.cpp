// libFuzzer target over the song-stream reader. Built with clang only (see
// fuzz.cmake); the same entry runs under CTest from songstream_test.cpp.

#include "music/tests/songstream_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return SongStreamFuzz::FuzzOne(data, size);
}
