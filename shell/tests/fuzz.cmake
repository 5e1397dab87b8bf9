# libFuzzer target over the language-file reader (clang only).
# tools/fuzz.sh builds it (CX_FUZZ=ON, clang) and runs it with the other targets.
# The same entry runs under CTest with any compiler (langfile_test.cpp).
if(CX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The reader stands alone, so the target builds it directly with coverage.
    add_executable(langfile_fuzz ${CMAKE_CURRENT_LIST_DIR}/langfile_fuzz.cpp ${CMAKE_CURRENT_SOURCE_DIR}/langfile.cpp)
    target_include_directories(langfile_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(langfile_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(langfile_fuzz PRIVATE -fsanitize=fuzzer)
endif()
