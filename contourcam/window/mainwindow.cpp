// The main window's creation and layout, its life cycle and close, and the
// one routine that turns a change of the document into the window's refreshes.
#include "mainwindow.h"
#include "mainwindow_internal.h"

#include "camtexts.h"
#include "camview.h"
#include "cncglobals.h"
#include "msgbox.h"
#include "preview.h"
#include "qnumtext.h"
#include "qtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace cam {
namespace {

using qtc::Text;

// The view: a 2000 x 2000 bitmap, zoom index 6 of the zoom table (5 px per
// mm, so one 5-pixel snap step is 1 mm), pan (-50, -50) pixels.
constexpr int kViewBitmapPx = 2000;
constexpr int kStartZoomIndex = 6;
constexpr int32_t kStartPanPx = -50;
constexpr QSize kFormSize(817, 600);
constexpr int kLeftColumnMinWidth = 200;
constexpr int kCompButtonMinPx = 41;

// A line edit's fixed width for the widest of `texts`, with its frame and
// margins.
void FitLineEdit(QLineEdit* edit, const QStringList& texts) {
  int widest = 0;
  for (const QString& t : texts) widest = std::max(widest, edit->fontMetrics().horizontalAdvance(t));
  const QMargins m = edit->textMargins();
  constexpr int kFrameAndCursorPx = 12;  // frame, inner margin and the cursor on both sides
  edit->setFixedWidth(widest + m.left() + m.right() + kFrameAndCursorPx);
}

class TClickLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    QLineEdit::mousePressEvent(event);
    if (OnClick) OnClick();
  }
};

class TClickWidget : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (OnClick) OnClick();
  }
};

}  // namespace

// A menu opened under the pointer takes the pointer out of the window as
// it maps, before the menu's grab holds: a window manager whose focus
// follows the pointer (twm) then takes the focus away, and the program,
// losing activation, closes the menu a moment later. Beside the pointer,
// the menu leaves it over the window until the operator moves into the
// menu, when the grab holds and the manager sees nothing.
QPoint MenuPointBeside(const QSize& menu, const QPoint& pointer, const QRect& screen) {
  constexpr int kGapPx = 2;
  int x = pointer.x() + kGapPx;
  int y = pointer.y() + kGapPx;
  if (x + menu.width() - 1 > screen.right()) x = pointer.x() - kGapPx - menu.width();
  if (y + menu.height() - 1 > screen.bottom()) y = pointer.y() - kGapPx - menu.height();
  return {std::max(x, screen.left()), std::max(y, screen.top())};
}

QToolButton* ToolButton(const char* text, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(qtc::Text(text));
  return b;
}

