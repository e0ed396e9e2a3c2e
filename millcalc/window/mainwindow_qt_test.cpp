#include "calcdialog.h"
#include "calctexts.h"
#include "dbf.h"
#include "msgbox.h"
#include "testing/sizelimit.h"
#include "testing/smallscreen.h"
#include "mainwindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QCoreApplication>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

#include <shapefil.h>

#include <csignal>
#include <memory>
#include <vector>
#include <sys/resource.h>
#include "qtestmain.h"

namespace mainwindow_qt_test {

using millcalc::TForm33;
namespace dbf = millcalc::dbf;

class MillcalcWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void firstStartCreatesTheEmptyTableAndKeepsTheDesignedGrids();
  void inputEntryRecomputesTheResults();
  void resultGridOpensTheDialogOnTheSecondClick();
  void addEditAndDeleteRowsReachTheFile();
  void navigatorAndRestartRefillTheGrids();
  void filterFromAClickedCellSwitchesOnAndOff();
  void addingSwitchesTheFilterOff();
  void damagedTableIsReportedAndNeverOverwritten_data();
  void damagedTableIsReportedAndNeverOverwritten();
  void writeCutShortKeepsTheOldTableAndTheGrid();
  void longTextsAreShortenedAloud();
  void calculatorReadsADecimalComma();
  void recordsDisagreeingWithTheHeaderAreShownReadOnly_data();
  void recordsDisagreeingWithTheHeaderAreShownReadOnly();
  void twoWindowsKeepEachOthersRows();
  void twoProcessesKeepEachOthersRows();
  void storedZeroDiameterPutsNoInfinityAnywhere();
  void foreignCodePageTableKeepsItsText_data();
  void foreignCodePageTableKeepsItsText();
  void unwritableCodePageOpensReadOnly();
  void typedSpeedAndFeedComeBackAsTyped();
  void storedRowWithBadFluteCountKeepsItsResults();
  void tableGridLayout();
  void tableShowsTypicalValuesWhole();
  void fitsASmallScreen();
  void screenshot();
};

namespace {

QString T(const char* utf8) { return QString::fromUtf8(utf8); }

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::optional<dbf::TTable> ReadTable(const QString& path) {
  const QByteArray bytes = ReadAll(path);
  return dbf::TTable::Decode(std::string_view(bytes.constData(), bytes.size())).Table;
}

QString Cell(const TForm33& form, QTableWidget* grid, int row) {
  Q_UNUSED(form);
  return grid->item(row, 1)->text();
}

QStringList Column(QTableWidget* grid) {
  QStringList texts;
  for (int r = 0; r < grid->rowCount(); ++r) texts << grid->item(r, 1)->text();
  return texts;
}

void SetInputs(TForm33& form, const QStringList& sg1, const QStringList& sg2, const QString& comment) {
  for (int r = 0; r < sg1.size(); ++r) form.sg1->item(r, 1)->setText(sg1[r]);
  for (int r = 0; r < sg2.size(); ++r) form.sg2->item(r, 1)->setText(sg2[r]);
  form.Edit1->setText(comment);
}

// The live rows of the file, each as its eleven texts.
QList<QStringList> LiveRows(const QString& path) {
  QList<QStringList> rows;
  const auto table = ReadTable(path);
  if (!table) return rows;
  for (size_t r = 0; r < table->RecordCount(); ++r) {
    if (table->IsDeleted(r)) continue;
    QStringList row;
    for (size_t f = 0; f < table->Fields().size(); ++f)
      row << QString::fromStdString(table->Value(r, f));
    rows << row;
  }
  return rows;
}

// A dialog stand-in: records what it was opened with, answers from a list.
struct FakeDialog {
  QList<std::optional<double>> answers;
  QList<QPair<double, QString>> calls;
  void Install(TForm33& form) {
    form.calcd1 = [this](double value, const QString& title) {
      calls.append({value, title});
      return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    };
  }
};

// A table of the program's eleven fields holding one row per material.
std::string RiraFile(const QStringList& materials) {
  std::vector<dbf::TField> fields;
  for (const auto& f : millcalc::kRiraFields) fields.push_back({f.Name, 'C', f.WidthBytes, 0});
  auto t = dbf::TTable::Create(fields);
  for (const QString& m : materials) {
    const size_t r = t.AppendBlank();
    t.SetValue(r, 0, m.toStdString());
    for (size_t f = 1; f < fields.size(); ++f) t.SetValue(r, f, "1");
  }
  return t.Encode({2026, 12, 14});
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes), bytes.size());
}

// The materials of the rows the window shows, in order.
QStringList ShownMaterials(const TForm33& form) {
  QStringList shown;
  for (int r = 0; r < form.DBGrid1->model()->rowCount(); ++r)
    shown << form.DBGrid1->model()->index(r, 0).data().toString();
  return shown;
}

// What an independent reader (shapelib, which goes by the header's count)
// finds in the file: the materials of the live records.
QStringList ShapelibMaterials(const QString& path) {
  const QString copy = path + ".dbf";
  QFile::remove(copy);
  if (!QFile::copy(path, copy)) return {"<no copy>"};
  QStringList materials;
  DBFHandle h = DBFOpen(copy.toLocal8Bit().constData(), "rb");
  if (h == nullptr) return {"<refused>"};
  for (int r = 0; r < DBFGetRecordCount(h); ++r) {
    if (DBFIsRecordDeleted(h, r)) continue;
    const char* m = DBFReadStringAttribute(h, r, 0);
    materials << (m ? QString::fromUtf8(m) : QString("<null>"));
  }
  DBFClose(h);
  QFile::remove(copy);
  return materials;
}

// A rira table as another dBase tool writes it, byte by byte: the header
// declares `languageDriver`, and each record holds the material and the
// comment as the given bytes (already in that code page), "1" elsewhere.
QByteArray ForeignRiraFile(uint8_t languageDriver, const QList<QPair<QByteArray, QByteArray>>& rows) {
  const int fields = int(millcalc::kRiraFields.size());
  const int headerLen = 32 + 32 * fields + 1;
  int recordLen = 1;
  for (const auto& f : millcalc::kRiraFields) recordLen += f.WidthBytes;
  QByteArray b(32, '\0');
  b[0] = 0x03;
  b[1] = char(120), b[2] = char(5), b[3] = char(17);  // 2020-05-17
  b[4] = char(rows.size());
  b[8] = char(headerLen & 0xFF), b[9] = char(headerLen >> 8);
  b[10] = char(recordLen & 0xFF), b[11] = char(recordLen >> 8);
  b[29] = char(languageDriver);
  for (const auto& f : millcalc::kRiraFields) {
    QByteArray d(32, '\0');
    d.replace(0, int(qstrlen(f.Name)), f.Name);
    d[11] = 'C';
    d[16] = char(f.WidthBytes);
    b += d;
  }
  b += '\x0D';
  for (const auto& [material, comment] : rows) {
    QByteArray r = " ";
    for (int i = 0; i < fields; ++i) {
      const QByteArray text = i == 0 ? material : i == fields - 1 ? comment : QByteArray("1");
      r += text + QByteArray(millcalc::kRiraFields[i].WidthBytes - text.size(), ' ');
    }
    b += r;
  }
  b += '\x1A';
  return b;
}

