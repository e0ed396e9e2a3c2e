// Feeds arbitrary text to the line interpreter, line by line, and checks what
// every block must satisfy whatever the text. The first byte picks the
// profile and the starting units and distance mode.
#include "gcode.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool IsFinite(const cnc::TPosition& p) {
  return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z);
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cnc;
  if (size == 0) return 0;
  ResetCoreGlobals();
  const uint8_t mode = data[0];
  CoreProfile = (mode & 1) ? cpCamEditor : cpController;
  TInterpreter interp;
  interp.Record().Units = (mode & 2) ? 20 : 21;
  interp.Record().DistMode = (mode & 4) ? 91 : 90;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  while (!text.empty()) {
    const size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);

    const TPosition ijkBefore = interp.Record().IJK;
    const int32_t r = interp.NextLine(line);
    const TGCommand& c = interp.Record();

    Check(r >= -1);
    Check(static_cast<size_t>(r < 0 ? 0 : r) <= line.size() / 2);  // a word is a letter and a digit
    Check((c.AxisFlags & 0xE0) == 0);
    Check((c.WordFlags & 0x40) == 0);
    Check(IsFinite(c.Target) && IsFinite(c.IJK) && IsFinite(c.Delta));
    Check(c.ModalMotion <= 3);
    Check(c.Motion <= 3 || c.Motion == kNoMotion);
    Check(c.Units == 20 || c.Units == 21);
    Check(c.DistMode == 90 || c.DistMode == 91);
    if (r >= 0) {
      Check(c.AxisFlags != 0 ? c.Motion == c.ModalMotion : c.Motion == kNoMotion);
    }
    // With the CAM editor profile the arc centre survives lines without I, J or K.
    if (CoreProfile == cpCamEditor && (c.AxisFlags & 0x18) == 0) Check(c.IJK == ijkBefore);

    const std::string stripped = StripBlanksAndComments(line);
    Check(stripped.size() <= line.size());
    Check(stripped.find_first_of(" ([") == std::string::npos);
  }
  return 0;
}
