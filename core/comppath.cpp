#include "comppath.h"

#include <array>
#include <cmath>
#include <optional>

#include "garray.h"
#include "geometry.h"

namespace cnc {

namespace {

// A crossing counts as lying on a block when it is within this distance
// (mm) of it: far below a step, far above the rounding of the sums.
constexpr double kOnPathMm = 1e-6;
// Two directions whose cross product (of unit vectors) is below this are
// parallel for the line-line crossing.
constexpr double kParallelSin = 1e-12;
// A line that misses a circle by less than this (mm) touches it: the
// offsets of tangent blocks meet in one point that rounding may push apart.
constexpr double kTouchMm = 1e-7;
// An offset arc left shorter than this (mm) by a corner runs as its chord:
// far below a step, and too short for the planner to tell from a whole turn
// (it reads an end on, or a hair before, the start as one).
constexpr double kSliverMm = 1e-3;
// Turns back whose sine is below this are straight back (the rounding of
// the two directions); any larger sine puts the corner on one side.
constexpr double kReversalSin = 1e-9;

struct TPoint {
  double X = 0.0;
  double Y = 0.0;
};

TPoint XY(const TPosition& p) { return {p.X, p.Y}; }
double Cross(TPoint a, TPoint b) { return a.X * b.Y - a.Y * b.X; }
double Dot(TPoint a, TPoint b) { return a.X * b.X + a.Y * b.Y; }
TPoint Sub(TPoint a, TPoint b) { return {a.X - b.X, a.Y - b.Y}; }
double Dist(TPoint a, TPoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// One offset block in the XY plane: a straight piece from S to E, or an arc
// around C of radius R from S to E in its direction of travel.
struct TPiece {
  bool IsArc = false;
  bool Clockwise = false;
  TPoint S, E, C;
  double R = 0.0;
  double Sweep = 0.0;  // rad, (0, 2pi]
};

// Angle travelled from the arc's start to point p (on its circle).
double ArcParam(const TPiece& arc, TPoint p) {
  const double a0 = std::atan2(arc.S.Y - arc.C.Y, arc.S.X - arc.C.X);
  const double ap = std::atan2(p.Y - arc.C.Y, p.X - arc.C.X);
  return WrapAngle(arc.Clockwise ? a0 - ap : ap - a0);
}

std::optional<TPiece> MakePiece(const TGCommand& seg) {
  TPiece p;
  p.S = XY(seg.Start);
  p.E = XY(seg.Target);
  if (seg.Motion == 2 || seg.Motion == 3) {
    p.IsArc = true;
    p.Clockwise = seg.Motion == 2;
    p.C = {seg.Start.X + seg.IJK.X, seg.Start.Y + seg.IJK.Y};
    p.R = std::hypot(seg.IJK.X, seg.IJK.Y);
    if (!(p.R > 0.0)) return std::nullopt;
    p.Sweep = ArcParam(p, p.E);
    if (p.Sweep * p.R < kOnPathMm) p.Sweep = kTwoPi;  // end on the start: a full circle
    return p;
  }
  if (seg.Motion == 0 || seg.Motion == 1) return p;
  return std::nullopt;
}

bool OnPiece(const TPiece& piece, TPoint p) {
  if (piece.IsArc) {
    const double u = ArcParam(piece, p);
    const double tol = kOnPathMm / piece.R;
    return u <= piece.Sweep + tol || u >= kTwoPi - tol;
  }
  const TPoint d = Sub(piece.E, piece.S);
  const double len2 = Dot(d, d);
  if (len2 == 0.0) return Dist(p, piece.S) <= kOnPathMm;
  const double t = Dot(Sub(p, piece.S), d) / len2;
  const double len = std::sqrt(len2);
  return t * len >= -kOnPathMm && (t - 1.0) * len <= kOnPathMm;
}

// Where the full line through a meets the full circle of b (up to two points).
int LineCircle(const TPiece& line, const TPiece& circle, std::array<TPoint, 2>& out) {
  const TPoint d = Sub(line.E, line.S);
  const double len = std::hypot(d.X, d.Y);
  if (len == 0.0) return 0;
  const TPoint u{d.X / len, d.Y / len};
  const TPoint f = Sub(line.S, circle.C);
  const double b = Dot(f, u);
  const double distToLine = std::fabs(Cross(u, f));
  double h2 = circle.R * circle.R - distToLine * distToLine;
  if (h2 < 0.0) {
    if (distToLine - circle.R > kTouchMm) return 0;
    h2 = 0.0;
  }
  const double h = std::sqrt(h2);
  out[0] = {line.S.X + (-b - h) * u.X, line.S.Y + (-b - h) * u.Y};
  out[1] = {line.S.X + (-b + h) * u.X, line.S.Y + (-b + h) * u.Y};
  return 2;
}

int CircleCircle(const TPiece& a, const TPiece& b, std::array<TPoint, 2>& out) {
  const TPoint d = Sub(b.C, a.C);
  const double dist = std::hypot(d.X, d.Y);
  if (dist < kOnPathMm) return 0;  // concentric: they meet nowhere or everywhere
  if (dist > a.R + b.R + kTouchMm || dist < std::fabs(a.R - b.R) - kTouchMm) return 0;
  const double along = (a.R * a.R - b.R * b.R + dist * dist) / (2.0 * dist);
  const double h = std::sqrt(std::max(0.0, a.R * a.R - along * along));
  const TPoint m{a.C.X + along * d.X / dist, a.C.Y + along * d.Y / dist};
  out[0] = {m.X - h * d.Y / dist, m.Y + h * d.X / dist};
  out[1] = {m.X + h * d.Y / dist, m.Y - h * d.X / dist};
  return 2;
}

int LineLine(const TPiece& a, const TPiece& b, std::array<TPoint, 2>& out) {
  const TPoint da = Sub(a.E, a.S);
  const TPoint db = Sub(b.E, b.S);
  const double la = std::hypot(da.X, da.Y);
  const double lb = std::hypot(db.X, db.Y);
  if (la == 0.0 || lb == 0.0) return 0;
  const double cross = Cross(da, db);
  if (std::fabs(cross) < kParallelSin * la * lb) return 0;
  const double t = Cross(Sub(b.S, a.S), db) / cross;
  out[0] = {a.S.X + t * da.X, a.S.Y + t * da.Y};
  return 1;
}

// The crossing of two offset blocks nearest the programmed corner, on both.
std::optional<TPoint> Crossing(const TPiece& first, const TPiece& second, TPoint corner) {
  std::array<TPoint, 2> pts{};
  int n = 0;
  if (!first.IsArc && !second.IsArc) {
    n = LineLine(first, second, pts);
  } else if (!first.IsArc) {
    n = LineCircle(first, second, pts);
  } else if (!second.IsArc) {
    n = LineCircle(second, first, pts);
  } else {
    n = CircleCircle(first, second, pts);
  }
  std::optional<TPoint> best;
  for (int k = 0; k < n; ++k) {
    const TPoint p = pts[static_cast<size_t>(k)];
    if (!OnPiece(first, p) || !OnPiece(second, p)) continue;
    if (!best || Dist(p, corner) < Dist(*best, corner)) best = p;
  }
  return best;
}

TGCommand StraightLink(const TGCommand& seg, const TGCommand& nseg) {
  TGCommand link = seg;
  link.Start = seg.Target;
  link.Target.X = nseg.Start.X;
  link.Target.Y = nseg.Start.Y;
  link.Target.Z = seg.Target.Z;
  link.Delta = PosSub(link.Target, link.Start);
  link.Motion = 1;
  return link;
}

bool Compensated(uint8_t comp) { return comp == kCompLeft || comp == kCompRight; }

}  // namespace

TGCommand PlaceOffsetSegment(const TGCommand& block, const TPosition& pathEnd) {
  TGCommand seg = OffsetSegment(block);
  if (seg.Motion == 2 || seg.Motion == 3) {
    const TPosition centre = PosAdd(seg.Start, seg.IJK);
    // Where the tool joins the arc, along its own sweep: a corner before it
    // may have ended the tool on the arc's end (or a rounding past it), and
    // a whole circle joined a hair off its start is still a whole circle.
    const std::optional<TPiece> own = MakePiece(seg);
    const TPoint joinAt = XY(pathEnd);
    bool sliver = false;
    // Only a join on the arc's own circle: a lead-in from elsewhere keeps
    // the arc as written.
    if (own && std::fabs(Dist(joinAt, own->C) - own->R) <= kMinLinkMm) {
      const double u = ArcParam(*own, joinAt);
      if (own->Sweep >= kTwoPi) {
        if (std::min(u, kTwoPi - u) * own->R <= kMinLinkMm) {
          seg.Target.X = pathEnd.X;
          seg.Target.Y = pathEnd.Y;
        }
      } else if (Dist(own->S, own->E) >= kSliverMm) {
        // Just short of the end, or a hair beyond it.
        sliver = std::fabs(u - own->Sweep) * own->R < kSliverMm;
      }
    }
    seg.IJK.X = centre.X - pathEnd.X;
    seg.IJK.Y = centre.Y - pathEnd.Y;
    if (sliver) {
      seg.Motion = 1;
      seg.IJK = TPosition{};
    }
  }
  seg.Start = pathEnd;
  seg.Delta = PosSub(seg.Target, seg.Start);
  return seg;
}

TCorner JoinCorner(const TGCommand& block, TGCommand& seg, const TGCommand& next) {
  TCorner corner;
  const TGCommand nseg = OffsetSegment(next);
  if (nseg.Motion == 0 || nseg.Comp == kCompOff) return corner;

  // The turn from the programmed block's end to the next block's start:
  // negative to the right, positive to the left, 0 when (nearly) straight
  // on or straight back.
  // A turn back is judged by its exact side: the small-angle cut-off would
  // send the tool round the tip of a sliver-thin inside corner and back
  // along a wall it then cuts into.
  double turn = SinAngleDiff(next.StartAngle, block.EndAngle);
  const bool turnsBack = std::cos(next.StartAngle - block.EndAngle) < 0.0;
  if (turnsBack) {
    const double exact = std::sin(next.StartAngle - block.EndAngle);
    turn = std::fabs(exact) < kReversalSin ? 0.0 : exact;
  }
  const bool reversal = turn == 0.0 && turnsBack;
  const bool left = next.Comp == kCompLeft;
  const bool outside = (turn < 0.0 && left) || (turn > 0.0 && !left) || reversal;
  const bool inside = (turn > 0.0 && left) || (turn < 0.0 && !left);

  if (inside && Compensated(seg.Comp)) {
    const std::optional<TPiece> first = MakePiece(seg);
    const std::optional<TPiece> second = MakePiece(nseg);
    std::optional<TPoint> meet;
    if (first && second) meet = Crossing(*first, *second, XY(block.Target));
    if (meet) {
      // An arc trimmed at (or, by the rounding, a hair before) its own
      // start keeps nothing: its chord, never a whole turn. A whole circle
      // crossed at its start/end point stays whole.
      if (first->IsArc) {
        const double u = ArcParam(*first, *meet);
        const bool atStart = std::min(u, kTwoPi - u) * first->R < kSliverMm || u > first->Sweep;
        if (atStart && first->Sweep >= kTwoPi) {
          meet = first->S;
        } else if (atStart || u * first->R < kSliverMm) {
          seg.Motion = 1;
          seg.IJK = TPosition{};
        }
      }
      seg.Target.X = meet->X;
      seg.Target.Y = meet->Y;
      seg.Delta = PosSub(seg.Target, seg.Start);
      corner.Kind = TCornerKind::Trimmed;
      return corner;
    }
    corner.Kind = TCornerKind::ToolTooLarge;
    corner.Link = StraightLink(seg, nseg);
    return corner;
  }

  corner.Link = StraightLink(seg, nseg);
  corner.Kind = TCornerKind::Line;
  if (outside) {
    // Around the programmed corner, clockwise for a tool on the left.
    corner.Link.IJK = PosSub(block.Target, corner.Link.Start);
    corner.Link.Motion = left ? 2 : 3;
    corner.Kind = TCornerKind::Arc;
  }
  return corner;
}

bool ArcTooTightForTool(const TGCommand& block) {
  if (!Compensated(block.Comp) || !HasXYWord(block)) return false;
  if (block.Motion != 2 && block.Motion != 3) return false;
  if (block.T < 0 || block.T >= kToolCount) return false;
  const double toolR = CoreProfile == cpCamEditor ? block.T / 200.0 : ToolRadius[static_cast<size_t>(block.T)];
  const double arcR = std::hypot(block.IJK.X, block.IJK.Y);
  const bool inner = (block.Comp == kCompLeft) == (block.Motion == 3);
  return inner && toolR > 0.0 && toolR >= arcR;
}

TToolFitCheck::TToolFitCheck(const TPosition& startMm) : pathEnd_(startMm) {}

int32_t TToolFitCheck::Add(const TGCommand& block) {
  if (!HasAxisWord(block) || !HasXYWord(block)) return -1;
  int32_t bad = -1;
  if (havePrev_ && Compensated(prevSeg_.Comp)) {
    TCorner corner = JoinCorner(prevBlock_, prevSeg_, block);
    pathEnd_ = prevSeg_.Target;
    if (corner.Kind == TCornerKind::ToolTooLarge) bad = block.LineNo;
    if (corner.Kind != TCornerKind::None && corner.Kind != TCornerKind::Trimmed &&
        PosLength(corner.Link.Delta) > kMinLinkMm) {
      pathEnd_ = corner.Link.Target;
    }
  } else if (havePrev_) {
    pathEnd_ = prevSeg_.Target;
  }
  if (bad < 0 && ArcTooTightForTool(block)) bad = block.LineNo;
  prevBlock_ = block;
  prevSeg_ = PlaceOffsetSegment(block, pathEnd_);
  havePrev_ = true;
  return bad;
}

}  // namespace cnc
