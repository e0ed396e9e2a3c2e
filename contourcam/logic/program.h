// The program text: its header and tool changes, the trailer a save adds,
// opening and saving, the relative-coordinate copy, and single-line editing.
// Every routine takes what it needs as arguments; none touches a window.
#pragma once

#include "camdoc.h"
#include "camparams.h"
#include "numtext.h"
#include "textfile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cam {

// "(" + text + ")".
std::string ProgramComment(std::string_view text);

// "(* Shape # " + n + ")".
std::string ShapeHeader(int32_t n);

// "New": a fresh program of the fifteen header lines. Reads the parameters
// from `texts` first (the S line and the first Z line copy the rpm and rapid
// lift texts as typed when they are plain numbers); sets ToolCode, CompMode 40, ShapeCount 1, element
// kind 0; clears the contour, the element and the feed carried from the
// last block, so the new program's first feed is always written. The new
// program is written in UTF-8 with LF line ends.
TChanges StartProgram(TCamDoc& doc, const TParamTexts& texts, const numtext::TStamp& when);

// "Tool change": reads the parameters, appends the six tool-change lines and
// opens the next shape block at CamStart under CompMode (the caller has the
// derived state current).
TChanges AppendToolChange(TCamDoc& doc, const TParamTexts& texts);

// The lines of a program's file: the program, with the trailer appended
// unless the last line already ends the program (contains "M2"). An empty
// program is saved as the trailer alone.
std::vector<std::string> ProgramFileLines(const std::vector<std::string>& program);
// The same as a UTF-8 text, one LF-ended line per entry.
std::string ProgramFileText(const std::vector<std::string>& program);

// Only the editor's own trailer, its four lines exactly, is taken off the
// end of an opened file: a program from elsewhere keeps every line.
std::vector<std::string> WithoutEditorTrailer(std::vector<std::string> lines);
// The program list from a UTF-8 file's text (LF, CR LF or CR line ends).
std::vector<std::string> ProgramFromFileText(std::string_view text);

// The relative-coordinate copy of a program: "G91(Rel. Coord)" as line 1,
// every line from line 2 on that has an axis word rewritten as a relative
// move, and the closing lines added. Interprets with its own record (profile
// cpCamEditor).
std::vector<std::string> RelativeCopyLines(const std::vector<std::string>& program);
// The same as a UTF-8 text, one LF-ended line per entry.
std::string RelativeCopyText(const std::vector<std::string>& program);

// An opened file's program in place of the document's: written back as
// `file` says, numbering its next shape after its last header, with no
// contour or element carried over from the program before and its first
// feed written afresh (F is modal in the controller).
TChanges ReplaceProgram(TCamDoc& doc, std::vector<std::string> lines, TTextFile file = {});

// Single-line editing. Each returns no change for an index outside the
// program (the menu's insert and delete also refuse line 0); a line
// replaced by its own text is no change either.
TChanges ReplaceLine(TCamDoc& doc, int32_t index, const std::string& text);
TChanges InsertLineAfter(TCamDoc& doc, int32_t index, const std::string& text);
TChanges DeleteLine(TCamDoc& doc, int32_t index);

// The 1-based numbers of the lines holding a number written with an
// exponent (X1E1, Y2e-3) outside comments: the controller refuses them,
// and this editor's interpreter would read the number cut short at the E.
std::vector<int32_t> ExponentNumberLines(const std::vector<std::string>& program);

}  // namespace cam
