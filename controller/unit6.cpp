#include "unit6.h"

namespace cncctl {

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : QDialog(parent) {}

}  // namespace cncctl
