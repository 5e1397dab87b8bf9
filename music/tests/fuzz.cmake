# libFuzzer target over the song-stream reader (clang only).
# tools/fuzz.sh builds it (CX_FUZZ=ON, clang) and runs it with the other targets.
# The same entry runs under CTest with any compiler (songstream_test.cpp).
if(CX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(songstream_fuzz ${CMAKE_CURRENT_LIST_DIR}/songstream_fuzz.cpp)
    target_compile_options(songstream_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(songstream_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_libraries(songstream_fuzz PRIVATE music)
endif()
