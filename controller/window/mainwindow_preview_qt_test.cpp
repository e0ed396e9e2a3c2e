// The G-code tab's preview and the work view on the main window, offscreen,
// in demonstration mode: what a redraw puts into the preview image, the
// hover read-out, that the views leave a paused run alone, and the
// animation of a loaded program.
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QTest>
#include <QWheelEvent>

#include "boardsim.h"
#include "canvaspanel.h"
#include "corpus_files.h"
#include "ctlglobals.h"
#include "gen_program.h"
#include "gridcells.h"
#include "msgbox.h"
#include "notices.h"
#include "preview.h"
#include "previewview.h"
#include "run.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "testing/pixel_hash.h"
#include "mainwindow.h"
#include "qtestmain.h"

namespace mainwindow_preview_qt_test {

using namespace cncctl;

namespace {

using cncctl::testing::TScratch;

QRgb Pixel(const QImage& image, const cnc::TPositionI& p) { return image.pixel(p.X, p.Y) & 0xFFFFFFu; }

// Whether some pixel of colour `rgb` lies in the rectangle.
bool AnyPixel(const QImage& image, const QRect& r, QRgb rgb) {
  for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y)
    for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x)
      if ((image.pixel(x, y) & 0xFFFFFFu) == rgb) return true;
  return false;
}

// Round pockets and rounded slots on a grid, each at two depths: the same
// arcs and circles again and again at many places, as a CAM job draws them.
QByteArray PocketsProgram() {
  QByteArray text = "G21 G90 F600\n";
  const auto num = [](double v) { return QByteArray::number(v, 'f', 3); };
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < 16; ++col) {
      const double x = 10.0 + col * 17.5, y = 10.0 + row * 15.0;
      for (const char* z : {"-1", "-2"}) {
        text += "G0 Z5\nG0 X" + num(x + 4.0) + " Y" + num(y) + "\nG1 Z" + z + "\n";
        text += "G3 X" + num(x + 4.0) + " Y" + num(y) + " I-4 J0\n";
        text += "G0 Z5\nG0 X" + num(x + 7.0) + " Y" + num(y + 3.0) + "\nG1 Z" + z + "\n";
        text += "G1 X" + num(x + 12.0) + "\n";
        text += "G2 X" + num(x + 12.0) + " Y" + num(y - 3.0) + " I0 J-3\n";
        text += "G1 X" + num(x + 7.0) + "\n";
        text += "G2 X" + num(x + 7.0) + " Y" + num(y + 3.0) + " I0 J3\n";
      }
    }
  }
  return text + "G0 Z5\nM30\n";
}

constexpr QRgb kAqua = 0x00FFFF;   // as Qt writes 0xFFFF00 (0xBBGGRR)
constexpr QRgb kGreen = 0x008000;
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kYellow = 0xFFFF00;
constexpr QRgb kGrey = 0x808080;

}  // namespace

class MainWindowPreviewTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void previewShowsProgramTableAndMarks();
  void redrawDrawsTheSamePixels();
  void hoverShowsTheWorldPointAndOneWarning();
  void hoverTakesThePixelUnderTheMouse();
  void workViewShowsTheLowestPassesWhileTheyAreCut();
  void viewsLeaveAPausedRunAlone();
  void animationStepsThroughTheListingAndEnds();
  void stopEndsTheAnimationAndPositionGridsTogglePrecision();
  void screenshots();

 private:
  void Load(TForm1& form, const QByteArray& program, QSize size = QSize(1100, 800));
  std::unique_ptr<cncctl::testing::TWindowStand> stand_;
};

void MainWindowPreviewTest::init() {
  stand_ = std::make_unique<cncctl::testing::TWindowStand>();
}

void MainWindowPreviewTest::cleanup() {
  stand_.reset();
}

void MainWindowPreviewTest::Load(TForm1& form, const QByteArray& program, QSize size) {
  form.resize(size);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(form.LoadChosenFile(stand_->scratch.Program(QStringLiteral("p.nc"), program)));
  QTRY_VERIFY(!form.TimerDelay->isActive());
}

