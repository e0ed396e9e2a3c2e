#include "listingmodel.h"

#include <QListView>

#include <algorithm>
#include <cstddef>

namespace cncctl {

namespace {
// Rows laid out per batch: a few milliseconds of work.
constexpr int kListingBatchRows = 5000;
// Up to this many rows the listing scrolls by pixels: rows of up to 100
// pixels still keep its height within 2^31.
constexpr std::size_t kPixelScrollRows = 20'000'000;
}  // namespace

TListingModel::TListingModel(QObject* parent) : QAbstractListModel(parent) {}

void TListingModel::SetLines(const std::vector<std::string>* lines) {
  beginResetModel();
  lines_ = lines;
  // A view counts rows in int; a longer program shows its first 2^31 - 1.
  constexpr std::size_t kMaxRows = 0x7FFFFFFF;
  rows_ = lines ? static_cast<int>(std::min(lines->size(), kMaxRows)) : 0;
  endResetModel();
}

int TListingModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant TListingModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !lines_ || !index.isValid() || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= lines_->size()) {
    return {};
  }
  const std::string& line = (*lines_)[static_cast<std::size_t>(index.row())];
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

void SetListing(QListView* view, const std::vector<std::string>* lines) {
  auto* model = qobject_cast<TListingModel*>(view->model());
  if (!model) {
    model = new TListingModel(view);
    view->setModel(model);
  }
  view->setUniformItemSizes(true);
  // A view lays out every row before it paints; for millions of lines that
  // is seconds of a frozen window, so the rows are laid out a batch at a
  // time with the window's events between the batches.
  view->setLayoutMode(QListView::Batched);
  view->setBatchSize(kListingBatchRows);
  // Scrolling by whole items makes the view copy a position of every row
  // whenever it sizes its scroll bar (at the end of each layout, on every
  // resize): for millions of lines that alone holds the window for
  // hundreds of milliseconds. By pixels the range is one multiplication,
  // as long as the listing's height in pixels fits the view's int.
  const bool byPixel = !lines || lines->size() <= kPixelScrollRows;
  view->setVerticalScrollMode(byPixel ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
  model->SetLines(lines);
}

const std::vector<std::string>* ListingLines(const QAbstractItemView* view) {
  if (view) {
    if (const auto* model = qobject_cast<const TListingModel*>(view->model())) return model->Lines();
  }
  return nullptr;
}

}  // namespace cncctl
