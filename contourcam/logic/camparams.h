// The ten CAM parameters every G-code writer of the editor reads, and the
// file cam.par in which their texts survive from one run to the next.
//
// The texts are what the operator typed (kept as typed, "abc" included);
// the values are what the writers use. Only ReadCamParams turns one into the
// other, and a text that is not a usable number gives that field's default.
#pragma once

#include "textfile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cam {

inline constexpr int kParamCount = 10;

// The parameter texts in edit order: e1 (diameter) .. e10 (slow lift).
using TParamTexts = std::array<std::string, kParamCount>;
// Index of each edit's text in TParamTexts.
enum TParamIndex : int {
  kDiameter = 0, kRpm, kHorizontalFeed, kVerticalFeed, kStartHeight,
  kCutDepth, kDepthPerPass, kRapidLift, kCoordRange, kSlowLift,
};

struct TCamParams {
  double CutterDiameter = 0.0;  // mm
  int32_t SpindleRpm = 0;       // rev/min
  int32_t HorizontalFeed = 0;   // mm/min
  int32_t VerticalFeed = 0;     // mm/min
  double StartHeight = 0.0;     // mm
  double CutDepth = 0.0;        // mm
  double DepthPerPass = 0.0;    // mm
  double RapidLift = 0.0;       // mm
  int32_t CoordRange = 0;       // mm
  double SlowLift = 0.0;        // mm
  friend bool operator==(const TCamParams&, const TCamParams&) = default;
};

// The values a text that is not a number gives.
inline constexpr TCamParams kParamDefaults{3.0, 6000, 300, 60, 0.0, -3.0, 1.0, 15.0, 600, 3.0};

// The texts the window's edits start with, before cam.par is read.
TParamTexts InitialParamTexts();

// All ten fields from their texts. A text that does not read as a finite
// number, or an integer field's value that does not fit 32 bits after
// rounding (half to even), takes the field's default.
TCamParams ReadCamParams(const TParamTexts& texts);

// The T word of the program: the cutter diameter in hundredths of a mm.
int32_t ToolCodeOf(const TCamParams& params);

// Lines of a text file: LF, CR LF and CR all end a line; a final line end
// adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);

// The lines of cam.par (all of them; the caller takes the first ten) and
// how the file is written, or nullopt when the file cannot be read.
std::optional<TDecodedFile> ReadCamParFile(const std::string& path);

// Writes the ten texts, one per line, into `ustDir`/cam.par as `file` says
// (a new file: UTF-8, LF), creating `ustDir` when it is missing; the old
// file is replaced whole or not at all. False with *error set when it could
// not be written.
bool WriteCamParFile(const std::string& ustDir, const TParamTexts& texts, std::string* error,
                     const TTextFile& file = {});

}  // namespace cam
