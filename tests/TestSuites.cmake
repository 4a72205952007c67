# Read by ctest before a run (through the generated TestEnvironment.cmake): one ctest test per
# gtest suite of each test program. A test program under the sanitizers takes a good part of a
# second just to load its shared libraries, so a process per test case cost more than most of
# the cases themselves; a process per suite keeps a failure's report next to its suite and
# still gives two cores enough pieces to share out.
# Each suite writes gtest's own report with every case's time to <build>/tests/results/, which
# scripts/test-times.sh reads.

function(tav_add_suites program workdir resultdir)
  get_filename_component(_name "${program}" NAME)
  if(NOT EXISTS "${program}")
    add_test("${_name}_NOT_BUILT" "${program}")
    return()
  endif()
  execute_process(COMMAND "${program}" --gtest_list_tests
    WORKING_DIRECTORY "${workdir}" OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 60)
  if(NOT _rc EQUAL 0)
    message(WARNING "${_name} --gtest_list_tests failed (${_rc}): ${_err}")
    add_test("${_name}_LIST_FAILED" "${program}" --gtest_list_tests)
    return()
  endif()
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_suites "")
  foreach(_line IN LISTS _lines)
    # Suite lines stand at the left edge and end in a dot (a typed or parameterised suite adds
    # a comment after it); the cases under them are indented.
    if(_line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
      list(APPEND _suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  foreach(_suite IN LISTS _suites)
    string(REPLACE "/" "_" _file "${_suite}")
    add_test("${_suite}" "${program}" "--gtest_filter=${_suite}.*"
      "--gtest_output=xml:${resultdir}/${_file}.xml")
    set_tests_properties("${_suite}" PROPERTIES WORKING_DIRECTORY "${workdir}")
  endforeach()
  set(TAV_SUITES ${TAV_SUITES} ${_suites} PARENT_SCOPE)
endfunction()
