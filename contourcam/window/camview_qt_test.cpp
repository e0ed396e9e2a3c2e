// The view and element entry through the window: synthetic mouse events on
// the drawing panel, the menus answered by a chooser, the dialog typed in.
#include "camtexts.h"
#include "camview.h"
#include "cncglobals.h"
#include "element.h"
#include "garray.h"
#include "msgbox.h"
#include "preview.h"
#include "qnumtext.h"
#include "testing/pixel_hash.h"
#include "mainwindow.h"

#include <QAction>
#include <QFile>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QByteArray>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "qtestmain.h"

namespace camview_qt_test {

using cam::TForm22;

class CamViewTest : public QObject {
  Q_OBJECT
 private slots:
  void snapTruncatesTowardZero();
  void zoomAboutPointKeepsThePointUnderTheMouse();
  void gridDotsAtStartAndAfterZoomingIn();
  void wheelIsIgnoredUnderTheParameterPanelAndStopsAtTheEnds();
  void lineByPressAndRelease();
  void arcByEndAndCentreClicks();
  void dragPansAndPlacesNothing();
  void panStepDrawsTheSameWithoutInterpreting();
  void redrawsKeepEveryPixel();
  void circleFirstClickWritesRadiusZeroUnderG41();
  void menusShowWhatTheContourAllows();
  void dialogRejectsWhatIsNotANumber();
  void dialogOkPlacesTheTypedElement();
  void arcCentreNeedsAMoveOffTheEndPoint();
  void typedContourIsJudgedByItsTextNow();
  void placedDrillPointIsDrawn();
  void drillDepthWithoutItsMinusIsRefused();
  void enterInTheDialogsXAppliesXAlone();
  void dialogRefusesACoordinateNoCounterHolds();
  void screenshot();
};

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A window whose panel is 400 px high, its parameter panel closed, and
// whose menus are answered by `choice` (an item text; empty: no choice).
struct TWindow {
  QTemporaryDir dir;
  std::unique_ptr<TForm22> form;
  QString choice;
  QStringList menusShown;

  TWindow() {
    form = std::make_unique<TForm22>(dir.path());
    form->p1->resize(500, 400);
    form->p1Resize();
    form->Edits[cam::kDiameter]->setText("3");
    form->bParOKClick();  // hides the panel, writes the header
    form->RunPopup = [this](QMenu* menu) {
      menusShown << menu->objectName();
      for (QAction* a : menu->actions()) {
        if (a->isVisible() && a->text() == choice) {
          a->trigger();
          return;
        }
      }
    };
    form->RedrawView();
  }

  void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(x, y), form->p1->mapToGlobal(QPointF(x, y)), button, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(form->p1, &e);
  }
  void Move(int x, int y, Qt::MouseButtons buttons = Qt::NoButton) {
    Send(QEvent::MouseMove, x, y, Qt::NoButton, buttons);
  }
  void Click(int x, int y) {
    Move(x, y);
    Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
  }
  void Press(int x, int y) { Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton); }
  void Release(int x, int y) { Send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton); }
  // A click where the mouse already is: no move before it.
  void ClickHere(int x, int y) {
    Press(x, y);
    Release(x, y);
  }
  void DoubleClickHere(int x, int y) {
    ClickHere(x, y);
    Send(QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, Qt::LeftButton);
    Release(x, y);
  }
  // The element menu from a click on the kind display, answered with `item`.
  void ChooseKind(const char* item) {
    choice = Text(item);
    QTest::mouseClick(form->Edit2, Qt::LeftButton);
  }
  // The parameters typed into their edits and applied, then "Новый": a
  // 3 mm cutter at 6000 rpm, feeds 300 and 60, from 0 by 1 to -2, lifts
  // 15 and 3.
  void UseParams() {
    const std::pair<int, const char*> texts[] = {
        {cam::kDiameter, "3"}, {cam::kRpm, "6000"}, {cam::kHorizontalFeed, "300"},
        {cam::kVerticalFeed, "60"}, {cam::kStartHeight, "0"}, {cam::kCutDepth, "-2"},
        {cam::kDepthPerPass, "1"}, {cam::kRapidLift, "15"}, {cam::kSlowLift, "3"}};
    form->sbQ3Click();
    for (const auto& [i, text] : texts) {
      form->Edits[i]->selectAll();
      QTest::keyClicks(form->Edits[i], text);
    }
    QTest::mouseClick(form->bParOK, Qt::LeftButton);
    QTest::mouseClick(form->bStartP, Qt::LeftButton);
  }
  // Saves through the Save button into a file of the window's folder;
  // returns its text with the stamp of line 0 as the golden files have it.
  QByteArray Save(const QString& name) {
    const QString path = dir.filePath(name);
    form->AskSaveName = [path](QWidget*, const QString&) { return path; };
    QTest::mouseClick(form->bSave, Qt::LeftButton);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray text = f.readAll();
    return "(* CAM Morvik 13-12-26 21:05:09)" + text.mid(text.indexOf('\n'));
  }
  QString Cell(int row, int col) const { return form->sgCrd->item(row, col)->text(); }
  QRgb Pixel(int x, int y) const { return form->ViewBitmap().pixel(x, y) & 0xFFFFFF; }
};

