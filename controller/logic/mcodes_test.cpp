// The M codes of one block: the exact board commands, RS-485 frames, pauses
// and operator messages in automatic and operator mode, with and without a
// spindle model, and the labels and icons of the Work tab.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "gcode.h"
#include "mcodes.h"
#include "run_test_support.h"

namespace cncctl {
namespace {

using testing::Log;
using testing::TRunFixture;

// A spindle model as the spindle editor hands it over: start forward and
// reverse, stop, and a speed frame with the multiplier 100.
cnc::TGridTable SpindleModel() {
  // Builds a 6 by 21 grid whose columns 1 to 5 each hold one command: row 0 the name, row 1 "1"
  // (or 100 for the speed column, 0 for the last), then the frame bytes with CRCL and CRCH where
  // the checksum goes.
  cnc::TGridTable g(6, 21);
  const std::vector<std::vector<std::string>> cols = {
      {"M3 FOR", "1", "01", "06", "20", "00", "00", "01", "CRCL", "CRCH"},
      {"M4 REV", "1", "01", "06", "20", "00", "00", "02", "CRCL", "CRCH"},
      {"M5 STOP", "1", "01", "06", "20", "00", "00", "05", "CRCL", "CRCH"},
      {"SPEED", "100", "01", "06", "10", "00", "S1", "S0 (Low)", "CRCL", "CRCH"},
      {"Опрос", "0"},
  };
  // Column 0 stays empty, and the fifth column has only its two top rows, so the later rows of
  // each column are the only frame content.
  for (int c = 0; c < 5; ++c) {
    for (size_t r = 0; r < cols[static_cast<size_t>(c)].size(); ++r) {
      g.SetCell(c + 1, static_cast<int32_t>(r), cols[static_cast<size_t>(c)][r]);
    }
  }
  return g;
}

// Binds every view hook to Log, so labels, icons and panels land in events_ beside the board
// commands, frames and pauses that the run support logs; the tests then filter events_ by prefix.
class MCodesTest : public TRunFixture {
 protected:
  void SetUp() override {
    TRunFixture::SetUp();
    // The flags are read through lambdas, so a test can change remindersOff_ or workTab_ after
    // SetUp and the next DoMCodes sees the new value.
    view_.RemindersOff = [this] { return remindersOff_; };
    view_.WorkTabActive = [this] { return workTab_; };
    // A fixed 150 percent override makes the feed label scale: F1000 in a block is shown as F1500.
    view_.FeedOverridePercent = [] { return 150; };
    view_.SetCoolantLabel = [](const QString& t) { Log("lCool " + t.toStdString()); };
    view_.SetSpindleLabel = [](const QString& t) { Log("lSpindel " + t.toStdString()); };
    view_.SetFeedLabel = [](const QString& t) { Log("lFill " + t.toStdString()); };
    view_.ShowSpinPanel = [](bool shown, const QString& caption) {
      Log(shown ? "panel " + caption.toStdString() : "panel hidden");
    };
    view_.SetSpindleIcon = [](int32_t icon) { Log("spindle icon " + std::to_string(icon)); };
    view_.SetCoolantIcon = [](bool shown) { Log(shown ? "coolant icon on" : "coolant icon off"); };
  }

