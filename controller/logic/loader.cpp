#include "loader.h"

#include "comppath.h"
#include "ctltexts.h"
#include "garray.h"
#include "gcode.h"
#include "loadcheck.h"
#include "numtext.h"
#include "qnumtext.h"
#include "qtext.h"
#include "run.h"
#include "pacer.h"
#include "programfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <utility>

namespace cncctl {

namespace {

using qtc::Text;

// A one-digit T is a diameter in mm, two digits in tenths, more in
// hundredths (the CAM editor writes the diameter times 100).
double ProposedDiameter(int32_t tool) {
  if (tool < 10) return tool;
  if (tool < 100) return tool / 10.0;
  return tool / 100.0;
}

QString LimitWarning(const char* what, double programZ, double limitZ) {
  return Text(what) + qtc::FormatFixedQ(programZ, 3) + Text(texts::kAboveSetting) +
         qtc::FormatFixedQ(limitZ, 3) + QStringLiteral("\r\n") + Text(texts::kCorrectSettings);
}

const char* RefusalReason(cnc::TMoveRefusal why) {
  switch (why) {
    case cnc::TMoveRefusal::NoFeed: return texts::kReasonNoFeed;
    case cnc::TMoveRefusal::NoArcCentre: return texts::kReasonNoArcCentre;
    case cnc::TMoveRefusal::TooManySteps: return texts::kReasonTooManySteps;
    case cnc::TMoveRefusal::NotFinite: return texts::kReasonNotFinite;
    case cnc::TMoveRefusal::NoMotionTables: return texts::kReasonNoMotionTables;
    case cnc::TMoveRefusal::None: break;
  }
  return "";
}

// Share of a load's progress that reading the file takes (percent).
constexpr int32_t kReadPercent = 20;

// Lets the window breathe during a long load: shows the progress and runs
// pending events when they are due. A load also marks itself running, so
// that a load asked for from those events is turned away.
class TLoadPacer {
 public:
  explicit TLoadPacer(const TLoadHost& host) : host_(host) { ++g_loads; }
  ~TLoadPacer() { --g_loads; }
  TLoadPacer(const TLoadPacer&) = delete;
  TLoadPacer& operator=(const TLoadPacer&) = delete;
  static bool Running() { return g_loads > 0; }

  bool DueAt(std::size_t line) const { return pacer_.DueAt(line); }
  void Pace(int32_t percent) {
    if (!pacer_.Due()) return;
    host_.ShowProgress(percent);
    host_.ProcessEvents();
    pacer_.Done();
  }

 private:
  static inline int g_loads = 0;
  const TLoadHost& host_;
  TPacer pacer_;
};

QString TooLargeText(uint64_t sizeBytes) {
  constexpr uint64_t kMb = 1024 * 1024;
  const auto sizeMb = static_cast<int64_t>((sizeBytes + kMb - 1) / kMb);
  return Text(texts::kProgramTooLarge).arg(qtc::FormatIntQ(sizeMb), qtc::FormatIntQ(static_cast<int64_t>(kMaxProgramBytes / kMb)));
}

// Puts the radius table back unless the load is committed, so a refused
// file leaves no radii behind for the program that stays loaded. (The radii
// are filled in place because the tool-fit check reads them through the
// compensation.)
class TLoadGuard {
 public:
  TLoadGuard() : radiusMm_(cnc::ToolRadius) {}
  ~TLoadGuard() {
    if (!committed_) cnc::ToolRadius = radiusMm_;
  }
  TLoadGuard(const TLoadGuard&) = delete;
  TLoadGuard& operator=(const TLoadGuard&) = delete;
  void Commit() { committed_ = true; }

