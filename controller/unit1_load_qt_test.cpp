// The Load button's work in the main window: what a loaded program changes
// in both tabs, and that a refused file changes nothing of them.
#include "scratch_test_support.h"
#include "unit1.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "boardsim.h"
#include "canvaspanel.h"
#include "cncglobals.h"
#include "gnoumeter.h"
#include "gridcells.h"
#include "msgbox.h"
#include "notices.h"
#include "run.h"
#include "calcedit.h"
#include "unit5.h"
#include "qtestmain.h"

namespace unit1_load_qt_test {

using cncctl::TForm1;

namespace {

using cncctl::testing::TScratch;

QStringList Rows(const QListView* view) {
  QStringList rows;
  const QAbstractItemModel* m = view->model();
  for (int r = 0; m && r < m->rowCount(); ++r) rows << m->index(r, 0).data().toString();
  return rows;
}

// The window as a load leaves it, to compare before and after.
struct TWindowState {
  QStringList lb1, lb2;
  QString estimate, caption, status, stateName, stateLine;
  bool goShown = false, animateShown = false;
  bool operator==(const TWindowState&) const = default;
};

TWindowState Snapshot(const TForm1& form) {
  return {Rows(form.lb1),
          Rows(form.lb2),
          cncctl::Cell(form.sgTime0, 1, 2),
          form.windowTitle(),
          form.Edit4->text(),
          cncctl::Cell(form.sgState, 1, 1),
          cncctl::Cell(form.sgState, 2, 1),
          !form.bGo->isHidden(),
          !form.bAnimate->isHidden()};
}

}  // namespace

class Unit1LoadTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    cnc::ResetCoreGlobals();
  }
  void cleanup() {
    cncctl::SetModalHandler({});
    cnc::ResetCoreGlobals();
  }

  void loadedProgramBecomesTheProgramOfBothTabs() {
    TScratch scratch;
    cnc::testing::TSimulatedBoardScope scope;
    scope.Board().SetBus({});
    qtc::TMessageCapture messages;
    TForm1 form(scratch.Path());
    cncctl::TForm5 dialog(&form);
    cncctl::Form5 = &dialog;
    cnc::Ust.MaxFeed.X = 2000.0;
    cnc::Ust.TableMin.Z = -1.0;
    cnc::Ust.TableMax.Z = 20.0;
    cncctl::StopLine = 7;
    form.PStopSession->show();
    messages.Clear();

    // T25 under G41: the dialog proposes 2.50; the operator takes 3. A long
    // load lets events run before the dialog opens, so the operator answers
    // once it shows.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &dialog, [&] {
      if (!dialog.isVisible()) return;
      answer.stop();
      dialog.edit1->setText(QStringLiteral("3"));
      QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    });
    answer.start(1);
    const QString path = scratch.Program(QStringLiteral("plate.nc"),
                                         "G0 Z5\nT25 G41 G1 X100 Y0 Z-2 F50\nG1 Y60\nG40 G0 Z5\n");
    QVERIFY(form.LoadChosenFile(path));
    cncctl::Form5 = nullptr;

    const QStringList lines = {"G0 Z5", "T25 G41 G1 X100 Y0 Z-2 F50", "G1 Y60", "G40 G0 Z5"};
    QCOMPARE(Rows(form.lb1), lines);
    QCOMPARE(Rows(form.lb2), lines);
    QCOMPARE(cnc::ToolRadius[25], 1.5);
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Файл plate.nc"));
    // 5 mm of G0, about 100 mm and 60 mm at F50: 3.2 min.
    QCOMPARE(cncctl::Cell(form.sgTime0, 1, 2), QStringLiteral("3 min"));
    QCOMPARE(form.windowTitle(), QStringLiteral("CNC-Morvik  Ver. 1.L_64 | G-code: plate.nc"));
    QCOMPARE(form.Edit4->text(), path);
    QCOMPARE(cncctl::Cell(form.sgState, 1, 1), path);
    QCOMPARE(cncctl::Cell(form.sgState, 2, 1), QString());
    QCOMPARE(cncctl::StopLine, 0);
    QVERIFY(!form.bGo->isHidden());
    QVERIFY(!form.bAnimate->isHidden());
    QVERIFY(form.bStop0->isHidden());
    QVERIFY(form.pSession->isHidden());
    QVERIFY(form.PStopSession->isHidden());
    QCOMPARE(form.zMeter->ValueMax(), 5.0);
    QCOMPARE(form.zMeter->ValueMin(), -2.0);
    QCOMPARE(messages.Texts(),
             QStringList{QString::fromUtf8("Глубина реза -2.000 больше уставки -1.000\r\n"
                                           "Скорректируйте уставки или ноль детали W ! ")});
    QCOMPARE(cnc::Ust.TableMin.Z, -2.0);
  }

  // A newcomer's first try: the sample shipped in gcode/ loads with the
  // shipped settings without a warning or a refusal.
  void shippedSampleLoadsWithoutAWarning() {
    TScratch scratch;
    cnc::testing::TSimulatedBoardScope scope;
    scope.Board().SetBus({});
    qtc::TMessageCapture messages;
    TForm1 form(scratch.Path());
    messages.Clear();
    QStringList notices;
    cncctl::SetModalHandler([&](const QStringList& lines) {
      notices << lines;
      return true;
    });
    const QString sample = QDir(scratch.Path()).filePath(QStringLiteral("gcode/sample.nc"));
    QVERIFY(QFile::exists(sample));
    QVERIFY(form.LoadChosenFile(sample));
    QCOMPARE(messages.Texts(), QStringList{});
    QVERIFY(cnc::ProgramLines.size() > 20);
    QVERIFY(cnc::ProgramLines.front().rfind("(", 0) == 0);
    QVERIFY2(notices.isEmpty(), qPrintable(notices.join("|")));
  }

  void refusedFileLeavesBothTabsAsTheyWere() {
    TScratch scratch;
    cnc::testing::TSimulatedBoardScope scope;
    scope.Board().SetBus({});
    qtc::TMessageCapture messages;
    TForm1 form(scratch.Path());
    QVERIFY(form.LoadChosenFile(scratch.Program(QStringLiteral("good.nc"), "G1 X10 F100\nG1 Y10\n")));
    const TWindowState before = Snapshot(form);
    const std::vector<std::string> program = cnc::ProgramLines;

    QStringList notices;
    cncctl::SetModalHandler([&](const QStringList& lines) {
      notices << lines;
      return true;
    });
    const QString bad = scratch.Program(QStringLiteral("bad.nc"), "G1 X5 F100\nG1 Y1,5\nG1 X-\n");
    QVERIFY(!form.LoadChosenFile(bad));
    QVERIFY(!form.LoadChosenFile(bad + QStringLiteral(".gone")));
    QCOMPARE(notices, (QStringList{QStringLiteral("Uncnown file format : line 3"),
                                   QStringLiteral("File not found  \r\n") + bad + QStringLiteral(".gone")}));
    QVERIFY(Snapshot(form) == before);
    QVERIFY(cnc::ProgramLines == program);
  }

  // Each refusal names its line in the window's message, in Russian where
  // the text is the controller's own, and leaves both tabs as they were.
  // Arcs in the XZ and YZ planes and lower-case exponents used to load and
  // cut elsewhere than the program says.
  void refusalsNameTheirLineAndReason() {
    TScratch scratch;
    cnc::testing::TSimulatedBoardScope scope;
    qtc::TMessageCapture messages;
    TForm1 form(scratch.Path());
    form.show();
    QVERIFY(form.LoadChosenFile(scratch.Program(QStringLiteral("good.nc"), "G1 X10 F100\nG1 Y10\n")));
    const TWindowState before = Snapshot(form);
    struct Case {
      const char* program;
      const char* notice;
    } cases[] = {
        {"G21 G90 F300\nG18\nG2 X6 Z0 I3 K4\n",
         "Дуга вне плоскости XY (G18/G19), станок режет дуги только в G17 : строка 3"},
        {"G21 G90 F300\nG19\nG3 Y6 Z0 J3 K4\n",
         "Дуга вне плоскости XY (G18/G19), станок режет дуги только в G17 : строка 3"},
        {"G21 G90 F300\nG1 X1.5e+02 Y1e-05\n", "Число с показателем степени (E или e) : строка 2"},
        {"G21 G90\nG1 X10\n", "Рабочий ход без подачи (F) : строка 2"},
        {"G21 G90 F300\nG2 X20 Y0 R5\n",
         "Дуга без центра в плоскости XY (нет I и J, слово R не читается) : строка 2"},
        {"G41 T2000\nG1 X10 F100\n", "Номер инструмента при G41/G42 вне 0..1023 : строка 1"},
    };
    for (const Case& c : cases) {
      QStringList notices;
      cncctl::SetModalHandler([&](const QStringList& lines) {
        notices << lines;
        return true;
      });
      QVERIFY(!form.LoadChosenFile(scratch.Program(QStringLiteral("refused.nc"), c.program)));
      QCOMPARE(notices, QStringList{QString::fromUtf8(c.notice)});
      QVERIFY(Snapshot(form) == before);
    }
  }

  // The diameter is typed as in every number field of the suite: with a
  // decimal comma, which the dialog used to refuse.
  void theToolDiameterTakesADecimalComma() {
    TScratch scratch;
    cnc::testing::TSimulatedBoardScope scope;
    qtc::TMessageCapture messages;
    TForm1 form(scratch.Path());
    cncctl::TForm5 dialog(&form);
    cncctl::Form5 = &dialog;
    messages.Clear();
    bool refused = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &dialog, [&] {
      if (!dialog.isVisible()) return;
      answer.stop();
      dialog.edit1->setText(QString());
      QTest::keyClicks(dialog.edit1->Edit(), QStringLiteral("3,5"));
      QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
      // Refused, the dialog would hold the load for ever: answered again.
      refused = dialog.isVisible();
      if (refused) {
        dialog.edit1->setText(QStringLiteral("2"));
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
      }
    });
    answer.start(1);
    const bool loaded = form.LoadChosenFile(
        scratch.Program(QStringLiteral("pocket.nc"), "T6 G41 G1 X20 Y0 F100\nG1 Y20\nG40 G0 X0\n"));
    cncctl::Form5 = nullptr;
    QVERIFY(loaded);
    QVERIFY(!refused);
    QCOMPARE(messages.Texts(), QStringList{});
    QCOMPARE(cnc::ToolRadius[6], 1.75);
  }
};

}  // namespace unit1_load_qt_test

CNC_QTEST_MAIN(unit1_load_qt_test::Unit1LoadTest);
#include "unit1_load_qt_test.moc"
