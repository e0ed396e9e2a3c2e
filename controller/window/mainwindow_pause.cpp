// The main window's handlers of pause, resume, postpone and the session:
// the pause logic (pause.h) and the session grid (session.h) bound to the
// Work and G-code tabs' controls.
#include "qtext.h"
#include "mainwindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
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
#include "ctlglobals.h"
#include "ctltexts.h"
#include "gridadapter.h"
#include "gridcells.h"
#include "loader.h"
#include "msgbox.h"
#include "notices.h"
#include "pause.h"
#include "preview.h"
#include "qpainter_canvas.h"
#include "session.h"
#include "mainwindow_load.h"

namespace cncctl {

namespace {

using qtc::Text;

void SelectRow(QListView* list, int32_t line) {
  QAbstractItemModel* model = list->model();
  if (model == nullptr || line < 0 || line >= model->rowCount()) return;
  list->setCurrentIndex(model->index(line, 0));
}

// During a run or a pause the tab bar is hidden and no key may change the
// tab: entering another tab would send the board manual-mode commands that
// rewrite its counters mid-job.
bool IsTabKey(const QKeyEvent* e) {
  const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
  switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return ctrl;
    default:
      return false;
  }
}

}  // namespace

bool TForm1::TabsLocked() const { return pc1->tabBar()->isHidden(); }

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && TabsLocked() &&
      IsTabKey(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::WirePauseControls() {
  pc1->installEventFilter(this);
  connect(bPause, &QPushButton::clicked, this, &TForm1::bPauseClick);
  connect(bResume, &QPushButton::clicked, this, &TForm1::bResumeClick);
  connect(bSession, &QPushButton::clicked, this, &TForm1::bSessionClick);
  connect(bSession1, &QPushButton::clicked, this, &TForm1::bSession1Click);
  connect(bLoad1, &QPushButton::clicked, this, &TForm1::bLoad1Click);
  connect(bLoad2, &QPushButton::clicked, this, &TForm1::bLoad2Click);
  connect(PStopSession, &TCanvasPanel::MouseDown, this, [this] { PStopSessionClick(); });
}

TPauseView TForm1::PauseView() {
  TPauseView v;
  v.Lines = &cnc::ProgramLines;
  v.ShowPausePanel = [this] {
    bPause->hide();
    GbCorrZ->show();
    GbCorrZ->raise();
    bOption->show();
    bSession->show();
  };
  v.ShowRunPanel = [this] {
    bSession->show();
    bPause->show();
    GbCorrZ->hide();
    TimerSP->start();
  };
  v.HidePausePanel = [this] {
    GbCorrZ->hide();
    gbOptions->hide();
    TimerSP->start();
  };
  v.ShowStopPanel = [this] {
    GbCorrZ->hide();
    PStopSession->show();
    PStopSession->raise();
    gbOptions->hide();
  };
  v.HideStopPanel = [this] { PStopSession->hide(); };
  v.ShowTabs = [this](bool shown) { pc1->tabBar()->setVisible(shown); };
  v.SelectLine = [this](int32_t line) {
    SelectRow(lb1, line);
    SelectRow(lb2, line);
  };
  v.ShowPauseButton = [this] { bPause->show(); };
  v.ReadPosition = [this] { ReadIdlePosition(); };
  v.TakeIdlePosition = [this] {
    ReadIdlePosition();
    positionHeld_ = true;
  };
  v.DrawLine = [this](const cnc::TGCommand& block) {
    if (WorkBmp.isNull()) return;
    KeepWorkBmpOnPanel();
    DrawFor(P2, [&] {
      cnc::QPainterCanvas canvas(WorkBmp);
      cnc::DrawSegment(canvas, block, 0);
    });
    P2->CopyFrom(WorkBmp, cnc::WorkRect);
  };
  v.StartRun = [this] { bGoClick(); };
  // quit() first asks every window to close and gives up when one refuses
  // (the end-switch alarm closes only through its buttons); exit() ends the
  // event loop once control is back in it, and main's shutdown follows.
  v.Terminate = [] { QCoreApplication::exit(0); };
  v.MCodes = MCodeView();
  return v;
}

void TForm1::bPauseClick() { PauseRun(PauseView()); }
void TForm1::bResumeClick() {
  if (!ResumeRun(PauseView())) TellPressDropped();
}
void TForm1::bSession1Click() { QuickExit(PauseView()); }
void TForm1::bResetClick() { ResetAndExit(PauseView()); }
void TForm1::bSessionClick() { PostponeRun(PauseView()); }
void TForm1::PStopSessionClick() {
  if (PStopSession->isHidden()) return;
  ResumePostponed(PauseView());
}

void TForm1::bLoad2Click() {
  pSession->hide();
  bLoad->show();
  StopLine = 0;
  bGo->show();
  TimerDelay->start();
}

void TForm1::bLoad1Click() {
  pSession->hide();
  pc1->setCurrentWidget(tsWork);
  pc1->tabBar()->hide();
  TPauseView view = PauseView();
  bool ran = false;
  view.StartRun = [this, &ran] {
    ran = true;
    bGoClick();
  };
  view.SelectLine(StopLine);
  Image1->ClearPicture();
  bAnimate->show();
  bStop0->hide();
  cnc::SleepMs(100);
  DoEvents();
  ResumeFromStop(view);
  // A resume that could not run (no listing, no such line, a stop during
  // its moves) gives the idle controls back; the job stays on offer.
  if (!ran) {
    bPause->hide();
    bGo->setVisible(!cnc::ProgramLines.empty());
    pc1->tabBar()->show();
  }
}

// ---- Session ------------------------------------------------------------------------

void TForm1::SetStateFileName(const QString& text) { SetCell(sgState, 1, 1, text); }
QString TForm1::GetStateFileName() const { return Cell(sgState, 1, 1); }
void TForm1::SetStateStopLine(const QString& text) { SetCell(sgState, 2, 1, text); }
QString TForm1::GetStateStopLine() const { return Cell(sgState, 2, 1); }
void TForm1::SetStateZSensor(const QString& text) { SetCell(sgState, 3, 1, text); }
QString TForm1::GetStateZSensor() const { return Cell(sgState, 3, 1); }

bool TForm1::SaveStateFile() {
  TSessionSave values;
  values.StopLine = StopLine;
  values.StopPoint = StopPoint;
  values.StartPoint = StartPoint;
  // A maximised or minimised window keeps the size loaded at start; a
  // normal window, also one never shown, gives its own. With no size loaded
  // (a first start) the size it has when not maximised stands in, or the
  // next start would open at the default size with the file saying nothing.
  if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
    values.WidthHeight = std::make_pair(static_cast<int32_t>(width()), static_cast<int32_t>(height()));
  } else if (!SessionSizeLoaded()) {
    const QSize normal = normalGeometry().isValid() ? normalGeometry().size() : size();
    values.WidthHeight = std::make_pair(static_cast<int32_t>(normal.width()), static_cast<int32_t>(normal.height()));
  }
  values.ReminderOff = chbspon->isChecked();
  values.Fors = tbFors->value();
  const QString path = UstDir + QString::fromLatin1(kStateFileName);
  std::string error;
  bool saved = false;
  EditAsGrid(sgState, [&](cnc::TGridTable& g) {
    FillSessionGrid(g, values);
    saved = SaveSessionFile(g, path.toStdString(), &error);
  });
  return saved;
}