void MainWindowPreviewTest::previewShowsProgramTableAndMarks() {
  TForm1& form = stand_->Open();
  Load(form, "G1 X100 Y50 Z-1 F600\nG1 X120\nG1 Y60\n");
  cnc::Ust.TableMin = {-10.0, -5.0, -5.0};
  cnc::Ust.TableMax = {290.0, 195.0, 50.0};
  cnc::FixPoints = {};
  cnc::FixPoints[0] = {10.0, 0.0, 0.0};
  cnc::FixPoints[1] = {10.0, 10.0, 0.0};
  cnc::CurPos = {};
  StopLine = 2;
  StartPoint = {};
  // The whole table on the panel.
  cnc::PreviewScale = {2.0, 2.0, 0.0};
  cnc::PanX = -40;
  cnc::PanY = -20;
  form.RedrawPreview(true);

  const cnc::TPositionI a = cnc::WorldToScreen(cnc::Ust.TableMin);
  const cnc::TPositionI b = cnc::WorldToScreen(cnc::Ust.TableMax);
  QCOMPARE(Pixel(PrevBmp, {a.X, (a.Y + b.Y) / 2, 0}), kAqua);
  QCOMPARE(Pixel(PrevBmp, {(a.X + b.X) / 2, b.Y, 0}), kAqua);
  // W at the work zero in green, the second FIX point in red; none for the
  // first, which lies on the X axis.
  const cnc::TPositionI w = cnc::WorldToScreen({});
  QVERIFY(AnyPixel(PrevBmp, QRect(w.X + 2, w.Y + 2, 12, 16), kGreen));
  const cnc::TPositionI fix = cnc::WorldToScreen(cnc::FixPoints[1]);
  QCOMPARE(Pixel(PrevBmp, {fix.X - 2, fix.Y - 2, 0}), kRed);
  QVERIFY(AnyPixel(PrevBmp, QRect(fix.X + 2, fix.Y + 2, 10, 16), kRed));
  const cnc::TPositionI fix1 = cnc::WorldToScreen(cnc::FixPoints[0]);
  QVERIFY(!AnyPixel(PrevBmp, QRect(fix1.X - 2, fix1.Y - 2, 5, 5), kRed));
  // The first two lines ran before the postponed stop: yellow; the third in
  // its depth colour (the bottom of the program: blue).
  const cnc::TPositionI l0 = cnc::WorldToScreen({50.0, 25.0, 0.0});
  QVERIFY(AnyPixel(PrevBmp, QRect(l0.X - 1, l0.Y - 1, 3, 3), kYellow));
  const cnc::TPositionI l2 = cnc::WorldToScreen({120.0, 55.0, 0.0});
  QCOMPARE(Pixel(PrevBmp, l2), QRgb(0x0000FF));
  // The panel shows the same picture.
  QVERIFY(AnyPixel(form.P1->Canvas(), QRect(l0.X - 1, l0.Y - 1, 3, 3), kYellow));
}

