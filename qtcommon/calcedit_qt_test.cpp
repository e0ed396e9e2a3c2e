/*
 * Drives the number field and its calculator through real clicks and typing, one scenario per
 * slot. A dialog opened by exec blocks the calling test, so WhenCalculatorOpens polls from a timer
 * that fires inside the dialog's own event loop and operates the dialog from there. Messages are
 * caught by TMessageCapture instead of boxes that would block. The scenarios cover comma and point
 * parsing, accepting, cancelling, the accept handler, refused text, calculator errors,
 * translations and an optional screenshot.
 */
#include "calcedit.h"
#include "msgbox.h"
#include "translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include "qtestmain.h"

namespace calcedit_qt_test {

using qtc::TCalcDialog;
using qtc::TCalcEdit;

class CalcEditTest : public QObject {
  Q_OBJECT
 private slots:
  void typedNumbers_data();
  void typedNumbers();
  void typeOpenComputeAccept();
  void cancelKeepsTheText();
  void acceptHandlerChangesOrRefusesTheResult();
  void commaInTheFieldOpensTheCalculatorWithItsValue();
  void notANumberGetsAMessageAndNoCalculator();
  void dialogReadsACommaAndRefusesLettersAloud();
  void dialogErrorsNeverReachTheField();
  void translationsMakeStandardButtonsRussian();
  void screenshot();
};

namespace {

// Runs `operate` on the calculator once it is the modal window; the call
// that opened it returns when `operate` has closed it. The watch ends with
// the returned timer.
std::unique_ptr<QTimer> WhenCalculatorOpens(const std::function<void(TCalcDialog&)>& operate) {
  // Polling is needed because exec does not return until the dialog closes; the timer keeps firing
  // in the nested loop.
  auto poll = std::make_unique<QTimer>();
  QObject::connect(poll.get(), &QTimer::timeout, [timer = poll.get(), operate] {
    auto* dialog = qobject_cast<TCalcDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    // Stopped before `operate` runs, so a dialog that stays open while `operate` works is not
    // handled twice.
    timer->stop();
    operate(*dialog);
  });
  poll->start(5);
  return poll;
}

void ClickKeys(TCalcDialog& dialog, const QStringList& keys) {
  for (const QString& key : keys) {
    // The dialog names each key button "key" plus its label, e.g. "key*" or "key=".
    auto* button = dialog.findChild<QPushButton*>("key" + key);
    // In a void helper QVERIFY2 returns only from the helper, yet the failure is still recorded
    // for the running test.
    QVERIFY2(button != nullptr, qPrintable(key));
    QTest::mouseClick(button, Qt::LeftButton);
  }
}

QPushButton* DialogButton(TCalcDialog& dialog, QDialogButtonBox::StandardButton which) {
  return dialog.findChild<QDialogButtonBox*>("buttons")->button(which);
}

void TypeInto(QLineEdit* edit, const QString& text) {
  edit->clear();
  // Key clicks go through the edit's own input handling, so textEdited fires as it would for an
  // operator.
  QTest::keyClicks(edit, text);
  QCOMPARE(edit->text(), text);
}

}  // namespace

void CalcEditTest::typedNumbers_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("isNumber");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("numberText");
  QTest::newRow("point") << "1.5" << true << 1.5 << "1.5";
  QTest::newRow("comma") << "1,5" << true << 1.5 << "1.5";
  QTest::newRow("negative comma, blanks") << " -2,25 " << true << -2.25 << " -2.25 ";
  QTest::newRow("whole") << "100" << true << 100.0 << "100";
  // A comma next to a point is not read as decimal, so the whole text is not a number and
  // NumberText quotes it unchanged.
  QTest::newRow("comma with point") << "1,000.5" << false << 0.0 << "1,000.5";
  QTest::newRow("two commas") << "1,2,3" << false << 0.0 << "1,2,3";
  QTest::newRow("letters") << "abc" << false << 0.0 << "abc";
  QTest::newRow("letters with comma") << "a,b" << false << 0.0 << "a,b";
  QTest::newRow("empty") << "" << false << 0.0 << "";
}

void CalcEditTest::typedNumbers() {
  QFETCH(QString, typed);
  QFETCH(bool, isNumber);
  QFETCH(double, value);
  QFETCH(QString, numberText);
  TCalcEdit edit;
  edit.setText(typed);
  QCOMPARE(edit.Value().has_value(), isNumber);
  if (isNumber) QCOMPARE(*edit.Value(), value);
  QCOMPARE(edit.NumberText(), numberText);
  // The field keeps what the operator typed.
  QCOMPARE(edit.text(), typed);
}

