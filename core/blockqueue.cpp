#include "blockqueue.h"

#include <cmath>

#include "pulses.h"

namespace cnc {

namespace {

bool FeedMove(int32_t motion) { return motion >= 1 && motion <= 3; }

}  // namespace

TArcTrackParam BlockMove(const TGCommand& block, int32_t feedPercent) {
  TArcTrackParam rec;
  InitArcTrackParam(rec);
  rec.StartVec = f3g{{block.Start.X, block.Start.Y, block.Start.Z}};
  rec.Delta = f3g{{block.Delta.X, block.Delta.Y, block.Delta.Z}};
  rec.IJK = f3g{{block.IJK.X, block.IJK.Y, block.IJK.Z}};
  rec.Motion = block.Motion;
  rec.Feed = block.F * (feedPercent / 100.0) / 60.0;
  return rec;
}

bool PlanBlockMove(const TGCommand& block, int32_t feedPercent, TArcTrackParam& move) {
  move = BlockMove(block, feedPercent);
  const bool moves = move.Motion >= 0 && move.Motion <= 3;
  // A refused move cannot be skipped: every later move is relative to it.
  return PlanMove(move) || !moves;
}

bool JoinsWithin(const TArcTrackParam& first, const TArcTrackParam& second, double maxSine) {
  if (!first.Planned || !second.Planned) return false;
  if (!FeedMove(first.Motion) || !FeedMove(second.Motion)) return false;
  if (first.Delta[3] != 0.0 || second.Delta[3] != 0.0) return false;
  // A reversal has sine 0 but cosine -1: no slight turn at all.
  const double turn = second.StartAngle - first.EndAngle;
  return std::fabs(std::sin(turn)) < maxSine && std::cos(turn) > 0.0;
}

void TBlockQueue::Add(const TArcTrackParam& move) {
  if (hasNext_) FlushSettled();
  next_ = move;
  hasNext_ = true;
  if (joins_(*pending_, next_)) {
    SetMoveSpeeds(*pending_, std::fabs(pending_->PathSpeed), std::fabs(next_.PathSpeed));
    SetMoveSpeeds(next_, std::fabs(next_.PathSpeed), 0.0);
  }
}

void TBlockQueue::FlushSettled() {
  if (!hasNext_) return;
  // A run started in one of this move's waits (a resumed job) resets the
  // queue and leaves it for good; what this one hands over is its own.
  const TArcTrackParam next = next_;
  hasNext_ = false;
  RunMove(*pending_);
  *pending_ = next;
}

void TBlockQueue::FlushAll() {
  FlushSettled();
  RunMove(*pending_);
  InitArcTrackParam(*pending_);
}

void TBlockQueue::Reset() {
  InitArcTrackParam(*pending_);
  InitArcTrackParam(next_);
  hasNext_ = false;
}

}  // namespace cnc
