// cncctl: the machine controller. The main window runs its start-up while
// it is created (the demonstration-mode message comes before the window is
// shown); the four dialogs follow, then the event loop.
#include <QApplication>

#include "ctltexts.h"
#include "filesizesignal.h"
#include "screenfit.h"
#include "translations.h"
#include "mainwindow.h"
#include "messagesdialog.h"
#include "alarmdialog.h"
#include "tooldialog.h"
#include "zzerodialog.h"

int main(int argc, char* argv[]) {
  qtc::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  qtc::InstallTranslations(app);
  QApplication::setApplicationName(QString::fromUtf8(cncctl::texts::kAppTitle));

  auto* form1 = new cncctl::TForm1();
  cncctl::form3 = new cncctl::Tform3(form1);
  cncctl::Form4 = new cncctl::TForm4(form1);
  cncctl::Form5 = new cncctl::TForm5(form1);
  cncctl::Form6 = new cncctl::TForm6(form1);
  qtc::FitOnPrimaryScreen(form1);
  form1->show();
  const int rc = app.exec();
  // The shutdown saves and leaves the board; the dialogs go with the window.
  delete form1;
  cncctl::WindowState.Reset();
  return rc;
}
