// The Joystick tab's mouse modes without a window: where a map pixel lies on
// the table, what the Z scale, the target pictures and the joystick pictures
// turn a mouse point into, the joystick's tick, and the bounded wait after a
// map click.
//
// Spaces: map pixels are the preview's (x right, y down, flipped against the
// preview panel's height); picture pixels count from the picture's centre
// (x right, y up); JoyCentre, JoyCur and JoyPrev are picture pixels, and one
// joystick pixel is one motor step. Targets and paths handed to JogMove are
// millimetres.
//
// Contract: GUI thread only. The routines read Ust, CurPos, PreviewScale,
// PanX and PanY; the joystick routines write the Joy* state below.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "cncglobals.h"
#include "ctlglobals.h"

namespace cncctl {

// A joystick picture is held (from mouse-down to mouse-up).
inline bool& JoyActive = JogMapState.JoyActive;
// Pixel the button went down at: (x, y) on the XY picture, (0, 0, y) on Z.
inline cnc::TPositionI& JoyCentre = JogMapState.JoyCentre;
// Latest mouse point, (x, -y, 0) or (0, 0, -y), so that up is positive.
inline cnc::TPositionI& JoyCur = JogMapState.JoyCur;
// The point up to which the machine has been moved; same form as JoyCur.
inline cnc::TPositionI& JoyPrev = JogMapState.JoyPrev;
// Mouse offset from the centre (x right, y up): pixels on the joystick
// pictures, motor steps on the target pictures.
inline cnc::TPositionI& JoyOffset = JogMapState.JoyOffset;

// The Z scale picture: pixels per millimetre about its vertical middle.
inline constexpr double kZScalePxPerMm = 30.0;
// Target pictures: one pixel is a tenth of a millimetre.
inline constexpr double kTargetPxPerMm = 10.0;

// After a map click the handler waits for the board to finish the move, in
// slices that keep the window alive. JogMove returns once the last packet is
// in the ring; the wait first sees the ring hand every packet to the board,
// then waits on status reads made after that, since a reading from before
// the packets arrived says idle. What is left then is the board's own
// buffer (well under a second of motion): a board still busy after the
// limit is stuck, and the handler gives up waiting rather than hold the
// window.
inline constexpr int32_t kMapWaitSliceMs = 10;
inline constexpr int32_t kMapWaitLimitMs = 1000;
// Lets the position display catch up with the finished move.
inline constexpr int32_t kMapSettleMs = 100;

// A moving board takes a packet every 8 ms: a ring that holds packets and
// has handed none over for this long belongs to a board that stopped
// answering, and the jog that waits on it is stopped.
inline constexpr int32_t kRingStallMs = 1000;

// Watches the ring's progress for a jog that waits on it, by the clock:
// the waits' own sleeps may be cut short.
class TRingProgress {
 public:
  TRingProgress();
  // True once the ring has held packets without handing one to the board
  // for kRingStallMs; to be asked more often than a packet lasts.
  bool Stalled();

 private:
  int32_t readIdx_ = 0;
  std::chrono::steady_clock::time_point since_;
};

// Millimetres rounded to 0.1 mm, halves to even.
double RoundTenthMm(double mm);

// The table point under map pixel (x, y) on a preview panel `panelHeight`
// high, X and Y rounded to 0.1 mm, Z the current Z. Where the drawing puts
// a whole millimetre on the pixel, that millimetre is read: a point drawn
// there reads its own coordinate.
cnc::TPosition MapPoint(int32_t x, int32_t y, int32_t panelHeight);

// The Z that a point y on the Z scale picture `height` high stands for: the
// current Z plus 1 mm per 30 pixels above the middle, rounded to 0.1 mm.
double ScaleZTarget(int32_t y, int32_t height);

// Target pictures: the offset of a mouse point from the picture's centre in
// motor steps, an axis's tenth of a millimetre being its StepsPerMm / 10,
// rounded to whole steps.
cnc::TPositionI TargetStepsXY(int32_t x, int32_t y, int32_t width, int32_t height);
cnc::TPositionI TargetStepsZ(int32_t y, int32_t height);
// A target offset in millimetres, each axis rounded to 0.1 mm.
cnc::TPosition TargetPath(const cnc::TPositionI& steps);

// Joystick pictures. A press starts holding (JoyActive) at the point, with
// no travel; a move while held sets JoyOffset and JoyCur; a release ends
// holding, and travel not yet made is dropped (the next press starts anew).
void JoyPressXY(int32_t x, int32_t y);
void JoyPressZ(int32_t y);
// False (and nothing changed) while no picture is held.
bool JoyMoveXY(int32_t x, int32_t y);
bool JoyMoveZ(int32_t y);
void JoyRelease();
// JoyOffset in millimetres: the path since the press.
cnc::TPosition JoyPath();

// One tick of the joystick timer: when the ring is empty, the board idle
// and the mouse has travelled since the last move, jogs by that travel
// (one pixel per motor step) and takes JoyCur as made. A tick that cannot
// move keeps the travel for the next one. Returns whether it jogged.
bool JoyTick();

// The first part of the wait after a map click: slices of kMapWaitSliceMs
// that process messages through the core's hook until the ring has handed
// the jog's last packet to the board, ended by a stop (StopFlag). False when
// the ring stalled (TRingProgress); the jog is then stopped (SendJogStop).
bool WaitJogHandedOver();

// The rest of it: slices of kMapWaitSliceMs that process messages through
// the core's hook while a status read of its own says the board is busy,
// ended by a stop (StopFlag) or after kMapWaitLimitMs; then kMapSettleMs.
// Returns the time waited for the board, in ms.
int32_t WaitAfterMapMove();

}  // namespace cncctl
