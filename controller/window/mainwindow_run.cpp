// The main window's handlers of a program run and of the spindle table: the
// run's logic (run.h) and the block M codes (mcodes.h) bound to the Work
// tab's controls.
#include "mainwindow.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "board.h"
#include "canvaspanel.h"
#include "captions.h"
#include "ctltexts.h"
#include "ctlglobals.h"
#include "ctltexts.h"
#include "gridadapter.h"
#include "gridcells.h"
#include "handjog.h"
#include "jog.h"
#include "notices.h"
#include "qnumtext.h"
#include "preview.h"
#include "qpainter_canvas.h"
#include "zzerodialog.h"

namespace cncctl {

namespace {

// The run's own message when the planner refuses a move: the machine stands
// at the end of the line before, and the operator must know the run ended.
QString MoveRefusedText(int32_t line) {
  return QString::fromUtf8(texts::kMoveRefusedHead) + qtc::FormatIntQ(int64_t{line} + 1) +
         QString::fromUtf8(texts::kMoveRefusedTail);
}

// Rows above the current line when the listing follows a run.
constexpr int32_t kRowsAboveCurrent = 4;

void SelectListLine(QListView* list, int32_t line, bool scroll) {
  QAbstractItemModel* model = list->model();
  if (model == nullptr || line < 0 || line >= model->rowCount()) return;
  const QModelIndex at = model->index(line, 0);
  list->setCurrentIndex(at);
  if (scroll && line > kRowsAboveCurrent) {
    list->scrollTo(model->index(line - kRowsAboveCurrent, 0), QAbstractItemView::PositionAtTop);
  } else {
    list->scrollTo(at);
  }
}

}  // namespace

TMCodeView TForm1::MCodeView() {
  TMCodeView v;
  v.RemindersOff = [this] { return chbspon->isChecked(); };
  v.WorkTabActive = [this] { return pc1->currentWidget() == tsWork; };
  v.FeedOverridePercent = [this] { return static_cast<int32_t>(tbFors->value()); };
  v.SetCoolantLabel = [this](const QString& t) { lCool->setText(t); };
  v.SetSpindleLabel = [this](const QString& t) { lSpindel->setText(t); };
  v.SetFeedLabel = [this](const QString& t) { lFill->setText(t); };
  v.ShowSpinPanel = [this](bool shown, const QString& caption) {
    PRazgon->setText(caption);
    PRazgon->setVisible(shown);
    if (shown) PRazgon->raise();
  };
  v.SetSpindleIcon = [this](int32_t icon) {
    imSP3->setVisible(icon == 3);
    imSP4->setVisible(icon == 4);
    imSP5->setVisible(icon == 5);
  };
  v.SetCoolantIcon = [this](bool shown) { ImCool->setVisible(shown); };
  return v;
}

TRunView TForm1::RunView() {
  TRunView v;
  v.Lines = &cnc::ProgramLines;
  v.BeginRun = [this] {
    pc1->tabBar()->hide();
    bGo->hide();
    // The run panel: postpone and pause offered, the pause panel away.
    bSession->show();
    bPause->show();
    GbCorrZ->hide();
    TimerSP->start();
  };
  v.EndRun = [this] {
    // A run stopped while paused leaves the pause panel up.
    GbCorrZ->hide();
    bPause->hide();
    bGo->show();
    bOption->show();
    pc1->tabBar()->show();
    TimerDelay->start();
  };
  v.SelectLine = [this](int32_t line, bool scroll) { SelectListLine(lb2, line, scroll); };
  v.ShowStatusLine = [this](const QString& t) { Edit4->setText(t); };
  v.ShowFeed = [this](const QString& t) { lFill->setText(t); };
  v.ShowBlock = [this](const cnc::TGCommand& block) {
    EditAsGrid(sgXYZ, [&](cnc::TGridTable& g) { WriteBlockToGrid(g, block); });
  };
  v.ShowComp = [this](int32_t comp) {
    ImG40->setVisible(comp == 40);
    ImG41->setVisible(comp == 41);
    imG42->setVisible(comp == 42);
  };
  v.ShowTimes = [this](const QString& remaining, const QString& estimate, const QString& elapsed) {
    SetCell(sgTime, 1, 0, remaining);
    SetCell(sgTime, 1, 1, estimate);
    SetCell(sgTime, 1, 2, elapsed);
  };
  v.ClearWork = [this] {
    if (WorkBmp.isNull()) return;
    workBmpHeight_ = P2->height();  // nothing drawn yet to move
    cnc::QPainterCanvas canvas(WorkBmp);
    cnc::ClearCanvas(canvas);
  };
  v.DrawBlock = [this](const cnc::TGCommand& block, cnc::TColor color) {
    if (WorkBmp.isNull()) return;
    KeepWorkBmpOnPanel();
    DrawFor(P2, [&] {
      cnc::QPainterCanvas canvas(WorkBmp);
      cnc::DrawSegment(canvas, block, color);
    });
  };
  v.PresentWork = [this] { P2->CopyFrom(WorkBmp, cnc::WorkRect); };
  v.MoveRefused = [](int32_t line) { ShowNotice(MoveRefusedText(line)); };
  v.ShowProgress = [this](int32_t percent) {
    Edit4->setText(QString::fromUtf8(texts::kParseProgress) + QString::number(percent) + QLatin1Char('%'));
  };
  v.MCodes = MCodeView();
  return v;
}

void TForm1::bGoClick() {
  // Go pressed inside a jog's wait for the ring would run the program while
  // the jog's move is half sent: every move of the run would be refused
  // and the run would still go through its lines as if they were made.
  if (cnc::JogEmitting()) {
    Edit4->setText(QString::fromUtf8(texts::kWaitForMove));
    return;
  }
  ++runDepth_;
  RunProgram(RunView());
  --runDepth_;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Hidden, the window would leave the machine moving with no one to see
  // it or stop it: a run, a resume's moves, a lift or descent, a jog, a
  // roll-back. Whatever moves is stopped, and nothing that would start
  // again gets its chance: the timers (the delayed redraw clears the stop,
  // the status timer opens the alarm) and the Z-zero dialog's probing end.
  for (QTimer* t : {Timer1, TimerDelay, TimerUSB, TimerSP, TimerAnime, TimerJoy}) t->stop();
  StopForExit();
  StopRunningKeyJog();
  if (Form6 && Form6->isVisible()) Form6->reject();
  QWidget::closeEvent(event);
}

int32_t TForm1::LoadSpindel() {
  cnc::TGridTable grid = cnc::TableToGrid(*sg1);
  const int32_t n = LoadSpindleModel(UstDir + "mySpindel.sp", grid);
  cnc::GridToTable(grid, *sg1);
  return n;
}

}  // namespace cncctl
