// Linked with snakegen's own main.cpp: the program under a file-size limit,
// pressing Generate once its window is up (see qtcommon/testing/sizelimit.h).
#include "testing/sizelimit.h"
#include "mainwindow.h"

#include <QPushButton>

namespace {

[[maybe_unused]] const bool kArmed = qtc::testing::ArmSizeLimitChild([] {
  if (auto* form = qtc::testing::TopLevel<snakegen::TForm1>()) form->BitBtn1->click();
});

}  // namespace
