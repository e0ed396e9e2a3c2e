// Linked with millcalc's own main.cpp: the program under a file-size limit,
// adding a row once its window is up (see qtcommon/testing/sizelimit.h).
#include "testing/sizelimit.h"
#include "mainwindow.h"

#include <QPushButton>

namespace {

[[maybe_unused]] const bool kArmed = qtc::testing::ArmSizeLimitChild([] {
  if (auto* form = qtc::testing::TopLevel<millcalc::TForm33>()) form->bAdd->click();
});

}  // namespace
