#include "garray.h"

#include "gcode.h"
#include "geometry.h"
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace cnc {

namespace {

// Below this |sin| two directions count as one: the run joins such blocks
// without a link, and tiny turns from rounding must not make one.
constexpr double kSameDirectionSin = 0.001;

bool IsCompensated(const TGCommand& block) {
  return block.Comp == kCompLeft || block.Comp == kCompRight;
}

// The compensation radius of a block, or none when its tool has no entry.
// The CAM editor writes the tool diameter x 100 as T, and its redraw offsets
// the very record it has just interpreted, so the block's T is the current one.
std::optional<double> CompRadius(const TGCommand& block) {
  if (CoreProfile == cpCamEditor) return block.T / 200.0;
  if (block.T < 0 || block.T >= kToolCount) return std::nullopt;
  return ToolRadius[static_cast<size_t>(block.T)];
}

}  // namespace

// The offset path runs at the radius R from the programmed one, in the XY
// plane only: depths are the programmer's and stay as written.
//
// Lines move sideways by R, perpendicular to their XY direction: to the
// right (dx, dy) = R * (Delta.Y, -Delta.X) / |Delta.XY|, negated for G41.
//
// Arcs keep their centre and change radius by R: the start and target move
// along their radii, towards the centre when the cutter runs inside (G41 on
// a G3 arc, G42 on a G2 arc) and away from it outside. Vs is the XY vector
// of length R from the start towards the centre, Ve the same at the target;
// IJK, measured from the start, moves by -Vs (inside) or +Vs (outside).
TGCommand OffsetSegment(const TGCommand& block) {
  TGCommand out = block;
  if (!IsCompensated(block) || !HasAxisWord(block)) return out;
  if (!HasXYWord(block)) {
    // The CAM editor also offsets arcs given by their centre alone.
    if (CoreProfile != cpCamEditor || block.Motion < 2) return out;
  }
  const std::optional<double> radius = CompRadius(block);
  if (!radius) return out;  // no radius for this T: the loader reports it
  const double r = *radius;
  const bool left = block.Comp == kCompLeft;

  if (block.Motion == 0 || block.Motion == 1) {
    const double lengthXY = std::sqrt(block.Delta.X * block.Delta.X + block.Delta.Y * block.Delta.Y);
    if (lengthXY == 0.0) return out;  // no XY direction to be beside
    double dx = r * block.Delta.Y / lengthXY;
    double dy = -r * block.Delta.X / lengthXY;
    if (left) {
      dx = -dx;
      dy = -dy;
    }
    out.Start.X += dx;
    out.Start.Y += dy;
    out.Target.X += dx;
    out.Target.Y += dy;
  } else if (block.Motion == 2 || block.Motion == 3) {
    const double arcRadius = std::sqrt(block.IJK.X * block.IJK.X + block.IJK.Y * block.IJK.Y);
    if (arcRadius == 0.0) return out;  // no centre to offset around
    const double k = r / arcRadius;
    const double centreX = block.Start.X + block.IJK.X;
    const double centreY = block.Start.Y + block.IJK.Y;
    const double vsX = block.IJK.X * k;
    const double vsY = block.IJK.Y * k;
    const double veX = (centreX - block.Target.X) * k;
    const double veY = (centreY - block.Target.Y) * k;
    const bool inside = (left && block.Motion == 3) || (!left && block.Motion == 2);
    const double sign = inside ? 1.0 : -1.0;
    out.Start.X += sign * vsX;
    out.Start.Y += sign * vsY;
    out.Target.X += sign * veX;
    out.Target.Y += sign * veY;
    out.IJK.X -= sign * vsX;
    out.IJK.Y -= sign * vsY;
  }
  return out;
}

void SegmentAngles(TGCommand& block) {
  if (!HasAxisWord(block)) return;
  block.Delta = PosSub(block.Target, block.Start);
  if (!HasXYWord(block)) return;  // a Z-only block keeps the previous angles
  if (block.Motion == 0 || block.Motion == 1) {
    block.StartAngle = VectorAngle(block.Delta.X, block.Delta.Y);
    block.EndAngle = block.StartAngle;
  } else if (block.Motion == 2 || block.Motion == 3) {
    const double centreX = block.Start.X + block.IJK.X;
    const double centreY = block.Start.Y + block.IJK.Y;
    block.StartAngle = ArcTangentAngle(VectorAngle(-block.IJK.X, -block.IJK.Y), block.Motion);
    block.EndAngle = ArcTangentAngle(
        VectorAngle(block.Target.X - centreX, block.Target.Y - centreY), block.Motion);
  }
}

double SinAngleDiff(double a, double b) {
  const double s = std::sin(a - b);
  return std::fabs(s) < kSameDirectionSin ? 0.0 : s;
}

int32_t FindNextXYBlock(int32_t i, const std::vector<std::string>& lines) {
  // Never past the program array, whatever the listing holds.
  const size_t end = std::min(lines.size(), CmdArray.size());
  for (size_t j = i < 0 ? 0 : static_cast<size_t>(i) + 1; j < end; ++j) {
    const TGCommand& c = CmdArray[j];
    if (HasAxisWord(c) && HasXYWord(c)) return static_cast<int32_t>(j);
  }
  return -1;
}

void ParseAndDrawLine(TGCommand& cmd, std::string_view line, Canvas& canvas) {
  ParseAndDrawLine(cmd, line, canvas, 0);
}

void ParseAndDrawLine(TGCommand& cmd, std::string_view line, Canvas& canvas, TColor color) {
  ParseNextLine(cmd, line);  // a failed line is drawn as the interpreter left it
  const TGCommand off = OffsetSegment(cmd);
  const bool cam = CoreProfile == cpCamEditor;
  if (cam) {
    DrawSegment(canvas, cmd, color);
  } else if (off.Motion != 0) {
    DrawSegment(canvas, cmd, 0);
  }
  if (off.Motion != 0 && IsCompensated(off)) {
    DrawSegment(canvas, off, cam ? kColorGreen : kColorYellow);
  }
}

}  // namespace cnc
