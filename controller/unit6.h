// Dialog of the controller: the Z-zero search.
#pragma once

#include <QDialog>

namespace cncctl {

class TForm6 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm6(QWidget* parent = nullptr);
};

// The one instance, created at start after the main window.
extern TForm6* Form6;

}  // namespace cncctl
