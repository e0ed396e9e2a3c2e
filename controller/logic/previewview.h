// The G-code tab's preview and the work view without a window: what the
// preview draws (the program, the table outline, the reference marks), the
// hover read-out and its limit warning, the wheel zoom that keeps the point
// under the mouse in place, and the step of the listing's animation. The
// window only wires its panels and controls to these.
//
// Contract: GUI thread only. The globals each routine reads or writes are
// named on it.
#pragma once

#include "canvas.h"
#include "cncglobals.h"
#include "ctlglobals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cncctl {

// Mouse state shared by the preview, the work view and the map.
inline cnc::TPositionI& LastMouse = JogMapState.LastMouse;
inline bool& DragFlag = JogMapState.DragFlag;
// Wheel notches not yet turned into a zoom step; refused notches stay here.
inline int32_t& WheelCount = JogMapState.WheelCount;

inline constexpr cnc::TColor kTableColor = 0xFFFF00;      // aqua
inline constexpr cnc::TColor kMarkWColor = 0x008000;      // green
inline constexpr cnc::TColor kMarkCColor = 0xFFFF00;      // aqua
inline constexpr cnc::TColor kMarkFixColor = 0x0000FF;    // red
inline constexpr cnc::TColor kDoneColor = 0x00FFFF;       // yellow
inline constexpr cnc::TColor kCrosshairColor = 0x808080;  // grey
inline constexpr cnc::TColor kWarningColor = 0xFFFF00;    // aqua

// One step of a drag with the left button to (x, y): the view follows the
// mouse (PanX, PanY), LastMouse moves on and DragFlag records the drag.
void DragPan(int32_t x, int32_t y);

// Interprets every line from a fresh interpreter at the point the program
// starts at (StartPoint while a postponed job is pending, StopLine >= 1;
// CurPos otherwise) and draws each block with an axis word: lines before StopLine yellow, the
// others in their depth colour, with its own interpreter. Then writes
// CurrentCmd (the program's end state, where the step-through goes on);
// reads StopLine, StartPoint, CurPos and what DrawSegment reads.
void DrawPreviewProgram(cnc::Canvas& canvas, const std::vector<std::string>& lines);

// The table outline: a closed rectangle from Ust.TableMin to Ust.TableMax.
void DrawTableOutline(cnc::Canvas& canvas);

// A reference mark: a 5 x 5 square around At, its text at Text.
struct TPreviewMark {
  cnc::TPositionI At;
  cnc::TPositionI TextAt;
  cnc::TColor Color = 0;
  std::string Text;
};

// W at the work zero, C at CurPos, then 1..4 for each FixPoints entry whose
// X and Y are both non-zero (mark n is FixPoints[n - 1]).
std::vector<TPreviewMark> PreviewMarks();

// The world point under the mouse on a panel `panelHeight` high, with Z
// taken from CurPos. Reads PreviewScale, PanX, PanY, CurPos.
cnc::TPosition HoverPoint(int32_t x, int32_t y, int32_t panelHeight);

// The one limit warning for a hover point ("X < MIN !" first, then Y < MIN,
// X > MAX, Y > MAX), or an empty text inside the table. Reads Ust.
std::string HoverWarning(const cnc::TPosition& p);

// One wheel notch at the mouse point (x, y), with the height measured
// against an image `imageHeight` high: counts the notch in WheelCount and,
// unless the scale is at its limit or the new view would leave 32-bit screen
// coordinates, zooms by 1.1 keeping the world point under the mouse where it
// is. A refused step leaves WheelCount counting. Returns whether the scale
// changed. Writes PreviewScale, PanX, PanY, WheelCount.
bool ZoomStep(int32_t wheelDelta, int32_t x, int32_t y, int32_t imageHeight);

// The listing line the animation shows next after `selected` (-1: none), or
// -1 when the animation ends with a listing of `count` lines.
int32_t AnimeNextLine(int32_t selected, int32_t count);

// The time cells of one step: the block's seconds, minutes since the start,
// minutes left (each rounded, followed by " s" or " min").
struct TStepTimes {
  std::string Block, Elapsed, Left;
};
TStepTimes StepTimes(double blockMin, double elapsedMin, double totalMin);

// The other precision of the position grids (3 <-> 2 decimals).
int32_t ToggledDigits(int32_t digits);

}  // namespace cncctl
