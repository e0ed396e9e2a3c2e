/*
 * Runs the editor's main window. It builds every widget in code, holds the document doc_, and
 * sends each action through the logic routines, which edit doc_ and return a TChanges. Apply turns
 * those changes into refreshes of the program list, the two memos and the shape rows, then redraws
 * the view image that p1 shows; each full drawing is recorded so a pan can replay it shifted. Memo
 * edits only Touch the document, and a one-second timer redraws what is stale. Mouse entry of an
 * element keeps its stage in which of pEnd, pCenter, pCenter6 and pRad is visible.
 */
#include "unit22.h"

#include "atomicfile.h"
#include "camtexts.h"
#include "camview.h"
#include "calcdialog.h"
#include "cncglobals.h"
#include "msgbox.h"
#include "numtext.h"
#include "qnumtext.h"
#include "preview.h"
#include "element.h"
#include "passes.h"
#include "program.h"
#include "qtext.h"
#include "shapes.h"
#include "qpainter_canvas.h"
#include "savefile.h"
#include "stamp.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>
#include <utility>

namespace cam {
namespace {

using qtc::Text;

// The view: a 2000 x 2000 bitmap, zoom index 6 of the zoom table (5 px per
// mm, so one 5-pixel snap step is 1 mm), pan (-50, -50) pixels.
constexpr int kViewBitmapPx = 2000;
constexpr int kStartZoomIndex = 6;
constexpr int32_t kStartPanPx = -50;
// The window's first size; the constructor then centres the window on its screen.
constexpr QSize kFormSize(817, 600);
// The parameter panel's full size; p1Resize keeps the width and lowers the height on a short
// drawing panel.
constexpr QSize kParameterPanelSize(164, 452);
// The float editor's size; it sits at the parameter panel's right edge.
constexpr QSize kFloatEditorSize(284, 162);
// The left column's least width; BuildLeftColumn fixes the column at the largest of this and what
// its rows need.
constexpr int kLeftColumnMinWidth = 200;
// Least width of the G41, G40 and G42 buttons; FitButton widens a button whose text needs more.
constexpr int kCompButtonMinPx = 41;

std::string LineOf(const QString& text) { return text.toStdString(); }

// An empty memo gives no lines rather than one empty line. Otherwise every '\n' splits, so
// "A\nB\n" gives "A", "B" and a last empty line.
std::vector<std::string> LinesOf(const QPlainTextEdit* memo) {
  const QString text = memo->toPlainText();
  if (text.isEmpty()) return {};
  std::vector<std::string> lines;
  for (const QString& line : text.split('\n')) lines.push_back(line.toStdString());
  return lines;
}

// The inverse of LinesOf for any non-empty list. An empty list and a list of one empty line both
// give an empty text, which LinesOf reads back as no lines.
QString JoinLines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << QString::fromStdString(line);
  return list.join('\n');
}

// Below a millionth of a micron of centre offset there is no arc to cut:
// the centre stands on the start point.
constexpr double kMinArcRadiusMm = 1e-9;

// True only for motion 2 or 3 with an XY centre offset longer than kMinArcRadiusMm. A preview
// whose IJK is (0, 0) is no arc, so p1MouseUp places nothing for it.
bool IsArc(const cnc::TGCommand& preview) {
  return (preview.Motion == 2 || preview.Motion == 3) &&
         std::hypot(preview.IJK.X, preview.IJK.Y) > kMinArcRadiusMm;
}

// A line edit's fixed width for the widest of `texts`, with its frame and
// margins.
void FitLineEdit(QLineEdit* edit, const QStringList& texts) {
  int widest = 0;
  // Takes the largest horizontal advance of the texts in the edit's own font, then adds the text
  // margins and a fixed allowance.
  for (const QString& t : texts) widest = std::max(widest, edit->fontMetrics().horizontalAdvance(t));
  const QMargins m = edit->textMargins();
  constexpr int kFrameAndCursorPx = 12;  // frame, inner margin and the cursor on both sides
  edit->setFixedWidth(widest + m.left() + m.right() + kFrameAndCursorPx);
}

// Buttons with a word such as "G41" keep it whole.
void FitButton(QAbstractButton* b, int minimumPx) {
  // Adds 12 px beside the text; a minimumPx of 0, as on the shape panel, lets the text alone
  // decide.
  b->setMinimumWidth(std::max(minimumPx, b->fontMetrics().horizontalAdvance(b->text()) + 12));
}

// A label that reports clicks, for the captions that act as buttons.
class TClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // Called on a press; with none set the press does nothing, and QLabel never sees it.
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (OnClick) OnClick();
  }
};

class TClickLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The base handler runs first, so the press still places the cursor and takes focus before
    // OnClick.
    QLineEdit::mousePressEvent(event);
    if (OnClick) OnClick();
  }
};

class TClickWidget : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void()> OnClick;

 protected:
  // As in TClickLabel, the press goes only to OnClick.
  void mousePressEvent(QMouseEvent*) override {
    if (OnClick) OnClick();
  }
};

}  // namespace

// A tool button parented to `parent`, its caption passed through qtc::Text.
QToolButton* ToolButton(const char* text, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(qtc::Text(text));
  return b;
}

// The builders run in this order because each uses widgets the earlier ones made: the parameter
// panel and the element stages sit on p1 from BuildRightPart, and the list view needs model_. The
// left column keeps its fixed width and the right part takes the rest.
TForm22::TForm22(const QString& programDir, QWidget* parent) : QWidget(parent) {
  setWindowTitle(Text(texts::kCaption));
  resize(kFormSize);
  viewBitmap_ = QImage(kViewBitmapPx, kViewBitmapPx, QImage::Format_RGB32);
  viewBitmap_.fill(Qt::black);
  // The model views doc_.Program itself; ShowChanges tells it when lines change.
  model_ = new TProgramModel(&doc_.Program, this);

  BuildLeftColumn();
  BuildRightPart();
  BuildParameterPanel();
  BuildElementEntry();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pRight, 0);
  layout->addWidget(Panel5, 1);

  // The popup, dialog and file questions are replaceable members, so other code can answer them
  // without a real dialog, as the size-limit driver does with AskSaveName. These are the
  // interactive defaults.
  RunPopup = [](QMenu* menu) { menu->exec(QCursor::pos()); };
  RunDialog = [](QDialog* dialog) { dialog->exec(); };
  AskOpenName = [](QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(parent, QString(), folder);
  };
  AskSaveChanges = [](QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                    Text(texts::kAskSaveChanges), QMessageBox::NoButton, parent);
    const QAbstractButton* save = box.addButton(Text(texts::kAnswerSave), QMessageBox::AcceptRole);
    const QAbstractButton* discard = box.addButton(Text(texts::kAnswerDiscard), QMessageBox::DestructiveRole);
    box.setEscapeButton(box.addButton(Text(texts::kAnswerCancel), QMessageBox::RejectRole));
    box.exec();
    // Escape and the close box answer Отмена.
    return box.clickedButton() == save      ? QMessageBox::Save
           : box.clickedButton() == discard ? QMessageBox::Discard
                                            : QMessageBox::Cancel;
  };
  // An empty name means the dialog was cancelled, and callers treat that as no save.
  // setDefaultSuffix adds the program extension when the chosen name has none.
  AskSaveName = [](QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QString(), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(texts::kProgramExtension);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
  };

  // Each second RedrawIfStale picks up changes that only touched the document, such as typing in
  // the contour memo.
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TForm22::Timer1Timer);
  Timer1->start();

  // Runs once the widgets exist, since FormCreate sizes the view from p1 and fills the parameter
  // fields from cam.par.
  FormCreate(programDir);
  // Centres the window within the free area of the screen it is on.
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

TForm22::~TForm22() {
  // The children outlive this class's part of the object: a field losing
  // its focus as it goes (eCode's editing done) must not call back into it.
  for (QObject* child : findChildren<QObject*>()) {
    child->disconnect(this);
    child->disconnect(Form23);
  }
  // FormDestroy runs at most once, so a window that already saved its parameters on close does not
  // write them again here.
  FormDestroy();
  // The hook captures this; once it is unbound, nothing can ask the removed panel for its height.
  cnc::Hooks.PreviewPanelHeight.Unbind();
}

