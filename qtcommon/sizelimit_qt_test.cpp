// Every program itself, started under a file-size limit smaller than what
// its operation writes (see testing/sizelimit.h): the write ends in the
// program's message, not in the death of the process, and leaves nothing
// beside the files it had. One control run, with the signal's default
// action put back after the start, shows that such a limit does kill a
// process that leaves the signal alone.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QIODevice>
#include <QObject>
#include <QStringLiteral>
#include <QTest>

#include <functional>

#include "testing/sizelimit.h"
#include "qtestmain.h"

namespace sizelimit_qt_test {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Past the file-size limit a write fails as a file too large, in every
// program's one wording of a failed save.
const QString kTooLarge = U(": файл больше допустимого размера.");

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

// Every file below `folder` with its contents, by relative path.
QMap<QString, QByteArray> Contents(const QString& folder) {
  QMap<QString, QByteArray> files;
  for (const QString& rel : qtc::testing::FilesIn(folder)) files.insert(rel, ReadAll(QDir(folder).filePath(rel)));
  return files;
}

// The controller's shipped data tree, as a fresh installation has it.
void CopyDataTree(const QString& to) { QVERIFY(qtc::testing::CopyFolder(QStringLiteral(CNC_SOURCE_DIR "/data"), to)); }

void MakeFolders(const QString& root, const QStringList& folders) {
  for (const QString& f : folders) QVERIFY(QDir(root).mkpath(f));
}

// A millcalc table of one row, as the program writes it: larger than the
// limit, so adding a row cannot be written.
constexpr char kOneRowTable[] = CNC_SOURCE_DIR "/qtcommon/testdata/rira_one_row.db";

// One program's run. `prepare` lays out the folder; `check` gets the
// folder's canonical path, the run and what the folder held before it.
struct TCase {
  QString child;
  std::function<void(const QString& folder)> prepare;
  std::function<void(const QString& root, const qtc::testing::TChildRun& run,
                     const QMap<QString, QByteArray>& before)>
      check;
};

// What `run` said, in order, but the message `skip`.
QStringList MessagesBut(const qtc::testing::TChildRun& run, const QString& skip) {
  QStringList out;
  for (const QString& m : run.Messages)
    if (m != skip) out << m;
  return out;
}

void ExpectPrefixes(const QStringList& messages, const QStringList& prefixes) {
  QCOMPARE(messages.size(), prefixes.size());
  for (int i = 0; i < prefixes.size(); ++i)
    QVERIFY2(messages[i].startsWith(prefixes[i]), qPrintable(messages[i] + "\n  expected: " + prefixes[i]));
}

QMap<QString, TCase> Cases() {
  QMap<QString, TCase> cases;
  // The exit's one-column tables: the first column is named, the tables
  // stay as they were and no temporary file is left.
  cases["cncctl: the exit's tables"] = {
      CNCCTL_SIZELIMIT_CHILD, CopyDataTree,
      [](const QString& root, const qtc::testing::TChildRun& run, const QMap<QString, QByteArray>& before) {
        const QString head = U("Не удалось записать ");
        QStringList saves;
        for (const QString& m : run.Messages)
          if (m.startsWith(head)) saves << m;
        QVERIFY2(!saves.isEmpty(), qPrintable(run.Messages.join('\n')));
        QVERIFY2(saves[0] == head + root + "/ust/sgSignals.1" + kTooLarge, qPrintable(saves[0]));
        QCOMPARE(Contents(root), before);
      }};
  // A new program into gcode/; cam.par, smaller than the limit, is still
  // written at exit.
  cases["contourcam: a new program"] = {
      CONTOURCAM_SIZELIMIT_CHILD, [](const QString& folder) { MakeFolders(folder, {"gcode"}); },
      [](const QString& root, const qtc::testing::TChildRun& run, const QMap<QString, QByteArray>&) {
        ExpectPrefixes(run.Messages, {U("Не удалось записать %1").arg(root + "/gcode/part.nc") + kTooLarge});
        QCOMPARE(qtc::testing::StrayFiles(root, {"ust/cam.par"}), QStringList{});
        QVERIFY(!ReadAll(root + "/ust/cam.par").isEmpty());
      }};
  // A row added to a table that is there: the table is kept as it was.
  cases["millcalc: adding a row"] = {
      MILLCALC_SIZELIMIT_CHILD,
      [](const QString& folder) {
        const QByteArray table = ReadAll(QString::fromUtf8(kOneRowTable));
        QVERIFY(table.size() > qtc::testing::kChildFileSizeLimitBytes);
        WriteAll(QDir(folder).filePath("rira.db"), table);
      },
      [](const QString& root, const qtc::testing::TChildRun& run, const QMap<QString, QByteArray>& before) {
        ExpectPrefixes(run.Messages, {U("Не удалось записать %1").arg(root + "/rira.db") + kTooLarge +
                                      U(" Таблица не изменена.")});
        QCOMPARE(Contents(root), before);
      }};
  // No table yet: creating it at start fails, and the row has nowhere to go.
  cases["millcalc: creating the table at start"] = {
      MILLCALC_SIZELIMIT_CHILD, [](const QString&) {},
      [](const QString& root, const qtc::testing::TChildRun& run, const QMap<QString, QByteArray>&) {
        ExpectPrefixes(run.Messages, {U("Не удалось записать %1").arg(root + "/rira.db") + kTooLarge,
                                      U("Таблица не открыта; запись не сохранена.")});
        QCOMPARE(qtc::testing::FilesIn(root), QStringList{});
      }};
  // Saving the working copy and handing it over to the controller: both
  // messages name their files; no board is there to talk to.
  cases["spindlesetup: save and hand over"] = {
      SPINDLESETUP_SIZELIMIT_CHILD, [](const QString& folder) { MakeFolders(folder, {"modbus", "ust"}); },
      [](const QString& root, const qtc::testing::TChildRun& run, const QMap<QString, QByteArray>&) {
        const QStringList saves = MessagesBut(run, U("Плата не подключена"));
        ExpectPrefixes(saves, {U("Не удалось записать %1").arg(root + "/modbus/mySpindel.sp") + kTooLarge,
                               U("Не удалось записать %1").arg(root + "/ust/mySpindel.sp") + kTooLarge});
        QCOMPARE(qtc::testing::StrayFiles(root, {}), QStringList{});
      }};
  // Generate into a folder of its own making.
  cases["snakegen: generate"] = {
      SNAKEGEN_SIZELIMIT_CHILD, [](const QString&) {},
      [](const QString& root, const qtc::testing::TChildRun& run, const QMap<QString, QByteArray>&) {
        ExpectPrefixes(run.Messages, {U("Не удалось записать ") + root + "/gcode/snake.nc" + kTooLarge});
        QCOMPARE(qtc::testing::StrayFiles(root, {}), QStringList{});
      }};
  return cases;
}

}  // namespace

