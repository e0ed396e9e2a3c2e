#include "unit5.h"

namespace cncctl {

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : QDialog(parent) {}

}  // namespace cncctl
