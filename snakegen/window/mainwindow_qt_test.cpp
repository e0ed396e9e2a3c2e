/*
 * Qt tests that drive TForm1 through its named child widgets. They type into the calculator edits,
 * click Generate, and check the saved file, the memo, the visible sketch and the captured message
 * boxes. Each test builds the window on a QTemporaryDir, so gcode/snake.nc is written to a scratch
 * folder. Golden programs are compared after dropping the first line, which carries the real time
 * of generation. Messages are read back through qtc::TMessageCapture, created before the clicks
 * whose boxes it should see.
 */
#include "calcdialog.h"
#include "calcedit.h"
#include "msgbox.h"
#include "snaketexts.h"
#include "testing/sizelimit.h"
#include "testing/smallscreen.h"
#include "mainwindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTest>
#include "qtestmain.h"

namespace mainwindow_qt_test {

using snakegen::TForm1;

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name.
class SnakeWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void startsWithFolderNoteAndYSketch();
  void generateWritesTheProgram_data();
  void generateWritesTheProgram();
  void badInputIsReportedAndWritesNothing_data();
  void badInputIsReportedAndWritesNothing();
  void unwritableFileIsReportedAndMemoKeepsTheProgram();
  void fieldsAreCalculatorEdits();
  void fitsASmallScreen();
  void screenshot();
};

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  // Gives an empty array when the file cannot be opened, so a missing program compares as empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Golden(const char* name) {
  return ReadAll(QString(CNC_SOURCE_DIR) + "/snakegen/testdata/" + name);
}

// Everything after the first line, which carries the time of generation.
QByteArray AfterStamp(const QByteArray& program) {
  // indexOf returns -1 when there is no line feed, and mid(0) then keeps the whole array.
  return program.mid(program.indexOf('\n') + 1);
}

void Type(TForm1& form, const QString& field, const QString& text) {
  // The lookup uses the object names set in TForm1's constructor. A failed QVERIFY2 returns from
  // this helper only, but the test is still marked failed.
  auto* calc = form.findChild<qtc::TCalcEdit*>(field);
  QVERIFY2(calc != nullptr, qPrintable(field));
  QLineEdit* edit = calc->Edit();
  edit->clear();
  // Typing as key events passes the text through the edit's own key handling; the comparison after
  // it confirms nothing was altered.
  QTest::keyClicks(edit, text);
  QCOMPARE(edit->text(), text);
}

void ShowAndWait(TForm1& form) {
  form.show();
  // Waiting for exposure makes isVisible and mouse clicks act on a window that is really shown.
  QVERIFY(QTest::qWaitForWindowExposed(&form));
}

using Fields = QList<QPair<QString, QString>>;

}  // namespace

// The gcode folder must exist right after construction, before any generation.
void SnakeWindowTest::startsWithFolderNoteAndYSketch() {
  QTemporaryDir dir;
  TForm1 form(dir.path());
  QVERIFY(QFileInfo(dir.filePath("gcode")).isDir());
  QCOMPARE(form.OutFile(), dir.filePath("gcode/snake.nc"));
  QCOMPARE(form.windowTitle(), QString("Snake Generator"));
  QVERIFY(form.Memo1->toPlainText().startsWith("Milling rectangular surface\ninfo:\n"));
  QVERIFY(form.Memo1->toPlainText().endsWith("\n\nG-code in file /gcode/snake.nc"));
  QCOMPARE(form.cBottom2->text(), QString("6000"));
  ShowAndWait(form);
  QVERIFY(form.imY->isVisible());
  QVERIFY(!form.imX->isVisible());
  QVERIFY(!form.imXY->isVisible());
}