void TForm22::BuildLeftColumn() {
  pRight = new QWidget(this);
  pRight->setObjectName("pRight");
  pRight->setMinimumWidth(kLeftColumnMinWidth);
  auto* column = new QVBoxLayout(pRight);
  column->setContentsMargins(2, 2, 2, 2);

  Panel3 = new QWidget(pRight);
  auto* line = new QHBoxLayout(Panel3);
  line->setContentsMargins(0, 0, 0, 0);
  eCode = new QLineEdit(Text(texts::kCodeEdit), Panel3);
  SpeedButton1 = ToolButton(texts::kCodeMenuButton, Panel3);
  line->addWidget(eCode, 1);
  line->addWidget(SpeedButton1);
  // editingFinished comes on Return and also when eCode loses focus, so leaving the field writes
  // its text over the selected line.
  connect(eCode, &QLineEdit::editingFinished, this, &TForm22::eCodeEditingDone);
  connect(SpeedButton1, &QToolButton::clicked, this, &TForm22::SpeedButton1Click);

  lb1 = new QListView(pRight);
  lb1->setModel(model_);
  lb1->setUniformItemSizes(true);
  // Several rows may be selected, but every action uses only the current row (SelectedLine).
  lb1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(lb1, &QListView::clicked, this, &TForm22::lb1Click);
  // Keys, clicks and the program's own selection all move the current row.
  connect(lb1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TForm22::lb1CurrentChanged);

  BuildShapePanel();

  Panel2 = new QWidget(pRight);
  auto* contour = new QVBoxLayout(Panel2);
  contour->setContentsMargins(0, 0, 0, 0);
  // A click on the strip above the contour memo that misses its buttons opens the contour menu.
  auto* panel8 = new TClickWidget(Panel2);
  panel8->OnClick = [this] { Panel8Click(); };
  Panel8 = panel8;
  auto* buttons = new QHBoxLayout(Panel8);
  buttons->setContentsMargins(0, 0, 0, 0);
  Panel9 = new QWidget(Panel8);
  auto* comp = new QHBoxLayout(Panel9);
  comp->setContentsMargins(0, 0, 0, 0);
  sb41 = ToolButton(texts::kG41, Panel9);
  sb40 = ToolButton(texts::kG40, Panel9);
  sb42 = ToolButton(texts::kG42, Panel9);
  // Checkable, auto-exclusive buttons act as one choice. G40 starts checked, and bStartPClick
  // checks it again for each new program.
  for (QToolButton* b : {sb41, sb40, sb42}) {
    FitButton(b, kCompButtonMinPx);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    comp->addWidget(b);
  }
  sb40->setChecked(true);
  bCallMenuContur = new QPushButton(Text(texts::kContourMenuButton), Panel8);
  buttons->addWidget(Panel9);
  buttons->addStretch(1);
  buttons->addWidget(bCallMenuContur);
  Memo2 = new QPlainTextEdit(Panel2);
  Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
  connect(Memo2, &QPlainTextEdit::textChanged, this, &TForm22::Memo2Change);
  contour->addWidget(Panel8);
  contour->addWidget(Memo2);

  column->addWidget(Panel3);
  column->addWidget(lb1, 3);
  column->addWidget(pShapes);
  column->addWidget(Panel2, 1);
  // The column takes what its rows need, the drawing panel the rest.
  // The hidden shape panel counts too: showing it must not widen the window.
  const QMargins m = column->contentsMargins();
  // pShapes is hidden now and adds nothing to pRight's hint. Its own hint plus the column's
  // margins is counted, so showing it later fits within the fixed width.
  pRight->setFixedWidth(std::max({kLeftColumnMinWidth, pRight->minimumSizeHint().width(),
                                  pShapes->minimumSizeHint().width() + m.left() + m.right()}));

  pmCode = new QMenu(this);
  connect(pmCode->addAction(Text(texts::kMenuApply)), &QAction::triggered, this, &TForm22::mApplyClick);
  connect(pmCode->addAction(Text(texts::kMenuInsert)), &QAction::triggered, this, &TForm22::mInsertClick);
  connect(pmCode->addAction(Text(texts::kMenuDelete)), &QAction::triggered, this, &TForm22::mDeleteClick);
  pmCont = new QMenu(this);
  connect(pmCont->addAction(Text(texts::kMenuClose)), &QAction::triggered, this, &TForm22::contZamknClick);
  connect(pmCont->addAction(Text(texts::kMenuContourToFile)), &QAction::triggered, this,
          &TForm22::bContFile1Click);
  connect(pmCont->addAction(Text(texts::kMenuErase)), &QAction::triggered, this, &TForm22::contEraseClick);
  connect(pmCont->addAction(Text(texts::kMenuParameters)), &QAction::triggered, this,
          &TForm22::contParamClick);
  pmCont->addAction(Text(texts::kMenuAllContours));
  for (auto [b, slot] : {std::pair{sb40, &TForm22::sb40Click}, std::pair{sb41, &TForm22::sb41Click},
                         std::pair{sb42, &TForm22::sb42Click}}) {
    connect(b, &QToolButton::clicked, this, slot);
  }
  connect(bCallMenuContur, &QPushButton::clicked, this, &TForm22::bCallMenuConturClick);
  // A right click on the program list enters shape mode, for programs the shape list understands.
  lb1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lb1, &QListView::customContextMenuRequested, this, &TForm22::ShowShapeMode);

  const std::pair<QObject*, const char*> named[] = {
      {Panel3, "Panel3"}, {eCode, "eCode"}, {SpeedButton1, "SpeedButton1"}, {lb1, "lb1"},
      {pShapes, "pShapes"}, {Panel2, "Panel2"}, {Panel8, "Panel8"}, {Panel9, "Panel9"},
      {sb41, "sb41"}, {sb40, "sb40"}, {sb42, "sb42"}, {bCallMenuContur, "bCallMenuContur"},
      {Memo2, "Memo2"}, {pmCode, "pmCode"}, {pmCont, "pmCont"},
  };
  // The object names repeat the member names, so a lookup by name finds the member's widget.
  for (const auto& [object, name] : named) object->setObjectName(name);
}

void TForm22::BuildRightPart() {
  Panel5 = new QWidget(this);
  auto* right = new QVBoxLayout(Panel5);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);

  pTop = new QWidget(Panel5);
  auto* top = new QGridLayout(pTop);
  top->setContentsMargins(4, 2, 2, 2);
  top->setVerticalSpacing(2);
  bStartP = new QPushButton(Text(texts::kNew), pTop);
  bOpen = new QPushButton(Text(texts::kOpen), pTop);
  bSave = new QPushButton(Text(texts::kSave), pTop);
  ChRel = new QCheckBox(Text(texts::kRelative), pTop);
  // Brel shares ChRel's grid cell and stays hidden. The relative copy is made through SaveProgram,
  // which calls BrelClick when ChRel is checked.
  Brel = new QPushButton(Text(texts::kRelative), pTop);
  Brel->setVisible(false);
  auto* glub = new TClickLabel(Text(texts::kDepthLabel), pTop);
  glub->OnClick = [this] { lGlubClick(); };
  lGlub = glub;
  // The depth caption takes presses: lGlubClick runs on each.
  lGlub->setStyleSheet("color: maroon");
  // The coordinate grid of element entry: display only.
  sgCrd = new QTableWidget(5, 4, pTop);
  sgCrd->horizontalHeader()->setVisible(false);
  sgCrd->verticalHeader()->setVisible(false);
  sgCrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgCrd->setSelectionMode(QAbstractItemView::NoSelection);
  sgCrd->setFocusPolicy(Qt::NoFocus);
  sgCrd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgCrd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  constexpr int kGridWidths[] = {124, 56, 52, 52};
  // Rows of 16 px, or as high as the font needs to show its texts whole.
  const int rowPx = std::max(16, sgCrd->fontMetrics().height() + 2);
  sgCrd->verticalHeader()->setMinimumSectionSize(rowPx);
  // The four widths sum to 284 px; with 16 px rows the grid is 284 by 80 px plus twice its frame.
  for (int c = 0; c < 4; ++c) sgCrd->setColumnWidth(c, kGridWidths[c]);
  for (int r = 0; r < 5; ++r) {
    sgCrd->setRowHeight(r, rowPx);
    for (int c = 0; c < 4; ++c) {
      // Row 0 holds the column titles and column 0 the row captions; every other cell starts as
      // "0".
      const char* text = r == 0 ? texts::kGridTitles[c] : c == 0 ? texts::kGridRows[r] : "0";
      auto* item = new QTableWidgetItem(Text(text));
      // The title row, the first data row and the caption column take the button colour.
      if (r < 2 || c == 0) item->setBackground(palette().button());
      sgCrd->setItem(r, c, item);
    }
  }
  const int frame = 2 * sgCrd->frameWidth();
  sgCrd->setFixedSize(124 + 56 + 52 + 52 + frame, 5 * rowPx + frame);
  // The file buttons over the check box and the depth, beside the grid, so
  // the bar is no wider than the window at its first size. The depth label
  // takes the room it is given and wraps a long depth instead of widening
  // the window.
  top->addWidget(bStartP, 0, 0);
  top->addWidget(bOpen, 0, 1);
  top->addWidget(bSave, 0, 2);
  top->addWidget(ChRel, 1, 0, 1, 3);
  top->addWidget(Brel, 1, 0, 1, 3);
  top->addWidget(lGlub, 2, 0, 1, 4);
  lGlub->setWordWrap(true);
  lGlub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lGlub->setMinimumWidth(bSave->sizeHint().width());
  top->setColumnStretch(3, 1);
  // The grid spans the first three rows at the right, beside the buttons, while column 3's stretch
  // takes any slack width.
  top->addWidget(sgCrd, 0, 4, 3, 1, Qt::AlignRight | Qt::AlignTop);
  connect(bStartP, &QPushButton::clicked, this, &TForm22::bStartPClick);
  connect(bOpen, &QPushButton::clicked, this, &TForm22::bOpenClick);
  connect(bSave, &QPushButton::clicked, this, &TForm22::bSaveClick);
  connect(Brel, &QPushButton::clicked, this, &TForm22::BrelClick);

  // p1 shows the view image. Memo1, the destination buttons, the parameter panel, the float editor
  // and the stage labels are its children, laid over the picture.
  p1 = new cnc::TCanvasPanel(Panel5);
  p1->SetColor(Qt::black);
  Memo1 = new QPlainTextEdit(p1);
  // Memo1 holds the element's G-code and is never shown; ShowContourAndElement fills it from
  // doc_.Element.
  Memo1->setVisible(false);
  pGcode = new QWidget(p1);
  auto* dest = new QHBoxLayout(pGcode);
  bFile = new QPushButton(Text(texts::kToFile), pGcode);
  bCont = new QPushButton(Text(texts::kToContour), pGcode);
  bContFile1 = new QPushButton(Text(texts::kContourToFile), pGcode);
  bCont->setVisible(false);
  // bContFile1 follows the contour: DrawView shows it only while doc_.Contour has lines.
  bContFile1->setVisible(false);
  for (QWidget* w : {bFile, bCont, bContFile1}) dest->addWidget(w);
  connect(bFile, &QPushButton::clicked, this, &TForm22::bFileClick);
  connect(bCont, &QPushButton::clicked, this, &TForm22::bContClick);
  connect(bContFile1, &QPushButton::clicked, this, &TForm22::bContFile1Click);
  pGcode->setVisible(false);
  // p1 reports mouse and size events as signals. p1Resize must run on each resize so that
  // ViewHeight5 matches the panel.
  connect(p1, &cnc::TCanvasPanel::MouseDown, this, &TForm22::p1MouseDown);
  connect(p1, &cnc::TCanvasPanel::MouseMove, this, &TForm22::p1MouseMove);
  connect(p1, &cnc::TCanvasPanel::MouseUp, this, &TForm22::p1MouseUp);
  connect(p1, &cnc::TCanvasPanel::MouseWheel, this, &TForm22::p1MouseWheel);
  connect(p1, &cnc::TCanvasPanel::Resized, this, &TForm22::p1Resize);

  pState = new QWidget(Panel5);
  auto* state = new QHBoxLayout(pState);
  ComboBox1 = new QComboBox(pState);
  // ComboBox1 stays hidden and holds the current element kind. Edit2 shows the kind's name and
  // opens the kind menu when pressed.
  ComboBox1->setVisible(false);
  Edit1 = new QLineEdit(pState);
  sbMinus = ToolButton(texts::kMinus, pState);
  sbPlus = ToolButton(texts::kPlus, pState);
  auto* edit2 = new TClickLineEdit(Text(texts::kKindPrompt), pState);
  edit2->OnClick = [this] { Edit2Click(); };
  Edit2 = edit2;
  Edit2->setReadOnly(true);
  for (const char* name : texts::kKindNames) ComboBox1->addItem(Text(name));
  // Index -1 means no kind has been chosen yet, so Edit2 keeps the prompt.
  ComboBox1->setCurrentIndex(-1);
  connect(sbMinus, &QToolButton::clicked, this, &TForm22::sbMinusClick);
  connect(sbPlus, &QToolButton::clicked, this, &TForm22::sbPlusClick);
  sbQ3 = new QPushButton(Text(texts::kParameters), pState);
  // Wide enough for every text they show: each kind's name, the prompt,
  // each zoom step.
  QStringList kinds{Text(texts::kKindPrompt)};
  for (const char* name : texts::kKindNames) kinds << Text(name);
  FitLineEdit(Edit2, kinds);
  QStringList steps;
  // Every zoom index's step text is measured, so Edit1 fits each one.
  for (int32_t i = 0; i <= kZoomLast; ++i) {
    steps << Text(texts::kStepPrefix) + qtc::FormatGeneralQ(SnapStepMm(i)) + Text(texts::kStepSuffixStart);
  }
  FitLineEdit(Edit1, steps);
  state->setContentsMargins(4, 2, 4, 2);
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, Edit1, sbMinus, sbPlus, Edit2}) {
    state->addWidget(w);
  }
  state->addStretch(1);
  state->addWidget(sbQ3);
  connect(sbQ3, &QPushButton::clicked, this, &TForm22::sbQ3Click);

  right->addWidget(pTop);
  right->addWidget(p1, 1);
  right->addWidget(pState);

  const std::pair<QObject*, const char*> named[] = {
      {Panel5, "Panel5"}, {pTop, "pTop"}, {bStartP, "bStartP"}, {bOpen, "bOpen"},
      {bSave, "bSave"}, {ChRel, "ChRel"}, {Brel, "Brel"}, {lGlub, "lGlub"}, {sgCrd, "sgCrd"},
      {p1, "p1"}, {Memo1, "Memo1"}, {pGcode, "pGcode"}, {bFile, "bFile"}, {bCont, "bCont"},
      {bContFile1, "bContFile1"}, {pState, "pState"}, {ComboBox1, "ComboBox1"},
      {Edit1, "Edit1"}, {sbMinus, "sbMinus"}, {sbPlus, "sbPlus"}, {Edit2, "Edit2"},
      {sbQ3, "sbQ3"},
  };
  for (const auto& [object, name] : named) object->setObjectName(name);
}

