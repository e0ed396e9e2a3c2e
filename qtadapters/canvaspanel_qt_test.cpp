/*
 * Drives a TCanvasPanel with real paints, resizes and synthetic mouse and wheel events, then reads
 * back what reaches the screen or the signals. Most cases show the panel and wait until it is
 * exposed before reading pixels. The wheel case is data-driven: each row sends one QWheelEvent
 * straight to an unshown panel. It then expects either no signal, or a single signal carrying the
 * whole notch count and the event's position.
 */
#include "canvaspanel.h"

#include <QSignalSpy>
#include <QWheelEvent>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRgb>
#include <QSize>
#include <QTest>
#include "qtestmain.h"

namespace canvaspanel_qt_test {

using cnc::TCanvasPanel;

class CanvasPanelTest : public QObject {
  Q_OBJECT
 private slots:
  void paintsItsPictureOverItsColour();
  void growingKeepsTheDrawing();
  void mouseSignalsCarryButtonAndPlace();
  void wheelGivesWholeNotches_data();
  void wheelGivesWholeNotches();
};

namespace {

// grab() renders the widget through paintEvent, so the pixel is the colour, picture and frame
// together rather than the canvas alone.
QRgb PixelOnScreen(TCanvasPanel& panel, int x, int y) { return panel.grab().toImage().pixel(x, y); }

}  // namespace

void CanvasPanelTest::paintsItsPictureOverItsColour() {
  TCanvasPanel panel;
  panel.resize(40, 30);
  panel.SetColor(Qt::blue);
  panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&panel));
  QCOMPARE(QColor(PixelOnScreen(panel, 5, 5)), QColor(Qt::blue));
  QVERIFY(!panel.HasPicture());

  // SetColor came first, so this first Canvas() call creates an image already filled with blue;
  // that is why (20, 20) still reads blue.
  panel.Canvas().setPixel(5, 5, qRgb(255, 0, 0));
  panel.update();
  QCOMPARE(QColor(PixelOnScreen(panel, 5, 5)), QColor(Qt::red));
  // The fresh canvas starts in the panel's colour.
  QCOMPARE(QColor(PixelOnScreen(panel, 20, 20)), QColor(Qt::blue));

  // A part of another picture copied to the same place.
  QImage other(40, 30, QImage::Format_RGB32);
  other.fill(Qt::green);
  // The block from (10, 10) up to, but not including, (20, 20) turns green; (25, 25) lies outside
  // it and keeps the canvas's blue.
  panel.CopyFrom(other, cnc::TRect{10, 10, 20, 20});
  QCOMPARE(QColor(PixelOnScreen(panel, 15, 15)), QColor(Qt::green));
  QCOMPARE(QColor(PixelOnScreen(panel, 25, 25)), QColor(Qt::blue));

  panel.ClearPicture();
  QVERIFY(!panel.HasPicture());
  // Without a picture the paint falls back to the panel's colour alone.
  QCOMPARE(QColor(PixelOnScreen(panel, 5, 5)), QColor(Qt::blue));
}

void CanvasPanelTest::growingKeepsTheDrawing() {
  TCanvasPanel panel;
  panel.resize(20, 20);
  panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&panel));
  panel.Canvas().setPixel(3, 4, qRgb(1, 2, 3));
  QSignalSpy resized(&panel, &TCanvasPanel::Resized);
  // Growing from 20x20 to 50x40 must both emit Resized and let the next Canvas() call carry the
  // pixel at (3, 4) into the larger image.
  panel.resize(50, 40);
  QVERIFY(resized.count() >= 1);
  const QImage& canvas = panel.Canvas();
  QCOMPARE(canvas.size(), QSize(50, 40));
  QCOMPARE(canvas.pixel(3, 4), qRgb(1, 2, 3));
}

void CanvasPanelTest::mouseSignalsCarryButtonAndPlace() {
  TCanvasPanel panel;
  panel.resize(60, 60);
  panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&panel));
  QSignalSpy down(&panel, &TCanvasPanel::MouseDown);
  QSignalSpy up(&panel, &TCanvasPanel::MouseUp);
  QSignalSpy clicked(&panel, &TCanvasPanel::Clicked);
  // Press and release at the same point inside the panel give one MouseDown, one MouseUp and one
  // Clicked.
  QTest::mousePress(&panel, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 34));
  QTest::mouseRelease(&panel, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 34));
  QCOMPARE(down.count(), 1);
  QCOMPARE(down.front().at(0).value<Qt::MouseButton>(), Qt::RightButton);
  QCOMPARE(down.front().at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
  QCOMPARE(down.front().at(2).toInt(), 12);
  QCOMPARE(down.front().at(3).toInt(), 34);
  QCOMPARE(up.count(), 1);
  QCOMPARE(clicked.count(), 1);
  // Released outside the panel: no click.
  QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
  // x 70 lies outside the 60-pixel-wide panel, so MouseUp still fires but Clicked does not.
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(70, 5));
  QCOMPARE(up.count(), 2);
  QCOMPARE(clicked.count(), 1);
}

void CanvasPanelTest::wheelGivesWholeNotches_data() {
  QTest::addColumn<int>("angleDelta");
  QTest::addColumn<int>("notches");  // 0: no signal
  QTest::newRow("one notch up") << 120 << 1;
  // 15 is an eighth of a notch and still has to count as one whole notch upward.
  QTest::newRow("touchpad step up") << 15 << 1;
  QTest::newRow("touchpad step down") << -15 << -1;
  QTest::newRow("two notches down") << -240 << -2;
  QTest::newRow("sideways") << 0 << 0;
}

void CanvasPanelTest::wheelGivesWholeNotches() {
  QFETCH(int, angleDelta);
  QFETCH(int, notches);
  TCanvasPanel panel;
  panel.resize(60, 60);
  QSignalSpy wheel(&panel, &TCanvasPanel::MouseWheel);
  // For the sideways row the horizontal delta is 120 and the vertical 0, so the event is not
  // empty; the panel must look only at the vertical part.
  QWheelEvent event(QPointF(7, 8), panel.mapToGlobal(QPointF(7, 8)), QPoint(),
                    QPoint(angleDelta == 0 ? 120 : 0, angleDelta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&panel, &event);
  if (notches == 0) {
    QCOMPARE(wheel.count(), 0);
    return;
  }
  QCOMPARE(wheel.count(), 1);
  QCOMPARE(wheel.front().at(0).toInt(), notches);
  QCOMPARE(wheel.front().at(1).toInt(), 7);
  QCOMPARE(wheel.front().at(2).toInt(), 8);
}

}  // namespace canvaspanel_qt_test

CNC_QTEST_MAIN(canvaspanel_qt_test::CanvasPanelTest);
#include "canvaspanel_qt_test.moc"
