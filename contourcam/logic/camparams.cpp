#include "camparams.h"

#include "atomicfile.h"
#include "camtexts.h"
#include "cncglobals.h"
#include "numtext.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace cam {
namespace {

// A float field: the number, or the default when the text is not a finite
// number.
double FloatOr(const std::string& text, double fallback) {
  const auto v = numtext::ParseFloat(text);
  return v ? *v : fallback;
}

// An integer field: the number rounded half to even, or the default when
// the text is not a number or the rounded value does not fit 32 bits.
int32_t IntOr(const std::string& text, int32_t fallback) {
  const auto v = numtext::ParseFloat(text);
  int32_t out = 0;
  if (!v || !cnc::RoundChecked(*v, out)) return fallback;
  return out;
}

}  // namespace

TParamTexts InitialParamTexts() {
  TParamTexts texts;
  texts.fill("0");
  texts[kCoordRange] = "100";
  return texts;
}

TCamParams ReadCamParams(const TParamTexts& t) {
  const TCamParams& d = kParamDefaults;
  TCamParams p;
  p.CutterDiameter = FloatOr(t[kDiameter], d.CutterDiameter);
  p.SpindleRpm = IntOr(t[kRpm], d.SpindleRpm);
  p.HorizontalFeed = IntOr(t[kHorizontalFeed], d.HorizontalFeed);
  p.VerticalFeed = IntOr(t[kVerticalFeed], d.VerticalFeed);
  p.CoordRange = IntOr(t[kCoordRange], d.CoordRange);
  p.StartHeight = FloatOr(t[kStartHeight], d.StartHeight);
  p.CutDepth = FloatOr(t[kCutDepth], d.CutDepth);
  p.DepthPerPass = FloatOr(t[kDepthPerPass], d.DepthPerPass);
  p.RapidLift = FloatOr(t[kRapidLift], d.RapidLift);
  p.SlowLift = FloatOr(t[kSlowLift], d.SlowLift);
  return p;
}

int32_t ToolCodeOf(const TCamParams& params) { return cnc::Round(params.CutterDiameter * 100.0); }

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text.substr(begin, i - begin));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  if (begin < text.size()) lines.emplace_back(text.substr(begin));
  return lines;
}

std::optional<TDecodedFile> ReadCamParFile(const std::string& path) {
  const auto text = cnc::ReadWholeFile(path);
  if (!text) return std::nullopt;
  return DecodeTextFile(*text);
}

bool WriteCamParFile(const std::string& ustDir, const TParamTexts& texts, std::string* error,
                     const TTextFile& file) {
  const TEncodedFile content = EncodeTextFile(std::vector<std::string>(texts.begin(), texts.end()), file);
  if (!content.Unwritable.empty()) {
    // A typed text the file's encoding has no bytes for: the file is kept.
    if (error) *error = std::string(texts::kMsgParamNotInEncoding) + EncodingName(file.Encoding);
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(ustDir, ec);  // a failure shows in the write below
  return cnc::WriteFileAtomically((std::filesystem::path(ustDir) / texts::kCamParFile).string(),
                                  content.Bytes, error);
}

}  // namespace cam
