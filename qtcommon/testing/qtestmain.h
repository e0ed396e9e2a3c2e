// One executable for all the Qt Test files of a folder, so that the Qt
// headers are parsed once per batch of files instead of once per file.
//
// Each test file ends with CNC_QTEST_MAIN(Class) where it used to end with
// QTEST_MAIN(Class): that registers the class under the stem of the file's
// name ("mainwindow_refs_qt_test"). The shared main takes that stem as its first
// argument, sets up the application as QTEST_MAIN does for a widgets test
// and runs the class with the remaining arguments, so "-v2" or a test
// function's name still work:
//   cncctl_qt_tests mainwindow_refs_qt_test -v2 gotoWorkZeroJogsToXY0
// Without an argument, or with an unknown stem, it lists the stems and fails.
#pragma once

#include <QObject>
#include <QtTest/qtest.h>

#include <functional>
#include <memory>

namespace qtc::testing {

struct TQtestEntry {
  const char* File;                          // __FILE__ of the test file
  std::function<void()> InitMain;            // the class's static initMain(), if any
  std::function<std::unique_ptr<QObject>()> Make;
};

// Called from static initialisers, before main.
bool RegisterQtest(TQtestEntry entry);

}  // namespace qtc::testing

#define CNC_QTEST_CONCAT_(a, b) a##b
#define CNC_QTEST_CONCAT(a, b) CNC_QTEST_CONCAT_(a, b)

// A file's counter keeps the flag's name apart from other files' in one
// unity translation unit.
#define CNC_QTEST_MAIN(TestObject)                                                          \
  [[maybe_unused]] static const bool CNC_QTEST_CONCAT(cncQtestRegistered, __COUNTER__) =    \
      ::qtc::testing::RegisterQtest(                                                        \
          {__FILE__, [] { QTest::Internal::callInitMain<TestObject>(); },                   \
           []() -> std::unique_ptr<QObject> { return std::make_unique<TestObject>(); }})