// A field's raw bytes as shapelib reads them, trailing blanks trimmed.
QByteArray ShapelibBytes(const QString& path, int record, int field) {
  const QString copy = path + ".dbf";
  QFile::remove(copy);
  if (!QFile::copy(path, copy)) return "<no copy>";
  DBFHandle h = DBFOpen(copy.toLocal8Bit().constData(), "rb");
  if (h == nullptr) return "<refused>";
  const char* s = record < DBFGetRecordCount(h) ? DBFReadStringAttribute(h, record, field) : nullptr;
  const QByteArray bytes = s ? QByteArray(s) : QByteArray("<null>");
  DBFClose(h);
  QFile::remove(copy);
  return bytes;
}

const QStringList kDesignedSg1 = {T("Фторопласт"), "2", "2", "25", "0.03", "1"};
const QStringList kDesignedSg2 = {"3", "4", "300", "0.15"};

}  // namespace

void MillcalcWindowTest::firstStartCreatesTheEmptyTableAndKeepsTheDesignedGrids() {
  QTemporaryDir dir;
  qtc::TMessageCapture messages;
  TForm33 form(dir.path());
  QCOMPARE(form.windowTitle(), T("Morvik-Rira Расчет параметров фрезерования"));
  QCOMPARE(form.L1->text(), T("<-Ввод данных"));
  QVERIFY(form.Panel1->isHidden());
  QCOMPARE(Column(form.sg1), kDesignedSg1);
  QCOMPARE(Column(form.sg2), kDesignedSg2);
  QCOMPARE(form.sg1->item(1, 0)->text(), T("Диаметр фрезы,мм"));
  QCOMPARE(form.sg2->item(3, 0)->text(), T("Вертикальная подача,мм/мин"));
  QVERIFY(messages.Texts().isEmpty());

  const auto table = ReadTable(dir.filePath("rira.db"));
  QVERIFY(table.has_value());
  QCOMPARE(table->Version(), uint8_t{0x03});
  QCOMPARE(table->RecordCount(), size_t{0});
  const char* names[] = {"MATERIAL", "D", "NZ", "V", "FZ", "H", "S", "HZ", "F", "FV", "COMMENT"};
  const int widths[] = {50, 10, 10, 10, 10, 10, 10, 10, 10, 10, 100};
  QCOMPARE(table->Fields().size(), size_t{11});
  for (size_t i = 0; i < 11; ++i) {
    QCOMPARE(QString::fromStdString(table->Fields()[i].Name), QString(names[i]));
    QCOMPARE(table->Fields()[i].Type, 'C');
    QCOMPARE(int(table->Fields()[i].WidthBytes), widths[i]);
  }
  // The working values follow the designed grids, so a first backward
  // entry starts from what the operator sees rather than from zeros.
  QCOMPARE(form.Work().Diameter, 2.0);
  QCOMPARE(form.Work().ToothFeed, 0.03);
  QCOMPARE(form.Work().Rpm, 3.0);

  // Overwriting on an empty table adds the row.
  form.BitBtn4Click();
  QCOMPARE(LiveRows(dir.filePath("rira.db")).size(), 1);
  QCOMPARE(LiveRows(dir.filePath("rira.db"))[0].mid(0, 6), kDesignedSg1);
}

void MillcalcWindowTest::inputEntryRecomputesTheResults() {
  QTemporaryDir dir;
  TForm33 form(dir.path());
  FakeDialog dialog;
  dialog.Install(form);

  // Confirming the diameter as it stands gives the worked example.
  dialog.answers = {2.0};
  form.sg1SelectEditor(1, 1);
  QCOMPARE(dialog.calls.size(), 1);
  QCOMPARE(dialog.calls[0].first, 2.0);
  QCOMPARE(dialog.calls[0].second, T("Диаметр фрезы,мм"));
  QCOMPARE(Column(form.sg2), (QStringList{"3979", "66.3", "239", "80"}));
  QCOMPARE(form.sg1->currentRow(), 0);

  // 0 is not written, but the results are recomputed from the cells.
  form.sg2->item(0, 1)->setText("1");
  dialog.answers = {0.0};
  form.sg1SelectEditor(1, 1);
  QCOMPARE(Cell(form, form.sg1, 1), QString("2"));
  QCOMPARE(Cell(form, form.sg2, 0), QString("3979"));

  // A cancelled dialog changes nothing.
  dialog.answers = {std::nullopt};
  form.sg1SelectEditor(3, 1);
  QCOMPARE(Cell(form, form.sg1, 3), QString("25"));

  // A new flute count in general form.
  dialog.answers = {3.0};
  form.sg1SelectEditor(2, 1);
  QCOMPARE(Cell(form, form.sg1, 2), QString("3"));
  QCOMPARE(Cell(form, form.sg2, 2), QString("358"));

  // The material and label cells open no dialog; a cell holding no number
  // says so in the label instead.
  const int before = dialog.calls.size();
  form.sg1SelectEditor(0, 1);
  form.sg1SelectEditor(4, 0);
  form.sg1->item(2, 1)->setText(T("два"));
  form.sg1SelectEditor(2, 1);
  QCOMPARE(dialog.calls.size(), before);
  QCOMPARE(form.L1->text(), T("Неверный ввод числа заходов"));
}

