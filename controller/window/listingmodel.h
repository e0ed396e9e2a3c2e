// The program listings of the G-code and Work tabs: a list model over the
// loaded program's lines. A view asks only for the rows it shows, so a
// million-line program is listed at once, and both listings show the one
// copy of the lines that the core keeps (ProgramLines).
//
// Contract: GUI thread only. The lines a model shows are not owned by it:
// whoever changes them calls SetListing again before the event loop runs
// (the loader does), and until then the model shows only rows that still
// exist.
#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

class QAbstractItemView;
class QListView;

namespace cncctl {

class TListingModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TListingModel(QObject* parent = nullptr);

  // Shows `lines` (nullptr: none), as a reset: views drop their selection
  // and scroll position.
  void SetLines(const std::vector<std::string>* lines);
  const std::vector<std::string>* Lines() const { return lines_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  const std::vector<std::string>* lines_ = nullptr;
  int rows_ = 0;
};

// Shows `lines` in `view`: gives the view a TListingModel of its own the
// first time. The window's listings are TListingViews, which place their
// rows without measuring them; any other list view is switched to uniform
// row heights, without which it measures every row of the program before it
// can show the first.
void SetListing(QListView* view, const std::vector<std::string>* lines);

// The lines a listing shows; nullptr when the view has no listing.
const std::vector<std::string>* ListingLines(const QAbstractItemView* view);

}  // namespace cncctl