constexpr QRgb kSky = 0xA6CAF0;  // RGB(166, 202, 240)
constexpr QRgb kLime = 0x00FF00;

}  // namespace

void CamViewTest::snapTruncatesTowardZero() {
  const struct { int x, y, wx, wy; } cases[] = {{-7, 12, -5, 10}, {7, -12, 5, -10}, {103, 248, 100, 245},
                                                {4, -4, 0, 0}};
  for (const auto& c : cases) {
    int32_t x = c.x, y = c.y;
    cam::SnapToGrid(x, y);
    QCOMPARE(x, c.wx);
    QCOMPARE(y, c.wy);
  }
}

void CamViewTest::zoomAboutPointKeepsThePointUnderTheMouse() {
  TWindow w;
  w.form->p1->resize(500, 484);
  cnc::ViewPan = cnc::MakePosI(-50, -50, 0);
  cnc::ViewScale = cnc::MakePos(5, 5, 0);
  w.form->ZoomAboutPoint(10, 100, 300);
  QCOMPARE(cnc::ViewPan.X, 0);
  QCOMPARE(cnc::ViewPan.Y, 80);
  QCOMPARE(cnc::ViewScale.X, 10.0);
}

void CamViewTest::gridDotsAtStartAndAfterZoomingIn() {
  TWindow w;
  QCOMPARE(w.Pixel(50, 350), kSky);
  QCOMPARE(w.Pixel(100, 300), kSky);
  QCOMPARE(w.Pixel(550, 50), kSky);
  QVERIFY(w.Pixel(75, 350) != kSky);
  QVERIFY(w.Pixel(0, 350) != kSky);  // only the quadrant of positive X and Y
  w.form->sbMinusClick();
  w.form->sbMinusClick();
  QCOMPARE(w.form->ZoomIndex, 4);
  QCOMPARE(cnc::ViewScale.X, 20.0);
  QCOMPARE(cnc::ViewPan, cnc::MakePosI(-50, -50, 0));
  QCOMPARE(w.form->Edit1->text(), Text("Шаг 0.25мм"));
  for (auto [x, y] : {std::pair{50, 350}, {70, 350}, {50, 330}, {90, 310}}) QCOMPARE(w.Pixel(x, y), kLime);
  QVERIFY(w.Pixel(60, 350) != kLime);
  // The buttons never leave the table.
  for (int i = 0; i < 12; ++i) w.form->sbMinusClick();
  QCOMPARE(w.form->ZoomIndex, 0);
  QCOMPARE(w.form->Edit1->text(), Text("Шаг 0.01мм"));
  for (int i = 0; i < 12; ++i) w.form->sbPlusClick();
  QCOMPARE(w.form->ZoomIndex, 9);
  QCOMPARE(w.form->Edit1->text(), Text("Шаг 10мм"));
}

void CamViewTest::wheelIsIgnoredUnderTheParameterPanelAndStopsAtTheEnds() {
  TWindow w;
  w.form->sbQ3Click();  // the parameter panel again
  w.form->p1MouseWheel(-120, 100, 100);
  QCOMPARE(w.form->ZoomIndex, 6);
  w.form->sbQ3Click();
  w.form->p1MouseWheel(-120, 100, 100);
  QCOMPARE(w.form->ZoomIndex, 7);
  QCOMPARE(w.form->Edit1->text(), Text("Шаг 2.5мм"));
  for (int i = 0; i < 5; ++i) w.form->p1MouseWheel(-120, 100, 100);
  QCOMPARE(w.form->ZoomIndex, 9);
  w.form->p1MouseWheel(120, 100, 100);
  QCOMPARE(w.form->ZoomIndex, 8);
}

