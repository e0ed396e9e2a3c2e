// Dialog of the controller: the tool diameter asked for each compensated tool.
#pragma once

#include <QDialog>

namespace cncctl {

class TForm5 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm5(QWidget* parent = nullptr);
};

// The one instance, created at start after the main window.
extern TForm5* Form5;

}  // namespace cncctl
