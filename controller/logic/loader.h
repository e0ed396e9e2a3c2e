// Bringing a G-code file into the controller: the lines are read and each is
// interpreted once, the tool diameter of every compensated tool is asked,
// the program's box is measured against the table's Z limits and its running
// time estimated; then the listings receive the lines.
//
// A load is all or nothing: the program, the tool radii, the box and the Z
// limits are replaced only when every line was read and accepted, so a
// refused file leaves the previous program runnable exactly as it was.
//
// Contract: GUI thread only. LoadGcodeFile interprets with its own record,
// and on success writes CurrentCmd (the program's end state), ProgramLines,
// ToolRadius, ProgramBox, Ust.TableMin.Z, Ust.TableMax.Z and TotalMin
// (run.h); it reads Ust.MaxFeed.X. The window answers what it needs through TLoadHost.
#pragma once

#include "cncglobals.h"
#include "ctlglobals.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cncctl {

// The tool-diameter dialog's value in mm: the loader puts the proposal in it
// before the dialog opens, the dialog's buttons overwrite it.
inline double& ToolDiameter = FileState.ToolDiameter;

// LoadGcodeFile's result for a file that was read and wholly accepted.
inline constexpr int32_t kLoadOk = -1;
// ... for a file that could not be read (any value but kLoadOk is a failure;
// otherwise it is the 0-based index of the line that was refused).
inline constexpr int32_t kLoadReadFailed = -2;
// ... for a file larger than the controller can hold.
inline constexpr int32_t kLoadTooLarge = -3;
// ... for a load asked for while another one is running (from the events
// the first one lets through).
inline constexpr int32_t kLoadBusy = -4;

// What the loader asks of the window. An unbound member is skipped, so a
// test binds only what it looks at.
struct TLoadHost {
  // A refusal, in the run's message window.
  cnc::THook<void(const QString& text)> ShowNotice;
  // A modal message box (the Z-limit warnings).
  cnc::THook<void(const QString& text)> ShowMessage;
  // The tool dialog's caption: "Файл " and the file's name.
  cnc::THook<void(const QString& caption)> SetToolDialogCaption;
  // Asks the diameter of `tool` modally, unless the dialog is already
  // showing. ToolDiameter holds the proposal on entry and the answer on
  // return.
  cnc::THook<void(int32_t tool)> AskToolDiameter;
  // The Z gauge's range.
  cnc::THook<void(double maxZ, double minZ)> SetZMeterRange;
  // The listings of both tabs, to show these lines (the core's
  // ProgramLines, just replaced).
  cnc::THook<void(const std::vector<std::string>* lines)> SetListings;
  // The estimate cell of the G-code tab's time grid.
  cnc::THook<void(const QString& text)> SetEstimate;
  // Fits the preview to the new ProgramBox.
  cnc::THook<void()> FitView;
  // The main window's caption.
  cnc::THook<void(const QString& caption)> SetCaption;
  // A long load's progress, 0..100, shown between its pieces of work.
  cnc::THook<void(int32_t percent)> ShowProgress;
  // Lets the window's pending events run (paint, timers) during a long
  // load, at least every few tens of milliseconds. A handler that
  // interprets G-code may run in it: the loader keeps its own record safe.
  cnc::THook<void()> ProcessEvents;
};

// Loads the program at `path` (see the file comment). Returns kLoadOk, or
// kLoadReadFailed after the notice "File not found  \r\n" + path, or
// kLoadTooLarge after a notice naming the file's size and the limit, or the
// 0-based index of the first refused line after a notice naming it (1-based):
// a line that does not interpret, a compensated line whose tool number has
// no place in the radius table, or the block after an inside corner (or an
// inside arc) too small for the tool, where any path would cut the wall.
int32_t LoadGcodeFile(const QString& path, const TLoadHost& host);

// The bytes of a whole file.
// The lines of a program file without their line ends: LF, CR LF or a lone
// CR. A last line without a line end counts; a line end at the very end
// starts no further line, so an empty file has no lines.
std::vector<std::string> SplitProgramLines(std::string_view bytes);
// The same, appended to `lines`.
void AppendProgramLines(std::string_view bytes, std::vector<std::string>& lines);

// Estimated minutes of one block from its Delta: G0 at Ust.MaxFeed.X, every
// other block at its F (600 mm/min when F is 0), arcs and blocks that do not
// move counted 1.5 times (an arc is estimated from its chord).
double BlockTime(const cnc::TGCommand& block);

}  // namespace cncctl
