/*
 * Builds the modal TForm6 dialog at 520 by 300 with the Z-search title; Form6 starts null.
 */
#include "unit6.h"

#include "ctltexts.h"

namespace cncctl {

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form6"));
  setWindowTitle(QString::fromUtf8(texts::kZSearchTitle));
  resize(520, 300);
  setModal(true);
}

}  // namespace cncctl
