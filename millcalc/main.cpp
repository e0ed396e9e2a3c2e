#include "filesizesignal.h"
#include "screenfit.h"
#include "translations.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  qtc::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  qtc::InstallTranslations(app);
  millcalc::TForm33 form;
  // Placed, not left to the window manager, which may put the window where
  // its title bar pushes the bottom below a 600-pixel screen.
  qtc::FitOnPrimaryScreen(&form);
  form.show();
  return app.exec();
}