void MillcalcWindowTest::resultGridOpensTheDialogOnTheSecondClick() {
  QTemporaryDir dir;
  TForm33 form(dir.path());
  FakeDialog dialog;
  dialog.Install(form);
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  const auto click = [](QTableWidget* grid, int row) {
    const QRect r = grid->visualItemRect(grid->item(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QCoreApplication::processEvents();
  };
  const auto focusIn = [](QWidget* grid) {
    QWidget* w = QApplication::focusWidget();
    return w != nullptr && (w == grid || grid->isAncestorOf(w));
  };

  // The window's first focus comes with its activation, which a busy
  // machine may deliver after the clicks: a focus taken from the result
  // grid then disarms it. The clicks wait for it.
  QTRY_VERIFY(QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == &form);
  click(form.sg1, 5);  // work in the input grid first (depth: dialog)
  QTRY_COMPARE(dialog.calls.size(), 1);
  QTRY_VERIFY(focusIn(form.sg1));
  click(form.sg2, 0);
  QTRY_VERIFY(focusIn(form.sg2));
  QTRY_VERIFY(form.Sg2Armed());
  QCOMPARE(dialog.calls.size(), 1);  // entering opens nothing

  // The first start read the designed grids: D = 2 stands.
  dialog.answers = {10000.0};
  click(form.sg2, 0);
  QTRY_COMPARE(dialog.calls.size(), 2);
  QCOMPARE(dialog.calls[1].second, T("Оборотов в минуту"));
  QCOMPARE(Cell(form, form.sg1, 3), QString("62.83"));
  QCOMPARE(Column(form.sg2), (QStringList{"10000", "166.7", "600", "200"}));
  QCOMPARE(form.sg2->palette().color(QPalette::Highlight), QColor(0xA6, 0xCA, 0xF0));

  // Leaving for the input grid disarms it again.
  click(form.sg1, 0);
  QTRY_VERIFY(!form.Sg2Armed());
  click(form.sg2, 2);
  QTRY_VERIFY(form.Sg2Armed());
  QCOMPARE(dialog.calls.size(), 2);
}

void MillcalcWindowTest::addEditAndDeleteRowsReachTheFile() {
  QTemporaryDir dir;
  const QString path = dir.filePath("rira.db");
  TForm33 form(dir.path());
  qtc::TMessageCapture messages;

  SetInputs(form, {T("Алюминий"), "3", "1", "100", "0.02", "0.5"}, {"10610", "176.8", "212", "71"},
            T("одна зубая"));
  QTest::mouseClick(form.bAdd, Qt::LeftButton);
  QVERIFY(!form.Panel1->isHidden());
  QCOMPARE(LiveRows(path), (QList<QStringList>{{T("Алюминий"), "3", "1", "100", "0.02", "0.5", "10610",
                                                "176.8", "212", "71", T("одна зубая")}}));
  QCOMPARE(form.DBGrid1->model()->rowCount(), 1);
  QVERIFY(form.CopyToGrids());

  // Overwrite the current row; a Cyrillic comment longer than its 100-byte
  // field keeps 50 whole letters.
  form.sg1->item(0, 1)->setText(T("Дюраль"));
  form.Edit1->setText(QString(60, QChar(0x0416)));
  QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
  auto rows = LiveRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][0], T("Дюраль"));
  QCOMPARE(rows[0][10], QString(50, QChar(0x0416)));
  // Not silently: the operator reads which field and what it holds now.
  QCOMPARE(messages.Texts(),
           QStringList{T("Поле \"Примечание\" не помещается в таблицу и сохранено сокращённым до 50 "
                         "знаков: \"") + QString(50, QChar(0x0416)) + "\""});
  QCOMPARE(form.Edit1->text(), QString(50, QChar(0x0416)));
  messages.Clear();

  // A second row, then delete the first after the question.
  SetInputs(form, {T("Оргстекло"), "4", "2", "200", "0.05", "2"}, {"15915", "265.3", "1592", "531"},
            "");
  QTest::mouseClick(form.bAdd, Qt::LeftButton);
  QCOMPARE(LiveRows(path).size(), 2);
  form.navFirst->click();
  QCOMPARE(Cell(form, form.sg1, 0), T("Дюраль"));
  QCOMPARE(form.Edit1->text(), QString(50, QChar(0x0416)));

  form.ConfirmDelete = [](const QString& q) {
    return q == T("Удалить запись?") ? false : true;
  };
  form.navDelete->click();
  QCOMPARE(LiveRows(path).size(), 2);  // declined

  form.ConfirmDelete = [](const QString&) { return true; };
  form.navDelete->click();
  QCOMPARE(LiveRows(path).size(), 1);
  QCOMPARE(LiveRows(path)[0][0], T("Оргстекло"));
  QCOMPARE(form.DBGrid1->model()->rowCount(), 1);
  QCOMPARE(Cell(form, form.sg1, 0), T("Оргстекло"));  // the next row is current
  // The deleted row keeps its place and flag; the header counts it.
  const auto table = ReadTable(path);
  QVERIFY(table.has_value());
  QCOMPARE(table->RecordCount(), size_t{2});
  QVERIFY(table->IsDeleted(0));
  QCOMPARE(QString::fromStdString(table->Value(0, 0)), T("Дюраль"));
  QVERIFY(messages.Texts().isEmpty());

  // shapelib reads the same file (under a .dbf name) alike.
  const QString copy = dir.filePath("copy.dbf");
  QVERIFY(QFile::copy(path, copy));
  DBFHandle h = DBFOpen(copy.toLocal8Bit().constData(), "rb");
  QVERIFY(h != nullptr);
  QCOMPARE(DBFGetRecordCount(h), 2);
  QCOMPARE(DBFGetFieldCount(h), 11);
  QVERIFY(DBFIsRecordDeleted(h, 0));
  QCOMPARE(QString::fromUtf8(DBFReadStringAttribute(h, 1, 0)), T("Оргстекло"));
  QCOMPARE(QString::fromUtf8(DBFReadStringAttribute(h, 1, 7)), QString("265.3"));
  DBFClose(h);
}

