#include "unit11.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  spindlesetup::TForm11 form;
  form.show();
  return app.exec();
}
