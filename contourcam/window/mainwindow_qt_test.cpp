#include "camtexts.h"
#include "element.h"
#include "cncglobals.h"
#include "msgbox.h"
#include "preview.h"
#include "program.h"
#include "shapes.h"
#include "testing/sizelimit.h"
#include "testing/smallscreen.h"
#include "mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QHeaderView>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QAction>
#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QIODevice>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "qtestmain.h"

namespace mainwindow_qt_test {

using cam::TForm22;

class CamWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void startsAsThePartSays();
  void camParLoadedAtStartAndWrittenAtExit_data();
  void camParLoadedAtStartAndWrittenAtExit();
  void failedCamParWriteIsReported();
  void parameterPanelToggles();
  void panelOkWithEmptyProgramWritesTheHeader();
  void saveOpenAndRelativeCopy();
  void cancelledSaveWritesNoRelativeCopy();
  void lineEditing();
  void shapePanelMovesAndDeletes();
  void shapeButtonsShowTheShapeTheyChanged();
  void refusedPassesAreReported();
  void floatEditorSplitsAndComposes_data();
  void floatEditorSplitsAndComposes();
  void floatEditorOkStoresOnlyNumbers();
  void fitsA1024x600ScreenWithEveryTextWhole();
  void lineEditorFollowsTheCurrentRow();
  void depthWithoutItsMinusIsRefused();
  void unsavedWorkIsNeverDroppedWithoutAsking();
  void openNamesTheLinesTheControllerRefuses();
  void contourBeingDrawnIsWorkAndStaysWithItsProgram();
  void foreignEncodingIsToldAndEveryUneditedByteKept_data();
  void foreignEncodingIsToldAndEveryUneditedByteKept();
  void utf16CamParIsToldReadAndKept();
  void messageBoxesCarryTheProgramsName();
  void menusOpenBesideThePointer();
  void screenshot();
};

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

void CamWindowTest::startsAsThePartSays() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  QCOMPARE(form.size(), QSize(817, 600));
  QCOMPARE(form.windowTitle(), QString("CAM-Morvik"));
  QCOMPARE(cnc::CoreProfile, cnc::cpCamEditor);
  QCOMPARE(form.Edit1->text(), Text("Шаг 1 мм"));
  QCOMPARE(cnc::ViewPan, cnc::MakePosI(-50, -50, 0));
  QCOMPARE(cnc::ViewScale.X, 5.0);
  QVERIFY(!form.pLeft->isHidden());
  QVERIFY(form.Edits[cam::kCoordRange]->isHidden());
  QVERIFY(!form.Labels[cam::kCoordRange]->isHidden());
  QVERIFY(form.pShapes->isHidden());
  QVERIFY(form.bContFile1->isHidden());
  QVERIFY(form.sb40->isChecked());
  QCOMPARE(form.GcodeDir(), dir.filePath("gcode") + "/");
  QCOMPARE(form.UstDir(), dir.filePath("ust") + "/");
  // No cam.par: the form's texts, and the parameters stay zero.
  QCOMPARE(form.Edits[0]->text(), QString("0"));
  QCOMPARE(form.Edits[cam::kCoordRange]->text(), QString("100"));
  QCOMPARE(form.Doc().Params, cam::TCamParams{});
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(cnc::Hooks.PreviewPanelHeight(), form.p1->height());
  QVERIFY(form.pLeft->isVisible());
}

void CamWindowTest::camParLoadedAtStartAndWrittenAtExit_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<bool>("read");
  QTest::newRow("ten CR LF lines and more")
      << QByteArray("3.175\r\n12000\r\n400\r\n80\r\n1\r\n-2.5\r\n0.5\r\n20\r\n300\r\n4\r\nx\r\n")
      << QStringList{"3.175", "12000", "400", "80", "1", "-2.5", "0.5", "20", "300", "4"} << true;
  QTest::newRow("six lines: the rest keep the form's texts, nothing is read")
      << QByteArray("3\n6000\n300\n60\n0\n-3\n")
      << QStringList{"3", "6000", "300", "60", "0", "-3", "0", "0", "100", "0"} << false;
  QTest::newRow("bad texts are kept as typed")
      << QByteArray("abc\n1e10\ninf\nnan\n0\n0\n0\n0\n0\n0\n")
      << QStringList{"abc", "1e10", "inf", "nan", "0", "0", "0", "0", "0", "0"} << true;
}

void CamWindowTest::camParLoadedAtStartAndWrittenAtExit() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, texts);
  QFETCH(bool, read);
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkpath("ust"));
  WriteAll(dir.filePath("ust/cam.par"), file);
  {
    TForm22 form(dir.path());
    for (int i = 0; i < cam::kParamCount; ++i) QCOMPARE(form.Edits[i]->text(), texts[i]);
    if (read) {
      QCOMPARE(form.Doc().Params, cam::ReadCamParams(form.ParamTexts()));
    } else {
      QCOMPARE(form.Doc().Params, cam::TCamParams{});
    }
    form.Edits[1]->setText("7000");
  }
  texts[1] = "7000";
  // Written back with the file's own line ends.
  const QString eol = file.contains("\r\n") ? "\r\n" : "\n";
  QCOMPARE(QString::fromUtf8(ReadAll(dir.filePath("ust/cam.par"))), texts.join(eol) + eol);
}

void CamWindowTest::failedCamParWriteIsReported() {
  QTemporaryDir dir;
  WriteAll(dir.filePath("ust"), "a file where the folder should be");
  qtc::TMessageCapture capture;
  {
    TForm22 form(dir.path());
  }
  // One Russian sentence, the file named once, whatever the locale.
  QCOMPARE(capture.Texts(), QStringList{Text("Не удалось записать ") + dir.filePath("ust/cam.par") +
                                        Text(": в пути к файлу вместо папки стоит файл.")});
  // Without the file in the way, the folder is made.
  QTemporaryDir fresh;
  { TForm22 form(fresh.path()); }
  QVERIFY(QFile::exists(fresh.filePath("ust/cam.par")));
}

