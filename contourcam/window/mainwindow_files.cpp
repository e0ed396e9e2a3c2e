// The program: new, open, save and its relative copy, the program list and
// its line editor, and what the element and the contour write into it.
#include "mainwindow.h"

#include "atomicfile.h"
#include "camtexts.h"
#include "msgbox.h"
#include "passes.h"
#include "program.h"
#include "qtext.h"
#include "savefile.h"
#include "stamp.h"
#include "element.h"
#include "textfile.h"

#include <QByteArray>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QStringList>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace cam {
namespace {

using qtc::Text;

std::string LineOf(const QString& text) { return text.toStdString(); }

}  // namespace

// A program's owner decides whether it may be dropped: the question comes
// only when the program changed since it was opened, saved or begun. The
// contour being drawn is work too, which no save keeps: it is asked about
// first, on its own.
bool TForm22::ConfirmDiscard() {
  if (ContourBeingDrawn() && !AskDropContour(this)) return false;
  if (!Modified()) return true;
  switch (AskSaveChanges(this)) {
    case QMessageBox::Save: return SaveProgram();
    case QMessageBox::Discard: return true;
    default: return false;
  }
}

// While the shape panel is shown, the contour memo shows a shape of the
// program, which the program keeps.
bool TForm22::ContourBeingDrawn() const { return !doc_.Contour.empty() && pShapes->isHidden(); }

void TForm22::bStartPClick() {
  if (!ConfirmDiscard()) return;
  const TChanges changes = StartProgram(doc_, ParamTexts(), qtc::NowStamp());
  savedProgramRevision_ = doc_.ProgramRevision;  // a fresh header is nothing to lose
  sb40->setChecked(true);
  pLeft->setVisible(false);
  StartAfresh();
  Apply(changes);
}

// A program begun or opened starts no element and edits no line of the
// program before it.
void TForm22::StartAfresh() {
  SetElementKind(kRapid);
  eCode->clear();
}

void TForm22::bOpenClick() {
  if (!ConfirmDiscard()) return;
  const QString name = AskOpenName(this, gcodeDir_);
  if (name.isEmpty()) return;
  const auto text = cnc::ReadWholeFile(QFile::encodeName(name).toStdString());
  if (!text) {
    qtc::ShowMessage(this, Text(texts::kMsgCannotOpen).arg(QDir::toNativeSeparators(name)),
                     qtc::TMsgKind::Warning);
    return;
  }
  TDecodedFile file = DecodeTextFile(*text);
  const TChanges changes = ReplaceProgram(doc_, WithoutEditorTrailer(std::move(file.Lines)), std::move(file.File));
  savedProgramRevision_ = doc_.ProgramRevision;
  setWindowTitle(Text(texts::kCaptionFilePrefix) + name);
  StartAfresh();
  Apply(changes);
  if (IsForeign(doc_.File)) {
    qtc::ShowMessage(this, Text(texts::kMsgProgramEncoding).arg(EncodingName(doc_.File.Encoding)),
                     qtc::TMsgKind::Warning);
  }
  ReportRefusedLines();
}

void TForm22::ReportRefusedLines() {
  const std::vector<int32_t> lines = ExponentNumberLines(doc_.Program);
  if (lines.empty()) return;
  // A long list would not fit a message box: the first lines and a count.
  constexpr size_t kShownLines = 20;
  QStringList numbers;
  for (size_t i = 0; i < lines.size() && i < kShownLines; ++i) numbers << QString::number(lines[i]);
  QString list = numbers.join(", ");
  if (lines.size() > kShownLines) list += Text(texts::kMsgMoreLines).arg(lines.size() - kShownLines);
  qtc::ShowMessage(this, Text(texts::kMsgExponentLines).arg(list), qtc::TMsgKind::Warning);
}

// The trailer goes into the file only; the relative copy follows a save the
// operator confirmed, under that save's name.
void TForm22::bSaveClick() { SaveProgram(); }

bool TForm22::SaveProgram() {
  const QString name = AskSaveName(this, gcodeDir_);
  bool saved = false;
  if (!name.isEmpty()) {
    const TEncodedFile file = EncodeTextFile(ProgramFileLines(doc_.Program), doc_.File);
    if (!file.Unwritable.empty()) {
      ReportUnwritableLines(file.Unwritable);
    } else if (const auto error = qtc::SaveFileAtomically(name, QByteArray::fromStdString(file.Bytes))) {
      qtc::ShowMessage(this, *error, qtc::TMsgKind::Critical);
    } else {
      saved = true;
      savedName_ = name;
      savedProgramRevision_ = doc_.ProgramRevision;
      setWindowTitle(Text(texts::kCaptionFilePrefix) + name);
    }
  }
  RedrawView();
  if (saved && ChRel->isChecked()) BrelClick();
  return saved;
}

