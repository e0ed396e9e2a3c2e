// The tool-centre path of a compensated program (G41 left, G42 right), block
// by block, as the run moves it: each programmed block is offset by the tool
// radius and continues from where the tool centre is, and the corner to the
// next programmed XY block is closed in one of three ways:
//
//   outside corner (the tool on the outer side of the turn, or a reversal):
//     an arc of the tool radius around the programmed corner;
//   inside corner: the two offset paths cross before the corner, so the
//     first one ends at the crossing and the next one starts there (line
//     with line, line with arc, arc with arc); going on to the corner and
//     back would cut into both walls by up to the tool radius;
//   no turn (tangent blocks): a straight link, as short as the rounding.
//
// Where the offset paths of an inside corner do not cross within both
// blocks, the tool is too large for that corner (a wall shorter than the
// radius, an inside arc tighter than the tool): no path avoids cutting the
// wall, and the program is refused when it is loaded.
//
// Positions in machine mm; only X and Y are offset, depths stay as written.
// Contract: reads ToolRadius and CoreProfile (through
// OffsetSegment); GUI thread only.
#pragma once

#include <cstdint>

#include "cncglobals.h"

namespace cnc {

// A straight link shorter than this (mm) is not moved; the tool stays where
// it is and the next block starts there.
inline constexpr double kMinLinkMm = 0.01;

// The offset of a programmed block continuing from the tool centre pathEnd:
// OffsetSegment, then Start := pathEnd and Delta := Target - Start. An arc
// keeps its centre, so IJK is measured again from the new start.
TGCommand PlaceOffsetSegment(const TGCommand& block, const TPosition& pathEnd);

enum class TCornerKind {
  None,          // the next block is not compensated or is a rapid: no link
  Line,          // a straight G1 link (tangent blocks, a change of side)
  Arc,           // outside corner: an arc around the programmed corner
  Trimmed,       // inside corner: seg now ends where the next offset path starts
  ToolTooLarge,  // inside corner whose offset paths do not meet: straight link
};

struct TCorner {
  TCornerKind Kind = TCornerKind::None;
  // Line, Arc, ToolTooLarge: the link from seg's target to the next block's
  // offset start, a copy of seg with its start, target, IJK and motion set.
  TGCommand Link;
};

// The corner after a compensated block. block and next are programmed
// blocks with their angles (SegmentAngles); seg is block's placed offset
// segment (PlaceOffsetSegment) with Comp 41 or 42. On Trimmed, seg's target
// X and Y (and Delta) are moved to the crossing; seg is not touched otherwise.
TCorner JoinCorner(const TGCommand& block, TGCommand& seg, const TGCommand& next);

// A compensated arc whose tool runs on its inner side with a radius at least
// the arc's own: the offset arc would turn inside out.
bool ArcTooTightForTool(const TGCommand& block);

// The check of a whole program for corners and arcs too small for its tool,
// fed one interpreted block at a time (Delta and angles filled, LineNo set),
// the way the run will walk them; keeps two blocks, whatever the program's
// length.
class TToolFitCheck {
 public:
  explicit TToolFitCheck(const TPosition& startMm = {});
  // The LineNo of a block the tool cannot follow (the block that starts
  // after an inside corner too small for the tool, or an arc too tight for
  // it), or -1.
  int32_t Add(const TGCommand& block);

 private:
  bool havePrev_ = false;
  TGCommand prevBlock_;
  TGCommand prevSeg_;
  TPosition pathEnd_;
};

}  // namespace cnc
