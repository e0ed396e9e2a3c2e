/*
 * Builds the modal TForm4 dialog at 360 by 260 with the attention title; Form4 starts null.
 */
#include "unit4.h"

#include "ctltexts.h"

namespace cncctl {

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QString::fromUtf8(texts::kAttention));
  resize(360, 260);
  setModal(true);
}

}  // namespace cncctl
