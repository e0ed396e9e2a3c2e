/*
 * Routes every operator message either to a modal QMessageBox or, while one is installed, to a
 * process-wide sink function. TMessageCapture installs a recording sink on construction and
 * restores the previous one on destruction, so nested captures unwind in reverse order.
 */
#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace qtc {
namespace {

TMessageSink& Sink() {
  // A function-local static gives one slot, created on first use.
  static TMessageSink sink;
  return sink;
}

QMessageBox::Icon IconOf(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Warning:
      return QMessageBox::Warning;
    case TMsgKind::Critical:
      return QMessageBox::Critical;
    case TMsgKind::Information:
      break;
  }
  return QMessageBox::Information;
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text, TMsgKind kind) {
  const QString title = QApplication::applicationDisplayName();
  // An empty std::function tests false, so boxes are shown only while no sink is set.
  if (Sink()) {
    Sink()({kind, title, text});
    return;
  }
  QMessageBox box(IconOf(kind), title, text, QMessageBox::Ok,
                  parent ? parent : QApplication::activeWindow());
  box.exec();
}

TMessageSink SetMessageSink(TMessageSink sink) {
  // The replaced sink is moved out before the new one is stored, so a caller can put it back
  // later.
  TMessageSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

TMessageCapture::TMessageCapture()
    : previous_(SetMessageSink([this](const TMessage& m) { messages_.push_back(m); })) {}

// Restoring the saved sink makes an inner capture hand messages back to the outer one.
TMessageCapture::~TMessageCapture() { SetMessageSink(std::move(previous_)); }

QStringList TMessageCapture::Texts() const {
  QStringList texts;
  for (const auto& m : messages_) texts << m.Text;
  return texts;
}

}  // namespace qtc
