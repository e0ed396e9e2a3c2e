/*
 * Turns parsed G-code blocks into planner records and checks each move against the planner. While
 * a TMoveCheck exists, the step residual starts at zero and the residue display hook is empty. Its
 * destructor restores both. Add accepts any block when the motion tables are invalid or the block
 * has no X, Y or Z word.
 */
#include "loadcheck.h"

#include <utility>

#include "garray.h"

namespace cncctl {

cnc::TArcTrackParam BlockMove(const cnc::TGCommand& block, int32_t feedPercent) {
  cnc::TArcTrackParam rec;
  cnc::InitArcTrackParam(rec);
  rec.StartVec = cnc::f3g{{block.Start.X, block.Start.Y, block.Start.Z}};
  rec.Delta = cnc::f3g{{block.Delta.X, block.Delta.Y, block.Delta.Z}};
  rec.IJK = cnc::f3g{{block.IJK.X, block.IJK.Y, block.IJK.Z}};
  rec.Motion = block.Motion;
  // F in mm per minute, scaled by the percent, then divided by 60: F 600 at 100% gives 10 mm per
  // second.
  rec.Feed = block.F * (feedPercent / 100.0) / 60.0;
  return rec;
}

TMoveCheck::TMoveCheck()
    : residual_(cnc::StepResidual),
      showResidue_(std::exchange(cnc::Hooks.ShowStepResidue, {})),
      tablesValid_(cnc::MotionTablesValid()) {
  // Zeroing the residual makes the checks start without the steps carried over from the run; the
  // saved copy is restored by the destructor.
  cnc::StepResidual = cnc::f3g{};
}

TMoveCheck::~TMoveCheck() {
  cnc::StepResidual = residual_;
  cnc::Hooks.ShowStepResidue = std::move(showResidue_);
}

cnc::TMoveRefusal TMoveCheck::Add(const cnc::TGCommand& block) {
  if (!tablesValid_ || !(cnc::HasXYWord(block) || cnc::HasZWord(block))) return cnc::TMoveRefusal::None;
  cnc::TArcTrackParam rec = BlockMove(block, 100);
  // On failure PlanMove leaves its reason in rec.Refused, which becomes the result.
  if (cnc::PlanMove(rec)) return cnc::TMoveRefusal::None;
  return rec.Refused;
}

}  // namespace cncctl
