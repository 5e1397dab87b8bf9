// libFuzzer target (built with CX_FUZZ, see fuzz.cmake); the entry and its
// seeds are in webreply_fuzz.h, which webprotocol_test.cpp also replays.

#include "users/tests/webreply_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSeeds::WriteIfEmpty(*argc, *argv, WebReplyFuzz::Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return WebReplyFuzz::FuzzOne(data, size);
}