// Each row is a list of object name and typed text; an empty list keeps every default.
void SnakeWindowTest::generateWritesTheProgram_data() {
  QTest::addColumn<Fields>("fields");
  QTest::addColumn<QString>("golden");
  QTest::addColumn<QString>("sketch");
  QTest::newRow("defaults") << Fields{} << "defaults.nc" << "imY";
  QTest::newRow("x passes") << Fields{{"cStepX", "10"}, {"cStepY", "0"}, {"cFar", "50"}, {"cStepZ", "0.5"}}
                            << "x_passes.nc" << "imX";
  QTest::newRow("crossed") << Fields{{"cLeft", "10"}, {"cRight", "60"}, {"cStepX", "25"},
                                     {"cNear", "5"}, {"cFar", "45"}, {"cStepY", "20"},
                                     {"cTop", "2"}, {"cBottom", "1.1"}, {"cStepZ", "-0.3"}}
                           << "crossed.nc" << "imXY";
  // Same golden program as x passes: the window turns the comma in 0,5 into a point before
  // ReadSnakeFields sees it.
  QTest::newRow("decimal commas read as points")
      << Fields{{"cStepX", "10"}, {"cStepY", "0"}, {"cFar", "50"}, {"cStepZ", "0,5"}}
      << "x_passes.nc" << "imX";
  // The spindle field is typed as 12000, yet the output still matches the golden file, because
  // that field is never read.
  QTest::newRow("levels raised, S field not read")
      << Fields{{"cRight", "30"}, {"cFar", "20"}, {"cStepX", "-5"}, {"cStepY", "10"},
                {"cStepZ", "0.3"}, {"cBottom2", "12000"}}
      << "levels_raised.nc" << "imY";
}

void SnakeWindowTest::generateWritesTheProgram() {
  QFETCH(Fields, fields);
  QFETCH(QString, golden);
  QFETCH(QString, sketch);
  QTemporaryDir dir;
  TForm1 form(dir.path());
  ShowAndWait(form);
  for (const auto& [field, text] : fields) Type(form, field, text);
  qtc::TMessageCapture messages;
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{});

  const QByteArray written = ReadAll(form.OutFile());
  // The stamp pattern allows a one- or two-digit day and month, a two-digit year and a two-digit
  // time.
  QVERIFY(QRegularExpression(R"(^\(\* Snake Morvik \d{1,2}-\d{1,2}-\d\d \d\d:\d\d:\d\d\)\n)")
              .match(QString::fromUtf8(written))
              .hasMatch());
  QCOMPARE(AfterStamp(written), AfterStamp(Golden(qPrintable(golden))));
  // The memo must hold exactly the bytes that were saved.
  QCOMPARE(form.Memo1->toPlainText().toUtf8(), written);
  for (const char* name : {"imXY", "imY", "imX"}) {
    QCOMPARE(form.findChild<QLabel*>(name)->isVisible(), sketch == name);
  }
  // No temporary file is left beside the program.
  QCOMPARE(QDir(form.GcodeDir()).entryList(QDir::Files), QStringList{"snake.nc"});
}

