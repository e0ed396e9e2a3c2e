/*
 * Starts the editor: file-size signal ignored, translations installed, main window fitted to the
 * primary screen and shown.
 */
#include "filesizesignal.h"
#include "screenfit.h"
#include "translations.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  qtc::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  qtc::InstallTranslations(app);
  cam::TForm22 form;
  qtc::FitOnPrimaryScreen(&form);
  form.show();
  return app.exec();
}
