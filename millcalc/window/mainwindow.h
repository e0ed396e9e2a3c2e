// The calculator's window: the input and result grids, the comment, the
// one-line hint label, and the table panel with its grid, navigator and
// filter. The window wires its controls to the formulas of rira.h and to
// the table model of riratable.h; tests call its handlers directly.
#pragma once

#include "refpicture.h"
#include "rira.h"
#include "riratable.h"

#include <QCoreApplication>
#include <QString>
#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStyleOptionViewItem;
class QTableView;
class QToolButton;

namespace millcalc {

// A value grid of two columns that reports every cell the operator selects:
// each click on a cell and each move of the current cell by keys or by the
// program. The reports come after the click has been handled, so a dialog
// they open does not take the mouse from the grid halfway through a click.
class TCalcGrid : public QTableWidget {
  Q_OBJECT

 public:
  TCalcGrid(int rows, QWidget* parent = nullptr);

 signals:
  void SelectEditor(int row, int column);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void Report(int row, int column);
  bool inMousePress_ = false;
};

class TForm33 : public QWidget {
  Q_OBJECT

 public:
  // `programDir` is the folder that holds rira.db: the executable's folder
  // in the program, a scratch folder in tests.
  explicit TForm33(const QString& programDir = QCoreApplication::applicationDirPath(),
                   QWidget* parent = nullptr);
  // Stops following the focus before the widgets go: closing the window
  // moves the focus while the form is half destroyed.
  ~TForm33() override;

  // The calculator dialog: start value and title in, the confirmed value
  // out. Tests replace it.
  std::function<std::optional<double>(double value, const QString& title)> calcd1;
  // The navigator's question before a row is deleted. Tests replace it.
  std::function<bool(const QString& question)> ConfirmDelete;

  TCalcGrid* sg1 = nullptr;
  TCalcGrid* sg2 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* L1 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn4 = nullptr;
  QPushButton* bAdd = nullptr;
  QWidget* Panel1 = nullptr;
  QWidget* Panel3 = nullptr;
  QWidget* DBNavigator1 = nullptr;
  QToolButton* navFirst = nullptr;
  QToolButton* navPrior = nullptr;
  QToolButton* navNext = nullptr;
  QToolButton* navLast = nullptr;
  QToolButton* navDelete = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QLineEdit* eFilter = nullptr;
  QPushButton* BitBtn5 = nullptr;
  QTableView* DBGrid1 = nullptr;
  TRiraTable* Ds1 = nullptr;
  // The reference picture of cutting data behind Panel1.
  TRefPicture* imCutData = nullptr;

  bool CopyToGrids() const { return copyToGrids_; }
  bool Sg2Armed() const { return sg2Armed_; }
  const TWork& Work() const { return work_; }

  // The colour a grid column's cells are filled with before the default
  // drawing, if any (the columns of D, NZ, S and F as designed).
  static std::optional<QColor> DBGrid1DrawColumnCell(int gridColumn);

 public slots:
  void sg1SelectEditor(int row, int column);
  void sg2SelectEditor(int row, int column);
  void sg1Exit();
  void sg2Exit();
  // Copies the current table row into the grids; true when it did.
  bool BitBtn2Click();
  void ds1AfterScroll();
  void bAddClick();
  void BitBtn4Click();
  void BitBtn3Click();
  void DBGrid1CellClick(const QModelIndex& index);
  void SpeedButton1Click();
  void NavigatorDeleteClick();

 private:
  void FormCreate(const QString& programDir);
  void FocusChanged(QWidget* old, QWidget* now);
  void BuildUpperPanel(QWidget* panel);
  void BuildTablePanel();
  TCutterCells CutterCells() const;
  TFeedCells FeedCells() const;
  void SetCells(const TCutterCells& cutter, const TFeedCells& feeds);
  void ShowLine(const TLine& line);
  TRiraRow RowFromCells() const;
  void Report(const std::optional<QString>& error);
  void ShowShortened(const TRiraRow& typed);
  void UpdateNavigator();

  QMetaObject::Connection focusConnection_;
  TWork work_;
  bool copyToGrids_ = true;
  bool sg2Armed_ = false;
};

}  // namespace millcalc