void CamViewTest::lineByPressAndRelease() {
  TWindow w;
  w.form->SetElementKind(cam::kLine);
  w.form->Doc().Element.clear();
  w.Move(103, 248);
  QCOMPARE(w.Cell(2, 1), QString("10.00"));
  QCOMPARE(w.Cell(2, 2), QString("21.00"));
  w.Send(QEvent::MouseButtonPress, 103, 248, Qt::LeftButton, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, 103, 248, Qt::LeftButton, Qt::NoButton);
  QCOMPARE(w.form->Doc().Element, std::vector<std::string>{"G1 X10 Y21"});
  QCOMPARE(w.form->Memo1->toPlainText(), QString("G1 X10 Y21"));
  QCOMPARE(w.menusShown, QStringList{"pmKuda"});
  QVERIFY(!w.form->InFile->isVisible());  // a cut goes only into the contour
  QVERIFY(w.form->InCont->isVisible());
  // The grid after the redraw: start, target, relative, centre.
  const QString start[] = {w.Cell(1, 1), w.Cell(1, 2)};
  QCOMPARE(w.Cell(2, 1), QString("10"));
  QCOMPARE(w.Cell(2, 2), QString("21"));
  QCOMPARE(w.Cell(3, 1), QString::number(10 - start[0].toDouble()));
  QCOMPARE(w.Cell(4, 1), QString("0"));
  QCOMPARE(w.Cell(0, 1), QString("X"));
  QCOMPARE(w.Cell(1, 0), Text("Старт абс"));
  QCOMPARE(w.Cell(4, 0), Text("Центр дуги IJK"));
  // Into the contour through the menu.
  w.choice = Text("В контур");
  w.Click(153, 248);
  QCOMPARE(w.form->Doc().Contour.back(), std::string("G1 X20 Y21"));
  QVERIFY(w.form->Doc().Element.empty());
}

void CamViewTest::arcByEndAndCentreClicks() {
  TWindow w;
  w.form->Doc().Program.push_back("G0 X0 Y0");
  w.form->RedrawView();
  w.form->SetElementKind(cam::kArcCw);
  QVERIFY(!w.form->pEnd->isHidden());
  w.Click(150, 350);  // the end: (20, 0)
  QCOMPARE(w.form->Doc().Element, std::vector<std::string>{"G0 X20 Y0"});
  QVERIFY(!w.form->pCenter->isHidden());
  QVERIFY(w.menusShown.isEmpty());
  w.Move(100, 300);
  QCOMPARE(w.Cell(4, 1), QString("10.00"));
  QCOMPARE(w.Cell(4, 2), QString("10.00"));
  w.Send(QEvent::MouseButtonPress, 100, 300, Qt::LeftButton, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, 100, 300, Qt::LeftButton, Qt::NoButton);
  QCOMPARE(w.form->Doc().Element, std::vector<std::string>{"G2 X20 Y0 I10.000 J10.000"});
  QVERIFY(!w.form->pEnd->isHidden());
  QVERIFY(w.form->pCenter->isHidden());
  QCOMPARE(w.menusShown, QStringList{"pmKuda"});
  QVERIFY(!w.form->mDial->isVisible());
}

void CamViewTest::dragPansAndPlacesNothing() {
  TWindow w;
  w.form->SetElementKind(cam::kLine);
  w.form->Doc().Element.clear();
  w.Move(100, 300);
  w.Send(QEvent::MouseButtonPress, 100, 300, Qt::LeftButton, Qt::LeftButton);
  w.Move(122, 311, Qt::LeftButton);
  QCOMPARE(cnc::ViewPan, cnc::MakePosI(-70, -40, 0));
  w.Send(QEvent::MouseButtonRelease, 122, 311, Qt::LeftButton, Qt::NoButton);
  QVERIFY(w.form->Doc().Element.empty());
  QVERIFY(w.menusShown.isEmpty());
  QVERIFY(!w.form->PanDragged);
}

