// The fixed picture behind the calculator's table panel: the reference
// table of starting cutting data (cuttingdata.h) drawn as a grid, with a
// note under it. It only shows; it takes no focus and no input, and the
// calculator's values never reach it.
#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

namespace millcalc {

enum class TRefCellKind { Title, Header, Material, Speed, Feed, Note };

// One text of the picture and the box it is drawn in. Row is the material's
// row of the table, Column the diameter class of a feed; both are -1 where
// they do not apply.
struct TRefCell {
  TRefCellKind Kind;
  QRect Rect;
  QString Text;
  int Row = -1;
  int Column = -1;
};

class TRefPicture : public QWidget {
  Q_OBJECT

 public:
  explicit TRefPicture(QWidget* parent = nullptr);

  // Every text as laid out for the current size, in drawing order; the
  // painting draws exactly these.
  QList<TRefCell> Cells() const;
  // The font a cell of this kind is drawn in.
  QFont CellFont(TRefCellKind kind) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TGrid;
  TGrid Layout(QSize area) const;
};

}  // namespace millcalc
