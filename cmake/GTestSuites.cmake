# Registers one CTest test per GoogleTest suite of an executable, at the time ctest runs
# (so that a rebuilt executable's new suites need no new configure).
# Each suite runs in one process: a test executable under the sanitizers costs far more
# to start and end than most of its cases take, so one process per case would spend most
# of a run in start-up and leak checks. Every case still runs; a suite fails if one of
# its cases fails, and its output names the case. A test that hangs fails after ten
# minutes (the longest takes seconds), not after CTest's default 25.
#
# Called from the ctest include file that cx_add_tests generates, with
#   CX_EXE     the test executable
#   CX_LABEL   the CTest label
#   CX_WORKDIR the working directory of the tests
#   CX_OUT     the file to write the add_test() lines into
#   CX_LISTER  the ctest include file that sets these
#   CX_PER_CASE one test per case instead: for executables whose cases each run the whole
#              program, where a case costs far more than a process and one run must not
#              see what the run before it left in the process

if(NOT EXISTS "${CX_EXE}")
    file(WRITE "${CX_OUT}" "add_test(\"${CX_LABEL}_NOT_BUILT\" \"${CX_EXE}\")\n")
    return()
endif()
# Only list again when the executable, or the way of listing, is newer than the list.
if(EXISTS "${CX_OUT}" AND "${CX_OUT}" IS_NEWER_THAN "${CX_EXE}" AND "${CX_OUT}" IS_NEWER_THAN "${CX_LISTER}"
   AND "${CX_OUT}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
    return()
endif()

execute_process(COMMAND "${CX_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${CX_WORKDIR}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result
    TIMEOUT 120)
if(NOT result EQUAL 0)
    # A listing that fails becomes one test that fails, so the run shows it.
    file(WRITE "${CX_OUT}" "add_test(\"${CX_LABEL}_LISTING_FAILED\" \"${CX_EXE}\" --gtest_list_tests)\n")
    return()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(suite "")
foreach(line IN LISTS lines)
    # Suite lines start in the first column and end with a dot (before any "# TypeParam" note);
    # case lines are indented (before any "# GetParam()" note).
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(suite MATCHES "^DISABLED_")
            set(suite "")
            continue()
        endif()
        if(CX_PER_CASE)
            continue()
        endif()
        set(name "${suite}")
        set(filter "${suite}.*")
    elseif(CX_PER_CASE AND suite AND line MATCHES "^  ([^ #]+)")
        set(case "${CMAKE_MATCH_1}")
        if(case MATCHES "^DISABLED_")
            continue()
        endif()
        set(name "${suite}.${case}")
        set(filter "${name}")
    else()
        continue()
    endif()
    string(APPEND content
            "add_test(\"${name}\" \"${CX_EXE}\" \"--gtest_filter=${filter}\")\n"
            "set_tests_properties(\"${name}\" PROPERTIES LABELS \"${CX_LABEL}\" "
            "WORKING_DIRECTORY \"${CX_WORKDIR}\" TIMEOUT 600)\n")
endforeach()
file(WRITE "${CX_OUT}" "${content}")