void MillcalcWindowTest::navigatorAndRestartRefillTheGrids() {
  QTemporaryDir dir;
  {
    TForm33 form(dir.path());
    SetInputs(form, {"A", "1", "1", "10", "0.01", "1"}, {"3183", "53.1", "32", "11"}, "first");
    form.bAddClick();
    SetInputs(form, {"B", "6", "3", "100", "0.05", "2"}, {"5305", "88.4", "796", "265"}, "second");
    form.bAddClick();
    QVERIFY(!form.navNext->isEnabled());
    form.navPrior->click();
    QCOMPARE(Column(form.sg1), (QStringList{"A", "1", "1", "10", "0.01", "1"}));
    QCOMPARE(Column(form.sg2), (QStringList{"3183", "53.1", "32", "11"}));
    QCOMPARE(form.Edit1->text(), QString("first"));
    QCOMPARE(form.Work().Diameter, 1.0);
    QCOMPARE(form.Work().HorizFeed, 32.0);
    QVERIFY(!form.navFirst->isEnabled());
    form.navLast->click();
    QCOMPARE(form.Edit1->text(), QString("second"));
  }
  // At the next start the last row is copied, its results as stored.
  TForm33 form(dir.path());
  QCOMPARE(Column(form.sg1), (QStringList{"B", "6", "3", "100", "0.05", "2"}));
  QCOMPARE(Column(form.sg2), (QStringList{"5305", "88.4", "796", "265"}));
  QCOMPARE(form.Edit1->text(), QString("second"));
  QCOMPARE(form.Work().Flutes, 3.0);
  QCOMPARE(form.Work().RevPerSec, 88.4);
  // Clicking a row in the grid makes it current and copies it.
  form.Panel1->show();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QRect r = form.DBGrid1->visualRect(form.DBGrid1->model()->index(0, 3));
  QTest::mouseClick(form.DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
  QCOMPARE(Cell(form, form.sg1, 0), QString("A"));
  QCOMPARE(form.DBGrid1->model()->headerData(0, Qt::Vertical).toString(), T("\u25B6"));
}

void MillcalcWindowTest::filterFromAClickedCellSwitchesOnAndOff() {
  QTemporaryDir dir;
  TForm33 form(dir.path());
  const QStringList feeds = {"1", "1", "1", "1"};
  SetInputs(form, {T("Фторопласт"), "2", "2", "25", "0.03", "1"}, feeds, "");
  form.bAddClick();
  SetInputs(form, {T("Латунь"), "2", "3", "25", "0.03", "1"}, feeds, "");
  form.bAddClick();
  SetInputs(form, {T("Фторопласт"), "4", "3", "30", "0.03", "1"}, feeds, "");
  form.bAddClick();
  auto* model = form.DBGrid1->model();

  form.Ds1->First();
  form.DBGrid1CellClick(model->index(0, 0));
  QCOMPARE(form.eFilter->text(), T("MATERIAL= \"Фторопласт\""));
  form.DBGrid1CellClick(model->index(0, 3));  // V: no filter field
  QCOMPARE(form.eFilter->text(), T("MATERIAL= \"Фторопласт\""));
  QCOMPARE(model->rowCount(), 3);  // the text alone filters nothing

  form.SpeedButton1Click();
  QVERIFY(form.SpeedButton1->isChecked());
  QCOMPARE(model->rowCount(), 2);
  QCOMPARE(Cell(form, form.sg1, 2), QString("2"));  // the first passing row is current

  // Another text while on: the filter follows it.
  form.Ds1->Last();
  form.DBGrid1CellClick(model->index(1, 2));
  QCOMPARE(form.eFilter->text(), QString("NZ= \"3\""));
  form.SpeedButton1Click();
  QVERIFY(form.SpeedButton1->isChecked());
  QCOMPARE(model->rowCount(), 2);
  QCOMPARE(model->index(0, 0).data().toString(), T("Латунь"));

  // The same text again switches it off.
  form.SpeedButton1Click();
  QVERIFY(!form.SpeedButton1->isChecked());
  QCOMPARE(model->rowCount(), 3);
}

void MillcalcWindowTest::addingSwitchesTheFilterOff() {
  QTemporaryDir dir;
  TForm33 form(dir.path());
  SetInputs(form, {"A", "2", "2", "25", "0.03", "1"}, {"1", "1", "1", "1"}, "");
  form.bAddClick();
  form.DBGrid1CellClick(form.DBGrid1->model()->index(0, 1));
  QCOMPARE(form.eFilter->text(), QString("D= \"2\""));
  form.SpeedButton1Click();
  QVERIFY(form.Ds1->Filtered());

  SetInputs(form, {"B", "5", "2", "25", "0.03", "1"}, {"1", "1", "1", "1"}, "");
  form.bAddClick();
  QVERIFY(!form.Ds1->Filtered());
  QVERIFY(form.SpeedButton1->isChecked());  // keeps its look until pressed
  QCOMPARE(form.DBGrid1->model()->rowCount(), 2);
  QCOMPARE(Cell(form, form.sg1, 0), QString("B"));  // the grids were not overwritten
  // Pressed again with the same text, it switches the filter on.
  form.SpeedButton1Click();
  QVERIFY(form.Ds1->Filtered());
  QCOMPARE(form.DBGrid1->model()->rowCount(), 1);
}

void MillcalcWindowTest::damagedTableIsReportedAndNeverOverwritten_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("reason");
  const std::string good = [] {
    auto t = dbf::TTable::Create({{"MATERIAL", 'C', 50, 0}, {"D", 'C', 10, 0}});
    t.SetValue(t.AppendBlank(), 0, "x");
    t.SetValue(t.AppendBlank(), 0, "y");
    return t.Encode({2026, 1, 1});
  }();
  QTest::newRow("text") << QByteArray("Материал;D\nФторопласт;2\n") << T("неизвестная версия формата");
  QTest::newRow("cut in the header") << QByteArray(good.data(), 60) << T("файл обрезан внутри заголовка");
  QTest::newRow("empty") << QByteArray() << T("файл короче заголовка");
}

void MillcalcWindowTest::damagedTableIsReportedAndNeverOverwritten() {
  QFETCH(QByteArray, content);
  QFETCH(QString, reason);
  QTemporaryDir dir;
  const QString path = dir.filePath("rira.db");
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  qtc::TMessageCapture messages;
  TForm33 form(dir.path());
  QCOMPARE(messages.Texts().size(), 1);
  QVERIFY(messages.Texts()[0].contains(path));
  QVERIFY2(messages.Texts()[0].contains(reason), qPrintable(messages.Texts()[0]));
  QCOMPARE(Column(form.sg1), kDesignedSg1);

  form.bAddClick();
  form.BitBtn4Click();
  QCOMPARE(messages.Texts().size(), 3);
  QCOMPARE(messages.Texts()[2], T("Таблица не открыта; запись не сохранена."));
  QCOMPARE(ReadAll(path), content);
}

// The disk fills up during a post: a file-size limit makes the write fail
// as a full disk would, even for root.
void MillcalcWindowTest::writeCutShortKeepsTheOldTableAndTheGrid() {
  QTemporaryDir dir;
  const QString path = dir.filePath("rira.db");
  TForm33 form(dir.path());
  SetInputs(form, {"A", "2", "2", "25", "0.03", "1"}, {"1", "1", "1", "1"}, "");
  form.bAddClick();
  const QByteArray before = ReadAll(path);

  rlimit saved{};
  QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = static_cast<rlim_t>(before.size() + 100);  // less than one more row
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  qtc::TMessageCapture messages;
  QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
  form.sg1->item(0, 1)->setText("B");
  form.bAddClick();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  QCOMPARE(messages.Texts().size(), 1);
  QCOMPARE(messages.Texts()[0],
           T("Не удалось записать ") + path + T(": файл больше допустимого размера. Таблица не изменена."));
  QCOMPARE(ReadAll(path), before);
  QCOMPARE(form.DBGrid1->model()->rowCount(), 1);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rira.db"});
  // The next post, with room again, goes through.
  form.bAddClick();
  QCOMPARE(LiveRows(path).size(), 2);
}

