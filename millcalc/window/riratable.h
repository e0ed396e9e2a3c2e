// The cutting-data table rira.db as a Qt table model: the live rows (deleted
// ones stay in the file with their flag but are not shown), passing the
// filter, with a current row that a grid and a navigator move. Every change
// is written to the file at once, whole, through a temporary file renamed
// over the old one; when that fails the table in memory stays as the file is.
//
// Other windows (this program started twice) may write the same file. Each
// change therefore runs under the file's lock (filelock.h): the file is read
// again, and if it is no longer what this window read or wrote last, the
// window takes it as it is now (with the other window's rows) and applies
// its one change to that before writing. A file whose records disagree with
// its header is opened read-only, since writing it back would lose rows.
// Text is read and written in the code page the file's header declares; a
// table in one we cannot write is opened read-only too.
//
// Contract: GUI thread only.
#pragma once

#include "dbf.h"
#include "filter.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace millcalc {

// The table's eleven fields: name as stored and width in bytes.
struct TRiraField {
  const char* Name;
  uint8_t WidthBytes;
};
inline constexpr std::array<TRiraField, 11> kRiraFields = {{{"MATERIAL", 50},
                                                            {"D", 10},
                                                            {"NZ", 10},
                                                            {"V", 10},
                                                            {"FZ", 10},
                                                            {"H", 10},
                                                            {"S", 10},
                                                            {"HZ", 10},
                                                            {"F", 10},
                                                            {"FV", 10},
                                                            {"COMMENT", 100}}};
using TRiraRow = std::array<QString, kRiraFields.size()>;

class TRiraTable : public QAbstractTableModel {
  Q_OBJECT

 public:
  using TClock = std::function<dbf::TDate()>;

  explicit TRiraTable(QObject* parent = nullptr);

  // Creates the file with the eleven fields if `folder` + `name` does not
  // exist, then reads it. An existing file is read as it is, whatever its
  // fields. Returns the message for the operator when the file cannot be
  // made or is not a table we can read back whole; the table then stays
  // closed and the file untouched. A table whose records disagree with its
  // header is opened read-only, all its whole records shown, and the
  // message says so.
  std::optional<QString> Open(const QString& folder, const QString& name);
  bool IsOpen() const { return table_.has_value(); }
  bool ReadOnly() const { return readOnly_; }
  QString Path() const { return path_; }
  // The code page the table's text is stored in, by name.
  QString CodePageName() const;
  // The date written into the header; today by default.
  void SetClock(TClock clock) { clock_ = std::move(clock); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  QString FieldName(int column) const;
  // The current row's text of the named field; empty without a current row
  // or field.
  QString CurrentText(const char* field) const;
  // The current row's eleven texts as stored; empty texts without a row.
  TRiraRow CurrentValues() const;
  int CurrentRow() const { return current_; }

  // Moves the current row; every move reports AfterScroll, as the table's
  // users expect even when the row stays the same.
  void First();
  void Prior();
  void Next();
  void Last();
  void MoveTo(int row);
  bool AtFirst() const { return current_ <= 0; }
  bool AtLast() const { return current_ + 1 >= rowCount(); }

  // Writes a new row, or the current one (a new one when there is none),
  // which then is current. Returns the message when nothing was written.
  // A text longer than its field is stored cut (see ShortenedFields).
  std::optional<QString> Append(const TRiraRow& row);
  std::optional<QString> Overwrite(const TRiraRow& row);
  // Marks the current row deleted; the next row (or the one before, at the
  // end) becomes current.
  std::optional<QString> DeleteCurrent();

  bool Filtered() const { return filtered_; }
  QString FilterText() const { return filterText_; }
  // Sets the expression and switches the filter; the first passing row
  // becomes current. A malformed expression changes nothing.
  std::optional<QString> SetFilter(const QString& text, bool on);

 signals:
  void AfterScroll();

 private:
  // One change of the file: `change` edits a copy of the table as the file
  // holds it now and names the record to make current (or returns the
  // message why it cannot be made).
  using TChange = std::function<std::optional<QString>(dbf::TTable& table, std::optional<size_t>& current)>;
  std::optional<QString> Write(const TChange& change);
  std::optional<QString> Post(const TRiraRow& row, std::optional<size_t> record);
  std::optional<QString> Save(const dbf::TTable& table, QByteArray* written = nullptr) const;
  std::optional<QString> TakeFile(const QByteArray& bytes);
  bool Passes(size_t record) const;
  void Rebuild(std::optional<size_t> keepRecord);
  std::optional<size_t> CurrentRecord() const;
  void Scrolled();

  QString path_;
  std::optional<dbf::TTable> table_;
  QByteArray fileBytes_;          // the file as last read or written here
  bool readOnly_ = false;
  std::vector<size_t> visible_;  // record numbers of the shown rows
  int current_ = -1;             // index into visible_
  bool filtered_ = false;
  QString filterText_;
  TFilter filter_;
  TClock clock_;
};

// The fields whose stored text is shorter than the one typed (a field holds
// bytes, and a Cyrillic letter takes two): indices into TRiraRow. Blanks at
// the end of a typed text do not count; the format never keeps them.
std::vector<size_t> ShortenedFields(const TRiraRow& typed, const TRiraRow& stored);
// The fields stored whole but changed: letters the table's code page has
// no byte for are stored as '?'.
std::vector<size_t> ReplacedFields(const TRiraRow& typed, const TRiraRow& stored);

}  // namespace millcalc
