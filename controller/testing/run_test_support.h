// Test support for the run and the M codes: the simulated board behind a
// recorder that logs every command block in order together with where the
// board's counters stood when it arrived, the operator's modal windows and
// the long protocol pauses in the same log, and a machine to run on.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "commandlog.h"
#include "usbforward.h"
#include "cncglobals.h"
#include "ctlglobals.h"
#include "garray.h"
#include "motion_run_support.h"
#include "motion_support.h"
#include "notices.h"
#include "planner.h"
#include "portring.h"
#include "pulses.h"
#include "run.h"
#include "spindle.h"
#include "usblink.h"

namespace cncctl::testing {

// What happened, in order: "cmd 05 m=3 pwm=255 up=8 at 0,0,4000",
// "frame 01 06 ...", "window Закрепите фрезу № 3", "sleep 1000".
inline std::vector<std::string>* g_events = nullptr;

inline void Log(std::string e) {
  if (g_events != nullptr) g_events->push_back(std::move(e));
}

// Sleeps as the simulator's virtual clock, logging the protocol pauses. The
// worker thread polls the board every 2 ms whatever the GUI thread does, so
// a sleep of the GUI thread lets one of its passes run.
inline void LoggingSleep(int32_t ms) {
  cnc::testing::VirtualSleep(ms);
  if (ms >= 100) Log("sleep " + std::to_string(ms));
  if (cnc::Connected) cnc::WorkerPass();
}

// The board's commands in the log, each with where the counters stood.
class TLoggingUsb final : public cnc::testing::TCommandRecorder {
 public:
  explicit TLoggingUsb(cnc::testing::TBoardSimulator& sim) : TCommandRecorder(sim) {
    OnArrival = [](const TArrival& a) {
      const cnc::testing::TBoardCommand& c = a.Command;
      const std::string at =
          " at " + std::to_string(a.At.X) + "," + std::to_string(a.At.Y) + "," + std::to_string(a.At.Z);
      if (c.Code == cnc::kCmdMCode) {
        Log("cmd 05 m=" + std::to_string(c.MCode) + " pwm=" + std::to_string(c.Pwm) +
            " up=" + std::to_string(c.SpinUpS) + at);
      } else if (c.Code == cnc::kCmdRs485Frame) {
        Log("frame " + cnc::testing::HexText(c.Frame.data(), c.Frame.size()));
      } else if (c.Code == cnc::kCmdStop || c.Code == cnc::kCmdPause) {
        Log("cmd " + cnc::testing::HexText(&c.Code, 1) + at);
      }
    };
  }
};

// A connected board (the worker's pass runs wherever the run waits, so a
// run is deterministic without a thread), the test machine, an event log,
// and the message window answered "Готово" at once.
class TRunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    cnc::testing::UseTestMachineSettings();
    ASSERT_TRUE(cncctl::testing::ApplyMotionMachine(machine_));
    cnc::SetUsbApi(&usb_);
    cnc::SetSleepFunction(LoggingSleep);
    g_events = &events_;
    ASSERT_TRUE(cnc::USBOpen());
    cnc::SendSettings();
    cnc::Hooks.ProcessMessages = [] { cnc::WorkerPass(); };
    ResetControllerState();
    previousModal_ = SetModalHandler([this](const QStringList& lines) {
      const cnc::TPositionI c = sim_.Counters();
      Log("window " + lines.join(" | ").toStdString() + " at " + std::to_string(c.X) + "," + std::to_string(c.Y) +
          "," + std::to_string(c.Z));
      return answerReady_;
    });
  }

  void TearDown() override {
    SetModalHandler(previousModal_);
    g_events = nullptr;
    ResetControllerState();
    cnc::CmdArray.clear();
    // The scope closes the link with the simulator itself, after the
    // recorder in front of it is gone.
    cnc::USBClose();
    cnc::SetUsbApi(&sim_);
  }

  // Runs and drains the board.
  void Drain() {
    for (int guard = 0; guard < 100000 && !cnc::RingIsEmpty(); ++guard) cnc::WorkerPass();
    sim_.RunUntilIdle();
  }

  cnc::TPositionI StepsAt(const cnc::TPosition& mm) const {
    return {cnc::Round(mm.X * cnc::AxisStepsPerMm[1]), cnc::Round(mm.Y * cnc::AxisStepsPerMm[2]),
            cnc::Round(mm.Z * cnc::AxisStepsPerMm[3])};
  }

  std::vector<std::string> EventsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events_) {
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
  }

  cncctl::testing::TMotionMachine machine_{{400, 400, 400}, {3000, 3000, 1200}, {500, 500, 300}, {0, 0, 0}};
  cnc::testing::TSimulatedBoardScope scope_;
  cnc::testing::TBoardSimulator& sim_ = scope_.Board();
  TLoggingUsb usb_{sim_};
  std::vector<std::string> events_;
  bool answerReady_ = true;
  TModalHandler previousModal_;
};

}  // namespace cncctl::testing
