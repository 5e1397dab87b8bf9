# libFuzzer target over the song-stream reader (clang only). To run it:
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCX_SANITIZE=ON -DCX_FUZZ=ON
#   cmake --build build-fuzz --target songstream_fuzz
#   mkdir -p /tmp/songstream-corpus
#   build-fuzz/bin/songstream_fuzz -max_total_time=60 /tmp/songstream-corpus music/tests/data/songstream
# (new cases go to the first folder, so the checked-in seeds stay as they are)
# The same entry runs under CTest with any compiler (songstream_test.cpp).
option(CX_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(CX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Coverage feedback from the reader itself, not only from the entry.
    target_compile_options(music PRIVATE -fsanitize=fuzzer-no-link)
    add_executable(songstream_fuzz ${CMAKE_CURRENT_LIST_DIR}/songstream_fuzz.cpp)
    target_compile_options(songstream_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(songstream_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_libraries(songstream_fuzz PRIVATE music)
endif()
