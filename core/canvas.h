// The drawing surface the core draws its previews on. The core never sees a
// window or an image: each host implements this small interface on whatever
// it draws to (a QImage, a recording for tests).
//
// Coordinates are screen pixels: x grows to the right, y downwards. Colours
// are 24-bit values written 0xBBGGRR (blue in the high byte), so 0x0000FF is
// red and 0x00FFFF yellow.
#pragma once

#include "cncglobals.h"

#include <cstdint>

namespace cnc {

using TColor = uint32_t;

inline constexpr TColor kColorBlack = 0x000000;
inline constexpr TColor kColorWhite = 0xFFFFFF;
inline constexpr TColor kColorBlue = 0xFF0000;
inline constexpr TColor kColorYellow = 0x00FFFF;
inline constexpr TColor kColorGreen = 0x008000;
inline constexpr TColor kColorPurple = 0x800080;

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Colour of every line, arc and circle that follows.
  virtual void SetPenColor(TColor color) = 0;
  // Colour of every fill that follows.
  virtual void SetBrushColor(TColor color) = 0;

  // Moves the pen without drawing.
  virtual void MoveTo(int32_t x, int32_t y) = 0;
  // A one-pixel line from the pen position to (x, y); the pen ends there.
  virtual void LineTo(int32_t x, int32_t y) = 0;

  // Part of the ellipse inscribed in box, running counter-clockwise as seen
  // on the screen from the direction of (startX, startY) to the direction of
  // (endX, endY), both taken around the box's centre. When the two
  // directions coincide nothing is drawn: a full ellipse is Circle's job, so
  // a tiny arc can never turn into a whole circle. The pen does not move.
  virtual void Arc(const TRect& box, int32_t startX, int32_t startY, int32_t endX,
                   int32_t endY) = 0;

  // The outline of the circle of radius r around (cx, cy).
  virtual void Circle(int32_t cx, int32_t cy, int32_t r) = 0;

  // Fills left..right-1, top..bottom-1 with the brush colour.
  virtual void FillRect(const TRect& rect) = 0;
};

}  // namespace cnc
