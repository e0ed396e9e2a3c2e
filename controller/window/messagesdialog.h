// Dialog of the controller: the message list shown once per block during a
// run, and the single notices of the loader.
#pragma once

#include <QDialog>

#include "windowstate.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace cncctl {

class Tform3 : public QDialog {
  Q_OBJECT

 public:
  explicit Tform3(QWidget* parent = nullptr);

  // Fills Memo1 from the message list and shows the window modally, centred
  // on its parent; returns when it is closed.
  void ShowList();

  QFrame* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* BitBtn1 = nullptr;

 public slots:
  void BitBtn1Click();

 private:
  void FormCreate();
};

// The one instance, created at start after the main window: form3
// (windowstate.h).

}  // namespace cncctl