void CamWindowTest::parameterPanelToggles() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  for (auto toggle : {&TForm22::sbQ3Click, &TForm22::lGlubClick, &TForm22::contParamClick,
                      &TForm22::bToolClick}) {
    const bool hidden = form.pLeft->isHidden();
    (form.*toggle)();
    QCOMPARE(form.pLeft->isHidden(), !hidden);
  }
  QTest::mouseClick(form.sbQ3, Qt::LeftButton);
  QTest::mouseClick(form.sbQ3, Qt::LeftButton);
  QVERIFY(!form.pLeft->isHidden());
}

void CamWindowTest::panelOkWithEmptyProgramWritesTheHeader() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.Edits[cam::kDiameter]->setText("3");
  form.Edits[cam::kRpm]->setText("6000");
  form.Edits[cam::kRapidLift]->setText("15");
  form.Edits[cam::kCutDepth]->setText("-2.5");
  QTest::mouseClick(form.bParOK, Qt::LeftButton);
  QVERIFY(form.pLeft->isHidden());
  QCOMPARE(form.lGlub->text(), Text("Глубина -2.5 мм"));
  QCOMPARE(form.lb1->model()->rowCount(), 15);
  QCOMPARE(form.lb1->model()->index(7, 0).data().toString(), QString("T300 M6 (Tool change)"));
  QCOMPARE(form.Doc().CompMode, 40);
  // The calculator edits read a decimal comma as a point; cam.par keeps
  // the text as typed.
  form.Edits[cam::kDiameter]->setText("3,5");
  form.bParOKClick();
  QCOMPARE(form.Doc().Params.CutterDiameter, 3.5);
  QCOMPARE(form.RawParamTexts()[cam::kDiameter], std::string("3,5"));
  QVERIFY(form.CalcEdits[cam::kCoordRange] == nullptr);
  // With a program, OK only applies.
  form.Edits[cam::kCutDepth]->setText("-4");
  form.sbQ3Click();
  form.bParOKClick();
  QCOMPARE(form.Doc().Program.size(), size_t{15});
  QCOMPARE(form.Doc().Params.CutDepth, -4.0);
  // A tool change appends its nine lines and closes the panel.
  form.sbQ3Click();
  form.bToolFileClick();
  QCOMPARE(form.lb1->model()->rowCount(), 24);
  QCOMPARE(form.lb1->model()->index(21, 0).data().toString(), QString("(* Shape # 2)"));
  QVERIFY(form.pLeft->isHidden());
}

void CamWindowTest::saveOpenAndRelativeCopy() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.bStartPClick();
  form.ChRel->setChecked(true);
  const QString name = dir.filePath("gcode/part.nc");
  QVERIFY(QDir(dir.path()).mkpath("gcode"));
  form.AskSaveName = [&](QWidget*, const QString& folder) {
    [&] { QCOMPARE(folder, dir.filePath("gcode") + "/"); }();
    return name;
  };
  form.bSaveClick();
  QCOMPARE(form.windowTitle(), "CAM-Morvik | " + name);
  const QByteArray saved = ReadAll(name);
  QVERIFY(saved.endsWith("G0 X0 Y0\nM5 M9\nG40\nG0 X0 Y0\nM2 (program end)\n"));
  QCOMPARE(form.Doc().Program.size(), size_t{15});
  QVERIFY(ReadAll(name + ".rel").contains("G91(Rel. Coord)\n"));
  // Open strips the trailer again; saved once more, the file is the same.
  TForm22 other(dir.path());
  other.AskOpenName = [&](QWidget*, const QString&) { return name; };
  other.Doc().LastFeed = 300;
  other.bOpenClick();
  QCOMPARE(other.Doc().LastFeed, 0);  // the opened program's next block writes its feed
  QCOMPARE(other.Doc().Program, form.Doc().Program);
  QCOMPARE(other.windowTitle(), "CAM-Morvik | " + name);
  const QString again = dir.filePath("gcode/again.nc");
  other.AskSaveName = [&](QWidget*, const QString&) { return again; };
  other.bSaveClick();
  QCOMPARE(ReadAll(again), saved);
  QVERIFY(!QFile::exists(again + ".rel"));
  // A file that cannot be read is reported and changes nothing.
  qtc::TMessageCapture capture;
  other.AskOpenName = [&](QWidget*, const QString&) { return dir.filePath("gcode/none.nc"); };
  other.bOpenClick();
  QCOMPARE(capture.Messages().size(), size_t{1});
  QCOMPARE(other.Doc().Program, form.Doc().Program);
}

void CamWindowTest::cancelledSaveWritesNoRelativeCopy() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.bStartPClick();
  form.ChRel->setChecked(true);
  form.AskSaveName = [](QWidget*, const QString&) { return QString(); };
  const QString before = QDir::currentPath();
  QDir::setCurrent(dir.path());
  form.bSaveClick();
  QDir::setCurrent(before);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
  QVERIFY(!QFile::exists(dir.filePath(".rel")));
}

void CamWindowTest::lineEditing() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.bStartPClick();
  form.lb1->setCurrentIndex(form.lb1->model()->index(14, 0));
  form.lb1Click();
  QCOMPARE(form.eCode->text(), QString("G0 X0 Y0"));
  form.eCode->setText("G0 X10 Y5");
  form.eCodeEditingDone();
  QCOMPARE(form.Doc().Program[14], std::string("G0 X10 Y5"));
  QCOMPARE(form.Doc().Derived.ContourFirst, cnc::MakePos(10, 5, 0));
  form.eCode->setText("G1 X20");
  form.mInsertClick();
  QCOMPARE(form.Doc().Program.size(), size_t{16});
  QCOMPARE(form.lb1->model()->index(15, 0).data().toString(), QString("G1 X20"));
  form.lb1->setCurrentIndex(form.lb1->model()->index(15, 0));
  form.mDeleteClick();
  QCOMPARE(form.Doc().Program.size(), size_t{15});
  // Line 0 is out of the menu's reach.
  form.lb1->setCurrentIndex(form.lb1->model()->index(0, 0));
  form.mDeleteClick();
  form.mInsertClick();
  QCOMPARE(form.Doc().Program.size(), size_t{15});
}

