# cx_add_tests(<label> <source>...)
# Builds one GoogleTest executable for a folder's tests and registers every case in
# CTest under <label>, so that `ctest -L <label>` runs that folder's tests.
# Extra libraries follow LIBS, e.g. cx_add_tests(core a_test.cpp LIBS core).
function(cx_add_tests label)
    if(NOT CX_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "NAME" "LIBS" ${ARGN})
    set(name ${label}_tests)
    if(ARG_NAME)
        set(name ${ARG_NAME})
    endif()
    string(REPLACE "/" "_" name ${name})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
    target_compile_definitions(${name} PRIVATE CX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${label}
        DISCOVERY_TIMEOUT 120
        DISCOVERY_MODE PRE_TEST)
endfunction()
