// The contour CAM editor's document: the program being written, the contour
// being built, the element being drawn, and the editor-wide state the
// writers read and write. The window shows these texts (its list box and
// memos are views of them) and calls the plain routines of program.h,
// passes.h and shapes.h on them, which tests call without a window.
//
// The document is the one source of what the window shows. Every routine
// that changes a text raises Revision (through Touch) and returns what it
// changed as TChanges; the window turns that into its refreshes. What a
// redraw derives from the texts (where the contour starts and ends, where
// the next element starts, the compensation in force) is a TDerived value
// kept with the revision it was derived at: a writer that needs it asks
// DerivedState, which interprets the texts again only when they changed
// since, so nothing is ever judged by an older drawing.
//
// Contract: GUI thread only. Redraw interprets with its own record, writes
// the core's CmdArray and reads CoreProfile (the editor selects cpCamEditor
// once at start). Whoever changes Program,
// Contour or Element outside these routines calls Touch.
#pragma once

#include "camparams.h"
#include "canvas.h"
#include "cncglobals.h"
#include "textfile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cam {

// What one document routine changed: the window refreshes exactly these.
enum TChange : uint32_t {
  kNoChange = 0,
  kProgramReset = 1u << 0,   // program lines anywhere may have changed
  kLinesAppended = 1u << 1,  // program lines added at its end only
  kLineChanged = 1u << 2,    // one program line, TChanges::Line, replaced
  kContourChanged = 1u << 3,
  kElementChanged = 1u << 4,
  kShapesChanged = 1u << 5,  // the shape list's rows
};
inline constexpr uint32_t kProgramChanges = kProgramReset | kLinesAppended | kLineChanged;

struct TChanges {
  uint32_t What = kNoChange;
  int32_t Line = -1;  // the line of kLineChanged
  TChanges& operator|=(const TChanges& other);
  bool Any() const { return What != kNoChange; }
  explicit operator bool() const { return Any(); }
};

// What a redraw derives from the three texts.
struct TDerived {
  cnc::TPosition ContourFirst;  // end of the program = start of the contour
  cnc::TPosition ContourLast;   // end of the contour
  cnc::TPosition CamStart;      // where the next element starts
  int32_t CompMode = 0;         // the last G40/G41/G42 met, 0 for none
  bool ContourOpen = false;     // the contour's end differs from its start in X or Y
  bool operator==(const TDerived&) const = default;
};

struct TCamDoc {
  std::vector<std::string> Program;  // one G-code line per entry, file order
  std::vector<std::string> Contour;  // the contour being built, absolute coordinates
  std::vector<std::string> Element;  // the element being drawn, or a shape's contour
  // How the program goes back into its file: the encoding and line ends it
  // was opened with, and the bytes of its lines there.
  TTextFile File;

  TCamParams Params;       // as ReadCamParams last left them
  int32_t ToolCode = 0;    // T word: diameter x 100, set with the header and tool changes
  int32_t CompMode = 0;    // 40, 41 or 42 for the next shape block; 0 until first set
  int32_t LastFeed = 0;    // the last F written by EmitFeed
  int32_t ShapeCount = 0;  // number of the last shape header written, or of shapes listed
  std::vector<int32_t> ShapeHeaderLines;  // row k of the shape list: its header's line

  // The element being drawn.
  int32_t ElementKind = 0;
  cnc::TPosition CamStart, CamTarget, CamRelative, CamIJK;

  // Raised by every change of the three texts; ProgramRevision by every
  // change of the program alone (the window's unsaved-work test).
  uint64_t Revision = 1;
  uint64_t ProgramRevision = 1;
  // The derived state and the Revision it was derived at (0: never).
  TDerived Derived;
  uint64_t DerivedRevision = 0;
};

// What a writer did: its refusal (nothing changed then) or its changes.
// True when refused.
struct TEdit {
  std::optional<std::string> Refused;
  TChanges Changed;
  explicit operator bool() const { return Refused.has_value(); }
};

// Records a change of the texts: raises the revisions it concerns.
TChanges Touch(TCamDoc& doc, uint32_t what, int32_t line = -1);

// The derived state of the texts as they are now: interpreted again (without
// drawing), and kept as a redraw keeps it, only when they changed since it
// was last derived.
const TDerived& DerivedState(TCamDoc& doc);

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
// A placed drill point: the cutter's circle in the colour of the drill's
// outline at the cursor, yellow.
inline constexpr cnc::TColor kDrillColor = 0x00FFFF;

// Interprets the program, then the contour, then the element, from a fresh
// interpreter state at (0, 0, 0), drawing each line on `canvas`, and
// returns what it derives. Fills CmdArray with the program's blocks (+200
// spare entries) and sets the core's DepthFloor and CamStartHeight from the
// parameters. The caller has cleared the canvas. A drill block's plunge
// point is marked with the cutter's circle.
TDerived RedrawDocument(const TCamDoc& doc, cnc::Canvas& canvas);
// Keeps `derived` as the state of the document's current revision, and
// sets CamStart and CompMode from it as every redraw does.
void KeepDerived(TCamDoc& doc, const TDerived& derived);
// Derives again without drawing and keeps the result.
void RedrawDocument(TCamDoc& doc);

}  // namespace cam
