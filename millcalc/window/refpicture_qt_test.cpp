// The reference picture of cutting data in the calculator's window: its
// texts against the CSV the build compiles in, whether they fit the window,
// and where it sits relative to the table panel.
#include "mainwindow.h"

#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QChar>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QTest>
#include "qtestmain.h"

namespace refpicture_qt_test {

using millcalc::TForm33;
using millcalc::TRefCell;
using millcalc::TRefCellKind;

class RefPictureTest : public QObject {
  Q_OBJECT
 private slots:
  void pictureShowsTheNineRowsOfTheCsv();
  void everyTextFitsTheWindow();
  void pictureLiesBehindTheTableAndIgnoresTheInputs();
  void screenshot();
};

namespace {

QString T(const char* utf8) { return QString::fromUtf8(utf8); }

// The material lines of the CSV, each split into its fields.
QList<QStringList> CsvRows() {
  QFile f(QStringLiteral(CNC_SOURCE_DIR "/millcalc/data/cutting-data.csv"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QList<QStringList> rows;
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) rows << lines[i].trimmed().split(',');
  return rows;
}

QList<TRefCell> CellsOf(const QList<TRefCell>& cells, TRefCellKind kind) {
  QList<TRefCell> out;
  for (const TRefCell& c : cells)
    if (c.Kind == kind) out << c;
  return out;
}

// The window at its own size, shown, with a fresh table folder.
struct ShownForm {
  QTemporaryDir dir;
  TForm33 form{dir.path()};
  bool exposed = false;
  ShownForm() {
    form.show();
    exposed = QTest::qWaitForWindowExposed(&form);
  }
};

}  // namespace

// Row by row, the picture carries what the CSV says, in its order: the
// Russian name, V from-to and the six feeds as written there.
void RefPictureTest::pictureShowsTheNineRowsOfTheCsv() {
  const QList<QStringList> csv = CsvRows();
  QCOMPARE(csv.size(), 9);
  ShownForm shown;
  QVERIFY(shown.exposed);
  const QList<TRefCell> cells = shown.form.imCutData->Cells();

  const QList<TRefCell> materials = CellsOf(cells, TRefCellKind::Material);
  const QList<TRefCell> speeds = CellsOf(cells, TRefCellKind::Speed);
  const QList<TRefCell> feeds = CellsOf(cells, TRefCellKind::Feed);
  QCOMPARE(materials.size(), 9);
  QCOMPARE(speeds.size(), 9);
  QCOMPARE(feeds.size(), 9 * 6);
  for (int r = 0; r < 9; ++r) {
    const QStringList& line = csv[r];
    QCOMPARE(line.size(), 10);
    QCOMPARE(materials[r].Row, r);
    QCOMPARE(materials[r].Text, line[0]);
    QCOMPARE(speeds[r].Text, line[2] + QChar(0x2013) + line[3]);
    for (int c = 0; c < 6; ++c) {
      const TRefCell& fz = feeds[r * 6 + c];
      QCOMPARE(fz.Row, r);
      QCOMPARE(fz.Column, c);
      QCOMPARE(fz.Text, line[4 + c]);
      // A feed stands in its material's row, under its diameter class.
      QCOMPARE(fz.Rect.top(), materials[r].Rect.top());
    }
  }
  QCOMPARE(materials[0].Text, T("Алюминий"));
  QCOMPARE(feeds[8 * 6 + 5].Text, "0.5");  // МДФ, 12–16 mm

  QStringList headers;
  for (const TRefCell& c : CellsOf(cells, TRefCellKind::Header)) headers << c.Text;
  QCOMPARE(headers, (QStringList{T("Материал"), T("V, м/мин"), T("fz, мм, при диаметре фрезы, мм"),
                                 "0.5", T("1–2"), T("3–4"), T("5–6"), T("8–10"), T("12–16")}));
  const QList<TRefCell> notes = CellsOf(cells, TRefCellKind::Note);
  QCOMPARE(notes.size(), 1);
  QCOMPARE(notes[0].Text,
           T("Исходные значения для твердосплавных концевых фрез; на лёгком станке их следует снизить."));
  // The note stands under the table.
  QVERIFY(notes[0].Rect.top() > materials.last().Rect.bottom());
}

// At the window's designed size and at its Russian-locale font, no text is
// cut: each fits its box with room on both sides, and every box lies inside
// the picture, which itself is not squeezed below its natural size.
void RefPictureTest::everyTextFitsTheWindow() {
  ShownForm shown;
  QVERIFY(shown.exposed);
  const millcalc::TRefPicture* picture = shown.form.imCutData;
  QVERIFY(picture->isVisible());
  QVERIFY(picture->width() >= picture->sizeHint().width());
  QVERIFY(picture->height() >= picture->sizeHint().height());
  for (const TRefCell& cell : picture->Cells()) {
    const QFontMetrics fm(picture->CellFont(cell.Kind));
    QVERIFY2(fm.horizontalAdvance(cell.Text) + 2 * fm.averageCharWidth() <= cell.Rect.width(),
             qPrintable(cell.Text));
    QVERIFY2(fm.height() <= cell.Rect.height(), qPrintable(cell.Text));
    QVERIFY2(picture->rect().contains(cell.Rect), qPrintable(cell.Text));
  }
}

// The picture fills the place of the table panel and shows exactly while
// the table is hidden; it takes no focus, and working the calculator or the
// table leaves it as it was.
void RefPictureTest::pictureLiesBehindTheTableAndIgnoresTheInputs() {
  ShownForm shown;
  QVERIFY(shown.exposed);
  TForm33& form = shown.form;
  auto* picture = form.imCutData;
  QCOMPARE(picture->focusPolicy(), Qt::NoFocus);
  const QList<TRefCell> before = picture->Cells();
  const QPoint middle = picture->mapTo(&form, picture->rect().center());
  QCOMPARE(form.childAt(middle), picture);

  form.BitBtn3->click();
  QVERIFY(form.Panel1->isVisible());
  QCOMPARE(form.Panel1->geometry(), picture->geometry());
  QVERIFY(form.Panel1->isAncestorOf(form.childAt(middle)));

  form.calcd1 = [](double, const QString&) { return std::optional<double>(6.0); };
  form.sg1SelectEditor(1, 1);  // a new diameter
  QCOMPARE(form.sg1->item(1, 1)->text(), "6");
  form.bAddClick();
  QCOMPARE(form.DBGrid1->model()->rowCount(), 1);

  form.BitBtn5->click();
  QVERIFY(form.Panel1->isHidden());
  QCOMPARE(form.childAt(middle), picture);
  const QList<TRefCell> after = picture->Cells();
  QCOMPARE(after.size(), before.size());
  for (qsizetype i = 0; i < after.size(); ++i) {
    QCOMPARE(after[i].Text, before[i].Text);
    QCOMPARE(after[i].Rect, before[i].Rect);
  }
}

// A look at the window as it starts, table hidden, when asked for a file.
void RefPictureTest::screenshot() {
  const QString target = qEnvironmentVariable("CNC_REFPICTURE_SCREENSHOT");
  if (target.isEmpty()) QSKIP("CNC_REFPICTURE_SCREENSHOT not set");
  ShownForm shown;
  QVERIFY(shown.exposed);
  QVERIFY(shown.form.grab().save(target));
}

}  // namespace refpicture_qt_test

CNC_QTEST_MAIN(refpicture_qt_test::RefPictureTest);
#include "refpicture_qt_test.moc"
