#include "riratable.h"

#include "calctexts.h"
#include "filelock.h"
#include "qtext.h"
#include "savefile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace millcalc {
namespace {

using qtc::Text;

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

QString MismatchReason(const dbf::TCountMismatch& m) {
  if (m.WholeRecords > m.HeaderCount)
    return Text(texts::kWhyUndercount).arg(m.HeaderCount).arg(m.WholeRecords);
  if (m.WholeRecords < m.HeaderCount)
    return Text(texts::kWhyOvercount).arg(m.HeaderCount).arg(m.WholeRecords);
  return Text(texts::kWhyPartialRecord);
}

// Another window's write takes milliseconds; a holder that keeps the lock
// longer is no window of ours, and the operator is told instead of waiting.
constexpr std::chrono::milliseconds kLockWait{3000};

dbf::TDate Today() {
  const QDate d = QDate::currentDate();
  return {d.year(), d.month(), d.day()};
}

}  // namespace

TRiraTable::TRiraTable(QObject* parent) : QAbstractTableModel(parent), clock_(Today) {}

std::optional<QString> TRiraTable::Open(const QString& folder, const QString& name) {
  beginResetModel();
  table_.reset();
  visible_.clear();
  current_ = -1;
  endResetModel();
  fileBytes_.clear();
  readOnly_ = false;
  path_ = QDir(folder).filePath(name);
  if (!QFileInfo::exists(path_)) {
    std::vector<dbf::TField> fields;
    for (const auto& f : kRiraFields) fields.push_back({f.Name, 'C', f.WidthBytes, 0});
    const dbf::TTable fresh = dbf::TTable::Create(fields);
    if (auto error = Save(fresh)) return error;
  }
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly))
    return Text(texts::kTableUnreadable).arg(path_, Text(texts::kWhyRead));
  return TakeFile(file.readAll());
}

// Shows the file's table as `bytes` hold it, keeping the current row where
// it still is. A file we cannot read whole leaves the table as it was.
std::optional<QString> TRiraTable::TakeFile(const QByteArray& bytes) {
  auto read = dbf::TTable::Decode(std::string_view(bytes.constData(), bytes.size()));
  if (!read.Table) return Text(texts::kTableUnreadable).arg(path_, Reason(read.Error));
  const auto keep = table_ ? CurrentRecord() : std::nullopt;
  beginResetModel();
  table_ = std::move(read.Table);
  endResetModel();
  fileBytes_ = bytes;
  Rebuild(keep);
  if (read.Mismatch) {
    readOnly_ = true;
    return Text(texts::kTableReadOnly).arg(path_, MismatchReason(*read.Mismatch));
  }
  // Rows added in another encoding than the table's would read as garbage
  // in every other program that opens it.
  if (table_->CodePage() == dbf::TCodePage::Other) {
    readOnly_ = true;
    return Text(texts::kTableForeignCodePage)
        .arg(path_, QString::fromStdString(dbf::CodePageName(table_->LanguageDriver())));
  }
  return std::nullopt;
}

std::optional<QString> TRiraTable::Save(const dbf::TTable& table, QByteArray* written) const {
  const std::string bytes = table.Encode(clock_());
  const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (auto error = qtc::SaveFileAtomically(path_, data))
    return Text(texts::kTableSaveFailed).arg(*error);
  if (written != nullptr) *written = data;
  return std::nullopt;
}

int TRiraTable::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int TRiraTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !table_ ? 0 : static_cast<int>(table_->Fields().size());
}

QVariant TRiraTable::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || !table_) return {};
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

TRiraRow TRiraTable::CurrentValues() const {
  TRiraRow row;
  for (size_t i = 0; i < kRiraFields.size(); ++i) row[i] = CurrentText(kRiraFields[i].Name);
  return row;
}

void TRiraTable::Scrolled() {
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  emit AfterScroll();
}

void TRiraTable::First() { MoveTo(0); }
void TRiraTable::Prior() { MoveTo(current_ - 1); }
void TRiraTable::Next() { MoveTo(current_ + 1); }
void TRiraTable::Last() { MoveTo(rowCount() - 1); }

void TRiraTable::MoveTo(int row) {
  current_ = rowCount() == 0 ? -1 : std::clamp(row, 0, rowCount() - 1);
  Scrolled();
}

bool TRiraTable::Passes(size_t record) const {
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
  if (keepRecord)
    for (size_t i = 0; i < visible_.size(); ++i)
      if (visible_[i] == *keepRecord) current_ = static_cast<int>(i);
  endResetModel();
}