void CamWindowTest::shapePanelMovesAndDeletes() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  const QString golden = QString(CNC_SOURCE_DIR) + "/contourcam/testdata/shapes.nc";
  form.AskOpenName = [&](QWidget*, const QString&) { return golden; };
  form.bOpenClick();
  form.ShowShapeMode();
  QVERIFY(!form.pShapes->isHidden());
  QVERIFY(form.Panel9->isHidden());
  QCOMPARE(form.lbShapes->count(), 4);
  QCOMPARE(form.lbShapes->item(3)->text(), QString("12 (* Shape # 1)"));
  cam::TCamDoc expected = form.Doc();
  cam::MoveShapeLater(expected, 3);
  form.lbShapes->setCurrentRow(3);
  form.lbShapesClick();
  QCOMPARE(form.Memo2->toPlainText().split('\n').front(), QString("(* Shape # 1)"));
  QCOMPARE(form.Doc().Element.front(), std::string("G41"));
  QTest::mouseClick(form.sbUp, Qt::LeftButton);
  QCOMPARE(form.Doc().Program, expected.Program);
  QCOMPARE(form.lbShapes->currentRow(), 2);
  QCOMPARE(form.lb1->model()->rowCount(), static_cast<int>(expected.Program.size()));
  // The open block is never deleted.
  form.lbShapes->setCurrentRow(0);
  form.sbDelClick();
  QCOMPARE(form.Doc().Program, expected.Program);
  form.sbHideClick();
  QVERIFY(form.pShapes->isHidden());
  QVERIFY(!form.Panel9->isHidden());
  // A program from elsewhere does not open the panel.
  form.Doc().Program[0] = "(other)";
  form.ShowShapeMode();
  QVERIFY(form.pShapes->isHidden());
}

// Each shape button changes the program as its routine does, keeps the
// changed shape's row current and shows that shape's lines, drawn at once.
void CamWindowTest::shapeButtonsShowTheShapeTheyChanged() {
  using Change = void (*)(cam::TCamDoc&, int32_t);
  struct Case { const char* name; int32_t row, rowAfter; Change change; };
  const Case cases[] = {
      {"sbDown", 2, 3, [](cam::TCamDoc& d, int32_t k) { cam::MoveShapeEarlier(d, k); }},
      {"sbUp", 2, 1, [](cam::TCamDoc& d, int32_t k) { cam::MoveShapeLater(d, k); }},
      {"sbDown2", 2, 2, [](cam::TCamDoc& d, int32_t k) { cam::SetShapeCompensation(d, k, 41); }},
      {"sbRefresh", 2, 2,
       [](cam::TCamDoc& d, int32_t k) { QVERIFY(!cam::RecutShape(d, k, cam::ExtractShapeContour(d, k))); }},
  };
  const QString golden = QString(CNC_SOURCE_DIR) + "/contourcam/testdata/shapes.nc";
  for (const Case& c : cases) {
    QTemporaryDir dir;
    TForm22 form(dir.path());
    form.Timer1->stop();  // the buttons redraw by themselves
    form.Edits[cam::kDepthPerPass]->setText("1");
    form.Edits[cam::kCutDepth]->setText("-2.5");
    form.bParOKClick();
    form.AskOpenName = [&](QWidget*, const QString&) { return golden; };
    form.bOpenClick();
    form.ShowShapeMode();
    form.lbShapes->setCurrentRow(c.row);
    form.lbShapesClick();
    cam::TCamDoc expected = form.Doc();
    c.change(expected, c.row);
    cam::RebuildShapeList(expected);
    QVERIFY2(expected.Program != form.Doc().Program, c.name);  // the button has work to do
    QTest::mouseClick(form.findChild<QToolButton*>(c.name), Qt::LeftButton);
    QVERIFY2(form.Doc().Program == expected.Program, c.name);
    QCOMPARE(form.lbShapes->currentRow(), c.rowAfter);
    QCOMPARE(form.Doc().Contour, cam::ShapeLines(expected, c.rowAfter));
    QCOMPARE(form.Memo2->toPlainText().split('\n').front(),
             QString::fromStdString(cam::ShapeLines(expected, c.rowAfter).front()));
    QCOMPARE(form.Doc().DerivedRevision, form.Doc().Revision);
  }
}

void CamWindowTest::refusedPassesAreReported() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.Edits[cam::kDepthPerPass]->setText("0");
  form.bParOKClick();
  form.Doc().Contour = {"G1 X10"};
  const auto before = form.Doc().Program;
  qtc::TMessageCapture capture;
  form.bContFile1Click();
  QCOMPARE(capture.Texts(), QStringList{Text(cam::texts::kMsgDepthPerPass)});
  QCOMPARE(form.Doc().Program, before);
}

void CamWindowTest::floatEditorSplitsAndComposes_data() {
  QTest::addColumn<int>("param");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("minus");
  QTest::addColumn<int>("hi");
  QTest::addColumn<int>("lo");
  QTest::addColumn<QString>("composed");
  QTest::newRow("diameter 3.5") << 1 << "3.5" << false << 3 << 50 << "3.5";
  QTest::newRow("diameter 3.999: no carry") << 1 << "3.999" << false << 3 << 0 << "3";
  QTest::newRow("depth -3") << 6 << "-3" << false << 3 << 0 << "-3";
  QTest::newRow("depth -3, sign box") << 6 << "-3" << true << 3 << 0 << "3";
  QTest::newRow("rpm 6050") << 2 << "6050" << false << 6 << 5 << "6050";
  QTest::newRow("rpm 6005") << 2 << "6005" << false << 6 << 0 << "6000";
  QTest::newRow("rapid lift 75 beyond the bar") << 8 << "75" << false << 50 << 0 << "50";
  QTest::newRow("range 300") << 9 << "300" << false << 3 << 0 << "300";
}

