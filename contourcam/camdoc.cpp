#include "camdoc.h"

#include "garray.h"
#include "preview.h"

namespace cam {

bool ContourIsOpen(const TCamDoc& doc) {
  return doc.ContourFirst.X != doc.ContourLast.X || doc.ContourFirst.Y != doc.ContourLast.Y;
}

namespace {

// One more line through the interpreter and onto the canvas; the next line
// starts where this one ended.
void DrawLine(const std::string& line, cnc::Canvas& canvas, cnc::TColor color) {
  cnc::ParseAndDrawLine(line, canvas, color);
  cnc::CurrentCmd.Start = cnc::CurrentCmd.Target;
}

}  // namespace

// The interpreter starts from a fresh state each time, so the derived values
// depend on the three texts alone, not on what an earlier redraw left in
// the interpreter (its compensation mode, tool, modal motion or arc centre).
void RedrawDocument(TCamDoc& doc, cnc::Canvas& canvas) {
  cnc::CurrentCmd = cnc::TGCommand{};
  cnc::CmdArray.assign(doc.Program.size() + 200, cnc::TGCommand{});
  cnc::DepthFloor = doc.Params.CutDepth;
  cnc::CamStartHeight = doc.Params.StartHeight;
  for (size_t i = 0; i < doc.Program.size(); ++i) {
    DrawLine(doc.Program[i], canvas, 0);
    cnc::CmdArray[i] = cnc::CurrentCmd;
  }
  doc.ContourFirst = cnc::CurrentCmd.Target;
  for (const std::string& line : doc.Contour) {
    if (!line.empty()) DrawLine(line, canvas, kContourColor);
  }
  doc.ContourLast = cnc::CurrentCmd.Target;
  doc.CamStart = cnc::CurrentCmd.Start;
  for (const std::string& line : doc.Element) {
    if (!line.empty()) DrawLine(line, canvas, kElementColor);
  }
  doc.CompMode = cnc::CurrentCmd.Comp;
  doc.RedrawPending = false;
}

void RedrawDocument(TCamDoc& doc) {
  TNullCanvas none;
  RedrawDocument(doc, none);
}

}  // namespace cam
