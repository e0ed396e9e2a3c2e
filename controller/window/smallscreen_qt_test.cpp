// The controller's windows on a 1024 x 600 panel with a title bar: the main
// window on every tab, with a program loaded, and each dialog.
#include "windowstand.h"
#include "mainwindow.h"
#include "messagesdialog.h"
#include "alarmdialog.h"
#include "tooldialog.h"
#include "zzerodialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QCoreApplication>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "board.h"
#include "boardsim.h"
#include "canvaspanel.h"
#include "msgbox.h"
#include "screenfit.h"
#include "testing/smallscreen.h"
#include "qtestmain.h"

namespace smallscreen_qt_test {

using cncctl::TForm1;
using cncctl::testing::TWindowStand;

class SmallScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void mainWindowAndDialogsFit();
};

void SmallScreenTest::mainWindowAndDialogsFit() {
  TWindowStand stand;
  TForm1& form = stand.Open();
  // As the program's start places it on such a screen.
  qtc::FitOnScreen(&form, QRect(QPoint(0, 0), qtc::testing::kSmallScreen));
  QCOMPARE(form.size(), QSize(1000, 570));
  QStringList problems;
  const auto check = [&](QWidget* window, const QString& shot) {
    for (const QString& p : qtc::testing::SmallScreenProblems(window, shot)) problems << shot + ": " + p;
  };
  for (int tab = 0; tab < form.pc1->count(); ++tab) {
    if (!form.pc1->isTabVisible(tab)) continue;
    form.pc1->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    check(&form, QString("cncctl-tab%1").arg(tab));
  }
  // The panels that come and go (options, feed override, Z correction,
  // session, ramp, digital joystick, a run's buttons), all at once.
  for (QWidget* panel : std::initializer_list<QWidget*>{form.GbCorrZ, form.gbOptions, form.PFors, form.PStopSession,
                                                        form.pSession, form.PRazgon, form.gbJoy, form.bPause,
                                                        form.bStop0, form.ImCool})
    panel->show();
  for (int tab = 0; tab < form.pc1->count(); ++tab) {
    if (!form.pc1->isTabVisible(tab)) continue;
    form.pc1->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    check(&form, QString("cncctl-tab%1-panels").arg(tab));
  }
  form.pc1->setCurrentIndex(0);
  cncctl::Tform3 messageList(&form);
  check(&messageList, "cncctl-form3");
  cncctl::TForm4 alarm(&form);
  check(&alarm, "cncctl-form4");
  cncctl::TForm5 diameter(&form);
  check(&diameter, "cncctl-form5");
  cncctl::TForm6 zSearch(&form);
  check(&zSearch, "cncctl-form6");
  for (const QString& p : problems) qInfo("%s", qPrintable(p));
  QVERIFY(problems.isEmpty());
}

}  // namespace smallscreen_qt_test

CNC_QTEST_MAIN(smallscreen_qt_test::SmallScreenTest);
#include "smallscreen_qt_test.moc"