void CamWindowTest::floatEditorSplitsAndComposes() {
  QFETCH(int, param);
  QFETCH(QString, text);
  QFETCH(bool, minus);
  QFETCH(int, hi);
  QFETCH(int, lo);
  QFETCH(QString, composed);
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.chMinus->setChecked(minus);
  form.Edits[param - 1]->setText(text);
  form.LabelClick(param);
  QVERIFY(!form.pFloat->isHidden());
  QCOMPARE(form.ParamId, param);
  QCOMPARE(form.lParam->text(), Text(cam::texts::kParamNames[param - 1]));
  QCOMPARE(form.tbFloatHi->value(), hi);
  QCOMPARE(form.tbFloatLo->value(), lo);
  form.tbFloatHiChange();
  QCOMPARE(form.eParam->text(), composed);
}

void CamWindowTest::floatEditorOkStoresOnlyNumbers() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.Edits[0]->setText("3.5");
  form.LabelClick(1);
  // Positions equal to the current ones fire nothing: the text stays as typed.
  form.Edits[0]->setText("3.50");
  form.LabelClick(1);
  QCOMPARE(form.eParam->text(), QString("3.50"));
  qtc::TMessageCapture capture;
  form.eParam->setText("3,5");
  form.bOKClick();
  QCOMPARE(capture.Texts(), QStringList{Text("Неверный ввод параметра")});
  QCOMPARE(form.Edits[0]->text(), QString("3.50"));
  form.eParam->setText("4.25");
  form.bOKClick();
  QCOMPARE(form.Edits[0]->text(), QString("4.25"));
  QVERIFY(!form.pFloat->isHidden());
  QCOMPARE(form.Doc().Params, cam::TCamParams{});  // only the panel's OK applies
  // A caption whose edit holds no number leaves the editor as it was.
  form.Edits[2]->setText("abc");
  form.LabelClick(3);
  QCOMPARE(form.tbFloatHi->maximum(), 25);
  form.bParOKClick();
  QVERIFY(form.pFloat->isHidden());
  QCOMPARE(form.Doc().Params.CutterDiameter, 4.25);
}

namespace {

// Every visible control of `top` lies inside it and shows its text whole:
// a button's or a line edit's text within its width, a label's lines
// within its rectangle, every row and cell of the coordinate grid inside
// the grid.
void ExpectWhole(QWidget* top, const QString& where) {
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(top) || w->window() != top) continue;
    const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
    const QString name = where + " " + w->objectName() + " " + w->metaObject()->className();
    const QFontMetrics fm = w->fontMetrics();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      QVERIFY2(top->rect().contains(r), qPrintable(name + " outside the window"));
      const int extra = qobject_cast<QCheckBox*>(w) ? 20 : 6;
      QVERIFY2(fm.horizontalAdvance(b->text()) + extra <= b->width(), qPrintable(name + " " + b->text()));
    } else if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly()) {
      QVERIFY2(top->rect().contains(r), qPrintable(name + " outside the window"));
      QVERIFY2(fm.horizontalAdvance(e->text()) + 6 <= e->width(), qPrintable(name + " " + e->text()));
    } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
      QVERIFY2(top->rect().contains(r), qPrintable(name + " outside the window"));
      const QRect need = fm.boundingRect(QRect(0, 0, l->width(), 10000),
                                         int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0),
                                         l->text());
      QVERIFY2(need.width() <= l->width() && need.height() <= l->height(),
               qPrintable(name + " " + l->text()));
    } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
      QVERIFY2(top->rect().contains(r), qPrintable(name + " outside the window"));
      QVERIFY2(t->verticalHeader()->length() <= t->viewport()->height(), qPrintable(name + " rows"));
      QVERIFY2(t->horizontalHeader()->length() <= t->viewport()->width(), qPrintable(name + " columns"));
      for (int row = 0; row < t->rowCount(); ++row) {
        QVERIFY2(fm.height() <= t->rowHeight(row), qPrintable(name + " row height"));
        for (int c = 0; c < t->columnCount(); ++c) {
          QVERIFY2(fm.horizontalAdvance(t->item(row, c)->text()) + 4 <= t->columnWidth(c),
                   qPrintable(name + " " + t->item(row, c)->text()));
        }
      }
    }
  }
}

// On the panel's own area: the shared check of every program's windows,
// then this window's own, for what the shared one leaves out (a read-only
// edit's text, a label inside the window, the grid's rows and cells).
void ExpectFitsTheScreen(QWidget* top, const QString& shot) {
  const QStringList problems = qtc::testing::SmallScreenProblems(top, shot);
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
  ExpectWhole(top, shot);
}

void Shoot(QWidget* form, const QString& name) {
  const QByteArray dir = qgetenv("CAM_FIT_SCREENSHOTS");
  if (!dir.isEmpty()) form->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

}  // namespace

// The window opens at 817 x 600 and keeps that size whatever it comes to
// show (a long depth, the shape panel, every kind's name); it fits a
// 1024 x 600 panel under a title bar; everywhere, every control is inside
// and every text whole. CAM_FIT_SCREENSHOTS names a folder for pictures.
void CamWindowTest::fitsA1024x600ScreenWithEveryTextWhole() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.size(), QSize(817, 600));
  QVERIFY(form.minimumSizeHint().width() <= 817);
  QVERIFY(form.minimumSizeHint().height() <= qtc::testing::SmallScreenArea().height());
  ExpectWhole(&form, "start, parameter panel");
  for (QToolButton* b : {form.sb40, form.sb41, form.sb42}) QVERIFY(b->width() >= 41);
  Shoot(&form, "817x600-parameters.png");
  form.LabelClick(6);
  ExpectWhole(&form, "float editor");
  form.Edits[cam::kCutDepth]->setText("-0.300000000000001");
  QTest::mouseClick(form.bParOK, Qt::LeftButton);
  QCoreApplication::processEvents();
  QCOMPARE(form.size(), QSize(817, 600));
  ExpectWhole(&form, "long depth");
  form.ShowShapeMode();
  QCoreApplication::processEvents();
  QCOMPARE(form.size(), QSize(817, 600));
  ExpectWhole(&form, "shape panel");
  Shoot(&form, "817x600-shapes.png");
  form.sbHideClick();
  for (int32_t kind = 0; kind <= cam::kDrillPoint; ++kind) {
    form.SetElementKind(kind);
    QCoreApplication::processEvents();
    QCOMPARE(form.size(), QSize(817, 600));
    ExpectWhole(&form, "kind " + QString::number(kind));
  }
  for (const QSize size : {qtc::testing::SmallScreenArea(), form.minimumSizeHint()}) {
    form.resize(size);
    QCoreApplication::processEvents();
    QCOMPARE(form.size(), size);
    form.sbQ3Click();
    const QString at = QString("contourcam-%1x%2").arg(size.width()).arg(size.height());
    ExpectFitsTheScreen(&form, at + "-parameters");
    QCOMPARE(form.size(), size);
    form.sbQ3Click();
    form.ShowShapeMode();
    QCoreApplication::processEvents();
    ExpectFitsTheScreen(&form, at + "-shapes");
    QCOMPARE(form.size(), size);
    form.sbHideClick();
  }
  // The coordinate dialog at its size.
  form.Form23->eR->setVisible(true);
  form.Form23->bR->setVisible(true);
  ExpectFitsTheScreen(form.Form23, "contourcam-coordinate-dialog");
  form.Form23->hide();
}