// The shape panel: the list of shapes and the buttons that act on the
// selected one.
void TForm22::BuildShapePanel() {
  pShapes = new QWidget(pRight);
  pShapes->setObjectName("pShapes");
  auto* column = new QVBoxLayout(pShapes);
  column->setContentsMargins(0, 0, 0, 0);
  // Two rows, so the panel is no wider than the column.
  auto* buttons = new QGridLayout;
  buttons->setSpacing(2);
  // Each entry ties together a button member, its caption, tooltip, object name and click slot, so
  // one loop makes all eight buttons.
  struct B { QToolButton** button; const char* text; const char* hint; const char* name; void (TForm22::*slot)(); };
  // Rows run in reverse program order, so the up arrow moves a block later in the program and the
  // down arrow earlier.
  const B list[] = {
      {&sbUp, "\u2191", texts::kHintLater, "sbUp", &TForm22::sbUpClick},
      {&sbDown, "\u2193", texts::kHintEarlier, "sbDown", &TForm22::sbDownClick},
      {&sbDel, "X", texts::kHintDeleteShape, "sbDel", &TForm22::sbDelClick},
      {&sbDown1, texts::kG40, texts::kHintCentre, "sbDown1", &TForm22::sbDown1Click},
      {&sbDown2, texts::kG41, texts::kHintLeft, "sbDown2", &TForm22::sbDown2Click},
      {&sbDown3, texts::kG42, texts::kHintRight, "sbDown3", &TForm22::sbDown3Click},
      {&sbRefresh, "R", texts::kHintRefresh, "sbRefresh", &TForm22::sbRefreshClick},
      {&sbHide, "-", texts::kHintHide, "sbHide", &TForm22::sbHideClick},
  };
  int at = 0;
  for (const B& b : list) {
    *b.button = ToolButton(b.text, pShapes);
    (*b.button)->setToolTip(Text(b.hint));
    (*b.button)->setObjectName(b.name);
    FitButton(*b.button, 0);
    connect(*b.button, &QToolButton::clicked, this, b.slot);
    // Four buttons per row: entries 0..3 fill row 0 and entries 4..7 fill row 1.
    buttons->addWidget(*b.button, at / 4, at % 4);
    ++at;
  }
  lbShapes = new QListWidget(pShapes);
  lbShapes->setObjectName("lbShapes");
  lbShapes->setUniformItemSizes(true);
  connect(lbShapes, &QListWidget::itemClicked, this, &TForm22::lbShapesClick);
  column->addLayout(buttons);
  column->addWidget(lbShapes);
  // Hidden until ShowShapeMode; ShowChanges rebuilds the rows only while the panel is shown.
  pShapes->setVisible(false);
}

// The parameter panel lies over the left of the drawing panel: OK on top,
// a caption and an edit per parameter, the heights under their group
// caption, the tool change at the bottom.
void TForm22::BuildParameterPanel() {
  // pLeft floats over p1's top-left corner instead of taking part in a layout, so showing it never
  // moves the drawing.
  pLeft = new QWidget(p1);
  pLeft->setObjectName("pLeft");
  pLeft->setAutoFillBackground(true);
  pLeft->setGeometry(QRect(QPoint(0, 0), kParameterPanelSize));
  auto* grid = new QGridLayout(pLeft);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setVerticalSpacing(2);
  bParOK = new QPushButton(Text(texts::kOK), pLeft);
  bParOK->setObjectName("bParOK");
  connect(bParOK, &QPushButton::clicked, this, &TForm22::bParOKClick);
  grid->addWidget(bParOK, 0, 0, 1, 2);
  Label110 = new QLabel(Text(texts::kHeights), pLeft);
  Label110->setObjectName("Label110");
  Label110->setAlignment(Qt::AlignCenter);
  const TParamTexts initial = InitialParamTexts();
  // Rows of the panel: feeds and speed, then the five heights, then the range.
  const int order[] = {kDiameter, kRpm, kHorizontalFeed, kVerticalFeed, -1, kStartHeight,
                       kCutDepth, kDepthPerPass, kRapidLift, kSlowLift, kCoordRange};
  int row = 1;
  for (int n : order) {
    if (n < 0) {
      grid->addWidget(Label110, row++, 0, 1, 2);
      continue;
    }
    auto* label = new TClickLabel(Text(texts::kParamCaptions[n]), pLeft);
    // Parameter ids are 1-based from here on; LabelClick and ParamId take n + 1.
    label->OnClick = [this, n] { LabelClick(n + 1); };
    Labels[n] = label;
    Labels[n]->setObjectName(QString("Label%1").arg(n + 1));
    QWidget* field = nullptr;
    // The coordinate range gets a plain line edit, and every other parameter gets a calculator
    // edit whose own line edit goes into Edits. Edits thus has a field for each parameter, while
    // CalcEdits leaves the range out.
    if (n == kCoordRange) {
      Edits[n] = new QLineEdit(QString::fromStdString(initial[n]), pLeft);
      field = Edits[n];
    } else {
      CalcEdits[n] = new qtc::TCalcEdit(QString::fromStdString(initial[n]), pLeft);
      CalcEdits[n]->SetTitle(Text(texts::kParamNames[n]));
      CalcEdits[n]->setObjectName(QString("c%1").arg(n + 1));
      Edits[n] = CalcEdits[n]->Edit();
      field = CalcEdits[n];
    }
    Edits[n]->setObjectName(QString("e%1").arg(n + 1));
    grid->addWidget(Labels[n], row, 0);
    grid->addWidget(field, row, 1);
    ++row;
  }
  // The coordinate range is set only through the float editor.
  Edits[kCoordRange]->setVisible(false);
  bToolFile = new QPushButton(Text(texts::kToolChange), pLeft);
  bToolFile->setObjectName("bToolFile");
  connect(bToolFile, &QPushButton::clicked, this, &TForm22::bToolFileClick);
  grid->addWidget(bToolFile, row, 0, 1, 2);
  // The stretch under the last row keeps the rows packed at the top when the panel is taller than
  // they need.
  grid->setRowStretch(row + 1, 1);
  // p1 is never lower than the panel's rows, so p1Resize's shrinking stops where the rows still
  // fit.
  p1->setMinimumHeight(grid->minimumSize().height());
  pLeft->setVisible(false);
  // Runs after the panel, whose fixed width sets where the float editor goes.
  BuildFloatEditor();
}

