// Pause and session on the main window, offscreen, in demonstration mode:
// no key changes the tab during a run, a run ended by closing the window is
// offered again at the next start, and a damaged session offers nothing.
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

#include <memory>

#include "boardsim.h"
#include "ctlglobals.h"
#include "gridcells.h"
#include "msgbox.h"
#include "notices.h"
#include "run.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "mainwindow.h"
#include "qtestmain.h"

namespace mainwindow_pause_qt_test {

using namespace cncctl;

using cncctl::testing::LongProgram;

// Each test gets a fresh window stand from init and drops it in cleanup, so no window, scratch
// folder or session file carries over from one test to the next.
class MainWindowPauseTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void ctrlTabDuringARunKeepsTheWorkTab();
  void aRunEndedByClosingIsOfferedAtTheNextStart();
  void aDamagedSessionOffersNothing();

 private:
  std::unique_ptr<cncctl::testing::TWindowStand> stand_;
};

void MainWindowPauseTest::init() {
  stand_ = std::make_unique<cncctl::testing::TWindowStand>();
}

void MainWindowPauseTest::cleanup() {
  stand_.reset();
}

// Shows that the Ctrl key changes the tab when idle, then sends the same keys during a run and
// shows they are swallowed.
void MainWindowPauseTest::ctrlTabDuringARunKeepsTheWorkTab() {
  TForm1& form = stand_->Open();
  QVERIFY(form.LoadChosenFile(stand_->scratch.Program("long.nc", LongProgram())));
  form.show();
  form.pc1->setCurrentWidget(form.tsWork);
  form.lb2->setFocus();
  // Idle, the key changes the tab.
  QTest::keyClick(form.lb2, Qt::Key_Tab, Qt::ControlModifier);
  // The idle check proves the key reaches the tab widget at all; without it, the check during the
  // run would pass even if the key never arrived.
  QVERIFY(form.pc1->currentWidget() != form.tsWork);
  form.pc1->setCurrentWidget(form.tsWork);
  form.lb2->setFocus();
  bool looked = false;
  QWidget* during = nullptr;
  // A zero-delay timer fires only once bGoClick's run hands control back to the event loop, so
  // these keys arrive while the tab bar is hidden and the event filter is active.
  QTimer::singleShot(0, [&] {
    looked = true;
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_PageDown, Qt::Key_PageUp})
      QTest::keyClick(form.lb2, key, Qt::ControlModifier);
    // The keys also go straight to the tab widget, not only to the focused list, so both routes to
    // a tab change are covered.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_PageDown}) QTest::keyClick(form.pc1, key, Qt::ControlModifier);
    during = form.pc1->currentWidget();
    // Ends the run so bGoClick returns. StopFlag is reset at the end of the test because it is
    // global and the next test would inherit it.
    cnc::StopFlag = true;
  });
  form.bGoClick();
  // If the flag is still false here, the run never gave the event loop a turn and the tab checks
  // below prove nothing.
  QVERIFY(looked);
  QCOMPARE(during, form.tsWork);
  QCOMPARE(form.pc1->currentWidget(), form.tsWork);
  cnc::StopFlag = false;
}

void MainWindowPauseTest::aRunEndedByClosingIsOfferedAtTheNextStart() {
  const QString path = stand_->scratch.Program("long.nc", LongProgram());
  int32_t stoppedAt = 0;
  {
    TForm1& form = stand_->Open();
    // Even with no session file, RestoreSession marks the session as loaded, and only then does
    // the exit write the session back.
    form.Timer1Timer();  // no session yet
    QVERIFY(form.LoadChosenFile(path));
    form.pc1->setCurrentWidget(form.tsWork);
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // Waits for at least five blocks so that the saved stop line is positive. RestoreSession
      // offers a resume only for a stop line above 0.
      if (StopLine < 5) return;
      watch.stop();
      form.close();
    });
    watch.start();
    form.bGoClick();
    stoppedAt = StopLine;
    QVERIFY(stoppedAt >= 5);
    stand_->Close();
  }
  QFile file(stand_->scratch.Ust("state.sg"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The stop line is cell (2, 1) of the session grid, so it appears in the file with row="1".
  QVERIFY(file.readAll().contains("row=\"1\" text=\"" + QByteArray::number(stoppedAt) + "\""));

  // The next start is a new process: its flags start clear.
  TForm1& again = stand_->Restart();
  // Restores the session. A positive stop line with both points read shows the session panel and
  // hides Go.
  again.Timer1Timer();
  QCOMPARE(StopLine, stoppedAt);
  QVERIFY(IsShown(again.pSession));
  QVERIFY(!IsShown(again.bGo));
  QCOMPARE(again.LastFileName, path);
  QCOMPARE(again.Edit4->text(), QString::fromUtf8("Последний файл ") + path + " :line " + QString::number(stoppedAt));
  // "Продолжить": the rest of the job runs to its end.
  again.bLoad1Click();
  QCOMPARE(StopLine, -1);
  QVERIFY(!IsShown(again.pSession));
  QVERIFY(IsShown(again.bGo));
  QVERIFY(IsShown(again.pc1->tabBar()));
  QCOMPARE(again.pc1->currentWidget(), again.tsWork);

  // "Начать новую" forgets the stop line.
  StopLine = 7;
  again.pSession->show();
  again.bGo->hide();
  again.bLoad2Click();
  QCOMPARE(StopLine, 0);
  QVERIFY(!IsShown(again.pSession));
  QVERIFY(IsShown(again.bGo));
}

// Only a complete session file may offer a resume. RestoreSession clears the stop line (7 in the
// good file) when the file fails to load or lacks its stop or start point.
void MainWindowPauseTest::aDamagedSessionOffersNothing() {
  const QString path = stand_->scratch.Program("p.nc", LongProgram());
  const QByteArray good =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG><grid><content><cells>"
      "<cell1 column=\"1\" row=\"1\" text=\"" + path.toUtf8() + "\"/>"
      "<cell2 column=\"2\" row=\"1\" text=\"7\"/>"
      "<cell3 column=\"1\" row=\"2\" text=\"1\"/><cell4 column=\"2\" row=\"2\" text=\"2\"/>"
      "<cell5 column=\"3\" row=\"2\" text=\"-1\"/>";
  const QByteArray start = "<cell6 column=\"1\" row=\"5\" text=\"0\"/><cell7 column=\"2\" row=\"5\" text=\"0\"/>"
                           "<cell8 column=\"3\" row=\"5\" text=\"0\"/>";
  const QByteArray end = "</cells></content></grid></CONFIG>\n";
  struct TCase {
    QByteArray text;
    bool offered;
  };
  const TCase cases[] = {
      {good + start + end, true},
      {good + end, false},                                   // no start point
      {good + start.left(start.size() / 2), false},          // cut off
      {good + QByteArray(start).replace("text=\"0\"/><cell7", "text=\"x\"/><cell7") + end, false},  // a bad cell
  };
  // Each case writes the file, restarts so the global flags start clear, restores, and checks that
  // the panel and the stop line agree with the expected offer.
  for (const TCase& c : cases) {
    QFile f(stand_->scratch.Ust("state.sg"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.text);
    f.close();
    TForm1& form = stand_->Restart();
    form.Timer1Timer();
    QCOMPARE(IsShown(form.pSession), c.offered);
    QCOMPARE(StopLine > 0, c.offered);
    stand_->Close();
  }
}

}  // namespace mainwindow_pause_qt_test

CNC_QTEST_MAIN(mainwindow_pause_qt_test::MainWindowPauseTest);
#include "mainwindow_pause_qt_test.moc"