void CamViewTest::panStepDrawsTheSameWithoutInterpreting() {
  TWindow w;
  w.form->sb41Click();
  for (const char* line : {"G0 X10 Y10", "G1 X40 Y10 Z-2", "G2 X60 Y30 I0 J20", "G3 X40 Y50 I-20 J0"}) {
    w.form->Doc().Program.push_back(line);
  }
  w.form->Doc().Contour = {"G1 X70 Y70"};
  w.form->RedrawView();
  const cam::TCamDoc before = w.form->Doc();
  w.Move(100, 300);
  w.Send(QEvent::MouseButtonPress, 100, 300, Qt::LeftButton, Qt::LeftButton);
  w.form->Doc().CamStart = cnc::MakePos(99, 99, 99);  // as a writer may leave it
  cnc::CmdArray.clear();
  w.Move(137, 262, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, 137, 262, Qt::LeftButton, Qt::NoButton);
  QVERIFY(cnc::CmdArray.empty());  // nothing was interpreted
  QCOMPARE(w.form->Doc().CamStart, before.CamStart);
  QCOMPARE(w.form->Doc().CompMode, 41);
  const QImage panned = w.form->ViewBitmap().copy();
  w.form->Doc().Program.push_back("(nothing to draw)");
  w.form->RedrawView();
  QVERIFY(!cnc::CmdArray.empty());
  QVERIFY(w.form->ViewBitmap() == panned);
}

namespace {


// Shapes as the passes write them (each outline again one pass deeper, its
// compensated copy beside it), a circle, a drill point and a line the
// interpreter cannot read.
std::vector<std::string> PassesProgram() {
  std::vector<std::string> out = {"G21 G90", "T300 M6", "G0 Z5"};
  for (int shape = 0; shape < 3; ++shape) {
    const std::string x0 = std::to_string(10 + shape * 30), x1 = std::to_string(30 + shape * 30);
    const std::string y0 = std::to_string(10 + shape * 8), y1 = std::to_string(30 + shape * 8);
    for (int pass = 1; pass <= 3; ++pass) {
      const std::string z = "Z-" + std::to_string(pass) + ".5";
      out.push_back("G0 X" + x0 + " Y" + y0);
      out.push_back(shape == 1 ? "G42" : "G41");
      out.push_back("G1 " + z + " F300");
      out.push_back("G1 Y" + y1);
      out.push_back("G2 X" + x1 + " Y" + y1 + " I10 J0");
      out.push_back("G1 Y" + y0);
      out.push_back("G3 X" + x0 + " Y" + y0 + " I-10 J-5");
      out.push_back("G40 G0 Z5");
    }
  }
  out.insert(out.end(), {"G0 X60 Y60", "G1 Z-4", "G2 X60 Y60 I-6 J0", "G0 Z5", "G0 X75 Y5",
                         "G1 Z-6", "G0 Z5", "X1.2.3"});
  return out;
}

}  // namespace

// Every pixel of the view as it was when these hashes were taken: the
// redraw may get faster, but not one pixel may move. The start view, a view
// zoomed in until shapes run off the image, a drag (which draws the last
// picture again, shifted), the finest grid, a small scale.
void CamViewTest::redrawsKeepEveryPixel() {
  TWindow w;
  qtc::TMessageCapture messages;
  w.form->Edits[cam::kCutDepth]->setText("-3");  // depths ramp to blue, and deeper lines lower it
  w.form->bParOKClick();
  w.form->Doc().Program = PassesProgram();
  w.form->Doc().Contour = {"G1 X70 Y70", "G3 X90 Y50 I0 J-20"};
  w.form->Doc().Element = {"G1 X95 Y20"};
  std::vector<std::string> got;
  std::vector<QImage> images;
  const auto take = [&] {
    images.push_back(w.form->ViewBitmap().copy());
    got.push_back(cnc::testing::PixelHash(images.back()));
  };
  w.form->RedrawView();
  take();
  w.form->sbMinusClick();
  w.form->sbMinusClick();
  take();
  w.Move(300, 200);
  w.Send(QEvent::MouseButtonPress, 300, 200, Qt::LeftButton, Qt::LeftButton);
  w.Move(180, 320, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, 180, 320, Qt::LeftButton, Qt::NoButton);
  take();
  for (int i = 0; i < 12; ++i) w.form->sbPlusClick();
  take();
  w.form->sbMinusClick();
  w.form->sbMinusClick();
  take();
  const std::vector<std::string> want = {
      "08c05ebecfe43707e2f554365fa026a5df21a01f", "dfb24a211e46c74e78667dc9423b9c929745a89a",
      "37528f1d63fb7001290653f1c454db2c5e279041", "228bdca7d150b8004abb5f99f4ed3439e9634f67",
      "4ce6c7431b42b87df35c049f6beddf6d0ab89587"};
  if (got != want) {
    // The images beside the test, for a look.
    QString all;
    for (size_t i = 0; i < got.size(); ++i) {
      images[i].save(QString("view-%1.png").arg(i));
      all += QString::fromStdString("\"" + got[i] + "\", ");
    }
    QFAIL(qPrintable("the view's pixels hash to " + all + "images in view-N.png"));
  }
}