namespace {

// Clicks the button captioned `answer` of the next message box when it
// shows, however long it takes to come; `title` receives the box's title.
void AnswerNextBox(const QString& answer, bool* asked, QString* title = nullptr) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, answer, asked, title] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll->stop();
    poll->deleteLater();
    *asked = true;
    if (title) *title = box->windowTitle();
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == answer) QTest::mouseClick(b, Qt::LeftButton);
    }
  });
  poll->start();
}

void ClickRow(QListView* list, int row) {
  const QRect r = list->visualRect(list->model()->index(row, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

// eCode shows the current program line however the row became current:
// a click, the arrow keys, the program selecting the last line. So Enter
// replaces the line the operator sees.
void CamWindowTest::lineEditorFollowsTheCurrentRow() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.bStartP, Qt::LeftButton);
  ClickRow(form.lb1, 14);
  QCOMPARE(form.eCode->text(), QString("G0 X0 Y0"));
  QTest::keyClick(form.lb1, Qt::Key_Up);
  QCOMPARE(form.eCode->text(), QString("G40"));
  QTest::keyClick(form.lb1, Qt::Key_Down);
  QCOMPARE(form.eCode->text(), QString("G0 X0 Y0"));
  form.eCode->setFocus();
  form.eCode->selectAll();
  QTest::keyClicks(form.eCode, "G0 X5 Y5");
  QTest::keyClick(form.eCode, Qt::Key_Return);
  QCOMPARE(form.Doc().Program[13], std::string("G40"));
  QCOMPARE(form.Doc().Program[14], std::string("G0 X5 Y5"));
  QCOMPARE(form.Doc().Derived.CamStart.X, 5.0);  // redrawn
  // The program's own selection: the last line after a contour is written.
  form.Memo2->setPlainText("G1 X10 Y5");
  form.sbQ3Click();
  form.Edits[cam::kCutDepth]->setText("-1");
  form.Edits[cam::kDepthPerPass]->setText("1");
  QTest::mouseClick(form.bParOK, Qt::LeftButton);
  qtc::TMessageCapture messages;
  form.bContFile1Click();
  QCOMPARE(messages.Texts(), QStringList{});
  QCOMPARE(form.eCode->text(), QString::fromStdString(form.Doc().Program.back()));
}

// A depth typed without its minus (or at the start height) cuts nothing: it
// is refused with its message, as a depth per pass of 0 is, for a contour
// and for a drill point, and the program is left as it was.
void CamWindowTest::depthWithoutItsMinusIsRefused() {
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  for (auto [i, text] : {std::pair{cam::kDiameter, "3"}, {cam::kHorizontalFeed, "300"},
                         {cam::kVerticalFeed, "60"}, {cam::kDepthPerPass, "1"}, {cam::kCutDepth, "2"}}) {
    form.Edits[i]->selectAll();
    QTest::keyClicks(form.Edits[i], text);
  }
  QTest::mouseClick(form.bParOK, Qt::LeftButton);
  const auto before = form.Doc().Program;
  qtc::TMessageCapture messages;
  QTest::mouseClick(form.Memo2->viewport(), Qt::LeftButton);
  QTest::keyClicks(form.Memo2, "G1 X10 Y0");
  form.RunPopup = [](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->text() == Text("В файл")) a->trigger();
    }
  };
  QTest::mouseClick(form.bCallMenuContur, Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{Text(cam::texts::kMsgDepthNotBelowStart)});
  QCOMPARE(form.Doc().Program, before);
  QCOMPARE(form.Doc().Contour, std::vector<std::string>{"G1 X10 Y0"});
  // A drill point with the same depth.
  form.Memo2->clear();
  form.SetElementKind(cam::kDrillPoint);
  form.Doc().CamTarget = cnc::MakePos(5, 5, 0);
  form.WriteElement(cam::kDrillPoint, form.Doc().CamStart, form.Doc().CamTarget, {});
  form.bFileClick();
  QCOMPARE(messages.Texts().size(), qsizetype(2));
  QCOMPARE(form.Doc().Program, before);
}

