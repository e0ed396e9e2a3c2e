// The G-code line interpreter: one line of program text into the global
// block CurrentCmd.
//
// Dialect: upper-case words N % G M F S T D H X Y Z I J K, blanks anywhere,
// comments in ( ) or [ ] (either bracket closes either kind, no nesting) and
// after ';'. F, S, T, D, H, N, G and M take integers; X Y Z I J K take
// decimals with '.' whatever the locale. No '+' sign and no exponent.
// Everything the dialect does not know is skipped one character at a time.
// G17, G18 and G19 only record the arc plane (CurrentCmd.Plane): arcs are
// cut in XY, and the controller refuses one programmed in another plane.
//
// Contract: every routine here reads and writes the global CurrentCmd and
// reads CoreProfile; GUI thread only (the interpreter is not reentrant).
#pragma once

#include "cncglobals.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cnc {

// Interprets one line into CurrentCmd. The caller sets CurrentCmd.Start (as a
// rule to the previous Target) before the call.
//
// Returns the number of recognised words (G M F S T D X Y Z I J K, each
// occurrence; N, H and % do not count), or -1 when a number on the line is
// not valid or a value does not fit its field. On -1 the words before the
// failing one have already acted, and neither Delta nor Motion is settled.
//
// Motion: a line with an axis word (X Y Z I J K) moves with the last motion
// code G0..G3 met in the program (CurrentCmd.ModalMotion), whatever else the
// line holds; a line without one gets kNoMotion. Delta := Target - Start for
// motion codes 1..3; a G0 block keeps the previous Delta.
//
// The interpreter resets nothing between lines or programs: every pass over
// a program starts with ResetInterpreter.
int32_t ParseGcodeLine(std::string_view line);
// The state every pass over a program (load, preview, run, resume) starts
// from: G0, mm, absolute, no compensation, no feed, tool 0, with the first
// block starting at start. Nothing of an earlier pass or program is left,
// so what one pass reads from the lines is what every other pass reads.
void ResetInterpreter(const TPosition& start);
inline int32_t ParseGcodeLine(const std::string& line) {
  return ParseGcodeLine(std::string_view(line));
}
inline int32_t ParseGcodeLine(const char* line) { return ParseGcodeLine(std::string_view(line)); }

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

// Apply one G or M number to CurrentCmd. Unknown numbers are accepted and do
// nothing. DoMWord does not reset Motion itself: the M word does that.
void DoGWord(int32_t n);
void DoMWord(int32_t n);

}  // namespace cnc