void CamViewTest::circleFirstClickWritesRadiusZeroUnderG41() {
  TWindow w;
  w.form->sb41Click();
  w.form->SetElementKind(cam::kCircle);
  QVERIFY(!w.form->pCenter6->isHidden());
  w.Click(150, 300);
  QVERIFY(!w.form->pRad->isHidden());
  QVERIFY(!w.form->Doc().Element.empty());
  QCOMPARE(w.form->Doc().CompMode, 41);
  QCOMPARE(w.form->Doc().CamIJK.X, 0.0);
  // The radius follows the larger cursor offset.
  w.Move(160, 280);
  QCOMPARE(w.form->Doc().CamIJK.X, 4.0);
  w.choice = Text("Отмена");
  w.Send(QEvent::MouseButtonPress, 160, 280, Qt::LeftButton, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, 160, 280, Qt::LeftButton, Qt::NoButton);
  QCOMPARE(w.menusShown, QStringList{"pmKuda"});
  QVERIFY(w.form->Doc().Element.empty());
  QCOMPARE(w.form->Doc().ElementKind, 0);
}

void CamViewTest::menusShowWhatTheContourAllows() {
  TWindow w;
  w.form->pmToolPopup();
  QVERIFY(!w.form->MenuItem9->isVisible());
  QVERIFY(w.form->KindItems[cam::kDrillPoint]->isVisible());
  w.form->Doc().Contour = {"G1 X10 Y10"};
  w.form->pmToolPopup();
  QVERIFY(w.form->MenuItem9->isVisible());
  QVERIFY(!w.form->KindItems[cam::kRapid]->isVisible());
  QVERIFY(w.form->KindItems[cam::kLine]->isVisible());
  // A rapid click into an open contour only offers the menu.
  w.form->RedrawView();
  w.form->SetElementKind(cam::kRapid);
  w.Click(100, 300);
  QCOMPARE(w.menusShown, QStringList{"pmTool"});
  QVERIFY(w.form->Doc().Element.empty());
  // The kind items reach SetElementKind.
  w.choice = Text("G3 Дуга против часовой");
  w.form->Edit2Click();
  QCOMPARE(w.form->Doc().ElementKind, 3);
  QCOMPARE(w.form->Edit2->text(), Text("G3 -Дуга против часовой"));
}

void CamViewTest::dialogRejectsWhatIsNotANumber() {
  TWindow w;
  w.form->SetElementKind(cam::kLine);
  qtc::TMessageCapture messages;
  std::vector<std::string> during;
  w.form->RunDialog = [&](QDialog*) {
    during = w.form->Doc().Element;
    const cnc::TPosition target = w.form->Doc().CamTarget;
    w.form->Form23->eX->setText("abc");
    w.form->Form23->eXEditingDone();
    w.form->Form23->bOKClick();
    w.form->Form23->bXClick();
    QCOMPARE(w.form->Doc().CamTarget, target);
    QCOMPARE(w.form->Doc().Element, during);
  };
  w.form->OpenCoordDialog();
  QCOMPARE(messages.Texts(), QStringList(3, Text("Неверный ввод")));
  QVERIFY(w.menusShown.isEmpty());
}

void CamViewTest::dialogOkPlacesTheTypedElement() {
  TWindow w;
  w.form->SetElementKind(cam::kRoundedRectangle);
  w.choice = Text("В контур");
  w.form->RunDialog = [&](QDialog*) {
    QVERIFY(!w.form->Form23->eR->isHidden());
    QCOMPARE(w.form->Form23->eR->text(), QString("1.5"));  // the tool radius
    w.form->Form23->eX->setText("30");
    w.form->Form23->eY->setText("20");
    w.form->Form23->eR->setText("4");
    w.form->Form23->bOKClick();
  };
  w.form->OpenCoordDialog();
  QCOMPARE(w.menusShown, QStringList{"pmKuda"});
  QCOMPARE(w.form->Doc().CamTarget.X, 30.0);
  QVERIFY(w.form->Doc().Element.empty());
  QCOMPARE(w.form->Doc().ElementKind, 0);
  QVERIFY(w.form->mDial->isVisible());
}

