#include "filesizesignal.h"
#include "screenfit.h"
#include "translations.h"
#include "mainwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
  qtc::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  qtc::InstallTranslations(app);
  cam::TForm22 form;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) qtc::FitOnScreen(&form, screen->availableGeometry());
  form.show();
  return app.exec();
}