// Every pixel of a full redraw as it was when these hashes were taken: the
// preview may get faster, but not one pixel may move. Real programs and a
// generated surfacing job through the real loader, fitted to the 2000-pixel
// image and also zoomed so that part runs beyond its edges, with done lines
// in yellow, the table and the marks. The marks' labels are blacked out
// before hashing: their pixels are the font's, not the drawing's. On a
// mismatch the image is written beside the test for a look.
void MainWindowPreviewTest::redrawDrawsTheSamePixels() {
  struct Case {
    const char* program;  // a checked-in corpus file, or "surfacing"
    double zoom;          // over the fit to the image
    int64_t stopLine;
    const char* sha1;
  };
  const Case cases[] = {
      {"surfacing", 1.0, 3000, "82c55f04d8c41dac6978c9760c61c862dbb920cc"},
      {"surfacing", 1.7, 0, "96d3599535d78db1cf234ba5444a9db322a0d8ad"},
      {"pockets", 1.0, 100, "bace15fc6fb4c033100691d698c44c55344b128e"},
      {"pockets", 2.3, 0, "ab0d8f5780606659316f685b2cef9c446caaeb01"},
      {"lcnc-tp-zigzag_0.002_0.0005.ngc", 1.0, 0, "821cf1a53caf12bf67ad326e82e7f26ec13f8c7b"},
  };

  const std::filesystem::path corpus = cnc::testing::CheckedInCorpusDir();
  QStringList mismatches;
  for (const Case& c : cases) {
    const std::string name = c.program;
    QByteArray text;
    if (name == "surfacing") {
      for (const std::string& line : cnc::bench::GenerateSurfacingProgram(20000)) {
        text += QByteArray::fromStdString(line) + '\n';
      }
    } else if (name == "pockets") {
      text = PocketsProgram();
    } else {
      QFile file(QString::fromStdString((corpus / name).string()));
      QVERIFY2(file.open(QIODevice::ReadOnly), name.c_str());
      text = file.readAll();
    }
    TForm1& form = stand_->Open();
    Load(form, text);
    cnc::Ust.TableMin = {-10.0, -5.0, -5.0};
    cnc::Ust.TableMax = {290.0, 195.0, 50.0};
    cnc::FixPoints = {};
    cnc::FixPoints[1] = {10.0, 10.0, 0.0};
    cnc::FixPoints[3] = {40.0, 25.0, 0.0};
    cnc::CurPos = {30.0, 20.0, 0.0};
    StopLine = c.stopLine;
    StartPoint = {};
    // The fit to the image, zoomed about its lower left corner, which sits
    // ten pixels inside the image whatever the panel's height.
    cnc::FitProgramView(2000, 2000);
    cnc::PreviewScale.X *= c.zoom;
    cnc::PreviewScale.Y *= c.zoom;
    cnc::PanX = static_cast<int32_t>(std::lround(cnc::ProgramBox.MinX * cnc::PreviewScale.X)) - 10;
    cnc::PanY = static_cast<int32_t>(std::lround(cnc::ProgramBox.MinY * cnc::PreviewScale.Y)) + 1990 -
                form.P1->height();
    form.RedrawPreview(true);

    QImage image = PrevBmp.copy();
    {
      QPainter painter(&image);
      for (const TPreviewMark& m : PreviewMarks()) painter.fillRect(m.TextAt.X, m.TextAt.Y, 200, 20, Qt::black);
    }
    const std::string got = cnc::testing::PixelHash(image);
    const std::string label = name + " x" + std::to_string(c.zoom).substr(0, 3);
    if (got != c.sha1) {
      const QString png = QStringLiteral("golden-redraw-%1.png").arg(QString::fromStdString(label));
      image.save(png);
      mismatches << QStringLiteral("%1: pixels hash to %2, image in %3")
                        .arg(QString::fromStdString(label), QString::fromStdString(got), png);
    }
    StopLine = 0;
  }
  QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join('\n')));
}

void MainWindowPreviewTest::hoverShowsTheWorldPointAndOneWarning() {
  TForm1& form = stand_->Open();
  Load(form, "G1 X100 Y50 F600\n");
  cnc::Ust.TableMin = {10.0, 10.0, -5.0};
  cnc::Ust.TableMax = {290.0, 195.0, 50.0};
  cnc::CurPos = {1.0, 2.0, -0.5};
  const cnc::TGCommand before = cnc::CurrentCmd;
  WheelCount = 3;
  const int x = 20, y = form.P1->height() - 20;  // left of and below the table
  form.Image1MouseMove(Qt::NoButton, x, y);
  QCOMPARE(WheelCount, 0);
  QCOMPARE(Cell(form.sgXYZ0, 3, 3), QStringLiteral("0.000"));
  const cnc::TPosition p = HoverPoint(x, y, form.P1->height());
  QCOMPARE(Cell(form.sgXYZ0, 2, 1), QString::number(p.X, 'f', 3));
  const QImage& shown = form.P1->Canvas();
  QCOMPARE(shown.pixel(x, 5) & 0xFFFFFFu, kGrey);
  QVERIFY(AnyPixel(shown, QRect(x + 1, y - 10, 80, 14), kAqua));
  // A hover interprets nothing.
  QCOMPARE(cnc::CurrentCmd.Target.X, before.Target.X);
  // Leaving the preview takes the crosshair away.
  form.Image1MouseLeave();
  QVERIFY(!AnyPixel(form.P1->Canvas(), QRect(x, 0, 1, 5), kGrey));
}