bool TForm1::SessionSizeLoaded() const {
  bool width = false, height = false;
  Cell(sgState, 1, 3).toInt(&width);
  Cell(sgState, 2, 3).toInt(&height);
  return width && height;
}

TSessionRead TForm1::LoadStateFile(bool* loaded) {
  const QString path = UstDir + QString::fromLatin1(kStateFileName);
  cnc::TGridTable grid = cnc::TableToGrid(*sgState);
  const bool ok = LoadSessionFile(grid, path.toStdString());
  if (loaded) *loaded = ok;
  if (!ok) return {};
  cnc::GridToTable(grid, *sgState);
  const TSessionRead r = ReadSessionGrid(grid);
  if (r.StopPoint) StopPoint = *r.StopPoint;
  if (r.StartPoint) StartPoint = *r.StartPoint;
  if (r.Fors) tbFors->setValue(*r.Fors);
  chbspon->setChecked(r.ReminderOff);
  resize(r.Width, height());
  resize(width(), r.Height);
  return r;
}

void TForm1::Timer1Timer() {
  Timer1->stop();
  RestoreSession();
}

void TForm1::RestoreSession() {
  bool loaded = false;
  const TSessionRead read = LoadStateFile(&loaded);
  // From here on the exit writes the session back, whatever the restore
  // found.
  SessionLoaded = true;
  LastFileName = GetStateFileName();
  StopLine = 0;
  const QString stopText = GetStateStopLine();
  if (!stopText.isEmpty()) {
    bool ok = false;
    const int32_t line = stopText.toInt(&ok);
    if (!ok) return;
    StopLine = line;
  }
  // A resume needs both points: a session read only in part offers none.
  if (StopLine > 0 && (!loaded || !read.StopPoint || !read.StartPoint)) StopLine = 0;
  if (LastFileName.isEmpty() || !QFileInfo(LastFileName).isFile()) return;
  if (StopLine > 0) pSession->show();
  if (LoadGcodeFile(LastFileName, WindowLoadHost(*this)) != kLoadOk) return;
  Edit4->setText(Text(texts::kLastFile) + LastFileName + Text(texts::kLastFileLine) + stopText);
  Image1->ClearPicture();
  bAnimate->show();
  bGo->setVisible(StopLine <= 0);
  bStop0->hide();
  cnc::FitProgramView(P1->width(), P1->height());
  DoEvents();
  TimerDelay->start();
}

}  // namespace cncctl