// Read, change, write under the file's lock. The change is made on a copy
// of the table as the file holds it now, and only a successful write
// replaces the table in memory, so grid and file agree.
std::optional<QString> TRiraTable::Write(const TChange& change) {
  if (!table_) return Text(texts::kTableNotOpen);
  if (readOnly_) return Text(texts::kTableReadOnlyNotSaved);
  std::string why;
  const auto lock = TFileLock::Acquire(QFile::encodeName(path_).toStdString(), kLockWait, &why);
  if (!lock) return Text(texts::kTableNotLocked).arg(path_, QString::fromLocal8Bit(why.c_str()));
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return Text(texts::kTableUnreadable).arg(path_, Text(texts::kWhyRead));
  const QByteArray now = file.readAll();
  file.close();
  // Another window wrote the file since this one read it: go on from what
  // the file holds now, its rows included.
  if (now != fileBytes_) {
    if (auto error = TakeFile(now)) {
      readOnly_ = true;  // whatever happened to the file, it is not ours to overwrite
      return error;
    }
  }
  dbf::TTable next = *table_;
  std::optional<size_t> current = CurrentRecord();
  if (auto refused = change(next, current)) return refused;
  QByteArray written;
  if (auto error = Save(next, &written)) return error;
  table_ = std::move(next);
  fileBytes_ = written;
  Rebuild(current);
  return std::nullopt;
}

// `record` is a record number, which stays with its row however other
// windows add or delete (deleted rows keep their place in the file).
std::optional<QString> TRiraTable::Post(const TRiraRow& row, std::optional<size_t> record) {
  const auto error = Write([&](dbf::TTable& table, std::optional<size_t>& current) -> std::optional<QString> {
    std::array<size_t, kRiraFields.size()> columns{};
    for (size_t i = 0; i < kRiraFields.size(); ++i) {
      const auto column = table.FieldIndex(kRiraFields[i].Name);
      if (!column) return Text(texts::kTableMissingField).arg(Text(kRiraFields[i].Name));
      columns[i] = *column;
    }
    if (record && (*record >= table.RecordCount() || table.IsDeleted(*record))) return Text(texts::kRowGone);
    const size_t target = record ? *record : table.AppendBlank();
    for (size_t i = 0; i < kRiraFields.size(); ++i) table.SetValue(target, columns[i], row[i].toStdString());
    current = target;
    return std::nullopt;
  });
  if (!error) Scrolled();
  return error;
}

std::optional<QString> TRiraTable::Append(const TRiraRow& row) { return Post(row, std::nullopt); }

std::optional<QString> TRiraTable::Overwrite(const TRiraRow& row) { return Post(row, CurrentRecord()); }

std::optional<QString> TRiraTable::DeleteCurrent() {
  if (!table_) return Text(texts::kTableNotOpen);
  const auto record = CurrentRecord();
  if (!record) return std::nullopt;
  const int row = current_;
  const auto error = Write([&](dbf::TTable& table, std::optional<size_t>& current) -> std::optional<QString> {
    if (*record >= table.RecordCount()) return Text(texts::kRowGone);
    table.SetDeleted(*record, true);
    current.reset();
    return std::nullopt;
  });
  if (error) return error;
  current_ = rowCount() == 0 ? -1 : std::min(row, rowCount() - 1);
  Scrolled();
  return std::nullopt;
}

std::optional<QString> TRiraTable::SetFilter(const QString& text, bool on) {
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

namespace {

QString WithoutTrailingBlanks(QString text) {
  while (text.endsWith(' ')) text.chop(1);
  return text;
}

}  // namespace

std::vector<size_t> ShortenedFields(const TRiraRow& typed, const TRiraRow& stored) {
  std::vector<size_t> shortened;
  for (size_t i = 0; i < typed.size(); ++i)
    if (stored[i].size() < WithoutTrailingBlanks(typed[i]).size()) shortened.push_back(i);
  return shortened;
}

std::vector<size_t> ReplacedFields(const TRiraRow& typed, const TRiraRow& stored) {
  std::vector<size_t> replaced;
  for (size_t i = 0; i < typed.size(); ++i) {
    const QString text = WithoutTrailingBlanks(typed[i]);
    if (stored[i].size() >= text.size() && stored[i] != text) replaced.push_back(i);
  }
  return replaced;
}

QString TRiraTable::CodePageName() const {
  return table_ ? QString::fromStdString(dbf::CodePageName(table_->LanguageDriver())) : QString();
}

}  // namespace millcalc

#include "moc_riratable.cpp"