// The picture control lies inside the preview panel's frame; the cross and
// the read-out are the panel's pixel under the mouse.
void MainWindowPreviewTest::hoverTakesThePixelUnderTheMouse() {
  TForm1& form = stand_->Open();
  Load(form, "G1 X100 Y50 F600\n");
  QVERIFY(form.Image1->pos() != QPoint(0, 0));
  cnc::PreviewScale = {2.0, 2.0, 0.0};
  cnc::PanX = 10;
  cnc::PanY = -20;
  cnc::CurPos = {};
  const QPoint onPanel(30, form.P1->height() - 60);
  const QPoint at = onPanel - form.Image1->pos();
  QMouseEvent move(QEvent::MouseMove, QPointF(at), form.Image1->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.Image1, &move);
  QCOMPARE(Cell(form.sgXYZ0, 2, 1), QStringLiteral("20.000"));
  QCOMPARE(Cell(form.sgXYZ0, 2, 2), QStringLiteral("20.000"));
  const QImage& shown = form.P1->Canvas();
  QCOMPARE(shown.pixel(onPanel.x(), 3) & 0xFFFFFFu, kGrey);
  QVERIFY((shown.pixel(onPanel.x() - 1, 3) & 0xFFFFFFu) != kGrey);
  QCOMPARE(shown.pixel(form.P1->width() - 3, onPanel.y()) & 0xFFFFFFu, kGrey);
  QVERIFY((shown.pixel(form.P1->width() - 3, onPanel.y() - 1) & 0xFFFFFFu) != kGrey);
}

namespace {

// The rows of a panel's picture where column x is drawn on (the tool's
// yellow trace aside), as rows of the screen.
QList<int> ScreenRowsOf(const TCanvasPanel* panel, const QImage& picture, int x) {
  QList<int> rows;
  for (int y = 0; y < picture.height(); ++y) {
    const QRgb rgb = picture.pixel(x, y) & 0xFFFFFFu;
    if (rgb != 0 && rgb != kYellow) rows << panel->mapToGlobal(QPoint(x, y)).y();
  }
  return rows;
}

}  // namespace

