#include "unit4.h"

namespace cncctl {

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QDialog(parent) {}

}  // namespace cncctl
