# libFuzzer targets over the readers of outside files (clang only): the course
# file, the course text, MusicXML and .mxl, song database open and import.
# tools/fuzz.sh builds and runs them; the entries replay under CTest with any
# compiler (coursesfuzz_test.cpp).
if(CX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    foreach(target coursefile coursetext musicxml songdb)
        add_executable(${target}_fuzz ${CMAKE_CURRENT_LIST_DIR}/${target}_fuzz.cpp)
        target_compile_options(${target}_fuzz PRIVATE -fsanitize=fuzzer)
        target_link_options(${target}_fuzz PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${target}_fuzz PRIVATE courses)
    endforeach()
endif()
