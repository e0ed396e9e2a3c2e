/*
 * Runs a program as a child process under a file-size limit and reads back what it said. In the
 * child, ArmSizeLimitChild or ArmChild stores the operation and registers StartDriving as a Qt
 * pre-routine. When the program's QApplication is built, StartDriving sends messages to stdout
 * with a fixed prefix, may restore SIGXFSZ's default, and queues the operation followed by an exit
 * with code 0. In the parent, RunInFolder starts a copy of the executable in the test folder and
 * collects the prefixed lines; FilesIn, CopyFolder and StrayFiles inspect the folder.
 */
#include "testing/sizelimit.h"

#include "msgbox.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace qtc::testing {
namespace {

constexpr char kMessagePrefix[] = "MESSAGE: ";
constexpr char kDefaultSignalArg[] = "--default-file-size-signal";
constexpr int kChildTimeoutMs = 60000;

// A function-local static, so the slot exists whenever ArmChild runs, whatever the order of static
// initialisation.
std::function<void()>& Operation() {
  static std::function<void()> operate;
  return operate;
}

// Runs inside the program's QApplication constructor, after its main has
// done what it does first, and before any window exists.
void StartDriving() {
  SetMessageSink([](const TMessage& m) {
    // One line per message: line breaks inside it become "|".
    QString text = m.Text;
    // "\r\n" is replaced first so that a Windows line break becomes one "|", not two.
    text.replace("\r\n", "|").replace('\n', '|');
    std::printf("%s%s\n", kMessagePrefix, text.toUtf8().constData());
    std::fflush(stdout);
  });
  // With the default action, a write past the limit kills the process; the control run uses this
  // flag.
  if (QCoreApplication::arguments().contains(kDefaultSignalArg)) std::signal(SIGXFSZ, SIG_DFL);
  // A zero-delay timer fires only once the program's event loop runs; exit(0) then ends that loop
  // after the operation.
  QTimer::singleShot(0, qApp, [] {
    if (Operation()) Operation()();
    QCoreApplication::exit(0);
  });
}

}  // namespace

bool ArmSizeLimitChild(std::function<void()> operate, long limitBytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit is lowered and the hard one is kept; a failure exits with 3 so the parent
  // sees a nonzero code.
  limit.rlim_cur = static_cast<rlim_t>(limitBytes);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    std::perror("setrlimit");
    std::exit(3);
  }
  return ArmChild(std::move(operate));
}

bool ArmChild(std::function<void()> operate) {
  Operation() = std::move(operate);
  qAddPreRoutine(StartDriving);
  return true;
}

bool LimitAddressSpace(unsigned long long headroomBytes) {
  // The first field of statm: the pages mapped now.
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return false;
  unsigned long long pages = 0;
  const bool read = std::fscanf(statm, "%llu", &pages) == 1;
  std::fclose(statm);
  if (!read) return false;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  // The limit is the pages mapped now times the page size plus the headroom: 10000 pages of 4096
  // bytes with 1000000 headroom gives 41960000.
  limit.rlim_cur = static_cast<rlim_t>(pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + headroomBytes);
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

QWidget* TopLevelNamed(const char* className) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits(className)) return w;
  return nullptr;
}

TChildRun RunInFolder(const QString& executable, const QString& folder, const QStringList& args) {
  TChildRun run;
  // The copy, not the original, is started, and it is removed again on every path after a
  // successful copy.
  const QString copy = QDir(folder).filePath(QFileInfo(executable).fileName());
  if (!QFile::copy(executable, copy)) {
    run.Errors = "cannot copy " + executable;
    return run;
  }
  QProcess child;
  child.start(copy, args);
  run.Started = child.waitForStarted();
  // A child that did not start, or ran past 60 s, is killed and reported in Errors; Started tells
  // the two apart.
  if (!run.Started || !child.waitForFinished(kChildTimeoutMs)) {
    child.kill();
    child.waitForFinished();
    run.Errors = "did not finish: " + child.errorString();
    QFile::remove(copy);
    return run;
  }
  QFile::remove(copy);
  run.Crashed = child.exitStatus() == QProcess::CrashExit;
  run.ExitCode = child.exitCode();
  run.Errors = QString::fromUtf8(child.readAllStandardError());
  for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split('\n'))
    if (line.startsWith(kMessagePrefix)) run.Messages << line.mid(int(sizeof kMessagePrefix) - 1);
  return run;
}

QStringList FilesIn(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  // Sorted so that two listings compare equal whatever order the iterator walked in.
  files.sort();
  return files;
}

bool CopyFolder(const QString& from, const QString& to) {
  bool copied = true;
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QString rel = QDir(from).relativeFilePath(it.filePath());
    // Putting copied after && still tries every entry after a failure, while the result stays
    // false once any entry fails.
    if (it.fileInfo().isDir())
      copied = QDir(to).mkpath(rel) && copied;
    else
      copied = QFile::copy(it.filePath(), QDir(to).filePath(rel)) && copied;
  }
  return copied;
}

// Paths in expected are relative to folder, as FilesIn returns them.
QStringList StrayFiles(const QString& folder, const QStringList& expected) {
  QStringList stray;
  for (const QString& file : FilesIn(folder))
    if (!expected.contains(file)) stray << file;
  return stray;
}

}  // namespace qtc::testing