// The float editor, right of the parameter panel: the parameter's name, the
// sign box, the text field with its OK, and the coarse and fine track bars.
void TForm22::BuildFloatEditor() {
  pFloat = new QWidget(p1);
  pFloat->setObjectName("pFloat");
  pFloat->setAutoFillBackground(true);
  pFloat->setGeometry(QRect(QPoint(kParameterPanelSize.width(), 0), kFloatEditorSize));
  auto* grid = new QGridLayout(pFloat);
  lParam = new QLabel(pFloat);
  lParam->setAlignment(Qt::AlignCenter);
  lParam->setStyleSheet("color: maroon");
  chMinus = new QCheckBox(Text(texts::kSignMinus), pFloat);
  Label44 = new QLabel(Text(texts::kEnterParameter), pFloat);
  eParam = new QLineEdit(pFloat);
  bOK = new QPushButton(Text(texts::kOK), pFloat);
  // The coarse bar has positions 0..20 and starts at 3; LabelClick sets its maximum per parameter.
  // The fine bar runs 0..100 in page steps of 10.
  tbFloatHi = new QSlider(Qt::Horizontal, pFloat);
  tbFloatHi->setTickPosition(QSlider::TicksBothSides);
  tbFloatHi->setPageStep(1);
  tbFloatHi->setRange(0, 20);
  tbFloatHi->setValue(3);
  tbFloatLo = new QSlider(Qt::Horizontal, pFloat);
  tbFloatLo->setPageStep(10);
  tbFloatLo->setRange(0, 100);
  tbFloatLo->setValue(0);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(1);
  grid->addWidget(lParam, 0, 0, 1, 2);
  grid->addWidget(chMinus, 1, 0);
  grid->addWidget(Label44, 2, 0);
  grid->addWidget(eParam, 3, 0);
  grid->addWidget(bOK, 3, 1);
  grid->addWidget(tbFloatHi, 4, 0, 1, 2);
  grid->addWidget(tbFloatLo, 5, 0, 1, 2);
  // Either bar recomposes the value when it moves; the sign box has its own slot.
  connect(tbFloatHi, &QSlider::valueChanged, this, &TForm22::tbFloatHiChange);
  connect(tbFloatLo, &QSlider::valueChanged, this, &TForm22::tbFloatHiChange);
  connect(chMinus, &QCheckBox::toggled, this, &TForm22::chMinusChange);
  connect(bOK, &QPushButton::clicked, this, &TForm22::bOKClick);
  const std::pair<QObject*, const char*> named[] = {
      {lParam, "lParam"}, {chMinus, "chMinus"}, {Label44, "Label44"}, {eParam, "eParam"},
      {bOK, "bOK"}, {tbFloatHi, "tbFloatHi"}, {tbFloatLo, "tbFloatLo"},
  };
  for (const auto& [object, name] : named) object->setObjectName(name);
  pFloat->setVisible(false);
}

// Every position change composes the value at once, so the order of the
// steps shows in the result: the scale of the heights is set before their
// value is read, and the rpm and range editor shows before it.
void TForm22::LabelClick(int32_t n) {
  const TFloatScale scale = FloatScaleOf(n);
  // Ids 5, 6, 7, 8 and 10 take their scale before the text is parsed. A height whose text is no
  // number still gets its bar range, while other parameters keep the previous scale in that case.
  const bool height = n == 5 || n == 6 || n == 7 || n == 8 || n == 10;
  auto applyScale = [&] {
    floatScale_ = scale;
    tbFloatHi->setMaximum(scale.HiMax);
  };
  // With ShowFirst the editor appears before the bars move; otherwise it appears only once they
  // are set.
  if (scale.ShowFirst) pFloat->setVisible(true);
  // Edits is 0-based while n is 1-based.
  const QString text = Edits[n - 1]->text();
  eParam->setText(text);
  ParamId = n;
  lParam->setText(Text(texts::kParamNames[n - 1]));
  if (height) applyScale();
  const auto value = qtc::ParseFloat(text);
  if (!value) return;  // not a number: the editor keeps what it had
  ParamValue = *value;
  if (!height) applyScale();
  const TFloatPositions at = FloatPositionsOf(n, ParamValue);
  // Each setValue fires tbFloatHiChange, so eParam ends with the value the two positions compose
  // under the new scale, replacing the text copied above.
  tbFloatHi->setValue(at.Hi);
  tbFloatLo->setValue(at.Lo);
  if (!scale.ShowFirst) pFloat->setVisible(true);
  // Kept above the parameter panel, which it borders.
  pFloat->raise();
}

void TForm22::tbFloatHiChange() {
  // The value comes only from the bar positions, the current scale and the sign box, so any bar
  // move overwrites a typed eParam text.
  const double value =
      ComposeFloat(tbFloatHi->value(), tbFloatLo->value(), floatScale_, chMinus->isChecked());
  eParam->setText(qtc::FormatGeneralQ(value));
}

void TForm22::bOKClick() {
  // A text that does not parse is refused, and the parameter field keeps its old text.
  if (!qtc::ParseFloat(eParam->text())) {
    qtc::ShowMessage(this, Text(texts::kMsgBadParameter), qtc::TMsgKind::Warning);
    return;
  }
  // Only the field changes here; doc_.Params follow once bParOKClick reads the fields.
  if (ParamId >= 1 && ParamId <= kParamCount) Edits[ParamId - 1]->setText(eParam->text());
}

void TForm22::FormCreate(const QString& programDir) {
  // Sets every view setting kept globally: the profile, the height hook, the view rectangle, the
  // pan and the scale.
  cnc::CoreProfile = cnc::cpCamEditor;
  cnc::Hooks.PreviewPanelHeight = [this] { return p1->height(); };
  cnc::ResetCamView();
  cnc::ViewRect = cnc::TRect{0, 0, kViewBitmapPx, kViewBitmapPx};
  const double scale = kZoomTable[kStartZoomIndex];
  ZoomIndex = kStartZoomIndex;
  // Runs before the first drawing, so ViewHeight5 matches the panel.
  p1Resize();
  Edit1->setText(Text(texts::kStepPrefix) + qtc::FormatGeneralQ(SnapStepMm(ZoomIndex)) +
                 Text(texts::kStepSuffixStart));
  // A pan of (-50, -50) px at 5 px per mm puts the world origin 10 mm in from the panel's left and
  // bottom edges.
  cnc::ViewPan = cnc::MakePosI(kStartPanPx, kStartPanPx, 0);
  cnc::ViewScale = cnc::MakePos(scale, scale, 0);
  RedrawView();

  // The document counts as saved from the start, so a window closed before any change asks
  // nothing.
  savedProgramRevision_ = doc_.ProgramRevision;
  // Both folders end in "/" because file names are appended to them as text.
  gcodeDir_ = QDir(programDir).filePath(texts::kGcodeFolder) + "/";
  ustDir_ = QDir(programDir).filePath(texts::kUstFolder) + "/";
  LoadCamParams();
  // The window opens with the parameter panel shown; the wheel and mouse entry are ignored while
  // it is.
  pLeft->setVisible(true);
  pLeft->raise();
}

// The parameter texts survive to the next run; a failed write is reported
// while the window can still show it.
void TForm22::FormDestroy() {
  if (destroyed_) return;
  // Set before the write, so a close followed by the destructor writes only once.
  destroyed_ = true;
  std::string error;
  // cam.par keeps the fields' raw texts rather than the computed numbers, so the next run shows
  // what was typed.
  if (!WriteCamParFile(ustDir_.toStdString(), RawParamTexts(), &error)) {
    const QString file = QDir::toNativeSeparators(ustDir_ + texts::kCamParFile);
    qtc::ShowMessage(this, Text(texts::kMsgCannotSave).arg(file, QString::fromStdString(error)),
                     qtc::TMsgKind::Critical);
  }
}

// The panel has its laid-out height only once the window is first shown; the
// view is flipped against that height, so it is drawn again then.
void TForm22::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  RedrawView();
}

void TForm22::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open on Cancel or a failed save.
  if (!ConfirmDiscard()) {
    event->ignore();
    return;
  }
  FormDestroy();
  event->accept();
}

TParamTexts TForm22::ParamTexts() const {
  TParamTexts texts;
  for (int i = 0; i < kParamCount; ++i) {
    // A calculator edit gives its computed number's text, and a field without a calculator gives
    // its text as is. The document reads these, while cam.par keeps the raw texts.
    texts[i] = (CalcEdits[i] ? CalcEdits[i]->NumberText() : Edits[i]->text()).toStdString();
  }
  return texts;
}

TParamTexts TForm22::RawParamTexts() const {
  TParamTexts texts;
  for (int i = 0; i < kParamCount; ++i) texts[i] = Edits[i]->text().toStdString();
  return texts;
}

// A missing or short file leaves the texts it did not reach as they are,
// and the parameters unread.
void TForm22::LoadCamParams() {
  const auto lines = ReadCamParFile((ustDir_ + texts::kCamParFile).toStdString());
  if (!lines) return;
  // Lines beyond the parameter count are ignored; each line read replaces its field's text.
  for (size_t i = 0; i < lines->size() && i < kParamCount; ++i) {
    Edits[i]->setText(QString::fromStdString((*lines)[i]));
  }
  // A short file fills some fields but leaves doc_.Params as they were.
  if (lines->size() < kParamCount) return;
  ReadCamParamsFromEdits();
}

void TForm22::ReadCamParamsFromEdits() { doc_.Params = ReadCamParams(ParamTexts()); }

void TForm22::ShowContourAndElement() {
  // setPlainText fires textChanged. The flag stops Memo2Change and Memo1Change from writing the
  // same text back and touching the document again.
  syncingMemos_ = true;
  Memo2->setPlainText(JoinLines(doc_.Contour));
  Memo1->setPlainText(JoinLines(doc_.Element));
  syncingMemos_ = false;
}

