// Dialog of the controller: the Z-zero search. The operator lowers the tool
// onto a contact sensor of known height in 1-mm presses of Start, then
// confirms the height; the search itself lives in handcontrols.h.
//
// Its poll timer runs only while the dialog shows, and closing it (by its
// close box, by Escape or by "Готово") ends a descent under way and lets
// the board continue.
//
// Contract: GUI thread only. Writes the sensor height into the main
// window's session cells.
#pragma once

#include <QDialog>

#include "handcontrols.h"
#include "windowstate.h"

class QHideEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QTimer;

namespace qtc {
class TCalcEdit;
}

namespace cncctl {

class TForm6 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm6(QWidget* parent = nullptr);

  QPlainTextEdit* Memo1 = nullptr;  // the procedure, read-only
  QLabel* Label1 = nullptr;         // "Высота датчика "
  qtc::TCalcEdit* Edit1 = nullptr;  // the sensor height, mm
  QPushButton* bStart = nullptr;
  QPushButton* bEnd = nullptr;
  QLabel* Image1 = nullptr;  // the sensor under the tool
  QLabel* Image2 = nullptr;  // the contact sign, over Image1
  QLabel* Label3 = nullptr;  // "Z=" and the current Z
  QTimer* Timer1 = nullptr;  // 100 ms poll while shown

  void FormCreate();
  void FormShow();
  void FormHide();
  void Timer1Timer();
  void bStartClick();
  void bEndClick();

  // The lift after "Готово" runs to its end before the dialog may close:
  // closed half way, the lift would go on hidden.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  TZSearchView View();
  // The poll goes on again after a press, unless the dialog went meanwhile.
  void ResumePoll();

  // Each action processes messages while it steps: a second press of its
  // button then would start it again over the first (a second zero at a
  // partly lifted height, a second descent).
  bool descending_ = false;
  bool lifting_ = false;
};

// The one instance, created at start after the main window: Form6
// (windowstate.h).

}  // namespace cncctl
