#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QByteArray>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "qtestmain.h"

namespace savefile_qt_test {

class SaveFileTest : public QObject {
  Q_OBJECT
 private slots:
  void replacesTheOldFileWhole();
  void failureLeavesTheOldFileAndNoLitter();
  void writeCutShortLeavesTheOldFileWhole();
  void unwritableFolderLeavesTheOldFileAndNoLitter();
};

namespace {
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}  // namespace

void SaveFileTest::replacesTheOldFileWhole() {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.nc");
  QVERIFY(!qtc::SaveFileAtomically(path, "a much longer first version\n"));
  QVERIFY(!qtc::SaveFileAtomically(path, "short\n"));
  QCOMPARE(ReadAll(path), QByteArray("short\n"));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.nc"});
}

// A folder standing where the file should go cannot be replaced; running as
// root, a read-only folder would not stop the write, this does.
void SaveFileTest::failureLeavesTheOldFileAndNoLitter() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir("taken"));
  const auto error = qtc::SaveFileAtomically(dir.filePath("taken"), "data");
  QVERIFY(error.has_value());
  QVERIFY(!error->isEmpty());
  QVERIFY(QFileInfo(dir.filePath("taken")).isDir());
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});

  const auto missing = qtc::SaveFileAtomically(dir.filePath("no/such/folder/x.nc"), "data");
  QVERIFY(missing.has_value());
}

// The disk fills up halfway through the new text: a file-size limit makes
// the write fail as a full disk would, even for root.
void SaveFileTest::writeCutShortLeavesTheOldFileWhole() {
  QTemporaryDir dir;
  const QString path = dir.filePath("snake.nc");
  const QByteArray old = "G0 X0 Y0\nM2\n";
  QVERIFY(!qtc::SaveFileAtomically(path, old));

  constexpr rlim_t kLimitBytes = 4096;
  rlimit saved{};
  QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = kLimitBytes;
  // Past the limit write() fails with EFBIG instead of killing the process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const auto error = qtc::SaveFileAtomically(path, QByteArray(4 * kLimitBytes, 'G'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  QVERIFY(error.has_value());
  QVERIFY(!error->isEmpty());
  QCOMPARE(ReadAll(path), old);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"snake.nc"});
}

// Root writes anywhere, so the save runs in a child that takes the id of
// nobody first; the folder has no write right for anyone.
void SaveFileTest::unwritableFolderLeavesTheOldFileAndNoLitter() {
  QTemporaryDir dir;
  const QString path = dir.filePath("HelpR.txt");
  const QByteArray old = "help\n";
  QVERIFY(!qtc::SaveFileAtomically(path, old));
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                  QFileDevice::WriteOther);
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
  const pid_t pid = fork();
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    _exit(qtc::SaveFileAtomically(path, "new text\n").has_value() ? 1 : 0);
  }
  int status = 0;
  QCOMPARE(waitpid(pid, &status, 0), pid);
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QVERIFY(WIFEXITED(status));
  QCOMPARE(WEXITSTATUS(status), 1);
  QCOMPARE(ReadAll(path), old);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"HelpR.txt"});
}

}  // namespace savefile_qt_test

CNC_QTEST_MAIN(savefile_qt_test::SaveFileTest);
#include "savefile_qt_test.moc"
