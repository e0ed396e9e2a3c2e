/*
 * Starts the spindle editor: application, translations, then the window until it closes.
 */
#include "filesizesignal.h"
#include "translations.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  qtc::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  qtc::InstallTranslations(app);
  // Created after app, since its default folder comes from applicationDirPath().
  spindlesetup::TForm11 form;
  form.show();
  return app.exec();
}
