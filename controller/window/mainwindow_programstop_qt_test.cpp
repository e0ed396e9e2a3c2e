// A program stop through the run's message window, offscreen, in
// demonstration mode: M0 and M1 between two operations say that the job is
// paused at their line and the job goes on once the operator presses
// "Готово"; M30 at the end says the program ended.
#include <QApplication>
#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "cncglobals.h"
#include "ctltexts.h"
#include "mainwindow.h"
#include "messagesdialog.h"
#include "notices.h"
#include "planner.h"
#include "run.h"
#include "windowstand.h"
#include "qtestmain.h"

namespace mainwindow_programstop_qt_test {

using namespace cncctl;

namespace {

// The window's text for a pause at a 1-based line, as its memo shows it.
QString PausedText(int line) {
  return QString::fromUtf8(texts::kProgramPaused).arg(line).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

class ProgramStopTest : public QObject {
  Q_OBJECT
 private slots:
  void aStopBetweenOperationsPausesAndTheProgramEndEnds();
};

void ProgramStopTest::aStopBetweenOperationsPausesAndTheProgramEndEnds() {
  cncctl::testing::TWindowStand stand;
  TForm1& form = stand.Open();
  // The message window as the program makes it beside its main window, and
  // shown for real instead of the stand's answer.
  Tform3 window(&form);
  form3 = &window;
  struct TForget {
    ~TForget() { form3 = nullptr; }
  } forget;
  SetModalHandler({});

  const QString path = stand.scratch.Program(
      QStringLiteral("stops.nc"), "G21 G90 F600\nG1 X2\nM0\nG1 X4\nM01\nG1 Y1\nM30\n");
  QVERIFY(form.LoadChosenFile(path));
  form.pc1->setCurrentWidget(form.tsWork);

  // Each time the window is up: what it says and where the machine stands,
  // then "Готово" as the operator presses it.
  QStringList shown;
  QList<int32_t> standingX;
  QTimer operatorHand;
  operatorHand.setInterval(5);
  QObject::connect(&operatorHand, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &window) return;
    shown << window.Memo1->toPlainText();
    standingX << cnc::PosSteps.X;
    QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
  });
  operatorHand.start();
  form.bGoClick();
  operatorHand.stop();

  QCOMPARE(shown, (QStringList{PausedText(3), PausedText(5), QString::fromUtf8(texts::kProgramEnd)}));
  // The machine stood at each stop, and went on after each pause.
  const int32_t x2 = cnc::Round(2 * cnc::AxisStepsPerMm[1]);
  const int32_t x4 = cnc::Round(4 * cnc::AxisStepsPerMm[1]);
  QCOMPARE(standingX, (QList<int32_t>{x2, x4, x4}));
  QCOMPARE(cnc::PosSteps.Y, cnc::Round(cnc::AxisStepsPerMm[2]));
  QCOMPARE(StopLine, -1);
  QVERIFY(Messages().isEmpty());
  QVERIFY(!window.isVisible());
}

}  // namespace mainwindow_programstop_qt_test

CNC_QTEST_MAIN(mainwindow_programstop_qt_test::ProgramStopTest);
#include "mainwindow_programstop_qt_test.moc"