 private:
  std::array<double, cnc::kToolCount> radiusMm_;
  bool committed_ = false;
};

}  // namespace

// One memchr for the next LF, reused until it is passed, and one for a CR
// inside the current line only: every byte is looked at about twice, with
// no branch per byte. A CR directly followed by an LF ends one line.
void AppendProgramLines(std::string_view bytes, std::vector<std::string>& lines) {
  const char* const base = bytes.data();
  const std::size_t n = bytes.size();
  auto findFrom = [&](char c, std::size_t from, std::size_t to) {
    const void* hit = std::memchr(base + from, c, to - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : to;
  };
  std::size_t start = 0;
  std::size_t lfPos = n == 0 ? 0 : findFrom('\n', 0, n);
  while (start < n) {
    if (lfPos < start) lfPos = findFrom('\n', start, n);
    const std::size_t end = findFrom('\r', start, lfPos);  // lfPos when no CR
    if (end == n) break;
    lines.emplace_back(base + start, end - start);
    start = end + 1;
    if (base[end] == '\r' && start < n && base[start] == '\n') ++start;
  }
  if (start < n) lines.emplace_back(base + start, n - start);
}

std::vector<std::string> SplitProgramLines(std::string_view bytes) {
  std::vector<std::string> lines;
  // A guess from the typical line length saves most regrowth.
  lines.reserve(bytes.size() / 24 + 1);
  AppendProgramLines(bytes, lines);
  return lines;
}

double BlockTime(const cnc::TGCommand& block) {
  const double lengthMm = cnc::PosLength(block.Delta);
  // No distance, no time; this also keeps a rapid feed of 0 in the settings
  // from turning a word-only line into NaN.
  if (lengthMm == 0.0) return 0.0;
  const double feedMmMin = block.F == 0 ? 600.0 : static_cast<double>(block.F);
  double minutes = block.Motion == 0 ? lengthMm / cnc::Ust.MaxFeed.X : lengthMm / feedMmMin;
  if (block.Motion > 1) minutes *= 1.5;
  return minutes;
}

// Design: one pass over the lines, as the run will interpret them (each
// block starts at the previous target, from (0, 0, 0) in mm and without
// compensation), checking each corner of the compensated path as it goes,
// so a program of any length costs two blocks of memory beyond its lines.
// The pass keeps its interpreter, the new lines, box and time to itself and
// fills the radius table under a guard: the first refused line ends it with
// the loaded program, its radii and CurrentCmd as they were. Only after
// the last line are the program, box and Z limits replaced, the warnings
// shown and the listings filled, in that order.
namespace {
int32_t LoadWhole(const QString& path, const TLoadHost& host) {
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  TLoadGuard guard;
  cnc::TProgramBox box;                            // starts at the origin
  double totalMin = 0.0;

  cnc::ToolRadius.fill(0.0);  // 0: not asked yet
  // Nothing the window runs meanwhile (a preview redraw in the pacer's or
  // the tool dialog's event loop) interprets through this record.
  cnc::TInterpreter interp(cnc::TPosition{});
  TLoadPacer pacer(host);
  const auto readProgress = [&](uint64_t doneBytes, uint64_t sizeBytes) {
    pacer.Pace(static_cast<int32_t>(kReadPercent * doneBytes / std::max<uint64_t>(sizeBytes, 1)));
  };
  TProgramRead read = ReadProgramLines(QFile::encodeName(path).toStdString(), kMaxProgramBytes, readProgress);
  if (read.Status == TProgramRead::TStatus::TooLarge) {
    host.ShowNotice(TooLargeText(read.SizeBytes));
    return kLoadTooLarge;
  }
  if (read.Status != TProgramRead::TStatus::Ok) {
    host.ShowNotice(Text(texts::kFileNotFound) + path);
    return kLoadReadFailed;
  }
  std::vector<std::string> lines = std::move(read.Lines);
  host.SetToolDialogCaption(Text(texts::kFilePrefix) + name);

  cnc::TGCommand& cmd = interp.Record();
  cnc::TToolFitCheck fitCheck(cmd.Target);
  TMoveCheck moveCheck;
  const std::size_t lineCount = lines.size();
  for (std::size_t i = 0; i < lineCount; ++i) {
    const auto lineNo = static_cast<int32_t>(i);
    if (pacer.DueAt(i)) pacer.Pace(kReadPercent + static_cast<int32_t>((100 - kReadPercent) * i / lineCount));
    if (numtext::HasExponentNumber(lines[i])) {
      host.ShowNotice(Text(texts::kExponentNumber) + qtc::FormatIntQ(lineNo + 1));
      return lineNo;
    }
    if (interp.NextLine(lines[i]) == -1) {
      host.ShowNotice(Text(texts::kUnknownFormat) + qtc::FormatIntQ(lineNo + 1));
      return lineNo;
    }
    // G53 Z0 or G92 X0 would move to the work's Z 0 or X 0 with the modal
    // motion code: the machine keeps no machine coordinates or offsets.
    if (cnc::HasCoordSystemAxisWords(cmd)) {
      host.ShowNotice(Text(texts::kCoordSystemAxisWords)
                          .arg(qtc::FormatIntQ(cmd.CoordSystemG), qtc::FormatIntQ(lineNo + 1)));
      return lineNo;
    }
    // Every line from the first G41/G42 on is compensated, T word or not.
    if (cmd.Comp != 40) {
      const int32_t tool = cmd.T;
      if (tool < 0 || tool >= cnc::kToolCount) {
        // No radius can be asked or kept for it, and cutting a compensated
        // contour with radius 0 would size the part wrong by the radius.
        host.ShowNotice(Text(texts::kToolOutOfTable) + qtc::FormatIntQ(lineNo + 1));
        return lineNo;
      }
      auto& r = cnc::ToolRadius[static_cast<std::size_t>(tool)];
      if (r == 0.0) {
        ToolDiameter = ProposedDiameter(tool);
        host.AskToolDiameter(tool);
        r = ToolDiameter / 2.0;
      }
    }
    // The planner takes every arc in XY: one programmed in XZ or YZ would
    // be cut in the wrong plane, and no later check could tell.
    if (cnc::IsArcOutsideXYPlane(cmd)) {
      host.ShowNotice(Text(texts::kArcOutsideXY) + qtc::FormatIntQ(lineNo + 1));
      return lineNo;
    }
    const cnc::TPosition& p = cmd.Target;
    if (p.X < box.MinX) box.MinX = p.X;
    if (p.X > box.MaxX) box.MaxX = p.X;
    if (p.Y < box.MinY) box.MinY = p.Y;
    if (p.Y > box.MaxY) box.MaxY = p.Y;
    if (p.Z < box.MinZ) box.MinZ = p.Z;
    if (p.Z > box.MaxZ) box.MaxZ = p.Z;
    cmd.Delta = cnc::PosSub(cmd.Target, cmd.Start);
    totalMin += BlockTime(cmd);
    // Each corner and arc of the compensated path, as the run will cut it.
    cnc::TGCommand block = cmd;
    cnc::SegmentAngles(block);
    block.LineNo = lineNo;
    if (const int32_t bad = fitCheck.Add(block); bad >= 0) {
      host.ShowNotice(Text(texts::kToolTooLarge) + qtc::FormatIntQ(bad + 1));
      return bad;
    }
    // The move as the run will plan it: what the planner refuses would stop
    // the run here with the tool in the material.
    if (const cnc::TMoveRefusal why = moveCheck.Add(cmd); why != cnc::TMoveRefusal::None) {
      host.ShowNotice(Text(RefusalReason(why)) + qtc::FormatIntQ(lineNo + 1));
      return lineNo;
    }
  }

  // Accepted: the new program replaces the old one, and the block grid and
  // the step-through go on from its last line.
  guard.Commit();
  cnc::CurrentCmd = interp.Carried();
  cnc::ProgramBox = box;

  host.SetZMeterRange(box.MaxZ, box.MinZ);
  if (box.MinZ < cnc::Ust.TableMin.Z) {
    host.ShowMessage(LimitWarning(texts::kDepth, box.MinZ, cnc::Ust.TableMin.Z));
    cnc::Ust.TableMin.Z = box.MinZ;
  }
  if (box.MaxZ > cnc::Ust.TableMax.Z) {
    host.ShowMessage(LimitWarning(texts::kLift, box.MaxZ, cnc::Ust.TableMax.Z));
    cnc::Ust.TableMax.Z = box.MaxZ;
  }
  // The lines change together with the listings that show them: no event
  // runs in between. The old lines go only after the listings let go of them.
  std::vector<std::string> old = std::exchange(cnc::ProgramLines, std::move(lines));
  host.SetListings(&cnc::ProgramLines);
  TotalMin = totalMin + 1.0;
  host.SetEstimate(qtc::FormatIntQ(cnc::Round(totalMin)) + Text(texts::kMinutes));
  host.FitView();
  host.SetCaption(Text(texts::kCaption) + name);
  // Millions of lines take a while to free: a piece at a time, with the
  // window's events in between.
  while (!old.empty()) {
    old.pop_back();
    if (pacer.DueAt(old.size())) pacer.Pace(100);
  }
  return kLoadOk;
}
}  // namespace

int32_t LoadGcodeFile(const QString& path, const TLoadHost& host) {
  if (TLoadPacer::Running()) return kLoadBusy;
  try {
    return LoadWhole(path, host);
  } catch (const std::bad_alloc&) {
    // The lines or the listings did not fit after all: the guard has put
    // the previous program's state back, and the file is refused by size.
    host.ShowNotice(TooLargeText(static_cast<uint64_t>(QFileInfo(path).size())));
    return kLoadTooLarge;
  }
}

}  // namespace cncctl