TForm22::TForm22(const QString& programDir, QWidget* parent) : QWidget(parent) {
  // The program is known by its window's caption: its message boxes carry
  // it as their title, not the executable's file name.
  QCoreApplication::setApplicationName(Text(texts::kCaption));
  setWindowTitle(Text(texts::kCaption));
  resize(kFormSize);
  viewBitmap_ = QImage(kViewBitmapPx, kViewBitmapPx, QImage::Format_RGB32);
  viewBitmap_.fill(Qt::black);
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

  RunPopup = [](QMenu* menu) {
    const QPoint pointer = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    menu->exec(screen ? MenuPointBeside(menu->sizeHint(), pointer, screen->availableGeometry()) : pointer);
  };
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
  AskDropContour = [](QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                    Text(texts::kAskDropContour), QMessageBox::NoButton, parent);
    const QAbstractButton* drop = box.addButton(Text(texts::kAnswerDropContour), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(Text(texts::kAnswerCancel), QMessageBox::RejectRole);
    box.setEscapeButton(keep);
    box.setDefaultButton(keep);  // Enter keeps the contour too
    box.exec();
    return box.clickedButton() == drop;  // Escape and the close box keep the contour
  };
  AskSaveName = [](QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QString(), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(texts::kProgramExtension);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
  };

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TForm22::Timer1Timer);
  Timer1->start();

  FormCreate(programDir);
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
  FormDestroy();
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
  connect(eCode, &QLineEdit::editingFinished, this, &TForm22::eCodeEditingDone);
  connect(SpeedButton1, &QToolButton::clicked, this, &TForm22::SpeedButton1Click);

  lb1 = new QListView(pRight);
  lb1->setModel(model_);
  lb1->setUniformItemSizes(true);
  lb1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(lb1, &QListView::clicked, this, &TForm22::lb1Click);
  // Keys, clicks and the program's own selection all move the current row.
  connect(lb1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TForm22::lb1CurrentChanged);

  BuildShapePanel();

  Panel2 = new QWidget(pRight);
  auto* contour = new QVBoxLayout(Panel2);
  contour->setContentsMargins(0, 0, 0, 0);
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
  lb1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lb1, &QListView::customContextMenuRequested, this, &TForm22::ShowShapeMode);

  const std::pair<QObject*, const char*> named[] = {
      {Panel3, "Panel3"}, {eCode, "eCode"}, {SpeedButton1, "SpeedButton1"}, {lb1, "lb1"},
      {pShapes, "pShapes"}, {Panel2, "Panel2"}, {Panel8, "Panel8"}, {Panel9, "Panel9"},
      {sb41, "sb41"}, {sb40, "sb40"}, {sb42, "sb42"}, {bCallMenuContur, "bCallMenuContur"},
      {Memo2, "Memo2"}, {pmCode, "pmCode"}, {pmCont, "pmCont"},
  };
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
  Brel = new QPushButton(Text(texts::kRelative), pTop);
  Brel->setVisible(false);
  auto* glub = new TClickLabel(Text(texts::kDepthLabel), pTop);
  glub->OnClick = [this] { lGlubClick(); };
  lGlub = glub;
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
  for (int c = 0; c < 4; ++c) sgCrd->setColumnWidth(c, kGridWidths[c]);
  for (int r = 0; r < 5; ++r) {
    sgCrd->setRowHeight(r, rowPx);
    for (int c = 0; c < 4; ++c) {
      const char* text = r == 0 ? texts::kGridTitles[c] : c == 0 ? texts::kGridRows[r] : "0";
      auto* item = new QTableWidgetItem(Text(text));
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
  top->addWidget(sgCrd, 0, 4, 3, 1, Qt::AlignRight | Qt::AlignTop);
  connect(bStartP, &QPushButton::clicked, this, &TForm22::bStartPClick);
  connect(bOpen, &QPushButton::clicked, this, &TForm22::bOpenClick);
  connect(bSave, &QPushButton::clicked, this, &TForm22::bSaveClick);
  connect(Brel, &QPushButton::clicked, this, &TForm22::BrelClick);

  p1 = new cnc::TCanvasPanel(Panel5);
  p1->SetColor(Qt::black);
  Memo1 = new QPlainTextEdit(p1);
  Memo1->setVisible(false);
  pGcode = new QWidget(p1);
  auto* dest = new QHBoxLayout(pGcode);
  bFile = new QPushButton(Text(texts::kToFile), pGcode);
  bCont = new QPushButton(Text(texts::kToContour), pGcode);
  bContFile1 = new QPushButton(Text(texts::kContourToFile), pGcode);
  bCont->setVisible(false);
  bContFile1->setVisible(false);
  for (QWidget* w : {bFile, bCont, bContFile1}) dest->addWidget(w);
  connect(bFile, &QPushButton::clicked, this, &TForm22::bFileClick);
  connect(bCont, &QPushButton::clicked, this, &TForm22::bContClick);
  connect(bContFile1, &QPushButton::clicked, this, &TForm22::bContFile1Click);
  pGcode->setVisible(false);
  connect(p1, &cnc::TCanvasPanel::MouseDown, this, &TForm22::p1MouseDown);
  connect(p1, &cnc::TCanvasPanel::MouseMove, this, &TForm22::p1MouseMove);
  connect(p1, &cnc::TCanvasPanel::MouseUp, this, &TForm22::p1MouseUp);
  connect(p1, &cnc::TCanvasPanel::MouseWheel, this, &TForm22::p1MouseWheel);
  connect(p1, &cnc::TCanvasPanel::Resized, this, &TForm22::p1Resize);

  pState = new QWidget(Panel5);
  auto* state = new QHBoxLayout(pState);
  ComboBox1 = new QComboBox(pState);
  ComboBox1->setVisible(false);
  Edit1 = new QLineEdit(pState);
  sbMinus = ToolButton(texts::kMinus, pState);
  sbPlus = ToolButton(texts::kPlus, pState);
  auto* edit2 = new TClickLineEdit(Text(texts::kKindPrompt), pState);
  edit2->OnClick = [this] { Edit2Click(); };
  Edit2 = edit2;
  Edit2->setReadOnly(true);
  for (const char* name : texts::kKindNames) ComboBox1->addItem(Text(name));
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

void TForm22::FormCreate(const QString& programDir) {
  cnc::CoreProfile = cnc::cpCamEditor;
  cnc::Hooks.PreviewPanelHeight = [this] { return p1->height(); };
  cnc::ResetCamView();
  cnc::ViewRect = cnc::TRect{0, 0, kViewBitmapPx, kViewBitmapPx};
  const double scale = kZoomTable[kStartZoomIndex];
  ZoomIndex = kStartZoomIndex;
  p1Resize();
  Edit1->setText(Text(texts::kStepPrefix) + qtc::FormatGeneralQ(SnapStepMm(ZoomIndex)) +
                 Text(texts::kStepSuffixStart));
  cnc::ViewPan = cnc::MakePosI(kStartPanPx, kStartPanPx, 0);
  cnc::ViewScale = cnc::MakePos(scale, scale, 0);
  RedrawView();

  savedProgramRevision_ = doc_.ProgramRevision;
  gcodeDir_ = QDir(programDir).filePath(texts::kGcodeFolder) + "/";
  ustDir_ = QDir(programDir).filePath(texts::kUstFolder) + "/";
  LoadCamParams();
  pLeft->setVisible(true);
  pLeft->raise();
}

// The parameter texts survive to the next run; a failed write is reported
// while the window can still show it.
void TForm22::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  std::string error;
  // The save's message names the file and says why.
  if (!WriteCamParFile(ustDir_.toStdString(), RawParamTexts(), &error, camParFile_)) {
    qtc::ShowMessage(this, QString::fromStdString(error), qtc::TMsgKind::Critical);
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
  if (!ConfirmDiscard()) {
    event->ignore();
    return;
  }
  FormDestroy();
  event->accept();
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

}  // namespace cam

#include "moc_mainwindow.cpp"
