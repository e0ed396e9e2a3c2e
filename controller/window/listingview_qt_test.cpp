// The program listings: their view looks and scrolls as a list view with
// uniform rows scrolled by pixels (the listings' look before their rows were
// placed by arithmetic), and in the window a click, the keys, a reload and
// a run move the current row as the operator expects.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QAbstractListModel>
#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "boardsim.h"
#include "cncglobals.h"
#include "ctlglobals.h"
#include "listingmodel.h"
#include "listingview.h"
#include "msgbox.h"
#include "notices.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "mainwindow.h"
#include "qtestmain.h"

namespace listingview_qt_test {

using cncctl::TForm1;
using cncctl::TListingView;

namespace {

using cncctl::testing::TWindowStand;

// Row 0 is non-ASCII UTF-8, row 3 is empty and row 7 is longer than the views are wide, so the
// pixel comparison covers decoding, an empty row and a cut row; count must exceed 7 or the writes
// to rows 3 and 7 go out of range.
std::vector<std::string> SampleLines(int count) {
  std::vector<std::string> lines;
  lines.push_back("(\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0)");  // "(проба)"
  for (int i = 1; i < count; ++i) lines.push_back("G1 X" + std::to_string(i) + " Y" + std::to_string(i * 3) + " F600");
  lines[3] = "";
  lines[7] = "G1 X123.456 Y789.012 Z-0.5 F1200 (a comment wider than the listing)";
  return lines;
}

// A notch is -120 in the angle delta, so a positive count scrolls down. The event goes to the
// viewport because the view takes its wheel events there.
void Wheel(QAbstractItemView* view, int notches) {
  const QPoint at = view->viewport()->rect().center();
  QWheelEvent e(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &e);
}

// The row under the viewport's point (1, 1), which is the top row, or -1 when no row lies there.
int TopRow(const QAbstractItemView* view) { return view->indexAt(QPoint(1, 1)).row(); }

// Both the top-left and bottom-left corners must be inside the viewport, so a row cut at the top
// or bottom edge counts as not shown.
bool RowShown(const QAbstractItemView* view, int row) {
  const QRect rect = view->visualRect(view->model()->index(row, 0));
  return rect.isValid() && view->viewport()->rect().contains(rect.topLeft()) &&
         view->viewport()->rect().contains(rect.bottomLeft());
}

// More rows than any program the loader takes, without holding their text.
class TTallModel : public QAbstractListModel {
 public:
  // At any row height of 3 pixels or more, a billion rows exceed INT_MAX pixels (3 × 10^9 >
  // 2,147,483,647), which makes TListingView scroll by rows. The test checks this with the
  // measured height.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1'000'000'000; }
  QVariant data(const QModelIndex& index, int role) const override {
    // Each row's text is built from its number when asked for, so no text is stored.
    return role == Qt::DisplayRole ? QVariant(QStringLiteral("G1 X%1").arg(index.row())) : QVariant();
  }
};

QString LineText(const QAbstractItemView* view, int row) { return view->model()->index(row, 0).data().toString(); }

}  // namespace

class ListingViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Puts the window's shared state back after each test function, so a test does not see what an
  // earlier one left.
  void cleanup() { cncctl::testing::ResetForWindowTest(); }

