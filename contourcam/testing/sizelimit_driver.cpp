// Linked with contourcam's own main.cpp: the program under a file-size
// limit, once its window is up starting a new program and saving it into
// gcode/ (the save dialog answered with part.nc), then leaving, which saves
// cam.par (see qtcommon/testing/sizelimit.h).
#include "testing/sizelimit.h"
#include "mainwindow.h"

#include <QPushButton>

namespace {

[[maybe_unused]] const bool kArmed = qtc::testing::ArmSizeLimitChild([] {
  if (auto* form = qtc::testing::TopLevel<cam::TForm22>()) {
    form->AskSaveName = [](QWidget*, const QString& folder) { return folder + "part.nc"; };
    form->bStartP->click();
    form->bSave->click();
  }
});

}  // namespace
