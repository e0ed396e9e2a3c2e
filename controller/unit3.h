// Dialog of the controller: the message list shown once per block during a run.
#pragma once

#include <QDialog>

namespace cncctl {

class Tform3 : public QDialog {
  Q_OBJECT

 public:
  explicit Tform3(QWidget* parent = nullptr);
};

// The one instance, created at start after the main window.
extern Tform3* form3;

}  // namespace cncctl
