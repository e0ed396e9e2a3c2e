// The block executor's look-ahead: a program's blocks become planned moves,
// and each move is turned into step pulses only once the next one is known,
// so that the two can be joined at a common speed where the path runs on
// without a corner worth stopping at.
//
//   block n   ->  BlockMove, PlanMove  ->  Add: pending n-1 joined with n?
//                                           FlushSettled: n-1 runs, n pends
//   sync point, end of the run         ->  FlushAll: everything runs
//
// Exactly one move waits at a time. A move is settled (its end speed can no
// longer change) once its successor has been added; only settled moves run,
// except that FlushAll runs the last one too, ending at standstill. The join
// rule decides which corners pass without stopping: the run joins small
// turns (its JoinsWith), a checker of exact speeds only tangent ones.
//
// Where the pending move lives is the owner's: the run keeps it in the
// planner's PendingMove, which its displays and the moves made in its waits
// read, so the queue holds a reference to it. While a move runs (RunMove,
// which may process the window's events), the pending slot still holds that
// move; the new one takes its place only after.
//
// Contract: GUI thread only. Reads and writes the pending record it was
// given and, through PlanMove and RunMove, the planner state, StepResidual
// and the ring.
#pragma once

#include <cstdint>

#include "cncglobals.h"
#include "planner.h"

namespace cnc {

// The move the executor hands to the planner for `block` (its Delta already
// Target - Start), at `feedPercent` of the programmed feed.
TArcTrackParam BlockMove(const TGCommand& block, int32_t feedPercent);

// BlockMove, planned. False when the planner refused a move (the reason is
// in move.Refused): a block without motion (Motion outside 0..3) plans
// nothing and is no refusal.
bool PlanBlockMove(const TGCommand& block, int32_t feedPercent, TArcTrackParam& move);

// Both are planned feed moves (G1-G3) in the XY plane, and the path turns
// where they meet by less than `maxSine` (the sine of the turn) and does not
// reverse: a rapid starts and ends at standstill, and a move that changes Z
// is never joined.
bool JoinsWithin(const TArcTrackParam& first, const TArcTrackParam& second, double maxSine);

using TJoinRule = bool (*)(const TArcTrackParam& first, const TArcTrackParam& second);

class TBlockQueue {
 public:
  TBlockQueue(TArcTrackParam& pending, TJoinRule joins) : pending_(&pending), joins_(joins) {}

  // Adds a planned move (an unplanned one breaks the chain of joins). Joins
  // it with the pending move when the rule allows: the pending move is
  // given its own full path speed at the start and the new one's at the
  // end, the new one its own at the start. The pending move is settled
  // then; one already settled runs first.
  void Add(const TArcTrackParam& move);
  // The move that FlushSettled runs next (a cleared record when none).
  const TArcTrackParam& Pending() const { return *pending_; }
  // Runs the settled move; the move added last becomes the pending one.
  void FlushSettled();
  // Runs every move held, the last one too, and leaves the queue empty.
  void FlushAll();
  // Empty, nothing run.
  void Reset();

 private:
  // A pointer, not a reference, so that the owner's state group holding a
  // queue is reset by assignment from a fresh one.
  TArcTrackParam* pending_;
  TJoinRule joins_;
  TArcTrackParam next_;
  bool hasNext_ = false;
};

}  // namespace cnc
