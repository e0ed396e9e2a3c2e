#include "element.h"

#include "numtext.h"

#include <algorithm>
#include <cmath>

namespace cam {

std::string Num(double v) { return numtext::FormatPlain(v); }

std::string FormatFixed3(double v) { return numtext::FormatFixed(v, 3); }

int32_t SignPlusMinus(double x) { return x >= 0.0 ? 1 : -1; }

std::string FormatMoveLine(int32_t motion, double x, double y, double i, double j) {
  std::string line = "G" + numtext::FormatInt(motion) + " X" + Num(x) + " Y" + Num(y);
  if (motion > 1) line += " I" + FormatFixed3(i) + " J" + FormatFixed3(j);
  return line;
}

namespace {

// A rounded rectangle from s to t, clockwise, corner radius r >= 0 already
// fitted into the rectangle. Without a radius only the sides are written:
// a zero-radius arc is either nothing or, read as a whole circle, a slip.
void RoundedRectangle(std::vector<std::string>& out, const cnc::TPosition& s,
                      const cnc::TPosition& t, double r) {
  const double dx = t.X - s.X;
  const double dy = t.Y - s.Y;
  const double rx = SignPlusMinus(dx) * r;
  const double ry = SignPlusMinus(dy) * r;
  const bool arcs = r > 0.0;
  auto arc = [&](double x, double y, double i, double j) {
    if (arcs) out.push_back(FormatMoveLine(2, x, y, i, j));
  };
  if (SignPlusMinus(dx) == SignPlusMinus(dy)) {
    // Starts on the side through s parallel to Y.
    out.push_back(FormatMoveLine(0, s.X, s.Y + ry));
    out.push_back("G1 Y" + Num(t.Y - ry));
    arc(s.X + rx, t.Y, rx, 0.0);
    out.push_back("G1 X" + Num(t.X - rx));
    arc(t.X, t.Y - ry, 0.0, -ry);
    out.push_back("G1 Y" + Num(s.Y + ry));
    arc(t.X - rx, s.Y, -rx, 0.0);
    out.push_back("G1 X" + Num(s.X + rx));
    arc(s.X, s.Y + ry, 0.0, ry);
  } else {
    // Starts on the side through s parallel to X.
    out.push_back(FormatMoveLine(0, s.X + rx, s.Y));
    out.push_back("G1 X" + Num(t.X - rx));
    arc(t.X, s.Y + ry, 0.0, ry);
    out.push_back("G1 Y" + Num(t.Y - ry));
    arc(t.X - rx, t.Y, -rx, 0.0);
    out.push_back("G1 X" + Num(s.X + rx));
    arc(s.X, t.Y - ry, 0.0, -ry);
    out.push_back("G1 Y" + Num(s.Y + ry));
    arc(s.X + rx, s.Y, rx, 0.0);
  }
}

}  // namespace

void ElementToGcode(int32_t kind, std::vector<std::string>& lines, cnc::TPosition s,
                    cnc::TPosition t, cnc::TPosition c, int32_t compMode) {
  lines.clear();
  switch (kind) {
    case kRapid:
    case kLine:
      lines.push_back(FormatMoveLine(kind, t.X, t.Y));
      break;
    case kArcCw:
    case kArcCcw:
      lines.push_back(FormatMoveLine(kind, t.X, t.Y, c.X, c.Y));
      break;
    case kRectangle:
      // Always counter-clockwise, from the current point.
      if (SignPlusMinus(t.X - s.X) == SignPlusMinus(t.Y - s.Y)) {
        lines = {"G1 X" + Num(t.X), "G1 Y" + Num(t.Y), "G1 X" + Num(s.X), "G1 Y" + Num(s.Y)};
      } else {
        lines = {"G1 Y" + Num(t.Y), "G1 X" + Num(t.X), "G1 Y" + Num(s.Y), "G1 X" + Num(s.X)};
      }
      break;
    case kRoundedRectangle: {
      // A radius beyond half the shorter side would make the path cross
      // itself; a negative one means none.
      const double halfShorter = std::min(std::fabs(t.X - s.X), std::fabs(t.Y - s.Y)) / 2.0;
      const double r = std::clamp(c.X, 0.0, halfShorter);
      RoundedRectangle(lines, s, t, std::isnan(c.X) ? 0.0 : r);
      break;
    }
    case kCircle: {
      const double r = c.X;
      const std::string g = compMode == 41 ? "G3" : "G2";
      lines.push_back("G0 X" + Num(t.X - r) + " Y" + Num(t.Y));
      lines.push_back(g + " X" + Num(t.X + r) + " I" + FormatFixed3(r) + " J0");
      lines.push_back(g + " X" + Num(t.X - r) + " I" + FormatFixed3(-r) + " J0");
      break;
    }
    case kDrillPoint:
      lines.push_back(FormatMoveLine(0, t.X, t.Y));
      break;
    default:
      break;  // no such element
  }
}

}  // namespace cam