// A changed program is never dropped without asking (Сохранить / Не
// сохранять / Отмена) on close, "Новый" and "Открыть"; an unchanged one,
// just begun, opened or saved, is dropped without a question.
void CamWindowTest::unsavedWorkIsNeverDroppedWithoutAsking() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkpath("gcode"));
  auto form = std::make_unique<TForm22>(dir.path());
  form->show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  QTest::mouseClick(form->bParOK, Qt::LeftButton);  // the first header: nothing to lose yet
  QVERIFY(!form->Modified());
  const auto edit = [&form](const char* text, int row = 14) {
    ClickRow(form->lb1, row);
    form->eCode->setFocus();
    form->eCode->selectAll();
    QTest::keyClicks(form->eCode, text);
    QTest::keyClick(form->eCode, Qt::Key_Return);
  };
  edit("G0 X7 Y7");
  QVERIFY(form->Modified());
  // Close: Отмена keeps the window and the work.
  bool asked = false;
  AnswerNextBox(Text("Отмена"), &asked);
  QVERIFY(!form->close());
  QVERIFY(asked);
  QVERIFY(form->isVisible());
  QCOMPARE(form->Doc().Program[14], std::string("G0 X7 Y7"));
  // Новый: Отмена keeps it, Не сохранять drops it.
  asked = false;
  AnswerNextBox(Text("Отмена"), &asked);
  QTest::mouseClick(form->bStartP, Qt::LeftButton);
  QVERIFY(asked);
  QCOMPARE(form->Doc().Program[14], std::string("G0 X7 Y7"));
  asked = false;
  AnswerNextBox(Text("Не сохранять"), &asked);
  QTest::mouseClick(form->bStartP, Qt::LeftButton);
  QVERIFY(asked);
  QCOMPARE(form->Doc().Program[14], std::string("G0 X0 Y0"));
  QVERIFY(!form->Modified());
  // Открыть: Сохранить saves first, then opens.
  edit("G0 X8 Y8");
  const QString saved = dir.filePath("gcode/kept.nc");
  const QString other = dir.filePath("gcode/other.nc");
  QFile f(other);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("G0 X1 Y1\n");
  f.close();
  form->AskSaveName = [&](QWidget*, const QString&) { return saved; };
  form->AskOpenName = [&](QWidget*, const QString&) { return other; };
  asked = false;
  AnswerNextBox(Text("Сохранить"), &asked);
  QTest::mouseClick(form->bOpen, Qt::LeftButton);
  QVERIFY(asked);
  QVERIFY(ReadAll(saved).contains("G0 X8 Y8\n"));
  QCOMPARE(form->Doc().Program, std::vector<std::string>{"G0 X1 Y1"});
  QVERIFY(!form->Modified());
  // A save cancelled in its file dialog keeps the program and the window.
  edit("G0 X9 Y9", 0);
  form->AskSaveName = [](QWidget*, const QString&) { return QString(); };
  asked = false;
  AnswerNextBox(Text("Сохранить"), &asked);
  QVERIFY(!form->close());
  QVERIFY(asked);
  QVERIFY(form->isVisible());
  // Unchanged since the save: closes without a question.
  form->AskSaveName = [&](QWidget*, const QString&) { return saved; };
  QTest::mouseClick(form->bSave, Qt::LeftButton);
  int questions = 0;
  form->AskSaveChanges = [&questions](QWidget*) {
    ++questions;
    return QMessageBox::Cancel;
  };
  QVERIFY(form->close());
  QCOMPARE(questions, 0);
}

// Opening names the lines the controller will refuse: numbers written with
// an exponent, in either case. The program is opened as it is.
void CamWindowTest::openNamesTheLinesTheControllerRefuses() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkpath("gcode"));
  const QString name = dir.filePath("gcode/e.nc");
  WriteAll(name, "G90\nG1 X1E1 Y5 F100\n(X1E1 in a comment)\nG0 X2e-1\nG1 X1 Y1\n");
  TForm22 form(dir.path());
  form.AskOpenName = [&](QWidget*, const QString&) { return name; };
  qtc::TMessageCapture messages;
  QTest::mouseClick(form.bOpen, Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{Text(cam::texts::kMsgExponentLines).arg("2, 4")});
  QCOMPARE(form.Doc().Program.size(), size_t{5});
  // A clean program opens without a word.
  WriteAll(name, "G90\nG1 X10 Y5 F100\n");
  messages.Clear();
  QTest::mouseClick(form.bOpen, Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{});
}

