/*
 * Writes the CAM document's contour into doc.Program as depth passes, writes drill peck cycles,
 * and opens each new shape block with a header, a compensation code and a start move. The routines
 * share the document's state: LastFeed suppresses repeated F lines, CamStart, CamTarget and
 * CamRelative track the tool, ShapeCount numbers the block headers, and Contour and Element hold
 * lines not yet written. Each writer runs CheckPasses before it touches the program, so a refusal
 * leaves the program unchanged.
 */
#include "passes.h"

#include "camtexts.h"
#include "element.h"
#include "numtext.h"
#include "program.h"
#include "shapes.h"

#include <cmath>

namespace cam {

// `word` is a C string; adding Num's std::string to it builds the line.
std::string ZLine(const char* word, double z) { return word + Num(z); }
std::string FeedLine(int32_t f) { return "F" + numtext::FormatInt(f); }

namespace {

void EmitFeedTo(TCamDoc& doc, std::vector<std::string>& out, int32_t f) {
  // Once LastFeed is reset to 0, the next call always writes its F line.
  if (f == doc.LastFeed) return;
  out.push_back(FeedLine(f));
  doc.LastFeed = f;
}

// A rapid in X and Y only; the Z word is left out.
std::string StartMove(const cnc::TPosition& p) { return "G0 X" + Num(p.X) + " Y" + Num(p.Y); }

// The lines that open the next shape block.
void OpenShapeBlock(TCamDoc& doc, int32_t comp, const cnc::TPosition& start) {
  // Incremented before the header is written, so the first block is numbered 1.
  ++doc.ShapeCount;
  doc.Program.push_back(ShapeHeader(doc.ShapeCount));
  doc.Program.push_back("G" + numtext::FormatInt(comp));
  doc.Program.push_back(StartMove(start));
}

// The lift goes before the open block's header, so that the block's start
// move, a rapid in X and Y, runs only once the tool is up.
void InsertBeforeOpenBlock(TCamDoc& doc, const std::vector<std::string>& lines) {
  // A negative index means there is no block marker, and the lines are appended at the end
  // instead.
  const int32_t h = FindLastLine(doc.Program, texts::kShapeMarker);
  const auto at = h < 0 ? doc.Program.end() : doc.Program.begin() + h;
  doc.Program.insert(at, lines.begin(), lines.end());
}

}  // namespace

// With s=0, p=0.8, d=-2: the loop gives -0.8 and -1.6 and stops at -2.4; since -2.8 < -2.4, d is
// added. With s=0, p=1, d=-3 the loop ends on -3 itself, then z = -4 and d - p = -4 is not less,
// so nothing more is added. Callers run CheckPasses first, which rejects a non-positive p.
std::vector<double> PassDepths(double s, double p, double d) {
  std::vector<double> depths;
  double z = s - p;
  while (z >= d) {
    depths.push_back(z);
    z -= p;
  }
  if (d - p < z) depths.push_back(d);
  return depths;
}

std::optional<std::string> CheckPasses(const TCamParams& params) {
  // Written as a negation so that NaN is refused too.
  if (!(params.DepthPerPass > 0.0)) return std::string(texts::kMsgDepthPerPass);
  if (!(params.CutDepth < params.StartHeight)) return std::string(texts::kMsgDepthNotBelowStart);
  // The loop makes at most (s - d) / p passes, the rule one more.
  const double passes = std::floor((params.StartHeight - params.CutDepth) / params.DepthPerPass) + 1.0;
  if (passes > static_cast<double>(kMaxPasses)) {
    std::string message = texts::kMsgTooManyPasses;
    // Substitutes the pass count for the message's first "%1".
    message.replace(message.find("%1"), 2, numtext::FormatPlain(passes));
    return message;
  }
  return std::nullopt;
}

void EmitFeed(TCamDoc& doc, int32_t f) { EmitFeedTo(doc, doc.Program, f); }

void EmitRetract(TCamDoc& doc, std::vector<std::string>& out) {
  const TCamParams& p = doc.Params;
  // The slow lift, at the vertical feed, is written only from below SlowLift, and the rapid only
  // from below RapidLift; from higher up neither is written.
  if (doc.CamStart.Z < p.SlowLift) {
    EmitFeedTo(doc, out, p.VerticalFeed);
    out.push_back(ZLine("G1 Z", p.SlowLift));
  }
  if (doc.CamStart.Z < p.RapidLift) out.push_back(ZLine("G0 Z", p.RapidLift));
  doc.CamStart.Z = p.RapidLift;
  doc.CamTarget.Z = p.RapidLift;
  doc.CamRelative.Z = 0.0;
}

TEdit ContourToProgram(TCamDoc& doc) {
  if (doc.Contour.empty()) return {};
  const TCamParams& p = doc.Params;
  // Checked before the return lines are added, so a refusal leaves both Contour and Program as
  // they were.
  if (auto refused = CheckPasses(p)) return {refused, {}};
  const TDerived now = DerivedState(doc);
  if (now.ContourOpen) {
    // Every pass of an open contour ends up and back at its start.
    doc.Contour.push_back(FeedLine(p.VerticalFeed));
    doc.Contour.push_back(ZLine("G1 Z", p.SlowLift));
    doc.Contour.push_back(ZLine("G0 Z", p.RapidLift));
    doc.Contour.push_back(StartMove(now.ContourFirst));
  }
  auto& out = doc.Program;
  out.push_back(ZLine("G0 Z", p.SlowLift));
  // Each block states its own feeds, so it cuts right wherever the shape
  // list moves it.
  doc.LastFeed = 0;
  const std::vector<double> depths = PassDepths(p.StartHeight, p.DepthPerPass, p.CutDepth);
  out.reserve(out.size() + depths.size() * (doc.Contour.size() + 3) + 8);
  // Each pass plunges at the vertical feed, then repeats the whole contour at the horizontal feed;
  // an F line appears only when the feed changes.
  for (double z : depths) {
    EmitFeed(doc, p.VerticalFeed);
    out.push_back(ZLine("G1 Z", z));
    EmitFeed(doc, p.HorizontalFeed);
    out.insert(out.end(), doc.Contour.begin(), doc.Contour.end());
  }
  // The next block starts where the contour ends.
  doc.CamStart = now.CamStart;
  // Setting Z to the last pass depth makes EmitRetract write both lifts.
  doc.CamStart.Z = p.CutDepth;
  EmitRetract(doc, out);
  // The retract may have left the vertical feed active; the new block resumes at the horizontal
  // feed.
  EmitFeed(doc, p.HorizontalFeed);
  OpenShapeBlock(doc, doc.CompMode, doc.CamStart);
  doc.Contour.clear();
  return {std::nullopt, Touch(doc, kLinesAppended | kContourChanged)};
}

TChanges ElementToContour(TCamDoc& doc) {
  const int32_t kind = doc.ElementKind;
  uint32_t what = doc.Element.empty() ? kNoChange : kElementChanged;
  // Kinds 1 to 6 (lines, arcs and figures) go into the contour, while a rapid or a drill point is
  // only cleared.
  if (kind >= kLine && kind <= kCircle && !doc.Element.empty()) {
    auto first = doc.Element.begin();
    if (kind == kRoundedRectangle || kind == kCircle) {
      SetShapeStartMove(doc, *first);
      // The open block's start move has been rewritten in the program, not just in the contour.
      what |= kProgramReset;
      ++first;
    }
    doc.Contour.insert(doc.Contour.end(), first, doc.Element.end());
    what |= kContourChanged;
  }
  doc.Element.clear();
  // Lines and arcs keep their kind for the next element; a figure or a drill point falls back to a
  // rapid.
  if (kind > kArcCcw) doc.ElementKind = kRapid;
  return Touch(doc, what);
}

TEdit ElementToProgram(TCamDoc& doc, const TParamTexts& texts) {
  uint32_t what = doc.Element.empty() ? kNoChange : kElementChanged;
  if (doc.ElementKind == kDrillPoint || doc.ElementKind == kRapid) {
    // The lift is judged from where the program ends now.
    doc.CamStart = DerivedState(doc).CamStart;
  }
  if (doc.ElementKind == kDrillPoint) {
    // Checks the parameters as they are typed, before anything is changed.
    if (auto refused = CheckPasses(ReadCamParams(texts))) return {refused, {}};
    // A drill block always runs without compensation, both in its written code and in the
    // document's mode.
    SetLastShapeCompensation(doc, 40);
    doc.CompMode = 40;
    std::vector<std::string> lift;
    EmitRetract(doc, lift);
    InsertBeforeOpenBlock(doc, lift);
    // The open block's start move now goes to the hole; EmitDrillCycle then writes the pecks after
    // it and opens the next block at the same point.
    SetShapeStartMove(doc, StartMove(doc.CamTarget));
    EmitDrillCycle(doc, texts);
    what |= kProgramReset;
  } else if (doc.ElementKind == kRapid) {
    std::vector<std::string> lift;
    EmitRetract(doc, lift);
    InsertBeforeOpenBlock(doc, lift);
    SetShapeStartMove(doc, StartMove(doc.CamTarget));
    // After the rapid, the next element starts at its target with no relative offset.
    doc.CamStart = doc.CamTarget;
    doc.CamRelative = cnc::TPosition{};
    what |= kProgramReset;
  }
  doc.Element.clear();
  return {std::nullopt, Touch(doc, what)};
}

TEdit EmitDrillCycle(TCamDoc& doc, const TParamTexts& texts) {
  doc.Params = ReadCamParams(texts);
  const TCamParams& p = doc.Params;
  if (auto refused = CheckPasses(p)) return {refused, {}};
  auto& out = doc.Program;
  out.push_back(ProgramComment(texts::kDrill));
  doc.LastFeed = 0;  // the block's own feed, wherever it is moved
  EmitFeed(doc, p.VerticalFeed);
  // Each peck plunges to a pass depth and returns to SlowLift; after the last one the tool rises
  // to RapidLift.
  out.push_back(ZLine("G0 Z", p.SlowLift));
  for (double z : PassDepths(p.StartHeight, p.DepthPerPass, p.CutDepth)) {
    out.push_back(ZLine("G1 Z", z));
    out.push_back(ZLine("G1 Z", p.SlowLift));
  }
  out.push_back(ZLine("G0 Z", p.RapidLift));
  OpenShapeBlock(doc, 40, doc.CamTarget);
  return {std::nullopt, Touch(doc, kLinesAppended)};
}

TChanges CloseContour(TCamDoc& doc) {
  const TDerived& now = DerivedState(doc);
  if (!now.ContourOpen) return {};
  // The closing line goes back to the contour's first point in X and Y.
  doc.Contour.push_back("G1 X" + Num(now.ContourFirst.X) + " Y" + Num(now.ContourFirst.Y));
  return Touch(doc, kContourChanged);
}

TChanges SetCompensation(TCamDoc& doc, int32_t code) {
  uint32_t what = kNoChange;
  // The last shape's code is rewritten only when the mode actually changes; CompMode is stored
  // either way.
  if (doc.CompMode != code) {
    SetLastShapeCompensation(doc, code);
    what = kProgramReset;
  }
  doc.CompMode = code;
  return Touch(doc, what);
}

}  // namespace cam
