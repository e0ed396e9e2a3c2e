#include "unit22.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  cam::TForm22 form;
  form.show();
  return app.exec();
}
