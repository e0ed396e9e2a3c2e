#include "mainwindow.h"

#include "atomicfile.h"
#include "board.h"
#include "gridadapter.h"
#include "boardsim.h"
#include "boardtap.h"
#include "msgbox.h"
#include "testing/sizelimit.h"
#include "testing/smallscreen.h"
#include "usblink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include "qtestmain.h"

namespace mainwindow_qt_test {

using namespace spindlesetup;
using cnc::testing::Hex;
using cnc::testing::TSimulatedBoardScope;

namespace {

const QString kModelFixture = QStringLiteral(CNC_SOURCE_DIR "/spindlesetup/testdata/model.sp");

std::string Bytes(const QString& path) {
  const auto text = cnc::ReadWholeFile(QFile::encodeName(path).toStdString());
  return text ? *text : std::string("<unreadable>");
}

QString Cell(const TForm11& form, int col, int row) {
  const QTableWidgetItem* item = form.sg1->item(row, col);
  return item == nullptr ? QString() : item->text();
}

// Types `text` into a cell, as the grid's editor commits it; an empty cell
// may have no item yet.
void SetCell(TForm11& form, int col, int row, const QString& text) {
  if (QTableWidgetItem* item = form.sg1->item(row, col)) {
    item->setText(text);
  } else {
    form.sg1->setItem(row, col, new QTableWidgetItem(text));
  }
}

}  // namespace

class TForm11Test : public QObject {
  Q_OBJECT

 private:
  // A program folder with modbus/ and ust/, a simulated board with a drive
  // that answers every frame, and the form on top.
  struct TStand {
    explicit TStand(bool withBoard = true, bool withUst = true) {
      QDir(dir.path()).mkdir("modbus");
      if (withUst) QDir(dir.path()).mkdir("ust");
      if (!withBoard) scope.Board().SetBus({});
      scope.Board().SetRs485Responder([](const std::vector<uint8_t>&) { return Hex("01 03 02 00 64 B9 AF"); });
    }
    TForm11& Open() {
      form = std::make_unique<TForm11>(dir.path());
      return *form;
    }
    QString Path(const char* rel) const { return dir.filePath(QString::fromUtf8(rel)); }

    QTemporaryDir dir;
    TSimulatedBoardScope scope;
    qtc::TMessageCapture messages;
    std::unique_ptr<TForm11> form;
  };

 private slots:
  void cleanup() { TFileDialogBox::Answer = nullptr; }

  void startsWithTheWorkingCopyAndTheBoard() {
    TStand stand;
    QVERIFY(QFile::copy(kModelFixture, stand.Path("modbus/mySpindel.sp")));
    TForm11& form = stand.Open();
    QCOMPARE(form.windowTitle(), QString("Настройка MODBUS"));
    QVERIFY(stand.messages.Texts().isEmpty());
    QCOMPARE(Cell(form, 4, 1), QString("100"));
    QCOMPARE(Cell(form, 5, 0), QString("Опрос"));
    QCOMPARE(form.lFile->text(), QString("mySpindel.sp"));
    QVERIFY(form.Timer1->isActive());
  }

  void withoutBoardOrModelKeepsTheFormsGrid() {
    TStand stand(false);
    TForm11& form = stand.Open();
    QCOMPARE(form.windowTitle(), QString("Form11"));
    QCOMPARE(stand.messages.Texts(), QStringList{QString::fromUtf8("Плата не подключена")});
    QCOMPARE(Cell(form, 1, 2), QString("3A"));
    QCOMPARE(Cell(form, 0, 17), QString("(hex) Байт 16"));
    // The name is shown whether or not the file was there.
    QCOMPARE(form.lFile->text(), QString("mySpindel.sp"));
    // A send goes nowhere and leaves the reply memo as it was.
    form.Memo2->setPlainText("old");
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(form.Memo1->toPlainText(), QString("0  3A\n1  01\n2  03\n3  01\n4  03\n5  4C\n6  68"));
    QCOMPARE(form.Memo2->toPlainText(), QString("old"));
    QVERIFY(stand.scope.Board().Rs485Frames().empty());
  }