void SnakeWindowTest::badInputIsReportedAndWritesNothing_data() {
  QTest::addColumn<Fields>("fields");
  QTest::addColumn<QString>("message");
  QTest::newRow("letters") << Fields{{"cLeft", "abc"}} << QString::fromUtf8("Left: \"abc\" — не число.");
  QTest::newRow("comma and point") << Fields{{"cStepY", "1,002.5"}}
                                   << QString::fromUtf8("StepY: \"1,002.5\" — не число.");
  QTest::newRow("empty") << Fields{{"cBottom", ""}} << QString::fromUtf8("Botton: \"\" — не число.");
  QTest::newRow("fractional feed") << Fields{{"cF1000", "800.5"}}
                                   << QString::fromUtf8("F1000: \"800.5\" — не целое число.");
  QTest::newRow("zero depth step") << Fields{{"cStepZ", "0"}} << QString(snakegen::texts::kMsgStepZZero);
  QTest::newRow("surface at rapid height") << Fields{{"cTop", "15"}} << QString(snakegen::texts::kMsgTopAboveSafeZ);
  // A StepY of 0.00001 over the default span of 100 needs about 10,000,000 strokes, far beyond the
  // line limit.
  QTest::newRow("far too many strokes") << Fields{{"cStepY", "0.00001"}} << QString(snakegen::texts::kMsgTooLong);
  // StepX stands at 0: with no stepping the program would only go down and up.
  const QString noStep = QString::fromUtf8(
      "StepX и StepY не больше 0: программа не сняла бы ни одного прохода. Задайте шаг больше 0 в поле "
      "StepX или StepY.");
  // The default StepX is 0, so a StepY that is not positive leaves no step at all.
  QTest::newRow("negative StepY") << Fields{{"cStepY", "-3"}} << noStep;
  QTest::newRow("both steps 0") << Fields{{"cStepY", "0"}} << noStep;
  // Nor with the face not below the surface: no level to cut.
  const QString noDepth = QString::fromUtf8(
      "Botton не ниже Top: программа не сняла бы ни одного слоя. Задайте в поле Botton высоту ниже, чем "
      "в поле Top.");
  QTest::newRow("Top and Botton both 0") << Fields{{"cTop", "0"}, {"cBottom", "0"}} << noDepth;
  QTest::newRow("Botton above Top") << Fields{{"cTop", "0"}, {"cBottom", "2"}} << noDepth;
  QTest::newRow("Top and Botton both -1") << Fields{{"cTop", "-1"}, {"cBottom", "-1"}} << noDepth;
}

// What the program refuses leaves the last program that was written, in
// the file and in the memo, also when Generate is pressed again.
void SnakeWindowTest::badInputIsReportedAndWritesNothing() {
  QFETCH(Fields, fields);
  QFETCH(QString, message);
  QTemporaryDir dir;
  TForm1 form(dir.path());
  ShowAndWait(form);
  qtc::TMessageCapture messages;
  // The first click, with defaults, writes a good program. Its single level of depth 1 plunges to
  // Z-1.000.
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{});
  const QByteArray before = ReadAll(form.OutFile());
  const QString memoBefore = form.Memo1->toPlainText();
  QVERIFY(before.contains("G1 Z-1.000"));

  for (const auto& [field, text] : fields) Type(form, field, text);
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  // Two clicks must give two identical warnings, so a refusal leaves no state that changes the
  // second answer.
  QCOMPARE(messages.Texts(), (QStringList{message, message}));
  QCOMPARE(messages.Messages().front().Kind, qtc::TMsgKind::Warning);
  QCOMPARE(ReadAll(form.OutFile()), before);
  QCOMPARE(form.Memo1->toPlainText(), memoBefore);
  QCOMPARE(QDir(form.GcodeDir()).entryList(QDir::Files), QStringList{"snake.nc"});
}

