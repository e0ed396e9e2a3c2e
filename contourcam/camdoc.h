// The contour CAM editor's document: the program being written, the contour
// being built, the element being drawn, and the editor-wide state the
// writers read and write. The window shows these texts (its list box and
// memos are views of them) and calls the plain routines of program.h,
// passes.h and shapes.h on them, which tests call without a window.
//
// Contract: GUI thread only. Redraw interprets through the machine core, so
// it writes the core's CurrentCmd and CmdArray and reads CoreProfile (the
// editor selects cpCamEditor once at start).
#pragma once

#include "camparams.h"
#include "canvas.h"
#include "cncglobals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cam {

struct TCamDoc {
  std::vector<std::string> Program;  // one G-code line per entry, file order
  std::vector<std::string> Contour;  // the contour being built, absolute coordinates
  std::vector<std::string> Element;  // the element being drawn, or a shape's contour

  TCamParams Params;       // as ReadCamParams last left them
  int32_t ToolCode = 0;    // T word: diameter x 100, set with the header and tool changes
  int32_t CompMode = 0;    // 40, 41 or 42 for the next shape block; 0 until first set
  int32_t LastFeed = 0;    // the last F written by EmitFeed
  int32_t ShapeCount = 0;  // number of the last shape header written, or of shapes listed
  std::vector<int32_t> ShapeHeaderLines;  // row k of the shape list: its header's line

  // The element being drawn.
  int32_t ElementKind = 0;
  cnc::TPosition CamStart, CamTarget, CamRelative, CamIJK;

  // Derived by each redraw from the three texts.
  cnc::TPosition ContourFirst;  // end of the program = start of the contour
  cnc::TPosition ContourLast;   // end of the contour
  bool RedrawPending = false;
};

// The contour is open when its end differs from its start in X or Y.
bool ContourIsOpen(const TCamDoc& doc);

// A canvas that draws nothing: for redraws whose only purpose is the
// derived state.
class TNullCanvas : public cnc::Canvas {
 public:
  void SetPenColor(cnc::TColor) override {}
  void SetBrushColor(cnc::TColor) override {}
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t, int32_t) override {}
  void Arc(const cnc::TRect&, int32_t, int32_t, int32_t, int32_t) override {}
  void Circle(int32_t, int32_t, int32_t) override {}
  void FillRect(const cnc::TRect&) override {}
};

// Colours of the view: the contour in yellow, the element in lime; the
// program in its depth colour (0).
inline constexpr cnc::TColor kContourColor = 0x00FFFF;
inline constexpr cnc::TColor kElementColor = 0x00FF00;

// Interprets the program, then the contour, then the element, from a fresh
// interpreter state at (0, 0, 0), drawing each line on `canvas`, and derives
// ContourFirst, ContourLast, CamStart and CompMode (the last G40/G41/G42
// met). Fills CmdArray with the program's blocks (+200 spare entries) and
// sets the core's DepthFloor and CamStartHeight from the parameters. Clears
// RedrawPending. The caller has cleared the canvas.
void RedrawDocument(TCamDoc& doc, cnc::Canvas& canvas);
// The same without drawing.
void RedrawDocument(TCamDoc& doc);

}  // namespace cam