  void editedCellGoesOutAndTheReplyIsShown() {
    TStand stand;
    TForm11& form = stand.Open();
    form.show();
    // Type 02 over the example's address byte in the pick-list editor.
    form.sg1->setCurrentCell(2, 1);
    form.sg1->editItem(form.sg1->item(2, 1));
    auto* editor = form.sg1->findChild<QComboBox*>();
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->currentText(), QString("3A"));
    QCOMPARE(editor->count(), 2);  // CRCL, CRCH
    editor->lineEdit()->selectAll();
    QTest::keyClicks(editor->lineEdit(), "02");
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits the editor's text from a queued call
    QCOMPARE(Cell(form, 1, 2), QString("02"));

    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    const auto frames = stand.scope.Board().Rs485Frames();
    QCOMPARE(frames.size(), size_t{1});
    QCOMPARE(frames[0], Hex("02 01 03 01 03 ED AD"));
    QCOMPARE(form.Memo1->toPlainText(), QString("0  02\n1  01\n2  03\n3  01\n4  03\n5  ED\n6  AD"));
    QCOMPARE(form.Memo2->toPlainText(), QString("0 01\n1 03\n2 02\n3 00\n4 64\n5 B9\n6 AF"));
    QCOMPARE(stand.scope.Board().CommandCodes().back(), cnc::kCmdRs485ReplyDone);
    QVERIFY(stand.messages.Texts().isEmpty());
  }

  void cellsKeepWhatWasTypedOnOneLine() {
    struct Case {
      int col, row;
      const char* input;
      bool paste;  // inserted whole, as a paste does, line breaks included
      const char* cell;
    };
    const Case cases[] = {
        // The byte 0C typed as "C" is not completed into the pick list's "CRCL".
        {1, 9, "C", false, "C"},
        {2, 9, "c", false, "c"},
        // A mark typed in lower case stays as typed, so the send reports it.
        {2, 4, "crcl", false, "crcl"},
        {4, 7, "s0", false, "s0"},
        // A pasted line break would split the cell into two file lines.
        {1, 3, "01\n06", true, "01 06"},
        {3, 1, "1\r\n0\r2", true, "1 0 2"},
    };
    TStand stand;
    TForm11& form = stand.Open();
    form.show();
    form.activateWindow();  // the editors get the keyboard focus, as under the user's hands
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (const Case& c : cases) {
      if (form.sg1->item(c.row, c.col) == nullptr) form.sg1->setItem(c.row, c.col, new QTableWidgetItem);
      form.sg1->setCurrentCell(c.row, c.col);
      form.sg1->editItem(form.sg1->item(c.row, c.col));
      QWidget* editor = form.sg1->indexWidget(form.sg1->model()->index(c.row, c.col));
      QLineEdit* line = qobject_cast<QLineEdit*>(editor);
      if (auto* box = qobject_cast<QComboBox*>(editor)) line = box->lineEdit();
      QVERIFY2(line != nullptr, c.input);
      line->selectAll();
      if (c.paste) {
        line->insert(QString::fromUtf8(c.input));
      } else {
        QTest::keyClicks(line, QString::fromUtf8(c.input));
      }
      QTest::keyClick(line, Qt::Key_Return);
      QCoreApplication::processEvents();  // the view commits the editor's text from a queued call
      QCOMPARE(Cell(form, c.col, c.row), QString::fromUtf8(c.cell));
    }
    // The model still has one line per cell. (It is saved, not handed over:
    // the controller is not given cells its frames cannot be made of.)
    const QString typed = stand.Path("modbus/typed.sp");
    TFileDialogBox::Answer = [&](const TFileDialogBox&) { return std::optional<QString>(typed); };
    QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
    const std::string saved = Bytes(typed);
    QCOMPARE(std::count(saved.begin(), saved.end(), '\n'), 126);
    cnc::TGridTable reread(kGridCols, kGridRows);
    cnc::LoadGridFromText(reread, saved);
    QCOMPARE(QString::fromStdString(reread.Cell(1, 3)), QString("01 06"));
    QCOMPARE(QString::fromStdString(reread.Cell(5, 0)), QString("Опрос"));
  }