// A file named gcode stands where the folder should be: nothing can be
// saved (whoever runs the test), the memo still shows the program.
void SnakeWindowTest::unwritableFileIsReportedAndMemoKeepsTheProgram() {
  QTemporaryDir dir;
  // A plain file named gcode makes both the folder creation and the save fail, whatever the
  // permissions of the user running the test.
  QFile blocker(dir.filePath("gcode"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TForm1 form(dir.path());
  ShowAndWait(form);
  qtc::TMessageCapture messages;
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  // One Russian sentence naming the file once, whatever the locale.
  QCOMPARE(messages.Texts(), QStringList{QString::fromUtf8("Не удалось записать ") + form.OutFile() +
                                         QString::fromUtf8(": в пути к файлу вместо папки стоит файл.")});
  QCOMPARE(messages.Messages().front().Kind, qtc::TMsgKind::Critical);
  // The memo still ends with the footer's last two lines, so the whole program was shown before
  // the save failed.
  QVERIFY(form.Memo1->toPlainText().endsWith("G0 X0 Y0\nM2\n"));
  QVERIFY(QFileInfo(dir.filePath("gcode")).isFile());
}

// Every number field offers the calculator, titled with its label; its
// result is what Generate reads.
void SnakeWindowTest::fieldsAreCalculatorEdits() {
  QTemporaryDir dir;
  TForm1 form(dir.path());
  ShowAndWait(form);
  // Each entry pairs an object name with its expected calculator title; the spindle field is
  // included even though Generate never reads it.
  const QList<QPair<QString, QString>> fields = {
      {"cLeft", "Left"}, {"cRight", "Right"}, {"cStepX", "StepX"}, {"cNear", "Near"},
      {"cFar", "Far"},   {"cStepY", "StepY"}, {"cTop", "Top"},     {"cBottom", "Botton"},
      {"cStepZ", "Step Z"}, {"cF1000", "F1000"}, {"cBottom2", "S6000"}};
  for (const auto& [name, label] : fields) {
    auto* calc = form.findChild<qtc::TCalcEdit*>(name);
    QVERIFY2(calc != nullptr && calc->Button()->isVisible(), qPrintable(name));
    QCOMPARE(calc->Title(), label);
  }
  // StepZ through the calculator: -1 / 2 = -0.5, the x_passes program's step.
  auto* poll = new QTimer(&form);
  connect(poll, &QTimer::timeout, [poll] {
    auto* dialog = qobject_cast<qtc::TCalcDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll->stop();
    for (const char* key : {"/", "2"}) dialog->Press(key);
    dialog->Confirm();
  });
  poll->start(5);
  QTest::mouseClick(form.cStepZ->Button(), Qt::LeftButton);
  QCOMPARE(form.cStepZ->text(), QString("-0.5"));
  Type(form, "cStepX", "10");
  Type(form, "cStepY", "0");
  Type(form, "cFar", "50");
  qtc::TMessageCapture messages;
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{});
  QCOMPARE(AfterStamp(ReadAll(form.OutFile())), AfterStamp(Golden("x_passes.nc")));

  // Letters in a field: the calculator says so, in Russian like every message.
  Type(form, "cLeft", "abc");
  // The calculator reports letters with the not-a-number text that AddField gave it.
  QTest::mouseClick(form.cLeft->Button(), Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{QString::fromUtf8("Left: \"abc\" — не число.")});
}

// A 1024 x 600 panel with a title bar: Generate and every field reachable
// with each sketch, and the calculator dialog too.
void SnakeWindowTest::fitsASmallScreen() {
  QTemporaryDir dir;
  TForm1 form(dir.path());
  qtc::TMessageCapture messages;
  // StepX 0 shows the Y sketch and StepX 10 the XY sketch; each layout is checked after Generate
  // has switched it.
  for (const char* stepX : {"0", "10"}) {
    Type(form, "cStepX", stepX);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    const QStringList problems =
        qtc::testing::SmallScreenProblems(&form, QString("snakegen-stepx-%1").arg(stepX));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
  }
  QCOMPARE(messages.Texts(), QStringList{});
  // The dialog is built with the Step Z title and the field's default value -1, so its own size is
  // checked too.
  qtc::TCalcDialog dialog("Step Z", -1, &form);
  const QStringList problems = qtc::testing::SmallScreenProblems(&dialog, "snakegen-calculator");
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Saves a picture of the window after a crossed generation when
// CNC_SCREENSHOT names a file (run under a real X server for real fonts).
void SnakeWindowTest::screenshot() {
  // Without the variable set, the test is skipped and no window is shown.
  const QString target = qEnvironmentVariable("CNC_SCREENSHOT");
  if (target.isEmpty()) QSKIP("CNC_SCREENSHOT not set");
  QTemporaryDir dir;
  TForm1 form(dir.path());
  ShowAndWait(form);
  // StepX 10 with the default StepY of 3 gives crossed passes, so the XY sketch appears in the
  // picture.
  Type(form, "cStepX", "10");
  qtc::TMessageCapture messages;
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  QVERIFY(form.grab().save(target));
}

}  // namespace mainwindow_qt_test

CNC_QTEST_MAIN(mainwindow_qt_test::SnakeWindowTest);
#include "mainwindow_qt_test.moc"
