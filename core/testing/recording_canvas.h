// A Canvas that remembers what was drawn on it, for tests of the drawing
// routines: every call becomes one operation with the pen or brush colour
// in force at that moment.
#pragma once

#include "canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cnc::testing {

enum class OpKind { Move, Line, Arc, Circle, Fill };

struct CanvasOp {
  OpKind Kind = OpKind::Move;
  TColor Color = 0;       // pen colour (brush colour for Fill)
  TPositionI From;        // Line: pen position before the call
  TPositionI To;          // Move/Line: the point; Circle: the centre (Z = radius)
  TRect Box;              // Arc: the bounding box; Fill: the rectangle
  TPositionI ArcStart;    // Arc: the start direction point
  TPositionI ArcEnd;      // Arc: the end direction point
};

std::string ToString(const CanvasOp& op);

class RecordingCanvas final : public Canvas {
 public:
  void SetPenColor(TColor color) override { pen_ = color; }
  void SetBrushColor(TColor color) override { brush_ = color; }
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void Arc(const TRect& box, int32_t startX, int32_t startY, int32_t endX, int32_t endY) override;
  void Circle(int32_t cx, int32_t cy, int32_t r) override;
  void FillRect(const TRect& rect) override;

  const std::vector<CanvasOp>& Ops() const { return ops_; }
  // The operations that put pixels down (everything but Move).
  std::vector<CanvasOp> Drawn() const;
  // One line per drawing operation, for readable test failures.
  std::string Describe() const;
  TPositionI PenPos() const { return pen_pos_; }
  void Clear() { ops_.clear(); }

 private:
  std::vector<CanvasOp> ops_;
  TColor pen_ = 0;
  TColor brush_ = 0;
  TPositionI pen_pos_;
};

}  // namespace cnc::testing
