#include "mainwindow.h"

#include "board.h"
#include "cncglobals.h"
#include "gridadapter.h"
#include "msgbox.h"
#include "qtext.h"
#include "spindletexts.h"
#include "usblink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace spindlesetup {
namespace {

using qtc::Text;
QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

constexpr int kTimerMs = 500;
constexpr int kTitleColWidthPx = 110;
constexpr int kFrameColWidthPx = 80;
constexpr int kRowHeightPx = 22;
const QColor kEnableRowColor(0xC0, 0xDC, 0xC0);  // light green
const QColor kHintColor(0x80, 0x00, 0x00);       // dark red
const QColor kPollTitleColor(0x00, 0x00, 0xFF);

QStringList PickList(int col) {
  QStringList list;
  if (col == kSpeedCol) {
    for (const char* s : texts::kSpeedPickList) list << Text(s);
  } else {
    for (const char* s : texts::kCommandPickList) list << Text(s);
  }
  return list;
}

QString Lines(const std::vector<std::string>& lines) {
  QStringList out;
  for (const auto& l : lines) out << Text(l);
  return out.join('\n');
}

// A cell is one line of the model file: a pasted line break would split it
// into two lines and shift every later cell when the file is read back.
QString SingleLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

// The grid's cells: frame cells are edited in a combo box holding the
// column's pick list, where a hexadecimal byte can be typed as well; the
// enable row is light green.
class TSg1Delegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.row() < kFirstByteRow || index.column() < 1) {
      return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The cell keeps exactly what was typed: no completion from the pick
    // list (the byte "C" would become "CRCL", and "crcl", which is not a
    // mark and must be reported, would be matched to one).
    box->setCompleter(nullptr);
    box->addItems(PickList(index.column()));
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      box->setEditText(index.data(Qt::EditRole).toString());
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      model->setData(index, SingleLine(box->currentText()), Qt::EditRole);
      return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      model->setData(index, SingleLine(line->text()), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (const auto color = TForm11::sg1PrepareCanvas(index.column(), index.row())) option->backgroundBrush = *color;
  }
};

}  // namespace

std::function<std::optional<QString>(const TFileDialogBox&)> TFileDialogBox::Answer;

bool TFileDialogBox::Execute() {
  std::optional<QString> chosen;
  if (Answer) {
    chosen = Answer(*this);
  } else {
    QFileDialog dialog(parent_, QString(), InitialDir, Filter);
    dialog.setAcceptMode(mode_);
    dialog.setFileMode(IsSave() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty()) dialog.selectFile(FileName);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = dialog.selectedFiles().constFirst();
    }
  }
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

TForm11::TForm11(const QString& programDir, QWidget* parent) : QWidget(parent) {
  CreateControls();
  FormCreate(programDir);
}

TForm11::~TForm11() {
  FormDestroy();
  cnc::Hooks.ShowMessage.Unbind();
  delete ODSpin;
  delete sdSpin;
}