  void badCellIsReportedAndNothingShown() {
    TStand stand;
    TForm11& form = stand.Open();
    form.sg1->item(3, 1)->setText("XY");
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(stand.messages.Texts(), QStringList{"XY в строке 3 в столбце 1\r\n не является шестнадцатеричным числом 0..F"});
    QVERIFY(form.Memo1->toPlainText().isEmpty());
    QVERIFY(stand.scope.Board().Rs485Frames().empty());
  }

  void speedBarShowsRpmAndSendsItsFrequency() {
    TStand stand;
    QVERIFY(QFile::copy(kModelFixture, stand.Path("modbus/mySpindel.sp")));
    TForm11& form = stand.Open();
    form.Memo1->setPlainText("old");
    form.TBSpeed->setValue(50);
    QCOMPARE(form.Label4->text(), QString("3000 об/мин"));
    QVERIFY(form.Memo1->toPlainText().isEmpty());
    QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
    QCOMPARE(stand.scope.Board().Rs485Frames().back(), Hex("01 06 20 01 13 88 DE 9C"));  // 50 x 100
    QCOMPARE(form.Memo1->toPlainText().split('\n').size(), 8);
  }

  void pollOnAFreshStartIsReportedOnceAndStops() {
    TStand stand;
    TForm11& form = stand.Open();
    form.cbM0->setChecked(true);
    form.Timer1Timer();
    QCOMPARE(stand.messages.Texts(),
             QStringList{"Пустая ячейка в строке 2 в столбце 5\r\nКадр пуст и не будет отправлен"});
    QVERIFY(!form.cbM0->isChecked());
    form.Timer1Timer();
    QCOMPARE(stand.messages.Texts().size(), 1);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);  // M4 is empty too
    QCOMPARE(stand.messages.Texts().last(),
             QString("Пустая ячейка в строке 2 в столбце 2\r\nКадр пуст и не будет отправлен"));
    QVERIFY(stand.scope.Board().Rs485Frames().empty());

