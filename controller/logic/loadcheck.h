// What the loader refuses beyond the interpreter's own errors, so that a
// program the run would stop in is refused before anything moves: every
// move is planned at load by the planner itself (an R arc has no centre in
// the XY plane, a feed move may have no feed); an arc programmed in the
// G18/G19 plane is refused before it is planned, as the planner would swing
// it in XY; a line giving G10, G52, G53 or G92 axis words, which the
// interpreter would take as a move in the work's coordinates, is refused by
// the loader itself; and a number written with an exponent, which the
// interpreter would cut short at the E, is refused by its line.
//
// Contract: GUI thread only (the planner's state). TMoveCheck reads the
// planner tables and TickUs; while it lives it owns StepResidual and the
// residue display, and gives both back as they were.
#pragma once

#include <cstdint>
#include <string>

#include "cncglobals.h"
#include "planner.h"

namespace cncctl {

// Plans, one after the other, the moves a run makes of a program's blocks,
// carrying the step residue from move to move as the run does.
class TMoveCheck {
 public:
  TMoveCheck();
  ~TMoveCheck();
  TMoveCheck(const TMoveCheck&) = delete;
  TMoveCheck& operator=(const TMoveCheck&) = delete;

  // The planner's reason for refusing the block's move, or None. A block
  // the run does not move (no X, Y or Z word, or no motion) is None. The
  // planner tables unset refuse nothing here: that is the settings' fault,
  // which the settings apply reports, not the program's.
  cnc::TMoveRefusal Add(const cnc::TGCommand& block);

 private:
  cnc::f3g residual_;
  cnc::THook<void(int axis, const std::string& text)> showResidue_;
  bool tablesValid_;
};

}  // namespace cncctl