class SizeLimitTest : public QObject {
  Q_OBJECT
 private slots:
  void aWriteBeyondTheLimitGivesAMessageNotAKill_data();
  void aWriteBeyondTheLimitGivesAMessageNotAKill();
  void theLimitKillsAProcessThatKeepsTheDefault();
};

void SizeLimitTest::aWriteBeyondTheLimitGivesAMessageNotAKill_data() {
  QTest::addColumn<QString>("name");
  for (const QString& name : Cases().keys()) QTest::newRow(qPrintable(name)) << name;
}

void SizeLimitTest::aWriteBeyondTheLimitGivesAMessageNotAKill() {
  QFETCH(QString, name);
  const TCase c = Cases().value(name);
  QTemporaryDir dir;
  c.prepare(dir.path());
  if (QTest::currentTestFailed()) return;
  const QString root = QDir(dir.path()).canonicalPath();
  const QMap<QString, QByteArray> before = Contents(root);
  const auto run = qtc::testing::RunInFolder(c.child, dir.path());
  QVERIFY2(run.Started && !run.Crashed && run.ExitCode == 0, qPrintable(run.Errors));
  c.check(root, run, before);
}

// The control half, for all of them: the program with the fewest files,
// whose operation is one save, with the signal's default action restored
// after its start, dies of the limit before it can say anything.
void SizeLimitTest::theLimitKillsAProcessThatKeepsTheDefault() {
  QTemporaryDir control;
  const auto killed = qtc::testing::RunInFolder(SNAKEGEN_SIZELIMIT_CHILD, control.path(), {"--default-file-size-signal"});
  QVERIFY(killed.Started);
  QVERIFY(killed.Crashed);
  QCOMPARE(killed.Messages, QStringList{});
}

}  // namespace sizelimit_qt_test

CNC_QTEST_MAIN(sizelimit_qt_test::SizeLimitTest);
#include "sizelimit_qt_test.moc"