void TForm11::CreateControls() {
  setWindowTitle(Text(texts::kCaptionStart));

  Label1 = new QLabel(Text(texts::kLabel1));
  Label7 = new QLabel;
  QPalette hintPalette = Label7->palette();
  hintPalette.setColor(QPalette::WindowText, kHintColor);
  Label7->setPalette(hintPalette);
  Label7->setMinimumHeight(Label7->fontMetrics().height() + 4);

  // Every cell of the table, titles included, is an item: the titles are
  // part of the model file.
  sg1 = new QTableWidget(kGridRows, kGridCols);
  sg1->horizontalHeader()->hide();
  sg1->verticalHeader()->hide();
  sg1->setSelectionMode(QAbstractItemView::SingleSelection);
  sg1->setItemDelegate(new TSg1Delegate(sg1));
  sg1->setColumnWidth(0, kTitleColWidthPx);
  for (int c = 1; c < kGridCols; ++c) sg1->setColumnWidth(c, kFrameColWidthPx);
  for (int r = 0; r < kGridRows; ++r) sg1->setRowHeight(r, kRowHeightPx);
  cnc::GridToTable(InitialGrid(), *sg1);
  cnc::SetFixedCells(*sg1);
  sg1->item(0, 5)->setForeground(kPollTitleColor);
  const int gridWidthPx = kTitleColWidthPx + (kGridCols - 1) * kFrameColWidthPx + 2 * sg1->frameWidth();
  sg1->setMinimumSize(gridWidthPx, kGridRows * kRowHeightPx + 2 * sg1->frameWidth());

  Label6 = new QLabel(Text(texts::kLabel6));
  lFile = new QLabel(Text(texts::kNoModel));
  BitBtn8 = new QPushButton(Text(texts::kChoose));
  BitBtn5 = new QPushButton(Text(texts::kSaveAs));
  Label8 = new QLabel(Text(texts::kSent));
  Memo1 = new QPlainTextEdit;
  Label10 = new QLabel(Text(texts::kReceived));
  Memo2 = new QPlainTextEdit;
  for (QPlainTextEdit* memo : {Memo1, Memo2}) {
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  }
  Label3 = new QLabel(Text(texts::kRunCommand));
  BitBtn1 = new QPushButton(Text(texts::kM3));
  BitBtn2 = new QPushButton(Text(texts::kM4));
  BitBtn3 = new QPushButton(Text(texts::kM5));
  BitBtn4 = new QPushButton(Text(texts::kSpeed));
  TBSpeed = new QSlider(Qt::Horizontal);
  TBSpeed->setRange(kSpeedMinHz, kSpeedMaxHz);
  TBSpeed->setValue(kSpeedStartHz);
  TBSpeed->setTickInterval(kSpeedStepHz);
  TBSpeed->setPageStep(kSpeedStepHz);
  TBSpeed->setTickPosition(QSlider::TicksBelow);
  Label4 = new QLabel(Text(RpmText(kSpeedStartHz)));
  Label5 = new QLabel(Text(texts::kHz));
  BitBtn6 = new QPushButton(Text(texts::kPoll));
  cbM0 = new QCheckBox(Text(texts::kPoll));
  Label9 = new QLabel(Text(texts::kDone));
  CheckBox1 = new QCheckBox(Text(texts::kHandOver));
  ODSpin = new TFileDialogBox(this, QFileDialog::AcceptOpen);
  sdSpin = new TFileDialogBox(this, QFileDialog::AcceptSave);
  Timer1 = new QTimer(this);
  Timer1->setInterval(kTimerMs);

  // Left the grid; right the model, the memos and the test buttons.
  auto* left = new QVBoxLayout;
  left->addWidget(Label1);
  left->addWidget(Label7);
  left->addWidget(sg1, 1);

  auto* model = new QGridLayout;
  model->addWidget(Label6, 0, 0);
  model->addWidget(lFile, 0, 1);
  model->addWidget(BitBtn8, 1, 0);
  model->addWidget(BitBtn5, 1, 1);

  auto* memos = new QGridLayout;
  memos->addWidget(Label8, 0, 0);
  memos->addWidget(Label10, 0, 1);
  memos->addWidget(Memo1, 1, 0);
  memos->addWidget(Memo2, 1, 1);

  auto* commands = new QHBoxLayout;
  commands->addWidget(BitBtn1);
  commands->addWidget(BitBtn2);
  commands->addWidget(BitBtn3);

  auto* speed = new QHBoxLayout;
  speed->addWidget(BitBtn4);
  speed->addWidget(TBSpeed, 1);
  speed->addWidget(Label4);
  speed->addWidget(Label5);

  auto* poll = new QHBoxLayout;
  poll->addWidget(BitBtn6);
  poll->addWidget(cbM0);
  poll->addStretch(1);

  auto* right = new QVBoxLayout;
  right->addLayout(model);
  right->addLayout(memos, 1);
  right->addWidget(Label3);
  right->addLayout(commands);
  right->addLayout(speed);
  right->addLayout(poll);

  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label9);
  bottom->addWidget(CheckBox1);
  bottom->addStretch(1);

  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addLayout(bottom);

  connect(BitBtn1, &QPushButton::clicked, this, &TForm11::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm11::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm11::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TForm11::BitBtn4Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TForm11::BitBtn5Click);
  connect(BitBtn6, &QPushButton::clicked, this, &TForm11::BitBtn6Click);
  connect(BitBtn8, &QPushButton::clicked, this, &TForm11::BitBtn8Click);
  connect(TBSpeed, &QSlider::valueChanged, this, &TForm11::TBSpeedChange);
  connect(CheckBox1, &QCheckBox::toggled, this, &TForm11::CheckBox1Change);
  connect(Timer1, &QTimer::timeout, this, &TForm11::Timer1Timer);
  connect(sg1, &QTableWidget::currentCellChanged, this,
          [this](int row, int col, int, int) { sg1BeforeSelection(col, row); });
}

void TForm11::FormCreate(const QString& programDir) {
  folders_ = DeriveFolders(QFile::encodeName(programDir).toStdString());
  // The core's messages (bad cells) are the user's modal boxes here.
  cnc::Hooks.ShowMessage = [this](const std::string& text) { qtc::ShowMessage(this, Text(text)); };
  LoadModel(QFile::decodeName(folders_.WorkingCopy().c_str()));
  const QString modbusDir = QFile::decodeName(folders_.ModbusDir.c_str());
  for (TFileDialogBox* dialog : {ODSpin, sdSpin}) {
    dialog->Filter = Text(texts::kDialogFilter);
    dialog->InitialDir = modbusDir;
  }
  sdSpin->DefaultExt = Text(texts::kDefaultSuffix);
  if (cnc::USBOpen()) {
    setWindowTitle(Text(texts::kCaptionConnected));
  } else {
    qtc::ShowMessage(this, Text(texts::kMsgNotConnected));
  }
  Timer1->start();
}

