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
# local visible to them. The undefined-behaviour checks stay in the libraries
# and the tests' support, where the code under test is: in the test bodies
# they mostly checked the test macros' own templates and doubled the
# compile time of a test file, while AddressSanitizer keeps watching every
# access a test makes.
if(CNC_SANITIZE)
  set(CNC_TEST_CODE_OPTIONS -O0)
  if(CNC_SANITIZE MATCHES "undefined")
    list(APPEND CNC_TEST_CODE_OPTIONS -fno-sanitize=undefined)
  endif()
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(CNC_TEST_CODE_OPTIONS -O1)
else()
  set(CNC_TEST_CODE_OPTIONS)
endif()

# Unity builds. Parsing the Qt, GoogleTest and standard headers is most of
# the compiler's time: a Qt window file of a few dozen lines took five seconds
# of processor time, and the controller's window files took 88 s one by one
# (with precompiled headers) but 11 s as one translation unit. So every
# target compiles its files in batches that parse the headers once
# (CMAKE_UNITY_BUILD, set from CNC_UNITY before any target exists).
# Precompiled headers paid less: their Qt Widgets image took 19 s to write
# and 4 s to load into every file.
#
# A file is unity-safe when what it defines outside a function cannot meet
# another file's: a helper two files need lives in a header once, file-local
# names differ, and no file defines a macro it does not #undef. A source
# whose header declares a Q_OBJECT class includes its moc output
# ("moc_<header>.cpp") at the end, so that it joins the file's batch instead
# of a separate compilation of the Qt headers. The build without batches
# (-DCNC_UNITY=OFF) checks that every file includes what it uses.
set(CMAKE_UNITY_BUILD ${CNC_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

# cnc_moc(<target>): the target declares Q_OBJECT classes. Only such targets
# run moc: the step costs a compiler run of its own per target, and most
# targets (the core, the GoogleTest executables) have none.
function(cnc_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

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
    list(FILTER srcs EXCLUDE REGEX "_(thread|qt|realtime)_test\\.cpp$")
  endif()
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# cnc_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...] [RUSSIAN_TOO] [BATCH_SIZE <n>]
#               [PREFIX <p>])
# A GoogleTest executable in tests/, registered with ctest as one entry per
# source file, named <p>_<stem> (PREFIX defaults to the executable's name up
# to its first underscore: cncctl_runparse_test), so that a failed entry
# names the file to open. Each entry runs the executable with a filter of
# the cases its file declares (every TEST and TEST_F, read here at configure;
# an edit of a test file configures again). One process per file, not per
# case: a process per case spent more time starting and, under the
# sanitizers, checking for leaks than the cases took. GoogleTest's own
# sharding dealt the cases out across files, so a shard named nothing to
# open. The entry <name>_every_case_has_an_entry fails when the
# executable holds a case no file's filter names (a test declared in a form
# the reading here misses). Test data paths reach the tests through
# CNC_SOURCE_DIR. The shared main (core/testing/gtestmain.cpp) takes the
# locale from the environment as a program does, and every entry runs under
# the C locale. With RUSSIAN_TOO every entry runs a second time (suffix .ru)
# under a Russian locale, whose decimal separator is a comma: for code that
# writes or reads numbers as text, which the Russian run checks under a
# comma. The main fails any run (every entry, whatever cases it runs) whose
# separator is not its claimed locale's before the tests or after them
# (core/testing/runlocale.h): a Russian locale not installed, or a test that
# left another locale behind. The Russian runs carry the label russian (see
# scripts/test.sh).
#
# The files are compiled as a unity build, as the Qt tests are: the
# GoogleTest headers are most of the cost of a test file, and a batch of
# files parses them once. A test file is unity-safe when what it defines
# outside a function cannot meet another file's: helpers, fixtures and
# constants go in a namespace named after the file (its anonymous namespace
# inside that), and it defines no macros it does not #undef.
function(cnc_add_gtest name)
  cmake_parse_arguments(T "RUSSIAN_TOO" "BATCH_SIZE;PREFIX" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  if(NOT T_BATCH_SIZE)
    set(T_BATCH_SIZE 8)
  endif()
  if(NOT T_PREFIX)
    string(REGEX REPLACE "_.*$" "" T_PREFIX ${name})
  endif()
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${CNC_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} cnc_gtest_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE CNC_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                        UNITY_BUILD ${CNC_UNITY} UNITY_BUILD_BATCH_SIZE ${T_BATCH_SIZE})

  # file stem -> the filter of its cases
  set(stems)
  set(every_case)
  foreach(src IN LISTS T_SOURCES)
    get_filename_component(path ${src} ABSOLUTE)
    get_filename_component(stem ${src} NAME_WE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} lines REGEX "^[ \t]*TEST(_F)?[ \t]*\\(")
    set(cases)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*TEST(_F)?[ \t]*\\([ \t]*([A-Za-z0-9_]+)[ \t]*,[ \t]*([A-Za-z0-9_]+)")
        list(APPEND cases "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
      endif()
    endforeach()
    if(NOT cases)
      message(FATAL_ERROR "${path} declares no TEST or TEST_F on a line of its own")
    endif()
    list(APPEND stems ${stem})
    list(JOIN cases ":" filter_${stem})
    list(APPEND every_case ${cases})
  endforeach()
  set(locales C.UTF-8)
  if(T_RUSSIAN_TOO)
    list(APPEND locales ru_RU.UTF-8)
  endif()
  foreach(stem IN LISTS stems)
    foreach(locale IN LISTS locales)
      set(entry ${T_PREFIX}_${stem})
      set(labels ${T_LABELS})
      if(locale MATCHES "^ru_")
        string(APPEND entry .ru)
        list(APPEND labels russian)
      endif()
      add_test(NAME ${entry} COMMAND ${name} --gtest_filter=${filter_${stem}})
      set_tests_properties(${entry} PROPERTIES LABELS "${labels}" TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=${locale};LANG=${locale}")
      # A test paced by the clock gets the machine to itself: ctest runs
      # more tests than cores, since most of them wait on timers.
      if("realtime" IN_LIST T_LABELS)
        set_tests_properties(${entry} PROPERTIES RUN_SERIAL TRUE)
      endif()
    endforeach()
  endforeach()

  # Lists what no entry runs: any suite in the output fails the entry.
  list(JOIN every_case ":" all)
  set(entry ${name}_every_case_has_an_entry)
  add_test(NAME ${entry} COMMAND ${name} --gtest_list_tests "--gtest_filter=-${all}")
  set_tests_properties(${entry} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 60
    FAIL_REGULAR_EXPRESSION "[A-Za-z0-9_/]+\\.\n"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8")
endfunction()

# cnc_add_qtest(<target> SOURCES ... LIBS ... [PREFIX <p>] [BATCH_SIZE <n>])
# The Qt Test files of a folder in one executable, built as a unity build:
# parsing the Qt headers is most of the cost of compiling a test file, and a
# batch of files parses them once. Each file ends with CNC_QTEST_MAIN
# (qtcommon/testing/qtestmain.h) and becomes two tests that run the
# executable with the file's stem, each in its own process, on the offscreen
# platform: once in the C locale and once under a Russian locale, where the
# decimal separator is a comma (label russian). The Russian run checks that
# the file's windows and units read and write their numbers the same under
# a comma as under a point; the shared main fails it when its separator,
# the C library's or Qt's, is not the claimed locale's before the tests or
# after them (core/testing/runlocale.h: a Russian locale not installed, or
# a test that left the C locale behind). The controller's start-up switches its numbers to the C
# locale for the rest of the process, as the program always has: there
# the Russian run checks the start-up from the user's locale and what
# a test does before it, and the window fixture puts the user's locale back
# after each test, as a new process finds it. A test is named <p>_<stem>, after its
# file.
function(cnc_add_qtest target)
  cmake_parse_arguments(T "" "PREFIX;BATCH_SIZE" "SOURCES;LIBS" ${ARGN})
  if(NOT T_BATCH_SIZE)
    set(T_BATCH_SIZE 9)
  endif()
  add_executable(${target} ${T_SOURCES})
  cnc_moc(${target})
  target_compile_options(${target} PRIVATE ${CNC_TEST_CODE_OPTIONS})
  target_link_libraries(${target} PRIVATE ${T_LIBS} qtcommon_qtestmain Qt6::Test Qt6::Widgets)
  target_compile_definitions(${target} PRIVATE CNC_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                        UNITY_BUILD ${CNC_UNITY} UNITY_BUILD_BATCH_SIZE ${T_BATCH_SIZE})
  foreach(src IN LISTS T_SOURCES)
    get_filename_component(stem ${src} NAME_WE)
    set(name ${T_PREFIX}_${stem})
    add_test(NAME ${name} COMMAND ${target} ${stem})
    add_test(NAME ${name}_ru COMMAND ${target} ${stem})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS gui
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8")
    set_tests_properties(${name}_ru PROPERTIES TIMEOUT 300 LABELS "gui;russian"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=ru_RU.UTF-8;LANG=ru_RU.UTF-8")
  endforeach()
endfunction()

# cnc_add_program(<name> [LOGIC_EXTRA <src...>] LOGIC_LIBS <link items...> WINDOW_LIBS <libs...>
#                 [TEST_LIBS <libs...>] [RUSSIAN_TOO] [EXCLUDE_TESTS <file names...>]
#                 [QT_TEST_LIBS <libs...>])
# A window program from its folder, called there. The folders are the
# libraries: logic/ is <name>_logic, the units that tests drive without a
# window (LOGIC_LIBS are link items with their scope, e.g. PUBLIC core
# PRIVATE numtext; no Qt Widgets or Qt Gui, checked at configure);
# window/ is <name>_window, the forms, which link it; testing/ is
# <name>_testing, the tests' support headers and drivers; main.cpp beside
# them is the program <name>, in bin/. Each library globs its own folder,
# so a new file joins the layer its path names. Tests sit beside their
# unit: the GoogleTest files of logic/ (<name>_tests, label <name>, less
# EXCLUDE_TESTS, which the folder declares in executables of its own) and
# the Qt Test files of both folders (<name>_qt_tests, each file's entry
# named <name>_<stem>). The folder's main.cpp is compiled
# once, into <name>_main, for the program and for
# tests/<name>_sizelimit_child, which adds testing/sizelimit_driver.cpp;
# qtcommon's Qt tests find the child through <NAME>_SIZELIMIT_CHILD.
function(cnc_add_program name)
  cmake_parse_arguments(T "RUSSIAN_TOO" ""
    "LOGIC_EXTRA;LOGIC_LIBS;WINDOW_LIBS;TEST_LIBS;EXCLUDE_TESTS;QT_TEST_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  cnc_glob_sources(logic_sources ${dir}/logic)
  add_library(${name}_logic STATIC ${logic_sources} ${T_LOGIC_EXTRA})
  target_include_directories(${name}_logic PUBLIC ${dir}/logic)
  target_link_libraries(${name}_logic ${T_LOGIC_LIBS})
  cnc_assert_no_widgets_includes(${name}_logic ${dir}/logic)

  cnc_glob_sources(window_sources ${dir}/window)
  add_library(${name}_window STATIC ${window_sources})
  cnc_moc(${name}_window)
  target_include_directories(${name}_window PUBLIC ${dir}/window)
  target_link_libraries(${name}_window PUBLIC ${name}_logic ${T_WINDOW_LIBS})

  add_library(${name}_main OBJECT ${dir}/main.cpp)
  target_link_libraries(${name}_main PUBLIC ${name}_window)
  add_executable(${name} $<TARGET_OBJECTS:${name}_main>)
  target_link_libraries(${name} PRIVATE ${name}_window)

  if(NOT CNC_BUILD_TESTS)
    return()
  endif()
  add_library(${name}_testing INTERFACE)
  target_include_directories(${name}_testing INTERFACE ${dir}/testing)
  # The program's own main under a file-size limit, driven from inside.
  add_executable(${name}_sizelimit_child $<TARGET_OBJECTS:${name}_main> ${dir}/testing/sizelimit_driver.cpp)
  target_link_libraries(${name}_sizelimit_child PRIVATE ${name}_window qtcommon_testing)
  set_target_properties(${name}_sizelimit_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

  set(russian)
  if(T_RUSSIAN_TOO)
    set(russian RUSSIAN_TOO)
  endif()
  cnc_glob_tests(tests ${dir}/logic _test)
  foreach(excluded IN LISTS T_EXCLUDE_TESTS)
    list(REMOVE_ITEM tests ${dir}/logic/${excluded})
  endforeach()
  cnc_add_gtest(${name}_tests SOURCES ${tests} LIBS ${name}_logic ${name}_testing ${T_TEST_LIBS}
                LABELS ${name} ${russian})

  file(GLOB qt_tests CONFIGURE_DEPENDS ${dir}/logic/*_qt_test.cpp ${dir}/window/*_qt_test.cpp)
  if(qt_tests)
    cnc_add_qtest(${name}_qt_tests PREFIX ${name} SOURCES ${qt_tests}
                  LIBS ${name}_window ${name}_testing ${T_QT_TEST_LIBS} qtcommon_testing)
  endif()
  # One table-driven test runs every program's child (qtcommon/sizelimit_qt_test.cpp).
  if(TARGET qtcommon_qt_tests)
    string(TOUPPER ${name} upper)
    target_compile_definitions(qtcommon_qt_tests PRIVATE
                               ${upper}_SIZELIMIT_CHILD="$<TARGET_FILE:${name}_sizelimit_child>")
    add_dependencies(qtcommon_qt_tests ${name}_sizelimit_child)
  endif()
endfunction()

# cnc_assert_no_widgets_includes(<target> <folder>): a logic library's
# files (<folder>, tests aside) include no header of Qt Widgets (the link check below sees only the
# libraries; a header reached through another include path would not show
# there). Fails the configure step naming the file and the header.
function(cnc_assert_no_widgets_includes target folder)
  if(NOT TARGET Qt6::Widgets)
    return()
  endif()
  get_target_property(dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  set(widget_headers)
  foreach(d IN LISTS dirs)
    if(IS_DIRECTORY ${d}/QtWidgets)
      file(GLOB names RELATIVE ${d}/QtWidgets ${d}/QtWidgets/*)
      list(APPEND widget_headers ${names})
    elseif(d MATCHES "/QtWidgets$" AND IS_DIRECTORY ${d})
      file(GLOB names RELATIVE ${d} ${d}/*)
      list(APPEND widget_headers ${names})
    endif()
  endforeach()
  list(APPEND widget_headers QtWidgets)
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  list(FILTER files EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  foreach(f IN LISTS files)
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
    foreach(line IN LISTS includes)
      if(line MATCHES "<(QtWidgets/)?([^>/]+)>")
        if(CMAKE_MATCH_2 IN_LIST widget_headers)
          message(FATAL_ERROR "${target} must not include Qt Widgets: ${f} includes <${CMAKE_MATCH_1}${CMAKE_MATCH_2}>")
        endif()
      endif()
    endforeach()
  endforeach()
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
