// Dialog of the controller: the end-switch alarm.
#pragma once

#include <QDialog>

namespace cncctl {

class TForm4 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm4(QWidget* parent = nullptr);
};

// The one instance, created at start after the main window.
extern TForm4* Form4;

}  // namespace cncctl
