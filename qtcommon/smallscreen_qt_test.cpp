// The small-screen check finds what an operator at a 1024 x 600 panel would
// meet: a window taller than the screen, a button out of reach, a text cut
// off; and leaves alone what scrolls into view.
#include "testing/smallscreen.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

#include "qtestmain.h"

namespace smallscreen_qt_test {

// Each case builds a small window and checks the first problem that SmallScreenProblems reports
// for it, or that it reports none.
class SmallScreenCheckTest : public QObject {
  Q_OBJECT
 private slots:
  void findsWhatCannotBeReached();
};

void SmallScreenCheckTest::findsWhatCannotBeReached() {
  struct Case {
    const char* what;
    std::function<void(QWidget&)> build;
    QString problem;  // the start of the one problem expected, or empty
  };
  // Every button is named "go", the name that the expected problems about it start with; the
  // parent widget owns it.
  const auto button = [](QWidget& parent, const QString& text) {
    auto* b = new QPushButton(text, &parent);
    b->setObjectName("go");
    return b;
  };
  // A case with an empty problem must give no problems at all; the others name the start of the
  // first one.
  const Case cases[] = {
      {"a window that fits", [&](QWidget& w) { (new QVBoxLayout(&w))->addWidget(button(w, "OK")); }, {}},
      {"a minimum taller than the screen less the title bar",
       [&](QWidget& w) {
         (new QVBoxLayout(&w))->addWidget(button(w, "OK"));
         // The expected text names a 1024x570 room, so a minimum of 600 high must be reported even
         // though the screen itself is 600 high.
         w.setMinimumSize(1000, 600);
       },
       "win: the smallest size 1000x600 exceeds the screen's 1024x570"},
      {"opening taller than the screen",
       [&](QWidget& w) {
         (new QVBoxLayout(&w))->addWidget(button(w, "OK"));
         // The layout's minimum is small here, so only the 620-pixel opening height is at fault.
         w.resize(900, 620);
       },
       "win: opens at 900x620"},
      {"a button below its panel's edge",
       [&](QWidget& w) {
         // The panel is 200x100 and the button runs from y 90 to 120, so its lower 20 pixels lie
         // outside the panel.
         auto* panel = new QWidget(&w);
         panel->setGeometry(0, 0, 200, 100);
         button(*panel, "OK")->setGeometry(10, 90, 80, 30);
       },
       "go: 10,90 80x30 lies outside"},
      {"a button far down a scroll area",
       [&](QWidget& w) {
         // The button at y 1900 lies far outside the window but inside a scroll area's widget, and
         // is expected to pass because scrolling brings it into view.
         auto* scroll = new QScrollArea(&w);
         auto* inner = new QWidget;
         inner->setFixedSize(200, 2000);
         button(*inner, "OK")->setGeometry(10, 1900, 80, 30);
         scroll->setWidget(inner);
         (new QVBoxLayout(&w))->addWidget(scroll);
       },
       {}},
      {"a label cut short",
       [&](QWidget& w) {
         // A label 40 pixels wide cannot show this long text, so the check must report it as cut
         // off.
         auto* label = new QLabel("Горизонтальная подача,мм/мин", &w);
         label->setObjectName("cut");
         label->setGeometry(0, 0, 40, 30);
       },
       "cut: the text"},
      {"a button's text cut short",
       [&](QWidget& w) { button(w, "Восстановить из резерва")->setGeometry(0, 0, 50, 30); },
       "go: the text"},
  };
  // Each case gets a fresh 300x200 top-level window named "win", the prefix of the window-level
  // problems.
  for (const auto& c : cases) {
    QWidget window;
    window.setObjectName("win");
    window.resize(300, 200);
    c.build(window);
    const QStringList problems = qtc::testing::SmallScreenProblems(&window, "check");
    if (c.problem.isEmpty()) {
      QVERIFY2(problems.isEmpty(), qPrintable(QString(c.what) + ": " + problems.join('\n')));
    } else {
      // Only the first problem is compared, by prefix; any further problems are allowed.
      QVERIFY2(problems.size() >= 1 && problems[0].startsWith(c.problem),
               qPrintable(QString(c.what) + ": " + problems.join('\n')));
    }
  }
}

}  // namespace smallscreen_qt_test

CNC_QTEST_MAIN(smallscreen_qt_test::SmallScreenCheckTest);
#include "smallscreen_qt_test.moc"
