#include "mcodes.h"

#include <QFile>

#include "board.h"
#include "ctltexts.h"
#include "notices.h"
#include "qnumtext.h"
#include "qtext.h"
#include "run.h"
#include "spindle.h"

namespace cncctl {

namespace {

// The drive needs the speed frame to settle before the run command, and a
// short gap after the block that went before.
constexpr int32_t kBeforeSpeedFrameMs = 100;
constexpr int32_t kBeforeRunFrameMs = 1000;

using qtc::Text;

bool Automatic() { return cnc::Ust.SpinUpTime.Max > 0; }

void SpindleAutomatic(const cnc::TGCommand& block, const TMCodeView& view) {
  const int32_t m = block.SpindleM;
  view.ShowSpinPanel(true, m == 5 ? Text(texts::kRunDown) : Text(texts::kSpinUp));
  cnc::Hooks.ProcessMessages();
  // Stopped meanwhile (the window closed, "Останов", the alarm): the run
  // has ended, and a spindle started now would turn with no one's leave.
  if (m != 5 && (cnc::StopFlag || ProgramEnding)) {
    view.ShowSpinPanel(false, QString());
    return;
  }
  if (Rs485Spindle) {
    if (m != 5) {
      cnc::SleepMs(kBeforeSpeedFrameMs);
      cnc::SendSpeedRpm(block.S);
    }
    cnc::SleepMs(kBeforeRunFrameMs);
    if (m == 3) cnc::SendSpindleCommand(cnc::CmdM3);
    if (m == 4) cnc::SendSpindleCommand(cnc::CmdM4);
    if (m == 5) cnc::SendSpindleCommand(cnc::CmdM5);
  }
  // Without word flags the board command carries the spindle code, and the
  // sender waits for the spin-up.
  cnc::TGCommand spindleOnly = block;
  spindleOnly.WordFlags = 0;
  cnc::SendMCode(spindleOnly);
  view.ShowSpinPanel(false, QString());
  cnc::Hooks.ProcessMessages();
}

void SpindleReminder(const cnc::TGCommand& block, const TMCodeView& view) {
  if (view.RemindersOff()) return;
  const QString tail = qtc::FormatIntQ(block.S) + Text(texts::kRpm) + Text(texts::kHzHead) + qtc::FormatIntQ(block.S / 60) + Text(texts::kHzTail);
  switch (block.SpindleM) {
    case 3: AppendMessage(Text(texts::kSpindleOnCw) + tail); break;
    case 4: AppendMessage(Text(texts::kSpindleOnCcw) + tail); break;
    case 5: AppendMessage(Text(texts::kSpindleOff)); break;
    default: break;
  }
}

}  // namespace

// Order within a block: the tool change first, confirmed before anything
// else happens (the operator's hands are at the spindle), then coolant,
// spindle and program stop, and the collected messages at the end.
void DoMCodes(cnc::TGCommand block, const TMCodeView& view, const cnc::TGCommand& before) {
  // A program on its way out switches nothing on and asks nothing.
  if (ProgramEnding) return;
  if (block.LineNo < StopLine || block.WordFlags == 0) return;

  if (cnc::BitTest(block.WordFlags, cnc::kWordToolChange)) {
    // The operator's hands go to the spindle: a spindle the program left
    // turning is stopped, and waited for, before the clamp prompt, and
    // turned on again as it was once the new tool is in, unless the block
    // says itself what the spindle does next.
    const bool turning = Automatic() && (before.SpindleM == 3 || before.SpindleM == 4);
    if (turning) {
      cnc::TGCommand stop = block;
      stop.SpindleM = 5;
      SpindleAutomatic(stop, view);
    }
    AppendMessage(Text(texts::kToolChange) + qtc::FormatIntQ(block.T));
    ShowMessagesModal();
    if (turning && !cnc::BitTest(block.WordFlags, cnc::kWordSpindle)) {
      cnc::TGCommand again = block;
      again.SpindleM = before.SpindleM;
      again.S = before.S;
      SpindleAutomatic(again, view);
    }
  }

  if (cnc::BitTest(block.WordFlags, cnc::kWordCoolant)) {
    const int32_t c = block.CoolantM;
    view.SetCoolantLabel(Text(texts::kCoolantPrefix) + qtc::FormatIntQ(c));
    if (!view.RemindersOff()) {
      if (c == 8) AppendMessage(Text(texts::kPumpOn));
      if (c == 9) AppendMessage(Text(texts::kPumpOff));
    }
    // The coolant flag makes the board command carry the coolant code.
    cnc::SendMCode(block);
  }

  if (cnc::BitTest(block.WordFlags, cnc::kWordSpindle)) {
    if (Automatic()) {
      SpindleAutomatic(block, view);
    } else {
      SpindleReminder(block, view);
    }
  }

  if (cnc::BitTest(block.WordFlags, cnc::kWordProgramStop)) {
    // An M0 or M1 between two operations only pauses the job, which goes on
    // once the window is closed: saying the program ended there would let
    // the operator reach into a machine about to move again.
    AppendMessage(block.ProgramEnd ? Text(texts::kProgramEnd)
                                   : Text(texts::kProgramPaused).arg(qtc::FormatIntQ(int64_t{block.LineNo} + 1)));
  }

  if (!Messages().isEmpty()) ShowMessagesModal();

  ShowSpindle(block.SpindleM, block.S, block.F, view);
  ShowCoolant(block.CoolantM, view);
}

void SwitchSpindleAndCoolantOff() {
  if (!cnc::Connected) return;
  cnc::TGCommand off;
  off.SpindleM = 5;
  off.CoolantM = 9;
  off.S = 0;
  off.Motion = cnc::kNoMotion;
  off.WordFlags = 1u << cnc::kWordCoolant;
  cnc::SendMCode(off);
  if (!Automatic()) return;
  if (Rs485Spindle) {
    cnc::SleepMs(kBeforeRunFrameMs);
    cnc::SendSpindleCommand(cnc::CmdM5);
  }
  off.WordFlags = 0;
  cnc::SendMCode(off);
}

void ShowSpindle(int32_t spindleM, int32_t speedRpm, int32_t feedMmMin, const TMCodeView& view) {
  if (!view.WorkTabActive()) return;
  const int32_t percent = view.FeedOverridePercent();
  view.SetSpindleLabel(Text(texts::kSpindlePrefix) + qtc::FormatIntQ(speedRpm));
  view.SetFeedLabel(Text(texts::kFeedPrefix) + qtc::FormatIntQ(cnc::Round(static_cast<double>(percent) * feedMmMin / 100.0)));
  int32_t icon = 0;
  if (spindleM == 0 || spindleM == 5) icon = 5;
  if (spindleM == 3 || spindleM == 4) icon = spindleM;
  view.SetCoolantIcon(false);
  view.SetSpindleIcon(icon);
}

void ShowCoolant(int32_t coolantM, const TMCodeView& view) {
  if (coolantM == 8) view.SetCoolantIcon(true);
  if (coolantM == 9) view.SetCoolantIcon(false);
}

int32_t LoadSpindleModel(const QString& fileName, cnc::TGridTable& sg1) {
  QFile file(fileName);
  // No model: the grid keeps its sample content, which must never reach a
  // real drive, so no frame goes out at all.
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = file.readAll();
  if (file.error() != QFileDevice::NoError) return 0;
  // The model is the whole table: cells an empty or short file does not
  // reach are blank, never the sample frames left from before.
  sg1 = cnc::TGridTable(sg1.ColCount(), sg1.RowCount());
  cnc::LoadGridFromText(sg1, text.toStdString());
  const int32_t n = cnc::ParseSpindleTable(sg1);
  if (n > 0) Rs485Spindle = true;
  return n;
}

}  // namespace cncctl
