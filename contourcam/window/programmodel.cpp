/*
 * Shows a vector of program lines as a flat list model, reading the lines through a pointer it
 * does not own. rows_ holds the row count the views were last told of. Appended announces growth
 * as one insertion, and Reset covers any other change.
 */
#include "programmodel.h"

namespace cam {

TProgramModel::TProgramModel(const std::vector<std::string>* lines, QObject* parent)
    : QAbstractListModel(parent), lines_(lines), rows_(static_cast<int>(lines->size())) {}

void TProgramModel::Appended() {
  const int now = static_cast<int>(lines_->size());
  // Fewer lines than rows means lines were removed, which an insertion cannot announce, so the
  // whole model resets.
  if (now < rows_) {
    Reset();
    return;
  }
  if (now == rows_) return;
  // For example, rows_ = 10 and now = 13 announce rows 10 to 12 as one batch.
  beginInsertRows(QModelIndex(), rows_, now - 1);
  rows_ = now;
  endInsertRows();
}

void TProgramModel::Reset() {
  beginResetModel();
  rows_ = static_cast<int>(lines_->size());
  endResetModel();
}

int TProgramModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant TProgramModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const auto row = static_cast<size_t>(index.row());
  // This guards a row the view still knows of after the lines shrank but before the model was
  // told.
  if (row >= lines_->size()) return {};
  return QString::fromStdString((*lines_)[row]);
}

}  // namespace cam

#include "moc_programmodel.cpp"
