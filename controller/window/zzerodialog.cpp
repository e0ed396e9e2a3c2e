/*
 * Runs the Z-zero search dialog around a 100 ms poll. The poll runs only between program-made show
 * and hide. Each tick updates the contact sign and the Z text and sends a probe tick. Start stops
 * the poll, runs DescendOneMm through View's callbacks, and resumes the poll unless the dialog
 * closed meanwhile. Ready checks the height, stores it in the main window, runs SetZeroAndLift
 * with the controls disabled, then accepts. The descending_ and lifting_ flags, plus reject, keep
 * clicks handled during a step from starting a second action or closing the dialog mid-lift.
 */
#include "zzerodialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "board.h"
#include "calcedit.h"
#include "ctltexts.h"
#include "msgbox.h"
#include "qnumtext.h"
#include "qtext.h"
#include "run.h"
#include "mainwindow.h"

namespace cncctl {

namespace {

using qtc::Text;

constexpr int kPollMs = 100;
constexpr int kPictureW = 160;
constexpr int kPictureH = 120;

// The sensor on the workpiece under the cutter.
QPixmap SensorPicture() {
  QPixmap pm(kPictureW, kPictureH);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(QColor(0xC0, 0xA0, 0x70));
  p.drawRect(10, 95, 140, 20);  // workpiece
  p.setBrush(QColor(0xB0, 0xB0, 0xB0));
  p.drawRect(55, 80, 50, 15);  // sensor plate
  p.setBrush(QColor(0x60, 0x60, 0x60));
  p.drawRect(72, 10, 16, 55);  // cutter
  p.drawLine(80, 65, 80, 76);
  p.setPen(QPen(Qt::darkBlue, 1, Qt::DashLine));
  p.drawLine(105, 88, 150, 60);  // the wire to the stop button
  return pm;
}

// The contact sign: a red spark where the cutter meets the plate.
QPixmap ContactPicture() {
  QPixmap pm(28, 28);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::red);
  p.drawEllipse(2, 2, 24, 24);
  p.setBrush(Qt::yellow);
  const QPointF bolt[] = {{16, 4}, {9, 15}, {14, 15}, {11, 24}, {19, 12}, {14, 12}};
  p.drawPolygon(bolt, 6);
  return pm;
}

}  // namespace

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form6"));
  setWindowTitle(Text(texts::kZSearchTitle));
  setModal(true);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  QStringList lines;
  for (const char* line : texts::kZSearchProcedure) lines << Text(line);
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  Memo1->setMinimumWidth(330);

  Label1 = new QLabel(Text(texts::kZSensorHeight), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new qtc::TCalcEdit(QString(), this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  // The label's text ends in a space, which the edit's title drops.
  Edit1->SetTitle(Text(texts::kZSensorHeight).trimmed());
  bStart = new QPushButton(Text(texts::kZStart), this);
  bStart->setObjectName(QStringLiteral("bStart"));
  bEnd = new QPushButton(Text(texts::kReady), this);
  bEnd->setObjectName(QStringLiteral("bEnd"));
  // Enter in the height field must not press a button of its own accord.
  for (QPushButton* b : {bStart, bEnd}) b->setAutoDefault(false);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(SensorPicture());
  Image1->setFixedSize(kPictureW, kPictureH);
  Image2 = new QLabel(Image1);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setPixmap(ContactPicture());
  // Centres the 28 x 28 sign on (80, 76), where the cutter's tip line ends just above the plate at
  // y = 80.
  Image2->setGeometry(66, 62, 28, 28);
  Image2->hide();
  Label3 = new QLabel(Text(texts::kZPrefix), this);
  Label3->setObjectName(QStringLiteral("Label3"));

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kPollMs);

  auto* right = new QVBoxLayout();
  right->addWidget(Label1);
  right->addWidget(Edit1);
  right->addWidget(bStart);
  right->addWidget(bEnd);
  right->addWidget(Image1, 0, Qt::AlignHCenter);
  right->addWidget(Label3);
  right->addStretch(1);
  auto* l = new QHBoxLayout(this);
  l->addWidget(Memo1, 1);
  l->addLayout(right);
  resize(560, 300);

  connect(Timer1, &QTimer::timeout, this, &TForm6::Timer1Timer);
  connect(bStart, &QPushButton::clicked, this, &TForm6::bStartClick);
  connect(bEnd, &QPushButton::clicked, this, &TForm6::bEndClick);
  FormCreate();
}

void TForm6::FormCreate() {}

// A minimised main window hides the dialog too: that is no closing.
void TForm6::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only program-made shows and hides start or stop the poll; window-system ones are marked
  // spontaneous.
  if (!event->spontaneous()) FormShow();
}

void TForm6::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) FormHide();
}

void TForm6::FormShow() { Timer1->start(); }

void TForm6::FormHide() {
  Timer1->stop();
  // Closed with the main window: the board keeps its stop.
  if (!ProgramEnding) cnc::SendContinue();
}

TZSearchView TForm6::View() {
  TZSearchView v;
  // The search reaches this dialog only through these callbacks; Open reports whether the dialog
  // still shows.
  v.ShowZ = [this](const QString& text) { Label3->setText(text); };
  v.ShowContact = [this](bool shown) { Image2->setVisible(shown); };
  v.Open = [this] { return isVisible(); };
  return v;
}

void TForm6::ResumePoll() {
  // A poll started on a hidden dialog would run on with no FormHide to stop it.
  if (isVisible()) Timer1->start();
}

void TForm6::Timer1Timer() {
  // The contact sign changes only on a successful status read; the Z text and the tick go out on
  // every tick.
  if (cnc::ReadStatus() >= 0) Image2->setVisible(ZSensorContact());
  Label3->setText(ZText(3));
  cnc::SendProbeTick();
}

void TForm6::bStartClick() {
  if (descending_ || lifting_) return;
  descending_ = true;
  // The poll stays off while the descent steps; a Closed result means FormHide already stopped it.
  Timer1->stop();
  const TDescent descent = DescendOneMm(View());
  descending_ = false;
  if (descent != TDescent::Closed) ResumePoll();
}

void TForm6::bEndClick() {
  if (lifting_) return;
  const std::optional<double> heightMm = Edit1->Value();
  // A height that is not a number shows a warning and leaves the dialog open, with nothing sent
  // and the session cell unchanged.
  if (!heightMm) {
    qtc::ShowMessage(this, Text(texts::kZSensorNotANumber));
    return;
  }
  // Writes the height, formatted as typed (10.5 becomes "10.5"), before the lift starts.
  if (Form1) Form1->SetStateZSensor(qtc::FormatGeneralQ(*heightMm));
  Timer1->stop();
  const auto enableControls = [this](bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(bStart), static_cast<QWidget*>(bEnd), static_cast<QWidget*>(Edit1)})
      w->setEnabled(enabled);
  };
  lifting_ = true;
  // With these controls disabled, clicks taken during the lift's message processing do nothing,
  // and lifting_ also turns away a second Ready.
  enableControls(false);
  SetZeroAndLift(*heightMm, View());
  enableControls(true);
  lifting_ = false;
  // Accepts only after the lift returns, so the hide and its continue come after the lift.
  accept();
}

void TForm6::reject() {
  // During the lift, the close box and Escape are ignored.
  if (lifting_) return;
  QDialog::reject();
}

}  // namespace cncctl

#include "moc_zzerodialog.cpp"
