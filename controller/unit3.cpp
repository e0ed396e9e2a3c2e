#include "unit3.h"

namespace cncctl {

Tform3* form3 = nullptr;

Tform3::Tform3(QWidget* parent) : QDialog(parent) {}

}  // namespace cncctl
