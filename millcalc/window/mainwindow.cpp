#include "mainwindow.h"

#include "calcdialog.h"
#include "calctexts.h"
#include "filter.h"
#include "msgbox.h"
#include "qnumtext.h"
#include "qtext.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace millcalc {
namespace {

using qtc::Text;

// Colours as designed (the canvas's 0xBBGGRR values in the comments).
const QColor kMaroon(0x80, 0x00, 0x00);      // 0x000080
const QColor kNavy(0x00, 0x00, 0x80);        // 0x800000
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);     // 0xF0CAA6
const QColor kKeyColumnFill(0x1B, 0xCB, 0xCB);  // 0xCBCB1B

constexpr int kLabelColumnPx = 230;
constexpr int kValueColumnPx = 120;
constexpr int kGridRowPx = 24;
constexpr int kTableRowPx = 20;
constexpr int kDefaultTableColumnPx = 64;
constexpr int kMinTableColumnPx = 16;
constexpr int kFilterIconPx = 16;

// Grid column widths in pixels as designed, by field name, and the longest
// text the column typically holds. The designed widths were set for a
// smaller font: a column is widened until its typical text and its title
// show whole (40 px cut the feed per tooth 0.015 to "0..."). All of them
// together, the comment's included, fit a 1024-pixel-wide screen.
struct TColumnWidth {
  const char* Field;
  int WidthPx;
  const char* Typical;
};
constexpr TColumnWidth kColumnWidths[] = {
    {"MATERIAL", 100, "Нержавеющая сталь"},
    {"D", 40, "3.175"},     // cutter diameter, mm
    {"NZ", 20, "4"},        // flutes
    {"V", 40, "125.66"},    // cutting speed, m/min, two decimals
    {"FZ", 40, "0.00125"},  // feed per tooth, mm, up to five decimals
    {"H", 40, "0.25"},      // depth per pass, mm
    {"S", 40, "24000"},     // rev/min
    {"HZ", 40, "400.0"},    // rev/s, one decimal
    {"F", 40, "12000"},     // mm/min
    {"FV", 40, "4000"},     // mm/min
    {"COMMENT", 200, "Чистовой проход по контуру"}};

// The width a cell of `view` needs to show `text` whole, as the view
// itself measures a column for its contents.
int CellWidthPx(const QTableView* view, const QString& text) {
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.font = view->font();
  option.fontMetrics = view->fontMetrics();
  option.features = QStyleOptionViewItem::HasDisplay;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.text = text;
  const int gridLinePx = view->showGrid() ? 1 : 0;
  return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width() +
         gridLinePx;
}

// The fields whose cells set the filter text when clicked.
constexpr const char* kFilterFields[] = {"MATERIAL", "D", "NZ"};

// The grid columns filled before their default drawing.
constexpr int kFilledColumns[] = {1, 2, 6, 8};

// Fills the designed columns, by their place in the grid as the operator
// has arranged it, then draws the cell as usual.
class TColumnFillDelegate : public QStyledItemDelegate {
 public:
  TColumnFillDelegate(QHeaderView* header, QObject* parent)
      : QStyledItemDelegate(parent), header_(header) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (const auto fill = TForm33::DBGrid1DrawColumnCell(header_->visualIndex(index.column())))
      painter->fillRect(option.rect, *fill);
    QStyledItemDelegate::paint(painter, option, index);
  }

 private:
  QHeaderView* header_;
};

// A funnel for the filter button.
QIcon FunnelIcon() {
  QPixmap pixmap(kFilterIconPx, kFilterIconPx);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.setPen(Qt::NoPen);
  const QPointF funnel[] = {{1, 2}, {15, 2}, {9.5, 8.5}, {9.5, 14}, {6.5, 12.5}, {6.5, 8.5}};
  p.drawPolygon(funnel, std::size(funnel));
  return QIcon(pixmap);
}

QToolButton* NavButton(const char* name, const char* glyph, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(Text(glyph));
  b->setAutoRaise(false);
  return b;
}

bool InsideOf(const QWidget* w, const QWidget* container) {
  return w != nullptr && (w == container || container->isAncestorOf(w));
}

}  // namespace