    // With a poll frame, the timer polls while the box is ticked.
    QVERIFY(cnc::LoadTableFromFile(*form.sg1, kModelFixture));
    form.cbM0->setChecked(true);
    form.Timer1Timer();
    form.Timer1Timer();
    QCOMPARE(stand.scope.Board().Rs485Frames().size(), size_t{2});
    QCOMPARE(form.Memo2->toPlainText(), QString("0 01\n1 03\n2 02\n3 00\n4 64\n5 B9\n6 AF"));
    form.cbM0->setChecked(false);
    form.Timer1Timer();
    QCOMPARE(stand.scope.Board().Rs485Frames().size(), size_t{2});
  }

  void loadAndSaveAsRoundTripByteForByte() {
    TStand stand;
    TForm11& form = stand.Open();
    // A cancel the first time leaves the dialog's file name empty.
    TFileDialogBox::Answer = [](const TFileDialogBox&) { return std::optional<QString>(); };
    QTest::mouseClick(form.BitBtn8, Qt::LeftButton);
    QCOMPARE(form.lFile->text(), QString());
    QCOMPARE(Cell(form, 1, 2), QString("3A"));

    TFileDialogBox::Answer = [](const TFileDialogBox& d) {
      return std::optional<QString>(d.IsSave() ? QString() : kModelFixture);
    };
    QTest::mouseClick(form.BitBtn8, Qt::LeftButton);
    QCOMPARE(form.lFile->text(), QString("model.sp"));
    QCOMPARE(Cell(form, 4, 7), QString("S0 (Low)"));
    QCOMPARE(form.ODSpin->InitialDir, stand.Path("modbus/"));
    QCOMPARE(form.sdSpin->DefaultExt, QString("sp"));

    const QString copy = stand.Path("modbus/copy.sp");
    TFileDialogBox::Answer = [&](const TFileDialogBox&) { return std::optional<QString>(copy); };
    QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
    const std::string original = Bytes(kModelFixture);
    QCOMPARE(std::count(original.begin(), original.end(), '\n'), 126);
    QCOMPARE(Bytes(copy), original);
    QCOMPARE(Bytes(stand.Path("modbus/mySpindel.sp")), original);
    QCOMPARE(form.lFile->text(), QString("mySpindel.sp"));
    QVERIFY(stand.messages.Texts().isEmpty());

    // A cancelled save still refreshes the working copy.
    form.sg1->item(1, 5)->setText("0");
    TFileDialogBox::Answer = [](const TFileDialogBox&) { return std::optional<QString>(); };
    QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
    QVERIFY(Bytes(stand.Path("modbus/mySpindel.sp")) != original);
    QCOMPARE(Bytes(copy), original);
  }

  void failedSaveIsReportedAndStops() {
    TStand stand;
    TForm11& form = stand.Open();
    TFileDialogBox::Answer = [&](const TFileDialogBox&) {
      return std::optional<QString>(stand.Path("missing/x.sp"));
    };
    QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
    QCOMPARE(stand.messages.Texts(),
             QStringList{"Не удалось записать " + stand.Path("missing/x.sp") + ": папка не найдена."});
    QVERIFY(!QFile::exists(stand.Path("modbus/mySpindel.sp")));  // stopped before the working copy
  }

  // The chosen file was written, the working copy in modbus/ could not be
  // (a folder stands in its place): the message names both, and the
  // chosen file stays shown as the model's.
  void failedWorkingCopySaysWhichFileWasSaved() {
    TStand stand;
    TForm11& form = stand.Open();
    QVERIFY(QDir(stand.Path("modbus")).mkdir("mySpindel.sp"));
    const QString chosen = stand.Path("modbus/chosen.sp");
    TFileDialogBox::Answer = [&](const TFileDialogBox&) { return std::optional<QString>(chosen); };
    QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
    QCOMPARE(Bytes(chosen), cnc::GridToText(InitialGrid()));
    QCOMPARE(stand.messages.Texts().size(), 1);
    const QString notSaved =
        "Не удалось записать " + stand.Path("modbus/mySpindel.sp") + ": на месте файла стоит папка.";
    QCOMPARE(stand.messages.Texts()[0], "Модель сохранена в файл " + chosen + ".\r\n" + notSaved);
    QCOMPARE(form.lFile->text(), QString("chosen.sp"));

    // Cancelled: only the working copy was tried, and only it is named.
    stand.messages.Clear();
    TFileDialogBox::Answer = [](const TFileDialogBox&) { return std::optional<QString>(); };
    QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
    QCOMPARE(stand.messages.Texts(), QStringList{notSaved});
    QCOMPARE(QDir(stand.Path("modbus")).entryList(QDir::Files), QStringList{"chosen.sp"});
  }

  void handOverWritesTheControllersCopyAndEnds() {
    TStand stand;
    TForm11& form = stand.Open();
    form.show();
    form.CheckBox1->setChecked(true);
    QCOMPARE(stand.messages.Texts(), QStringList{"Файл mySpindel.sp сохранен в /ust"});
    QCOMPARE(Bytes(stand.Path("ust/mySpindel.sp")), cnc::GridToText(InitialGrid()));
    QVERIFY(!form.isVisible());
  }

  // A file stands where the controller's folder should be: the save fails
  // whoever runs the test, and says so in the one wording of every program.
  void failedHandOverSaysSoAndStaysOpen() {
    TStand stand(true, false);
    QFile blocker(stand.Path("ust"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TForm11& form = stand.Open();
    form.show();
    form.CheckBox1->setChecked(true);
    QCOMPARE(stand.messages.Texts(), QStringList{"Не удалось записать " + stand.Path("ust/mySpindel.sp") +
                                                 ": в пути к файлу вместо папки стоит файл."});
    QVERIFY(!form.CheckBox1->isChecked());
    QVERIFY(form.isVisible());
  }

  // A model the editor's own buttons refuse is not handed to the
  // controller, which would refuse it at the machine's first M3 in the
  // middle of a run: the same message, the controller's copy kept, the box
  // unticked, the window open. Ticked again once the cells are mended, the
  // model goes.
  void refusedModelIsNotHandedOver() {
    struct Case {
      const char* what;
      int col, row;
      const char* text;
    };
    const Case cases[] = {
        {"letters in the M3 column", 1, 3, "ZZ"},
        {"a byte above FF in the M3 column", 1, 4, "1FF"},
        {"an enabled M4 frame without bytes", 2, 1, "1"},
        {"an enabled poll frame without its CRC", 5, 1, "1"},
    };
    for (const Case& c : cases) {
      TStand stand;
      TForm11& form = stand.Open();
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      QVERIFY(QFile::copy(kModelFixture, stand.Path("ust/mySpindel.sp")));
      const std::string old = Bytes(stand.Path("ust/mySpindel.sp"));
      if (c.col == 5) {
        for (int row = 2; row <= 5; ++row) SetCell(form, 5, row, "01");
      }
      SetCell(form, c.col, c.row, c.text);

      QPushButton* button = c.col == 1 ? form.BitBtn1 : c.col == 2 ? form.BitBtn2 : form.BitBtn6;
      QTest::mouseClick(button, Qt::LeftButton);
      QCOMPARE(stand.messages.Texts().size(), 1);
      const QString refusal = stand.messages.Texts()[0];
      QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
      QCOMPARE(stand.messages.Texts(), (QStringList{refusal, refusal}));
      QVERIFY2(Bytes(stand.Path("ust/mySpindel.sp")) == old, c.what);
      QVERIFY(!form.CheckBox1->isChecked());
      QVERIFY(form.isVisible());

      SetCell(form, c.col, c.row, c.col == 1 ? "01" : "0");
      QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
      QCOMPARE(stand.messages.Texts().last(), QString("Файл mySpindel.sp сохранен в /ust"));
      QCOMPARE(Bytes(stand.Path("ust/mySpindel.sp")), cnc::GridToText(cnc::TableToGrid(*form.sg1)));
      QVERIFY(!form.isVisible());
    }
  }

  void closingResetsAndReleasesTheBoard() {
    TStand stand;
    stand.Open();
    QVERIFY(stand.scope.Board().IsOpen());
    stand.form.reset();
    QCOMPARE(stand.scope.Board().CommandCodes().back(), cnc::kCmdReset);
    QVERIFY(!stand.scope.Board().IsOpen());
    QVERIFY(!cnc::HoldFlag);
  }

  // A board hung in a transfer (libusb's 5 s time-out on each) never holds
  // the window open: the reset waits in the link's outbox, the close is
  // bounded.
  void closingWithAHungBoardIsBounded() {
    TStand stand;
    cnc::testing::TBoardTap tap{stand.scope.Board()};
    cnc::SetUsbApi(&tap);
    stand.Open();
    QVERIFY(stand.scope.Board().IsOpen());
    tap.Silence(cnc::testing::TBoardTap::TSilent::All, cnc::testing::TBoardTap::TEnd::Hang, -1, 5000);
    QElapsedTimer took;
    took.start();
    stand.form.reset();
    const qint64 tookMs = took.elapsed();
    tap.Answer();
    cnc::USBClose();
    cnc::SetUsbApi(&stand.scope.Board());
    QVERIFY2(tookMs < 2000, qPrintable(QString("the close took %1 ms").arg(tookMs)));
  }

  void selectedCellShowsItsHint() {
    TStand stand;
    TForm11& form = stand.Open();
    form.sg1->item(6, 1)->setText("3A");
    form.sg1->setCurrentCell(6, 1);
    QCOMPARE(form.Label7->text(), QString("Байт данных bin= 0011 1010"));
    form.sg1->setCurrentCell(1, 4);
    QCOMPARE(form.Label7->text(), QString("Mножитель. Если 100 то 50,00Гц передается как 5000"));
    form.sg1->setCurrentCell(12, 3);
    QCOMPARE(form.Label7->text(), QString("Не посылается"));
  }

  // A 1024 x 600 panel with a title bar: the grid, every button, the poll
  // and hand-over boxes reachable, every text whole; with a model loaded
  // and the longest hint shown.
  void fitsASmallScreen() {
    TStand stand;
    QVERIFY(QFile::copy(kModelFixture, stand.Path("modbus/mySpindel.sp")));
    TForm11& form = stand.Open();
    QStringList problems = qtc::testing::SmallScreenProblems(&form, "spindlesetup");
    form.sg1BeforeSelection(4, 1);
    QCOMPARE(form.Label7->text(), QString("Mножитель. Если 100 то 50,00Гц передается как 5000"));
    problems += qtc::testing::SmallScreenProblems(&form, "spindlesetup-hint");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
  }
};

}  // namespace mainwindow_qt_test

CNC_QTEST_MAIN(mainwindow_qt_test::TForm11Test);
#include "mainwindow_qt_test.moc"
