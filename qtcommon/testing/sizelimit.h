// Running a whole program under a file-size limit (ulimit -f), for the
// tests that a program's own start makes a write beyond the limit fail with
// a message instead of killing the process.
//
// The child side is linked, together with the program's own main.cpp, into
// a test executable: before main runs it lowers the limit; once the
// program's window is up it runs the test's operation (press Generate, add
// a row) and quits. Message boxes become lines on stdout. It never touches
// SIGXFSZ itself, so the test passes only if the program's start ignores it;
// given "--default-file-size-signal" it restores the default action after
// the program's start, to show that the operation does run into the limit.
//
// The parent side copies that executable into a scratch folder, where the
// program finds its folders beside itself, runs it and collects how it
// ended and what it said.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qtc::testing {

// A write beyond this many bytes fails: less than any file the programs save
// but the controller's one-column tables, whose driver gives a smaller limit.
inline constexpr long kChildFileSizeLimitBytes = 64;

// Child side. Call from a namespace-scope initializer of the driver, e.g.
//   const bool kArmed = qtc::testing::ArmSizeLimitChild([] { ... });
// `operate` runs in the event loop once the program has shown its window.
bool ArmSizeLimitChild(std::function<void()> operate, long limitBytes = kChildFileSizeLimitBytes);

// Child side, the same driving with no file-size limit: for a child that
// lowers another limit itself once the program is up (LimitAddressSpace).
bool ArmChild(std::function<void()> operate);

// Child side: from now on the process may map only `headroomBytes` more
// than it has mapped; a larger allocation fails as when the memory is not
// there. False when the limit could not be set.
bool LimitAddressSpace(unsigned long long headroomBytes);

// Child side: the program's one top-level window of type T, or nullptr.
QWidget* TopLevelNamed(const char* className);
template <class T>
T* TopLevel() {
  return static_cast<T*>(TopLevelNamed(T::staticMetaObject.className()));
}

// Parent side.
struct TChildRun {
  bool Started = false;
  bool Crashed = false;  // ended by a signal (SIGXFSZ kills by default)
  int ExitCode = -1;
  QStringList Messages;  // every message box the program showed, in order
  QString Errors;        // its stderr
};

// Copies `executable` into `folder` and runs it from there with `args`.
TChildRun RunInFolder(const QString& executable, const QString& folder, const QStringList& args = {});

// The files in `folder` and below, as paths relative to it.
QStringList FilesIn(const QString& folder);

// Copies everything below `from` into the existing folder `to`; false when
// anything could not be copied.
bool CopyFolder(const QString& from, const QString& to);

// The files left in `folder` and below that are not in `expected` (paths
// relative to `folder`): temporary files of a failed save would be here.
QStringList StrayFiles(const QString& folder, const QStringList& expected);

}  // namespace qtc::testing