  // LoadSpindleModel reads only from a file, so the model grid goes through GridToText into a
  // temporary file; the sg1 passed here is thrown away, and only the command records and
  // Rs485Spindle carry the model into the case.
  void UseModel() {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("mySpindel.sp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(cnc::GridToText(SpindleModel())));
    f.close();
    cnc::TGridTable sg1(6, 21);
    // This model parses to 1, which also sets Rs485Spindle, so frames go out from here on.
    ASSERT_EQ(LoadSpindleModel(path, sg1), 1);
    ASSERT_TRUE(Rs485Spindle);
  }

  static cnc::TGCommand Block(const std::string& line, int32_t lineNo = 10) {
    cnc::TInterpreter interp(cnc::TPosition{});
    interp.Record().F = 800;
    EXPECT_GE(interp.NextLine(line), 0) << line;
    cnc::TGCommand b = interp.Record();
    b.LineNo = lineNo;
    return b;
  }

  // Board commands, frames, pauses, windows and the spin-up panel, in order.
  std::vector<std::string> Protocol() const {
    std::vector<std::string> out;
    for (const std::string& e : events_) {
      for (const char* p : {"cmd", "frame", "sleep", "window", "panel"}) {
        if (e.rfind(p, 0) == 0) {
          out.push_back(e);
          break;
        }
      }
    }
    return out;
  }

  TMCodeView view_;
  bool remindersOff_ = false;
  bool workTab_ = true;
};

// A positive spin-up time turns automatic spindle switching on; zeros leave the spindle to the
// operator, with reminders unless they are off.
const cnc::TLimits kAutomatic{2, 6};
const cnc::TLimits kOperator{0, 0};

TEST_F(MCodesTest, BoardCommandsFramesAndMessagesOfEachMode) {
  struct Case {
    const char* name;
    cnc::TLimits spinUp;
    bool model;
    bool remindersOff;
    std::string line;
    std::vector<std::string> protocol;
  } cases[] = {
      {"automatic with a model: coolant, then speed and start frames, then the spindle command",
       kAutomatic, true, true, "M8 M3 S6000",
       {"sleep 100", "cmd 05 m=8 pwm=255 up=8 at 0,0,0", "panel Разгон шпинделя", "sleep 100",
        "frame 01 06 10 00 27 10 97 36", "sleep 1000", "frame 01 06 20 00 00 01 43 CA", "sleep 100",
        "cmd 05 m=3 pwm=255 up=8 at 0,0,0", "panel hidden"}},
      {"automatic without a model: no frame reaches the drive", kAutomatic, false, true, "M8 M3 S6000",
       {"sleep 100", "cmd 05 m=8 pwm=255 up=8 at 0,0,0", "panel Разгон шпинделя", "sleep 100",
        "cmd 05 m=3 pwm=255 up=8 at 0,0,0", "panel hidden"}},
      {"automatic stop with a model", kAutomatic, true, false, "M5",
       {"panel Останов шпинделя", "sleep 1000", "frame 01 06 20 00 00 05 42 09", "sleep 100",
        "cmd 05 m=5 pwm=85 up=4 at 0,0,0", "panel hidden"}},
      {"automatic reverse with a model", kAutomatic, true, false, "M4 S3000",
       {"panel Разгон шпинделя", "sleep 100", "frame 01 06 10 00 13 88 80 5C", "sleep 1000",
        "frame 01 06 20 00 00 02 03 CB", "sleep 100", "cmd 05 m=4 pwm=201 up=5 at 0,0,0", "panel hidden"}},
      {"operator mode with reminders: coolant still sent, both reminded", kOperator, true, false, "M8 M3 S6000",
       {"sleep 100", "cmd 05 m=8 pwm=255 up=0 at 0,0,0",
        "window Включите насос | Включите шпиндель!\r\nпо часовой 6000 об/мин (100hz) at 0,0,0"}},
      {"operator mode without reminders: only the coolant command", kOperator, true, true, "M8 M3 S6000",
       {"sleep 100", "cmd 05 m=8 pwm=255 up=0 at 0,0,0"}},
      {"operator mode, S1000", kOperator, false, false, "M3 S1000",
       {"window Включите шпиндель!\r\nпо часовой 1000 об/мин (16hz) at 0,0,0"}},
      {"operator mode, reverse", kOperator, false, false, "M4 S3000",
       {"window Включите шпиндель!\r\nпротив часовой 3000 об/мин (50hz) at 0,0,0"}},
      {"operator mode, stop and pump off", kOperator, false, false, "M9 M5",
       {"sleep 100", "cmd 05 m=9 pwm=85 up=0 at 0,0,0", "window Выключите насос | Выключите шпиндель! at 0,0,0"}},
      {"tool change confirmed before the spindle starts", kAutomatic, false, false, "M6 T3 M3 S6000",
       {"window Закрепите фрезу № 3 at 0,0,0", "panel Разгон шпинделя", "sleep 100",
        "cmd 05 m=3 pwm=255 up=8 at 0,0,0", "panel hidden"}},
      {"tool change in operator mode, even without reminders", kOperator, false, true, "M6 T12",
       {"window Закрепите фрезу № 12 at 0,0,0"}},
      {"spindle stop and program end", kAutomatic, false, false, "M5 M30",
       {"panel Останов шпинделя", "sleep 100", "cmd 05 m=5 pwm=85 up=4 at 0,0,0", "panel hidden",
        "window Программа завершена at 0,0,0"}},
      // A stop between operations pauses the job at its (1-based) line;
      // only M2 and M30 end it, also beside an M0.
      {"M0 pauses, even without reminders", kOperator, false, true, "M0",
       {"window Программа приостановлена на строке 11.\r\nНажмите Готово, чтобы продолжить. at 0,0,0"}},
      {"M1 pauses", kAutomatic, false, false, "M01",
       {"window Программа приостановлена на строке 11.\r\nНажмите Готово, чтобы продолжить. at 0,0,0"}},
      {"M2 ends", kOperator, false, true, "M2", {"window Программа завершена at 0,0,0"}},
      {"M0 beside M30 ends", kOperator, false, true, "M0 M30", {"window Программа завершена at 0,0,0"}},
      {"an S word alone sends nothing", kAutomatic, true, false, "S2000", {}},
      {"a coolant reminder in automatic mode", kAutomatic, false, false, "M8",
       {"sleep 100", "cmd 05 m=8 pwm=85 up=4 at 0,0,0", "window Включите насос at 0,0,0"}},
  };
  // Rs485Spindle is reset before each case because only a model load sets it; without this a case
  // without a model would inherit the frames of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rs485Spindle = false;
    if (c.model) UseModel();
    cnc::Ust.SpinUpTime = c.spinUp;
    remindersOff_ = c.remindersOff;
    events_.clear();
    // before is left empty, so each block starts from a spindle state with no M code in force.
    DoMCodes(Block(c.line), view_);
    EXPECT_EQ(Protocol(), c.protocol);
    // Windows are answered by default, so no reminder line stays in the message list after the
    // block.
    EXPECT_TRUE(Messages().isEmpty());
  }
}

TEST_F(MCodesTest, LabelsAndIconsFollowTheBlockOnTheWorkTabOnly) {
  cnc::Ust.SpinUpTime = kOperator;
  remindersOff_ = true;
  // Operator mode with reminders off sends the coolant command and opens no window, so only
  // display calls remain once cmd and sleep events are filtered out.
  DoMCodes(Block("M3 S6000 M8 F1000"), view_);
  const std::vector<std::string> shown = {"lCool M8", "lSpindel S6000", "lFill F1500", "coolant icon off",
                                          "spindle icon 3", "coolant icon on"};
  std::vector<std::string> got;
  for (const std::string& e : events_) {
    // Window and panel events are not filtered here, so any reminder or spin-up panel would make
    // the comparison fail.
    if (e.rfind("cmd", 0) != 0 && e.rfind("sleep", 0) != 0) got.push_back(e);
  }
  EXPECT_EQ(got, shown);

  // Another tab: no label or spindle icon changes; the coolant label and
  // icon still follow.
  workTab_ = false;
  events_.clear();
  DoMCodes(Block("M5 M9"), view_);
  got.clear();
  for (const std::string& e : events_) {
    if (e.rfind("cmd", 0) != 0 && e.rfind("sleep", 0) != 0) got.push_back(e);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"lCool M9", "coolant icon off"}));
}

