#include "program.h"

#include "camtexts.h"
#include "element.h"
#include "gcode.h"
#include "numtext.h"
#include "shapes.h"

#include <iterator>
#include <utility>

namespace cam {

std::string ProgramComment(std::string_view text) {
  std::string line = "(";
  line += text;
  line += ')';
  return line;
}

std::string ShapeHeader(int32_t n) { return texts::kShapePrefix + numtext::FormatInt(n) + ")"; }

namespace {

// The six lines that stop the spindle, change the tool and start again.
void AppendToolLines(std::vector<std::string>& out, int32_t toolCode, const std::string& rpmWord) {
  out.emplace_back(texts::kSpindleStop);
  out.emplace_back(texts::kCoolingOff);
  out.push_back("T" + numtext::FormatInt(toolCode) + texts::kToolChangeSuffix);
  out.emplace_back(texts::kCoolingOn);
  out.push_back("S" + rpmWord);
  out.emplace_back(texts::kSpindleOn);
}

// The S and first Z lines of the header copy the operator's text as typed
// ("3.50" stays 3.50, "2500.5" stays S2500.5), but only a text the
// controller reads as the same number: an exponent ("1e1", read as 1), a
// plus sign or a word ("abc") would be misread or refused there, so such a
// text is written as the value the writers use.
bool IsPlainNumberText(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '-' && c != '.') return false;
  }
  return numtext::ParseFloat(text).has_value();
}

std::string RpmWord(const TParamTexts& t, const TCamParams& p) {
  return IsPlainNumberText(t[kRpm]) ? t[kRpm] : numtext::FormatInt(p.SpindleRpm);
}

std::string JoinLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += '\n';
  }
  return out;
}

bool IsEditorTrailer(const std::vector<std::string>& lines) {
  constexpr size_t n = std::size(texts::kTrailer);
  if (lines.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (lines[lines.size() - n + i] != texts::kTrailer[i]) return false;
  }
  return true;
}

}  // namespace

TChanges StartProgram(TCamDoc& doc, const TParamTexts& t, const numtext::TStamp& when) {
  doc.Params = ReadCamParams(t);
  doc.Program.clear();
  doc.File = {};
  doc.Contour.clear();
  auto& p = doc.Program;
  p.push_back(std::string(texts::kStampPrefix) + numtext::FormatStamp(when) + ")");
  p.emplace_back(texts::kAbsolute);
  p.emplace_back(texts::kModes);
  p.emplace_back(texts::kCancelLengthComp);
  p.push_back(texts::kHeaderLiftPrefix +
              (IsPlainNumberText(t[kRapidLift]) ? t[kRapidLift] : Num(doc.Params.RapidLift)));
  doc.ToolCode = ToolCodeOf(doc.Params);
  AppendToolLines(p, doc.ToolCode, RpmWord(t, doc.Params));
  p.emplace_back();
  doc.CompMode = 40;
  doc.ShapeCount = 1;
  p.push_back(ShapeHeader(doc.ShapeCount));
  p.push_back("G" + numtext::FormatInt(doc.CompMode));
  p.emplace_back(texts::kOriginMove);
  doc.ElementKind = kRapid;
  doc.Element.clear();
  // F is modal in the controller: a new program must write its first feed.
  doc.LastFeed = 0;
  return Touch(doc, kProgramReset | kContourChanged | kElementChanged | kShapesChanged);
}

TChanges AppendToolChange(TCamDoc& doc, const TParamTexts& t) {
  doc.Params = ReadCamParams(t);
  doc.ToolCode = ToolCodeOf(doc.Params);
  AppendToolLines(doc.Program, doc.ToolCode, RpmWord(t, doc.Params));
  ++doc.ShapeCount;
  doc.Program.push_back(ShapeHeader(doc.ShapeCount));
  doc.Program.push_back("G" + numtext::FormatInt(doc.CompMode));
  doc.Program.push_back("G0 X" + Num(doc.CamStart.X) + " Y" + Num(doc.CamStart.Y));
  return Touch(doc, kLinesAppended);
}