int32_t TForm22::SelectedLine() const {
  // -1 when no row is current.
  const QModelIndex current = lb1->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TForm22::SelectLine(int32_t index) {
  // An index outside the list leaves the current row alone.
  if (index < 0 || index >= model_->rowCount()) return;
  lb1->setCurrentIndex(model_->index(index));
}

// The one place where a change of the document becomes refreshes (with
// ShowChanges, its part without the redraw). Every change redraws, so the
// view and the derived state never lag the texts.
void TForm22::Apply(const TChanges& changes) {
  ShowChanges(changes);
  if (changes.Any()) RedrawView();
}

void TForm22::ShowChanges(const TChanges& changes) {
  const uint32_t what = changes.What;
  // A reset rebuilds the whole list. Otherwise only the changed line is repainted and appended
  // lines are announced.
  if (what & kProgramReset) {
    model_->Reset();
  } else {
    if (what & kLineChanged) model_->dataChanged(model_->index(changes.Line), model_->index(changes.Line));
    if (what & kLinesAppended) model_->Appended();
  }
  if (what & (kContourChanged | kElementChanged)) ShowContourAndElement();
  // The shape table holds line numbers: any change of the program moves them.
  if ((what & (kProgramChanges | kShapesChanged)) && !pShapes->isHidden()) RebuildShapeRows();
}

void TForm22::RedrawView() { DrawView(false); }

void TForm22::DrawView(bool panOnly) {
  {
    // The clearing painter closes before DrawGrid paints the image, since a paint device takes one
    // active painter at a time.
    cnc::QPainterCanvas canvas(viewBitmap_);
    cnc::ClearCanvas(canvas);
  }
  DrawGrid(viewBitmap_);
  cnc::QPainterCanvas canvas(viewBitmap_);
  // A pan with nothing else changed replays the recorded operations, shifted by the pan's change.
  // The shift is negated in Y because screen Y grows downward while world Y grows upward. Example:
  // pan X going from -50 to -45 shifts the picture by -5 px.
  if (panOnly && SameAsDrawn()) {
    ReplayShifted(drawn_.Ops, canvas, drawn_.Pan.X - cnc::ViewPan.X, cnc::ViewPan.Y - drawn_.Pan.Y);
    // Every redraw leaves the element's start where the texts end.
    KeepDerived(doc_, doc_.Derived);
  } else {
    // A full drawing records its operations for later replay and stamps everything SameAsDrawn
    // compares.
    drawn_.Ops.clear();
    TRecordingCanvas recorder(canvas, drawn_.Ops);
    // RedrawDocument interprets the document and returns the derived state, which KeepDerived
    // stores for this revision.
    KeepDerived(doc_, RedrawDocument(doc_, recorder));
    drawn_.Valid = true;
    drawn_.Revision = doc_.Revision;
    drawn_.CutDepth = doc_.Params.CutDepth;
    drawn_.StartHeight = doc_.Params.StartHeight;
    drawn_.CutterDiameter = doc_.Params.CutterDiameter;
    drawn_.Scale = cnc::ViewScale.X;
    drawn_.Height = p1->height();
    drawn_.Pan = cnc::ViewPan;
  }
  // The coordinate grid is refreshed with each drawing, in the general number format.
  ShowCoordGrid();
  p1->CopyFrom(viewBitmap_, cnc::ViewRect);
  bContFile1->setVisible(!doc_.Contour.empty());
}

// A pan step may replay the last drawing when it drew the texts at the
// revision they are at now, with the same drawing parameters.
bool TForm22::SameAsDrawn() const {
  // Beyond the drawn revision, a replay also needs derived state at that revision, a uniform and
  // unchanged scale, the same panel height and the editor profile. Any difference forces a full
  // drawing.
  return drawn_.Valid && drawn_.Revision == doc_.Revision && doc_.DerivedRevision == doc_.Revision &&
         drawn_.Scale == cnc::ViewScale.X && cnc::ViewScale.Y == cnc::ViewScale.X &&
         drawn_.Height == p1->height() && drawn_.CutDepth == doc_.Params.CutDepth &&
         drawn_.StartHeight == doc_.Params.StartHeight &&
         drawn_.CutterDiameter == doc_.Params.CutterDiameter && cnc::CoreProfile == cnc::cpCamEditor;
}

// A full redraw keeps the derived state at the revision it drew, so a
// drawing of the current revision also means current derived state.
void TForm22::RedrawIfStale() {
  // Also redraws when drawn_ is not yet valid, that is, before the first full drawing.
  if (!drawn_.Valid || drawn_.Revision != doc_.Revision) RedrawView();
}

// Picks up, once a second, changes that only touched the document.
void TForm22::Timer1Timer() { RedrawIfStale(); }

void TForm22::Memo2Change() {
  if (syncingMemos_) return;
  doc_.Contour = LinesOf(Memo2);
  Touch(doc_, kContourChanged);  // redrawn on the next timer tick
}

void TForm22::Memo1Change() {
  if (syncingMemos_) return;
  // Same guard and deferred redraw as Memo2Change.
  doc_.Element = LinesOf(Memo1);
  Touch(doc_, kElementChanged);
}

// A program's owner decides whether it may be dropped: the question comes
// only when the program changed since it was opened, saved or begun.
bool TForm22::ConfirmDiscard() {
  if (!Modified()) return true;
  // A Save that is cancelled or fails returns false, so the program stays. Discard drops it.
  // Anything else, Escape and the close box included, keeps it.
  switch (AskSaveChanges(this)) {
    case QMessageBox::Save: return SaveProgram();
    case QMessageBox::Discard: return true;
    default: return false;
  }
}

void TForm22::bStartPClick() {
  if (!ConfirmDiscard()) return;
  // The new program's header is built from the parameter texts and the current time stamp.
  const TChanges changes = StartProgram(doc_, ParamTexts(), qtc::NowStamp());
  savedProgramRevision_ = doc_.ProgramRevision;  // a fresh header is nothing to lose
  // A new program starts with centre compensation, and the parameter panel closes.
  sb40->setChecked(true);
  pLeft->setVisible(false);
  Apply(changes);
}

void TForm22::bToolFileClick() {
  // Drawn first so the derived state is current when the tool change is appended.
  RedrawIfStale();
  Apply(AppendToolChange(doc_, ParamTexts()));
  pLeft->setVisible(false);
}

void TForm22::bOpenClick() {
  // The question comes before the file dialog, so Cancel or a failed save leaves the current
  // program untouched.
  if (!ConfirmDiscard()) return;
  const QString name = AskOpenName(this, gcodeDir_);
  if (name.isEmpty()) return;
  // The name goes through the local 8-bit file-name encoding for the byte-level reader.
  const auto text = cnc::ReadWholeFile(QFile::encodeName(name).toStdString());
  if (!text) {
    qtc::ShowMessage(this, Text(texts::kMsgCannotOpen).arg(QDir::toNativeSeparators(name)),
                     qtc::TMsgKind::Warning);
    return;
  }
  const TChanges changes = ReplaceProgram(doc_, ProgramFromFileText(*text));
  // Set after the replacement, so the program just opened counts as saved.
  savedProgramRevision_ = doc_.ProgramRevision;
  // F is modal in the controller: the next block writes its feed afresh.
  doc_.LastFeed = 0;
  setWindowTitle(Text(texts::kCaptionFilePrefix) + name);
  Apply(changes);
  // Runs after Apply, so the list already shows the lines the message names.
  ReportRefusedLines();
}

void TForm22::ReportRefusedLines() {
  // With 25 such lines the message lists the first 20 and names 5 more.
  const std::vector<int32_t> lines = ExponentNumberLines(doc_.Program);
  if (lines.empty()) return;
  // A long list would not fit a message box: the first lines and a count.
  constexpr size_t kShownLines = 20;
  QStringList numbers;
  for (size_t i = 0; i < lines.size() && i < kShownLines; ++i) numbers << QString::number(lines[i]);
  QString list = numbers.join(", ");
  if (lines.size() > kShownLines) list += Text(texts::kMsgMoreLines).arg(lines.size() - kShownLines);
  qtc::ShowMessage(this, Text(texts::kMsgExponentLines).arg(list), qtc::TMsgKind::Warning);
}

// The trailer goes into the file only; the relative copy follows a save the
// operator confirmed, under that save's name.
void TForm22::bSaveClick() { SaveProgram(); }

bool TForm22::SaveProgram() {
  // A cancelled dialog gives an empty name: nothing is written and the result is false.
  const QString name = AskSaveName(this, gcodeDir_);
  bool saved = false;
  if (!name.isEmpty()) {
    // SaveFileAtomically returns an error text on failure, which is shown with the file's native
    // path.
    const QByteArray bytes = QByteArray::fromStdString(ProgramFileText(doc_.Program));
    if (const auto error = qtc::SaveFileAtomically(name, bytes)) {
      qtc::ShowMessage(this, Text(texts::kMsgCannotSave).arg(QDir::toNativeSeparators(name), *error),
                       qtc::TMsgKind::Critical);
    } else {
      saved = true;
      // Only a confirmed save sets the name and the saved revision, so a failed save leaves the
      // program counted as changed.
      savedName_ = name;
      savedProgramRevision_ = doc_.ProgramRevision;
      setWindowTitle(Text(texts::kCaptionFilePrefix) + name);
    }
  }
  // Redraws whether or not anything was saved.
  RedrawView();
  // The relative copy follows only a successful save with the box checked.
  if (saved && ChRel->isChecked()) BrelClick();
  return saved;
}

void TForm22::BrelClick() {
  if (savedName_.isEmpty()) return;  // no confirmed save yet
  // Written beside the saved file, under its name plus the relative suffix. A failure is reported
  // but leaves the main save as it is.
  const QString name = savedName_ + texts::kRelativeSuffix;
  const QByteArray bytes = QByteArray::fromStdString(RelativeCopyText(doc_.Program));
  if (const auto error = qtc::SaveFileAtomically(name, bytes)) {
    qtc::ShowMessage(this, Text(texts::kMsgCannotSave).arg(QDir::toNativeSeparators(name), *error),
                     qtc::TMsgKind::Critical);
  }
}

// A click on the row that is already current changes nothing the selection model reports, so the
// click loads the line too.
void TForm22::lb1Click() { lb1CurrentChanged(); }

void TForm22::lb1CurrentChanged() {
  const int32_t i = SelectedLine();
  // A row outside the program leaves eCode as it is.
  if (i < 0 || static_cast<size_t>(i) >= doc_.Program.size()) return;
  eCode->setText(QString::fromStdString(doc_.Program[static_cast<size_t>(i)]));
}

// SelectedLine may be -1; ReplaceLine's TChanges say whether anything changed, and Apply refreshes
// only then.
void TForm22::eCodeEditingDone() { Apply(ReplaceLine(doc_, SelectedLine(), LineOf(eCode->text()))); }

void TForm22::SpeedButton1Click() {
  // No line menu for the first row or when no row is current.
  if (SelectedLine() > 0) RunPopup(pmCode);
}

void TForm22::mApplyClick() {
  const int32_t i = SelectedLine();
  // Reloads eCode from the program, dropping what was typed.
  if (i > 0 && static_cast<size_t>(i) < doc_.Program.size()) {
    eCode->setText(QString::fromStdString(doc_.Program[static_cast<size_t>(i)]));
  }
}

void TForm22::mInsertClick() {
  const int32_t i = SelectedLine();
  // The new line goes after row i, and row i stays current.
  Apply(InsertLineAfter(doc_, i, LineOf(eCode->text())));
  SelectLine(i);
}

void TForm22::mDeleteClick() {
  const int32_t i = SelectedLine();
  const TChanges changes = DeleteLine(doc_, i);
  Apply(changes);
  // The same index stays current, or the new last row when the deleted line was last. Example:
  // deleting row 9 of 10 lines leaves 9 lines, so row 8 is selected.
  if (changes) SelectLine(std::min<int32_t>(i, static_cast<int32_t>(doc_.Program.size()) - 1));
}

void TForm22::bParOKClick() {
  // Reads the fields into doc_.Params and shows the cut depth in the depth label.
  ReadCamParamsFromEdits();
  lGlub->setText(Text(texts::kDepthPrefix) + qtc::FormatGeneralQ(doc_.Params.CutDepth) +
                 Text(texts::kDepthSuffix));
  pLeft->setVisible(false);
  pFloat->setVisible(false);
  // With no program yet, OK also begins one.
  if (doc_.Program.empty()) bStartPClick();
}

void TForm22::sbQ3Click() {
  // Toggles the parameter panel.
  pLeft->setVisible(pLeft->isHidden());
  pLeft->raise();
}

bool TForm22::Refused(const std::optional<std::string>& message) {
  // With no message the action went ahead. Otherwise the message shows as a warning and the caller
  // stops before applying anything.
  if (!message) return false;
  qtc::ShowMessage(this, QString::fromStdString(*message), qtc::TMsgKind::Warning);
  return true;
}

void TForm22::bContFile1Click() {
  const TEdit edit = ContourToProgram(doc_);
  if (Refused(edit.Refused)) return;
  Apply(edit.Changed);
  // The contour's lines end the program, so the program's last line becomes current.
  if (edit.Changed) SelectLine(static_cast<int32_t>(doc_.Program.size()) - 1);
}

void TForm22::bContClick() {
  const int32_t kind = doc_.ElementKind;
  const TChanges changes = ElementToContour(doc_);
  // ElementToContour may change the kind; SetElementKind then brings the combo box, Edit2 and the
  // stage labels in line.
  if (doc_.ElementKind != kind) SetElementKind(doc_.ElementKind);
  Apply(changes);
}

void TForm22::bFileClick() {
  const TEdit edit = ElementToProgram(doc_, ParamTexts());
  if (Refused(edit.Refused)) return;
  Apply(edit.Changed);
}

void TForm22::contZamknClick() { Apply(CloseContour(doc_)); }

void TForm22::contEraseClick() {
  // Only an erase that removes something touches the document, so erasing nothing bumps no
  // revision.
  const bool had = !doc_.Contour.empty() || !doc_.Element.empty();
  doc_.Contour.clear();
  doc_.Element.clear();
  if (had) Apply(Touch(doc_, kContourChanged | kElementChanged));
}

void TForm22::bCallMenuConturClick() {
  // With no contour, the button enters shape mode instead of opening the contour menu.
  if (doc_.Contour.empty()) {
    ShowShapeMode();
  } else {
    RunPopup(pmCont);
  }
}

void TForm22::CompensationClick(int32_t code) {
  const TChanges changes = SetCompensation(doc_, code);
  Apply(changes);
  // Apply redraws only on a change, so the view is redrawn here in the other case.
  if (!changes) RedrawView();
}

void TForm22::ShowShapeMode() {
  // Only a program whose first line the shape list recognises enters shape mode.
  if (!IsEditorProgram(doc_)) return;
  // The compensation buttons and the contour menu button give way to the shape panel until
  // sbHideClick.
  Panel9->setVisible(false);
  bCallMenuContur->setVisible(false);
  RebuildShapeRows();
  pShapes->setVisible(true);
  // doc_.ElementKind becomes kRapid, so a left click with a shape loaded brings up the tool menu.
  doc_.ElementKind = kRapid;
}

void TForm22::RebuildShapeRows() {
  // RebuildShapeList also refreshes the document's header lines and shape count; row 0 is the
  // program's last block.
  const std::vector<std::string> rows = RebuildShapeList(doc_);
  QStringList items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const std::string& row : rows) items << QString::fromStdString(row);
  // Clearing drops the current row, so the move, compensation and recut handlers select their row
  // again after a rebuild.
  lbShapes->clear();
  lbShapes->addItems(items);
}

