// The message window and the two notice routines, on the offscreen platform.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "notices.h"
#include "messagesdialog.h"
#include "qtestmain.h"

namespace notices_qt_test {

using namespace cncctl;

// Qt Test runs init before and cleanup after each private slot, so every test starts with a fresh
// parent widget, message window and empty list.
class NoticesTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void windowHasItsCaptionsAndSize();
  void showNoticeShowsOnlyItsTextAndReadyEmptiesTheList();
  void closingThroughTheFrameKeepsTheLines();
  void doEventsProcessesNothingWhileTheGcodeTabShows();

 private:
  QWidget* main_ = nullptr;
};

void NoticesTest::init() {
  main_ = new QWidget;
  main_->resize(800, 600);
  // The global form3 is parented to main_, so deleting main_ in cleanup destroys it and cleanup
  // only nulls the pointer.
  form3 = new Tform3(main_);
  ClearMessages();
}

void NoticesTest::cleanup() {
  delete main_;
  main_ = nullptr;
  form3 = nullptr;
  // An empty handler and gate restore the window path and unconditional DoEvents for the next
  // test.
  SetModalHandler({});
  SetDoEventsGate({});
  ClearMessages();
}

void NoticesTest::windowHasItsCaptionsAndSize() {
  QCOMPARE(form3->windowTitle(), QString("Внимание!"));
  QCOMPARE(form3->BitBtn1->text(), QString("Готово"));
  QCOMPARE(form3->Label1->text(), QString("M-command"));
  QVERIFY(form3->Memo1->isReadOnly());
  QCOMPARE(form3->size(), QSize(286, 191));
}

// The real window, answered by a click on "Готово" once it is modal.
void NoticesTest::showNoticeShowsOnlyItsTextAndReadyEmptiesTheList() {
  AppendMessage("old line");
  QString shown;
  bool modal = false;
  // The zero-delay timer fires inside the modal loop that ShowNotice enters, so it sees the window
  // modal and can click it.
  QTimer::singleShot(0, [&] {
    modal = QApplication::activeModalWidget() == form3;
    shown = form3->Memo1->toPlainText();
    QTest::mouseClick(form3->BitBtn1, Qt::LeftButton);
  });
  ShowNotice("File not found  \r\n/tmp/x.nc");
  QVERIFY(modal);
  // The \r\n in the notice shows as one line break in the memo.
  QCOMPARE(shown, QString("File not found  \n/tmp/x.nc"));
  QVERIFY(Messages().isEmpty());
  QVERIFY(!form3->isVisible());
}

void NoticesTest::closingThroughTheFrameKeepsTheLines() {
  AppendMessage("Включите насос");
  // reject stands for a close through the frame.
  QTimer::singleShot(0, [] { form3->reject(); });
  ShowMessagesModal();
  QCOMPARE(Messages(), QStringList{"Включите насос"});
}

void NoticesTest::doEventsProcessesNothingWhileTheGcodeTabShows() {
  bool gcodeTab = true;
  SetDoEventsGate([&] { return gcodeTab; });
  int fired = 0;
  QTimer::singleShot(0, [&] { ++fired; });
  QTest::qWait(5);  // let the timer become due without running it here
  fired = 0;
  QTimer::singleShot(0, [&] { ++fired; });
  // With the gate reporting the G-code tab, DoEvents returns before processEvents, so the due
  // timer stays pending until the gate opens.
  DoEvents();
  QCOMPARE(fired, 0);
  gcodeTab = false;
  DoEvents();
  QCOMPARE(fired, 1);
}

}  // namespace notices_qt_test

CNC_QTEST_MAIN(notices_qt_test::NoticesTest);
#include "notices_qt_test.moc"
