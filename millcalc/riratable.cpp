/*
 * Serves a dbf table kept in a file as a Qt table model with a current row. Open creates the file
 * with the rira fields when it is absent, then reads and decodes it. visible_ lists the record
 * indices of undeleted rows that pass the filter, and current_ is a position in visible_ or -1.
 * Each change copies the table, saves the copy with clock_'s date, and only then replaces table_,
 * rebuilds visible_ and emits the scroll signals that the form follows.
 */
#include "riratable.h"

#include "calctexts.h"
#include "savefile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace millcalc {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// BadRecordFlag, and any value not listed, falls through to the record-flag message.
QString Reason(dbf::TReadError e) {
  switch (e) {
    case dbf::TReadError::TooShort:
      return Text(texts::kWhyTooShort);
    case dbf::TReadError::UnknownVersion:
      return Text(texts::kWhyVersion);
    case dbf::TReadError::BadHeader:
      return Text(texts::kWhyHeader);
    case dbf::TReadError::Truncated:
      return Text(texts::kWhyTruncated);
    case dbf::TReadError::BadRecordFlag:
      break;
  }
  return Text(texts::kWhyRecordFlag);
}

dbf::TDate Today() {
  const QDate d = QDate::currentDate();
  return {d.year(), d.month(), d.day()};
}

}  // namespace

TRiraTable::TRiraTable(QObject* parent) : QAbstractTableModel(parent), clock_(Today) {}

std::optional<QString> TRiraTable::Open(const QString& folder, const QString& name) {
  // The reset comes first, so a failed open leaves the model empty with no current row instead of
  // showing the previous table.
  beginResetModel();
  table_.reset();
  visible_.clear();
  current_ = -1;
  endResetModel();
  path_ = QDir(folder).filePath(name);
  // A missing file is first written as an empty table with one character field per kRiraFields
  // entry, so the read below always goes through the file.
  if (!QFileInfo::exists(path_)) {
    std::vector<dbf::TField> fields;
    for (const auto& f : kRiraFields) fields.push_back({f.Name, 'C', f.WidthBytes, 0});
    const dbf::TTable fresh = dbf::TTable::Create(fields);
    if (auto error = Save(fresh)) return error;
  }
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly))
    return Text(texts::kTableUnreadable).arg(path_, Text(texts::kWhyRead));
  const QByteArray bytes = file.readAll();
  auto read = dbf::TTable::Decode(std::string_view(bytes.constData(), bytes.size()));
  if (!read.Table) return Text(texts::kTableUnreadable).arg(path_, Reason(read.Error));
  beginResetModel();
  table_ = std::move(read.Table);
  endResetModel();
  // With nothing to keep, the current row becomes the first shown row, or -1 when no row is shown.
  Rebuild(std::nullopt);
  return std::nullopt;
}

std::optional<QString> TRiraTable::Save(const dbf::TTable& table) const {
  const std::string bytes = table.Encode(clock_());
  if (auto error = qtc::SaveFileAtomically(path_, QByteArray(bytes.data(), bytes.size())))
    return Text(texts::kTableSaveFailed).arg(path_, *error);
  return std::nullopt;
}

int TRiraTable::rowCount(const QModelIndex& parent) const {
  // The model is flat: a valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int TRiraTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !table_ ? 0 : static_cast<int>(table_->Fields().size());
}

QVariant TRiraTable::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || !table_) return {};
  // The view row is mapped through visible_ to a record index.
  return QString::fromStdString(table_->Value(visible_.at(index.row()), index.column()));
}

QVariant TRiraTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return FieldName(section);
  // The indicator column marks the current row.
  return section == current_ ? QStringLiteral("\u25B6") : QString();
}

QString TRiraTable::FieldName(int column) const {
  if (!table_ || column < 0 || column >= columnCount()) return {};
  return QString::fromStdString(table_->Fields()[column].Name);
}

std::optional<size_t> TRiraTable::CurrentRecord() const {
  // Gives nullopt for -1 or for a position beyond the shown rows.
  if (current_ < 0 || current_ >= rowCount()) return std::nullopt;
  return visible_[current_];
}

QString TRiraTable::CurrentText(const char* field) const {
  const auto record = CurrentRecord();
  if (!record) return {};
  const auto column = table_->FieldIndex(field);
  if (!column) return {};
  return QString::fromStdString(table_->Value(*record, *column));
}

void TRiraTable::Scrolled() {
  // Every vertical section is refreshed, because both the old and the new row's marker must be
  // redrawn.
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  emit AfterScroll();
}

