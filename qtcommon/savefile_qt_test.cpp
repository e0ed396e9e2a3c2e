#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class SaveFileTest : public QObject {
  Q_OBJECT
 private slots:
  void replacesTheOldFileWhole();
  void failureLeavesTheOldFileAndNoLitter();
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

QTEST_MAIN(SaveFileTest)
#include "savefile_qt_test.moc"