// A facing job from Y 0 up in a window the size of the machine's panel, its
// passes at the bottom of the view a few pixels apart (a rapid to Y 100
// sets the scale). The work view shows them before Go and zooms about the
// mouse; while they are cut they stay where they were on the screen,
// though the tab bar goes for the run and the panel grows; and the tool's
// trace lies on the pass being cut.
void MainWindowPreviewTest::workViewShowsTheLowestPassesWhileTheyAreCut() {
  TForm1& form = stand_->Open();
  form.resize(1024, 600);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QByteArray program =
      "G21 G90 G0 X0 Y0 Z1\nG1 Z-1 F3000\nG1 X10\nG1 Y1\nG1 X0\nG1 Y2\nG1 X10 F600\nG0 Z5\nG0 Y100\nM30\n";
  QVERIFY(form.LoadChosenFile(stand_->scratch.Program(QStringLiteral("facing.nc"), program)));
  QTRY_VERIFY(!form.TimerDelay->isActive());
  form.pc1->setCurrentWidget(form.tsWork);
  QTRY_VERIFY(!form.TimerDelay->isActive());
  const int x = cnc::WorldToScreen({5.0, 0.0, 0.0}).X;  // the middle of the passes
  // The rows the work view shows of its picture.
  const auto shownPicture = [&form] {
    return form.P2->Canvas().copy(0, 0, form.P2->width(), form.P2->height() - 1);
  };
  QList<int> idleRows = ScreenRowsOf(form.P2, shownPicture(), x);
  QVERIFY2(idleRows.size() >= 2, qPrintable(QString::number(idleRows.size())));  // Y 1 and Y 2 at least

  // A wheel notch over the pass at Y 2 zooms about it: the pass stays
  // under the mouse.
  const int mouseRow = form.P2->mapFromGlobal(QPoint(0, idleRows.first())).y();
  QWheelEvent wheel(QPointF(x, mouseRow), form.P2->mapToGlobal(QPointF(x, mouseRow)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  const double scale = cnc::PreviewScale.X;
  QCoreApplication::sendEvent(form.P2, &wheel);
  QCOMPARE(cnc::PreviewScale.X, scale * 1.1);
  idleRows = ScreenRowsOf(form.P2, shownPicture(), x);
  QVERIFY(idleRows.size() >= 2);
  const int mouseScreenRow = form.P2->mapToGlobal(QPoint(0, mouseRow)).y();
  QVERIFY2(std::abs(idleRows.first() - mouseScreenRow) <= 1,
           qPrintable(QStringLiteral("%1 %2").arg(idleRows.first()).arg(mouseScreenRow)));

  bool looked = false;
  int idleHeight = form.P2->height(), runHeight = 0;
  QList<int> runRows;
  bool traceOnPass = false;
  // Looked at from the run's own yields to the window (every few dozen
  // steps), not from a timer: with the tests' virtual sleep the
  // demonstration crosses the pass in a few milliseconds, so a timer sees
  // it only by luck, while a yield always comes while the tool is on it.
  const cnc::THook<void()> events = cnc::Hooks.ProcessMessages;
  cnc::Hooks.ProcessMessages = [&] {
    // On the pass at Y 2, a millimetre in: its block has been drawn, and
    // the tool is clear of the edge.
    if (!looked && cnc::PosSteps.Y == cnc::Round(2 * cnc::AxisStepsPerMm[2]) &&
        cnc::PosSteps.X >= cnc::Round(cnc::AxisStepsPerMm[1])) {
      looked = true;
      runHeight = form.P2->height();
      runRows = ScreenRowsOf(form.P2, shownPicture(), x);
      form.TimerUSBTimer();
      const QImage traced = shownPicture();
      const int top = runRows.isEmpty() ? 0 : form.P2->mapFromGlobal(QPoint(0, runRows.first())).y();
      traceOnPass = AnyPixel(traced, QRect(0, top - 1, traced.width(), 3), kYellow);
      cnc::StopFlag = true;  // seen enough: the rapid to Y 100 is not waited for
    }
    events();
  };
  QTest::mouseClick(form.bGo, Qt::LeftButton);
  cnc::Hooks.ProcessMessages = events;
  QVERIFY2(looked, qPrintable(QStringLiteral("%1 %2 %3 %4").arg(cnc::PosSteps.X).arg(cnc::PosSteps.Y).arg(StopLine).arg(form.Edit4->text())));
  QVERIFY2(runHeight > idleHeight, qPrintable(QStringLiteral("%1 %2").arg(idleHeight).arg(runHeight)));
  QCOMPARE(runRows, idleRows);
  QVERIFY(traceOnPass);
}

void MainWindowPreviewTest::viewsLeaveAPausedRunAlone() {
  TForm1& form = stand_->Open();
  Load(form, "G1 X100 Y50 F600\nG1 X0\n");
  form.pc1->setCurrentWidget(form.tsWork);
  QTRY_VERIFY(!form.TimerDelay->isActive());
  form.GbCorrZ->show();  // paused
  cnc::HoldFlag = true;
  cnc::StopFlag = true;
  WorkBmp.fill(Qt::red);
  cnc::CurrentCmd.Target = {33.0, 44.0, 0.0};
  const double scale = cnc::PreviewScale.X;
  const int32_t panX = cnc::PanX;

  form.p3Resize();  // starts the deferred redraw
  QTRY_VERIFY(!form.TimerDelay->isActive());
  form.RedrawPreview(true);
  form.P2MouseWheel(120, 50, 50);
  form.P2MouseDown(Qt::LeftButton, 10, 10);
  form.P2MouseMove(Qt::LeftButton, 60, 60);
  form.P2Resize();

  QVERIFY(cnc::HoldFlag);
  QVERIFY(cnc::StopFlag);
  QCOMPARE(WorkBmp.pixel(5, 5), QColor(Qt::red).rgb());
  QCOMPARE(cnc::CurrentCmd.Target.X, 33.0);
  QCOMPARE(cnc::PreviewScale.X, scale);
  QCOMPARE(cnc::PanX, panX);
  cnc::HoldFlag = false;
  cnc::StopFlag = false;
}

void MainWindowPreviewTest::animationStepsThroughTheListingAndEnds() {
  TForm1& form = stand_->Open();
  Load(form, "G0 X0 Y0 Z0\nG1 X25 F600\n");
  QVERIFY(IsShown(form.bAnimate));
  cnc::PanY = -20;  // the program runs along Y 0: lift it off the panel's edge
  form.bAnimateClick();
  QVERIFY(IsShown(form.bStop0));
  QVERIFY(!IsShown(form.bAnimate) && !IsShown(form.bLoad));
  QVERIFY(form.TimerAnime->isActive());
  QTRY_VERIFY(!IsShown(form.bStop0));
  QVERIFY(IsShown(form.bAnimate) && IsShown(form.bLoad));
  QVERIFY(!form.TimerAnime->isActive());
  QVERIFY(!form.lb1->currentIndex().isValid());
  // 25 mm at 600 mm/min.
  QCOMPARE(Cell(form.sgTime0, 1, 0), QStringLiteral("2 s"));
  QCOMPARE(form.Edit4->text(), QStringLiteral("1 G1 X25 F600"));
  QCOMPARE(Cell(form.sgXYZ0, 2, 1), QStringLiteral("25.000"));
  // The block was drawn onto the panel itself.
  const cnc::TPositionI mid = cnc::WorldToScreen({12.5, 0.0, 0.0});
  QCOMPARE(Pixel(form.P1->Canvas(), mid), QRgb(0xFFFFFF));
}

void MainWindowPreviewTest::stopEndsTheAnimationAndPositionGridsTogglePrecision() {
  TForm1& form = stand_->Open();
  Load(form, "G1 X1 F600\nG1 X2\nG1 X3\n");
  form.bAnimateClick();
  form.TimerAnimeTimer();
  QCOMPARE(form.lb1->currentIndex().row(), 0);
  form.bStop0Click();
  QVERIFY(!IsShown(form.bStop0) && IsShown(form.bAnimate) && IsShown(form.bLoad));
  QVERIFY(!form.TimerAnime->isActive());
  QVERIFY(!form.lb1->currentIndex().isValid());
  QCOMPARE(ElapsedMin, 0.0);

  QCOMPARE(cnc::DisplayDigits, 3);
  emit form.sgXYZ->cellClicked(1, 1);
  QCOMPARE(cnc::DisplayDigits, 2);
  emit form.sgXYZ0->cellClicked(1, 1);
  QCOMPARE(cnc::DisplayDigits, 3);
}

// Pictures for the eye, only when asked for (CNC_SHOT_DIR, CNC_SHOT_PROGRAM,
// under a real X server), in a window the size of the machine's panel: the
// preview of a real program, and the work view before Go and while the
// program runs in demonstration mode.
void MainWindowPreviewTest::screenshots() {
  const QString dir = qEnvironmentVariable("CNC_SHOT_DIR");
  const QString program = qEnvironmentVariable("CNC_SHOT_PROGRAM");
  if (dir.isEmpty() || program.isEmpty()) QSKIP("no screenshot asked for");
  QFile file(program);
  QVERIFY(file.open(QIODevice::ReadOnly));
  TForm1& form = stand_->Open();
  Load(form, file.readAll(), QSize(1024, 600));
  form.Image1MouseMove(Qt::NoButton, form.P1->width() / 2, form.P1->height() / 2);
  QTest::qWait(200);
  QVERIFY(form.grab().save(dir + "/preview.png"));
  form.pc1->setCurrentWidget(form.tsWork);
  QTRY_VERIFY(!form.TimerDelay->isActive());
  QVERIFY(form.grab().save(dir + "/work_idle.png"));
  bool grabbed = false;
  QTimer::singleShot(1500, &form, [&] {
    grabbed = form.grab().save(dir + "/work_midrun.png");
    cnc::StopFlag = true;  // enough seen: stop the run
  });
  form.bGoClick();
  QVERIFY(grabbed);
}

}  // namespace mainwindow_preview_qt_test

CNC_QTEST_MAIN(mainwindow_preview_qt_test::MainWindowPreviewTest);
#include "mainwindow_preview_qt_test.moc"
