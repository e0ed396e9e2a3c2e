// Test and benchmark support: a machine put in force through the settings
// apply, as the Setup tab does, and a program run through the controller's
// own run, with a look at the machine after every move.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cncglobals.h"
#include "gcode.h"
#include "numtext.h"
#include "planner.h"
#include "run.h"
#include "settings.h"

namespace cncctl::testing {

// The motion rows of a machine table.
struct TMotionMachine {
  cnc::TPosition StepsPerMm{400, 400, 400};
  cnc::TPosition MaxFeedMmMin{1800, 1800, 600};
  cnc::TPosition AccelMmS2{200, 200, 100};
  cnc::TPosition BacklashSteps{0, 0, 0};
};

// The setup tables as the settings in force would be saved, with the
// machine's motion rows in place of theirs.
inline TSetupGrids GridsOf(const TMotionMachine& m) {
  TSetupGrids g;
  const auto row = [&](int r, const cnc::TPosition& p) {
    g.sgUst.SetCell(1, r, numtext::FormatGeneral(p.X));
    g.sgUst.SetCell(2, r, numtext::FormatGeneral(p.Y));
    g.sgUst.SetCell(3, r, numtext::FormatGeneral(p.Z));
  };
  const cnc::TUst& u = cnc::Ust;
  row(kRowTableMax, u.TableMax);
  row(kRowTableMin, u.TableMin);
  row(kRowStepsPerMm, m.StepsPerMm);
  row(kRowMaxFeed, m.MaxFeedMmMin);
  row(kRowAccel, m.AccelMmS2);
  row(kRowBacklash, m.BacklashSteps);
  for (int i = 0; i < 4; ++i) row(kRowFirstFix + i, cnc::FixPoints[static_cast<size_t>(i)]);
  row(kRowSavedPos, u.SavedPos);
  const auto bit = [](uint8_t byte, int b) { return ((byte >> b) & 1) != 0 ? "1" : "0"; };
  for (int r = 1; r <= 6; ++r) g.sgSignals.SetCell(1, r, bit(u.OutActive, r - 1));
  for (int r = 7; r <= 12; ++r) g.sgSignals.SetCell(1, r, bit(u.RelayActive, r - 7));
  for (int r = 1; r <= 7; ++r) g.sgInput.SetCell(1, r, bit(u.InActive, kInputBitOfRow[static_cast<size_t>(r - 1)]));
  const cnc::TLimits spindle[] = {u.Rpm, u.Pwm, u.SpinUpTime};
  for (int r = 1; r <= 3; ++r) {
    g.sgSpindel.SetCell(1, r, numtext::FormatInt(spindle[r - 1].Min));
    g.sgSpindel.SetCell(2, r, numtext::FormatInt(spindle[r - 1].Max));
  }
  return g;
}

// Puts the machine in force through the settings apply; the polarities,
// the spindle and the rest of the machine table stay as they are in force.
// False when the apply refused the machine.
inline bool ApplyMotionMachine(const TMotionMachine& m) {
  TSetupGrids g = GridsOf(m);
  return ApplySettings(g).has_value();
}

// The index of the first line that does not interpret, as the loader reads
// a program from a fresh record; -1 when every line does. (The loader
// refuses such a program; the run assumes every line interprets.)
inline int32_t FirstBadLine(const std::vector<std::string>& lines) {
  cnc::TInterpreter interp(cnc::TPosition{});
  for (size_t i = 0; i < lines.size(); ++i) {
    if (interp.NextLine(lines[i]) == -1) return static_cast<int32_t>(i);
  }
  return -1;
}

struct TMoveDone {
  cnc::TPosition EndMm;  // where the machine should stand: the move's target
  int32_t LineNo = 0;    // line of the move
  cnc::TArcTrackParam Move;  // the move as it was planned
};

struct TProgramRun {
  cnc::TPosition StartMm;
  int32_t FeedOverridePercent = 100;
  // Called each time a move has gone to pulse generation, with
  // CountedSteps up to date, and at the end of the run.
  std::function<void(const TMoveDone&)> OnMoveRun;
  // The line whose move the planner refused, or -1.
  int32_t RefusedLine = -1;

  // Runs the lines as the Go button runs a loaded program, from StartMm.
  void Run(const std::vector<std::string>& lines) {
    cnc::CurPos = StartMm;
    StopLine = 0;
    RefusedLine = -1;
    bool moved = false;
    TMoveDone last;
    TRunView view;
    view.Lines = &lines;
    view.MCodes.FeedOverridePercent = [this] { return FeedOverridePercent; };
    view.MoveRefused = [this](int32_t line) { RefusedLine = line; };
    // The executor shows a block once the move before it has been run, and
    // the program's end once the last one has.
    view.ShowBlock = [&](const cnc::TGCommand& block) {
      if (moved && OnMoveRun) OnMoveRun(last);
      if (block.Motion <= 3) {
        last = TMoveDone{block.Target, block.LineNo, cnc::PendingMove};
        moved = true;
      }
    };
    RunProgram(view);
  }
};

}  // namespace cncctl::testing