// ---------------------------------------------------------------------------

TCalcGrid::TCalcGrid(int rows, QWidget* parent) : QTableWidget(rows, 2, parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Only cells whose items are editable open an editor: the material name.
  setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
  setColumnWidth(0, kLabelColumnPx);
  setColumnWidth(1, kValueColumnPx);
  verticalHeader()->setDefaultSectionSize(kGridRowPx);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFixedSize(kLabelColumnPx + kValueColumnPx + 2 * frameWidth(), rows * kGridRowPx + 2 * frameWidth());
}

void TCalcGrid::Report(int row, int column) {
  QMetaObject::invokeMethod(
      this, [this, row, column] { emit SelectEditor(row, column); }, Qt::QueuedConnection);
}

// Every click reports its cell, also a click on the cell already current.
void TCalcGrid::mousePressEvent(QMouseEvent* event) {
  inMousePress_ = true;
  QTableWidget::mousePressEvent(event);
  inMousePress_ = false;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) Report(index.row(), index.column());
}

void TCalcGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableWidget::currentChanged(current, previous);
  if (!inMousePress_ && current.isValid()) Report(current.row(), current.column());
}

// ---------------------------------------------------------------------------

TForm33::TForm33(const QString& programDir, QWidget* parent) : QWidget(parent) {
  calcd1 = [this](double value, const QString& title) { return qtc::TCalcDialog::Execute(this, title, value); };
  ConfirmDelete = [this](const QString& question) {
    return QMessageBox::question(this, QApplication::applicationDisplayName(), question) ==
           QMessageBox::Yes;
  };
  setWindowTitle(Text(texts::kCaption));
  auto* layout = new QVBoxLayout(this);
  auto* upper = new QWidget(this);
  BuildUpperPanel(upper);
  layout->addWidget(upper);
  BuildTablePanel();
  // The reference picture lies behind the table panel, in the same place,
  // and shows whenever the table is hidden.
  auto* lower = new QWidget(this);
  auto* stack = new QGridLayout(lower);
  stack->setContentsMargins(0, 0, 0, 0);
  imCutData = new TRefPicture(lower);
  stack->addWidget(imCutData, 0, 0);
  stack->addWidget(Panel1, 0, 0);
  Panel1->setAutoFillBackground(true);
  Panel1->raise();
  layout->addWidget(lower, 1);
  // Opens whole on a 1024 x 600 panel with a title bar, the reference
  // picture's last row and note included.
  resize(900, 570);
  focusConnection_ = connect(qApp, &QApplication::focusChanged, this, &TForm33::FocusChanged);
  FormCreate(programDir);
}

TForm33::~TForm33() { disconnect(focusConnection_); }

