#include "loader.h"
#include "atomicfile.h"

#include "comppath.h"
#include "ctltexts.h"
#include "garray.h"
#include "gcode.h"
#include "qnumtext.h"
#include "run.h"

#include <QFile>


#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace cncctl {

double ToolDiameter = 0.0;

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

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

// Puts the interpreter's record and the radius table back unless the load
// is committed, so a refused file leaves neither its units, distance mode
// and tool nor its radii behind for the program that stays loaded. (The
// radii are filled in place because the tool-fit check reads them through
// the compensation.)
class TLoadGuard {
 public:
  TLoadGuard() : cmd_(cnc::CurrentCmd), radiusMm_(cnc::ToolRadius) {}
  ~TLoadGuard() {
    if (committed_) return;
    cnc::CurrentCmd = cmd_;
    cnc::ToolRadius = radiusMm_;
  }
  TLoadGuard(const TLoadGuard&) = delete;
  TLoadGuard& operator=(const TLoadGuard&) = delete;
  void Commit() { committed_ = true; }

 private:
  cnc::TGCommand cmd_;
  std::array<double, cnc::kToolCount> radiusMm_;
  bool committed_ = false;
};

}  // namespace

// One memchr for the next LF, reused until it is passed, and one for a CR
// inside the current line only: every byte is looked at about twice, with
// no branch per byte. A CR directly followed by an LF ends one line.
std::vector<std::string> SplitProgramLines(std::string_view bytes) {
  const char* const base = bytes.data();
  const std::size_t n = bytes.size();
  auto findFrom = [&](char c, std::size_t from, std::size_t to) {
    const void* hit = std::memchr(base + from, c, to - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : to;
  };
  std::vector<std::string> lines;
  // A guess from the typical line length saves most regrowth.
  lines.reserve(n / 24 + 1);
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
// The pass keeps the new lines, box and time to itself and fills the radius
// table under a guard: the first refused line ends it with the loaded
// program, its radii and the interpreter's record as they were. Only after
// the last line are the program, box and Z limits replaced, the warnings
// shown and the listings filled, in that order.
int32_t LoadGcodeFile(const QString& path, const TLoadHost& host) {
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  TLoadGuard guard;
  cnc::TProgramBox box;                            // starts at the origin
  double totalMin = 0.0;

  cnc::ToolRadius.fill(0.0);  // 0: not asked yet
  cnc::ResetInterpreter(cnc::TPosition{});
  std::vector<std::string> lines;
  {
    const std::optional<std::string> bytes = cnc::ReadWholeFile(QFile::encodeName(path).toStdString());
    if (!bytes) {
      host.ShowNotice(Text(texts::kFileNotFound) + path);
      return kLoadReadFailed;
    }
    lines = SplitProgramLines(*bytes);
  }  // the file's bytes are not kept: the lines hold the text
  host.SetToolDialogCaption(Text(texts::kFilePrefix) + name);

  cnc::TGCommand& cmd = cnc::CurrentCmd;
  cmd.Target = cnc::TPosition{};
  cnc::TToolFitCheck fitCheck(cmd.Target);
  const std::size_t lineCount = lines.size();
  for (std::size_t i = 0; i < lineCount; ++i) {
    const auto lineNo = static_cast<int32_t>(i);
    cmd.Start = cmd.Target;
    if (cnc::ParseGcodeLine(lines[i]) == -1) {
      host.ShowNotice(Text(texts::kUnknownFormat) + qtc::FormatIntQ(lineNo + 1));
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
        // The dialog's event loop may run a preview redraw, which interprets
        // the listing through the same record.
        const cnc::TGCommand interpreted = cmd;
        host.AskToolDiameter(tool);
        cmd = interpreted;
        r = ToolDiameter / 2.0;
      }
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
  }

  // Accepted: the new program replaces the old one.
  guard.Commit();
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
  // runs in between.
  cnc::ProgramLines = std::move(lines);
  host.SetListings(&cnc::ProgramLines);
  TotalMin = totalMin + 1.0;
  host.SetEstimate(qtc::FormatIntQ(cnc::Round(totalMin)) + Text(texts::kMinutes));
  host.FitView();
  host.SetCaption(Text(texts::kCaption) + name);
  return kLoadOk;
}

}  // namespace cncctl
