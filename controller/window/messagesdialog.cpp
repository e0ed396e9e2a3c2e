/*
 * Shows the controller's message list in a modal dialog and empties it when the operator confirms.
 * The constructor routes every display request to the global form3 and builds a light-green panel
 * with a caption, a read-only dark-red text box and one button. ShowList fills the box from
 * Messages() and blocks in exec(). Only the button clears the list, so closing the window another
 * way keeps the messages for the next showing.
 */
#include "messagesdialog.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ctltexts.h"
#include "notices.h"

namespace cncctl {

namespace {

constexpr int kWidthPx = 286;
constexpr int kHeightPx = 191;

}  // namespace

Tform3::Tform3(QWidget* parent) : QDialog(parent) {
  // The message list shows in the one instance, whichever it is now.
  SetMessageWindow([] {
    if (form3 != nullptr) form3->ShowList();
  });
  setObjectName("form3");
  setModal(true);
  resize(kWidthPx, kHeightPx);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setAutoFillBackground(true);
  QPalette light = Panel1->palette();
  light.setColor(QPalette::Window, QColor(0xCC, 0xFF, 0xCC));  // light green
  Panel1->setPalette(light);
  outer->addWidget(Panel1);

  auto* inner = new QVBoxLayout(Panel1);
  Label1 = new QLabel("M-command", Panel1);
  Label1->setObjectName("Label1");
  Memo1 = new QPlainTextEdit(Panel1);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  QPalette darkRed = Memo1->palette();
  darkRed.setColor(QPalette::Text, QColor(0x80, 0x00, 0x00));
  Memo1->setPalette(darkRed);
  BitBtn1 = new QPushButton(Panel1);
  BitBtn1->setObjectName("BitBtn1");
  inner->addWidget(Label1);
  inner->addWidget(Memo1, 1);
  inner->addWidget(BitBtn1, 0, Qt::AlignHCenter);
  connect(BitBtn1, &QPushButton::clicked, this, &Tform3::BitBtn1Click);
  FormCreate();
}

void Tform3::FormCreate() {
  setWindowTitle(QString::fromUtf8(texts::kAttention));
  BitBtn1->setText(QString::fromUtf8(texts::kReady));
}

void Tform3::ShowList() {
  // The list may have lines with CR LF inside ("Включите шпиндель!\r\n...").
  QString text = Messages().join('\n');
  // Gives every line break the same form: {"A\r\nB", "C"} joins to "A\r\nB\nC" and becomes
  // "A\nB\nC".
  text.replace("\r\n", "\n");
  Memo1->setPlainText(text);
  if (QWidget* owner = parentWidget()) {
    const QRect frame = owner->frameGeometry();
    // Puts the dialog's centre on the owner's frame centre: with that centre at (500, 300) and a
    // 286 x 191 dialog, it moves to (357, 205).
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
  exec();
}

void Tform3::BitBtn1Click() {
  // Emptying the list here keeps the next ShowList from repeating these messages.
  ClearMessages();
  Memo1->clear();
  accept();
}

}  // namespace cncctl

#include "moc_messagesdialog.cpp"
