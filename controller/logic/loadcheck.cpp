/*
 * Plans each loaded block's move through the planner, as the run would, with StepResidual zeroed
 * and the residue display unbound for the check's lifetime; the destructor puts both back.
 */
#include "loadcheck.h"

#include <utility>

#include "blockqueue.h"
#include "garray.h"

namespace cncctl {

TMoveCheck::TMoveCheck()
    : residual_(cnc::StepResidual),
      showResidue_(std::exchange(cnc::Hooks.ShowStepResidue, {})),
      tablesValid_(cnc::MotionTablesValid()) {
  cnc::StepResidual = cnc::f3g{};
}

TMoveCheck::~TMoveCheck() {
  cnc::StepResidual = residual_;
  cnc::Hooks.ShowStepResidue = std::move(showResidue_);
}

cnc::TMoveRefusal TMoveCheck::Add(const cnc::TGCommand& block) {
  if (!tablesValid_ || !(cnc::HasXYWord(block) || cnc::HasZWord(block))) return cnc::TMoveRefusal::None;
  cnc::TArcTrackParam rec = cnc::BlockMove(block, 100);
  // A move the planner plans is accepted; otherwise the reason the planner left in the record is
  // returned.
  if (cnc::PlanMove(rec)) return cnc::TMoveRefusal::None;
  return rec.Refused;
}

}  // namespace cncctl