// -1 when no row is current.
int32_t TForm22::SelectedShape() const { return lbShapes->currentRow(); }

void TForm22::SelectShape(int32_t row) {
  // Rows out of range are ignored.
  if (row >= 0 && row < lbShapes->count()) lbShapes->setCurrentRow(row);
}

void TForm22::lbShapesClick() {
  const int32_t k = SelectedShape();
  // The shape's block goes into the contour and its extract into the element; with no current row,
  // ShapeLines gives nothing.
  doc_.Contour = ShapeLines(doc_, k);
  doc_.Element = ExtractShapeContour(doc_, k);
  // The handlers that change a shape call ShowChanges first, so this Apply is their only redraw.
  Apply(Touch(doc_, kContourChanged | kElementChanged));
}

void TForm22::sbUpClick() {
  const int32_t i = SelectedShape();
  // Row 0 is the open block and row 1 comes right before it, so neither moves later.
  if (i <= 1) return;
  ShowChanges(MoveShapeLater(doc_, i));
  // The block is now one row nearer the top, and the selection follows it.
  SelectShape(i - 1);
  lbShapesClick();
}

void TForm22::sbDownClick() {
  const int32_t i = SelectedShape();
  ShowChanges(MoveShapeEarlier(doc_, i));
  // MoveShapeEarlier moves only rows 1 to the one before last, and the selection follows to i + 1.
  // With no row current it goes to row 0; otherwise it stays.
  const bool moves = i > 0 && i < lbShapes->count() - 1;
  SelectShape(i < 0 ? 0 : moves ? i + 1 : i);
  lbShapesClick();
}

void TForm22::sbDelClick() {
  TChanges changes = DeleteShape(doc_, SelectedShape());
  // The deleted block may be the one shown, so the contour and the element are emptied either way.
  doc_.Contour.clear();
  doc_.Element.clear();
  // The flags are merged with the delete's, so one Apply refreshes everything and redraws once.
  changes |= Touch(doc_, kContourChanged | kElementChanged | kShapesChanged);
  Apply(changes);
}

void TForm22::ShapeCompensationClick(int32_t code) {
  const int32_t i = SelectedShape();
  // Needs a current row; SetShapeCompensation records the change itself.
  if (i < 0) return;
  ShowChanges(SetShapeCompensation(doc_, i, code));
  SelectShape(i);
  lbShapesClick();
}

void TForm22::sbRefreshClick() {
  const int32_t k = SelectedShape();
  // Recutting needs a current row and the extract lbShapesClick loaded into the element.
  if (doc_.Element.empty() || k < 0) return;
  // RecutShape leaves the open block and a tool-change block alone, and refuses when the passes
  // cannot be written.
  const TEdit edit = RecutShape(doc_, k, doc_.Element);
  if (Refused(edit.Refused)) return;
  ShowChanges(edit.Changed);
  SelectShape(k);
  lbShapesClick();
}

void TForm22::sbHideClick() {
  // Undoes ShowShapeMode: the contour controls return, the panel hides and the loaded shape is
  // cleared.
  bCallMenuContur->setVisible(true);
  Panel9->setVisible(true);
  pShapes->setVisible(false);
  doc_.Contour.clear();
  doc_.Element.clear();
  Apply(Touch(doc_, kContourChanged | kElementChanged));
}

// ---- The view: zoom, pan, resize -------------------------------------------

void TForm22::ZoomAboutPoint(double scale, int32_t px, int32_t py) {
  // yf counts up from the panel's bottom, as the view's Y does.
  const int32_t yf = p1->height() - 1 - py;
  // The point's world coordinate, (p + pan) / old scale, times the new scale gives the pixel the
  // point must keep; the new pan is the difference. Example: pan X -50, scale 5, px 100 gives 10
  // mm, which is 100 px at scale 10, so pan X becomes 0.
  int32_t panX = cnc::Round((px + cnc::ViewPan.X) / cnc::ViewScale.X * scale) - px;
  int32_t panY = cnc::Round((yf + cnc::ViewPan.Y) / cnc::ViewScale.Y * scale) - yf;
  cnc::ViewScale = cnc::MakePos(scale, scale, 0);
  // SnapToGrid adjusts the new pan before it is stored.
  SnapToGrid(panX, panY);
  cnc::ViewPan.X = panX;
  cnc::ViewPan.Y = panY;
  RedrawView();
}

void TForm22::ShowStepText() {
  Edit1->setText(Text(texts::kStepPrefix) + qtc::FormatGeneralQ(SnapStepMm(ZoomIndex)) +
                 Text(texts::kStepSuffix));
}

void TForm22::p1MouseWheel(int delta, int x, int y) {
  // The wheel does nothing while the parameter panel is open.
  if (!pLeft->isHidden()) return;
  SnapToGrid(x, y);
  // A negative delta moves to the next table index and a positive one to the previous, within
  // 0..kZoomLast.
  if (delta < 0 && ZoomIndex < kZoomLast) ++ZoomIndex;
  if (delta > 0 && ZoomIndex > 0) --ZoomIndex;
  ShowStepText();
  ZoomAboutPoint(kZoomTable[ZoomIndex], x, y);
}

void TForm22::sbMinusClick() {
  if (ZoomIndex > 0) --ZoomIndex;
  ShowStepText();
  // The buttons zoom about the world origin's screen point, so the origin stays put.
  const cnc::TPositionI o = cnc::WorldToScreen(cnc::MakePos(0, 0, 0));
  ZoomAboutPoint(kZoomTable[ZoomIndex], o.X, o.Y);
}

