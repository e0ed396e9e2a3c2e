/*
 * Records each Canvas call as one CanvasOp, carrying the pen colour (or the brush colour for
 * fills) in force at the call, and renders operations as text for test messages. MoveTo and LineTo
 * are the only calls that move the remembered pen position; Arc and Circle leave it. Drawn drops
 * the Move operations, and Describe prints what Drawn keeps, one line each.
 */
#include "recording_canvas.h"

#include <initializer_list>

namespace cnc::testing {

namespace {
// Built by appending: GCC 12 warns falsely on chains of string operator+.
std::string Hex(TColor c) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(8, '0');
  s[1] = 'x';
  // The low 24 bits give six digits, lowest nibble in the last place after "0x": 0xFF8000 prints
  // as "0xFF8000", and any higher bits are dropped.
  for (int i = 0; i < 6; ++i) s[static_cast<size_t>(7 - i)] = kDigits[(c >> (4 * i)) & 0xF];
  return s;
}
std::string Pt(int32_t x, int32_t y) {
  std::string s;
  s.append("(").append(std::to_string(x)).append(",").append(std::to_string(y)).append(")");
  return s;
}
std::string Pt(const TPositionI& p) { return Pt(p.X, p.Y); }
std::string Join(std::initializer_list<std::string> parts) {
  std::string s;
  for (const auto& part : parts) s.append(part);
  return s;
}
}  // namespace

std::string ToString(const CanvasOp& op) {
  switch (op.Kind) {
    case OpKind::Move:
      return Join({"move ", Pt(op.To)});
    case OpKind::Line:
      return Join({"line ", Hex(op.Color), " ", Pt(op.From), "-", Pt(op.To)});
    case OpKind::Arc:
      return Join({"arc ", Hex(op.Color), " box ", Pt(op.Box.Left, op.Box.Top), "-",
                   Pt(op.Box.Right, op.Box.Bottom), " from ", Pt(op.ArcStart), " to ",
                   Pt(op.ArcEnd)});
    case OpKind::Circle:
      // The radius travels in To.Z, as Circle stores it: a circle at (5,6) of radius 3 prints
      // "(5,6) r3" after its colour.
      return Join({"circle ", Hex(op.Color), " ", Pt(op.To), " r", std::to_string(op.To.Z)});
    case OpKind::Fill:
      return Join({"fill ", Hex(op.Color), " ", Pt(op.Box.Left, op.Box.Top), "-",
                   Pt(op.Box.Right, op.Box.Bottom)});
  }
  // Reached only for a Kind outside the five enumerators.
  return "?";
}

void RecordingCanvas::MoveTo(int32_t x, int32_t y) {
  CanvasOp op;
  op.Kind = OpKind::Move;
  op.To = {x, y, 0};
  ops_.push_back(op);
  pen_pos_ = {x, y, 0};
}

void RecordingCanvas::LineTo(int32_t x, int32_t y) {
  CanvasOp op;
  op.Kind = OpKind::Line;
  op.Color = pen_;
  // Taken before pen_pos_ moves to the end point, so a line drawn from a MoveTo starts at that
  // point.
  op.From = pen_pos_;
  op.To = {x, y, 0};
  ops_.push_back(op);
  pen_pos_ = {x, y, 0};
}

void RecordingCanvas::Arc(const TRect& box, int32_t startX, int32_t startY, int32_t endX,
                          int32_t endY) {
  CanvasOp op;
  op.Kind = OpKind::Arc;
  op.Color = pen_;
  op.Box = box;
  op.ArcStart = {startX, startY, 0};
  op.ArcEnd = {endX, endY, 0};
  ops_.push_back(op);
}

void RecordingCanvas::Circle(int32_t cx, int32_t cy, int32_t r) {
  CanvasOp op;
  op.Kind = OpKind::Circle;
  op.Color = pen_;
  op.To = {cx, cy, r};
  ops_.push_back(op);
}

void RecordingCanvas::FillRect(const TRect& rect) {
  CanvasOp op;
  op.Kind = OpKind::Fill;
  op.Color = brush_;
  op.Box = rect;
  ops_.push_back(op);
}

std::vector<CanvasOp> RecordingCanvas::Drawn() const {
  std::vector<CanvasOp> out;
  for (const auto& op : ops_) {
    if (op.Kind != OpKind::Move) out.push_back(op);
  }
  return out;
}

std::string RecordingCanvas::Describe() const {
  std::string s;
  // Every line ends in a newline, and with nothing drawn the result is empty.
  for (const auto& op : Drawn()) s.append(ToString(op)).append("\n");
  return s;
}

}  // namespace cnc::testing