  // The same lines, the same actions: the same pixels, scroll positions and
  // current rows as a list view with uniform rows scrolled by pixels.
  void looksAndScrollsAsAListView_data() {
    // The action is an index into the act table of the test below; the rows' numbers follow that
    // table's order.
    QTest::addColumn<int>("action");
    QTest::newRow("shown") << 0;
    QTest::newRow("current row with focus") << 1;
    QTest::newRow("scrolled to a row at the top") << 2;
    QTest::newRow("scrolled to make a row visible") << 3;
    QTest::newRow("scrolled to a row at the centre") << 4;
    QTest::newRow("scrolled to a row at the bottom") << 5;
    QTest::newRow("wheel") << 6;
    QTest::newRow("page down, down, end, page up") << 7;
    QTest::newRow("clicked row") << 8;
    QTest::newRow("scroll bar dragged") << 9;
    QTest::newRow("page down twice from a middle row") << 10;
  }
  void looksAndScrollsAsAListView() {
    QFETCH(int, action);
    // 200 rows at the views' row height are taller than the 300-pixel view, so every scrolling
    // action has room to move, and the pixel height still fits an int, so the listing scrolls by
    // pixels as the reference does.
    const std::vector<std::string> lines = SampleLines(200);
    QListView reference;
    reference.setUniformItemSizes(true);
    reference.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    TListingView listing;
    // Each entry is the action of the data row with the same number. The same entry runs on both
    // views, so any difference comes from the view alone.
    const std::function<void(QListView*)> act[] = {
        [](QListView*) {},
        [](QListView* v) { v->setCurrentIndex(v->model()->index(5, 0)); },
        [](QListView* v) { v->scrollTo(v->model()->index(120, 0), QAbstractItemView::PositionAtTop); },
        [](QListView* v) { v->scrollTo(v->model()->index(60, 0)); },
        [](QListView* v) { v->scrollTo(v->model()->index(100, 0), QAbstractItemView::PositionAtCenter); },
        [](QListView* v) { v->scrollTo(v->model()->index(150, 0), QAbstractItemView::PositionAtBottom); },
        [](QListView* v) { Wheel(v, 2); },
        [](QListView* v) {
          for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_End, Qt::Key_PageUp}) QTest::keyClick(v, key);
        },
        [](QListView* v) {
          v->scrollTo(v->model()->index(30, 0), QAbstractItemView::PositionAtTop);
          // Once row 30 is at the top, the point (40, 50) lies a few rows below it; the click
          // makes that row current and selects it in both views.
          QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(40, 50));
        },
        [](QListView* v) { v->verticalScrollBar()->setValue(1234); },
        [](QListView* v) {
          v->setCurrentIndex(v->model()->index(90, 0));
          QTest::keyClick(v, Qt::Key_PageDown);
          QTest::keyClick(v, Qt::Key_PageDown);
        },
    };
    // Each view alone in front, as in the window, so both have the focus.
    struct TSeen {
      // -1 marks a value that was never read, so a value missing from one view still fails to
      // compare equal.
      int current = -1, top = -1, value = -1, maximum = -1, pageStep = -1, singleStep = -1, hMaximum = -1;
      QList<int> selected;
      QList<QRect> rects;
      QImage image;
    };
    // Both views go through the same order: size, listing, show, activate and focus, then the
    // action. Keys reach only the focused widget, so the focus must be set before the action.
    const auto run = [&](QListView* view) {
      view->setEditTriggers(QAbstractItemView::NoEditTriggers);
      view->setFixedSize(250, 300);
      cncctl::SetListing(view, &lines);
      view->show();
      view->activateWindow();
      // A window that does not become active only warns; the comparisons below then show whether
      // the focus mattered.
      if (!QTest::qWaitForWindowActive(view)) qWarning("the view did not become active");
      view->setFocus();
      // Lets the show and the layout finish, so the action sees the final geometry and scroll
      // range.
      QApplication::processEvents();
      act[action](view);
      QApplication::processEvents();
      TSeen seen;
      const QScrollBar* bar = view->verticalScrollBar();
      seen.current = view->currentIndex().row();
      seen.top = TopRow(view);
      seen.value = bar->value();
      seen.maximum = bar->maximum();
      seen.pageStep = bar->pageStep();
      seen.singleStep = bar->singleStep();
      seen.hMaximum = view->horizontalScrollBar()->maximum();
      for (const QModelIndex& i : view->selectionModel()->selectedRows()) seen.selected << i.row();
      // Rows 0, 7, 120 and 199 cover the first row, the cut row, a middle row and the last row, at
      // whatever scroll position the action left.
      for (int row : {0, 7, 120, 199}) seen.rects << view->visualRect(view->model()->index(row, 0));
      // The grab compares every pixel, so the selection, focus and hover marks and the clipping of
      // row 7 must match the list view's own painting.
      seen.image = view->grab().toImage();
      // Hidden so that the next view is alone in front when it asks for activation.
      view->hide();
      return seen;
    };
    // The reference runs first, and its values are what the listing must reproduce.
    const TSeen want = run(&reference);
    const TSeen got = run(&listing);
    QCOMPARE(got.current, want.current);
    QCOMPARE(got.selected, want.selected);
    QCOMPARE(got.top, want.top);
    QCOMPARE(got.value, want.value);
    QCOMPARE(got.maximum, want.maximum);
    QCOMPARE(got.pageStep, want.pageStep);
    QCOMPARE(got.singleStep, want.singleStep);
    QCOMPARE(got.hMaximum, want.hMaximum);
    QCOMPARE(got.rects, want.rects);
    QCOMPARE(got.image, want.image);
  }

  // A listing taller than an int of pixels scrolls by rows and still finds,
  // places and shows every row.
  void aListingTallerThanAnIntOfPixels() {
    TTallModel model;
    TListingView listing;
    listing.setFixedSize(250, 300);
    listing.setModel(&model);
    listing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&listing));
    const int h = listing.RowHeightPx();
    QVERIFY(h > 0);
    // Checks that the test really reaches the scroll-by-rows mode, whatever the row height on this
    // platform.
    QVERIFY(static_cast<qint64>(model.rowCount()) * h > std::numeric_limits<int>::max());
    const int last = model.rowCount() - 1;
    listing.setFocus();
    // End makes the last row current, and its scroll to make that row visible must work when the
    // scroll bar counts rows.
    QTest::keyClick(&listing, Qt::Key_End);
    QCOMPARE(listing.currentIndex().row(), last);
    QVERIFY(RowShown(&listing, last));
    // Going from the row to its rectangle and back must give the same row, even at a billion rows
    // down.
    QCOMPARE(listing.indexAt(listing.visualRect(listing.currentIndex()).center()).row(), last);
    // A row of one hundred million is placed at the top by scrolling by rows; the pixel offset
    // would not fit an int.
    listing.scrollTo(listing.model()->index(100'000'000, 0), QAbstractItemView::PositionAtTop);
    QCOMPARE(TopRow(&listing), 100'000'000);
    const QModelIndex fifth = listing.model()->index(100'000'005, 0);
    // The click goes to the centre of the rectangle the view reports, so visualRect and indexAt
    // must agree for the click to land on that row.
    QTest::mouseClick(listing.viewport(), Qt::LeftButton, {}, listing.visualRect(fifth).center());
    QCOMPARE(listing.currentIndex().row(), 100'000'005);
    QTest::keyClick(&listing, Qt::Key_PageDown);
    // From row 100,000,005 a page moves at least two rows; the exact count depends on the row
    // height.
    QVERIFY(listing.currentIndex().row() > 100'000'006);
    QVERIFY(RowShown(&listing, listing.currentIndex().row()));
    QTest::keyClick(&listing, Qt::Key_Home);
    // Home must bring the scroll bar back to row 0 from anywhere in the scroll-by-rows range.
    QCOMPARE(TopRow(&listing), 0);
  }

  // In the window: a click selects the row that lb1Click reads, the keys
  // move the current row, a reload lists the new program from its top, and
  // a run keeps its current line in view with four lines above it.
  void theWindowsListingsFollowClicksKeysReloadsAndTheRun() {
    TWindowStand stand;
    TForm1& form = stand.Open();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Both of the window's listings must be TListingViews and not plain list views.
    QVERIFY(qobject_cast<TListingView*>(form.lb1) && qobject_cast<TListingView*>(form.lb2));

    QByteArray text = "G21 G90 F600\n";
    for (int i = 1; i <= 80; ++i) text += "G1 X" + QByteArray::number(i % 7) + " Y" + QByteArray::number(i) + "\n";
    text += "M30\n";
    // One set-up line, 80 moves and M30: 82 lines.
    QVERIFY(form.LoadChosenFile(stand.scratch.Program(QStringLiteral("rows.nc"), text)));
    form.pc1->setCurrentWidget(form.tsPrev);
    QApplication::processEvents();
    QListView* lb1 = form.lb1;
    // 82 rows here show that the model reports every loaded line.
    QCOMPARE(lb1->model()->rowCount(), 82);
    QCOMPARE(form.lb2->model()->rowCount(), 82);
    // The pointers are compared, not the texts: both tabs show the core's one vector and hold no
    // copy of it.
    QCOMPARE(cncctl::ListingLines(form.lb1), &cnc::ProgramLines);  // the one copy in both tabs
    QCOMPARE(cncctl::ListingLines(form.lb2), &cnc::ProgramLines);

    const QRect row3 = lb1->visualRect(lb1->model()->index(3, 0));
    QTest::mouseClick(lb1->viewport(), Qt::LeftButton, {}, row3.center());
    QCOMPARE(lb1->currentIndex().row(), 3);
    // The status line gets the row number, a space and that row's text.
    QCOMPARE(form.Edit4->text(), QStringLiteral("3 ") + LineText(lb1, 3));
    QCOMPARE(lb1->selectionModel()->selectedRows().value(0).row(), 3);

    // Whole rows in the viewport less one, the page that moveCursor uses.
    const int page = lb1->viewport()->height() / qobject_cast<TListingView*>(lb1)->RowHeightPx() - 1;
    struct TKeyCase {
      Qt::Key key;
      int row;
    };
    const int rows = lb1->model()->rowCount();
    // Each case starts from the row the previous one left. The final Up at row 0 checks that the
    // row is clamped and stays at 0.
    for (const TKeyCase& k : {TKeyCase{Qt::Key_Down, 4}, TKeyCase{Qt::Key_Up, 3}, TKeyCase{Qt::Key_PageDown, 3 + page},
                              TKeyCase{Qt::Key_End, rows - 1}, TKeyCase{Qt::Key_PageUp, rows - 1 - page},
                              TKeyCase{Qt::Key_Home, 0}, TKeyCase{Qt::Key_Up, 0}}) {
      QTest::keyClick(lb1, k.key);
      QCOMPARE(lb1->currentIndex().row(), k.row);
      QVERIFY(RowShown(lb1, k.row));
    }

    // Reloaded twice, as an operator reloads: the new program from its top.
    lb1->scrollToBottom();
    for (int reload = 0; reload < 2; ++reload) {
      // A four-line program loaded twice; the second load replaces a program that was already
      // short.
      QVERIFY(form.LoadChosenFile(stand.scratch.Program(QStringLiteral("short.nc"), "G21 G90\nG0 X1\nG1 X2 F300\nM30\n")));
      QApplication::processEvents();
      for (QListView* view : {form.lb1, form.lb2}) {
        QCOMPARE(view->model()->rowCount(), 4);
        // The reset on reload leaves no current row in either tab.
        QVERIFY(!view->currentIndex().isValid());
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(LineText(view, 2), QStringLiteral("G1 X2 F300"));
      }
    }

    // The run: Start twice, each time the current line shown four rows below
    // the top once the program is past its first lines.
    QByteArray longer = "G21 G90 F600\nG1 Z-1\n";
    // The 150 moves alternate between X2 and X0 while Y climbs in tenths, so every line is a move.
    for (int i = 1; i <= 150; ++i) longer += "X" + QByteArray::number(i % 2 ? 2 : 0) + " Y" + QByteArray::number(i / 10.0) + "\n";
    longer += "G0 Z5\nM30\n";
    constexpr int kLastMoveRow = 151;  // two set-up lines, then 150 moves
    QVERIFY(form.LoadChosenFile(stand.scratch.Program(QStringLiteral("long.nc"), longer)));
    form.pc1->setCurrentWidget(form.tsWork);
    QApplication::processEvents();
    QListView* lb2 = form.lb2;
    for (int run = 0; run < 2; ++run) {
      int seenRow = -1, seenTop = -1;
      bool seenShown = false;
      QTimer look;
      // The 1 ms timer can fire only while bGoClick processes events, so it samples the listing
      // during the run and not after it.
      QObject::connect(&look, &QTimer::timeout, lb2, [&] {
        // The moves' lines only: the end's synchronised lines are selected
        // without the scroll.
        const int row = lb2->currentIndex().row();
        // Only the first sample past row 10 and not past the last move is kept. Early rows cannot
        // yet have four rows above them, and the closing lines are selected without the scroll.
        if (row <= 10 || row > kLastMoveRow || seenRow >= 0) return;
        seenRow = row;
        seenTop = TopRow(lb2);
        seenShown = RowShown(lb2, row);
      });
      look.start(1);
      form.bGoClick();
      look.stop();
      QVERIFY2(seenRow > 10, "the run never looked past line 10");
      // The run keeps four rows above its current line, so the top row is the sampled row minus 4.
      QCOMPARE(seenTop, seenRow - 4);
      QVERIFY(seenShown);
      // After the run ends, the last current row must still be in view.
      QVERIFY(RowShown(lb2, lb2->currentIndex().row()));
    }
  }
};

}  // namespace listingview_qt_test

CNC_QTEST_MAIN(listingview_qt_test::ListingViewTest);
#include "listingview_qt_test.moc"