void TForm22::sbPlusClick() {
  if (ZoomIndex < kZoomLast) ++ZoomIndex;
  ShowStepText();
  const cnc::TPositionI o = cnc::WorldToScreen(cnc::MakePos(0, 0, 0));
  ZoomAboutPoint(kZoomTable[ZoomIndex], o.X, o.Y);
}

// The parameter panel keeps its size where the panel has room for it, and
// shrinks to the panel's height on a low screen (down to what its rows
// need, which is the panel's least height).
void TForm22::p1Resize() {
  // Rounded down to whole snap steps, so with the 5 px step a 603 px panel gives 600. WorldOf
  // measures Y from there.
  ViewHeight5 = (p1->height() / kSnapPx) * kSnapPx;
  pLeft->resize(kParameterPanelSize.width(), std::min(kParameterPanelSize.height(), p1->height()));
}

cnc::TPosition TForm22::WorldOf(int32_t x, int32_t y) const {
  // Inverts the pan and scale, with Y flipped about ViewHeight5. At pan (-50, -50), scale 5 and
  // ViewHeight5 600, pixel (100, 550) is world (10, 0).
  return cnc::MakePos((x + cnc::ViewPan.X) / cnc::ViewScale.X,
                      (ViewHeight5 - y + cnc::ViewPan.Y) / cnc::ViewScale.Y, 0);
}

// ---- Element entry ----------------------------------------------------------

void TForm22::BuildElementEntry() {
  pmTool = new QMenu(this);
  pmTool->setObjectName("pmTool");
  // The first items open the coordinate dialog, output the contour and close it. pmToolPopup shows
  // these items or the kinds, depending on whether a contour is open.
  MenuItem11 = pmTool->addAction(Text(texts::kMenuDialog));
  MenuItem10 = pmTool->addAction(Text(texts::kMenuContourOut));
  MenuItem9 = pmTool->addAction(Text(texts::kMenuCloseContour));
  connect(MenuItem11, &QAction::triggered, this, &TForm22::OpenCoordDialog);
  connect(MenuItem10, &QAction::triggered, this, &TForm22::bContFile1Click);
  connect(MenuItem9, &QAction::triggered, this, &TForm22::contZamknClick);
  // The menu's order: G0..G3, the two rectangles, the circle, the drill.
  for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7}) {
    KindItems[kind] = pmTool->addAction(Text(texts::kKindMenuItems[kind]));
    // Each item selects its kind through SetElementKind, so the combo box and stages follow.
    connect(KindItems[kind], &QAction::triggered, this, [this, kind] { SetElementKind(kind); });
  }
  pmKuda = new QMenu(this);
  pmKuda->setObjectName("pmKuda");
  // pmKuda asks where the placed element goes; pmKudaPopup hides the destination that does not
  // apply to the kind.
  mDial = pmKuda->addAction(Text(texts::kMenuDialog));
  mCancel = pmKuda->addAction(Text(texts::kMenuCancel));
  InFile = pmKuda->addAction(Text(texts::kMenuInFile));
  InCont = pmKuda->addAction(Text(texts::kMenuInContour));
  connect(mDial, &QAction::triggered, this, &TForm22::OpenCoordDialog);
  connect(mCancel, &QAction::triggered, this, &TForm22::mCancelClick);
  connect(InFile, &QAction::triggered, this, &TForm22::bFileClick);
  connect(InCont, &QAction::triggered, this, &TForm22::bContClick);

  struct Stage { QLabel** panel; const char* caption; const char* color; const char* name; };
  const Stage stages[] = {
      {&pEnd, texts::kStageArcEnd, "aqua", "pEnd"},
      {&pCenter, texts::kStageArcCentre, "yellow", "pCenter"},
      {&pCenter6, texts::kStageCircleCentre, "aqua", "pCenter6"},
      {&pRad, texts::kStageRadius, "yellow", "pRad"},
  };
  // All four labels sit at the same corner of p1, hidden. ComboBox1Change and p1MouseUp show them
  // as the entry stage.
  for (const Stage& st : stages) {
    *st.panel = new QLabel(Text(st.caption), p1);
    (*st.panel)->setObjectName(st.name);
    (*st.panel)->setStyleSheet(QString("background: %1; color: black; padding: 2px").arg(st.color));
    (*st.panel)->move(2, 2);
    (*st.panel)->adjustSize();
    (*st.panel)->setVisible(false);
  }
  // The coordinate dialog, which OpenCoordDialog runs modally.
  Form23 = new TForm23(this);
}

void TForm22::PopupTool() {
  // The items' visibility is set just before each popup, from the current contour and kind.
  pmToolPopup();
  RunPopup(pmTool);
}

void TForm22::PopupKuda() {
  pmKudaPopup();
  RunPopup(pmKuda);
}

void TForm22::SetElementKind(int32_t kind) {
  // Calling ComboBox1Change directly makes it run even when the index already equals kind.
  ComboBox1->setCurrentIndex(kind);
  ComboBox1Change();
}

// A kind change ends whatever the last kind was shaping: its arc preview
// never outlives it.
void TForm22::ComboBox1Change() {
  // The combo index is the kind, or -1 when none is set.
  doc_.ElementKind = ComboBox1->currentIndex();
  Edit2->setText(ComboBox1->currentText());
  pEnd->setVisible(false);
  pCenter->setVisible(false);
  pRad->setVisible(false);
  ArcPreview = cnc::TGCommand{};
  ArcCentreChosen = false;
  // Arcs begin at the end-point stage; every other kind drops the centre offset and shows the
  // zeroed row.
  if (doc_.ElementKind == kArcCw || doc_.ElementKind == kArcCcw) {
    pEnd->setVisible(true);
  } else {
    doc_.CamIJK = cnc::MakePos(0, 0, 0);
    ShowCoordRow(4, doc_.CamIJK);
  }
  // A circle begins at its centre stage.
  pCenter6->setVisible(doc_.ElementKind == kCircle);
}

void TForm22::HideStagePanels() {
  // Used when the coordinate dialog closes, so no stage is left pending.
  for (QLabel* panel : {pEnd, pCenter, pRad, pCenter6}) panel->setVisible(false);
}

void TForm22::ShowCoordGrid() {
  // Grid rows 1 to 4 hold start, target, relative move and centre offset in the general format.
  // ShowCoordRow writes one row with two decimals while the mouse moves.
  const cnc::TPosition rows[] = {doc_.CamStart, doc_.CamTarget, doc_.CamRelative, doc_.CamIJK};
  for (int r = 0; r < 4; ++r) {
    const double v[] = {rows[r].X, rows[r].Y, rows[r].Z};
    for (int c = 0; c < 3; ++c) sgCrd->item(r + 1, c + 1)->setText(qtc::FormatGeneralQ(v[c]));
  }
}

void TForm22::ShowCoordRow(int row, const cnc::TPosition& p) {
  const double v[] = {p.X, p.Y, p.Z};
  for (int c = 0; c < 3; ++c) sgCrd->item(row, c + 1)->setText(qtc::FormatFixedQ(v[c], 2));
}

void TForm22::WriteElement(int32_t kind, cnc::TPosition start, cnc::TPosition target,
                           cnc::TPosition ijk) {
  // ElementToGcode rewrites doc_.Element from the points and the compensation mode; the caller
  // redraws.
  ElementToGcode(kind, doc_.Element, start, target, ijk, doc_.CompMode);
  Touch(doc_, kElementChanged);
  ShowContourAndElement();
}

void TForm22::HalfChordCentre() {
  if (doc_.ElementKind != kArcCw && doc_.ElementKind != kArcCcw) return;
  // Puts the centre at the chord's midpoint, relative to the start: start (0, 0) and target (10,
  // 4) give IJK (5, 2), a half circle. Only arcs are touched.
  doc_.CamIJK.X = (doc_.CamTarget.X - doc_.CamStart.X) / 2;
  doc_.CamIJK.Y = (doc_.CamTarget.Y - doc_.CamStart.Y) / 2;
}

void TForm22::mCancelClick() {
  // Drops the element and returns to rapid moves.
  doc_.Element.clear();
  SetElementKind(kRapid);
  Apply(Touch(doc_, kElementChanged));
}

void TForm22::pmToolPopup() {
  const bool open = !doc_.Contour.empty();
  // With a contour open, only closing and output are offered and the listed kinds hide; kinds not
  // in the list stay.
  MenuItem9->setVisible(open);
  MenuItem10->setVisible(open);
  for (int32_t kind : {kRapid, kCircle, kDrillPoint, kRectangle, kRoundedRectangle}) {
    KindItems[kind]->setVisible(!open);
  }
}

void TForm22::pmKudaPopup() {
  // Rapid moves and drill points go only into the program; the other kinds go only into the
  // contour.
  const bool programOnly = doc_.ElementKind == kRapid || doc_.ElementKind == kDrillPoint;
  InCont->setVisible(!programOnly);
  InFile->setVisible(programOnly);
}

void TForm22::Edit2Click() { PopupTool(); }

void TForm22::Panel8Click() { RunPopup(pmCont); }

void TForm22::p1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  // Brings the view up to date before the press is used.
  RedrawIfStale();
  // A right press opens the tool menu except in the arc-centre and radius stages, even with the
  // parameter panel open.
  if (button == Qt::RightButton && pCenter->isHidden() && pRad->isHidden()) PopupTool();
  // With the parameter panel open, nothing else follows.
  if (!pLeft->isHidden()) return;
  SnapToGrid(x, y);
  if (button == Qt::LeftButton) {
    // The snapped press point anchors a possible pan drag.
    PanAnchorX = x;
    PanAnchorY = y;
  }
}