namespace {

// What the window saved against the program file of the same name in the
// test data, which the controller's loader and run check too
// (golden_run_test.cpp). CAM_UPDATE_GOLDEN writes it there instead.
void ExpectGoldenFile(const QByteArray& saved, const char* name) {
  const QString path = QString(CNC_SOURCE_DIR) + "/contourcam/testdata/" + name;
  QFile f(path);
  if (qEnvironmentVariableIsSet("CAM_UPDATE_GOLDEN")) {
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(saved);
    return;
  }
  QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
  const QList<QByteArray> want = f.readAll().split('\n');
  const QList<QByteArray> got = saved.split('\n');
  for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i) {
    QVERIFY2(got[i] == want[i], qPrintable(QString("%1 line %2: %3, not %4").arg(name).arg(i + 1)
                                               .arg(QString::fromUtf8(got[i]), QString::fromUtf8(want[i]))));
  }
  QCOMPARE(got.size(), want.size());
}

// Answers the next modal dialog when it shows: `act` runs inside its loop.
void WhenDialogShows(QDialog* dialog, std::function<void()> act) {
  auto* poll = new QTimer(dialog);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, act] {
    if (!dialog->isVisible()) return;
    poll->deleteLater();
    poll->stop();
    act();
  });
  poll->start();
}

}  // namespace

// The arc's centre click places the arc only once the mouse has moved off
// the end point's click: a second click, or a double click, on the end
// point writes nothing, after a kind change and after an earlier arc alike.
// The contour is then written and saved, and runs (golden_run_test.cpp).
void CamViewTest::arcCentreNeedsAMoveOffTheEndPoint() {
  TWindow w;
  w.UseParams();
  // By the right button, as the operator opens it over the drawing.
  w.choice = Text("G2 Дуга по часовой");
  w.Send(QEvent::MouseButtonPress, 400, 50, Qt::RightButton, Qt::RightButton);
  w.Send(QEvent::MouseButtonRelease, 400, 50, Qt::RightButton, Qt::NoButton);
  QCOMPARE(w.form->Doc().ElementKind, cam::kArcCw);
  w.menusShown.clear();
  w.choice = Text("В контур");
  const std::vector<std::string> placeholder = {"G0 X20 Y0"};
  w.Click(150, 350);  // the end: (20, 0)
  QCOMPARE(w.form->Doc().Element, placeholder);
  w.ClickHere(150, 350);
  w.DoubleClickHere(150, 350);
  w.Move(150, 350);  // onto the end point itself: still no centre
  w.ClickHere(150, 350);
  QCOMPARE(w.form->Doc().Element, placeholder);
  QVERIFY(!w.form->pCenter->isHidden());
  QVERIFY(w.menusShown.isEmpty());
  QVERIFY(w.form->Doc().Contour.empty());
  w.Click(100, 300);  // the centre (10, 10)
  QCOMPARE(w.form->Doc().Contour, std::vector<std::string>{"G2 X20 Y0 I10.000 J10.000"});
  QCOMPARE(w.menusShown, QStringList{"pmKuda"});
  // The next arc from (20, 0) to (20, 20): a click on its end point again
  // repeats nothing of the last arc.
  w.Click(150, 250);
  w.ClickHere(150, 250);
  w.DoubleClickHere(150, 250);
  QCOMPARE(w.form->Doc().Element, std::vector<std::string>{"G0 X20 Y20"});
  QCOMPARE(w.form->Doc().Contour.size(), size_t{1});
  w.Click(150, 300);  // the centre (20, 10) on the chord: a half circle
  QCOMPARE(w.form->Doc().Contour.back(), std::string("G2 X20 Y20 I0.000 J10.000"));
  // A kind change in the centre stage drops the arc's stage and preview.
  w.Click(100, 250);
  QVERIFY(!w.form->pCenter->isHidden());
  w.ChooseKind("G1 Фрезерование");
  QVERIFY(w.form->pCenter->isHidden());
  w.choice = Text("В контур");
  w.Click(100, 350);  // G1 to (10, 0)
  QCOMPARE(w.form->Doc().Contour.back(), std::string("G1 X10 Y0"));
  w.choice = Text("В файл");
  QTest::mouseClick(w.form->bCallMenuContur, Qt::LeftButton);
  QVERIFY(w.form->Doc().Contour.empty());
  ExpectGoldenFile(w.Save("arcs.nc"), "window_arcs.nc");
}

