// The program list lb1 as a list model over the document's program lines:
// the view asks only for the rows it shows, and a writer that appends many
// lines (a contour of 100 passes) announces them as one batch.
//
// Contract: GUI thread only. Whoever changes the lines tells the model
// (Appended or Reset) before the event loop runs again.
#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace cam {

class TProgramModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TProgramModel(const std::vector<std::string>* lines, QObject* parent = nullptr);

  // Lines were added at the end only since the last call.
  void Appended();
  // Lines anywhere may have changed.
  void Reset();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  const std::vector<std::string>* lines_;
  int rows_ = 0;
};

}  // namespace cam
