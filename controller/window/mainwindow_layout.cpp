// The main window's controls with their designed texts, sizes and states,
// laid out tab by tab. Handlers are wired in CreateControls; the start-up
// then replaces the designed English captions with the built-in ones.
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "calcedit.h"
#include "canvaspanel.h"
#include "ctltexts.h"
#include "gnoumeter.h"
#include "gridcells.h"
#include "listingview.h"
#include "qtext.h"
#include "mainwindow.h"
#include "named.h"

namespace cncctl {
namespace {

// Shares the name and parent handling of Make and sets only the caption; every designed push
// button on the tabs is built through here, so a text change needs no other setup.
QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  auto* b = Make<QPushButton>(parent, name);
  b->setText(text);
  return b;
}

// Same pattern as Button but for a QLabel. The caption may later be replaced, and callers still
// set frames, alignment or word wrap on the returned label themselves.
QLabel* Label(QWidget* parent, const char* name, const QString& text) {
  auto* l = Make<QLabel>(parent, name);
  l->setText(text);
  return l;
}

// Builds the calculator edit with an empty text, then gives it its object name and the title shown
// by its calculator. Callers set the starting value separately, for example kZeroMm for the
// corrections and kJogStepMm0 for the step field.
qtc::TCalcEdit* CalcEdit(QWidget* parent, const char* name, const QString& title) {
  auto* e = new qtc::TCalcEdit(QString(), parent);
  e->setObjectName(QString::fromLatin1(name));
  e->SetTitle(title);
  return e;
}

// The interval is in milliseconds. oneShot decides whether the timer fires once per start() or
// keeps repeating. For example, Timer1 at 100 ms fires once, while TimerUSB at 200 ms fires every
// 200 ms until stopped.
QTimer* Timer(QObject* parent, const char* name, int intervalMs, bool oneShot) {
  auto* t = new QTimer(parent);
  t->setObjectName(QString::fromLatin1(name));
  t->setInterval(intervalMs);
  t->setSingleShot(oneShot);
  return t;
}

using qtc::Text;

// A 0xBBGGRR colour as Qt's.
QColor Bgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A small raised panel with a frame, like the designed panels.
template <class T>
T* Panel(QWidget* parent, const char* name) {
  // T must offer QFrame's frame setters, as QFrame and TCanvasPanel do here. Callers that paint
  // the panel themselves switch auto-fill back off after this call.
  auto* p = Make<T>(parent, name);
  p->setFrameShape(QFrame::StyledPanel);
  p->setFrameShadow(QFrame::Raised);
  p->setAutoFillBackground(true);
  return p;
}

// Grid column widths from a list; the rest keep the default.
void ColumnWidths(QTableWidget* grid, std::initializer_list<int> widths) {
  // Widths are applied from column 0 upward in list order. For example, {24, 68, 68, 68} sets
  // columns 0 to 3 and leaves any later column unchanged.
  int c = 0;
  for (int w : widths) grid->setColumnWidth(c++, w);
}

// The smallest size that shows every cell without scroll bars.
void FitGrid(QTableWidget* grid) {
  // The sums use the widths and heights in effect now, so call this only after ColumnWidths and
  // the grid's row setup. A width set later is clipped, because the size is fixed and no scroll
  // bar is allowed. For example, columns of 120 and 80 with a frame width of 1 give a width of 1 +
  // 120 + 80 + 1 = 202.
  int w = 2 * grid->frameWidth();
  for (int c = 0; c < grid->columnCount(); ++c) w += grid->columnWidth(c);
  int h = 2 * grid->frameWidth();
  for (int r = 0; r < grid->rowCount(); ++r) h += grid->rowHeight(r);
  grid->setFixedSize(w, h);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The content was created with the tab as its parent. It is re-parented into the group box here so
// that the box owns it and draws it inside its 4-pixel margins.
QGroupBox* Frame(QWidget* parent, const char* name, const QString& title, QWidget* content) {
  auto* g = Make<QGroupBox>(parent, name);
  g->setTitle(title);
  auto* l = new QVBoxLayout(g);
  l->setContentsMargins(4, 4, 4, 4);
  content->setParent(g);
  l->addWidget(content);
  return g;
}

}  // namespace

// Builds every tab page, the side meter and the status line, then wires the handlers. The wiring
// must come after the Create*Tab calls, because buttons such as bGo, bLoad and bApply and the
// grids passed to hint are only assigned there.
void TForm1::CreateControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Text(texts::kAppTitle));
  resize(1000, 600);
  // Not lower: on a 1024 x 600 panel the title bar takes part of the
  // designed height, and the start fits the window to the screen (the
  // preview and the lists give the difference).
  setMinimumWidth(1000);

  // The six pages are created empty first, so that each Create*Tab call can parent its widgets to
  // its page before the page is added as a tab.
  pc1 = Make<QTabWidget>(this, "pc1");
  tsPrev = Make<QWidget>(pc1, "tsPrev");
  tsWork = Make<QWidget>(pc1, "tsWork");
  tsJoy = Make<QWidget>(pc1, "tsJoy");
  tsSetup = Make<QWidget>(pc1, "tsSetup");
  tHelp = Make<QWidget>(pc1, "tHelp");
  TabSheet1 = Make<QWidget>(pc1, "TabSheet1");

  Panel10 = Panel<QFrame>(this, "Panel10");
  // Fixed at 84 pixels so the meter column never takes width from the tabs when the window is
  // resized.
  Panel10->setFixedWidth(84);
  zMeter = Make<TindGnouMeter>(Panel10, "zMeter");
  auto* p10 = new QVBoxLayout(Panel10);
  p10->setContentsMargins(2, 2, 2, 2);
  p10->addWidget(zMeter);

  Edit4 = Make<QLineEdit>(this, "Edit4");
  // Read-only, so the line below the tabs only shows what the code writes into it.
  Edit4->setReadOnly(true);

  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  // ExistingFile limits a selection to one file that already exists.
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);

  // Timer1, TimerDelay and TimerSP fire once per start(). TimerUSB, TimerAnime and TimerJoy repeat
  // every 200, 10 and 30 ms once started. None is started here.
  Timer1 = Timer(this, "Timer1", 100, true);
  TimerDelay = Timer(this, "TimerDelay", 100, true);
  TimerUSB = Timer(this, "TimerUSB", 200, false);
  TimerSP = Timer(this, "TimerSP", 100, true);
  TimerAnime = Timer(this, "TimerAnime", 10, false);
  TimerJoy = Timer(this, "TimerJoy", 30, false);

  CreatePrevTab();
  CreateWorkTab();
  CreateJoyTab();
  CreateSetupTab();
  CreateHelpTab();
  CreateHiddenTab();

  // The tabs are added in this order, so index 0 is the preview and index 5 is the hidden sheet.
  // Any code that works with tab indices depends on this order.
  pc1->addTab(tsPrev, Text(texts::kDesignTabPrev));
  pc1->addTab(tsWork, Text(texts::kDesignTabWork));
  pc1->addTab(tsJoy, Text(texts::kDesignTabJoy));
  pc1->addTab(tsSetup, Text(texts::kDesignTabSetup));
  pc1->addTab(tHelp, Text(texts::kTabHelp));
  pc1->addTab(TabSheet1, Text(texts::kDesignTabHidden));
  // The sheet stays in the tab widget with its grids alive; only its tab is hidden, so sg1 and
  // sgState can still be filled and read.
  pc1->setTabVisible(pc1->indexOf(TabSheet1), false);
  pc1->setCurrentWidget(tsPrev);
  // Set by hand because currentChanged is connected only further down. Adding the first tab and
  // setCurrentWidget therefore never reach OnCurrentChanged, and without this line activePage_
  // would not match the shown page at start.
  activePage_ = tsPrev;

  auto* root = new QGridLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  root->setSpacing(2);
  root->addWidget(pc1, 0, 0);
  root->addWidget(Panel10, 0, 1);
  // The tabs and the meter share row 0; Edit4 spans both columns of row 1 along the bottom.
  root->addWidget(Edit4, 1, 0, 1, 2);

  // Wiring of what this window and the units behind it handle.
  connect(pc1, &QTabWidget::currentChanged, this, &TForm1::OnCurrentChanged);
  connect(TimerDelay, &QTimer::timeout, this, &TForm1::TimerDelayTimer);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(bGo, &QPushButton::clicked, this, &TForm1::bGoClick);
  connect(bLoad, &QPushButton::clicked, this, &TForm1::bLoadClick);
  WirePauseControls();
  connect(bApply, &QPushButton::clicked, this, &TForm1::bApplyClick);
  connect(bCancel, &QPushButton::clicked, this, &TForm1::bCancelClick);
  connect(bsaveRes, &QPushButton::clicked, this, &TForm1::bsaveResClick);
  connect(bLoadRes, &QPushButton::clicked, this, &TForm1::bLoadResClick);
  // Qt reports the new cell as (row, column) and also passes the previous cell. The lambda drops
  // the previous cell and calls the handler with the column first. For example, moving to row 3,
  // column 1 calls the handler with (1, 3).
  const auto hint = [this](QTableWidget* grid, void (TForm1::*handler)(int, int)) {
    connect(grid, &QTableWidget::currentCellChanged, this,
            [this, handler](int row, int col, int, int) { (this->*handler)(col, row); });
  };
  hint(sgUst, &TForm1::sgUstBeforeSelection);
  hint(sgSpindel, &TForm1::sgSpindelBeforeSelection);
  hint(sgSignals, &TForm1::sgSignalsBeforeSelection);
  hint(sgInput, &TForm1::sgInputBeforeSelection);
  WireSetupTab();
  WirePreview();
  WireStatus();
  WireHandControls();
  WireRefs();
  WireMap();
  WireJog();
}