// A contour typed into its memo is judged by its text at once, before the
// timer's redraw: the open line gets its return lines and every pass its
// depth, "Замкнуть" closes what was typed a moment ago, and the next block
// starts where the typed contour ends. A drill point closes the program;
// it is saved and runs (golden_run_test.cpp).
void CamViewTest::typedContourIsJudgedByItsTextNow() {
  TWindow w;
  w.UseParams();
  w.form->Timer1->stop();  // however slow the timer, nothing waits for it
  QTest::mouseClick(w.form->Memo2->viewport(), Qt::LeftButton);
  QTest::keyClicks(w.form->Memo2, "G1 X10 Y0");
  w.choice = Text("В файл");
  QTest::mouseClick(w.form->bCallMenuContur, Qt::LeftButton);
  const std::vector<std::string> tail(w.form->Doc().Program.begin() + 15, w.form->Doc().Program.end());
  QCOMPARE(tail, (std::vector<std::string>{
                     "G0 Z3", "F60", "G1 Z-1", "F300", "G1 X10 Y0", "F60", "G1 Z3", "G0 Z15", "G0 X0 Y0",
                     "F60", "G1 Z-2", "F300", "G1 X10 Y0", "F60", "G1 Z3", "G0 Z15", "G0 X0 Y0", "F60",
                     "G1 Z3", "G0 Z15", "F300", "(* Shape # 2)", "G40", "G0 X10 Y0"}));
  // Typed and closed at once.
  QTest::mouseClick(w.form->Memo2->viewport(), Qt::LeftButton);
  QTest::keyClicks(w.form->Memo2, "G1 X10 Y10");
  QTest::keyClick(w.form->Memo2, Qt::Key_Return);
  QTest::keyClicks(w.form->Memo2, "G1 X20 Y10");
  w.choice = Text("Замкнуть");
  QTest::mouseClick(w.form->bCallMenuContur, Qt::LeftButton);
  QCOMPARE(w.form->Doc().Contour.back(), std::string("G1 X10 Y0"));
  w.choice = Text("В файл");
  QTest::mouseClick(w.form->bCallMenuContur, Qt::LeftButton);
  QCOMPARE(w.form->Doc().Program.back(), std::string("G0 X10 Y0"));
  w.ChooseKind("Цикл сверления");
  w.choice = Text("В Файл");
  w.Click(300, 250);  // (50, 20)
  ExpectGoldenFile(w.Save("typed.nc"), "window_typed.nc");
}

// A drill point leaves the cutter's circle in the drill's colour where it
// was placed.
void CamViewTest::placedDrillPointIsDrawn() {
  TWindow w;
  w.UseParams();
  const auto yellowAround = [&w](int cx, int cy) {
    int n = 0;
    for (int y = cy - 12; y <= cy + 12; ++y) {
      for (int x = cx - 12; x <= cx + 12; ++x) n += w.Pixel(x, y) == 0xFFFF00 ? 1 : 0;
    }
    return n;
  };
  QCOMPARE(yellowAround(300, 250), 0);
  w.ChooseKind("Цикл сверления");
  w.choice = Text("В Файл");
  w.Click(300, 250);  // (50, 20)
  QVERIFY(w.form->Doc().Element.empty());
  // A circle of 1.5 mm at 5 px/mm: about 2 pi 8 pixels on its ring.
  QVERIFY2(yellowAround(300, 250) >= 30, qPrintable(QString::number(yellowAround(300, 250))));
  QCOMPARE(w.Pixel(300 + 8, 250), QRgb(0xFFFF00));
  // Panning keeps it.
  w.Move(200, 200);
  w.Press(200, 200);
  w.Move(210, 200, Qt::LeftButton);
  w.Release(210, 200);
  QCOMPARE(w.Pixel(310 + 8, 250), QRgb(0xFFFF00));
}

// A drill point placed with the mouse under a depth typed without its
// minus is refused with its message and writes nothing.
void CamViewTest::drillDepthWithoutItsMinusIsRefused() {
  TWindow w;
  w.UseParams();
  w.form->sbQ3Click();
  w.form->Edits[cam::kCutDepth]->selectAll();
  QTest::keyClicks(w.form->Edits[cam::kCutDepth], "2");
  QTest::mouseClick(w.form->bParOK, Qt::LeftButton);
  const std::vector<std::string> before = w.form->Doc().Program;
  w.ChooseKind("Цикл сверления");
  w.choice = Text("В Файл");
  qtc::TMessageCapture messages;
  w.Click(300, 250);
  QCOMPARE(messages.Texts(), QStringList{Text(cam::texts::kMsgDepthNotBelowStart)});
  QCOMPARE(w.form->Doc().Program, before);
}

