#include "notices.h"

#include <QCoreApplication>

#include "unit3.h"

namespace cncctl {

namespace {

std::function<bool()> g_gcodeTabShowing;
QStringList g_messages;
TModalHandler g_modalHandler;

}  // namespace

void DoEvents() {
  if (g_gcodeTabShowing && g_gcodeTabShowing()) return;
  QCoreApplication::processEvents();
}

void SetDoEventsGate(std::function<bool()> gcodeTabShowing) { g_gcodeTabShowing = std::move(gcodeTabShowing); }

void ShowNotice(const QString& text) {
  ClearMessages();
  AppendMessage(text);
  ShowMessagesModal();
}

void AppendMessage(const QString& line) { g_messages.append(line); }

void ClearMessages() { g_messages.clear(); }

const QStringList& Messages() { return g_messages; }

void ShowMessagesModal() {
  if (g_modalHandler) {
    if (g_modalHandler(g_messages)) g_messages.clear();
    return;
  }
  // Without a window (a unit run headless) there is no one to confirm: the
  // lines stay, as after a close through the frame.
  if (form3 == nullptr) return;
  form3->ShowList();
}

TModalHandler SetModalHandler(TModalHandler handler) {
  TModalHandler previous = std::move(g_modalHandler);
  g_modalHandler = std::move(handler);
  return previous;
}

}  // namespace cncctl
