// Start of a program whose blocks do not fit in the memory left: the whole
// program in a child process (its own main, its own event loop) whose
// address space is limited once the program is loaded. Start is refused
// with a message naming what the program needs, nothing moves, the window
// stays as it was, and the exit still saves the position and the session.
#include <QFile>
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringLiteral>
#include <QTest>

#include "ctltexts.h"
#include "run.h"
#include "scratch_test_support.h"
#include "testing/sizelimit.h"
#include "qtestmain.h"

#if defined(__SANITIZE_ADDRESS__)
#define CNC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CNC_ASAN 1
#endif
#endif

namespace mainwindow_memory_qt_test {

using cncctl::testing::TScratch;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The last line of a one-column table file: row 11, the saved position.
QByteArray LastLine(const QString& path) { return ReadAll(path).trimmed().split('\n').last(); }

void SetLastLine(const QString& path, const QByteArray& text) {
  QList<QByteArray> lines = ReadAll(path).trimmed().split('\n');
  lines.last() = text;
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(lines.join('\n') + '\n');
}

}  // namespace

class MainWindowMemoryTest : public QObject {
  Q_OBJECT
 private slots:
  void startWithoutTheMemoryIsRefusedAndTheExitSavesAll();
};

void MainWindowMemoryTest::startWithoutTheMemoryIsRefusedAndTheExitSavesAll() {
#ifdef CNC_ASAN
  // The sanitizer maps terabytes of shadow memory: no address-space limit
  // can be set under it, and its allocator aborts instead of throwing.
  QSKIP("an address-space limit cannot be set under AddressSanitizer");
#endif
  TScratch scratch;
  // Far more blocks than the 16 MB the child leaves free; quick to load.
  constexpr int kMoves = 150000;
  QByteArray text = "G21 G90 F600\n";
  text.reserve(kMoves * 20);
  for (int i = 0; i < kMoves; ++i) text += "G1 X1 Y1\nG1 X0 Y0\n";
  const int lines = 1 + 2 * kMoves;
  scratch.Program(QStringLiteral("big.nc"), text);
  // Positions as an operator might have typed them: the exit rewrites them.
  for (const char* column : {"sgUst.1", "sgUst.2", "sgUst.3"}) SetLastLine(scratch.Ust(column), "12.5");

  const auto run = qtc::testing::RunInFolder(MEMLIMIT_CHILD, scratch.Path());
  QVERIFY2(run.Started && !run.Crashed && run.ExitCode == 0, qPrintable(run.Errors));

  const qint64 mb = static_cast<qint64>((cncctl::RunMemoryBytes(lines) + (1 << 20) - 1) >> 20);
  QString refusal = QString::fromUtf8(cncctl::texts::kRunNoMemory).arg(lines).arg(mb);
  refusal.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
  QVERIFY2(run.Messages.contains(refusal), qPrintable(run.Messages.join('\n')));
  QVERIFY(refusal.startsWith(QString::fromUtf8("Недостаточно памяти для старта")));
  // The window as before Start: Go and the tabs there, no run begun.
  QVERIFY2(run.Messages.contains(QStringLiteral("go=1 tabs=1 stopline=0")), qPrintable(run.Messages.join('\n')));

  // The exit ran whole: row 11 written in each column, the session with the
  // program's name and its stop line.
  for (const char* column : {"sgUst.1", "sgUst.2", "sgUst.3"}) QCOMPARE(LastLine(scratch.Ust(column)), QByteArray("12.500"));
  const QByteArray state = ReadAll(scratch.Ust(QStringLiteral("state.sg")));
  QVERIFY2(state.contains("big.nc\"/>"), state.constData());
  QVERIFY(state.contains("<cell12 column=\"2\" row=\"1\" text=\"0\"/>") ||
          state.contains("column=\"2\" row=\"1\" text=\"0\"/>"));
  QVERIFY(state.contains("<saveoptions create=\"False\" position=\"False\" content=\"True\"/>"));
}

}  // namespace mainwindow_memory_qt_test

CNC_QTEST_MAIN(mainwindow_memory_qt_test::MainWindowMemoryTest);
#include "mainwindow_memory_qt_test.moc"
