/*
 * Keeps the run's message list, which AppendMessage and ClearMessages edit and ShowNotice replaces
 * with one line. ShowMessagesModal passes the list to the installed modal handler, or else calls
 * the message-window hook. DoEvents processes pending Qt events unless the gate reports the G-code
 * tab showing.
 */
#include "notices.h"

#include <QCoreApplication>

#include "cncglobals.h"

namespace cncctl {

namespace {

std::function<bool()> g_gcodeTabShowing;
QStringList g_messages;
TModalHandler g_modalHandler;
cnc::THook<void()> g_messageWindow;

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
    // A true answer empties the list; false keeps its lines for a later showing.
    if (g_modalHandler(g_messages)) g_messages.clear();
    return;
  }
  g_messageWindow();
}

void SetMessageWindow(std::function<void()> showList) { g_messageWindow = std::move(showList); }

// Returns the handler it replaces, so a caller can restore it.
TModalHandler SetModalHandler(TModalHandler handler) {
  TModalHandler previous = std::move(g_modalHandler);
  g_modalHandler = std::move(handler);
  return previous;
}

}  // namespace cncctl