void TForm33::BuildUpperPanel(QWidget* panel) {
  auto* row = new QHBoxLayout(panel);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  row->addLayout(left);
  row->addLayout(right);
  row->addStretch(1);

  // Labels are drawn maroon (input grid) or navy (result grid), values black.
  const auto fill = [](TCalcGrid* grid, const auto& labels, const auto& values, const QColor& colour) {
    for (int r = 0; r < static_cast<int>(std::size(labels)); ++r) {
      auto* label = new QTableWidgetItem(Text(labels[r]));
      label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      label->setForeground(colour);
      grid->setItem(r, 0, label);
      auto* value = new QTableWidgetItem(Text(values[r]));
      value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      value->setForeground(Qt::black);
      grid->setItem(r, 1, value);
    }
  };
  sg1 = new TCalcGrid(6, panel);
  sg1->setObjectName("sg1");
  fill(sg1, texts::kSg1Labels, texts::kSg1Initial, kMaroon);
  sg1->item(rowMaterial, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
  sg2 = new TCalcGrid(4, panel);
  sg2->setObjectName("sg2");
  fill(sg2, texts::kSg2Labels, texts::kSg2Initial, kNavy);
  connect(sg1, &TCalcGrid::SelectEditor, this, &TForm33::sg1SelectEditor);
  connect(sg2, &TCalcGrid::SelectEditor, this, &TForm33::sg2SelectEditor);

  left->addWidget(sg1);
  auto* comment = new QHBoxLayout;
  Label1 = new QLabel(Text(texts::kLabel1), panel);
  Label1->setObjectName("Label1");
  Edit1 = new QLineEdit(panel);
  Edit1->setObjectName("Edit1");
  comment->addWidget(Label1);
  comment->addWidget(Edit1, 1);
  left->addLayout(comment);
  left->addStretch(1);

  right->addWidget(sg2);
  L1 = new QLabel(Text(texts::kL1Initial), panel);
  L1->setObjectName("L1");
  QPalette maroon = L1->palette();
  maroon.setColor(QPalette::WindowText, kMaroon);
  L1->setPalette(maroon);
  right->addWidget(L1);
  auto* buttons = new QHBoxLayout;
  BitBtn3 = new QPushButton(Text(texts::kBitBtn3), panel);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setToolTip(Text(texts::kBitBtn3Hint));
  BitBtn4 = new QPushButton(panel);
  BitBtn4->setObjectName("BitBtn4");
  BitBtn4->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  BitBtn4->setToolTip(Text(texts::kBitBtn4Hint));
  bAdd = new QPushButton(panel);
  bAdd->setObjectName("bAdd");
  bAdd->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  bAdd->setToolTip(Text(texts::kBAddHint));
  buttons->addWidget(BitBtn3);
  buttons->addWidget(BitBtn4);
  buttons->addWidget(bAdd);
  buttons->addStretch(1);
  right->addLayout(buttons);
  right->addStretch(1);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm33::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TForm33::BitBtn4Click);
  connect(bAdd, &QPushButton::clicked, this, &TForm33::bAddClick);
}

void TForm33::BuildTablePanel() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(0, 0, 0, 0);

  Panel3 = new QWidget(Panel1);
  Panel3->setObjectName("Panel3");
  auto* bar = new QHBoxLayout(Panel3);
  bar->setContentsMargins(0, 0, 0, 0);
  DBNavigator1 = new QWidget(Panel3);
  DBNavigator1->setObjectName("DBNavigator1");
  auto* nav = new QHBoxLayout(DBNavigator1);
  nav->setContentsMargins(0, 0, 0, 0);
  nav->setSpacing(0);
  navFirst = NavButton("navFirst", "|\u25C0", DBNavigator1);
  navPrior = NavButton("navPrior", "\u25C0", DBNavigator1);
  navNext = NavButton("navNext", "\u25B6", DBNavigator1);
  navLast = NavButton("navLast", "\u25B6|", DBNavigator1);
  navDelete = NavButton("navDelete", "\u2212", DBNavigator1);
  for (auto* b : {navFirst, navPrior, navNext, navLast, navDelete}) nav->addWidget(b);
  SpeedButton1 = new QToolButton(Panel3);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setCheckable(true);
  SpeedButton1->setIcon(FunnelIcon());
  SpeedButton1->setToolTip(Text(texts::kSpeedButton1Hint));
  eFilter = new QLineEdit(Panel3);
  eFilter->setObjectName("eFilter");
  eFilter->setReadOnly(true);
  BitBtn5 = new QPushButton(Text(texts::kBitBtn5), Panel3);
  BitBtn5->setObjectName("BitBtn5");
  bar->addWidget(DBNavigator1);
  bar->addWidget(SpeedButton1);
  bar->addWidget(eFilter, 1);
  bar->addWidget(BitBtn5);
  layout->addWidget(Panel3);

  Ds1 = new TRiraTable(this);
  DBGrid1 = new QTableView(Panel1);
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->setModel(Ds1);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setAlternatingRowColors(false);
  DBGrid1->verticalHeader()->setDefaultSectionSize(kTableRowPx);
  DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  DBGrid1->horizontalHeader()->setSectionsMovable(true);
  // The flute column is designed narrower than Qt's default minimum.
  DBGrid1->horizontalHeader()->setMinimumSectionSize(kMinTableColumnPx);
  DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  DBGrid1->setItemDelegate(new TColumnFillDelegate(DBGrid1->horizontalHeader(), DBGrid1));
  layout->addWidget(DBGrid1, 1);
  Panel1->hide();

  connect(navFirst, &QToolButton::clicked, Ds1, &TRiraTable::First);
  connect(navPrior, &QToolButton::clicked, Ds1, &TRiraTable::Prior);
  connect(navNext, &QToolButton::clicked, Ds1, &TRiraTable::Next);
  connect(navLast, &QToolButton::clicked, Ds1, &TRiraTable::Last);
  connect(navDelete, &QToolButton::clicked, this, &TForm33::NavigatorDeleteClick);
  connect(SpeedButton1, &QToolButton::clicked, this, &TForm33::SpeedButton1Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TForm33::BitBtn3Click);
  connect(Ds1, &TRiraTable::AfterScroll, this, &TForm33::ds1AfterScroll);
  connect(Ds1, &QAbstractItemModel::modelReset, this, [this] {
    QHeaderView* header = DBGrid1->horizontalHeader();
    for (int c = 0; c < Ds1->columnCount(); ++c) {
      int width = std::max(kDefaultTableColumnPx, header->sectionSizeHint(c));
      for (const auto& w : kColumnWidths) {
        if (Ds1->FieldName(c).compare(Text(w.Field), Qt::CaseInsensitive) != 0) continue;
        width = std::max({w.WidthPx, header->sectionSizeHint(c), CellWidthPx(DBGrid1, Text(w.Typical))});
      }
      DBGrid1->setColumnWidth(c, width);
    }
  });
  // A row chosen in the grid becomes the table's current row.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid() && current.row() != Ds1->CurrentRow()) Ds1->MoveTo(current.row());
          });
  connect(DBGrid1, &QTableView::clicked, this, &TForm33::DBGrid1CellClick);
}

