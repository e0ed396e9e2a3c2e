#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include "qtestmain.h"

namespace msgbox_qt_test {

class MsgBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void captureTakesTheMessageInsteadOfABox();
  void withoutASinkAModalBoxShowsTheText();
};

void MsgBoxTest::captureTakesTheMessageInsteadOfABox() {
  QApplication::setApplicationDisplayName("Prog");
  {
    qtc::TMessageCapture outer;
    {
      qtc::TMessageCapture inner;
      qtc::ShowMessage(nullptr, "first", qtc::TMsgKind::Warning);
      QCOMPARE(inner.Texts(), QStringList{"first"});
      QCOMPARE(inner.Messages().front().Kind, qtc::TMsgKind::Warning);
      QCOMPARE(inner.Messages().front().Title, QString("Prog"));
    }
    // The inner capture put the outer one back.
    qtc::ShowMessage(nullptr, "second");
    QCOMPARE(outer.Texts(), QStringList{"second"});
  }
  QVERIFY(!qtc::SetMessageSink({}));
}

// A box must block until closed and carry the text: close it from a timer
// once it is the modal widget.
void MsgBoxTest::withoutASinkAModalBoxShowsTheText() {
  QString seen;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&seen, &closer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    closer.stop();
    seen = box->text();
    box->accept();
  });
  closer.start(10);
  qtc::ShowMessage(nullptr, "Нет файла", qtc::TMsgKind::Critical);
  QCOMPARE(seen, QString("Нет файла"));
}

}  // namespace msgbox_qt_test

CNC_QTEST_MAIN(msgbox_qt_test::MsgBoxTest);
#include "msgbox_qt_test.moc"