void TForm1::CreatePrevTab() {
  // Fixed at 250 pixels, so the canvas P1 takes the rest of the width through its stretch factor
  // of 1. NoEditTriggers keeps the listing from being edited in place.
  lb1 = Make<TListingView>(tsPrev, "lb1");
  lb1->setFixedWidth(250);
  lb1->setEditTriggers(QAbstractItemView::NoEditTriggers);

  P1 = Panel<TCanvasPanel>(tsPrev, "P1");
  // Auto-fill is turned back off after Panel; the panel keeps its frame and gets a black colour
  // through SetColor instead.
  P1->setAutoFillBackground(false);
  P1->SetColor(Qt::black);
  P1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  Image1 = Make<TCanvasPanel>(P1, "Image1");
  // Created after Image1, so it stacks above the image in the cell they share.
  pSession = Panel<QFrame>(P1, "pSession");
  lSession = Label(pSession, "lSession", Text(texts::kSessionQuestion));
  bLoad1 = Button(pSession, "bLoad1", Text(texts::kLoad1));
  bLoad2 = Button(pSession, "bLoad2", Text(texts::kLoad2));
  {
    auto* l = new QGridLayout(pSession);
    l->addWidget(lSession, 0, 0, 1, 2);
    l->addWidget(bLoad1, 1, 0);
    l->addWidget(bLoad2, 1, 1);
  }
  // Hidden until the code shows it. While shown, it sits centred over the picture because both
  // occupy cell (0, 0) of P1's grid.
  pSession->hide();
  {
    auto* l = new QGridLayout(P1);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Image1, 0, 0);
    l->addWidget(pSession, 0, 0, Qt::AlignCenter);
  }

  bLoad = Button(tsPrev, "bLoad", Text(texts::kDesignLoad));
  bAnimate = Button(tsPrev, "bAnimate", Text(texts::kDesignAnimate));
  // bAnimate and bStop0 keep their place in the right column but start hidden.
  bAnimate->hide();
  bStop0 = Button(tsPrev, "bStop0", Text(texts::kDesignStop0));
  bStop0->hide();

  sgTime0 = Make<QTableWidget>(tsPrev, "sgTime0");
  SetupGrid(sgTime0, 2, 3, 1, 0);
  ColumnWidths(sgTime0, {120, 80});
  // Called after ColumnWidths so the fixed size includes the 120- and 80-pixel columns.
  FitGrid(sgTime0);
  GroupBox4 = Frame(tsPrev, "GroupBox4", Text(texts::kDesignRunTime), sgTime0);

  sgXYZ0 = Make<QTableWidget>(tsPrev, "sgXYZ0");
  SetupGrid(sgXYZ0, 4, 4, 1, 1);
  ColumnWidths(sgXYZ0, {24, 68, 68, 68});
  FitGrid(sgXYZ0);
  // For r = 1, 2, 3 the index r - 1 picks 'X', 'Y' and 'Z' out of the literal, so each entry gets
  // one axis letter.
  for (int r = 1; r <= 3; ++r) SetCell(sgXYZ0, 0, r, QString(QChar(u"XYZ"[r - 1])));
  GroupBox3 = Frame(tsPrev, "GroupBox3", Text(texts::kDesignPosition), sgXYZ0);

  auto* right = new QVBoxLayout();
  right->addWidget(bLoad);
  right->addWidget(bAnimate);
  right->addWidget(bStop0);
  right->addWidget(GroupBox4);
  right->addWidget(GroupBox3);
  // The stretch keeps the buttons and the two boxes packed at the top of the column.
  right->addStretch(1);

  auto* l = new QHBoxLayout(tsPrev);
  l->setContentsMargins(2, 2, 2, 2);
  l->addWidget(lb1);
  l->addWidget(P1, 1);
  l->addLayout(right);
}

