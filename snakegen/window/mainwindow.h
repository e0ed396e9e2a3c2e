// The facing generator's window: the rectangle, depth and steps in, one
// button, the program out in the memo and in gcode/snake.nc. The window only
// wires its controls to the plain functions of snake.h.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qtc {
class TCalcEdit;
}

namespace snakegen {

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `programDir` is the folder whose gcode/ receives the program: the
  // executable's folder in the program, a scratch folder in tests.
  explicit TForm1(const QString& programDir = QCoreApplication::applicationDirPath(),
                  QWidget* parent = nullptr);

  QString GcodeDir() const { return gcodeDir_; }
  QString OutFile() const { return outFile_; }

  QGroupBox* GroupBox1 = nullptr;  // X range and step
  qtc::TCalcEdit* cLeft = nullptr;
  qtc::TCalcEdit* cRight = nullptr;
  qtc::TCalcEdit* cStepX = nullptr;
  QGroupBox* GroupBox2 = nullptr;  // Y range and step
  qtc::TCalcEdit* cNear = nullptr;
  qtc::TCalcEdit* cFar = nullptr;
  qtc::TCalcEdit* cStepY = nullptr;
  QGroupBox* GroupBox3 = nullptr;  // surface, face and depth per level
  qtc::TCalcEdit* cTop = nullptr;
  qtc::TCalcEdit* cBottom = nullptr;
  qtc::TCalcEdit* cStepZ = nullptr;
  qtc::TCalcEdit* cF1000 = nullptr;
  qtc::TCalcEdit* cBottom2 = nullptr;  // spindle speed, shown only
  QPushButton* BitBtn1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* imXY = nullptr;
  QLabel* imY = nullptr;
  QLabel* imX = nullptr;

 public slots:
  // Generate: read, plan, show and save; bad input is reported and nothing
  // is written.
  void BitBtn1Click();

 private:
  void FormCreate(const QString& programDir);

  QString gcodeDir_;
  QString outFile_;
};

}  // namespace snakegen