void TForm33::FormCreate(const QString& programDir) {
  if (const auto error = Ds1->Open(programDir, Text(texts::kTableName)))
    qtc::ShowMessage(this, *error, qtc::TMsgKind::Critical);
  Ds1->Last();  // copies the last row into the grids
  // Without a row to copy the working values still follow the designed
  // grids, so the first backward entry starts from what the operator sees.
  if (Ds1->CurrentText("MATERIAL").isEmpty()) {
    TLine l1;
    ReadCutterInputs(CutterCells(), work_, l1);
    ReadFeedInputs(FeedCells(), work_, l1);
    ShowLine(l1);
  }
  UpdateNavigator();
}

// Leaving a grid for another control of this window; a dialog or menu
// opened from the grid is not leaving it.
void TForm33::FocusChanged(QWidget* old, QWidget* now) {
  if (now == nullptr || now->window() != window()) return;
  if (InsideOf(old, sg1) && !InsideOf(now, sg1)) sg1Exit();
  if (InsideOf(old, sg2) && !InsideOf(now, sg2)) sg2Exit();
}

TCutterCells TForm33::CutterCells() const {
  TCutterCells cells;
  for (int r = 0; r < static_cast<int>(cells.size()); ++r) cells[r] = sg1->item(r, 1)->text().toStdString();
  return cells;
}

TFeedCells TForm33::FeedCells() const {
  TFeedCells cells;
  for (int r = 0; r < static_cast<int>(cells.size()); ++r) cells[r] = sg2->item(r, 1)->text().toStdString();
  return cells;
}

void TForm33::SetCells(const TCutterCells& cutter, const TFeedCells& feeds) {
  for (int r = 0; r < static_cast<int>(cutter.size()); ++r)
    sg1->item(r, 1)->setText(QString::fromStdString(cutter[r]));
  for (int r = 0; r < static_cast<int>(feeds.size()); ++r)
    sg2->item(r, 1)->setText(QString::fromStdString(feeds[r]));
}

void TForm33::ShowLine(const TLine& line) {
  if (line) L1->setText(QString::fromStdString(*line));
}

void TForm33::Report(const std::optional<QString>& error) {
  if (error) qtc::ShowMessage(this, *error, qtc::TMsgKind::Warning);
}