// The real calculator dialog, a Russian numpad typing "2,5": read as 2.5,
// written back with a point, and the results follow. Letters are refused
// with a word, and the dialog stays open until cancelled.
void MillcalcWindowTest::calculatorReadsADecimalComma() {
  QTemporaryDir dir;
  TForm33 form(dir.path());
  qtc::TMessageCapture messages;
  QTimer operate;
  QStringList typed = {"abc", "2,5"};
  connect(&operate, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<qtc::TCalcDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* display = dialog->findChild<QLineEdit*>("display");
    display->clear();
    QTest::keyClicks(display, typed.takeFirst());
    dialog->Confirm();
    if (typed.isEmpty()) operate.stop();
  });
  operate.start(5);
  form.sg1SelectEditor(1, 1);
  QCOMPARE(messages.Texts(), QStringList{T("Диаметр фрезы,мм: \"abc\" — не число.")});
  QCOMPARE(Cell(form, form.sg1, 1), QString("2.5"));
  QCOMPARE(form.Work().Diameter, 2.5);
  QCOMPARE(Cell(form, form.sg2, 0), QString("3183"));
}

// A field holds bytes and a Cyrillic letter takes two: a long name is
// stored cut, the operator is told which field and to what, and the cell
// shows what the table holds.
void MillcalcWindowTest::longTextsAreShortenedAloud() {
  QTemporaryDir dir;
  TForm33 form(dir.path());
  qtc::TMessageCapture messages;
  const QString longName = QString(30, QChar(0x0416));  // 60 bytes in a 50-byte field
  SetInputs(form, {longName, "2", "2", "25", "0.03", "1"}, {"3979", "66.3", "12345678.901", "80"},
            T("кратко  "));
  form.bAddClick();
  const QString kept = QString(25, QChar(0x0416));
  QCOMPARE(messages.Texts(),
           QStringList{T("Поле \"Материал\" не помещается в таблицу и сохранено сокращённым до 25 "
                         "знаков: \"") + kept + "\"\n" +
                       T("Поле \"Горизонтальная подача,мм/мин\" не помещается в таблицу и сохранено "
                         "сокращённым до 10 знаков: \"12345678.9\"")});
  QCOMPARE(Cell(form, form.sg1, 0), kept);
  QCOMPARE(Cell(form, form.sg2, 2), QString("12345678.9"));
  // Trailing blanks are no shortening; the comment stands as typed.
  QCOMPARE(form.Edit1->text(), T("кратко  "));
  QCOMPARE(LiveRows(dir.filePath("rira.db"))[0][0], kept);
  // Posting what is shown again says nothing.
  messages.Clear();
  form.BitBtn4Click();
  QCOMPARE(messages.Texts(), QStringList{});
}

void MillcalcWindowTest::recordsDisagreeingWithTheHeaderAreShownReadOnly_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("reason");
  QTest::addColumn<QStringList>("shown");
  const std::string abc = RiraFile({"A", "B", "C"});
  const auto counted = [&](char n) {
    std::string s = abc;
    s[4] = n;
    return QByteArray(s.data(), qsizetype(s.size()));
  };
  QTest::newRow("header counts 1 of 3") << counted(1) << T("в заголовке записей 1, а в файле 3")
                                        << QStringList{"A", "B", "C"};
  QTest::newRow("header counts 5 of 3") << counted(5) << T("в заголовке записей 5, а целых в файле только 3")
                                        << QStringList{"A", "B", "C"};
  QTest::newRow("last record cut") << QByteArray(abc.data(), qsizetype(abc.size()) - 30)
                                   << T("в заголовке записей 3, а целых в файле только 2")
                                   << QStringList{"A", "B"};
}

// Writing such a file back would drop the rows the header does not count
// (or invent the ones it counts wrongly): every whole row is shown, and
// nothing is written, whatever the operator presses.
void MillcalcWindowTest::recordsDisagreeingWithTheHeaderAreShownReadOnly() {
  QFETCH(QByteArray, content);
  QFETCH(QString, reason);
  QFETCH(QStringList, shown);
  QTemporaryDir dir;
  const QString path = dir.filePath("rira.db");
  WriteBytes(path, content);
  qtc::TMessageCapture messages;
  TForm33 form(dir.path());
  QCOMPARE(messages.Texts().size(), 1);
  QVERIFY2(messages.Texts()[0].contains(reason), qPrintable(messages.Texts()[0]));
  QVERIFY(messages.Texts()[0].contains(T("только для чтения")));
  QVERIFY(form.Ds1->ReadOnly());
  QCOMPARE(ShownMaterials(form), shown);
  QCOMPARE(Cell(form, form.sg1, 0), shown.back());  // the last row, copied at start

  messages.Clear();
  form.sg1->item(0, 1)->setText("NEW");
  form.bAddClick();
  form.BitBtn4Click();
  form.ConfirmDelete = [](const QString&) { return true; };
  form.navDelete->click();
  const QString refused = T("Таблица открыта только для чтения; запись не сохранена.");
  QCOMPARE(messages.Texts(), (QStringList{refused, refused, refused}));
  QCOMPARE(ReadAll(path), content);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rira.db"});
  qInfo("%-22s | shown here: %-7s | shapelib: %s | file unchanged", QTest::currentDataTag(),
        qPrintable(shown.join(',')), qPrintable(ShapelibMaterials(path).join(',')));
}

// Two windows on one file, each adding, changing and deleting after the
// other has written: no row of either is lost.
void MillcalcWindowTest::twoWindowsKeepEachOthersRows() {
  QTemporaryDir dir;
  const QString path = dir.filePath("rira.db");
  qtc::TMessageCapture messages;
  TForm33 a(dir.path());
  TForm33 b(dir.path());
  SetInputs(a, {"A1", "2", "2", "25", "0.03", "1"}, {"1", "1", "1", "1"}, "");
  a.bAddClick();
  SetInputs(b, {"B1", "3", "2", "25", "0.03", "1"}, {"1", "1", "1", "1"}, "");
  b.bAddClick();
  QCOMPARE(ShapelibMaterials(path), (QStringList{"A1", "B1"}));
  // B took A's row on its way, and shows it.
  QCOMPARE(ShownMaterials(b), (QStringList{"A1", "B1"}));
  QCOMPARE(Cell(b, b.sg1, 0), QString("B1"));

  // A changes its row (still current there) after B's write.
  a.sg1->item(0, 1)->setText("A1x");
  a.BitBtn4Click();
  QCOMPARE(ShapelibMaterials(path), (QStringList{"A1x", "B1"}));
  QCOMPARE(ShownMaterials(a), (QStringList{"A1x", "B1"}));
  QCOMPARE(Cell(a, a.sg1, 0), QString("A1x"));

  // B deletes its own row; A, unaware, adds one more.
  b.ConfirmDelete = [](const QString&) { return true; };
  b.navLast->click();
  b.navDelete->click();
  SetInputs(a, {"A2", "4", "2", "25", "0.03", "1"}, {"1", "1", "1", "1"}, "");
  a.bAddClick();
  QCOMPARE(ShapelibMaterials(path), (QStringList{"A1x", "A2"}));
  QCOMPARE(ShownMaterials(a), (QStringList{"A1x", "A2"}));

  // B's current row is A1x; A deletes it, then B overwrites it: refused
  // aloud, nothing written.
  QCOMPARE(b.Ds1->CurrentText("MATERIAL"), QString("A1x"));
  a.ConfirmDelete = [](const QString&) { return true; };
  a.navFirst->click();
  a.navDelete->click();
  const QByteArray before = ReadAll(path);
  QCOMPARE(messages.Texts(), QStringList{});
  b.BitBtn4Click();
  QCOMPARE(messages.Texts(), QStringList{T("Запись удалена в другом окне; изменение не сохранено.")});
  QCOMPARE(ReadAll(path), before);
  QCOMPARE(ShownMaterials(b), QStringList{"A2"});
}

