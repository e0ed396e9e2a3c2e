// Linked with spindlesetup's own main.cpp: the program under a file-size
// limit, once its window is up saving the model (the file dialog cancelled,
// so only the working copy in modbus/) and then handing it over to ust/
// (see qtcommon/testing/sizelimit.h).
#include "testing/sizelimit.h"
#include "mainwindow.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

[[maybe_unused]] const bool kArmed = qtc::testing::ArmSizeLimitChild([] {
  spindlesetup::TFileDialogBox::Answer = [](const spindlesetup::TFileDialogBox&) {
    return std::optional<QString>();
  };
  if (auto* form = qtc::testing::TopLevel<spindlesetup::TForm11>()) {
    form->BitBtn5->click();
    form->CheckBox1->click();
  }
});

}  // namespace
