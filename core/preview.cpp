#include "preview.h"

#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cnc {

void ResetCamView() { ViewState.Cam.Reset(); }

namespace {

// Two screen directions closer than this count as one: it is the finest
// angle a raster arc operation resolves (sixteenths of a degree), so an arc
// narrower than this cannot be told from a full turn by the canvas.
constexpr double kArcDirectionTolerance = kPi / 180.0 / 16.0;

bool CamProfile() { return CoreProfile == cpCamEditor; }

// An angle taken into [0, 2pi).
// Sweep of a canvas arc running counter-clockwise on the screen from the
// direction of `from` to the direction of `to` around c (screen y is down,
// so "up" is -y).
double ScreenSweep(const TPositionI& c, const TPositionI& from, const TPositionI& to) {
  const double a0 = std::atan2(static_cast<double>(c.Y) - from.Y, static_cast<double>(from.X) - c.X);
  const double a1 = std::atan2(static_cast<double>(c.Y) - to.Y, static_cast<double>(to.X) - c.X);
  return WrapAngle(a1 - a0);
}

// Sweep of the programmed arc in the world, in its own direction of travel.
double WorldSweep(const TGCommand& b) {
  const double as = std::atan2(-b.IJK.Y, -b.IJK.X);
  const double ae = std::atan2(b.Target.Y - (b.Start.Y + b.IJK.Y), b.Target.X - (b.Start.X + b.IJK.X));
  return b.Motion == 3 ? WrapAngle(ae - as) : WrapAngle(as - ae);
}

// Draws an arc block whose start, centre and target pixels are known; the
// pen already stands on p0.
//
// The canvas draws an arc counter-clockwise from one direction to another,
// so a G3 arc runs p0 -> p1 and a G2 arc p1 -> p0. A full circle (start and
// target equal in X and Y) is one Circle. When the two screen directions
// coincide but the block is not a full circle, the canvas cannot tell a
// sliver from a full turn: the world sweep decides between a chord (under
// half a turn) and a circle (almost a full turn). An arc with no centre
// (I = J = 0) or under half a pixel of radius is drawn as its chord.
void DrawArcBlock(Canvas& canvas, const TGCommand& b, const TPositionI& p0, const TPositionI& c,
                  const TPositionI& p1, double scaleX) {
  const double radiusMm = std::sqrt(b.IJK.X * b.IJK.X + b.IJK.Y * b.IJK.Y);
  const int32_t rp = RoundFast(radiusMm * scaleX);
  const bool fullCircle = b.Start.X == b.Target.X && b.Start.Y == b.Target.Y;
  if (!(radiusMm > 0.0) || rp <= 0) {
    if (!fullCircle) canvas.LineTo(p1.X, p1.Y);
    return;
  }
  if (fullCircle) {
    canvas.Circle(c.X, c.Y, rp);
    return;
  }
  const bool ccw = b.Motion == 3;
  const double sweep = ccw ? ScreenSweep(c, p0, p1) : ScreenSweep(c, p1, p0);
  if (sweep < kArcDirectionTolerance || sweep > kTwoPi - kArcDirectionTolerance) {
    if (WorldSweep(b) < kPi) {
      canvas.LineTo(p1.X, p1.Y);
    } else {
      canvas.Circle(c.X, c.Y, rp);
    }
    return;
  }
  const TRect box{Saturate32(int64_t{c.X} - rp), Saturate32(int64_t{c.Y} - rp),
                  Saturate32(int64_t{c.X} + rp), Saturate32(int64_t{c.Y} + rp)};
  if (ccw) {
    canvas.Arc(box, p0.X, p0.Y, p1.X, p1.Y);
  } else {
    canvas.Arc(box, p1.X, p1.Y, p0.X, p0.Y);
  }
}

}  // namespace

TScreenMap TScreenMap::Current() {
  const bool cam = CamProfile();
  const TPosition& scale = cam ? ViewScale : PreviewScale;
  TScreenMap m{scale.X, scale.Y, scale.Z, cam ? ViewPan.X : PanX, cam ? ViewPan.Y : PanY,
               Hooks.PreviewPanelHeight()};
  // The CAM editor snaps everything to 5-pixel steps, its panel height too.
  if (cam) m.HeightPx -= m.HeightPx % 5;
  return m;
}

TPositionI WorldToScreen(const TPosition& p) { return TScreenMap::Current()(p); }

TColor DepthColor(const TGCommand& block) {
  const bool cam = CamProfile();
  const TColor fallback = cam ? kColorPurple : kColorWhite;
  const double z = cam ? block.Target.Z - CamStartHeight : block.Target.Z;
  double& floor = cam ? DepthFloor : ProgramBox.MinZ;
  if (floor == 0.0) return fallback;
  if (z < floor) floor = z;
  if (z >= 0.0) return fallback;
  // z is below zero and not below the floor, so the ratio lies in (0, 1].
  const int32_t k = std::clamp(RoundFast(z / floor * 255.0), 0, 255);
  const TColor level = static_cast<TColor>(255 - k);
  return kColorBlue | (level << 8) | level;
}

void DrawSegment(Canvas& canvas, const TGCommand& block, TColor color) {
  DrawSegment(canvas, block, color, TScreenMap::Current());
}

void DrawSegment(Canvas& canvas, const TGCommand& block, TColor color, const TScreenMap& toScreen) {
  const bool straight = block.Motion == 0 || block.Motion == 1;
  if (straight && block.Start.X == block.Target.X && block.Start.Y == block.Target.Y) return;
  canvas.SetPenColor(color != 0 ? color : DepthColor(block));
  const TPositionI p0 = toScreen(block.Start);
  canvas.MoveTo(p0.X, p0.Y);
  const TPositionI p1 = toScreen(block.Target);
  if (straight) {
    canvas.LineTo(p1.X, p1.Y);
  } else if (block.Motion == 2 || block.Motion == 3) {
    const TPositionI c = toScreen(PosAdd(block.Start, block.IJK));
    DrawArcBlock(canvas, block, p0, c, p1, toScreen.ScaleX);
  }
}

void FitProgramView(int32_t width, int32_t height) {
  const double s = std::min(width / (10.0 + std::fabs(ProgramBox.MaxX - ProgramBox.MinX)),
                            height / (10.0 + std::fabs(ProgramBox.MaxY - ProgramBox.MinY)));
  PreviewScale.X = s;
  PreviewScale.Y = s;
  PanX = Round(ProgramBox.MinX * s);
  PanY = Round(ProgramBox.MinY * s);
}

void FitTableView(int32_t width, int32_t height) {
  // A small machine is still shown as at least 100 x 100 mm; the limits
  // themselves stay as configured, since the settings record is saved back
  // into the setup tables and drives the limit warnings.
  constexpr double kMinShownSpanMm = 100.0;
  constexpr double kTableMarginMm = 30.0;
  const double maxX = std::max(Ust.TableMax.X, kMinShownSpanMm);
  const double maxY = std::max(Ust.TableMax.Y, kMinShownSpanMm);
  const double s = std::min(width / ((kTableMarginMm + maxX) - Ust.TableMin.X),
                            height / ((kTableMarginMm + maxY) - Ust.TableMin.Y));
  PreviewScale.X = s;
  PreviewScale.Y = s;
}

void ClearCanvas(Canvas& canvas) {
  canvas.SetBrushColor(kColorBlack);
  canvas.FillRect(CamProfile() ? ViewRect : PreviewRect);
}

}  // namespace cnc