// A number cell opens the calculator dialog with its value; a confirmed
// value above 0 replaces it, and the results are recomputed either way.
// A cell holding no number (a stored row may) is reported in the label and
// opens no dialog.
void TForm33::sg1SelectEditor(int row, int column) {
  sg1->viewport()->update();
  if (row == rowMaterial || column == 0) return;  // typed in place
  const auto start = qtc::ParseTypedNumber(sg1->item(row, 1)->text());
  if (!start) {
    static constexpr const char* kMessages[] = {"", texts::kBadDiameter, texts::kBadFlutes,
                                                texts::kBadSpeed, texts::kBadToothFeed,
                                                texts::kBadDepth};
    L1->setText(Text(kMessages[row]));
    return;
  }
  if (const auto value = calcd1(*start, sg1->item(row, 0)->text())) {
    if (*value > 0) sg1->item(row, 1)->setText(qtc::FormatGeneralQ(*value));
    TLine l1;
    TCutterCells cutter = CutterCells();
    TFeedCells feeds = FeedCells();
    RiraFeeds(cutter, feeds, work_, l1);
    SetCells(cutter, feeds);
    ShowLine(l1);
  }
  sg1->setCurrentCell(rowMaterial, sg1->currentColumn() < 0 ? 1 : sg1->currentColumn());
}

// Entering the grid only arms it; from then on a value cell opens the
// dialog and the inputs are worked out backwards from the value.
void TForm33::sg2SelectEditor(int row, int column) {
  if (!sg2Armed_) {
    sg2Armed_ = true;
    return;
  }
  if (column != 1) return;
  QPalette palette = sg2->palette();
  palette.setColor(QPalette::Highlight, kSkyBlue);
  sg2->setPalette(palette);
  const auto start = qtc::ParseTypedNumber(sg2->item(row, 1)->text());
  if (!start) {
    static constexpr const char* kMessages[] = {texts::kBadRpm, texts::kBadRevPerSec,
                                                texts::kBadHorizFeed, texts::kBadVertFeed};
    L1->setText(Text(kMessages[row]));
    return;
  }
  const auto value = calcd1(*start, sg2->item(row, 0)->text());
  if (value) sg2->item(row, 1)->setText(qtc::FormatGeneralQ(*value));
  TLine l1;
  TCutterCells cutter = CutterCells();
  TFeedCells feeds = FeedCells();
  ReverseFromFeeds(row, value, cutter, feeds, work_, l1);
  SetCells(cutter, feeds);
  ShowLine(l1);
}

void TForm33::sg1Exit() {
  sg1->setCurrentCell(rowMaterial, sg1->currentColumn() < 0 ? 1 : sg1->currentColumn());
  sg2Armed_ = false;
}

void TForm33::sg2Exit() {
  sg2Armed_ = false;
  sg2->viewport()->update();
}

bool TForm33::BitBtn2Click() {
  if (!copyToGrids_ || Ds1->CurrentText("MATERIAL").isEmpty()) return false;
  TCutterCells cutter;
  TFeedCells feeds;
  for (size_t i = 0; i < cutter.size(); ++i) cutter[i] = Ds1->CurrentText(kRiraFields[i].Name).toStdString();
  for (size_t i = 0; i < feeds.size(); ++i)
    feeds[i] = Ds1->CurrentText(kRiraFields[cutter.size() + i].Name).toStdString();
  SetCells(cutter, feeds);
  Edit1->setText(Ds1->CurrentText(kRiraFields.back().Name));
  // The working values follow the row; its stored results stand as stored.
  TLine l1;
  ReadCutterInputs(cutter, work_, l1);
  ReadFeedInputs(feeds, work_, l1);
  ShowLine(l1);
  return true;
}

void TForm33::ds1AfterScroll() {
  const int row = Ds1->CurrentRow();
  if (row >= 0) {
    const int column = std::max(DBGrid1->currentIndex().column(), 0);
    if (DBGrid1->currentIndex().row() != row) DBGrid1->setCurrentIndex(Ds1->index(row, column));
  }
  UpdateNavigator();
  if (copyToGrids_) BitBtn2Click();
}

