// The coordinate dialog of the element entry: the end point, the radius and
// the arc centre typed as numbers, each checked before it reaches the element.
#include "camtexts.h"
#include "msgbox.h"
#include "numtext.h"
#include "qnumtext.h"
#include "qtext.h"
#include "mainwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace cam {

using qtc::Text;

TForm23::TForm23(TForm22* owner) : QDialog(owner), owner_(owner) {
  setObjectName("TForm23");
  setModal(true);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(2);
  QFont bold = font();
  bold.setBold(true);
  // Each row holds the addresses of its member pointers, so the loop fills bX/eX, bY/eY and bR/eR.
  // They land in grid rows 0, 1 and 2, and the buttons share row 3.
  struct Row { QToolButton** button; QLineEdit** edit; const char* caption; const char* b; const char* e; };
  const Row rows[] = {{&bX, &eX, texts::kX, "bX", "eX"}, {&bY, &eY, texts::kY, "bY", "eY"},
                      {&bR, &eR, texts::kR, "bR", "eR"}};
  int r = 0;
  for (const Row& row : rows) {
    *row.button = ToolButton(row.caption, this);
    (*row.button)->setFont(bold);
    (*row.button)->setObjectName(row.b);
    *row.edit = new QLineEdit(this);
    (*row.edit)->setObjectName(row.e);
    grid->addWidget(*row.button, r, 0);
    grid->addWidget(*row.edit, r, 1);
    ++r;
  }
  bOK = new QPushButton(Text(texts::kOK), this);
  BCancel = new QPushButton(Text(texts::kCancel), this);
  bOK->setObjectName("bOK");
  BCancel->setObjectName("BCancel");
  // Enter in a field belongs to that field (X applies X alone), never to
  // the whole dialog: no button is the default.
  for (QPushButton* b : {bOK, BCancel}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  grid->addWidget(bOK, r, 0);
  grid->addWidget(BCancel, r, 1);
  resize(175, 89);
  connect(bOK, &QPushButton::clicked, this, &TForm23::bOKClick);
  connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(bX, &QToolButton::clicked, this, &TForm23::bXClick);
  connect(bY, &QToolButton::clicked, this, &TForm23::bYClick);
  connect(bR, &QToolButton::clicked, this, &TForm23::bRClick);
  connect(eX, &QLineEdit::editingFinished, this, &TForm23::eXEditingDone);
  // Kept as a member so another way of asking can replace the calculator. An empty answer leaves
  // the field's text as it was.
  AskNumber = [](QWidget* parent, const QString& title, double value) {
    return qtc::TCalcDialog::Execute(parent, title, value);
  };
}

// Returns the parsed number, or nothing after a warning. Text that does not parse falls through
// with an empty value. A magnitude above kMaxCoordMm is refused, and the warning names the limit;
// a magnitude exactly at the limit passes.
std::optional<double> TForm23::Read(QLineEdit* edit) {
  const auto value = qtc::ParseTypedNumber(edit->text());
  if (!value) {
    qtc::ShowMessage(this, Text(texts::kMsgBadInput), qtc::TMsgKind::Warning);
  } else if (std::fabs(*value) > kMaxCoordMm) {
    qtc::ShowMessage(this, Text(texts::kMsgCoordTooLarge).arg(qtc::FormatGeneralQ(kMaxCoordMm)),
                     qtc::TMsgKind::Warning);
    return std::nullopt;
  }
  return value;
}

// Every text is read before anything changes, so a bad one leaves the
// element and the dialog as they were.
void TForm23::bOKClick() {
  const auto x = Read(eX);
  if (!x) return;
  const auto y = Read(eY);
  if (!y) return;
  // A hidden radius field is never read: the element keeps the document's current radius.
  const auto r = eR->isHidden() ? std::optional<double>(owner_->Doc().CamIJK.X) : Read(eR);
  if (!r) return;
  TCamDoc& doc = owner_->Doc();
  doc.CamTarget.X = *x;
  doc.CamTarget.Y = *y;
  doc.CamIJK.X = *r;
  // The centre is worked out after the end point and radius are stored, and before the element is
  // written from them.
  owner_->HalfChordCentre();
  owner_->WriteElement(doc.ElementKind, doc.CamStart, doc.CamTarget, doc.CamIJK);
  owner_->mDial->setVisible(false);
  owner_->PopupKuda();
  accept();
}

// field 0 is X, 1 is Y, 2 is R. Bad text already in the field stops the action before the
// calculator opens.
void TForm23::CalcClick(QLineEdit* edit, int field) {
  const auto current = Read(edit);
  if (!current) return;
  const QString title = field == 0 ? Text(texts::kX) : field == 1 ? Text(texts::kY) : Text(texts::kR);
  if (const auto value = AskNumber(this, title, *current)) edit->setText(qtc::FormatGeneralQ(*value));
  // The field is read again so the calculator's number meets the same range check. After a cancel,
  // the unchanged text is still applied.
  const auto v = Read(edit);
  if (!v) return;
  TCamDoc& doc = owner_->Doc();
  if (field == 0) doc.CamTarget.X = *v;
  if (field == 1) doc.CamTarget.Y = *v;
  if (field == 2) doc.CamIJK.X = *v;
  // A new radius alone keeps the centre. Moving X or Y moves it.
  if (field != 2) owner_->HalfChordCentre();
  owner_->WriteElement(doc.ElementKind, doc.CamStart, doc.CamTarget, doc.CamIJK);
  owner_->RedrawView();
}

// Only the X field applies itself when editing ends; Y and R wait for OK or their buttons.
void TForm23::eXEditingDone() {
  const auto x = Read(eX);
  if (!x) return;
  TCamDoc& doc = owner_->Doc();
  doc.CamTarget.X = *x;
  owner_->HalfChordCentre();
  owner_->WriteElement(doc.ElementKind, doc.CamStart, doc.CamTarget, doc.CamIJK);
  owner_->RedrawView();
}

}  // namespace cam