namespace {

QString GoldenPath(const char* name) { return QString(CNC_SOURCE_DIR) + "/contourcam/testdata/" + name; }

// Key clicks for any text: a Russian keyboard's letters come as key events
// with their text and no Latin key code.
void TypeText(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(w, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

// Types `text` into eCode for program line `row` and presses Enter, as the
// operator does.
void EditLine(TForm22& form, int row, const QString& text) {
  ClickRow(form.lb1, row);
  form.eCode->setFocus();
  form.eCode->selectAll();
  TypeText(form.eCode, text);
  QTest::keyClick(form.eCode, Qt::Key_Return);
}

QByteArray Utf16Le(const QString& text) {
  QByteArray out;
  for (const QChar c : text) {
    out += static_cast<char>(c.unicode() & 0xFF);
    out += static_cast<char>(c.unicode() >> 8);
  }
  return out;
}

}  // namespace

// The contour being drawn is the operator's work: close, "Новый" and
// "Открыть" ask before dropping it (Сбросить контур / Отмена). An opened
// program starts with none of it: no contour drawn from its end, its next
// shape numbered after its own last header, an empty line editor.
void CamWindowTest::contourBeingDrawnIsWorkAndStaysWithItsProgram() {
  QTemporaryDir dir;
  auto form = std::make_unique<TForm22>(dir.path());
  form->show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  for (auto [i, text] : {std::pair{cam::kDiameter, "3"}, {cam::kHorizontalFeed, "300"}, {cam::kVerticalFeed, "60"},
                         {cam::kDepthPerPass, "1"}, {cam::kCutDepth, "-1"}, {cam::kRapidLift, "15"},
                         {cam::kSlowLift, "3"}}) {
    form->Edits[i]->selectAll();
    QTest::keyClicks(form->Edits[i], text);
  }
  QTest::mouseClick(form->bParOK, Qt::LeftButton);  // the header: nothing to lose yet
  const auto drawContour = [&form] {
    QTest::mouseClick(form->Memo2->viewport(), Qt::LeftButton);
    QTest::keyClicks(form->Memo2, "G1 X30 Y0");
    QCOMPARE(form->Doc().Contour, std::vector<std::string>{"G1 X30 Y0"});
  };
  drawContour();
  QVERIFY(!form->Modified());  // the program itself is as begun
  bool asked = false;
  AnswerNextBox(Text("Отмена"), &asked);
  QVERIFY(!form->close());
  QVERIFY(asked);
  QVERIFY(form->isVisible());
  asked = false;
  AnswerNextBox(Text("Отмена"), &asked);
  QTest::mouseClick(form->bStartP, Qt::LeftButton);
  QVERIFY(asked);
  QCOMPARE(form->Memo2->toPlainText(), QString("G1 X30 Y0"));
  asked = false;
  AnswerNextBox(Text("Сбросить контур"), &asked);
  QTest::mouseClick(form->bStartP, Qt::LeftButton);
  QVERIFY(asked);
  QVERIFY(form->Doc().Contour.empty());
  QCOMPARE(form->Memo2->toPlainText(), QString());

  ClickRow(form->lb1, 14);
  QCOMPARE(form->eCode->text(), QString("G0 X0 Y0"));
  drawContour();
  const QString golden = GoldenPath("shapes.nc");
  form->AskOpenName = [&](QWidget*, const QString&) { return golden; };
  asked = false;
  AnswerNextBox(Text("Отмена"), &asked);
  QTest::mouseClick(form->bOpen, Qt::LeftButton);
  QVERIFY(asked);
  QCOMPARE(form->Doc().Program.size(), size_t{15});
  asked = false;
  AnswerNextBox(Text("Сбросить контур"), &asked);
  QTest::mouseClick(form->bOpen, Qt::LeftButton);
  QVERIFY(asked);
  const std::vector<std::string> opened = cam::ProgramFromFileText(ReadAll(golden).toStdString());
  QCOMPARE(form->Doc().Program, opened);
  QVERIFY(form->Doc().Contour.empty());
  QCOMPARE(form->Memo2->toPlainText(), QString());
  QCOMPARE(form->eCode->text(), QString());
  QVERIFY(!form->Modified());
  // A contour drawn now starts at the opened program's end, and goes in
  // under the next number after the file's last shape (4).
  QCOMPARE(form->Doc().ShapeCount, 4);
  drawContour();
  QCOMPARE(form->Doc().Derived.ContourFirst, cnc::MakePos(70, 5, 15));
  form->bContFile1Click();
  QVERIFY(std::equal(opened.begin(), opened.end() - 3, form->Doc().Program.begin()));
  const auto count = [&form](const char* line) {
    return std::count(form->Doc().Program.begin(), form->Doc().Program.end(), std::string(line));
  };
  QCOMPARE(count("(* Shape # 2)"), 1);
  QCOMPARE(count("(* Shape # 5)"), 1);
  form->AskSaveChanges = [](QWidget*) { return QMessageBox::Discard; };
}

// A program in another encoding is told on opening and shown converted;
// saved after one line was edited, the file holds that line in its own
// encoding and every other byte as it was, line ends, byte-order mark and
// the bytes UTF-8 cannot show (Windows-1251's undefined 0x98, half a UTF-16
// surrogate pair) included. A line the encoding cannot hold is refused.
void CamWindowTest::foreignEncodingIsToldAndEveryUneditedByteKept_data() {
  QTest::addColumn<QString>("encoding");
  QTest::addColumn<QByteArray>("bom");
  QTest::addColumn<QByteArray>("lineEnd");
  QTest::addColumn<QByteArrayList>("lines");  // as the file holds them; line 2 gets edited
  QTest::addColumn<QByteArray>("edited");     // "G1 X25 Y10 (чистовой)" as the file must hold it
  QTest::addColumn<bool>("refuses");          // "G1 X20 Y10 (中)" has no bytes there
  const QStringList texts{Text("(Деталь: крышка корпуса)"), "G90", Text("G1 X20 Y10 (чистовой)"),
                          "G1 X0 Y0", "M2"};
  const QString edited = Text("G1 X25 Y10 (чистовой)");
  QTest::newRow("Windows-1251, LF")
      << "Windows-1251" << QByteArray() << QByteArray("\n")
      << QByteArrayList{"(\xC4\xE5\xF2\xE0\xEB\xFC: \xEA\xF0\xFB\xF8\xEA\xE0 \xEA\xEE\xF0\xEF\xF3\xF1\xE0)", "G90",
                        "G1 X20 Y10 (\xF7\xE8\xF1\xF2\xEE\xE2\xEE\xE9)", "(\x98)", "G1 X0 Y0", "M2"}
      << QByteArray("G1 X25 Y10 (\xF7\xE8\xF1\xF2\xEE\xE2\xEE\xE9)") << true;
  QTest::newRow("DOS 866, CR LF")
      << "DOS 866" << QByteArray() << QByteArray("\r\n")
      << QByteArrayList{"(\x84\xA5\xE2\xA0\xAB\xEC: \xAA\xE0\xEB\xE8\xAA\xA0 \xAA\xAE\xE0\xAF\xE3\xE1\xA0)", "G90",
                        "G1 X20 Y10 (\xE7\xA8\xE1\xE2\xAE\xA2\xAE\xA9)", "G1 X0 Y0", "M2"}
      << QByteArray("G1 X25 Y10 (\xE7\xA8\xE1\xE2\xAE\xA2\xAE\xA9)") << true;
  QByteArrayList utf16;
  for (const QString& t : texts) utf16 << Utf16Le(t);
  utf16.insert(3, Utf16Le("(") + QByteArray("\x00\xDC", 2) + Utf16Le(")"));
  QTest::newRow("UTF-16 with its mark, CR LF")
      << "UTF-16" << QByteArray("\xFF\xFE") << Utf16Le("\r\n") << utf16 << Utf16Le(edited) << false;
}

void CamWindowTest::foreignEncodingIsToldAndEveryUneditedByteKept() {
  QFETCH(QString, encoding);
  QFETCH(QByteArray, bom);
  QFETCH(QByteArray, lineEnd);
  QFETCH(QByteArrayList, lines);
  QFETCH(QByteArray, edited);
  QFETCH(bool, refuses);
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkpath("gcode"));
  const QString name = dir.filePath("gcode/part.nc");
  WriteAll(name, bom + lines.join(lineEnd) + lineEnd);
  TForm22 form(dir.path());
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.AskOpenName = [&](QWidget*, const QString&) { return name; };
  qtc::TMessageCapture messages;
  QTest::mouseClick(form.bOpen, Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{Text(cam::texts::kMsgProgramEncoding).arg(encoding)});
  QCOMPARE(form.Doc().Program[0], std::string("(Деталь: крышка корпуса)"));
  QCOMPARE(form.lb1->model()->index(2, 0).data().toString(), Text("G1 X20 Y10 (чистовой)"));
  messages.Clear();
  EditLine(form, 2, Text("G1 X20 Y10 (中)"));
  if (refuses) {
    QCOMPARE(messages.Texts(), QStringList{Text(cam::texts::kMsgLineNotInEncoding).arg(encoding)});
    QCOMPARE(form.Doc().Program[2], std::string("G1 X20 Y10 (чистовой)"));
  } else {
    QCOMPARE(messages.Texts(), QStringList{});
  }
  EditLine(form, 2, Text("G1 X25 Y10 (чистовой)"));
  QCOMPARE(form.Doc().Program[2], std::string("G1 X25 Y10 (чистовой)"));
  const QString saved = dir.filePath("gcode/saved.nc");
  form.AskSaveName = [&](QWidget*, const QString&) { return saved; };
  form.ChRel->setChecked(true);
  QTest::mouseClick(form.bSave, Qt::LeftButton);
  lines[2] = edited;
  QCOMPARE(ReadAll(saved), bom + lines.join(lineEnd) + lineEnd);
  // The relative copy holds the same lines, in the same encoding.
  const QByteArray relative = ReadAll(saved + ".rel");
  const QByteArray mode = encoding == "UTF-16" ? Utf16Le("G91(Rel. Coord)") : QByteArray("G91(Rel. Coord)");
  QVERIFY(relative.startsWith(bom + lines[0] + lineEnd + mode + lineEnd));
}

// cam.par in UTF-16 is told, read (the depth is the file's -1.5, not the
// default -3) and written back in UTF-16 with its mark and line ends.
void CamWindowTest::utf16CamParIsToldReadAndKept() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkpath("ust"));
  const QString camPar = dir.filePath("ust/cam.par");
  QStringList texts{"3", "6000", "300", "60", "0", "-1.5", "0.5", "15", "100", "3"};
  WriteAll(camPar, "\xFF\xFE" + Utf16Le(texts.join("\r\n") + "\r\n"));
  qtc::TMessageCapture messages;
  {
    TForm22 form(dir.path());
    QCOMPARE(messages.Texts(),
             QStringList{Text(cam::texts::kMsgCamParEncoding).arg(QDir::toNativeSeparators(camPar), "UTF-16")});
    QCOMPARE(form.Edits[cam::kCutDepth]->text(), QString("-1.5"));
    QCOMPARE(form.Doc().Params.CutDepth, -1.5);
    form.Edits[cam::kRpm]->setText("7000");
  }
  QCOMPARE(messages.Texts().size(), qsizetype(1));  // written without a word
  texts[1] = "7000";
  QCOMPARE(ReadAll(camPar), "\xFF\xFE" + Utf16Le(texts.join("\r\n") + "\r\n"));
}

