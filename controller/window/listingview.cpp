#include "listingview.h"

#include <QAbstractItemDelegate>
#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <climits>

namespace cncctl {

namespace {
// Rows far outside the viewport are placed this far away at most, so that
// their rectangles still fit an int however long the listing.
constexpr int64_t kFarPx = 1 << 29;

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX)); }

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

TListingView::TListingView(QWidget* parent) : QListView(parent) {
  setUniformItemSizes(true);
  setVerticalScrollMode(ScrollPerPixel);
}

int TListingView::RowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

QSize TListingView::RowSize() const {
  if (rowSize_.isValid()) return rowSize_;
  if (RowCount() <= 0) return {0, 0};
  const QModelIndex first = model()->index(0, modelColumn(), rootIndex());
  QAbstractItemDelegate* delegate = itemDelegateForIndex(first);
  if (!delegate) return {0, 0};
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  QSize size = delegate->sizeHint(option, first);
  size.setHeight(std::max(size.height(), 1));  // a row must advance, or every row sits at 0
  rowSize_ = size;
  return rowSize_;
}

int64_t TListingView::TopPx() const {
  const int64_t value = verticalScrollBar()->value();
  return scrollByRows_ ? value * RowHeightPx() : value;
}

int64_t TListingView::RowAtY(int y) const {
  const int h = RowHeightPx();
  return h > 0 ? FloorDiv(TopPx() + y, h) : -1;
}

int TListingView::VisibleRows() const {
  const int h = RowHeightPx();
  return h > 0 ? std::max(1, viewport()->height() / h) : 1;
}

void TListingView::doItemsLayout() {
  // The list view's own layout (a position per row) is skipped on purpose:
  // every place here is computed from the row height.
  rowSize_ = QSize();
  QAbstractItemView::doItemsLayout();
}

void TListingView::reset() {
  rowSize_ = QSize();
  QListView::reset();
}

QRect TListingView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
      index.column() != modelColumn()) {
    return {};
  }
  const QSize row = RowSize();
  if (row.height() <= 0) return {};
  const int64_t y = std::clamp<int64_t>(static_cast<int64_t>(index.row()) * row.height() - TopPx(), -kFarPx, kFarPx);
  return {-horizontalOffset(), static_cast<int>(y), std::max(viewport()->width(), row.width()), row.height()};
}

QModelIndex TListingView::indexAt(const QPoint& p) const {
  if (!model()) return {};
  const int x = p.x() + horizontalOffset();
  if (x < 0 || x >= std::max(viewport()->width(), RowSize().width())) return {};
  const int64_t row = RowAtY(p.y());
  if (row < 0 || row >= RowCount()) return {};
  return model()->index(static_cast<int>(row), modelColumn(), rootIndex());
}

int TListingView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int TListingView::verticalOffset() const {
  return static_cast<int>(std::clamp<int64_t>(TopPx(), INT_MIN, INT_MAX));
}

void TListingView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const QRect rect = visualRect(index);
  if (!rect.isValid()) return;
  const QRect area = viewport()->rect();
  if (hint == EnsureVisible && area.contains(rect)) {
    viewport()->update(rect);
    return;
  }
  const bool above = hint == EnsureVisible && rect.top() < area.top();
  const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
  const int64_t h = rect.height();
  const int64_t rowTopPx = static_cast<int64_t>(index.row()) * h;
  int64_t topPx = TopPx();
  bool toBottom = false;
  if (hint == PositionAtTop || above) {
    topPx = rowTopPx;
  } else if (hint == PositionAtBottom || below) {
    topPx = std::min(rowTopPx, rowTopPx + h - area.height());
    toBottom = true;
  } else if (hint == PositionAtCenter) {
    topPx = rowTopPx - (area.height() - h) / 2;
  }
  // Scrolled by rows, a row wanted at the bottom takes the next whole row
  // down as the top, or it would be cut.
  const int64_t value = !scrollByRows_ ? topPx : toBottom ? -FloorDiv(-topPx, h) : FloorDiv(topPx, h);
  verticalScrollBar()->setValue(ClampToInt(value));
}

void TListingView::updateGeometries() {
  QScrollBar* bar = verticalScrollBar();
  // Rows span the viewport: a line wider than it is cut, as in a list view
  // that does not wrap.
  horizontalScrollBar()->setRange(0, 0);
  const int rows = RowCount();
  const int h = RowHeightPx();
  const int64_t topRow = RowAtY(0);
  const bool wasByRows = scrollByRows_;
  if (rows <= 0 || h <= 0 || geometry().isEmpty()) {
    scrollByRows_ = false;
    bar->setRange(0, 0);
  } else {
    const int64_t heightPx = static_cast<int64_t>(rows) * h;
    const int viewPx = viewport()->height();
    scrollByRows_ = heightPx > INT_MAX;
    if (scrollByRows_) {
      const int page = VisibleRows();
      bar->setSingleStep(1);
      bar->setPageStep(page);
      bar->setRange(0, std::max(0, rows - page));
    } else {
      bar->setSingleStep(h);
      bar->setPageStep(viewPx);
      bar->setRange(0, ClampToInt(heightPx - viewPx));
    }
    // The same top row, in the scroll bar's new unit.
    if (scrollByRows_ != wasByRows) bar->setValue(ClampToInt(scrollByRows_ ? topRow : topRow * h));
  }
  QAbstractItemView::updateGeometries();
}

