# libFuzzer target over the online service's reply parser (clang only). The
# parser needs only the core library, so the target builds it directly and
# the fuzz build never compiles the rest of this folder. tools/fuzz.sh builds
# and runs it.
if(CX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(webreply_fuzz ${CMAKE_CURRENT_LIST_DIR}/webreply_fuzz.cpp ${CMAKE_CURRENT_SOURCE_DIR}/webprotocol.cpp)
    target_compile_options(webreply_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(webreply_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_libraries(webreply_fuzz PRIVATE core)
endif()
