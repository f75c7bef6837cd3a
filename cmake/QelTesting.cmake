# qel_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One QTest binary registered with ctest. Every test runs offscreen; the test
# main (QEL_TEST_MAIN) gives each run its own temporary HOME and XDG_CONFIG_HOME.
function(qel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE qel_testsupport Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1"
    TIMEOUT 300)
endfunction()
