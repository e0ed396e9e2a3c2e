// Operator messages: a modal message box, or, while a test has installed a
// sink, a record of the message instead of a box that would block the test.
//
// Contract: GUI thread only; the sink is one process-wide slot.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace qtc {

enum class TMsgKind { Information, Warning, Critical };

struct TMessage {
  TMsgKind Kind = TMsgKind::Information;
  QString Title;
  QString Text;
};

using TMessageSink = std::function<void(const TMessage&)>;

// Shows `text` in a modal box over `parent` (or the active window) and
// returns when the operator has closed it. The box's title is the
// application's display name.
void ShowMessage(QWidget* parent, const QString& text, TMsgKind kind = TMsgKind::Information);

// Installs a sink that receives every message instead of a box; an empty
// sink restores the boxes. Returns the sink it replaces.
TMessageSink SetMessageSink(TMessageSink sink);

// Test helper: records every message while it lives, then puts back the
// sink that was there before.
class TMessageCapture {
 public:
  TMessageCapture();
  ~TMessageCapture();
  TMessageCapture(const TMessageCapture&) = delete;
  TMessageCapture& operator=(const TMessageCapture&) = delete;

  const std::vector<TMessage>& Messages() const { return messages_; }
  // The texts alone, in the order shown.
  QStringList Texts() const;
  void Clear() { messages_.clear(); }

 private:
  std::vector<TMessage> messages_;
  TMessageSink previous_;
};

}  // namespace qtc
