/*
 * Drives G-code text through the interpreter, the planner and pulse output for tests, holding one
 * move back so it can be joined with the next. Line parses into the shared CurrentCmd, copies the
 * result as a block, and hands blocks with axis words to Execute. Execute plans the block, may
 * raise the held move's second speed to the new move's path speed, runs the held move and holds
 * the new one. RunPending is the one place a move is run and reported through OnMoveRun. Begin
 * must come first, and Finish last so the held move runs and the ring is flushed.
 */
#include "motion_driver.h"

#include <cmath>

#include "gcode.h"
#include "portring.h"
#include "pulses.h"

namespace cnc::testing {

namespace {

// The executor joins two moves when the sine of their turn is below this.
constexpr double kJoinSine = 0.2;
// Sines below this count as no turn at all.
constexpr double kTurnNoise = 0.001;

// A block is a synchronisation point only when it names no axis. A block with axis words and an S
// word is executed as a move, not as a sync point.
bool IsSyncPoint(const TGCommand& b) {
  const bool spindle = (b.WordFlags >> kWordSpindle) & 1u;
  const bool sWord = (b.WordFlags >> kWordS) & 1u;
  const bool stop = (b.WordFlags >> kWordProgramStop) & 1u;
  return b.AxisFlags == 0 && (spindle || sWord || stop);
}

// Motion codes 1 to 3 are feed moves. Motion 0, which Execute still runs as a move, is never
// joined.
bool FeedMove(int32_t motion) { return motion >= 1 && motion <= 3; }

}  // namespace

void ApplyMotionMachine(const TMotionMachine& m) {
  Ust.StepsPerMm = m.StepsPerMm;
  Ust.MaxFeed = m.MaxFeedMmMin;
  Ust.Accel = m.AccelMmS2;
  Ust.Backlash = m.BacklashSteps;
  TickUs = 32;
  const double spm[3] = {m.StepsPerMm.X, m.StepsPerMm.Y, m.StepsPerMm.Z};
  const double feed[3] = {m.MaxFeedMmMin.X, m.MaxFeedMmMin.Y, m.MaxFeedMmMin.Z};
  const double accel[3] = {m.AccelMmS2.X, m.AccelMmS2.Y, m.AccelMmS2.Z};
  int32_t ramp[3];
  int32_t period[3];
  for (int k = 0; k < 3; ++k) {
    // With 400 steps/mm and 200 mm/s², 2/(400*200) = 2.5e-5, whose root is 0.005, so RampTicks is
    // 10000. An acceleration below 1 mm/s² counts as 1, which keeps a zero from dividing.
    ramp[k] = Round(2000000.0 * std::sqrt(2.0 / (spm[k] * std::max(accel[k], 1.0))));
    // At 1800 mm/min and 400 steps/mm the axis makes 30 * 400 = 12000 steps/s, so MinStepPeriod is
    // 2e6/12000, rounded to 167.
    period[k] = Round(2.0 * 1000000.0 / (feed[k] / 60.0 * spm[k]));
  }
  Ust.RampTicks = TPositionI{ramp[0], ramp[1], ramp[2]};
  Ust.MinStepPeriod = TPositionI{period[0], period[1], period[2]};
  Ust.MmPerStep = f3g{{1.0 / spm[0], 1.0 / spm[1], 1.0 / spm[2]}};
  LoadPlannerTables(Ust);
}

bool StepsMatchTarget(int32_t n, double x) {
  // Far above the float noise of a sum of coordinates (about 1e-12 steps),
  // far below anything a program means.
  constexpr double kHalfStepTolerance = 1e-6;
  if (n == Round(x)) return true;
  const double frac = x - std::floor(x);
  return std::fabs(frac - 0.5) < kHalfStepTolerance && (n == std::floor(x) || n == std::floor(x) + 1);
}

bool StepsMatchTarget(const TPositionI& n, const TPosition& mm, const f3g& stepsPerMm) {
  // Indices 1 to 3 of stepsPerMm serve X, Y and Z, the order Execute also uses for f3g deltas.
  // Every axis must match.
  return StepsMatchTarget(n.X, mm.X * stepsPerMm[1]) && StepsMatchTarget(n.Y, mm.Y * stepsPerMm[2]) &&
         StepsMatchTarget(n.Z, mm.Z * stepsPerMm[3]);
}

double TurnSine(double fromAngle, double toAngle) {
  const double s = std::sin(toAngle - fromAngle);
  // Any sine smaller than 0.001 in size, a turn under about 0.06 degrees, reads as straight.
  return std::fabs(s) < kTurnNoise ? 0.0 : s;
}

// Resets the interpreter's CurrentCmd, the step residual and motion continuity along with the
// driver's own state, so a run never inherits an earlier run's position, held move or failure.
void TProgramDriver::Begin(TPosition startMm) {
  CurrentCmd = TGCommand{};
  CurrentCmd.Comp = 40;
  CurrentCmd.Start = startMm;
  CurrentCmd.Target = startMm;
  StepResidual = f3g{};
  InitArcTrackParam(pending_);
  hasPending_ = false;
  machineMm_ = startMm;
  lineNo_ = 0;
  movesRun_ = 0;
  failure_.clear();
  ResetMotionContinuity();
}

bool TProgramDriver::Line(const std::string& text) {
  const int32_t words = ParseGcodeLine(text);
  TGCommand block = CurrentCmd;
  // The number advances even for a line that fails, so LinesRun counts lines given, not lines run.
  block.LineNo = lineNo_++;
  // The next line starts at this line's target, whether or not this block moves.
  CurrentCmd.Start = CurrentCmd.Target;
  if (words < 0) {
    failure_ = "line " + std::to_string(block.LineNo) + " does not interpret";
    return false;
  }
  // The held move runs and the ring is flushed before the block's spindle change or stop.
  if (IsSyncPoint(block)) {
    RunPending();
    RingFlush();
  }
  if (block.AxisFlags != 0) Execute(block);
  // A failure stays until Begin, so every later Line returns false too.
  return failure_.empty();
}

void TProgramDriver::Execute(TGCommand block) {
  TArcTrackParam rec;
  InitArcTrackParam(rec);
  rec.StartVec = f3g{{block.Start.X, block.Start.Y, block.Start.Z}};
  rec.Delta = f3g{{block.Target.X - block.Start.X, block.Target.Y - block.Start.Y, block.Target.Z - block.Start.Z}};
  rec.IJK = f3g{{block.IJK.X, block.IJK.Y, block.IJK.Z}};
  rec.Motion = block.Motion;
  // F is in mm/min and the planner gets mm/s with the override applied: F 1200 at 0.5 gives 10.
  rec.Feed = block.F * FeedOverride / 60.0;
  // Kept as the block gave it, before PlanMove sees rec; this is what machineMm_ sums.
  const f3g delta = rec.Delta;
  if (!PlanMove(rec)) {
    failure_ = "line " + std::to_string(block.LineNo) + ": move refused";
    return;
  }
  const bool moves = rec.Motion >= 0 && rec.Motion <= 3;
  // Both moves must be planned, have no Z component and be feed moves.
  if (hasPending_ && pending_.Planned && rec.Planned && pending_.Delta[3] == 0.0 && rec.Delta[3] == 0.0 &&
      FeedMove(pending_.Motion) && FeedMove(rec.Motion)) {
    const double turn = TurnSine(pending_.EndAngle, rec.StartAngle);
    const bool reverses = std::cos(rec.StartAngle - pending_.EndAngle) <= 0.0;
    // A 10 degree turn has sine 0.17 and joins; 15 degrees has 0.26 and does not. A 175 degree
    // turn has sine 0.09 but a negative cosine, so it does not join either.
    if (std::fabs(turn) < kJoinSine && !reverses) {
      // The held move's second speed becomes the new move's path speed. The new move gets 0 there
      // until a later move joins it.
      SetMoveSpeeds(pending_, std::fabs(pending_.PathSpeed), std::fabs(rec.PathSpeed));
      SetMoveSpeeds(rec, std::fabs(rec.PathSpeed), 0.0);
    }
  }
  // The held move runs even when this block does not move, so a motion outside 0 to 3 ends any
  // join.
  RunPending();
  if (moves) {
    machineMm_ = PosAdd(machineMm_, TPosition{delta[1], delta[2], delta[3]});
    pending_ = rec;
    pendingDone_.EndMm = machineMm_;
    pendingDone_.LineNo = block.LineNo;
    hasPending_ = true;
  }
}

void TProgramDriver::RunPending() {
  if (!hasPending_) return;
  RunMove(pending_);
  ++movesRun_;
  // Copied after RunMove, so the callback sees the move as it was run.
  pendingDone_.Move = pending_;
  if (OnMoveRun) OnMoveRun(pendingDone_);
  InitArcTrackParam(pending_);
  hasPending_ = false;
}

void TProgramDriver::Finish() {
  RunPending();
  // Flushing after the last move lets all of its pulses go out before the run ends.
  RingFlush();
}

// ---- TDiscardingBoard ---------------------------------------------------------

int TDiscardingBoard::GetDeviceList(std::vector<TUsbDevice*>& devices) {
  // The one device is the address of token_. Open hands back the same address, and nothing reads
  // through it.
  devices.assign(1, reinterpret_cast<TUsbDevice*>(&token_));
  return 1;
}

int TDiscardingBoard::GetDeviceIds(TUsbDevice*, uint16_t& vendorId, uint16_t& productId) {
  // Reporting the board's ids is what lets USBOpen pick this device.
  vendorId = kBoardVendorId;
  productId = kBoardProductId;
  return 0;
}

int TDiscardingBoard::Open(TUsbDevice*, TUsbHandle*& handle) {
  handle = reinterpret_cast<TUsbHandle*>(&token_);
  return 0;
}

int TDiscardingBoard::ControlTransfer(TUsbHandle*, uint8_t requestType, uint8_t, uint16_t, uint16_t,
                                      uint8_t* data, uint16_t length, unsigned int) {
  // A status read gets zeros except the first byte, and the full length, so the read counts as
  // complete.
  if (requestType == kInRequestType) {
    for (uint16_t i = 0; i < length; ++i) data[i] = 0;
    data[0] = 0x01;  // can take a packet, not busy
    return length;
  }
  // Only packets whose first byte is 0 are counted. Returning the full length keeps Transfer from
  // taking any write as partial.
  if (length > 0 && data[0] == 0x00) ++packets_;
  return length;
}

}  // namespace cnc::testing
