#include "shapes.h"

#include "camtexts.h"
#include "element.h"
#include "gcode.h"
#include "numtext.h"
#include "passes.h"
#include "program.h"

#include <algorithm>
#include <string_view>

namespace cam {
namespace {

bool Contains(const std::string& line, const char* text) {
  return line.find(text) != std::string::npos;
}

int32_t Rows(const TCamDoc& doc) { return static_cast<int32_t>(doc.ShapeHeaderLines.size()); }

// Row k's block as [first, last] line indexes.
std::pair<int32_t, int32_t> BlockOf(const TCamDoc& doc, int32_t k) {
  const int32_t first = doc.ShapeHeaderLines[static_cast<size_t>(k)];
  const int32_t last = k == 0 ? static_cast<int32_t>(doc.Program.size()) - 1
                              : doc.ShapeHeaderLines[static_cast<size_t>(k - 1)] - 1;
  return {first, last};
}

// Swaps the blocks of rows `earlier` and `earlier - 1`, which follow each
// other in the program, and lists the shapes again.
void SwapWithNext(TCamDoc& doc, int32_t earlier) {
  const auto [a0, a1] = BlockOf(doc, earlier);
  const auto [b0, b1] = BlockOf(doc, earlier - 1);
  (void)a1;
  auto begin = doc.Program.begin();
  std::rotate(begin + a0, begin + b0, begin + b1 + 1);
  RebuildShapeList(doc);
}

// The compensation line at the block opened by header line h and ending at
// `last`: replaced when it is one, inserted after the header otherwise.
void SetCompensationAt(TCamDoc& doc, int32_t h, int32_t last, int32_t code) {
  const std::string line = "G" + numtext::FormatInt(code);
  if (h < last && Contains(doc.Program[static_cast<size_t>(h + 1)], "G4")) {
    doc.Program[static_cast<size_t>(h + 1)] = line;
  } else {
    doc.Program.insert(doc.Program.begin() + h + 1, line);
  }
}


// The return lines of an open contour's passes, when the extract is one:
// its last point differs from its start move's point.
std::vector<std::string> OpenReturnLines(const TLines& extract, const TCamParams& p) {
  cnc::TInterpreter interp;
  interp.NextLine(extract[1]);
  const cnc::TPosition start = interp.Record().Target;
  for (size_t i = 2; i < extract.size(); ++i) interp.NextLine(extract[i]);
  const cnc::TPosition end = interp.Record().Target;
  if (start.X == end.X && start.Y == end.Y) return {};
  return {FeedLine(p.VerticalFeed), ZLine("G1 Z", p.SlowLift), ZLine("G0 Z", p.RapidLift),
          "G0 X" + Num(start.X) + " Y" + Num(start.Y)};
}

}  // namespace

int32_t FindShapeHeader(const TLines& program, int32_t i) {
  if (i > static_cast<int32_t>(program.size())) i = static_cast<int32_t>(program.size());
  for (int32_t j = i - 1; j >= 0; --j) {
    if (Contains(program[static_cast<size_t>(j)], texts::kShapeMarker)) return j;
  }
  return -1;
}

int32_t FindLastLine(const TLines& program, const std::string& text) {
  for (int32_t j = static_cast<int32_t>(program.size()) - 1; j >= 0; --j) {
    if (program[static_cast<size_t>(j)].find(text) != std::string::npos) return j;
  }
  return -1;
}

int32_t FindLineForward(const TLines& program, const std::string& text, int32_t i) {
  for (int32_t j = std::max(i, 0); j < static_cast<int32_t>(program.size()); ++j) {
    if (program[static_cast<size_t>(j)].find(text) != std::string::npos) return j;
  }
  return -1;
}

int32_t LastShapeNumber(const TLines& program) {
  const std::string_view prefix = texts::kShapePrefix;
  int32_t last = 0;
  for (const std::string& line : program) {
    if (!line.starts_with(prefix)) continue;
    const size_t end = line.find(')', prefix.size());
    if (end == std::string::npos) continue;
    const auto n = numtext::ParseInt32(std::string_view(line).substr(prefix.size(), end - prefix.size()));
    if (n && *n > last) last = *n;
  }
  return last;
}

// The first search starts below the last line, so a header on the very
// last line is not listed.
std::vector<std::string> RebuildShapeList(TCamDoc& doc) {
  std::vector<std::string> rows;
  doc.ShapeHeaderLines.clear();
  int32_t i = static_cast<int32_t>(doc.Program.size()) - 1;
  while ((i = FindShapeHeader(doc.Program, i)) >= 0) {
    rows.push_back(numtext::FormatInt(i) + " " + doc.Program[static_cast<size_t>(i)]);
    doc.ShapeHeaderLines.push_back(i);
  }
  doc.ShapeCount = Rows(doc);
  return rows;
}

TLines ShapeLines(const TCamDoc& doc, int32_t k) {
  if (k < 0 || k >= Rows(doc)) return {};
  const auto [first, last] = BlockOf(doc, k);
  return TLines(doc.Program.begin() + first, doc.Program.begin() + last + 1);
}

TChanges DeleteShape(TCamDoc& doc, int32_t k) {
  if (k <= 0 || k >= Rows(doc)) return {};
  const auto [first, last] = BlockOf(doc, k);
  doc.Program.erase(doc.Program.begin() + first, doc.Program.begin() + last + 1);
  return Touch(doc, kProgramReset | kShapesChanged);
}

TChanges MoveShapeLater(TCamDoc& doc, int32_t k) {
  if (k <= 1 || k >= Rows(doc)) return {};
  SwapWithNext(doc, k);
  return Touch(doc, kProgramReset | kShapesChanged);
}

TChanges MoveShapeEarlier(TCamDoc& doc, int32_t k) {
  if (k <= 0 || k >= Rows(doc) - 1) return {};
  SwapWithNext(doc, k + 1);
  return Touch(doc, kProgramReset | kShapesChanged);
}

// A program without a shape header is left as it is: its line 0 and 1 are
// no compensation line or start move.
void SetLastShapeCompensation(TCamDoc& doc, int32_t code) {
  const int32_t h = FindLastLine(doc.Program, texts::kShapeMarker);
  if (h < 0) return;
  SetCompensationAt(doc, h, static_cast<int32_t>(doc.Program.size()) - 1, code);
}

TChanges SetShapeCompensation(TCamDoc& doc, int32_t k, int32_t code) {
  if (k < 0 || k >= Rows(doc)) return {};
  const auto [first, last] = BlockOf(doc, k);
  SetCompensationAt(doc, first, last, code);
  return Touch(doc, kProgramReset | kShapesChanged);
}

void SetShapeStartMove(TCamDoc& doc, const std::string& line) {
  const int32_t h = FindLastLine(doc.Program, texts::kShapeMarker);
  if (h >= 0 && static_cast<size_t>(h) + 2 < doc.Program.size()) {
    doc.Program[static_cast<size_t>(h) + 2] = line;
  } else {
    doc.Program.push_back(line);
  }
}

TLines ExtractShapeContour(const TCamDoc& doc, int32_t k) {
  TLines out;
  if (k <= 0 || k >= Rows(doc)) return out;
  const int32_t h = doc.ShapeHeaderLines[static_cast<size_t>(k)];
  const int32_t a = FindLineForward(doc.Program, "G4", h);
  if (a < 0) return out;
  out.push_back(doc.Program[static_cast<size_t>(a)]);
  const int32_t b = FindLineForward(doc.Program, "G0", a);
  if (b < 0) return out;
  out.push_back(doc.Program[static_cast<size_t>(b)]);
  const int32_t c = FindLineForward(doc.Program, "G1 Z", b);
  if (c < 0) return out;
  const int32_t e = FindLineForward(doc.Program, "G1 Z", c + 1);
  if (e < 0) return out;
  for (int32_t i = c + 1; i < e; ++i) {
    const std::string& line = doc.Program[static_cast<size_t>(i)];
    if (line.empty() || line.front() != 'F') out.push_back(line);
  }
  return out;
}

bool IsEditorProgram(const TCamDoc& doc) {
  return !doc.Program.empty() && Contains(doc.Program.front(), texts::kEditorMarker);
}

// The re-cut writes every feed line: the block stands between others, where
// no feed carried from before says anything. An open contour (its extract
// ends away from its start move) gets its return lines on every pass again.
TEdit RecutShape(TCamDoc& doc, int32_t k, const TLines& extract) {
  // Row 0 is the open block, which the re-cut would not replace but add to.
  if (extract.size() < 2 || k <= 0 || k >= Rows(doc)) return {};
  const int32_t h = doc.ShapeHeaderLines[static_cast<size_t>(k)];
  if (static_cast<size_t>(h) + 3 >= doc.Program.size()) return {};
  if (Contains(doc.Program[static_cast<size_t>(h) + 3], "M5")) return {};
  const TCamParams& p = doc.Params;
  if (auto refused = CheckPasses(p)) return {refused, {}};
  TLines block = {doc.Program[static_cast<size_t>(h)], extract[0], extract[1]};
  const std::vector<double> depths = PassDepths(p.StartHeight, p.DepthPerPass, p.CutDepth);
  if (extract.size() < 3) {
    block.push_back(ProgramComment(texts::kDrill));
    block.push_back(ZLine("G0 Z", p.SlowLift));
    block.push_back(FeedLine(p.VerticalFeed));
    for (double z : depths) {
      block.push_back(ZLine("G1 Z", z));
      block.push_back(ZLine("G1 Z", p.SlowLift));
    }
    block.push_back(ZLine("G0 Z", p.RapidLift));
    block.push_back(FeedLine(p.HorizontalFeed));
  } else {
    const std::vector<std::string> back = OpenReturnLines(extract, p);
    block.push_back(ZLine("G0 Z", p.SlowLift));
    for (double z : depths) {
      block.push_back(FeedLine(p.VerticalFeed));
      block.push_back(ZLine("G1 Z", z));
      block.push_back(FeedLine(p.HorizontalFeed));
      block.insert(block.end(), extract.begin() + 2, extract.end());
      block.insert(block.end(), back.begin(), back.end());
    }
    block.push_back(FeedLine(p.VerticalFeed));
    block.push_back(ZLine("G1 Z", p.SlowLift));
    block.push_back(ZLine("G0 Z", p.RapidLift));
    block.push_back(FeedLine(p.HorizontalFeed));
  }
  DeleteShape(doc, k);
  doc.Program.insert(doc.Program.begin() + h, block.begin(), block.end());
  RebuildShapeList(doc);
  return {std::nullopt, Touch(doc, kProgramReset | kShapesChanged)};
}

}  // namespace cam
