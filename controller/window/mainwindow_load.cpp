// The main window's handlers of program loading: the Load button and the
// window's answers to the loader.
#include "mainwindow_load.h"

#include "mainwindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "canvaspanel.h"
#include "ctltexts.h"
#include "gnoumeter.h"
#include "gridcells.h"
#include "listingmodel.h"
#include "msgbox.h"
#include "notices.h"
#include "preview.h"
#include "run.h"
#include "tooldialog.h"

namespace cncctl {

TLoadHost WindowLoadHost(TForm1& form) {
  TForm1* const w = &form;
  TLoadHost host;
  host.ShowNotice = [](const QString& text) { ShowNotice(text); };
  host.ShowMessage = [w](const QString& text) { qtc::ShowMessage(w, text); };
  host.SetToolDialogCaption = [](const QString& caption) {
    if (Form5) Form5->setWindowTitle(caption);
  };
  // Without the dialog (it is created after the window) the proposal stands.
  host.AskToolDiameter = [](int32_t tool) {
    if (Form5) Form5->AskToolDiameter(tool);
  };
  host.SetZMeterRange = [w](double maxZ, double minZ) {
    w->zMeter->SetValueMax(maxZ);
    w->zMeter->SetValueMin(minZ);
  };
  host.SetListings = [w](const std::vector<std::string>* lines) {
    SetListing(w->lb1, lines);
    SetListing(w->lb2, lines);
  };
  host.SetEstimate = [w](const QString& text) { SetCell(w->sgTime0, 1, 2, text); };
  host.FitView = [w] { cnc::FitProgramView(w->P1->width(), w->P1->height()); };
  host.SetCaption = [w](const QString& caption) { w->setWindowTitle(caption); };
  host.ShowProgress = [w](int32_t percent) {
    w->Edit4->setText(QString::fromUtf8(texts::kLoadProgress) + QString::number(percent) + QLatin1Char('%'));
  };
  // Paint and timers run; a click or a key waits until the load is done, so
  // nothing can start a run or another load halfway through this one.
  host.ProcessEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  return host;
}

bool TForm1::LoadChosenFile(const QString& path) {
  PStopSession->hide();
  const QString status = Edit4->text();
  // A refused file leaves the listings, the buttons and the session alone.
  if (LoadGcodeFile(path, WindowLoadHost(*this)) != kLoadOk) {
    Edit4->setText(status);  // no progress left standing
    return false;
  }
  SetStateFileName(path);
  SetStateStopLine(QString());
  StopLine = 0;
  pSession->hide();
  bLoad->show();
  TimerDelay->start();
  Edit4->setText(path);
  Image1->ClearPicture();
  bAnimate->show();
  bGo->show();
  bStop0->hide();
  cnc::FitProgramView(P1->width(), P1->height());
  return true;
}

void TForm1::bLoadClick() {
  if (OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty()) {
    if (!LoadChosenFile(OpenDialog1->selectedFiles().constFirst())) return;
  }
  DoEvents();
  TimerDelay->start();  // the G-code tab redraws its preview 100 ms later
}

}  // namespace cncctl
