// The Load button's work in the main window: what a loaded program changes
// in both tabs, and that a refused file changes nothing of them.
#include "scratch_test_support.h"
#include "windowstand.h"
#include "mainwindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QAbstractItemModel>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QTest>

#include <array>
#include <cstddef>

#include "boardsim.h"
#include "canvaspanel.h"
#include "cncglobals.h"
#include "gnoumeter.h"
#include "gridcells.h"
#include "msgbox.h"
#include "notices.h"
#include "pacing_test_support.h"
#include "run.h"
#include "calcedit.h"
#include "tooldialog.h"
#include "qtestmain.h"

namespace mainwindow_load_qt_test {

using cncctl::TForm1;

namespace {

using cncctl::testing::TBoardOnBus;
using cncctl::testing::TWindowStand;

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

// What a load leaves for the run and the displays, to compare two loads.
// Outside the anonymous namespace: a test keeps two in the lambda it grows
// its program with.
struct TLoadResult {
  double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
  double totalMin = 0;
  QString estimate;
  std::array<double, cnc::kToolCount> radii{};
  cnc::TGCommand end;
  bool operator==(const TLoadResult&) const = default;
};

namespace {

TLoadResult LoadResult(const TForm1& form) {
  const cnc::TProgramBox& b = cnc::ProgramBox;
  return {b.MinX, b.MaxX, b.MinY, b.MaxY, b.MinZ, b.MaxZ, cncctl::TotalMin,
          cncctl::Cell(form.sgTime0, 1, 2), cnc::ToolRadius, cnc::CurrentCmd};
}

// The program on the screen while another loads: in inches and relative,
// so a preview of it that leaked into the load would move every later line.
constexpr char kShownProgram[] = "G20 G91 G1 X1 Y1 F10\nX1 Y-3\nT9 G42 X2\n";

// Long enough that the load lets the window's events run on the way; every
// line absolute, but only the first says so.
QByteArray LongAbsoluteProgram(int lines) {
  QByteArray text = "G21 G90 G0 X0 Y0\n";
  for (int i = 0; i < lines; ++i) {
    text += "G1 X" + QByteArray::number(i % 97) + " Y" + QByteArray::number((i * 7) % 53) + " F600\n";
  }
  return text;
}

}  // namespace

class MainWindowLoadTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { cncctl::testing::ResetForWindowTest(); }
  void cleanup() { cncctl::testing::ResetForWindowTest(); }

  void loadedProgramBecomesTheProgramOfBothTabs() {
    TWindowStand stand;
    TForm1& form = stand.Open();
    cncctl::TForm5 dialog(&form);
    cncctl::Form5 = &dialog;
    cnc::Ust.MaxFeed.X = 2000.0;
    cnc::Ust.TableMin.Z = -1.0;
    cnc::Ust.TableMax.Z = 20.0;
    cncctl::StopLine = 7;
    form.PStopSession->show();
    stand.messages.Clear();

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
    const QString path = stand.scratch.Program(QStringLiteral("plate.nc"),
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
    QCOMPARE(stand.messages.Texts(),
             QStringList{QString::fromUtf8("Глубина реза -2.000 больше уставки -1.000\r\n"
                                           "Скорректируйте уставки или ноль детали W ! ")});
    QCOMPARE(cnc::Ust.TableMin.Z, -2.0);
  }

  // A newcomer's first try: the sample shipped in gcode/ loads with the
  // shipped settings without a warning or a refusal.
  void shippedSampleLoadsWithoutAWarning() {
    TWindowStand stand;
    TForm1& form = stand.Open();
    stand.messages.Clear();
    QStringList notices;
    cncctl::SetModalHandler([&](const QStringList& lines) {
      notices << lines;
      return true;
    });
    const QString sample = QDir(stand.scratch.Path()).filePath(QStringLiteral("gcode/sample.nc"));
    QVERIFY(QFile::exists(sample));
    QVERIFY(form.LoadChosenFile(sample));
    QCOMPARE(stand.messages.Texts(), QStringList{});
    QVERIFY(cnc::ProgramLines.size() > 20);
    QVERIFY(cnc::ProgramLines.front().rfind("(", 0) == 0);
    QVERIFY2(notices.isEmpty(), qPrintable(notices.join("|")));
  }

  void refusedFileLeavesBothTabsAsTheyWere() {
    TWindowStand stand;
    TForm1& form = stand.Open();
    QVERIFY(form.LoadChosenFile(stand.scratch.Program(QStringLiteral("good.nc"), "G1 X10 F100\nG1 Y10\n")));
    const TWindowState before = Snapshot(form);
    const std::vector<std::string> program = cnc::ProgramLines;

    QStringList notices;
    cncctl::SetModalHandler([&](const QStringList& lines) {
      notices << lines;
      return true;
    });
    const QString bad = stand.scratch.Program(QStringLiteral("bad.nc"), "G1 X5 F100\nG1 Y1,5\nG1 X-\n");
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
    TWindowStand stand(TBoardOnBus::Present);
    TForm1& form = stand.Open();
    form.show();
    QVERIFY(form.LoadChosenFile(stand.scratch.Program(QStringLiteral("good.nc"), "G1 X10 F100\nG1 Y10\n")));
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
      QVERIFY(!form.LoadChosenFile(stand.scratch.Program(QStringLiteral("refused.nc"), c.program)));
      QCOMPARE(notices, QStringList{QString::fromUtf8(c.notice)});
      QVERIFY(Snapshot(form) == before);
    }
  }