void CalcEditTest::typeOpenComputeAccept() {
  TCalcEdit edit;
  edit.SetTitle("Left");
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  TypeInto(edit.Edit(), "12");
  QString title;
  QString shown;
  const auto watch = WhenCalculatorOpens([&](TCalcDialog& dialog) {
    title = dialog.windowTitle();
    shown = dialog.Display();
    // Trace: "*" fixes 12 as the first number, "3", "," and "5" build "3.5", and "=" gives 12 ×
    // 3.5 = 42.
    ClickKeys(dialog, {"*", "3"});
    dialog.Press(",");  // the numpad's key on a Russian layout
    ClickKeys(dialog, {"5", "="});
    QCOMPARE(dialog.Display(), QString("42"));
    // "-" fixes 42, and "2" is shown next; OK's Value then applies the pending subtraction, 42 − 2
    // = 40.
    ClickKeys(dialog, {"-", "2"});
    // OK finishes the pending subtraction.
    QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  });
  qtc::TMessageCapture messages;
  // The click blocks inside exec until the watcher presses OK, so the checks below see the
  // finished result.
  QTest::mouseClick(edit.Button(), Qt::LeftButton);
  QCOMPARE(title, QString("Left"));
  QCOMPARE(shown, QString("12"));
  QCOMPARE(edit.text(), QString("40"));
  // An empty capture proves the confirmation passed without any refusal message.
  QCOMPARE(messages.Texts(), QStringList{});
}

void CalcEditTest::cancelKeepsTheText() {
  TCalcEdit edit("7,25");
  const auto watch = WhenCalculatorOpens([](TCalcDialog& dialog) {
    ClickKeys(dialog, {"C", "9"});
    QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
  });
  edit.OpenCalculator();
  // Cancel makes Execute return nullopt, so the field keeps even its comma form.
  QCOMPARE(edit.text(), QString("7,25"));
}

