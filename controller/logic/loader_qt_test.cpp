// The tool-diameter dialog on its own and as the loader asks it; the
// listings of a loaded program.
#include "cncglobals.h"
#include "listingmodel.h"
#include "loader.h"
#include "msgbox.h"
#include "calcdialog.h"
#include "calcedit.h"
#include "tooldialog.h"

#include <QApplication>
#include <QDialogButtonBox>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QFontMetrics>
#include <QTimer>

#include <fstream>
#include <functional>
#include "qtestmain.h"

namespace loader_qt_test {

using cncctl::TForm5;
using cncctl::ToolDiameter;

class LoaderQtTest : public QObject {
  Q_OBJECT

 private:
  // Runs `step` once the dialog's modal loop is running.
  static void WhenShown(TForm5& dialog, std::function<void()> step) {
    QTimer::singleShot(0, &dialog, [&dialog, step = std::move(step)] {
      QVERIFY(dialog.isVisible());
      step();
    });
  }

 private slots:
  void init() { cnc::ResetCoreGlobals(); }

  void layoutAsDesigned() {
    TForm5 dialog;
    QCOMPARE(dialog.size(), QSize(223, 107));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("G41-42"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(dialog.edit1->width(), 99);
    QCOMPARE(dialog.BitBtn1->text(), QStringLiteral("OK"));
    for (QPushButton* step : {dialog.BitBtn2, dialog.BitBtn3}) {
      QCOMPARE(step->text(), QStringLiteral("0.01"));
      QCOMPARE(step->palette().color(QPalette::ButtonText), QColor(0x42, 0x42, 0xA5));
    }
    // Places: steps on the left, up above down, the edit between them; the
    // prompt top right, OK bottom right.
    QVERIFY(dialog.BitBtn2->y() < dialog.edit1->y() && dialog.edit1->y() < dialog.BitBtn3->y());
    QVERIFY(dialog.Label1->x() > dialog.edit1->x() + dialog.edit1->width() / 2);
    QVERIFY(dialog.BitBtn1->x() > dialog.BitBtn3->x() && dialog.BitBtn1->y() > dialog.Label1->y());
  }

  // The prompt stands right-aligned in a narrow label: every line must fit
  // whole, or its start is cut off ("ведите диаметр").
  void promptIsShownWhole() {
    for (int32_t tool : {5, 1023}) {
      TForm5 dialog;
      int widest = 0, room = 0;
      WhenShown(dialog, [&] {
        const QFontMetrics fm(dialog.Label1->font());
        for (QString line : dialog.Label1->text().split(QLatin1Char('\n')))
          widest = std::max(widest, fm.horizontalAdvance(line.remove(QLatin1Char('\r'))));
        room = dialog.Label1->contentsRect().width();
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
      });
      dialog.AskToolDiameter(tool);
      QVERIFY2(widest > 0 && widest <= room, qPrintable(QString("%1 > %2").arg(widest).arg(room)));
      QVERIFY(dialog.Label1->text().startsWith(QString::fromUtf8("Введите диаметр")));
    }
  }

  // The diameter is typed as any number field of the suite takes it: a
  // decimal comma reads as a point, only what is no number is refused.
  void okTakesTheNumberOrSaysItIsNone() {
    struct Case {
      const char* typed;
      bool accepted;
      double diameter;  // ToolDiameter once the dialog is closed (7 before)
    };
    const Case cases[] = {
        {"3,5", true, 3.5},
        {" 3.5 ", true, 3.5},
        {"6", true, 6.0},
        {"3,5.1", false, 7.0},
        {"abc", false, 7.0},
        {"", false, 7.0},
    };
    for (const Case& c : cases) {
      TForm5 dialog;
      qtc::TMessageCapture messages;
      ToolDiameter = 7.0;
      bool stayedOpen = false;
      double afterFirstOk = 0.0;
      WhenShown(dialog, [&] {
        dialog.edit1->setText(QString::fromUtf8(c.typed));
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        afterFirstOk = ToolDiameter;
        if (stayedOpen) {
          dialog.edit1->setText(QStringLiteral("2"));
          QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        }
      });
      dialog.AskToolDiameter(4);
      QCOMPARE(stayedOpen, !c.accepted);
      QCOMPARE(afterFirstOk, c.diameter);
      QCOMPARE(messages.Texts(), c.accepted ? QStringList{}
                                           : QStringList{QString::fromUtf8("Должно быть число\r\nс десятичной точкой!")});
    }
  }

  // The diameter field is the suite's calculator field: its button opens
  // the calculator on the proposal, and OK takes the result.
  void theCalculatorGivesTheDiameter() {
    TForm5 dialog;
    ToolDiameter = 6.0;
    QString opened;
    WhenShown(dialog, [&] {
      QTimer::singleShot(0, [&] {
        auto* calc = qobject_cast<qtc::TCalcDialog*>(QApplication::activeModalWidget());
        QVERIFY(calc);
        opened = calc->windowTitle();
        for (const char* key : {"*", "2", "="}) calc->Press(QString::fromLatin1(key));
        calc->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
        // OK of the tool dialog once the calculator has written its result.
        QTimer::singleShot(0, [&] { QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton); });
      });
      QTest::mouseClick(dialog.edit1->Button(), Qt::LeftButton);
    });
    dialog.AskToolDiameter(6);
    QCOMPARE(opened, QString::fromUtf8("Диаметр инструмента, мм"));
    QCOMPARE(ToolDiameter, 12.0);
  }