  // The diameter is typed as in every number field of the suite: with a
  // decimal comma, which the dialog used to refuse.
  void theToolDiameterTakesADecimalComma() {
    TWindowStand stand(TBoardOnBus::Present);
    TForm1& form = stand.Open();
    cncctl::TForm5 dialog(&form);
    cncctl::Form5 = &dialog;
    stand.messages.Clear();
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
        stand.scratch.Program(QStringLiteral("pocket.nc"), "T6 G41 G1 X20 Y0 F100\nG1 Y20\nG40 G0 X0\n"));
    cncctl::Form5 = nullptr;
    QVERIFY(loaded);
    QVERIFY(!refused);
    QCOMPARE(stand.messages.Texts(), QStringList{});
    QCOMPARE(cnc::ToolRadius[6], 1.75);
  }

  // The operator drags the preview of the program on the screen while a
  // long one loads: the preview's redraws run in the load's event passes,
  // and the load comes out as it does untouched.
  void aPreviewRedrawDuringALongLoadLeavesTheLoadAsItIs() {
    TWindowStand stand(TBoardOnBus::Present);
    TForm1& form = stand.Open();
    cnc::Ust.MaxFeed.X = 2000.0;
    const QString shown = stand.scratch.Program(QStringLiteral("shown.nc"), kShownProgram);
    // The load lets the events run once it has worked for a while: the
    // program grows until the redraws happen inside the load.
    int redraws = 0;
    bool loaded = true;
    TLoadResult alone;
    TLoadResult dragged;
    const std::size_t grown = cncctl::testing::GrowUntilTheEventsRan(100000, 1600000, [&](std::size_t lines) {
      const QString path = stand.scratch.Program(QStringLiteral("long.nc"), LongAbsoluteProgram(int(lines)));
      loaded = form.LoadChosenFile(shown) && form.LoadChosenFile(path);
      alone = LoadResult(form);
      loaded = loaded && form.LoadChosenFile(shown);
      QTimer drag;
      QObject::connect(&drag, &QTimer::timeout, &form, [&] {
        ++redraws;
        form.RedrawPreview(true);
      });
      drag.start(0);
      loaded = loaded && form.LoadChosenFile(path);
      drag.stop();
      dragged = LoadResult(form);
      return !loaded || redraws > 0;
    });
    QVERIFY2(grown != 0, "the load never let the window's events run");
    QVERIFY(loaded);
    QCOMPARE(alone.maxX, 96.0);
    QVERIFY(dragged == alone);
    QCOMPARE(stand.messages.Texts(), QStringList{});
  }

  // The preview is redrawn while the tool dialog waits for the operator
  // halfway through a load: the lines after the dialog read as they would
  // without it.
  void aPreviewRedrawInTheToolDialogLeavesTheLoadAsItIs() {
    TWindowStand stand(TBoardOnBus::Present);
    TForm1& form = stand.Open();
    cncctl::TForm5 dialog(&form);
    cncctl::Form5 = &dialog;
    const QString shown = stand.scratch.Program(QStringLiteral("shown.nc"), kShownProgram);
    const QString path = stand.scratch.Program(QStringLiteral("pocket.nc"),
                                         "G21 G90 G0 X0 Y0\nT6 G41 G1 X20 Y0 F100\nG1 Y30\nG40 G0 X0\n");
    int redraws = 0;
    bool redrawFirst = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &dialog, [&] {
      if (!dialog.isVisible()) return;
      if (redrawFirst) {
        ++redraws;
        form.RedrawPreview(true);
      }
      dialog.edit1->setText(QStringLiteral("4"));
      QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    });
    answer.start(1);
    TLoadResult results[2];
    for (const bool redraw : {false, true}) {
      QVERIFY(form.LoadChosenFile(shown));
      QVERIFY(!dialog.isVisible());
      redrawFirst = redraw;
      QVERIFY(form.LoadChosenFile(path));
      results[redraw] = LoadResult(form);
    }
    answer.stop();
    cncctl::Form5 = nullptr;
    QCOMPARE(redraws, 1);
    QCOMPARE(results[0].maxX, 20.0);
    QCOMPARE(results[0].maxY, 30.0);
    QCOMPARE(results[0].radii[6], 2.0);
    QVERIFY(results[1] == results[0]);
    QCOMPARE(stand.messages.Texts(), QStringList{});
  }
};

}  // namespace mainwindow_load_qt_test

CNC_QTEST_MAIN(mainwindow_load_qt_test::MainWindowLoadTest);
#include "mainwindow_load_qt_test.moc"