// Programs in other processes add rows while this window is open: each post
// of every program, the window's included, keeps all the others' rows.
void MillcalcWindowTest::twoProcessesKeepEachOthersRows() {
  QTemporaryDir dir;
  const QString path = dir.filePath("rira.db");
  qtc::TMessageCapture messages;
  TForm33 form(dir.path());
  constexpr int kWriters = 3;
  constexpr int kRows = 25;
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(std::make_unique<QProcess>());
    writers.back()->start(RIRA_WRITER, {dir.path(), QString("P%1").arg(w), QString::number(kRows)});
  }
  for (auto& writer : writers) {
    QVERIFY(writer->waitForFinished(60000));
    QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
    QVERIFY2(writer->exitCode() == 0, writer->readAllStandardError().constData());
  }
  SetInputs(form, {"W", "2", "2", "25", "0.03", "1"}, {"1", "1", "1", "1"}, "");
  form.bAddClick();
  QCOMPARE(messages.Texts(), QStringList{});

  QStringList expected;
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kRows; ++i) expected << QString("P%1-%2").arg(w).arg(i);
  expected << "W";
  QStringList found = ShapelibMaterials(path);
  QCOMPARE(found.size(), expected.size());
  // Each writer's rows in its own order; the writers' posts interleave.
  for (int w = 0; w < kWriters; ++w) {
    const QString prefix = QString("P%1-").arg(w);
    QStringList own;
    for (const QString& m : found)
      if (m.startsWith(prefix)) own << m;
    QCOMPARE(own, expected.mid(w * kRows, kRows));
  }
  QCOMPARE(found.back(), QString("W"));
  QCOMPARE(ShownMaterials(form), found);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rira.db"});
  qInfo("two writers: %d processes x %d rows + this window's 1 -> shapelib reads %d rows",
        kWriters, kRows, int(found.size()));
}

// A stored row may hold a diameter of 0; no inf or NaN may follow from it.
void MillcalcWindowTest::storedZeroDiameterPutsNoInfinityAnywhere() {
  QTemporaryDir dir;
  const QString path = dir.filePath("rira.db");
  {
    TForm33 form(dir.path());
    SetInputs(form, {"A", "0", "2", "25", "0.03", "1"}, {"3979", "66.3", "239", "80"}, "");
    form.bAddClick();
  }
  TForm33 form(dir.path());
  FakeDialog dialog;
  dialog.Install(form);
  dialog.answers = {3.0};
  form.sg1SelectEditor(2, 1);
  QCOMPARE(form.L1->text(), T("Неверный ввод диаметра"));
  QCOMPARE(Column(form.sg2), (QStringList{"3979", "66.3", "239", "80"}));
  // Backwards too: a side feed with the stored speed, then a speed.
  form.sg2SelectEditor(0, 1);  // arms
  dialog.answers = {5000.0};
  form.sg2SelectEditor(0, 1);
  QCOMPARE(form.L1->text(), T("Неверный ввод диаметра"));
  form.bAddClick();
  const QByteArray file = ReadAll(path).toLower();
  QVERIFY(!file.contains("inf"));
  QVERIFY(!file.contains("nan"));
  for (const QString& cell : Column(form.sg1) + Column(form.sg2)) {
    QVERIFY(!cell.contains("Inf"));
    QVERIFY(!cell.contains("NaN"));
  }
}

void MillcalcWindowTest::foreignCodePageTableKeepsItsText_data() {
  QTest::addColumn<int>("languageDriver");
  QTest::addColumn<QByteArray>("steel");     // "Сталь 45"
  QTest::addColumn<QByteArray>("finish");    // "Чистовой проход"
  QTest::addColumn<QByteArray>("copper");    // "Медь"
  QTest::addColumn<QByteArray>("rough");     // "Черновой"
  QTest::newRow("Windows-1251") << 0xC9 << QByteArray("\xD1\xF2\xE0\xEB\xFC 45")
                                << QByteArray("\xD7\xE8\xF1\xF2\xEE\xE2\xEE\xE9 \xEF\xF0\xEE\xF5\xEE\xE4")
                                << QByteArray("\xCC\xE5\xE4\xFC")
                                << QByteArray("\xD7\xE5\xF0\xED\xEE\xE2\xEE\xE9");
  QTest::newRow("DOS 866") << 0x26 << QByteArray("\x91\xE2\xA0\xAB\xEC 45")
                           << QByteArray("\x97\xA8\xE1\xE2\xAE\xA2\xAE\xA9 \xAF\xE0\xAE\xE5\xAE\xA4")
                           << QByteArray("\x8C\xA5\xA4\xEC")
                           << QByteArray("\x97\xA5\xE0\xAD\xAE\xA2\xAE\xA9");
}

