#include "notices.h"

#include <QCoreApplication>

namespace cncctl {

void DoEvents() { QCoreApplication::processEvents(); }

void ShowNotice(const QString&) {}

}  // namespace cncctl
