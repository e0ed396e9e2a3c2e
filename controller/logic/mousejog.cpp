#include "mousejog.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board.h"
#include "jog.h"
#include "portring.h"
#include "previewview.h"

namespace cncctl {

namespace {

// A pixel offset times an axis's steps per pixel; a mouse far outside a
// picture while its button is held must not wrap the step count.
int32_t Steps(int64_t pixels, int32_t stepsPerPixel) {
  const int64_t steps = pixels * stepsPerPixel;
  return static_cast<int32_t>(std::clamp<int64_t>(steps, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t StepsPerTenth(double stepsPerMm) { return cnc::Round(stepsPerMm / kTargetPxPerMm); }

}  // namespace

double RoundTenthMm(double mm) { return std::nearbyint(mm * 10.0) / 10.0; }

namespace {

// One axis of a map pixel, `scaled` being the pixel in the drawing's
// scaled units (x + PanX, or H - y + PanY): the drawing puts a point v
// there when Round(v * scale) equals it. At a fit of the table a pixel
// spans a few tenths of a millimetre, and the tenth nearest its centre is
// not always the one drawn there: a corner drawn at X 100 read 99.9, no
// pixel read 100.0, and a click on the corner went 0.1 mm beside it. So a
// whole millimetre that the drawing puts on the pixel is read first; any
// other pixel reads the tenth nearest its centre.
double MapAxisMm(int64_t scaled, double scale) {
  const double centreMm = static_cast<double>(scaled) / scale;
  const double wholeMm = std::nearbyint(centreMm);
  if (std::isfinite(wholeMm) && cnc::Round(wholeMm * scale) == scaled) return wholeMm;
  return RoundTenthMm(centreMm);
}

}  // namespace

cnc::TPosition MapPoint(int32_t x, int32_t y, int32_t panelHeight) {
  cnc::TPosition p = HoverPoint(x, y, panelHeight);
  p.X = MapAxisMm(int64_t{x} + cnc::PanX, cnc::PreviewScale.X);
  p.Y = MapAxisMm(int64_t{panelHeight} - y + cnc::PanY, cnc::PreviewScale.Y);
  return p;
}

double ScaleZTarget(int32_t y, int32_t height) {
  return RoundTenthMm(static_cast<double>(height / 2 - int64_t{y}) / kZScalePxPerMm + cnc::CurPos.Z);
}

cnc::TPositionI TargetStepsXY(int32_t x, int32_t y, int32_t width, int32_t height) {
  return {Steps(int64_t{x} - width / 2, StepsPerTenth(cnc::Ust.StepsPerMm.X)),
          Steps(height / 2 - int64_t{y}, StepsPerTenth(cnc::Ust.StepsPerMm.Y)), 0};
}

cnc::TPositionI TargetStepsZ(int32_t y, int32_t height) {
  return {0, 0, Steps(height / 2 - int64_t{y}, StepsPerTenth(cnc::Ust.StepsPerMm.Z))};
}

cnc::TPosition TargetPath(const cnc::TPositionI& steps) {
  const cnc::TPosition mm = cnc::StepsToPos(steps, cnc::Ust.StepsPerMm);
  return {RoundTenthMm(mm.X), RoundTenthMm(mm.Y), RoundTenthMm(mm.Z)};
}

void JoyPressXY(int32_t x, int32_t y) {
  JoyCentre = {x, y, 0};
  JoyPrev = {x, -y, 0};
  JoyCur = JoyPrev;
  JoyOffset = {};
  JoyActive = true;
}

void JoyPressZ(int32_t y) {
  JoyCentre = {0, 0, y};
  JoyPrev = {0, 0, -y};
  JoyCur = JoyPrev;
  JoyOffset = {};
  JoyActive = true;
}

bool JoyMoveXY(int32_t x, int32_t y) {
  if (!JoyActive) return false;
  JoyOffset = {x - JoyCentre.X, JoyCentre.Y - y, 0};
  JoyCur = {x, -y, 0};
  return true;
}

bool JoyMoveZ(int32_t y) {
  if (!JoyActive) return false;
  JoyOffset = {0, 0, JoyCentre.Z - y};
  JoyCur = {0, 0, -y};
  return true;
}

void JoyRelease() { JoyActive = false; }

cnc::TPosition JoyPath() { return cnc::StepsToPos(JoyOffset, cnc::Ust.StepsPerMm); }

bool JoyTick() {
  if (JoyCur == JoyPrev || !cnc::RingIsEmpty()) return false;
  // JogMove refuses a move while the board still runs the last one; the
  // travel then waits for a tick that can make it, so the machine keeps
  // following the mouse step for step.
  if (cnc::StatusBlock.Load().Busy()) return false;
  const cnc::TPositionI travel{JoyCur.X - JoyPrev.X, JoyCur.Y - JoyPrev.Y, JoyCur.Z - JoyPrev.Z};
  const cnc::TPosition mm = cnc::StepsToPos(travel, cnc::Ust.StepsPerMm);
  cnc::JogMove(mm.X, mm.Y, mm.Z);
  JoyPrev = JoyCur;
  return true;
}

namespace {

int32_t ReadIdx() {
  cnc::TRingGuard guard;
  return cnc::Ring.ReadIdx;
}

// Busy by a status read made now; a read that fails keeps the wait going
// rather than trust a copy from before the move. Without a board, the
// simulation's own flag.
bool BoardReportsBusy() {
  if (cnc::Connected && cnc::ReadStatus() <= 0) return true;
  return cnc::StatusBlock.Load().Busy();
}

}  // namespace

TRingProgress::TRingProgress() : readIdx_(ReadIdx()), since_(std::chrono::steady_clock::now()) {}

bool TRingProgress::Stalled() {
  const int32_t idx = ReadIdx();
  const auto now = std::chrono::steady_clock::now();
  if (cnc::RingIsEmpty() || idx != readIdx_) {
    readIdx_ = idx;
    since_ = now;
    return false;
  }
  return now - since_ >= std::chrono::milliseconds(kRingStallMs);
}

bool WaitJogHandedOver() {
  TRingProgress progress;
  while (!cnc::RingIsEmpty() && !cnc::StopFlag) {
    if (progress.Stalled()) {
      cnc::SendJogStop();
      return false;
    }
    cnc::Hooks.ProcessMessages();
    cnc::SleepMs(kMapWaitSliceMs);
  }
  return true;
}

int32_t WaitAfterMapMove() {
  // Each slice reads the board, which may wait for the link: the limit
  // holds by the clock too.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMapWaitLimitMs);
  int32_t waitedMs = 0;
  while (waitedMs < kMapWaitLimitMs && std::chrono::steady_clock::now() < deadline && !cnc::StopFlag &&
         BoardReportsBusy()) {
    cnc::Hooks.ProcessMessages();
    cnc::SleepMs(kMapWaitSliceMs);
    waitedMs += kMapWaitSliceMs;
  }
  cnc::SleepMs(kMapSettleMs);
  return waitedMs;
}

}  // namespace cncctl