// The field's owner sees the result first: it may write another value or
// refuse it, and a refused result leaves the field as it was.
void CalcEditTest::acceptHandlerChangesOrRefusesTheResult() {
  TCalcEdit edit("0.5");
  QList<double> seen;
  edit.SetAcceptValue([&](double& value, bool& accept) {
    seen.append(value);
    if (value > 10) accept = false;
    value = -value;
  });
  // Each pass gets its own watch, destroyed at the end of the pass, so only one poller runs at a
  // time.
  for (const QStringList& keys : {QStringList{"C", "1", "2"}, QStringList{"C", "3"}}) {
    const auto watch = WhenCalculatorOpens([&](TCalcDialog& dialog) {
      ClickKeys(dialog, keys);
      QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    edit.OpenCalculator();
  }
  // The first result, 12, is above 10 and refused, leaving "0.5"; the second, 3, is negated by the
  // handler and written as "-3".
  QCOMPARE(seen, (QList<double>{12, 3}));
  QCOMPARE(edit.text(), QString("-3"));
  // Cancel never reaches the handler.
  const auto watch = WhenCalculatorOpens([](TCalcDialog& dialog) { dialog.reject(); });
  edit.OpenCalculator();
  // reject makes Execute return nullopt before the handler could be called, so `seen` stays at
  // two.
  QCOMPARE(seen.size(), qsizetype(2));
}

void CalcEditTest::commaInTheFieldOpensTheCalculatorWithItsValue() {
  TCalcEdit edit("1,5");
  QString shown;
  const auto watch = WhenCalculatorOpens([&](TCalcDialog& dialog) {
    shown = dialog.Display();
    QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  });
  edit.OpenCalculator();
  QCOMPARE(shown, QString("1.5"));
  // The result is written back in the general number form, so confirming without a change turns
  // the comma into a point.
  QCOMPARE(edit.text(), QString("1.5"));
}

void CalcEditTest::notANumberGetsAMessageAndNoCalculator() {
  TCalcEdit edit;
  edit.SetTitle(QString::fromUtf8("Диаметр"));
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  TypeInto(edit.Edit(), "abc");
  bool opened = false;
  const auto watch = WhenCalculatorOpens([&](TCalcDialog& dialog) {
    opened = true;
    dialog.reject();
  });
  qtc::TMessageCapture messages;
  QTest::mouseClick(edit.Button(), Qt::LeftButton);
  // Gives the poller time to find a dialog if one had wrongly opened.
  QTest::qWait(30);
  QVERIFY(!opened);
  QCOMPARE(messages.Texts(), QStringList{QString::fromUtf8("Диаметр: \"abc\" — не число.")});
  QCOMPARE(messages.Messages().front().Kind, qtc::TMsgKind::Warning);
  QCOMPARE(edit.text(), QString("abc"));
  // A program in another language gives its own words.
  edit.SetTexts({"%1: \"%2\" is not a number.", "Error"});
  edit.SetTitle("Far");
  messages.Clear();
  QTest::mouseClick(edit.Button(), Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{"Far: \"abc\" is not a number."});
}

// Typed straight into the display: a comma is a point, and letters are
// refused with a message while the dialog stays open.
void CalcEditTest::dialogReadsACommaAndRefusesLettersAloud() {
  // Shown without exec, so accept and reject only set result() and hide the dialog.
  TCalcDialog dialog("F", 3);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  auto* display = dialog.findChild<QLineEdit*>("display");
  qtc::TMessageCapture messages;
  TypeInto(display, "x1");
  QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{QString::fromUtf8("F: \"x1\" — не число.")});
  QVERIFY(dialog.isVisible());
  // The refused OK never called accept, so the result keeps its initial Rejected value and the
  // dialog stays visible.
  QCOMPARE(dialog.result(), int(QDialog::Rejected));

  TypeInto(display, "2,5");
  QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(*dialog.Value(), 2.5);
  // Still one message: the comma form was accepted without a word.
  QCOMPARE(messages.Texts().size(), qsizetype(1));
}

void CalcEditTest::dialogErrorsNeverReachTheField() {
  TCalcEdit edit("5");
  qtc::TMessageCapture messages;
  QString shown;
  const auto watch = WhenCalculatorOpens([&](TCalcDialog& dialog) {
    // 5 / 0 is not finite, so Apply puts the error text on the display instead of a number.
    ClickKeys(dialog, {"/", "0", "="});
    shown = dialog.Display();
    // OK on the error display is refused aloud; the operator cancels.
    QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    dialog.reject();
  });
  edit.OpenCalculator();
  QCOMPARE(shown, QString::fromUtf8("Ошибка"));
  QCOMPARE(messages.Texts().size(), qsizetype(1));
  // The field keeps "5", since a rejected dialog gives nullopt.
  QCOMPARE(edit.text(), QString("5"));
}

void CalcEditTest::translationsMakeStandardButtonsRussian() {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QVERIFY(qtc::InstallTranslations(*qApp));
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove('&'), QString::fromUtf8("Отмена"));
  // The default locale is put back so later tests are not affected by the Russian one.
  QLocale::setDefault(before);
}

// A picture of a field and its calculator, in Russian, when CNC_SCREENSHOT
// names a file (run under a real X server for real fonts).
void CalcEditTest::screenshot() {
  const QString target = qEnvironmentVariable("CNC_SCREENSHOT");
  // The test is skipped, not failed, when no file name is given.
  if (target.isEmpty()) QSKIP("CNC_SCREENSHOT not set");
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  qtc::InstallTranslations(*qApp);
  TCalcEdit edit("2,5");
  edit.SetTitle(QString::fromUtf8("Диаметр фрезы,мм"));
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  // Trace: the dialog opens at 2.5; "*" fixes 2.5 and "4" replaces the display, so the picture
  // shows 4 with a multiplication pending.
  TCalcDialog dialog(edit.Title(), *edit.Value());
  dialog.Press("*");
  dialog.Press("4");
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // A 10-pixel gap separates the two grabs; the white fill shows in the gap and below the shorter
  // window.
  QImage both(edit.width() + dialog.width() + 10, std::max(edit.height(), dialog.height()), QImage::Format_RGB32);
  both.fill(Qt::white);
  QPainter p(&both);
  p.drawPixmap(0, 0, edit.grab());
  p.drawPixmap(edit.width() + 10, 0, dialog.grab());
  p.end();
  QVERIFY(both.save(target));
}

}  // namespace calcedit_qt_test

CNC_QTEST_MAIN(calcedit_qt_test::CalcEditTest);
#include "calcedit_qt_test.moc"
