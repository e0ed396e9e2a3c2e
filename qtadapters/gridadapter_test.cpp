#include "gridadapter.h"

#include "atomicfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

namespace cnc {
namespace {

// Widgets need an application object; one serves the whole run and is gone
// before the program exits, so no leak is reported.
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "qtadapters_tests";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class GridAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  std::string CorePath(const char* name) const { return QFile::encodeName(Path(name)).toStdString(); }

  // Every cell holds "c.r", so a swapped row and column shows at once.
  static void Mark(QTableWidget& t) {
    for (int c = 0; c < t.columnCount(); ++c)
      for (int r = 0; r < t.rowCount(); ++r) t.setItem(r, c, new QTableWidgetItem(QString("%1.%2").arg(c).arg(r)));
  }
  static QString Text(const QTableWidget& t, int col, int row) {
    const QTableWidgetItem* item = t.item(row, col);
    return item == nullptr ? QString() : item->text();
  }

  QTemporaryDir dir_;
};

TEST_F(GridAdapter, CellsMapByColumnAndRowWithTitlesIncluded) {
  QTableWidget t(3, 2);  // 3 rows, 2 columns: not square, so a transposition cannot pass
  Mark(t);
  delete t.takeItem(2, 1);  // an absent item reads as ""
  const TGridTable g = TableToGrid(t);
  ASSERT_EQ(g.ColCount(), 2);
  ASSERT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Cell(0, 0), "0.0");
  EXPECT_EQ(g.Cell(1, 0), "1.0");
  EXPECT_EQ(g.Cell(0, 2), "0.2");
  EXPECT_EQ(g.Cell(1, 2), "");

  // Back into a table of another size: only the cells both have change,
  // and an existing item keeps what it carried besides its text.
  QTableWidget u(2, 4);
  Mark(u);
  u.item(1, 1)->setFlags(Qt::ItemIsEnabled);
  u.item(1, 1)->setBackground(QColor(0xC0, 0xDC, 0xC0));
  TGridTable h(2, 3);
  h.SetCell(1, 1, "Разрешено");
  GridToTable(h, u);
  EXPECT_EQ(Text(u, 1, 1), "Разрешено");
  EXPECT_EQ(u.item(1, 1)->flags(), Qt::ItemIsEnabled);
  EXPECT_EQ(u.item(1, 1)->background().color(), QColor(0xC0, 0xDC, 0xC0));
  EXPECT_EQ(Text(u, 0, 0), "");     // inside both: the grid's empty text
  EXPECT_EQ(Text(u, 2, 0), "2.0");  // column 2 is not in the grid
  EXPECT_EQ(u.rowCount(), 2);
  EXPECT_EQ(u.columnCount(), 4);
}

TEST_F(GridAdapter, ModelFileRoundTripsByteForByte) {
  // A spindle model of 126 lines with Russian titles and empty cells.
  std::string file;
  for (int k = 0; k < 126; ++k) {
    if (k % 21 == 0) file += "Опрос " + std::to_string(k / 21);
    else if (k % 5 != 0) file += "3A" + std::to_string(k);
    file += '\n';
  }
  ASSERT_TRUE(WriteFileAtomically(CorePath("in.sp"), file));
  QTableWidget t(21, 6);
  ASSERT_TRUE(LoadTableFromFile(t, Path("in.sp")));
  EXPECT_EQ(Text(t, 1, 0), "Опрос 1");
  EXPECT_EQ(Text(t, 1, 1), "3A22");  // line 22 is column 1, row 1
  QString error;
  ASSERT_TRUE(SaveTableToFile(t, Path("out.sp"), &error)) << error.toStdString();
  EXPECT_EQ(*ReadWholeFile(CorePath("out.sp")), file);
}

TEST_F(GridAdapter, ShortOrMissingFileKeepsTheRestOfTheTable) {
  std::ofstream(CorePath("short.sp"), std::ios::binary) << "a\r\nb\n";
  QTableWidget t(3, 2);
  Mark(t);
  ASSERT_TRUE(LoadTableFromFile(t, Path("short.sp")));
  EXPECT_EQ(Text(t, 0, 0), "a");
  EXPECT_EQ(Text(t, 0, 1), "b");
  EXPECT_EQ(Text(t, 0, 2), "0.2");
  EXPECT_EQ(Text(t, 1, 0), "1.0");

  EXPECT_FALSE(LoadTableFromFile(t, Path("missing.sp")));
  EXPECT_EQ(Text(t, 0, 0), "a");
  EXPECT_EQ(t.rowCount(), 3);
  EXPECT_EQ(t.columnCount(), 2);
}

TEST_F(GridAdapter, FailedSaveIsReportedAndLeavesTheOldFile) {
  QTableWidget t(2, 2);
  Mark(t);
  ASSERT_TRUE(SaveTableToFile(t, Path("keep.sp")));
  const std::string before = *ReadWholeFile(CorePath("keep.sp"));
  QString error;
  EXPECT_FALSE(SaveTableToFile(t, Path("nowhere/x.sp"), &error));
  EXPECT_TRUE(error.contains("nowhere")) << error.toStdString();
  // A folder in the file's place cannot be replaced.
  ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.sp"));
  EXPECT_FALSE(SaveTableToFile(t, Path("folder.sp"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(*ReadWholeFile(CorePath("keep.sp")), before);
}

TEST_F(GridAdapter, FixedCellsAreTitlesNotEditable) {
  QTableWidget t(3, 3);
  t.setItem(0, 1, new QTableWidgetItem("M3 FOR"));
  SetFixedCells(t);
  for (const auto& [col, row] : {std::pair{0, 0}, {1, 0}, {0, 2}, {2, 0}}) {
    ASSERT_NE(t.item(row, col), nullptr) << col << "," << row;
    EXPECT_FALSE(t.item(row, col)->flags() & Qt::ItemIsEditable) << col << "," << row;
  }
  EXPECT_EQ(Text(t, 1, 0), "M3 FOR");
  EXPECT_EQ(t.item(1, 1), nullptr);  // an ordinary cell is left as it was
}

}  // namespace
}  // namespace cnc
