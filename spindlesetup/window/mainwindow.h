// The spindle command-set editor's window: the grid of the five frames, the
// model files, the test buttons with the sent bytes and the drive's reply,
// and the hand-over of the model to the controller. The window wires its
// controls to the plain functions of spindlelogic.h.
#pragma once

#include "spindlelogic.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;

namespace spindlesetup {

// An open or save dialog that remembers the file last chosen: after a cancel
// FileName still holds the previous choice (empty the first time).
class TFileDialogBox {
 public:
  TFileDialogBox(QWidget* parent, QFileDialog::AcceptMode mode) : parent_(parent), mode_(mode) {}
  // Runs the dialog modally; true when confirmed, FileName then the choice.
  bool Execute();
  bool IsSave() const { return mode_ == QFileDialog::AcceptSave; }

  QString FileName;
  QString Filter;
  QString InitialDir;
  QString DefaultExt;

  // Tests answer in the user's place: the chosen file, or nullopt for a
  // cancel. Empty: the real dialog runs.
  static std::function<std::optional<QString>(const TFileDialogBox&)> Answer;

 private:
  QWidget* parent_;
  QFileDialog::AcceptMode mode_;
};

class TForm11 : public QWidget {
  Q_OBJECT

 public:
  // `programDir` is the folder holding modbus/ and ust/: the executable's
  // folder in the program, a scratch folder in tests.
  explicit TForm11(const QString& programDir = QCoreApplication::applicationDirPath(), QWidget* parent = nullptr);
  ~TForm11() override;

  const TFolders& Folders() const { return folders_; }

  QLabel* Label1 = nullptr;
  QTableWidget* sg1 = nullptr;
  QLabel* Label7 = nullptr;  // hint for the selected cell
  QLabel* Label6 = nullptr;
  QLabel* lFile = nullptr;
  QPushButton* BitBtn8 = nullptr;  // load a model
  QPushButton* BitBtn5 = nullptr;  // save the model
  QLabel* Label8 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;  // bytes sent
  QLabel* Label10 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;  // bytes received
  QLabel* Label3 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // M3
  QPushButton* BitBtn2 = nullptr;  // M4
  QPushButton* BitBtn3 = nullptr;  // M5
  QPushButton* BitBtn4 = nullptr;  // speed
  QSlider* TBSpeed = nullptr;      // test frequency, Hz
  QLabel* Label4 = nullptr;        // the frequency in rpm
  QLabel* Label5 = nullptr;
  QPushButton* BitBtn6 = nullptr;  // poll once
  QCheckBox* cbM0 = nullptr;       // poll periodically
  QLabel* Label9 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // hand the model over and quit
  TFileDialogBox* ODSpin = nullptr;
  TFileDialogBox* sdSpin = nullptr;
  QTimer* Timer1 = nullptr;

 public slots:
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void BitBtn5Click();
  void BitBtn6Click();
  void BitBtn8Click();
  void Timer1Timer();
  void TBSpeedChange();
  void CheckBox1Change();
  void sg1BeforeSelection(int col, int row);

 public:
  // The brush of a grid cell, when it is not the cell's own.
  static std::optional<QColor> sg1PrepareCanvas(int col, int row);

 private:
  void FormCreate(const QString& programDir);
  void FormDestroy();
  void CreateControls();
  void LoadModel(const QString& fileName);
  // False, after telling the user why, when the file could not be written.
  bool SaveModel(const QString& fileName);
  void SendFrame(TFrame frame);
  void ShowSentFrame(const cnc::TSpindleCommand& rec);
  void ShowReply();

  TFolders folders_;
  bool polling_ = false;  // a poll is under way: timer ticks meanwhile are dropped
};

}  // namespace spindlesetup
