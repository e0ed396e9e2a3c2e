/*
 * A list model that reads its rows from a vector of lines it does not own, turning a row into a
 * QString only when a view asks for it. SetListing gives a view one such model and reuses it on
 * later calls, and ListingLines hands the vector back.
 */
#include "listingmodel.h"

#include <QListView>

#include <algorithm>
#include <cstddef>

namespace cncctl {

TListingModel::TListingModel(QObject* parent) : QAbstractListModel(parent) {}

void TListingModel::SetLines(const std::vector<std::string>* lines) {
  beginResetModel();
  lines_ = lines;
  // A view counts rows in int; a longer program shows its first 2^31 - 1.
  constexpr std::size_t kMaxRows = 0x7FFFFFFF;
  // rows_ is fixed at the reset, so rowCount keeps it until the next SetLines; data still checks
  // the vector's current size.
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
  // The explicit length takes the whole line as UTF-8, with no search for a terminator.
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

void SetListing(QListView* view, const std::vector<std::string>* lines) {
  // The cast fails for a view with no model or another model, so a view gets one TListingModel on
  // the first call and keeps it.
  auto* model = qobject_cast<TListingModel*>(view->model());
  if (!model) {
    model = new TListingModel(view);
    view->setModel(model);
  }
  view->setUniformItemSizes(true);
  model->SetLines(lines);
}

const std::vector<std::string>* ListingLines(const QAbstractItemView* view) {
  if (view) {
    if (const auto* model = qobject_cast<const TListingModel*>(view->model())) return model->Lines();
  }
  return nullptr;
}

}  // namespace cncctl

#include "moc_listingmodel.cpp"