void TForm11::FormDestroy() {
  Timer1->stop();
  // The board is reset on the way out; the hold flag belongs to the
  // controller and is left alone. The reset goes through the link's outbox
  // and the close is bounded, so a board hung in a transfer never holds the
  // window open.
  if (cnc::Connected) {
    cnc::TFromHost reset;
    reset[0] = cnc::kCmdReset;
    cnc::SendOverLastBlock(reset, 1);
    cnc::USBClose();
  }
}

void TForm11::LoadModel(const QString& fileName) {
  // A missing or short file is taken silently as far as it goes.
  cnc::LoadTableFromFile(*sg1, fileName);
  lFile->setText(QFileInfo(fileName).fileName());
}

bool TForm11::SaveModel(const QString& fileName) {
  QString error;
  if (!cnc::SaveTableToFile(*sg1, fileName, &error)) {
    qtc::ShowMessage(this, error, qtc::TMsgKind::Critical);
    return false;
  }
  lFile->setText(QFileInfo(fileName).fileName());
  return true;
}

void TForm11::SendFrame(TFrame frame) {
  if (!SendTestFrame(cnc::TableToGrid(*sg1), frame)) return;
  ShowSentFrame(FrameRecord(frame));
  ShowReply();
}

void TForm11::BitBtn1Click() { SendFrame(TFrame::M3); }
void TForm11::BitBtn2Click() { SendFrame(TFrame::M4); }
void TForm11::BitBtn3Click() { SendFrame(TFrame::M5); }
void TForm11::BitBtn6Click() { SendFrame(TFrame::Poll); }

void TForm11::BitBtn4Click() {
  if (!SendTestSpeed(cnc::TableToGrid(*sg1), TBSpeed->value())) return;
  ShowSentFrame(cnc::CmdSpeed);
  ShowReply();
}

void TForm11::Timer1Timer() {
  if (!cbM0->isChecked() || polling_) return;
  // A poll frame that cannot be sent stops the polling: its message would
  // otherwise come back every tick, over and over, behind the modal box.
  polling_ = true;
  if (SendTestFrame(cnc::TableToGrid(*sg1), TFrame::Poll)) {
    ShowSentFrame(cnc::CmdPoll);
    ShowReply();
  } else {
    cbM0->setChecked(false);
  }
  polling_ = false;
}

void TForm11::ShowSentFrame(const cnc::TSpindleCommand& rec) { Memo1->setPlainText(Lines(SentFrameLines(rec))); }

void TForm11::ShowReply() {
  // No reply (or no board) leaves the last one on show.
  if (const auto lines = TakeReply()) Memo2->setPlainText(Lines(*lines));
}

void TForm11::TBSpeedChange() {
  Label4->setText(Text(RpmText(TBSpeed->value())));
  Memo1->clear();
}

void TForm11::BitBtn5Click() {
  const bool chosen = sdSpin->Execute();
  if (chosen && !SaveModel(sdSpin->FileName)) return;
  // The working copy is always the model last saved. When it cannot be
  // written after the chosen file was, the message must not read as if
  // the operator's file were lost: it names both.
  const QString workingCopy = QFile::decodeName(folders_.WorkingCopy().c_str());
  QString error;
  if (!cnc::SaveTableToFile(*sg1, workingCopy, &error)) {
    const QString saved = chosen ? Text(texts::kMsgModelSavedTo).arg(QDir::toNativeSeparators(sdSpin->FileName))
                                 : QString();
    qtc::ShowMessage(this, saved + error, qtc::TMsgKind::Critical);
    return;
  }
  lFile->setText(QFileInfo(workingCopy).fileName());
  ShowReply();
}

void TForm11::BitBtn8Click() {
  if (ODSpin->Execute()) LoadModel(ODSpin->FileName);
  lFile->setText(QFileInfo(ODSpin->FileName).fileName());
}

void TForm11::CheckBox1Change() {
  // Not handed over: the box goes back, so that ticking it again retries,
  // and the controller keeps the model it had.
  const auto untick = [this] {
    const QSignalBlocker blocker(CheckBox1);
    CheckBox1->setChecked(false);
  };
  // The check reports what it refuses, as the frame buttons do.
  if (!CheckHandOver(cnc::TableToGrid(*sg1))) {
    untick();
    return;
  }
  const QString handOver = QFile::decodeName(folders_.HandOverCopy().c_str());
  QString error;
  if (!cnc::SaveTableToFile(*sg1, handOver, &error)) {
    untick();
    qtc::ShowMessage(this, error, qtc::TMsgKind::Critical);
    return;
  }
  qtc::ShowMessage(this, Text(texts::kMsgHandedOver));
  close();
}

void TForm11::sg1BeforeSelection(int col, int row) {
  if (col < 0 || row < 0) return;
  const QTableWidgetItem* item = sg1->item(row, col);
  const std::string cell = item == nullptr ? std::string() : item->text().toStdString();
  Label7->setText(Text(CellHint(cell, col, row)));
}

std::optional<QColor> TForm11::sg1PrepareCanvas(int col, int row) {
  if (col > 0 && row == kEnableRow) return kEnableRowColor;
  return std::nullopt;
}

}  // namespace spindlesetup

#include "moc_mainwindow.cpp"
