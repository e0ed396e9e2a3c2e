// The G-code line interpreter: one line of program text into an interpreter
// record (TGCommand) that the caller owns.
//
// Dialect: upper-case words N % G M F S T D H X Y Z I J K, blanks anywhere,
// comments in ( ) or [ ] (either bracket closes either kind, no nesting) and
// after ';'. F, S, T, D, H, N, G and M take integers; X Y Z I J K take
// decimals with '.' whatever the locale. No '+' sign and no exponent.
// Everything the dialect does not know is skipped one character at a time.
// G17, G18 and G19 only record the arc plane (record.Plane): arcs are cut in
// XY, and the controller refuses one programmed in another plane. G10, G52,
// G53 and G92 only mark their line (record.CoordSystemG): the controller
// refuses such a line with axis words, which would otherwise move with the
// modal motion code. Other unknown G numbers (G28, G30, G43, G49, G54 to
// G59, G64, ...) are accepted and do nothing.
//
// Every pass over a program (load, preview, run, resume, a CAM redraw) owns
// its record, usually inside a TInterpreter, so a pass nested in another's
// event pump or dialog cannot move the outer pass's position or modes.
//
// Contract: the routines here read and write only the record they are given
// and read CoreProfile; any thread, one record per thread at a time. The
// global CurrentCmd is not touched: a pass that the displays or the M codes
// must see copies its record there at the moment it owns.
#pragma once

#include "cncglobals.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cnc {

// Interprets one line into record. The caller sets record.Start (as a rule
// to the previous Target, which TInterpreter::NextLine does) before the call.
//
// Returns the number of recognised words (G M F S T D X Y Z I J K, each
// occurrence; N, H and % do not count), or -1 when a number on the line is
// not valid or a value does not fit its field. On -1 the words before the
// failing one have already acted, and neither Delta nor Motion is settled.
//
// Motion: a line with an axis word (X Y Z I J K) moves with the last motion
// code G0..G3 met in the program (record.ModalMotion), whatever else the
// line holds; a line without one gets kNoMotion. Delta := Target - Start for
// motion codes 1..3; a G0 block keeps the previous Delta.
//
// The interpreter resets nothing between lines or programs: every pass over
// a program starts from TInterpreter::Reset.
int32_t ParseGcodeLine(TGCommand& record, std::string_view line);

// The next line of a program: Start := Target, then the line.
inline int32_t ParseNextLine(TGCommand& record, std::string_view line) {
  record.Start = record.Target;
  return ParseGcodeLine(record, line);
}

// One pass's interpreter: the record and the rule that each line continues
// from where the previous one ended.
class TInterpreter {
 public:
  TInterpreter() = default;  // an all-zero record, as the CAM editor starts
  explicit TInterpreter(const TPosition& start) { Reset(start); }

  // The state every pass over a program (load, preview, run, resume) starts
  // from: G0, mm, absolute, no compensation, no feed, tool 0, with the first
  // block starting at start. Nothing of an earlier pass or program is left,
  // so what one pass reads from the lines is what every other pass reads.
  void Reset(const TPosition& start);

  // Start := Target, then the line: the next block of the program.
  int32_t NextLine(std::string_view line) { return ParseNextLine(record_, line); }

  TGCommand& Record() { return record_; }
  const TGCommand& Record() const { return record_; }
  // The record as the next line would start from it (Start at Target): what
  // a finished pass hands on to the displays and the step-through.
  TGCommand Carried() const {
    TGCommand r = record_;
    r.Start = r.Target;
    return r;
  }

 private:
  TGCommand record_;
};

// The line without blanks (the space character only) and without comments.
// A '(' or '[' drops everything up to and including the next ')' or ']', or
// to the end of the line when none follows.
std::string StripBlanksAndComments(std::string_view line);
// The same into a caller's buffer, reusing its capacity (the hot path).
void StripBlanksAndComments(std::string_view line, std::string& out);

// Number readers. pos is 1-based and stands on the word's letter; the reader
// takes the number characters that follow (ReadIntAt: digits and '-';
// ReadFloatAt: also '.') and leaves pos on the last one it took, or on the
// letter when it took none. nullopt when the characters taken are not one
// valid number: none at all, a lone '-', a misplaced '-' or second '.', or
// a value out of range (beyond 32 bits for integers).
std::optional<int32_t> ReadIntAt(std::string_view text, int32_t& pos);
std::optional<double> ReadFloatAt(std::string_view text, int32_t& pos);

// A digit or '-'.
constexpr bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }
constexpr bool IsDecimalPoint(char c) { return c == '.'; }

// Apply one G or M number to record. Unknown numbers are accepted and do
// nothing. DoMWord does not reset Motion itself: the M word does that.
void DoGWord(TGCommand& record, int32_t n);
void DoMWord(TGCommand& record, int32_t n);

// A line that gives G10, G52, G53 or G92 an axis word (X Y Z I J K). The
// interpreter takes those words as a move with the modal motion code, so
// G53 G0 Z0 would rapid to the work's Z 0 instead of the machine's top,
// and G92 X0 would rapid to X 0 instead of naming the tool's place zero.
inline bool HasCoordSystemAxisWords(const TGCommand& record) {
  return record.CoordSystemG != 0 && HasAxisWord(record);
}

}  // namespace cnc
