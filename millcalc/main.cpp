#include "unit33.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  millcalc::TForm33 form;
  form.show();
  return app.exec();
}