std::vector<std::string> ProgramFileLines(const std::vector<std::string>& program) {
  std::vector<std::string> lines = program;
  if (program.empty() || program.back().find(texts::kProgramEnd) == std::string::npos) {
    for (const char* line : texts::kTrailer) lines.emplace_back(line);
  }
  return lines;
}

std::string ProgramFileText(const std::vector<std::string>& program) {
  return JoinLfLines(ProgramFileLines(program));
}

std::vector<std::string> WithoutEditorTrailer(std::vector<std::string> lines) {
  if (IsEditorTrailer(lines)) lines.resize(lines.size() - std::size(texts::kTrailer));
  return lines;
}

std::vector<std::string> ProgramFromFileText(std::string_view text) {
  return WithoutEditorTrailer(SplitTextLines(text));
}

// Each line is interpreted as the controller will read it, from a fresh
// state at the origin, and replaced by its motion code and the distances it
// moves. Distances that would be written "0" are left out, so a line that
// moves nothing becomes empty.
std::vector<std::string> RelativeCopyLines(const std::vector<std::string>& program) {
  std::vector<std::string> copy = program;
  cnc::TInterpreter interp;
  const cnc::TGCommand& c = interp.Record();
  for (const char* line : texts::kRelativeClosing) copy.emplace_back(line);
  if (!program.empty()) {
    for (size_t i = 2; i < copy.size(); ++i) {
      interp.NextLine(copy[i]);
      if (cnc::HasAxisWord(c)) {
        const cnc::TPosition d = cnc::PosSub(c.Target, c.Start);
        std::string t = "G" + numtext::FormatInt(c.Motion);
        const std::pair<const char*, double> words[] = {{" X", d.X}, {" Y", d.Y}, {" Z", d.Z}};
        for (const auto& [word, value] : words) {
          const std::string text = Num(value);
          if (text != "0") t += word + text;
        }
        if (c.Motion > 1 && c.Motion <= 3) t += " I" + Num(c.IJK.X) + " J" + Num(c.IJK.Y);
        copy[i] = t.size() < 3 ? std::string() : t;
      }
    }
  }
  copy[1] = texts::kRelativeMode;
  return copy;
}

std::string RelativeCopyText(const std::vector<std::string>& program) {
  return JoinLfLines(RelativeCopyLines(program));
}

TChanges ReplaceProgram(TCamDoc& doc, std::vector<std::string> lines, TTextFile file) {
  doc.Program = std::move(lines);
  doc.File = std::move(file);
  doc.ShapeCount = LastShapeNumber(doc.Program);
  doc.Contour.clear();
  doc.Element.clear();
  doc.ElementKind = kRapid;
  doc.LastFeed = 0;
  return Touch(doc, kProgramReset | kShapesChanged | kContourChanged | kElementChanged);
}

TChanges ReplaceLine(TCamDoc& doc, int32_t index, const std::string& text) {
  if (index < 0 || static_cast<size_t>(index) >= doc.Program.size()) return {};
  std::string& line = doc.Program[static_cast<size_t>(index)];
  if (line == text) return {};
  line = text;
  return Touch(doc, kLineChanged | kShapesChanged, index);
}

TChanges InsertLineAfter(TCamDoc& doc, int32_t index, const std::string& text) {
  if (index <= 0 || static_cast<size_t>(index) >= doc.Program.size()) return {};
  doc.Program.insert(doc.Program.begin() + index + 1, text);
  return Touch(doc, kProgramReset | kShapesChanged);
}

TChanges DeleteLine(TCamDoc& doc, int32_t index) {
  if (index <= 0 || static_cast<size_t>(index) >= doc.Program.size()) return {};
  doc.Program.erase(doc.Program.begin() + index);
  return Touch(doc, kProgramReset | kShapesChanged);
}

std::vector<int32_t> ExponentNumberLines(const std::vector<std::string>& program) {
  std::vector<int32_t> lines;
  for (size_t i = 0; i < program.size(); ++i) {
    if (numtext::HasExponentNumber(program[i])) lines.push_back(static_cast<int32_t>(i) + 1);
  }
  return lines;
}

}  // namespace cam
