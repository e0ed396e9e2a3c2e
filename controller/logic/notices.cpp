/*
 * Keeps the operator's message list in NoticeState and shows it through a test's modal handler
 * when one is set, otherwise through the bound message window; DoEvents pumps Qt events unless the
 * gate reports the G-code tab showing.
 */
#include "notices.h"

#include <QCoreApplication>

#include "cncglobals.h"

namespace cncctl {

TNoticeState NoticeState;

void DoEvents() {
  if (NoticeState.GcodeTabShowing && NoticeState.GcodeTabShowing()) return;
  QCoreApplication::processEvents();
}

void SetDoEventsGate(std::function<bool()> gcodeTabShowing) { NoticeState.GcodeTabShowing = std::move(gcodeTabShowing); }

void ShowNotice(const QString& text) {
  ClearMessages();
  AppendMessage(text);
  ShowMessagesModal();
}

void AppendMessage(const QString& line) { NoticeState.Messages.append(line); }

void ClearMessages() { NoticeState.Messages.clear(); }

const QStringList& Messages() { return NoticeState.Messages; }

void ShowMessagesModal() {
  if (NoticeState.ModalHandler) {
    // A true answer stands for "Готово", so only then is the list emptied; false keeps the lines.
    if (NoticeState.ModalHandler(NoticeState.Messages)) NoticeState.Messages.clear();
    return;
  }
  NoticeState.MessageWindow();
}

void SetMessageWindow(std::function<void()> showList) { NoticeState.MessageWindow = std::move(showList); }

TModalHandler SetModalHandler(TModalHandler handler) {
  TModalHandler previous = std::move(NoticeState.ModalHandler);
  NoticeState.ModalHandler = std::move(handler);
  return previous;
}

}  // namespace cncctl