// A move repaints only the panel's picture from the finished view image and
// draws the band on top; the program is not interpreted again.
void TForm22::p1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
  if (!pLeft->isHidden()) return;
  RedrawIfStale();
  SnapToGrid(x, y);
  const int32_t kind = doc_.ElementKind;
  QImage& panel = p1->Canvas();
  if (pCenter->isHidden() && pRad->isHidden()) {
    // A left drag pans. The movement since the anchor is added to the pan and truncated to whole
    // snap steps, X against the mouse and Y with it. Example: pan X -50, anchor 100, mouse 90
    // gives (100 - 90 - 50) / 5 * 5 = -40.
    if (buttons & Qt::LeftButton) {
      // Marks the drag, so the release places nothing.
      PanDragged = true;
      cnc::ViewPan.X = ((PanAnchorX - x + cnc::ViewPan.X) / kSnapPx) * kSnapPx;
      cnc::ViewPan.Y = ((y - PanAnchorY + cnc::ViewPan.Y) / kSnapPx) * kSnapPx;
      PanAnchorX = x;
      PanAnchorY = y;
      // A pan-only drawing, replayed when SameAsDrawn allows it.
      DrawView(true);
      return;
    }
    // The clean picture goes down first, then the cross-hair and the element's band over it; with
    // the float editor open, only the picture.
    p1->CopyFrom(viewBitmap_, cnc::ViewRect);
    if (!pFloat->isHidden()) return;
    QPainter painter(&panel);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, y, panel.width(), y);
    painter.drawLine(x, 0, x, panel.height());
    const cnc::TPositionI s = cnc::WorldToScreen(doc_.CamStart);
    // Red for a line, cyan for other kinds.
    painter.setPen(kind == kLine ? QColor(255, 0, 0) : QColor(0, 255, 255));
    painter.setBrush(Qt::NoBrush);
    // Rectangles span from the start to the cursor; other kinds, except a rapid move, draw a line.
    if (kind == kRectangle) {
      painter.drawRect(QRect(QPoint(s.X, s.Y), QPoint(x, y)).normalized());
    } else if (kind == kRoundedRectangle) {
      painter.drawRoundedRect(QRect(QPoint(s.X, s.Y), QPoint(x, y)).normalized(), 15, 15);
    } else if (kind != kRapid) {
      painter.drawLine(s.X, s.Y, x, y);
    }
    if (kind == kDrillPoint) {
      // The cutter's radius in pixels: a 3 mm cutter at scale 5 gives 7.5, rounded to 8.
      const int32_t r = static_cast<int32_t>(std::nearbyint(doc_.Params.CutterDiameter / 2 * cnc::ViewScale.X));
      painter.setPen(QColor(255, 255, 0));
      painter.setBrush(Qt::black);
      painter.drawEllipse(QRect(QPoint(x - r, y - r), QPoint(x + r, y + r)));
      painter.setPen(QColor(0, 255, 255));
      painter.drawLine(x - r, y, x + r, y);
      painter.drawLine(x, y - r, x, y + r);
    }
    painter.end();
    // The cursor keeps the start's Z; grid row 2 shows it and row 3 its offset from the start.
    CursorPos = WorldOf(x, y);
    CursorPos.Z = doc_.CamStart.Z;
    ShowCoordRow(3, cnc::PosSub(CursorPos, doc_.CamStart));
    ShowCoordRow(2, CursorPos);
    p1->update();
    return;
  }
  if (!pRad->isHidden()) {
    const cnc::TPositionI c = cnc::WorldToScreen(doc_.CamTarget);
    // In the radius stage the radius is the larger of the two pixel distances from the centre,
    // stored in mm as IJK.X: 20 px at scale 5 is 4 mm.
    const int32_t r = std::max(std::abs(c.X - x), std::abs(c.Y - y));
    p1->CopyFrom(viewBitmap_, cnc::ViewRect);
    QPainter painter(&panel);
    painter.setPen(QColor(255, 255, 0));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(QPoint(c.X - r, c.Y - r), QPoint(c.X + r, c.Y + r)));
    painter.end();
    p1->update();
    doc_.CamIJK = cnc::MakePos(r / cnc::ViewScale.X, 0, 0);
    ShowCoordRow(4, doc_.CamIJK);
    return;
  }
  // The arc's centre slides along the chord's perpendicular bisector.
  ArcPreview.Motion = static_cast<uint8_t>(kind);
  // The arc-centre stage fits the preview between start and target from the cursor, with the kind
  // as its motion.
  ArcCentre(ArcPreview, doc_.CamStart, doc_.CamTarget, x, y);
  // Still on the end point's click, the mouse has chosen nothing yet.
  ArcCentreChosen = ArcCentreChosen || x != ArcEndX || y != ArcEndY;
  ShowCoordRow(3, ArcPreview.Delta);
  ShowCoordRow(4, ArcPreview.IJK);
  // doc_.CamIJK follows the preview, so a later write uses the offset shown.
  doc_.CamIJK = ArcPreview.IJK;
  p1->CopyFrom(viewBitmap_, cnc::ViewRect);
  {
    cnc::QPainterCanvas canvas(panel);
    // The preview is drawn in green, on the panel's picture only.
    cnc::DrawSegment(canvas, ArcPreview, 0x00FF00);
  }
  p1->update();
}

void TForm22::p1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  // A release does nothing while the float editor or the parameter panel is open, or for the right
  // button.
  if (!pFloat->isHidden() || !pLeft->isHidden() || button == Qt::RightButton) return;
  RedrawIfStale();
  SnapToGrid(x, y);
  // The release that ends a pan places nothing.
  if (PanDragged) {
    PanDragged = false;
    return;
  }
  const int32_t kind = doc_.ElementKind;
  // A rapid-move click with a contour open brings up the tool menu instead of placing a move.
  if (kind == kRapid && !doc_.Contour.empty()) {
    PopupTool();
    return;
  }
  // The cursor becomes the target, and the relative move follows from the start.
  auto takeCursor = [this] {
    doc_.CamTarget = CursorPos;
    doc_.CamRelative = cnc::PosSub(doc_.CamTarget, doc_.CamStart);
  };
  if (kind == kRapid || kind == kLine || kind == kRectangle || kind == kRoundedRectangle ||
      kind == kCircle) {
    takeCursor();
    // A rounded rectangle's corner radius is raised to at least the cutter's radius; a 3 mm cutter
    // gives 1.5 mm.
    if (kind == kRoundedRectangle && doc_.CamIJK.X < doc_.Params.CutterDiameter / 2) {
      doc_.CamIJK.X = doc_.Params.CutterDiameter / 2;
    }
    WriteElement(kind, doc_.CamStart, doc_.CamTarget, doc_.CamIJK);
  }
  if (kind == kArcCw || kind == kArcCcw) {
    // The first click of an arc sets its end point, written for now as a rapid move to it; the
    // stage flip below then shows the centre stage.
    if (pCenter->isHidden()) {
      takeCursor();
      ArcEndX = x;
      ArcEndY = y;
      ArcCentreChosen = false;
      WriteElement(kRapid, doc_.CamStart, doc_.CamTarget, doc_.CamIJK);
    } else if (!ArcCentreChosen || !IsArc(ArcPreview)) {
      // No centre chosen for this arc yet, or one that makes no arc: the
      // click places nothing and the centre stage waits for a move.
      return;
    } else {
      // The second click writes the arc the preview shows.
      WriteElement(ArcPreview.Motion, ArcPreview.Start, ArcPreview.Target, ArcPreview.IJK);
    }
  } else if (kind == kCircle) {
    // A circle's clicks alternate between the centre and radius stages, and the element is written
    // at each.
    if (!pCenter6->isHidden()) {
      pCenter6->setVisible(false);
      pRad->setVisible(true);
    } else if (!pRad->isHidden()) {
      pRad->setVisible(false);
      pCenter6->setVisible(true);
    }
  } else if (kind == kDrillPoint) {
    takeCursor();
    WriteElement(kDrillPoint, doc_.CamStart, doc_.CamTarget, doc_.CamIJK);
  }
  // Arcs alternate between the end and centre stages.
  if (!pEnd->isHidden()) {
    pEnd->setVisible(false);
    pCenter->setVisible(true);
  } else if (!pCenter->isHidden()) {
    pEnd->setVisible(true);
    pCenter->setVisible(false);
  }
  // The coordinate dialog item hides for arcs.
  mDial->setVisible(kind != kArcCw && kind != kArcCcw);
  // One redraw for whatever the click wrote: the program may be long.
  RedrawView();
  // The destination menu comes only when no centre or radius stage is pending, that is, after an
  // element's last click.
  if (pCenter->isHidden() && pRad->isHidden()) PopupKuda();
}

void TForm22::OpenCoordDialog() {
  RedrawIfStale();
  const int32_t kind = doc_.ElementKind;
  // The radius field shows only for the rounded rectangle and the circle.
  const bool radius = kind == kRoundedRectangle || kind == kCircle;
  Form23->bR->setVisible(radius);
  Form23->eR->setVisible(radius);
  // The dialog starts from the target the grid shows.
  Form23->eX->setText(sgCrd->item(2, 1)->text());
  Form23->eY->setText(sgCrd->item(2, 2)->text());
  // The grid holds only numbers this window wrote.
  doc_.CamTarget.X = qtc::ParseFloat(Form23->eX->text()).value_or(doc_.CamTarget.X);
  doc_.CamTarget.Y = qtc::ParseFloat(Form23->eY->text()).value_or(doc_.CamTarget.Y);
  // The radius is raised to at least the cutter's radius, as on a mouse placement.
  if (doc_.Params.CutterDiameter / 2 > doc_.CamIJK.X) doc_.CamIJK.X = doc_.Params.CutterDiameter / 2;
  HalfChordCentre();
  Form23->eR->setText(qtc::FormatGeneralQ(doc_.CamIJK.X));
  // The element is written and drawn before the dialog opens.
  WriteElement(kind, doc_.CamStart, doc_.CamTarget, doc_.CamIJK);
  RedrawView();
  Form23->setWindowTitle(ComboBox1->itemText(kind));
  // While the dialog is up, a further call refreshes the element from the grid and returns here
  // without opening a second dialog.
  if (dialogShowing_) return;
  dialogShowing_ = true;
  RunDialog(Form23);
  dialogShowing_ = false;
  // Once the dialog closes, entry starts over: no stage, rapid moves and no element.
  HideStagePanels();
  SetElementKind(kRapid);
  doc_.Element.clear();
  mDial->setVisible(true);
  Apply(Touch(doc_, kElementChanged));
}

}  // namespace cam