void TForm1::CreateWorkTab() {
  bGo = Button(tsWork, "bGo", Text(texts::kDesignGo));
  // Both buttons start hidden. bGo still gets its clicked connection in CreateControls, which only
  // needs the object to exist.
  bGo->hide();
  bPause = Button(tsWork, "bPause", Text(texts::kDesignPause));
  bPause->hide();
  bOption = Button(tsWork, "bOption", Text(texts::kOption));
  // Each indicator is a boxed, centred label at least 34 pixels wide. shown gives its starting
  // visibility: only the G40 and stopped-spindle indicators begin visible.
  const auto icon = [this](const char* name, const QString& text, bool shown) {
    QLabel* l = Label(tsWork, name, text);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(34);
    l->setVisible(shown);
    return l;
  };
  ImG40 = icon("ImG40", Text(texts::kCompG40), true);
  ImG41 = icon("ImG41", Text(texts::kCompG41), false);
  imG42 = icon("imG42", Text(texts::kCompG42), false);
  imSP3 = icon("imSP3", Text(texts::kIconCw), false);  // clockwise arrow
  imSP4 = icon("imSP4", Text(texts::kIconCcw), false);  // counter-clockwise
  imSP5 = icon("imSP5", Text(texts::kIconStopped), true);   // stopped
  ImCool = icon("ImCool", Text(texts::kIconCoolant), false);
  lSpindel = Label(tsWork, "lSpindel", Text(texts::kSpindleLabel0));
  lFill = Label(tsWork, "lFill", Text(texts::kFeedLabel0));
  lCool = Label(tsWork, "lCool", Text(texts::kCoolantLabel0));
  Edit1 = Make<QLineEdit>(tsWork, "Edit1");
  Edit2 = Make<QLineEdit>(tsWork, "Edit2");
  Edit6 = Make<QLineEdit>(tsWork, "Edit6");
  // The three edits are hidden but still placed at the right end of the bar, after the stretch.
  for (QLineEdit* e : {Edit1, Edit2, Edit6}) e->hide();

  auto* bar = new QHBoxLayout();
  bar->addWidget(bGo);
  bar->addWidget(bPause);
  bar->addWidget(bOption);
  bar->addSpacing(16);
  // Each entry is cast to QWidget* because an initializer list needs one element type, and the
  // labels and indicators are held under their own types.
  for (QWidget* w : {static_cast<QWidget*>(ImG40), static_cast<QWidget*>(ImG41), static_cast<QWidget*>(imG42),
                     static_cast<QWidget*>(imSP3), static_cast<QWidget*>(imSP4), static_cast<QWidget*>(imSP5),
                     static_cast<QWidget*>(lSpindel), static_cast<QWidget*>(lFill),
                     static_cast<QWidget*>(ImCool), static_cast<QWidget*>(lCool)})
    bar->addWidget(w);
  bar->addStretch(1);
  for (QLineEdit* e : {Edit1, Edit2, Edit6}) bar->addWidget(e);

  lb2 = Make<TListingView>(tsWork, "lb2");
  lb2->setFixedWidth(250);
  lb2->setEditTriggers(QAbstractItemView::NoEditTriggers);

  P2 = Panel<TCanvasPanel>(tsWork, "P2");
  P2->setAutoFillBackground(false);
  P2->SetColor(Qt::black);
  P2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  // Pause panel: the four ways on from a pause and the small corrections.
  GbCorrZ = Panel<QFrame>(P2, "GbCorrZ");
  lCorrZTitle = Label(GbCorrZ, "lCorrZTitle", Text(texts::kPauseTitle));
  bUp1mm = Button(GbCorrZ, "bUp1mm", Text(texts::kDesignUp1mm));
  lUp1mm = Label(GbCorrZ, "lUp1mm", Text(texts::kUp1mmLabel));
  bResume = Button(GbCorrZ, "bResume", Text(texts::kDesignResume));
  lResume = Label(GbCorrZ, "lResume", Text(texts::kResumeLabel));
  bSession = Button(GbCorrZ, "bSession", Text(texts::kSession));
  lSessionOut = Label(GbCorrZ, "lSessionOut", Text(texts::kSessionLabel));
  bSession1 = Button(GbCorrZ, "bSession1", Text(texts::kSession1));
  lSession1 = Label(GbCorrZ, "lSession1", Text(texts::kSession1Label));
  lCorr = Label(GbCorrZ, "lCorr", Text(texts::kCorrTitle));
  EX = CalcEdit(GbCorrZ, "EX", Text(texts::kCorrX));
  EY = CalcEdit(GbCorrZ, "EY", Text(texts::kCorrY));
  EZ = CalcEdit(GbCorrZ, "EZ", Text(texts::kCorrZ));
  // Corrections go through the calculator only.
  for (qtc::TCalcEdit* e : {EX, EY, EZ}) e->Edit()->setReadOnly(true);
  bCorrCoord = Button(GbCorrZ, "bCorrCoord", Text(texts::kOk));
  {
    auto* l = new QGridLayout(GbCorrZ);
    l->addWidget(lCorrZTitle, 0, 0, 1, 4);
    l->addWidget(bUp1mm, 1, 0);
    l->addWidget(lUp1mm, 1, 1, 1, 3);
    l->addWidget(bResume, 2, 0);
    l->addWidget(lResume, 2, 1, 1, 3);
    l->addWidget(bSession, 3, 0);
    l->addWidget(lSessionOut, 3, 1, 1, 3);
    l->addWidget(bSession1, 4, 0);
    l->addWidget(lSession1, 4, 1, 1, 3);
    l->addWidget(lCorr, 5, 0, 1, 4);
    int c = 0;
    // Each tuple gives one correction field, its label's object name and the text used for that
    // label. The column counter puts X, Y and Z in columns 0, 1 and 2 of row 6, leaving column 3
    // for bCorrCoord.
    for (auto [edit, name, text] : {std::tuple{EX, "lEX", texts::kCorrX}, std::tuple{EY, "lEY", texts::kCorrY},
                                    std::tuple{EZ, "lEZ", texts::kCorrZ}}) {
      edit->setText(Text(texts::kZeroMm));
      // Capped at 90 pixels so the field and its calculator button fit beside the label in one
      // grid column.
      edit->setMaximumWidth(90);  // the field and its calculator button
      auto* box = new QHBoxLayout();
      box->addWidget(Label(GbCorrZ, name, Text(text)));
      box->addWidget(edit);
      l->addLayout(box, 6, c++);
    }
    l->addWidget(bCorrCoord, 6, 3);
  }
  GbCorrZ->hide();

  PStopSession = Panel<TCanvasPanel>(P2, "PStopSession");
  // Bgr reads 0xA7EBFF as red 0xFF, green 0xEB and blue 0xA7.
  PStopSession->SetColor(Bgr(0xA7EBFF));
  {
    auto* l = new QHBoxLayout(PStopSession);
    QLabel* caption = Label(PStopSession, "lStopSession", Text(texts::kStopSession));
    // The caption passes mouse events through to PStopSession beneath it, so clicks anywhere on
    // the panel reach the panel itself.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(caption);
  }
  PStopSession->hide();

  // A plain label used as a centred notice of at least 220 by 40 pixels, hidden until the code
  // shows it.
  PRazgon = Label(P2, "PRazgon", Text(texts::kRazgon));
  PRazgon->setFrameShape(QFrame::Panel);
  PRazgon->setAutoFillBackground(true);
  PRazgon->setAlignment(Qt::AlignCenter);
  PRazgon->setMinimumSize(220, 40);
  PRazgon->hide();

  // Options: the feed override and the reminders.
  gbOptions = Panel<QFrame>(P2, "gbOptions");
  Panel11 = Panel<TCanvasPanel>(gbOptions, "Panel11");
  Label11 = Label(Panel11, "Label11", Text(texts::kForsPercent0));
  Label12 = Label(Panel11, "Label12", Text(texts::kFors));
  Label5 = Label(Panel11, "Label5", Text(texts::kForsNorm));
  Label13 = Label(Panel11, "Label13", Text(texts::kForsHint));
  {
    auto* l = new QGridLayout(Panel11);
    l->addWidget(Label12, 0, 0);
    l->addWidget(Label11, 0, 1);
    l->addWidget(Label5, 1, 0, 1, 2);
    l->addWidget(Label13, 2, 0, 1, 2);
  }
  BitBtn1 = Button(gbOptions, "BitBtn1", Text(texts::kCloseOptions));
  // Fixed at 20 by 20 pixels and placed in the top-right cell of the options grid.
  BitBtn1->setFixedSize(20, 20);
  tbFors = Make<QSlider>(gbOptions, "tbFors");
  tbFors->setOrientation(Qt::Horizontal);
  // The range is 10 to 400 and starts at 100. Both the arrow keys and page clicks move the value
  // by 10.
  tbFors->setRange(10, 400);
  tbFors->setValue(100);
  tbFors->setSingleStep(10);
  tbFors->setPageStep(10);
  tbFors->setTickInterval(100);
  tbFors->setTickPosition(QSlider::TicksBelow);
  chbspon = Make<QCheckBox>(gbOptions, "chbspon");
  chbspon->setText(Text(texts::kSpon));
  // chbspon starts checked.
  chbspon->setChecked(true);
  {
    auto* l = new QGridLayout(gbOptions);
    l->addWidget(BitBtn1, 0, 1, Qt::AlignRight | Qt::AlignTop);
    l->addWidget(chbspon, 0, 0);
    l->addWidget(Panel11, 1, 0, 1, 2);
    l->addWidget(tbFors, 2, 0, 1, 2);
  }
  gbOptions->hide();

  PFors = Panel<TCanvasPanel>(P2, "PFors");
  // The colour is given as red, green and blue directly (0xFF, 0xA0, 0x40), not through Bgr.
  PFors->SetColor(QColor(0xFF, 0xA0, 0x40));
  {
    auto* l = new QHBoxLayout(PFors);
    l->setContentsMargins(6, 2, 6, 2);
    QLabel* caption = Label(PFors, "lFors", Text(texts::kFors));
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(caption);
  }
  PFors->hide();

  {
    // All five overlays share cell (0, 0) of P2's grid and differ only in alignment. The stop
    // notice sits top-centre, the feed tag top-right, the acceleration notice in the centre, the
    // pause panel top-left and the options bottom-right. All of them start hidden.
    auto* l = new QGridLayout(P2);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(PStopSession, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    l->addWidget(PFors, 0, 0, Qt::AlignTop | Qt::AlignRight);
    l->addWidget(PRazgon, 0, 0, Qt::AlignCenter);
    l->addWidget(GbCorrZ, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    l->addWidget(gbOptions, 0, 0, Qt::AlignBottom | Qt::AlignRight);
  }

  sgTime = Make<QTableWidget>(tsWork, "sgTime");
  // Built the same way as sgTime0 on the preview tab, so both time grids get the same fixed size.
  SetupGrid(sgTime, 2, 3, 1, 0);
  ColumnWidths(sgTime, {120, 80});
  FitGrid(sgTime);
  GroupBox1 = Frame(tsWork, "GroupBox1", Text(texts::kDesignWorkingTime), sgTime);
  sgXYZ = Make<QTableWidget>(tsWork, "sgXYZ");
  SetupGrid(sgXYZ, 4, 4, 1, 1);
  ColumnWidths(sgXYZ, {24, 68, 68, 68});
  FitGrid(sgXYZ);
  // Fills the axis letters X, Y and Z as on the preview tab's grid.
  for (int r = 1; r <= 3; ++r) SetCell(sgXYZ, 0, r, QString(QChar(u"XYZ"[r - 1])));
  GroupBox2 = Frame(tsWork, "GroupBox2", Text(texts::kDesignPosition), sgXYZ);

  auto* right = new QVBoxLayout();
  right->addWidget(GroupBox1);
  right->addWidget(GroupBox2);
  right->addStretch(1);

  auto* middle = new QHBoxLayout();
  middle->addWidget(lb2);
  middle->addWidget(P2, 1);
  middle->addLayout(right);

  auto* l = new QVBoxLayout(tsWork);
  l->setContentsMargins(2, 2, 2, 2);
  l->addLayout(bar);
  // The stretch of 1 gives all extra height to the listing, canvas and side boxes; the bar keeps
  // its natural height.
  l->addLayout(middle, 1);
}

void TForm1::CreateJoyTab() {
  lMousec = Label(tsJoy, "lMousec", Text(texts::kDesignMousec));
  // Checkable tool buttons with auto-exclusivity among siblings of the same parent, tsJoy.
  // Checking one unchecks the others, so at most one mode is checked; sbReal starts checked.
  const auto mode = [this](const char* name, const QString& text) {
    auto* b = Make<QToolButton>(tsJoy, name);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(80);
    return b;
  };
  sbReal = mode("sbReal", Text(texts::kDesignReal));
  sbCoarse = mode("sbCoarse", Text(texts::kDesignCoarse));
  sbFine = mode("sbFine", Text(texts::kDesignFine));
  sbDigital = mode("sbDigital", Text(texts::kDesignDigital));
  sbReal->setChecked(true);

  sgXYZJoy = Make<QTableWidget>(tsJoy, "sgXYZJoy");
  SetupGrid(sgXYZJoy, 3, 4, 1, 1);
  // Only three widths are given: 24 for the letter column and 72 for each of the next two.
  ColumnWidths(sgXYZJoy, {24, 72, 72});
  FitGrid(sgXYZJoy);
  for (int r = 1; r <= 3; ++r) SetCell(sgXYZJoy, 0, r, QString(QChar(u"XYZ"[r - 1])));
  // The two headings at (1, 0) and (2, 0) label the current and target columns beside the axis
  // letters.
  SetCell(sgXYZJoy, 1, 0, Text(texts::kDesignJoyHere));
  SetCell(sgXYZJoy, 2, 0, Text(texts::kDesignJoyTarget));
  GroupBox15 = Frame(tsJoy, "GroupBox15", Text(texts::kDesignPosition), sgXYZJoy);

  // Reference points: zero, table corners, FIX points.
  lPosIs = Label(tsJoy, "lPosIs", Text(texts::kDesignPosIs));
  Panel15 = Panel<QFrame>(tsJoy, "Panel15");
  bOrigin = Button(Panel15, "bOrigin", Text(texts::kDesignOrigin));
  bOriginZ = Button(Panel15, "bOriginZ", Text(texts::kLetterZ));
  bMax = Button(Panel15, "bMax", Text(texts::kDesignMax));
  bMax1 = Button(Panel15, "bMax1", Text(texts::kLetterZ));
  bMin = Button(Panel15, "bMin", Text(texts::kDesignMin));
  bMax2 = Button(Panel15, "bMax2", Text(texts::kLetterZ));
  bFix = Button(Panel15, "bFix", Text(texts::kDesignFix));
  udFix = Make<QSpinBox>(Panel15, "udFix");
  // The range is 1 to 4 with no wrapping, so stepping stops at both ends.
  udFix->setRange(1, 4);
  udFix->setValue(1);
  udFix->setWrapping(false);
  // The spin box's own line edit, looked up as a child. It gets the name Edit8 and is made
  // read-only so no value can be typed in. If no line edit is found, Edit8 stays null and this
  // step is skipped.
  Edit8 = udFix->findChild<QLineEdit*>();
  if (Edit8) {
    Edit8->setObjectName(QStringLiteral("Edit8"));
    Edit8->setReadOnly(true);
  }
  // The three Z buttons are capped at 36 pixels so each sits narrow beside its reference button in
  // column 1.
  for (QPushButton* z : {bOriginZ, bMax1, bMax2}) z->setMaximumWidth(36);
  {
    auto* l = new QGridLayout(Panel15);
    l->addWidget(bOrigin, 0, 0);
    l->addWidget(bOriginZ, 0, 1);
    l->addWidget(bMax, 1, 0);
    l->addWidget(bMax1, 1, 1);
    l->addWidget(bMin, 2, 0);
    l->addWidget(bMax2, 2, 1);
    l->addWidget(bFix, 3, 0);
    l->addWidget(udFix, 3, 1);
  }
  // Two menus with three named actions each. Nothing here attaches them to the buttons.
  PMMax = new QMenu(this);
  PMMax->setObjectName(QStringLiteral("PMMax"));
  miRight = PMMax->addAction(Text(texts::kMiRight));
  miRight->setObjectName(QStringLiteral("miRight"));
  miFar = PMMax->addAction(Text(texts::kMiFar));
  miFar->setObjectName(QStringLiteral("miFar"));
  miTop = PMMax->addAction(Text(texts::kMiTop));
  miTop->setObjectName(QStringLiteral("miTop"));
  PMMin = new QMenu(this);
  PMMin->setObjectName(QStringLiteral("PMMin"));
  mLeft = PMMin->addAction(Text(texts::kMLeft));
  mLeft->setObjectName(QStringLiteral("mLeft"));
  mNear = PMMin->addAction(Text(texts::kMNear));
  mNear->setObjectName(QStringLiteral("mNear"));
  mBot = PMMin->addAction(Text(texts::kMBot));
  mBot->setObjectName(QStringLiteral("mBot"));
  // With CustomContextMenu, a right-click on these four buttons emits customContextMenuRequested
  // instead of opening a default menu.
  for (QPushButton* b : {bMax, bMax1, bMin, bMax2}) b->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* left = new QVBoxLayout();
  left->addWidget(lMousec);
  auto* modes = new QGridLayout();
  modes->addWidget(sbReal, 0, 0);
  modes->addWidget(sbCoarse, 0, 1);
  modes->addWidget(sbFine, 1, 0);
  modes->addWidget(sbDigital, 1, 1);
  left->addLayout(modes);
  left->addWidget(GroupBox15);
  left->addWidget(lPosIs);
  left->addWidget(Panel15);
  left->addStretch(1);

  // Map panel with the pictures of the other mouse modes over it.
  p3 = Panel<TCanvasPanel>(tsJoy, "p3");
  p3->setAutoFillBackground(false);
  p3->SetColor(Qt::black);
  p3->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  Image2 = Make<TCanvasPanel>(p3, "Image2");
  // The system cursor is hidden over Image2.
  Image2->setCursor(Qt::BlankCursor);
  imAxisXY = Make<TCanvasPanel>(p3, "imAxisXY");
  imAxisXY->SetColor(QColor(0x30, 0x30, 0x30));
  // imAxisXY and imTargetXY start hidden and share Image2's cell.
  imAxisXY->hide();
  imTargetXY = Make<TCanvasPanel>(p3, "imTargetXY");
  imTargetXY->SetColor(QColor(0x20, 0x20, 0x40));
  imTargetXY->hide();

  // Arrow panel of the Digital mode.
  gbJoy = Panel<QFrame>(p3, "gbJoy");
  bXup = Button(gbJoy, "bXup", Text(texts::kJogXUp));
  bXDown = Button(gbJoy, "bXDown", Text(texts::kJogXDown));
  bYUp = Button(gbJoy, "bYUp", Text(texts::kJogYUp));
  bYdown = Button(gbJoy, "bYdown", Text(texts::kJogYDown));
  BzUp = Button(gbJoy, "BzUp", Text(texts::kJogZUp));
  bZdown = Button(gbJoy, "bZdown", Text(texts::kJogZDown));
  bYUp1 = Button(gbJoy, "bYUp1", Text(texts::kJogStop));
  bYUp3 = Button(gbJoy, "bYUp3", Text(texts::kJogStop));
  // All eight jog buttons are fixed at 56 by 40 pixels so the cross of arrows lines up. bYUp1 and
  // bYUp3 carry the stop caption and sit in the centre of the XY cross and the middle of the Z
  // column.
  for (QPushButton* b : {bXup, bXDown, bYUp, bYdown, BzUp, bZdown, bYUp1, bYUp3}) b->setFixedSize(56, 40);
  tb1 = Make<QSlider>(gbJoy, "tb1");
  tb1->setOrientation(Qt::Vertical);
  tb1->setRange(0, 100);
  // tb1 runs from 0 to 100 and starts at 1 with a page step of 5. tb001 below has the same range
  // but starts at 0 with a page step of 10.
  tb1->setValue(1);
  tb1->setPageStep(5);
  tb001 = Make<QSlider>(gbJoy, "tb001");
  tb001->setOrientation(Qt::Vertical);
  tb001->setRange(0, 100);
  tb001->setValue(0);
  tb001->setPageStep(10);
  eS = CalcEdit(gbJoy, "eS", Text(texts::kArrStep1));
  eS->setText(Text(texts::kJogStepMm0));
  eS->setMaximumWidth(90);
  lArrStep1 = Label(gbJoy, "lArrStep1", Text(texts::kArrStep1));
  lArrStep2 = Label(gbJoy, "lArrStep2", Text(texts::kArrStep2));

  Panel8 = Panel<QFrame>(gbJoy, "Panel8");
  lJoysp = Label(Panel8, "lJoysp", Text(texts::kDesignJoysp));
  udSP = Make<QSpinBox>(Panel8, "udSP");
  udSP->setRange(0, 25000);
  udSP->setValue(6000);
  udSP->setSingleStep(1000);
  // Without the group separator, the value shows as 6000 in every locale, not with a thousands
  // mark.
  udSP->setGroupSeparatorShown(false);
  Edit3 = udSP->findChild<QLineEdit*>();
  // The spin box's inner line edit is only renamed here and stays editable, unlike Edit8.
  if (Edit3) Edit3->setObjectName(QStringLiteral("Edit3"));
  bSetSP = Button(Panel8, "bSetSP", Text(texts::kSpindleM3));
  bSetSP1 = Button(Panel8, "bSetSP1", Text(texts::kSpindleM4));
  bSetSP3 = Button(Panel8, "bSetSP3", Text(texts::kSpindleM5));
  {
    auto* l = new QGridLayout(Panel8);
    l->addWidget(lJoysp, 0, 0, 1, 3);
    l->addWidget(udSP, 1, 0, 1, 3);
    l->addWidget(bSetSP, 2, 0);
    l->addWidget(bSetSP1, 2, 1);
    l->addWidget(bSetSP3, 2, 2);
  }

  Panel13 = Panel<QFrame>(gbJoy, "Panel13");
  Panel13->setFixedWidth(90);
  lmms = Label(Panel13, "lmms", Text(texts::kJogSpeed0));
  tbSpeed = Make<QSlider>(Panel13, "tbSpeed");
  tbSpeed->setOrientation(Qt::Vertical);
  // The speed slider runs from 1 to 50 and starts at 1, its lowest value.
  tbSpeed->setRange(1, 50);
  tbSpeed->setValue(1);
  lmms1 = Label(Panel13, "lmms1", Text(texts::kJogFeed0));
  {
    auto* l = new QVBoxLayout(Panel13);
    l->addWidget(lmms, 0, Qt::AlignHCenter);
    l->addWidget(tbSpeed, 1, Qt::AlignHCenter);
    l->addWidget(lmms1, 0, Qt::AlignHCenter);
  }
  {
    // The arrows form a 3 by 3 cross: Y up on top, X down and X up to the left and right of the
    // centre stop, and Y down below. The Z buttons stack beneath with their own stop in the
    // middle.
    auto* xy = new QGridLayout();
    xy->addWidget(bYUp, 0, 1);
    xy->addWidget(bXDown, 1, 0);
    xy->addWidget(bYUp1, 1, 1);
    xy->addWidget(bXup, 1, 2);
    xy->addWidget(bYdown, 2, 1);
    auto* z = new QVBoxLayout();
    z->addWidget(BzUp);
    z->addWidget(bYUp3);
    z->addWidget(bZdown);
    auto* step = new QGridLayout();
    step->addWidget(lArrStep2, 0, 0, 1, 2);
    step->addWidget(tb1, 1, 0);
    step->addWidget(tb001, 1, 1);
    step->addWidget(lArrStep1, 2, 0, 1, 2);
    step->addWidget(eS, 3, 0, 1, 2);
    auto* arrows = new QVBoxLayout();
    arrows->addLayout(xy);
    arrows->addLayout(z);
    arrows->addWidget(Panel8);
    arrows->addStretch(1);
    auto* l = new QHBoxLayout(gbJoy);
    l->addLayout(step);
    l->addLayout(arrows);
    l->addWidget(Panel13);
  }
  // The arrow panel starts hidden and shares cell (0, 0) with the map pictures. Having been
  // created after them, it draws over them when shown.
  gbJoy->hide();
  {
    auto* l = new QGridLayout(p3);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Image2, 0, 0);
    l->addWidget(imAxisXY, 0, 0);
    l->addWidget(imTargetXY, 0, 0);
    l->addWidget(gbJoy, 0, 0);
  }

  // Z panel: two buttons at the top, the Z pictures, the stop button.
  pZ = Panel<QFrame>(tsJoy, "pZ");
  // Fixed at 110 pixels so the map p3 takes the spare width.
  pZ->setFixedWidth(110);
  bgotoW = Button(pZ, "bgotoW", Text(texts::kGotoW));
  bgotoWZ = Button(pZ, "bgotoWZ", Text(texts::kGotoWZ));
  imReal = Make<TCanvasPanel>(pZ, "imReal");
  imReal->SetColor(QColor(0x20, 0x20, 0x20));
  imAxisZ = Make<TCanvasPanel>(pZ, "imAxisZ");
  imAxisZ->SetColor(QColor(0x30, 0x30, 0x30));
  // imAxisZ and imTargetZ start hidden and share imReal's cell in the pics grid.
  imAxisZ->hide();
  imTargetZ = Make<TCanvasPanel>(pZ, "imTargetZ");
  imTargetZ->SetColor(QColor(0x20, 0x20, 0x40));
  imTargetZ->hide();
  bJoyStop = Button(pZ, "bJoyStop", Text(texts::kJogStop));
  {
    auto* pics = new QGridLayout();
    pics->addWidget(imReal, 0, 0);
    pics->addWidget(imAxisZ, 0, 0);
    pics->addWidget(imTargetZ, 0, 0);
    auto* l = new QVBoxLayout(pZ);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(bgotoW);
    l->addWidget(bgotoWZ);
    // The pictures take all spare height, which keeps bJoyStop at the bottom.
    l->addLayout(pics, 1);
    l->addWidget(bJoyStop);
  }

  auto* l = new QHBoxLayout(tsJoy);
  l->setContentsMargins(2, 2, 2, 2);
  l->addLayout(left);
  l->addWidget(p3, 1);
  l->addWidget(pZ);
}

void TForm1::CreateSetupTab() {
  Lhelp = Label(tsSetup, "Lhelp", Text(texts::kLhelp));
  // Word wrap with a minimum height of 36 keeps a long help text readable in the strip above the
  // tables.
  Lhelp->setWordWrap(true);
  Lhelp->setMinimumHeight(36);
  Lhelp->setFrameShape(QFrame::StyledPanel);

  Label7 = Label(tsSetup, "Label7", Text(texts::kDesignUstTitle));
  sgUst = Make<QTableWidget>(tsSetup, "sgUst");
  SetupGrid(sgUst, 4, 12, 1, 1);
  // Four widths for the settings grid: a 166-pixel title column and three columns of 62.
  ColumnWidths(sgUst, {166, 62, 62, 62});
  FitGrid(sgUst);

  Label4 = Label(tsSetup, "Label4", Text(texts::kDesignSpindelTitle));
  sgSpindel = Make<QTableWidget>(tsSetup, "sgSpindel");
  SetupGrid(sgSpindel, 3, 4, 1, 1);
  ColumnWidths(sgSpindel, {122, 58, 58});
  FitGrid(sgSpindel);
  QStringList note;
  // kLabel14 is a sequence of C strings. Each one is passed through Text and joined with newlines
  // into the one label.
  for (const char* line : texts::kLabel14) note << Text(line);
  Label14 = Label(tsSetup, "Label14", note.join(QLatin1Char('\n')));

  Label15 = Label(tsSetup, "Label15", Text(texts::kDesignSignalsTitle));
  sgSignals = Make<QTableWidget>(tsSetup, "sgSignals");
  SetupGrid(sgSignals, 2, 13, 1, 1);
  ColumnWidths(sgSignals, {104, 46});
  FitGrid(sgSignals);
  SetCell(sgSignals, 1, 0, Text(texts::kPolarityTitle));
  // Twelve fixed titles. For r = 1 to 12, the loop below uses signalTitles[r - 1], so "Step X"
  // goes to r = 1 and "Min X" to r = 12.
  const char* const signalTitles[] = {"Step X",     "Step Y",     "Step Z",  "Dir X", "Dir Y", "Dir Z",
                                      "Sp Forward", "Sp Reverse", "Cooling", "Max Y", "Max X", "Min X"};
  for (int r = 1; r <= 12; ++r) SetCell(sgSignals, 0, r, QString::fromLatin1(signalTitles[r - 1]));
  sgInput = Make<QTableWidget>(tsSetup, "sgInput");
  SetupGrid(sgInput, 2, 8, 1, 1);
  ColumnWidths(sgInput, {96, 46});
  FitGrid(sgInput);
  // The input grid gets the same polarity heading as the output grid, but no fixed titles here.
  SetCell(sgInput, 1, 0, Text(texts::kPolarityTitle));

  lReserve1 = Label(tsSetup, "lReserve1", Text(texts::kReserve1));
  bApply = Button(tsSetup, "bApply", Text(texts::kDesignApply));
  bCancel = Button(tsSetup, "bCancel", Text(texts::kCancel));
  lReserve = Label(tsSetup, "lReserve", Text(texts::kDesignReserve));
  bsaveRes = Button(tsSetup, "bsaveRes", Text(texts::kDesignSaveRes));
  bLoadRes = Button(tsSetup, "bLoadRes", Text(texts::kDesignLoadRes));

  auto* spindle = new QVBoxLayout();
  spindle->addWidget(Label4);
  spindle->addWidget(sgSpindel);
  spindle->addWidget(Label14);
  spindle->addStretch(1);
  auto* signalGrids = new QHBoxLayout();
  signalGrids->addWidget(sgSignals, 0, Qt::AlignTop);
  signalGrids->addWidget(sgInput, 0, Qt::AlignTop);
  auto* signalBox = new QVBoxLayout();
  signalBox->addWidget(Label15);
  signalBox->addLayout(signalGrids);
  signalBox->addStretch(1);
  auto* machine = new QVBoxLayout();
  machine->addWidget(Label7);
  machine->addWidget(sgUst);
  machine->addStretch(1);
  auto* tables = new QHBoxLayout();
  tables->addLayout(machine);
  tables->addLayout(spindle);
  tables->addLayout(signalBox);
  tables->addStretch(1);

  auto* buttons = new QGridLayout();
  buttons->addWidget(lReserve1, 0, 0, 1, 2);
  buttons->addWidget(bApply, 1, 0);
  buttons->addWidget(bCancel, 1, 1);
  buttons->addWidget(lReserve, 0, 3, 1, 2);
  buttons->addWidget(bsaveRes, 1, 3);
  buttons->addWidget(bLoadRes, 1, 4);
  // Column 2 holds nothing and takes the stretch, which pushes the Apply/Cancel pair to the left
  // and the save/load pair to the right.
  buttons->setColumnStretch(2, 1);

  auto* l = new QVBoxLayout(tsSetup);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(Lhelp);
  l->addLayout(tables, 1);
  l->addLayout(buttons);
}

void TForm1::CreateHelpTab() {
  MemoHelp = Make<QPlainTextEdit>(tHelp, "MemoHelp");
  // The help text fills the whole tab apart from the 2-pixel margins.
  auto* l = new QVBoxLayout(tHelp);
  l->setContentsMargins(2, 2, 2, 2);
  l->addWidget(MemoHelp);
}

void TForm1::CreateHiddenTab() {
  // The spindle command table's design content: titles and a sample M3 frame.
  sg1 = Make<QTableWidget>(TabSheet1, "sg1");
  SetupGrid(sg1, 6, 21, 1, 1);
  // Indices 0 to 5 read all six entries of kSpindleGridTitles.
  for (int c = 0; c < 6; ++c) SetCell(sg1, c, 0, Text(texts::kSpindleGridTitles[c]));
  SetCell(sg1, 0, 1, Text(texts::kSpindleGridEnabled));
  // For r = 2 to 17, the entry is kSpindleGridByte followed by r - 1, so the labels run from 1 at
  // r = 2 to 16 at r = 17.
  for (int r = 2; r <= 17; ++r) SetCell(sg1, 0, r, Text(texts::kSpindleGridByte) + QString::number(r - 1));
  const char* const sample[] = {"1", "3A", "1", "3", "1", "3", "CRCL", "CRCH"};
  // sample[k] goes to (1, 1 + k) for k = 0 to 7. The first sample therefore shares its second
  // index with the enabled entry at (0, 1), and the last lands at (1, 8).
  for (int k = 0; k < 8; ++k) SetCell(sg1, 1, 1 + k, QString::fromLatin1(sample[k]));

  sgState = Make<QTableWidget>(TabSheet1, "sgState");
  // Built with the arguments 0 and 0 where the other grids pass 1, and it is not passed to
  // ColumnWidths or FitGrid, so it keeps its default size.
  SetupGrid(sgState, 4, 12, 0, 0);
  SetCell(sgState, 0, 1, Text(texts::kStateFile));
  SetCell(sgState, 0, 2, Text(texts::kStateStartSess));
  SetCell(sgState, 0, 3, Text(texts::kStateForm));
  SetCell(sgState, 0, 5, Text(texts::kStateStartExe));
  SetCell(sgState, 1, 0, Text(texts::kLetterX));
  SetCell(sgState, 2, 0, Text(texts::kLetterY));
  // The axis letters fill (1, 0) to (3, 0), beside the file, session, form and start entries set
  // above.
  SetCell(sgState, 3, 0, Text(texts::kLetterZ));

  auto* l = new QHBoxLayout(TabSheet1);
  l->addWidget(sg1);
  l->addWidget(sgState);
}

}  // namespace cncctl
