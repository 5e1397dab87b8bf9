# libFuzzer target over the language-file reader (clang only). To run it:
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCX_SANITIZE=ON -DCX_FUZZ=ON
#   cmake --build build-fuzz --target langfile_fuzz
#   mkdir -p /tmp/langfile-corpus
#   build-fuzz/bin/langfile_fuzz -max_total_time=60 /tmp/langfile-corpus
# The same entry runs under CTest with any compiler (langfile_test.cpp).
option(CX_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(CX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The reader stands alone, so the target builds it directly with coverage.
    add_executable(langfile_fuzz ${CMAKE_CURRENT_LIST_DIR}/langfile_fuzz.cpp ${CMAKE_CURRENT_SOURCE_DIR}/langfile.cpp)
    target_include_directories(langfile_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(langfile_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(langfile_fuzz PRIVATE -fsanitize=fuzzer)
endif()