// A table another dBase tool wrote in a Cyrillic code page: its text shows
// as Russian, an overwrite keeps it in that code page byte for byte, a new
// row goes in the same code page, and the header stays as it was apart
// from the date and the count. Our reader and shapelib read the same.
void MillcalcWindowTest::foreignCodePageTableKeepsItsText() {
  QFETCH(int, languageDriver);
  QFETCH(QByteArray, steel);
  QFETCH(QByteArray, finish);
  QFETCH(QByteArray, copper);
  QFETCH(QByteArray, rough);
  QTemporaryDir dir;
  const QString path = dir.filePath("rira.db");
  const QByteArray original = ForeignRiraFile(uint8_t(languageDriver), {{steel, finish}});
  WriteBytes(path, original);
  qtc::TMessageCapture messages;
  TForm33 form(dir.path());
  QCOMPARE(messages.Texts(), QStringList{});
  QVERIFY(!form.Ds1->ReadOnly());
  QCOMPARE(Cell(form, form.sg1, 0), T("Сталь 45"));
  QCOMPARE(form.Edit1->text(), T("Чистовой проход"));
  QCOMPARE(ShownMaterials(form), QStringList{T("Сталь 45")});

  // Overwrite with a new diameter and comment: the material keeps its bytes.
  form.sg1->item(1, 1)->setText("6");
  form.Edit1->setText(T("Черновой"));
  QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{});
  QCOMPARE(ShapelibBytes(path, 0, 0), steel);
  QCOMPARE(ShapelibBytes(path, 0, 1), QByteArray("6"));
  QCOMPARE(ShapelibBytes(path, 0, 10), rough);

  // A new row in the same code page.
  form.sg1->item(0, 1)->setText(T("Медь"));
  form.Edit1->setText(T("Чистовой проход"));
  QTest::mouseClick(form.bAdd, Qt::LeftButton);
  QCOMPARE(messages.Texts(), QStringList{});
  QCOMPARE(ShapelibBytes(path, 1, 0), copper);
  QCOMPARE(ShapelibBytes(path, 1, 10), finish);
  const QByteArray file = ReadAll(path);
  QVERIFY(!file.contains("\xD0"));  // no UTF-8 Cyrillic lead byte anywhere
  QVERIFY(!file.contains("\xEF\xBF\xBD"));
  // Header bytes beyond date and count, descriptors included, as written.
  QCOMPARE(file.mid(8, 32 * 12 + 1 - 8), original.mid(8, 32 * 12 + 1 - 8));
  QCOMPARE(file.mid(0, 1), original.mid(0, 1));
  // Our reader agrees, and so does the window at the next start.
  QCOMPARE(LiveRows(path).size(), 2);
  QCOMPARE(LiveRows(path)[0][0], T("Сталь 45"));
  QCOMPARE(LiveRows(path)[1][0], T("Медь"));
  TForm33 again(dir.path());
  QCOMPARE(ShownMaterials(again), (QStringList{T("Сталь 45"), T("Медь")}));
  QCOMPARE(again.Edit1->text(), T("Чистовой проход"));

  // A sign the code page has no byte for is stored as "?" and said so.
  again.sg1->item(0, 1)->setText(T("Медь ≈ латунь"));
  again.BitBtn4Click();
  QCOMPARE(messages.Texts(),
           QStringList{T("В поле \"Материал\" есть знаки, которых нет в кодировке таблицы %1; они "
                         "сохранены как \"?\": \"Медь ? латунь\"")
                           .arg(QTest::currentDataTag())});
  QCOMPARE(Cell(again, again.sg1, 0), T("Медь ? латунь"));
}

// A code page we cannot write: shown, never written, and the message names it.
void MillcalcWindowTest::unwritableCodePageOpensReadOnly() {
  QTemporaryDir dir;
  const QString path = dir.filePath("rira.db");
  const QByteArray original = ForeignRiraFile(0x57, {{"Stahl", "Schlichten \xE4"}});
  WriteBytes(path, original);
  qtc::TMessageCapture messages;
  TForm33 form(dir.path());
  QCOMPARE(messages.Texts(),
           QStringList{T("Файл таблицы %1 записан в кодировке Windows-1252, которую программа не умеет "
                         "записывать. Таблица открыта только для чтения: записи в неё не сохраняются, "
                         "файл не изменяется.")
                           .arg(path)});
  QVERIFY(form.Ds1->ReadOnly());
  QCOMPARE(Cell(form, form.sg1, 0), QString("Stahl"));
  QCOMPARE(form.Edit1->text(), T("Schlichten ä"));
  messages.Clear();
  form.sg1->item(0, 1)->setText(T("Медь"));
  form.bAddClick();
  form.BitBtn4Click();
  const QString refused = T("Таблица открыта только для чтения; запись не сохранена.");
  QCOMPARE(messages.Texts(), (QStringList{refused, refused}));
  QCOMPARE(ReadAll(path), original);
}

// A small cutter at a high speed: the feed per tooth is a few ten-thousandths
// of a millimetre, and the results recomputed from its text must show the
// feed and the speed that were typed, not one 60% off or 0.
void MillcalcWindowTest::typedSpeedAndFeedComeBackAsTyped() {
  QTemporaryDir dir;
  TForm33 form(dir.path());
  FakeDialog dialog;
  dialog.Install(form);
  SetInputs(form, {T("Сталь"), "0.5", "2", "25", "0.03", "0.1"}, kDesignedSg2, "");
  dialog.answers = {0.5};
  form.sg1SelectEditor(1, 1);
  form.sg2SelectEditor(0, 1);  // entering the grid arms it
  dialog.answers = {24000.0};
  form.sg2SelectEditor(0, 1);
  QCOMPARE(Cell(form, form.sg2, 0), QString("24000"));
  QCOMPARE(Cell(form, form.sg1, 3), QString("37.699"));

  struct Case {
    double typedFeed;
    const char* toothFeed;
    const char* feed;
  };
  const Case cases[] = {
      {30, "0.00063", "30"},  // was 0.001 and 48
      {15, "0.00031", "15"},  // was 0.000 and 0
      {48, "0.001", "48"},    // the reference picture's 0.5 mm column, both ends
      {816, "0.017", "816"},
      {301, "0.00627", "301"},  // 0.0063 would give 302
  };
  for (const auto& c : cases) {
    dialog.answers = {c.typedFeed};
    form.sg2SelectEditor(2, 1);
    QCOMPARE(Cell(form, form.sg1, 4), QString(c.toothFeed));
    QCOMPARE(Cell(form, form.sg2, 2), QString(c.feed));
    QCOMPARE(Cell(form, form.sg2, 0), QString("24000"));
    QCOMPARE(form.L1->text(), T("<-Ввод данных"));
  }
  // Finer than 5 decimals can hold: said, and the inputs stay.
  dialog.answers = {0.1};
  form.sg2SelectEditor(2, 1);
  QCOMPARE(form.L1->text(), T("Подача на зуб получается меньше 0.00001 мм; значения не изменены"));
  QCOMPARE(Cell(form, form.sg1, 4), QString("0.00627"));
}

