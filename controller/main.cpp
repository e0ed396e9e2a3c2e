#include "unit3.h"
#include "unit4.h"
#include "unit5.h"
#include "unit6.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("CNC-Morvik");
  QMainWindow window;
  window.setWindowTitle("CNC-Morvik");
  cncctl::form3 = new cncctl::Tform3(&window);
  cncctl::Form4 = new cncctl::TForm4(&window);
  cncctl::Form5 = new cncctl::TForm5(&window);
  cncctl::Form6 = new cncctl::TForm6(&window);
  window.show();
  return app.exec();
}