void TForm22::BrelClick() {
  if (savedName_.isEmpty()) return;  // no confirmed save yet
  const QString name = savedName_ + texts::kRelativeSuffix;
  // The copy is written as its program is, its lines being the program's.
  const TEncodedFile file = EncodeTextFile(RelativeCopyLines(doc_.Program), doc_.File);
  if (!file.Unwritable.empty()) {
    ReportUnwritableLines(file.Unwritable);
  } else if (const auto error = qtc::SaveFileAtomically(name, QByteArray::fromStdString(file.Bytes))) {
    qtc::ShowMessage(this, *error, qtc::TMsgKind::Critical);
  }
}

void TForm22::lb1Click() { lb1CurrentChanged(); }

void TForm22::lb1CurrentChanged() {
  const int32_t i = SelectedLine();
  if (i < 0 || static_cast<size_t>(i) >= doc_.Program.size()) return;
  eCode->setText(QString::fromStdString(doc_.Program[static_cast<size_t>(i)]));
}

void TForm22::ReportUnwritableLines(const std::vector<int32_t>& lines) {
  QStringList numbers;
  for (const int32_t line : lines) numbers << QString::number(line);
  qtc::ShowMessage(this,
                   Text(texts::kMsgLinesNotInEncoding).arg(numbers.join(", "), EncodingName(doc_.File.Encoding)),
                   qtc::TMsgKind::Warning);
}

// A line the program's file could not hold is refused as it is typed, so
// the program never holds what its file cannot.
bool TForm22::WritableLine(const std::string& text) {
  if (CanWrite(doc_.File, text)) return true;
  qtc::ShowMessage(this, Text(texts::kMsgLineNotInEncoding).arg(EncodingName(doc_.File.Encoding)),
                   qtc::TMsgKind::Warning);
  return false;
}

void TForm22::eCodeEditingDone() {
  const int32_t i = SelectedLine();
  const std::string text = LineOf(eCode->text());
  if (i < 0 || static_cast<size_t>(i) >= doc_.Program.size() || doc_.Program[static_cast<size_t>(i)] == text) return;
  if (!WritableLine(text)) return;
  Apply(ReplaceLine(doc_, i, text));
}

void TForm22::SpeedButton1Click() {
  if (SelectedLine() > 0) RunPopup(pmCode);
}

void TForm22::mApplyClick() {
  const int32_t i = SelectedLine();
  if (i > 0 && static_cast<size_t>(i) < doc_.Program.size()) {
    eCode->setText(QString::fromStdString(doc_.Program[static_cast<size_t>(i)]));
  }
}

void TForm22::mInsertClick() {
  const int32_t i = SelectedLine();
  if (i <= 0 || static_cast<size_t>(i) >= doc_.Program.size() || !WritableLine(LineOf(eCode->text()))) return;
  Apply(InsertLineAfter(doc_, i, LineOf(eCode->text())));
  SelectLine(i);
}

void TForm22::mDeleteClick() {
  const int32_t i = SelectedLine();
  const TChanges changes = DeleteLine(doc_, i);
  Apply(changes);
  if (changes) SelectLine(std::min<int32_t>(i, static_cast<int32_t>(doc_.Program.size()) - 1));
}

int32_t TForm22::SelectedLine() const {
  const QModelIndex current = lb1->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TForm22::SelectLine(int32_t index) {
  if (index < 0 || index >= model_->rowCount()) return;
  lb1->setCurrentIndex(model_->index(index));
}

bool TForm22::Refused(const std::optional<std::string>& message) {
  if (!message) return false;
  qtc::ShowMessage(this, QString::fromStdString(*message), qtc::TMsgKind::Warning);
  return true;
}

void TForm22::bContFile1Click() {
  const TEdit edit = ContourToProgram(doc_);
  if (Refused(edit.Refused)) return;
  Apply(edit.Changed);
  if (edit.Changed) SelectLine(static_cast<int32_t>(doc_.Program.size()) - 1);
}

void TForm22::bFileClick() {
  const TEdit edit = ElementToProgram(doc_, ParamTexts());
  if (Refused(edit.Refused)) return;
  Apply(edit.Changed);
}

}  // namespace cam