// A stored row whose flute count is no number: the message, and the
// results stay as stored whatever is entered, never zeros computed from
// values that were never read.
void MillcalcWindowTest::storedRowWithBadFluteCountKeepsItsResults() {
  QTemporaryDir dir;
  const QStringList stored = {"3979", "66.3", "239", "80"};
  {
    TForm33 form(dir.path());
    SetInputs(form, {"A", "2", T("два"), "25", "0.03", "1"}, stored, "");
    form.bAddClick();
  }
  TForm33 form(dir.path());
  FakeDialog dialog;
  dialog.Install(form);
  QCOMPARE(form.L1->text(), T("Неверный ввод числа заходов"));
  QCOMPARE(Column(form.sg2), stored);
  form.L1->clear();
  dialog.answers = {3.0};
  form.sg1SelectEditor(1, 1);
  QCOMPARE(form.L1->text(), T("Неверный ввод числа заходов"));
  QCOMPARE(Column(form.sg2), stored);
  // Backwards too: the inputs keep their texts.
  form.sg2SelectEditor(0, 1);
  dialog.answers = {5000.0};
  form.sg2SelectEditor(0, 1);
  QCOMPARE(Column(form.sg1), (QStringList{"A", "3", T("два"), "25", "0.03", "1"}));
  QCOMPARE(Column(form.sg2), (QStringList{"5000", "66.3", "239", "80"}));
}

void MillcalcWindowTest::tableGridLayout() {
  QTemporaryDir dir;
  TForm33 form(dir.path());
  auto* model = form.DBGrid1->model();
  const char* titles[] = {"MATERIAL", "D", "NZ", "V", "FZ", "H", "S", "HZ", "F", "FV", "COMMENT"};
  const int widths[] = {100, 40, 20, 40, 40, 40, 40, 40, 40, 40, 200};
  QCOMPARE(model->columnCount(), 11);
  for (int c = 0; c < 11; ++c) {
    QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), QString(titles[c]));
    // As designed, or wider where the font needs it (see the next test).
    QVERIFY2(form.DBGrid1->columnWidth(c) >= widths[c], titles[c]);
    QCOMPARE(TForm33::DBGrid1DrawColumnCell(c).has_value(), c == 1 || c == 2 || c == 6 || c == 8);
  }
  QCOMPARE(*TForm33::DBGrid1DrawColumnCell(1), QColor(0x1B, 0xCB, 0xCB));
  QCOMPARE(form.DBGrid1->verticalHeader()->defaultSectionSize(), 20);
  QCOMPARE(form.SpeedButton1->toolTip(), T("Фильтр"));
  QCOMPARE(form.BitBtn4->toolTip(), T("Изменить запись\nв базе данных"));
  // Both table buttons show and hide the panel.
  form.BitBtn3->click();
  QVERIFY(!form.Panel1->isHidden());
  form.BitBtn5->click();
  QVERIFY(form.Panel1->isHidden());
}

// Rows as an operator keeps them, in a window as wide as a 1024-pixel
// screen: every cell, title included, shows its text whole (the designed
// 40 px showed 0.015 as "0..." and 21221 as "21..."), and every column lies
// inside the grid's view without scrolling.
void MillcalcWindowTest::tableShowsTypicalValuesWhole() {
  QTemporaryDir dir;
  TForm33 form(dir.path());
  SetInputs(form, {T("Алюминий Д16Т"), "3.175", "2", "200", "0.015", "0.5"}, {"21221", "353.7", "1273", "424"},
            T("черновой"));
  form.bAddClick();
  SetInputs(form, {T("Нержавеющая сталь"), "12", "4", "125.66", "0.00125", "0.25"},
            {"24000", "400.0", "12000", "4000"}, T("Чистовой проход по контуру"));
  form.bAddClick();
  QCOMPARE(form.DBGrid1->model()->rowCount(), 2);
  form.resize(qtc::testing::SmallScreenArea());
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.width(), 1024);
  QVERIFY(!form.Panel1->isHidden());

  QTableView* grid = form.DBGrid1;
  // The view's own measure of the text a column holds (public through the
  // base class).
  const QAbstractItemView* view = grid;
  QHeaderView* header = grid->horizontalHeader();
  for (int c = 0; c < grid->model()->columnCount(); ++c) {
    const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
    QVERIFY2(view->sizeHintForColumn(c) <= grid->columnWidth(c),
             qPrintable(QString("%1: %2 px for %3 px of text").arg(title).arg(grid->columnWidth(c))
                            .arg(view->sizeHintForColumn(c))));
    QVERIFY2(header->sectionSizeHint(c) <= grid->columnWidth(c), qPrintable(title));
    QVERIFY2(grid->columnViewportPosition(c) >= 0 &&
                 grid->columnViewportPosition(c) + grid->columnWidth(c) <= grid->viewport()->width(),
             qPrintable(title));
  }
  QVERIFY(!grid->horizontalScrollBar()->isVisible());
}

// A 1024 x 600 panel with a title bar: the window and its calculator
// dialog, with the table hidden (the reference picture) and shown, every
// control reachable and every text whole.
void MillcalcWindowTest::fitsASmallScreen() {
  QTemporaryDir dir;
  TForm33 form(dir.path());
  SetInputs(form, {T("Фторопласт"), "2", "2", "25", "0.03", "1"}, {"3979", "66.3", "239", "80"},
            T("проба"));
  form.bAddClick();
  form.Panel1->hide();
  QStringList problems = qtc::testing::SmallScreenProblems(&form, "millcalc");
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
  // The reference picture's texts, its last row and note included.
  for (const auto& cell : form.imCutData->Cells())
    QVERIFY2(form.imCutData->rect().contains(cell.Rect), qPrintable(cell.Text));
  // The reference picture's last row and note are in view or scroll there.
  form.BitBtn3Click();
  problems = qtc::testing::SmallScreenProblems(&form, "millcalc-table");
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
  qtc::TCalcDialog dialog(T("Горизонтальная подача,мм/мин"), 239, &form);
  problems = qtc::testing::SmallScreenProblems(&dialog, "millcalc-calculator");
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// A look at the window with the table shown, when asked for a file.
void MillcalcWindowTest::screenshot() {
  const QString target = qEnvironmentVariable("CNC_SCREENSHOT");
  if (target.isEmpty()) QSKIP("CNC_SCREENSHOT not set");
  QTemporaryDir dir;
  TForm33 form(dir.path());
  SetInputs(form, {T("Фторопласт"), "2", "2", "25", "0.03", "1"}, {"3979", "66.3", "239", "80"},
            T("проба"));
  form.bAddClick();
  SetInputs(form, {T("Латунь"), "3", "2", "60", "0.02", "0.3"}, {"6366", "106.1", "255", "85"}, "");
  form.bAddClick();
  FakeDialog dialog;
  dialog.Install(form);
  dialog.answers = {4.0};
  form.sg1SelectEditor(1, 1);
  form.DBGrid1CellClick(form.DBGrid1->model()->index(1, 0));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(form.grab().save(target));
}

}  // namespace mainwindow_qt_test

CNC_QTEST_MAIN(mainwindow_qt_test::MillcalcWindowTest);
#include "mainwindow_qt_test.moc"
