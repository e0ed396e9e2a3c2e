// The view of the program listings (lb1, lb2): a list view whose rows all
// have the height of the first, so that the place of row r is r times that
// height. A list view of its own keeps a position for every row, built on
// its first layout: for ten million lines that is tens of megabytes and a
// window that stops answering while they are filled. Here the layout is a
// multiplication, whatever the length of the program.
//
// It looks and behaves as a list view with uniform rows scrolled by pixels:
// rows span the viewport, a click selects the row under it, the arrow,
// page, Home and End keys move the current row, the wheel and the scroll
// bar scroll by pixels. A listing whose height in pixels does not fit an
// int (hundreds of millions of lines) scrolls by rows instead.
//
// Contract: GUI thread only; works with any list model.
#pragma once

#include <QListView>

#include <cstdint>

namespace cncctl {

class TListingView : public QListView {
  Q_OBJECT

 public:
  explicit TListingView(QWidget* parent = nullptr);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& p) const override;
  void doItemsLayout() override;
  void reset() override;

  // The height of every row, in pixels (0 while the listing is empty).
  int RowHeightPx() const { return RowSize().height(); }

 protected:
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* e) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  QSize viewportSizeHint() const override;

 private:
  int RowCount() const;
  // The size of the first row, measured once per layout: every row has it.
  QSize RowSize() const;
  // The listing's pixel row at the top of the viewport.
  int64_t TopPx() const;
  // The row at viewport height y, unclamped (may be negative or past the end).
  int64_t RowAtY(int y) const;
  int VisibleRows() const;

  mutable QSize rowSize_;
  // Scroll-bar values count pixels, or rows when the listing is too tall.
  bool scrollByRows_ = false;
};

}  // namespace cncctl