void TListingView::scrollContentsBy(int dx, int dy) {
  if (scrollByRows_) {
    viewport()->update();
  } else {
    viewport()->scroll(dx, dy);
  }
}

// The list view's own hint asks its layout, the per-row table this view never
// builds.
QSize TListingView::viewportSizeHint() const { return QAbstractItemView::viewportSizeHint(); }

// Paints the rows the event exposes as the list view paints its items, so
// the listing looks the same: the style's selection, focus and hover marks,
// rows as wide as the viewport.
void TListingView::paintEvent(QPaintEvent* e) {
  executeDelayedItemsLayout();
  const int rows = RowCount();
  if (rows <= 0 || RowHeightPx() <= 0) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  QPainter painter(viewport());
  const QModelIndex current = currentIndex();
  const QModelIndex hover =
      viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
  const QItemSelectionModel* selections = selectionModel();
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  const QStyle::State state = option.state;
  const bool enabled = (state & QStyle::State_Enabled) != 0;
  const int maxWidth = viewport()->width();
  const int64_t first = std::max<int64_t>(0, RowAtY(e->rect().top()));
  const int64_t last = std::min<int64_t>(rows - 1, RowAtY(e->rect().bottom()));
  for (int64_t r = first; r <= last; ++r) {
    const QModelIndex index = model()->index(static_cast<int>(r), modelColumn(), rootIndex());
    option.rect = visualRect(index);
    option.rect.setWidth(std::min(maxWidth, option.rect.width()));
    option.state = state;
    if (selections && selections->isSelected(index)) option.state |= QStyle::State_Selected;
    if (enabled) {
      const bool itemEnabled = (model()->flags(index) & Qt::ItemIsEnabled) != 0;
      if (!itemEnabled) option.state &= ~QStyle::State_Enabled;
      option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
    }
    if (focus && current == index) {
      option.state |= QStyle::State_HasFocus;
      if (this->state() == EditingState) option.state |= QStyle::State_Editing;
    }
    option.state.setFlag(QStyle::State_MouseOver, index == hover);
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}

QModelIndex TListingView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  const int rows = RowCount();
  if (rows <= 0) return {};
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return model()->index(0, modelColumn(), rootIndex());
  // A page is one row less than the viewport holds whole, as a list view
  // moves its current row, so the row left stays in sight.
  const int page = std::max(1, VisibleRows() - 1);
  int64_t row = current.row();
  switch (cursorAction) {
    case MoveUp:
      --row;
      break;
    case MoveDown:
      ++row;
      break;
    case MovePageUp:
      row -= page;
      break;
    case MovePageDown:
      row += page;
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = rows - 1;
      break;
    default:  // one column: left, right, next and previous stay
      break;
  }
  row = std::clamp<int64_t>(row, 0, rows - 1);
  return model()->index(static_cast<int>(row), modelColumn(), rootIndex());
}

void TListingView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!selectionModel()) return;
  QItemSelection selection;
  const QModelIndex top = indexAt(rect.topLeft());
  // A press selects the row under it; a drag, the rows from its start to its end.
  const QModelIndex bottom = rect.width() == 1 && rect.height() == 1 ? top : indexAt(rect.bottomRight());
  if (top.isValid() && bottom.isValid()) {
    const QModelIndex from = top.row() <= bottom.row() ? top : bottom;
    const QModelIndex to = top.row() <= bottom.row() ? bottom : top;
    if ((model()->flags(from) & Qt::ItemIsEnabled) && (model()->flags(to) & Qt::ItemIsEnabled)) {
      selection.select(from, to);
    }
  }
  selectionModel()->select(selection, command);
}

QRegion TListingView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int rows = RowCount();
  const int64_t firstShown = std::max<int64_t>(0, RowAtY(0));
  const int64_t lastShown = std::min<int64_t>(rows - 1, RowAtY(viewport()->height() - 1));
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.parent() != rootIndex() || modelColumn() < range.left() ||
        modelColumn() > range.right()) {
      continue;
    }
    const int64_t top = std::max<int64_t>(range.top(), firstShown);
    const int64_t bottom = std::min<int64_t>(range.bottom(), lastShown);
    if (top > bottom) continue;
    const QRect from = visualRect(model()->index(static_cast<int>(top), modelColumn(), rootIndex()));
    const QRect to = visualRect(model()->index(static_cast<int>(bottom), modelColumn(), rootIndex()));
    region += from.united(to);
  }
  return region;
}

}  // namespace cncctl

#include "moc_listingview.cpp"
