#include "camdoc.h"

#include "gcode.h"

#include "camtexts.h"
#include "garray.h"
#include "preview.h"

#include <algorithm>

namespace cam {

TChanges& TChanges::operator|=(const TChanges& other) {
  if (other.What & kLineChanged) {
    // Two different lines are no longer one line's change.
    if ((What & kLineChanged) && Line != other.Line) What |= kProgramReset;
    Line = other.Line;
  }
  What |= other.What;
  return *this;
}

TChanges Touch(TCamDoc& doc, uint32_t what, int32_t line) {
  if (what & (kProgramChanges | kContourChanged | kElementChanged)) ++doc.Revision;
  if (what & kProgramChanges) ++doc.ProgramRevision;
  return TChanges{what, line};
}

namespace {

// A drill point has no extent in X and Y, so its plunges draw nothing of
// their own: the hole is shown as the cutter's circle where the first
// plunge after a drill block's comment goes down.
class TDrillMarks {
 public:
  explicit TDrillMarks(double cutterDiameterMm) : radiusMm_(cutterDiameterMm / 2) {}

  // `from`: where the line started; `block`: the line as interpreted.
  void Line(const std::string& text, const cnc::TPosition& from, const cnc::TGCommand& block,
            cnc::Canvas& canvas) {
    // The editor writes both comments at the start of their own lines, so
    // most lines are passed over on their first character.
    if (!text.empty() && text.front() == '(') {
      if (text == drillComment_) inDrill_ = true;
      if (text.rfind(texts::kShapeMarker, 0) == 0) inDrill_ = false;
    } else if (inDrill_ && block.Motion == 1 && block.Target.Z < from.Z && block.Target.X == from.X &&
               block.Target.Y == from.Y) {
      inDrill_ = false;
      const cnc::TPositionI c = cnc::WorldToScreen(block.Target);
      canvas.SetPenColor(kDrillColor);
      canvas.Circle(c.X, c.Y, std::max(1, cnc::Round(radiusMm_ * cnc::ViewScale.X)));
    }
  }

 private:
  const std::string drillComment_ = std::string("(") + texts::kDrill + ")";
  double radiusMm_;
  bool inDrill_ = false;
};

}  // namespace

// The interpreter starts from a fresh state each time, so the derived values
// depend on the three texts alone, not on what an earlier redraw left in
// the interpreter (its compensation mode, tool, modal motion or arc centre).
// The redraw owns its interpreter: a redraw run while a shape is moved or a
// copy is written reads nothing of theirs, and they nothing of it.
TDerived RedrawDocument(const TCamDoc& doc, cnc::Canvas& canvas) {
  cnc::TInterpreter interp;
  cnc::TGCommand& cmd = interp.Record();
  cnc::CmdArray.assign(doc.Program.size() + 200, cnc::TGCommand{});
  cnc::DepthFloor = doc.Params.CutDepth;
  cnc::CamStartHeight = doc.Params.StartHeight;
  TDrillMarks drills(doc.Params.CutterDiameter);
  for (size_t i = 0; i < doc.Program.size(); ++i) {
    const cnc::TPosition from = cmd.Target;  // where this line starts
    cnc::ParseAndDrawLine(cmd, doc.Program[i], canvas, 0);
    cnc::CmdArray[i] = interp.Carried();
    drills.Line(doc.Program[i], from, cmd, canvas);
  }
  TDerived d;
  d.ContourFirst = cmd.Target;
  for (const std::string& line : doc.Contour) {
    if (!line.empty()) cnc::ParseAndDrawLine(cmd, line, canvas, kContourColor);
  }
  d.ContourLast = cmd.Target;
  d.CamStart = cmd.Target;  // where the next line would start
  d.ContourOpen = d.ContourFirst.X != d.ContourLast.X || d.ContourFirst.Y != d.ContourLast.Y;
  for (const std::string& line : doc.Element) {
    if (!line.empty()) cnc::ParseAndDrawLine(cmd, line, canvas, kElementColor);
  }
  d.CompMode = cmd.Comp;
  return d;
}

void KeepDerived(TCamDoc& doc, const TDerived& derived) {
  doc.Derived = derived;
  doc.DerivedRevision = doc.Revision;
  doc.CamStart = derived.CamStart;
  doc.CompMode = derived.CompMode;
}

void RedrawDocument(TCamDoc& doc) {
  TNullCanvas none;
  KeepDerived(doc, RedrawDocument(doc, none));
}

const TDerived& DerivedState(TCamDoc& doc) {
  if (doc.DerivedRevision != doc.Revision) RedrawDocument(doc);
  return doc.Derived;
}

}  // namespace cam