TEST_F(MCodesTest, BlocksBelowTheResumeLineDoNothing) {
  cnc::Ust.SpinUpTime = kAutomatic;
  // With the resume line at 11, block 10 lies before it: no command, pause, window or message at
  // all, not even the tool-change prompt.
  StopLine = 11;
  DoMCodes(Block("M8 M3 S6000 M6 T2", 10), view_);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(Messages().isEmpty());
}

// Closing the window through its frame keeps the lines; the next block with
// any word shows them again with its own.
TEST_F(MCodesTest, LinesClosedThroughTheFrameComeBackWithTheNextBlock) {
  cnc::Ust.SpinUpTime = kOperator;
  // An unready answer stands for a window closed through its frame; the pump line stays, comes
  // back with F100 and is answered there, so F200 opens nothing: two windows in all.
  answerReady_ = false;
  DoMCodes(Block("M8"), view_);
  answerReady_ = true;
  DoMCodes(Block("F100"), view_);
  DoMCodes(Block("F200"), view_);
  EXPECT_EQ(EventsStartingWith("window"),
            (std::vector<std::string>{"window Включите насос at 0,0,0", "window Включите насос at 0,0,0"}));
}

TEST_F(MCodesTest, OnlyASpindleModelFileEnablesTheFrames) {
  // The grid's own sample frame stays in the grid but is never parsed.
  cnc::TGridTable sg1(6, 21);
  sg1.SetCell(1, 1, "1");
  sg1.SetCell(1, 2, "3A");
  QTemporaryDir dir;
  // No file: result 0, the flag stays false, the grid keeps its sample cell and the M3 record
  // stays disabled.
  EXPECT_EQ(LoadSpindleModel(dir.filePath("mySpindel.sp"), sg1), 0);
  EXPECT_FALSE(Rs485Spindle);
  EXPECT_EQ(sg1.Cell(1, 2), "3A");
  EXPECT_EQ(cnc::CmdM3.Enabled, 0);

  // A model with a bad cell is reported and loads no frame either.
  cnc::TGridTable bad = SpindleModel();
  // Column 2 row 4 is a frame byte of the M4 command; "XY" is not hex, so parsing fails.
  bad.SetCell(2, 4, "XY");
  const QString path = dir.filePath("bad.sp");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::fromStdString(cnc::GridToText(bad)));
  f.close();
  std::vector<std::string> reported;
  cnc::Hooks.ShowMessage = [&](const std::string& text) { reported.push_back(text); };
  EXPECT_EQ(LoadSpindleModel(path, sg1), 0);
  EXPECT_FALSE(Rs485Spindle);
  // The bad cell is still in the grid, so the file was read into sg1, yet the result is 0 and no
  // frame is enabled.
  EXPECT_EQ(sg1.Cell(2, 4), "XY");
  ASSERT_EQ(reported.size(), 1u);
  // The hook captures the local vector by reference; unbinding it keeps later tests from writing
  // into a destroyed object.
  cnc::Hooks.ShowMessage.Unbind();
}

}  // namespace
}  // namespace cncctl
