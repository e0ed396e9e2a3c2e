// The facing generator's logic: from the window's numbers to the zig-zag
// program text. No widgets and no globals: the window reads its fields,
// calls these functions and shows or saves what they return.
#pragma once

#include "numtext.h"

#include <cstdint>
#include <optional>
#include <string>

namespace snakegen {

// The header's and footer's rapid moves run at this Z (mm); a surface at or
// above it would be hit by them.
inline constexpr double kSafeZMm = 10.0;
// Larger programs are refused (the message states the figure): the memo
// needs about 8 s and 500 MB for a million lines, so a mistyped step would
// otherwise freeze the window for minutes or exhaust memory.
inline constexpr double kMaxProgramLines = 1'000'000;

// The numbers as typed (mm; feed in mm/min). The defaults are the window's.
struct TSnakeInput {
  double Left = 0.0, Right = 100.0;
  double Near = 0.0, Far = 100.0;
  double Top = 0.0, Bottom = -1.0;
  double StepX = 0.0;   // 0 or less: no stepping along X
  double StepY = 3.0;   // 0 or less: no stepping along Y
  double StepZ = -1.0;  // sign ignored
  int32_t Feed = 1000;
};

// The passes worked out from the input: crossed ranges collapsed, and each
// positive step shortened so that an even number of steps fills its span;
// StepZ is the level step. nX and nY count the steps (strokes - 1) and mean
// something only when their step is positive.
struct TSnakePlan {
  double Left = 0.0, Right = 0.0;
  double Near = 0.0, Far = 0.0;
  double Top = 0.0, Bottom = 0.0;
  double StepX = 0.0, StepY = 0.0, StepZ = 0.0;
  int32_t nX = 0, nY = 0, nZ = 0;
  int32_t Feed = 0;        // mm/min, at least 10
  int32_t PlungeFeed = 0;  // mm/min, Feed div 3
};

// Either a plan or the message that tells the operator why there is none.
struct TPlanResult {
  std::optional<TSnakePlan> Plan;
  std::string Error;
};

TPlanResult PlanSnake(const TSnakeInput& in);

// The field texts, in the window's order.
struct TSnakeFields {
  std::string Left, Right, StepX;
  std::string Near, Far, StepY;
  std::string Top, Bottom, StepZ;
  std::string F1000;
};

struct TReadResult {
  std::optional<TSnakeInput> Input;
  std::string Error;  // names the first field that is not a number
};

TReadResult ReadSnakeFields(const TSnakeFields& fields);

// The program's first line carries the time of writing.
using numtext::FormatStamp;
using numtext::TStamp;

// The whole program, one line per "\n", ending with the footer's "M2\n".
std::string WriteSnakeProgram(const TSnakePlan& plan, const TStamp& when);

// Which sketch of the pass pattern matches a plan.
enum class TPattern { None, XY, Y, X };
TPattern PatternOf(const TSnakePlan& plan);

}  // namespace snakegen
