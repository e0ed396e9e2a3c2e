# Project-wide compile settings and the helpers every folder uses to declare
# its libraries, tests and benchmarks the same way.

add_compile_options(-Wall -Wextra -Wpedantic)
if(CNC_WERROR)
  add_compile_options(-Werror)
endif()
# GCC 12 reports -Wrestrict on plain std::string concatenation after inlining
# (a known false positive of that release), which -Werror would turn into a
# build failure on Debian 12's compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()

if(CNC_SANITIZE)
  add_compile_options(-fsanitize=${CNC_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${CNC_SANITIZE})
endif()

# The tests' own code (their bodies, tables and Qt Test slots) is compiled
# with little optimisation: what they check is the libraries, which keep the
# build's level. Optimising and instrumenting thousands of test macros took
# more of the build than the code they test, and a test body is never hot.
# Under the sanitizers that is no optimisation at all, which also keeps every
# local visible to them.
if(CNC_SANITIZE)
  set(CNC_TEST_CODE_OPTIONS -O0)
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(CNC_TEST_CODE_OPTIONS -O1)
else()
  set(CNC_TEST_CODE_OPTIONS)
endif()

# cnc_glob_sources(<var> <dir>): the library sources of a folder, i.e. every
# .cpp that is not a test, a thread test or a fuzz target.
function(cnc_glob_sources var dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# cnc_glob_tests(<var> <dir> <suffix>): e.g. suffix "_test" or "_thread_test".
function(cnc_glob_tests var dir suffix)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*${suffix}.cpp)
  if(suffix STREQUAL "_test")
    list(FILTER srcs EXCLUDE REGEX "_(thread|qt)_test\\.cpp$")
  endif()
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# cnc_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...] [RUSSIAN_TOO] [BATCH_SIZE <n>])
# A GoogleTest executable in tests/, registered with ctest as shards of its
# cases, one shard per source file (GoogleTest deals the cases out, so each
# runs in exactly one shard). A process per case spent more time starting
# and, under the sanitizers, checking for leaks than the cases took; shards
# keep the runs parallel. Test data paths reach the tests through
# CNC_SOURCE_DIR. The shared main (core/testing/gtestmain.cpp) takes the
# locale from the environment as a program does, and every shard runs under
# the C locale. With RUSSIAN_TOO every shard runs a second time (suffix .ru)
# under a Russian locale, whose decimal separator is a comma, and the
# executable gets a test that fails when a run's separator is not the one
# its locale claims: for code that writes or reads numbers as text.
#
# The files are compiled as a unity build, as the Qt tests are: the
# GoogleTest headers are most of the cost of a test file, and a batch of
# files parses them once. A test file is unity-safe when what it defines
# outside a function cannot meet another file's: helpers, fixtures and
# constants go in a namespace named after the file (its anonymous namespace
# inside that), and it defines no macros it does not #undef.
function(cnc_add_gtest name)
  cmake_parse_arguments(T "RUSSIAN_TOO" "BATCH_SIZE" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  if(NOT T_BATCH_SIZE)
    set(T_BATCH_SIZE 8)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${CNC_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} cnc_gtest_main GTest::gtest GTest::gmock)
  if(T_RUSSIAN_TOO)
    target_link_libraries(${name} PRIVATE cnc_runlocale_check)
  endif()
  target_compile_definitions(${name} PRIVATE CNC_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${T_BATCH_SIZE})
  list(LENGTH T_SOURCES shards)
  math(EXPR last "${shards} - 1")
  set(locales C.UTF-8)
  if(T_RUSSIAN_TOO)
    list(APPEND locales ru_RU.UTF-8)
  endif()
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    foreach(locale IN LISTS locales)
      set(shard ${name}_${number}of${shards})
      if(locale MATCHES "^ru_")
        string(APPEND shard .ru)
      endif()
      add_test(NAME ${shard} COMMAND ${name})
      set_tests_properties(${shard} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 300
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};QT_QPA_PLATFORM=offscreen;LC_ALL=${locale};LANG=${locale}")
    endforeach()
  endforeach()
endfunction()

# cnc_add_qtest(<target> SOURCES ... LIBS ... [PREFIX <p>] [TEST_NAMES <stem>=<name> ...]
#               [BATCH_SIZE <n>])
# The Qt Test files of a folder in one executable, built as a unity build:
# parsing the Qt headers is most of the cost of compiling a test file, and a
# batch of files parses them once. Each file ends with CNC_QTEST_MAIN
# (qtcommon/testing/qtestmain.h) and becomes two tests that run the
# executable with the file's stem, each in its own process, on the offscreen
# platform: once in the C locale and once under a Russian locale, where the
# decimal separator is a comma. A test is named <p>_<stem> unless TEST_NAMES
# gives its name.
function(cnc_add_qtest target)
  cmake_parse_arguments(T "" "PREFIX;BATCH_SIZE" "SOURCES;LIBS;TEST_NAMES" ${ARGN})
  if(NOT T_BATCH_SIZE)
    set(T_BATCH_SIZE 9)
  endif()
  add_executable(${target} ${T_SOURCES})
  target_compile_options(${target} PRIVATE ${CNC_TEST_CODE_OPTIONS})
  target_link_libraries(${target} PRIVATE ${T_LIBS} qtcommon_qtestmain Qt6::Test Qt6::Widgets)
  target_compile_definitions(${target} PRIVATE CNC_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${T_BATCH_SIZE})
  foreach(src IN LISTS T_SOURCES)
    get_filename_component(stem ${src} NAME_WE)
    set(name ${T_PREFIX}_${stem})
    foreach(pair IN LISTS T_TEST_NAMES)
      if(pair MATCHES "^${stem}=(.+)$")
        set(name ${CMAKE_MATCH_1})
      endif()
    endforeach()
    add_test(NAME ${name} COMMAND ${target} ${stem})
    add_test(NAME ${name}_ru COMMAND ${target} ${stem})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS gui
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8")
    set_tests_properties(${name}_ru PROPERTIES TIMEOUT 300 LABELS gui
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=ru_RU.UTF-8;LANG=ru_RU.UTF-8")
  endforeach()
endfunction()

# cnc_add_program(<name> LOGIC <src...> LOGIC_LIBS <link items...>
#                 WINDOW <src...> WINDOW_LIBS <libs...>
#                 [TESTS <src...> [TEST_LIBS <libs...>] [RUSSIAN_TOO]]
#                 [QT_TESTS <src...> [QT_TEST_LIBS <libs...>] [QT_TEST_NAMES <stem>=<name>...]])
# A window program from its folder, called there. <name>_logic holds the
# units that tests drive without a window (LOGIC_LIBS are link items with
# their scope, e.g. PUBLIC core PRIVATE numtext); <name>_window the forms,
# which link it; the program <name> lands in bin/. The folder's main.cpp is
# compiled once, into <name>_main, for the program and for
# tests/<name>_sizelimit_child, which adds testing/sizelimit_driver.cpp.
# With the tests: <name>_tests (cnc_add_gtest over <name>_logic, label
# <name>) and <name>_qt_tests (cnc_add_qtest over <name>_window, named
# <name>_<stem> unless QT_TEST_NAMES says otherwise); qtcommon's Qt tests
# find the child through <NAME>_SIZELIMIT_CHILD.
function(cnc_add_program name)
  cmake_parse_arguments(T "RUSSIAN_TOO" ""
    "LOGIC;LOGIC_LIBS;WINDOW;WINDOW_LIBS;TESTS;TEST_LIBS;QT_TESTS;QT_TEST_LIBS;QT_TEST_NAMES" ${ARGN})
  add_library(${name}_logic STATIC ${T_LOGIC})
  target_include_directories(${name}_logic PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_logic ${T_LOGIC_LIBS})

  add_library(${name}_window STATIC ${T_WINDOW})
  target_link_libraries(${name}_window PUBLIC ${name}_logic ${T_WINDOW_LIBS})

  add_library(${name}_main OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name}_main PUBLIC ${name}_window)
  add_executable(${name} $<TARGET_OBJECTS:${name}_main>)
  target_link_libraries(${name} PRIVATE ${name}_window)

  if(NOT CNC_BUILD_TESTS)
    return()
  endif()
  # The program's own main under a file-size limit, driven from inside.
  add_executable(${name}_sizelimit_child $<TARGET_OBJECTS:${name}_main>
                 ${CMAKE_CURRENT_SOURCE_DIR}/testing/sizelimit_driver.cpp)
  target_link_libraries(${name}_sizelimit_child PRIVATE ${name}_window qtcommon_testing)
  set_target_properties(${name}_sizelimit_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

  set(russian)
  if(T_RUSSIAN_TOO)
    set(russian RUSSIAN_TOO)
  endif()
  cnc_add_gtest(${name}_tests SOURCES ${T_TESTS} LIBS ${name}_logic ${T_TEST_LIBS} LABELS ${name} ${russian})

  if(T_QT_TESTS)
    cnc_add_qtest(${name}_qt_tests PREFIX ${name} SOURCES ${T_QT_TESTS} TEST_NAMES ${T_QT_TEST_NAMES}
                  LIBS ${name}_window ${T_QT_TEST_LIBS} qtcommon_testing)
  endif()
  # One table-driven test runs every program's child (qtcommon/sizelimit_qt_test.cpp).
  if(TARGET qtcommon_qt_tests)
    string(TOUPPER ${name} upper)
    target_compile_definitions(qtcommon_qt_tests PRIVATE
                               ${upper}_SIZELIMIT_CHILD="$<TARGET_FILE:${name}_sizelimit_child>")
    add_dependencies(qtcommon_qt_tests ${name}_sizelimit_child)
  endif()
endfunction()

# cnc_add_bench(<name> SOURCES ... LIBS ...): a Google Benchmark executable in bench/.
function(cnc_add_bench name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# The machine core must stay free of Qt: fail the configure step if any Qt
# library reaches its link interface.
function(cnc_assert_no_qt target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs ilibs)
    if(lib MATCHES "Qt")
      message(FATAL_ERROR "${target} must not link Qt (found ${lib})")
    endif()
  endforeach()
endfunction()

# A program's logic library must stay free of the window toolkit: fail the
# configure step if Qt Widgets or Qt Gui reaches it anywhere along its link
# dependencies (Qt Core is allowed). Call it once every target is defined.
function(cnc_assert_no_qt_widgets target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue lib)
    if(lib IN_LIST seen OR lib MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib MATCHES "^Qt[0-9]*::(Widgets|Gui)$")
      message(FATAL_ERROR "${target} must not link Qt Widgets or Qt Gui (found ${lib})")
    endif()
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(imported ${lib} IMPORTED)
    set(deps)
    if(NOT imported)
      get_target_property(deps ${lib} LINK_LIBRARIES)
    endif()
    get_target_property(ideps ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS deps ideps)
      if(dep AND NOT dep MATCHES "-NOTFOUND$")
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
endfunction()