void TRiraTable::First() { MoveTo(0); }
void TRiraTable::Prior() { MoveTo(current_ - 1); }
void TRiraTable::Next() { MoveTo(current_ + 1); }
void TRiraTable::Last() { MoveTo(rowCount() - 1); }

void TRiraTable::MoveTo(int row) {
  // Clamped to the shown rows: with 3 rows, Next from row 2 asks for 3 and stays at 2. An empty
  // view gives -1.
  current_ = rowCount() == 0 ? -1 : std::clamp(row, 0, rowCount() - 1);
  Scrolled();
}

bool TRiraTable::Passes(size_t record) const {
  // Deleted records are never shown. When the filter is off or its field is empty, every other
  // record passes. A filter field absent from the table lets no record through.
  if (table_->IsDeleted(record)) return false;
  if (!filtered_ || filter_.Field.empty()) return true;
  const auto column = table_->FieldIndex(filter_.Field);
  return column && table_->Value(record, *column) == filter_.Value;
}

// Recomputes the shown rows; the current row stays on `keepRecord` when it
// is still shown, otherwise it goes to the first row.
void TRiraTable::Rebuild(std::optional<size_t> keepRecord) {
  beginResetModel();
  visible_.clear();
  if (table_)
    for (size_t r = 0; r < table_->RecordCount(); ++r)
      if (Passes(r)) visible_.push_back(r);
  current_ = visible_.empty() ? -1 : 0;
  // keepRecord is a record index, not a view row: with visible_ {0, 2, 5} and keepRecord 5,
  // current_ becomes 2.
  if (keepRecord)
    for (size_t i = 0; i < visible_.size(); ++i)
      if (visible_[i] == *keepRecord) current_ = static_cast<int>(i);
  endResetModel();
}

// Builds the changed table beside the one in use and writes it; only a
// successful write replaces the table in memory, so grid and file agree.
std::optional<QString> TRiraTable::Post(const TRiraRow& row, std::optional<size_t> record) {
  if (!table_) return Text(texts::kTableNotOpen);
  std::array<size_t, kRiraFields.size()> columns{};
  // All columns are resolved before anything changes, so a missing field leaves both the table and
  // the file untouched.
  for (size_t i = 0; i < kRiraFields.size(); ++i) {
    const auto column = table_->FieldIndex(kRiraFields[i].Name);
    if (!column) return Text(texts::kTableMissingField).arg(Text(kRiraFields[i].Name));
    columns[i] = *column;
  }
  dbf::TTable next = *table_;
  // Without a record a blank one is appended, so Overwrite with no current row appends.
  const size_t target = record ? *record : next.AppendBlank();
  for (size_t i = 0; i < kRiraFields.size(); ++i)
    next.SetValue(target, columns[i], row[i].toStdString());
  if (auto error = Save(next)) return error;
  table_ = std::move(next);
  Rebuild(target);
  // Scrolled runs after Rebuild, so listeners see the posted row as current.
  Scrolled();
  return std::nullopt;
}

std::optional<QString> TRiraTable::Append(const TRiraRow& row) { return Post(row, std::nullopt); }

std::optional<QString> TRiraTable::Overwrite(const TRiraRow& row) { return Post(row, CurrentRecord()); }

std::optional<QString> TRiraTable::DeleteCurrent() {
  if (!table_) return Text(texts::kTableNotOpen);
  const auto record = CurrentRecord();
  if (!record) return std::nullopt;
  dbf::TTable next = *table_;
  next.SetDeleted(*record, true);
  if (auto error = Save(next)) return error;
  // The position is taken before Rebuild. Deleting the last of 3 shown rows (position 2) leaves 2
  // rows, and the position becomes 1. Otherwise the row that followed moves up into the same
  // position.
  const int row = current_;
  table_ = std::move(next);
  Rebuild(std::nullopt);
  current_ = rowCount() == 0 ? -1 : std::min(row, rowCount() - 1);
  Scrolled();
  return std::nullopt;
}

std::optional<QString> TRiraTable::SetFilter(const QString& text, bool on) {
  // Switching off keeps the stored filter and its text. The field is checked only while a table is
  // open, and an empty field is accepted.
  if (on) {
    auto parsed = ParseFilter(text.toStdString());
    if (!parsed || (table_ && !parsed->Field.empty() && !table_->FieldIndex(parsed->Field)))
      return Text(texts::kFilterBad).arg(text);
    filter_ = std::move(*parsed);
    filterText_ = text;
  }
  filtered_ = on;
  Rebuild(std::nullopt);
  Scrolled();
  return std::nullopt;
}

}  // namespace millcalc