// The program's message boxes, the questions included, carry its name, the
// window's caption, not the executable's file name.
void CamWindowTest::messageBoxesCarryTheProgramsName() {
  QTemporaryDir dir;
  auto form = std::make_unique<TForm22>(dir.path());
  form->show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  {
    qtc::TMessageCapture messages;
    form->AskOpenName = [&](QWidget*, const QString&) { return dir.filePath("gcode/none.nc"); };
    form->bOpenClick();
    QCOMPARE(messages.Messages().size(), size_t{1});
    QCOMPARE(messages.Messages().front().Title, QString("CAM-Morvik"));
  }
  QTest::mouseClick(form->bParOK, Qt::LeftButton);
  EditLine(*form, 14, "G0 X7 Y7");
  QTest::mouseClick(form->Memo2->viewport(), Qt::LeftButton);
  QTest::keyClicks(form->Memo2, "G1 X30 Y0");
  // The contour's question, then, the contour wiped, the program's.
  for (const char* question : {"contour", "program"}) {
    bool asked = false;
    QString title;
    AnswerNextBox(Text("Отмена"), &asked, &title);
    QVERIFY(!form->close());
    QVERIFY2(asked, question);
    QCOMPARE(title, QString("CAM-Morvik"));
    form->contEraseClick();
  }
  form->AskSaveChanges = [](QWidget*) { return QMessageBox::Discard; };
}

// A popup menu never opens under the pointer (a window manager whose focus
// follows the pointer would take the focus away as it maps, and the menu
// would close), wherever on a 1024 x 600 screen the click was, and always
// whole on the screen.
void CamWindowTest::menusOpenBesideThePointer() {
  const QRect screen(0, 0, 1024, 600);
  const QSize menu(120, 66);
  const QPoint clicks[] = {{500, 300}, {1020, 300}, {500, 598}, {1023, 599}, {0, 0}, {904, 534}, {903, 533}};
  for (const QPoint click : clicks) {
    const QRect at(cam::MenuPointBeside(menu, click, screen), menu);
    const QString where = QString("%1,%2 -> %3,%4").arg(click.x()).arg(click.y()).arg(at.x()).arg(at.y());
    QVERIFY2(!at.contains(click), qPrintable(where));
    QVERIFY2(screen.contains(at), qPrintable(where));
  }
}

// Under Xvfb (or offscreen) with CAM_SCREENSHOT set: the window with its
// parameter panel into that PNG file.
void CamWindowTest::screenshot() {
  const QByteArray out = qgetenv("CAM_SCREENSHOT");
  if (out.isEmpty()) QSKIP("CAM_SCREENSHOT not set");
  QTemporaryDir dir;
  TForm22 form(dir.path());
  form.Edits[cam::kDiameter]->setText("3");
  form.bStartPClick();
  form.Doc().Program.push_back("G1 X40 Y30");
  form.Doc().Contour = {"G1 X60 Y30", "G2 X70 Y20 I0.000 J-10.000"};
  form.RedrawView();
  form.sbQ3Click();
  form.LabelClick(1);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTest::qWait(200);
  QVERIFY(form.grab().save(QString::fromLocal8Bit(out)));
}

}  // namespace mainwindow_qt_test

CNC_QTEST_MAIN(mainwindow_qt_test::CamWindowTest);
#include "mainwindow_qt_test.moc"
