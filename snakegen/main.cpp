/*
 * Runs the Qt event loop with the generator window shown.
 */
#include "unit22.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  snakegen::TForm1 form;
  form.show();
  return app.exec();
}
