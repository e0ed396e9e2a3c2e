// Messages to the operator during a run and the controller's answer to the
// core's message-processing hook.
//
// The message list is the content of the message window (form3's Memo1): a
// run's M codes append to it and the window is shown modally once per block;
// "Готово" empties it, closing the window through its frame keeps it. The
// list lives here, so that the run's logic works without a window.
//
// Contract: GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "cncglobals.h"

namespace cncctl {

// Processes pending GUI messages, except while the gate says the G-code tab
// is showing: its preview draws inside handlers that must not nest.
void DoEvents();
// The main window tells whether its G-code tab is the active page; without a
// gate DoEvents always processes.
void SetDoEventsGate(std::function<bool()> gcodeTabShowing);

// One message in the message window, shown modally: the list is emptied,
// the text appended, the window shown.
void ShowNotice(const QString& text);

// ---- The message list ------------------------------------------------------

void AppendMessage(const QString& line);
void ClearMessages();
const QStringList& Messages();
// Shows the message window modally with the list and returns when it is
// closed ("Готово" empties the list; the frame's close box keeps it).
void ShowMessagesModal();

// The program's message window: shows the list modally and returns when it
// is closed. Unbound (a unit run headless), no one can confirm: the lines
// stay, as after a close through the frame.
void SetMessageWindow(std::function<void()> showList);

// Stands in for the modal window in tests: gets the lines as the window
// would show them and answers true for "Готово" (the list is emptied) or
// false for a close through the frame. An empty handler restores the window.
using TModalHandler = std::function<bool(const QStringList& lines)>;
TModalHandler SetModalHandler(TModalHandler handler);

// The message list and what shows it; reached through the routines above.
// Contract: GUI thread only. The gate and the message window are bound by
// the main window at its creation, the modal handler by tests; the list is
// written by the run's M codes and the notices.
struct TNoticeState {
  std::function<bool()> GcodeTabShowing;
  QStringList Messages;
  TModalHandler ModalHandler;
  cnc::THook<void()> MessageWindow;
  void Reset() { *this = {}; }
};
extern TNoticeState NoticeState;

}  // namespace cncctl