TRiraRow TForm33::RowFromCells() const {
  TRiraRow row;
  for (int r = 0; r < 6; ++r) row[r] = sg1->item(r, 1)->text();
  for (int r = 0; r < 4; ++r) row[6 + r] = sg2->item(r, 1)->text();
  row[10] = Edit1->text();
  return row;
}

// A text longer than its field was stored cut: the cell shows what the
// table holds now, and the operator is told which field and to what.
void TForm33::ShowShortened(const TRiraRow& typed) {
  const TRiraRow stored = Ds1->CurrentValues();
  QStringList notes;
  // Shows the stored text in its cell and returns the cell's label.
  const auto showStored = [&](size_t i) {
    if (i < 6) {
      sg1->item(static_cast<int>(i), 1)->setText(stored[i]);
      return sg1->item(static_cast<int>(i), 0)->text();
    }
    if (i < 10) {
      sg2->item(static_cast<int>(i - 6), 1)->setText(stored[i]);
      return sg2->item(static_cast<int>(i - 6), 0)->text();
    }
    Edit1->setText(stored[i]);
    return Label1->text();
  };
  for (const size_t i : ShortenedFields(typed, stored))
    notes << Text(texts::kFieldShortened).arg(showStored(i), QString::number(stored[i].size()), stored[i]);
  for (const size_t i : ReplacedFields(typed, stored))
    notes << Text(texts::kFieldReplaced).arg(showStored(i), Ds1->CodePageName(), stored[i]);
  if (!notes.isEmpty()) qtc::ShowMessage(this, notes.join('\n'), qtc::TMsgKind::Warning);
}

void TForm33::bAddClick() {
  copyToGrids_ = false;
  // The filter goes off; its button keeps its look until pressed again.
  if (Ds1->Filtered()) Report(Ds1->SetFilter(Ds1->FilterText(), false));
  Panel1->show();
  const TRiraRow typed = RowFromCells();
  const auto error = Ds1->Append(typed);
  Report(error);
  if (!error) ShowShortened(typed);
  copyToGrids_ = true;
}

void TForm33::BitBtn4Click() {
  copyToGrids_ = false;
  Panel1->show();
  const TRiraRow typed = RowFromCells();
  const auto error = Ds1->Overwrite(typed);
  Report(error);
  if (!error) ShowShortened(typed);
  copyToGrids_ = true;
}

void TForm33::BitBtn3Click() { Panel1->setVisible(Panel1->isHidden()); }

void TForm33::DBGrid1CellClick(const QModelIndex& index) {
  if (!index.isValid()) return;
  const QString field = Ds1->FieldName(index.column());
  for (const char* f : kFilterFields) {
    if (field.compare(Text(f), Qt::CaseInsensitive) == 0) {
      eFilter->setText(QString::fromStdString(
          FilterExpression(field.toStdString(), Ds1->CurrentText(f).toStdString())));
      return;
    }
  }
}

void TForm33::SpeedButton1Click() {
  const QString text = eFilter->text();
  const bool switchOff = Ds1->Filtered() && text == Ds1->FilterText();
  Report(Ds1->SetFilter(text, !switchOff));
  SpeedButton1->setChecked(Ds1->Filtered());
  DBGrid1->viewport()->update();
}

void TForm33::NavigatorDeleteClick() {
  if (Ds1->CurrentRow() < 0) return;
  if (ConfirmDelete(Text(texts::kConfirmDelete))) Report(Ds1->DeleteCurrent());
}

void TForm33::UpdateNavigator() {
  const bool any = Ds1->rowCount() > 0;
  navFirst->setEnabled(any && !Ds1->AtFirst());
  navPrior->setEnabled(any && !Ds1->AtFirst());
  navNext->setEnabled(any && !Ds1->AtLast());
  navLast->setEnabled(any && !Ds1->AtLast());
  navDelete->setEnabled(any && Ds1->IsOpen());
}

std::optional<QColor> TForm33::DBGrid1DrawColumnCell(int gridColumn) {
  for (int c : kFilledColumns)
    if (c == gridColumn) return kKeyColumnFill;
  return std::nullopt;
}

}  // namespace millcalc

#include "moc_mainwindow.cpp"
