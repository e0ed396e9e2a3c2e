#include "snake.h"

#include "numtext.h"
#include "snaketexts.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>

namespace snakegen {
namespace {

// Coordinates are written with three decimals, a micrometre: finer than any
// step of the machine, and the controller reads no exponent.
constexpr int kCoordDecimals = 3;
constexpr int32_t kMinFeedMmMin = 10;
// Counts stay below this so that k + 2 and every loop index fit 32 bits.
constexpr double kMaxCount = std::numeric_limits<int32_t>::max() - 2.0;

std::string Substitute(std::string_view pattern, std::string_view a, std::string_view b = {}) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      out += pattern[i + 1] == '1' ? a : b;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Joins pieces into one string. (Also keeps GCC 12 quiet: its -Wrestrict
// misfires on literal + std::string temporaries.)
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

std::string Coord(double v) { return numtext::FormatFixed(v, kCoordDecimals); }

// Steps that fill `spanMm` exactly with steps no longer than `stepMm`, made
// even so that the strokes (steps + 1) are odd and a pass ends at the corner
// opposite its start. nullopt when there would be too many to count.
std::optional<int32_t> EvenStepCount(double spanMm, double stepMm) {
  const double k = std::trunc(spanMm / stepMm);
  if (!(k <= kMaxCount)) return std::nullopt;  // also NaN and infinity
  const auto steps = static_cast<int32_t>(k) + 1;
  return steps % 2 == 0 ? steps : steps + 1;
}

// Program lines the plan produces; in floating point, as it may be huge.
double LineCount(const TSnakePlan& p) {
  const double yLevel = 2.0 * p.nY + 4.0;  // F, G1 Z, F, nY + 1 strokes, nY steps
  const double xLevel = 2.0 * p.nX + 4.0;
  const double evenLevels = std::ceil(p.nZ / 2.0);
  const double oddLevels = std::floor(p.nZ / 2.0);
  double levels = 0.0;
  if (p.StepY > 0) {
    levels = evenLevels * yLevel + oddLevels * (p.StepX > 0 ? xLevel : yLevel);
  } else if (p.StepX > 0) {
    levels = p.nZ * xLevel;
  }
  const double headerLines = 1.0 + std::size(texts::kHeaderModes) + 3.0;  // stamp, modes, XY, F, Z
  return headerLines + levels + std::size(texts::kFooter);
}

// ---- Pass writers ----------------------------------------------------------
// Each starts at one corner of the rectangle and ends at the opposite one:
// strokes alternate between the two sides, a step moves to the next stroke.

void Line(std::string& out, std::string_view text) {
  out += text;
  out += '\n';
}

// One level: n + 1 strokes along one axis, alternating between its two ends
// (the first stroke goes to firstEnd), and after each stroke but the last a
// step on the other axis to from + (k + 1) x step. Each stepped coordinate is
// computed from the level's start, not summed, so no rounding accumulates
// over a long level.
void Zigzag(std::string& out, const TSnakePlan& p, std::string_view strokeWord, double firstEnd,
            double secondEnd, std::string_view stepWord, double from, double step, int32_t n) {
  Line(out, Cat({"F", numtext::FormatInt(p.Feed)}));
  for (int32_t k = 0; k <= n; ++k) {
    Line(out, Cat({strokeWord, Coord(k % 2 == 0 ? firstEnd : secondEnd)}));
    if (k < n) Line(out, Cat({stepWord, Coord(from + (k + 1) * step)}));
  }
}

// The backward passes number their strokes from n down to 0 and choose a
// stroke's side by the parity of that number, so their first stroke goes to
// the "even" side only when n is even.
void ZigzagYForward(std::string& out, const TSnakePlan& p) {
  Zigzag(out, p, "G1 X ", p.Right, p.Left, "G1 Y ", p.Near, p.StepY, p.nY);
}
void ZigzagYBackward(std::string& out, const TSnakePlan& p) {
  const bool even = p.nY % 2 == 0;
  Zigzag(out, p, "G1 X ", even ? p.Left : p.Right, even ? p.Right : p.Left, "G1 Y ", p.Far, -p.StepY, p.nY);
}
void ZigzagXForward(std::string& out, const TSnakePlan& p) {
  Zigzag(out, p, "G1 Y ", p.Far, p.Near, "G1 X ", p.Left, p.StepX, p.nX);
}
void ZigzagXBackward(std::string& out, const TSnakePlan& p) {
  const bool even = p.nX % 2 == 0;
  Zigzag(out, p, "G1 Y ", even ? p.Near : p.Far, even ? p.Far : p.Near, "G1 X ", p.Right, -p.StepX, p.nX);
}

}  // namespace

// Planning. The requested steps are upper bounds: each span is divided into
// the smallest even number of equal steps not longer than requested (even,
// so a pass ends where the next level's pass begins), and the depth into the
// fewest equal levels not deeper than requested. Crossed X or Y ranges
// collapse to a line without a message; only what would make the program
// meaningless or dangerous is refused (no step at all, no depth, a zero depth
// step, a surface at the rapid height, a program too long to show).
TPlanResult PlanSnake(const TSnakeInput& in) {
  TSnakePlan p;
  p.Feed = in.Feed < kMinFeedMmMin ? kMinFeedMmMin : in.Feed;
  p.PlungeFeed = p.Feed / 3;
  p.Left = in.Left;
  p.Near = in.Near;
  p.Bottom = in.Bottom;
  p.Right = in.Right;
  p.Far = in.Far;
  p.Top = in.Top;
  p.StepX = in.StepX;
  p.StepY = in.StepY;
  p.StepZ = std::fabs(in.StepZ);
  if (p.Right < p.Left) p.Right = p.Left;
  if (p.Far < p.Near) p.Far = p.Near;

  // With no stepping the levels write nothing: the program would only go
  // down to the surface and up again, and replace the last one that cut.
  if (!(p.StepX > 0) && !(p.StepY > 0)) return {std::nullopt, texts::kMsgNoStep};
  // Nor is there a level when the face is not below the surface.
  if (!(p.Top > p.Bottom)) return {std::nullopt, texts::kMsgNoDepth};
  // The rapids of the header and footer would cut through such a surface.
  if (p.Top >= kSafeZMm) return {std::nullopt, texts::kMsgTopAboveSafeZ};

  if (p.StepY > 0) {
    const auto n = EvenStepCount(p.Far - p.Near, p.StepY);
    if (!n) return {std::nullopt, texts::kMsgTooLong};
    p.nY = *n;
    p.StepY = (p.Far - p.Near) / p.nY;
  }
  if (p.StepX > 0) {
    const auto n = EvenStepCount(p.Right - p.Left, p.StepX);
    if (!n) return {std::nullopt, texts::kMsgTooLong};
    p.nX = *n;
    p.StepX = (p.Right - p.Left) / p.nX;
  }

  const double depthMm = p.Top - p.Bottom;
  // A zero step would need endless levels.
  if (p.StepZ == 0) return {std::nullopt, texts::kMsgStepZZero};
  const double k = std::trunc(depthMm / p.StepZ);
  if (!(k < kMaxCount)) return {std::nullopt, texts::kMsgTooLong};
  p.nZ = static_cast<int32_t>(k);
  // With no whole step in the depth, one level takes all of it.
  double levelMm = p.nZ > 0 ? depthMm / p.nZ : std::numeric_limits<double>::infinity();
  if (p.StepZ < levelMm) {
    ++p.nZ;
    levelMm = depthMm / p.nZ;
  }
  p.StepZ = levelMm;

  if (LineCount(p) > kMaxProgramLines) return {std::nullopt, texts::kMsgTooLong};
  return {p, {}};
}

TReadResult ReadSnakeFields(const TSnakeFields& f) {
  TSnakeInput in;
  struct Field {
    const std::string& text;
    const char* label;
    double& value;
  };
  const Field fields[] = {
      {f.Left, texts::kLeft, in.Left},     {f.Right, texts::kRight, in.Right},
      {f.StepX, texts::kStepX, in.StepX},  {f.Near, texts::kNear, in.Near},
      {f.Far, texts::kFar, in.Far},        {f.StepY, texts::kStepY, in.StepY},
      {f.Top, texts::kTop, in.Top},        {f.Bottom, texts::kBottom, in.Bottom},
      {f.StepZ, texts::kStepZ, in.StepZ},
  };
  for (const auto& field : fields) {
    const auto v = numtext::ParseFloat(field.text);
    if (!v) return {std::nullopt, Substitute(texts::kMsgNotANumber, field.label, field.text)};
    field.value = *v;
  }
  const auto feed = numtext::ParseInt32(f.F1000);
  if (!feed) return {std::nullopt, Substitute(texts::kMsgNotAWholeNumber, texts::kF1000, f.F1000)};
  in.Feed = *feed;
  return {in, {}};
}

// Program layout: header (modes, spindle on, to the start corner above the
// surface), then per level a plunge at the plunge feed followed by one pass
// at the cutting feed, then the footer (up, spindle off, home, end). Even
// levels run the forward pass, odd levels a backward one; with both steps
// set, odd levels cross the even ones.
std::string WriteSnakeProgram(const TSnakePlan& p, const TStamp& when) {
  std::string out;
  Line(out, Cat({texts::kHeaderStampPrefix, FormatStamp(when), ")"}));
  for (const char* line : texts::kHeaderModes) Line(out, line);
  // The first plunge must come down inside the rectangle: go to its start
  // corner (Left, Near) and down to the surface Top, not to the origin and
  // Z0, which may lie outside it or below the finished face. For the usual
  // origin corner and zero surface the lines keep their customary form.
  if (p.Left == 0 && p.Near == 0) {
    Line(out, texts::kHeaderOrigin);
  } else {
    Line(out, Cat({"G0 X ", Coord(p.Left), " Y ", Coord(p.Near)}));
  }
  Line(out, texts::kHeaderFeed);
  if (p.Top == 0) {
    Line(out, texts::kHeaderSurfaceZero);
  } else {
    Line(out, Cat({"G1 Z", Coord(p.Top)}));
  }

  if (p.StepY > 0 || p.StepX > 0) {
    double z = p.Top - p.StepZ;
    for (int32_t i = 0; i < p.nZ; ++i) {
      Line(out, Cat({"F", numtext::FormatInt(p.PlungeFeed)}));
      Line(out, Cat({"G1 Z", Coord(z)}));
      z -= p.StepZ;
      const bool even = i % 2 == 0;
      if (p.StepY > 0) {
        if (even) {
          ZigzagYForward(out, p);
        } else if (p.StepX > 0) {
          ZigzagXBackward(out, p);
        } else {
          ZigzagYBackward(out, p);
        }
      } else if (even) {
        ZigzagXForward(out, p);
      } else {
        ZigzagXBackward(out, p);
      }
    }
  }

  for (const char* line : texts::kFooter) Line(out, line);
  return out;
}

TPattern PatternOf(const TSnakePlan& p) {
  if (p.StepX > 0 && p.StepY > 0) return TPattern::XY;
  if (p.StepY > 0) return TPattern::Y;
  if (p.StepX > 0) return TPattern::X;
  return TPattern::None;
}

}  // namespace snakegen