  void stepButtonsMoveByAHundredth() {
    TForm5 dialog;
    struct Case {
      const char* typed;
      double before;
      QPushButton* TForm5::*button;
      double after;
      const char* shown;
    };
    const Case cases[] = {
        {"2.5", 0.0, &TForm5::BitBtn2, 2.51, "2.51"},
        {"2.5", 0.0, &TForm5::BitBtn3, 2.49, "2.49"},
        {"0", 0.0, &TForm5::BitBtn3, -0.01, "-0.01"},
        {"x", 6.0, &TForm5::BitBtn2, 6.01, "6.01"},  // not a number: the last value steps
    };
    for (const Case& c : cases) {
      ToolDiameter = c.before;
      dialog.edit1->setText(QString::fromUtf8(c.typed));
      QTest::mouseClick(dialog.*(c.button), Qt::LeftButton);
      QVERIFY(qAbs(ToolDiameter - c.after) < 1e-12);
      QCOMPARE(dialog.edit1->text(), QString::fromUtf8(c.shown));
    }
  }

  void escapeDoesNotClose() {
    TForm5 dialog;
    ToolDiameter = 1.0;
    bool openAfterEscape = false;
    WhenShown(dialog, [&] {
      QTest::keyClick(&dialog, Qt::Key_Escape);
      openAfterEscape = dialog.isVisible();
      dialog.edit1->setText(QStringLiteral("2"));
      QTest::keyClick(dialog.edit1->Edit(), Qt::Key_Return);  // Enter is OK
    });
    dialog.AskToolDiameter(1);
    QVERIFY(openAfterEscape);
    QCOMPARE(ToolDiameter, 2.0);
  }

  // The loader asks through the real dialog: proposal, prompt and caption.
  void loaderAsksEachCompensatedToolOnce() {
    TForm5 dialog;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pocket.nc"));
    std::ofstream(path.toStdString()) << "T25 G41\nG1 X10 F100\nT600 G1 Y10\nT25 G1 X0\n";

    QStringList prompts, proposals, captions;
    cncctl::TLoadHost host;
    host.SetToolDialogCaption = [&](const QString& c) { dialog.setWindowTitle(c); };
    host.AskToolDiameter = [&](int32_t tool) {
      WhenShown(dialog, [&] {
        prompts << dialog.Label1->text();
        proposals << dialog.edit1->text();
        captions << dialog.windowTitle();
        QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);  // one step up, then OK
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
      });
      dialog.AskToolDiameter(tool);
    };
    QCOMPARE(cncctl::LoadGcodeFile(path, host), cncctl::kLoadOk);
    QCOMPARE(prompts, (QStringList{QString::fromUtf8("Введите диаметр \r\nинструмента № 25"),
                                   QString::fromUtf8("Введите диаметр \r\nинструмента № 600")}));
    QCOMPARE(proposals, (QStringList{QStringLiteral("2.50"), QStringLiteral("6.00")}));
    QCOMPARE(captions.value(0), QString::fromUtf8("Файл pocket.nc"));
    QVERIFY(qAbs(cnc::ToolRadius[25] - 1.255) < 1e-12);
    QVERIFY(qAbs(cnc::ToolRadius[600] - 3.005) < 1e-12);
  }

  // With CNC_SHOT_DIR set: the dialog as the loader shows it, to look at.
  void screenshot() {
    const QString dir = qEnvironmentVariable("CNC_SHOT_DIR");
    if (dir.isEmpty()) QSKIP("no screenshot asked for");
    TForm5 dialog;
    ToolDiameter = 2.5;
    bool saved = false;
    WhenShown(dialog, [&] {
      saved = dialog.grab().save(dir + "/tool_dialog.png");
      QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    });
    dialog.AskToolDiameter(25);
    QVERIFY(saved);
  }

  // Both listings show the core's one copy of the lines, row by row, and a
  // listing never reads past the lines it shows, even before it is told
  // that they changed.
  void listingsShowTheLoadedLines() {
    QListView lb1, lb2;
    lb1.resize(200, 300);
    lb1.show();
    std::vector<std::string> lines = {"G0 X1", "(\xD0\xBF\xD0\xB8)", ""};
    cncctl::SetListing(&lb1, &lines);
    cncctl::SetListing(&lb2, &lines);
    QAbstractItemModel* model = lb1.model();
    QVERIFY(model);
    QVERIFY(lb1.uniformItemSizes());
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(1, 0).data().toString(), QString::fromUtf8("(пи)"));
    QCOMPARE(cncctl::ListingLines(&lb2), &lines);
    lb1.setCurrentIndex(model->index(2, 0));

    lines.assign(100000, "G1 X2");  // a longer program replaces it
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("G1 X2"));
    cncctl::SetListing(&lb1, &lines);
    QCOMPARE(lb1.model(), model);  // the same model, reset
    QCOMPARE(model->rowCount(), 100000);
    QVERIFY(!lb1.currentIndex().isValid());
    lb1.scrollToBottom();
    QTest::qWait(1);

    lines.resize(1);  // shrunk behind the listing's back
    QVERIFY(!model->index(5, 0).data().isValid());
    cncctl::SetListing(&lb1, nullptr);
    QCOMPARE(model->rowCount(), 0);
  }
};

}  // namespace loader_qt_test

CNC_QTEST_MAIN(loader_qt_test::LoaderQtTest);
#include "loader_qt_test.moc"
