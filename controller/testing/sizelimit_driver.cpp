// Linked with cncctl's own main.cpp: the program under a file-size limit,
// pressing Apply on the Setup tab once its window is up, which saves the
// setup tables into ust/ (see qtcommon/testing/sizelimit.h). The table
// columns are small files, hence the smaller limit.
#include "testing/sizelimit.h"
#include "mainwindow.h"

#include <QPushButton>
#include <QTabWidget>

namespace {

constexpr long kBelowAnyTableColumnBytes = 16;

[[maybe_unused]] const bool kArmed = qtc::testing::ArmSizeLimitChild(
    [] {
      if (auto* form = qtc::testing::TopLevel<cncctl::TForm1>()) {
        form->pc1->setCurrentWidget(form->tsSetup);
        form->bApply->click();
      }
    },
    kBelowAnyTableColumnBytes);

}  // namespace
