#include "loadcheck.h"

#include <cstring>
#include <utility>

#include "garray.h"

namespace cncctl {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

cnc::TArcTrackParam BlockMove(const cnc::TGCommand& block, int32_t feedPercent) {
  cnc::TArcTrackParam rec;
  cnc::InitArcTrackParam(rec);
  rec.StartVec = cnc::f3g{{block.Start.X, block.Start.Y, block.Start.Z}};
  rec.Delta = cnc::f3g{{block.Delta.X, block.Delta.Y, block.Delta.Z}};
  rec.IJK = cnc::f3g{{block.IJK.X, block.IJK.Y, block.IJK.Z}};
  rec.Motion = block.Motion;
  rec.Feed = block.F * (feedPercent / 100.0) / 60.0;
  return rec;
}

// Comments follow the interpreter's rule: ( or [ opens one, the next ) or ]
// closes it, an open one runs to the end; ; ends the line.
bool HasExponentNumber(std::string_view line) {
  // Most lines have no E at all. A lower-case e counts the same: it is what
  // C's %g and Python write, and the interpreter would cut it short too.
  if (std::memchr(line.data(), 'E', line.size()) == nullptr && std::memchr(line.data(), 'e', line.size()) == nullptr)
    return false;
  bool inComment = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inComment) {
      inComment = c != ')' && c != ']';
      continue;
    }
    if (c == '(' || c == '[') {
      inComment = true;
    } else if (c == ';') {
      return false;
    } else if ((c == 'E' || c == 'e') && i > 0 && (IsDigit(line[i - 1]) || line[i - 1] == '.') && i + 1 < line.size() &&
               (IsDigit(line[i + 1]) || line[i + 1] == '-' || line[i + 1] == '+')) {
      return true;
    }
  }
  return false;
}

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
  cnc::TArcTrackParam rec = BlockMove(block, 100);
  if (cnc::PlanMove(rec)) return cnc::TMoveRefusal::None;
  return rec.Refused;
}

}  // namespace cncctl