// Enter in the dialog's X field applies X alone: the dialog stays open, Y
// as proposed, and no element is placed until OK.
void CamViewTest::enterInTheDialogsXAppliesXAlone() {
  TWindow w;
  w.UseParams();
  w.form->RunDialog = [](QDialog* dialog) { dialog->exec(); };
  w.ChooseKind("G1 Фрезерование");
  bool stayed = false;
  cnc::TPosition target;
  QString y;
  WhenDialogShows(w.form->Form23, [&] {
    cam::TForm23* d = w.form->Form23;
    y = d->eY->text();
    d->eX->setFocus();
    d->eX->selectAll();
    QTest::keyClicks(d->eX, "30");
    QTest::keyClick(d->eX, Qt::Key_Return);
    stayed = d->isVisible();
    target = w.form->Doc().CamTarget;
    QTest::mouseClick(d->BCancel, Qt::LeftButton);
  });
  w.menusShown.clear();
  w.form->OpenCoordDialog();
  QVERIFY(stayed);
  QCOMPARE(target.X, 30.0);
  QCOMPARE(qtc::FormatGeneralQ(target.Y), y);
  QVERIFY(w.menusShown.isEmpty());  // nothing was offered to place
  QVERIFY(w.form->Doc().Element.empty());
}

// A coordinate beyond what the machine's step counters hold is refused
// with its message: nothing is written, the element stays as it was.
void CamViewTest::dialogRefusesACoordinateNoCounterHolds() {
  TWindow w;
  w.UseParams();
  w.form->RunDialog = [](QDialog* dialog) { dialog->exec(); };
  w.ChooseKind("G1 Фрезерование");
  qtc::TMessageCapture messages;
  std::vector<std::string> before, after;
  WhenDialogShows(w.form->Form23, [&] {
    cam::TForm23* d = w.form->Form23;
    before = w.form->Doc().Element;
    d->eX->setText("1e300");
    QTest::mouseClick(d->bOK, Qt::LeftButton);
    d->eY->setText("-2147484");
    d->eX->setText("5");
    QTest::mouseClick(d->bOK, Qt::LeftButton);
    after = w.form->Doc().Element;
    QTest::mouseClick(d->BCancel, Qt::LeftButton);
  });
  w.menusShown.clear();
  w.form->OpenCoordDialog();
  QCOMPARE(messages.Texts().size(), qsizetype(2));
  for (const QString& text : messages.Texts()) QVERIFY(text.startsWith(Text("Координата больше")));
  QCOMPARE(after, before);
  QVERIFY(w.menusShown.isEmpty());
}

void CamViewTest::screenshot() {
  const QByteArray out = qgetenv("CAM_VIEW_SCREENSHOT");
  if (out.isEmpty()) QSKIP("CAM_VIEW_SCREENSHOT not set");
  TWindow w;
  qtc::TMessageCapture messages;  // a refused pass must not wait for a click
  w.form->Edits[cam::kDepthPerPass]->setText("1");
  w.form->Edits[cam::kCutDepth]->setText("-2");
  w.form->bParOKClick();
  w.form->resize(1000, 700);
  w.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
  w.form->p1Resize();
  w.choice = Text("В контур");
  w.form->SetElementKind(cam::kLine);
  for (auto [x, y] : {std::pair{150, 250}, {300, 250}}) w.Click(x, y);
  w.form->SetElementKind(cam::kArcCw);
  w.Click(300, 150);
  w.Move(350, 200);
  w.Send(QEvent::MouseButtonPress, 350, 200, Qt::LeftButton, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, 350, 200, Qt::LeftButton, Qt::NoButton);
  w.form->contZamknClick();
  w.form->bContFile1Click();
  w.form->SetElementKind(cam::kCircle);
  w.Click(500, 200);
  w.Move(530, 200);
  w.Send(QEvent::MouseButtonPress, 530, 200, Qt::LeftButton, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, 530, 200, Qt::LeftButton, Qt::NoButton);
  w.form->bContFile1Click();
  w.choice = Text("В Файл");
  w.form->SetElementKind(cam::kDrillPoint);
  w.Click(450, 320);
  w.form->SetElementKind(cam::kRectangle);
  w.Move(200, 120);
  QTest::qWait(200);
  QVERIFY(w.form->grab().save(QString::fromLocal8Bit(out)));
}

}  // namespace camview_qt_test

CNC_QTEST_MAIN(camview_qt_test::CamViewTest);
#include "camview_qt_test.moc"
