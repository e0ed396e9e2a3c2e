#include "previewview.h"

#include "ctltexts.h"
#include "gcode.h"
#include "preview.h"
#include "run.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace cncctl {

namespace {

// Screen coordinates are 32-bit; a view is kept well inside that range so
// the pan, the panel size and the line ends added to it cannot overflow.
constexpr double kScreenLimit = 1073741824.0;  // 2^30

bool FitsScreen(double v) { return std::isfinite(v) && std::fabs(v) < kScreenLimit; }

}  // namespace

void DragPan(int32_t x, int32_t y) {
  DragFlag = true;
  cnc::PanX += LastMouse.X - x;
  cnc::PanY += y - LastMouse.Y;
  LastMouse = {x, y, 0};
}

void DrawPreviewProgram(cnc::Canvas& canvas, const std::vector<std::string>& lines) {
  // From the state the run starts from, so the preview shows what will run.
  cnc::TInterpreter interp(StopLine >= 1 ? StartPoint : cnc::CurPos);
  cnc::TGCommand& cmd = interp.Record();
  const int64_t stop = StopLine;
  // No event runs during the pass: the view stays as it is read here.
  const cnc::TScreenMap toScreen = cnc::TScreenMap::Current();
  int64_t i = 0;
  for (const std::string& line : lines) {
    interp.NextLine(line);
    if (cnc::HasAxisWord(cmd)) {
      cnc::DrawSegment(canvas, cmd, i < stop ? kDoneColor : 0, toScreen);
      cmd.Delta = cnc::PosSub(cmd.Target, cmd.Start);
    }
    ++i;
  }
  // The step-through and the animation go on from the program's end.
  cnc::CurrentCmd = interp.Carried();
}

void DrawTableOutline(cnc::Canvas& canvas) {
  const cnc::TPositionI a = cnc::WorldToScreen(cnc::Ust.TableMin);
  const cnc::TPositionI b = cnc::WorldToScreen(cnc::Ust.TableMax);
  canvas.SetPenColor(kTableColor);
  canvas.MoveTo(a.X, a.Y);
  canvas.LineTo(a.X, b.Y);
  canvas.LineTo(b.X, b.Y);
  canvas.LineTo(b.X, a.Y);
  canvas.LineTo(a.X, a.Y);
}

std::vector<TPreviewMark> PreviewMarks() {
  std::vector<TPreviewMark> marks;
  const auto add = [&marks](const cnc::TPosition& at, int32_t dy, cnc::TColor color, std::string text) {
    const cnc::TPositionI p = cnc::WorldToScreen(at);
    marks.push_back({p, {p.X + 2, p.Y + dy, 0}, color, std::move(text)});
  };
  add(cnc::TPosition{}, 2, kMarkWColor, texts::kMarkW);
  add(cnc::CurPos, -15, kMarkCColor, texts::kMarkC);
  for (std::size_t n = 1; n <= cnc::FixPoints.size(); ++n) {
    const cnc::TPosition& fix = cnc::FixPoints[n - 1];
    if (fix.X != 0.0 && fix.Y != 0.0) add(fix, 2, kMarkFixColor, std::to_string(n));
  }
  return marks;
}

cnc::TPosition HoverPoint(int32_t x, int32_t y, int32_t panelHeight) {
  cnc::TPosition p;
  p.X = (static_cast<double>(x) + cnc::PanX) / cnc::PreviewScale.X;
  p.Y = (static_cast<double>(panelHeight) - y + cnc::PanY) / cnc::PreviewScale.Y;
  p.Z = cnc::CurPos.Z;
  return p;
}

std::string HoverWarning(const cnc::TPosition& p) {
  if (p.X < cnc::Ust.TableMin.X) return texts::kXBelowMin;
  if (p.Y < cnc::Ust.TableMin.Y) return texts::kYBelowMin;
  if (p.X > cnc::Ust.TableMax.X) return texts::kXAboveMax;
  if (p.Y > cnc::Ust.TableMax.Y) return texts::kYAboveMax;
  return {};
}

bool ZoomStep(int32_t wheelDelta, int32_t x, int32_t y, int32_t imageHeight) {
  const int64_t yUp = static_cast<int64_t>(imageHeight) - 1 - y;
  WheelCount += wheelDelta < 1 ? -1 : 1;
  const double wx = (static_cast<double>(x) + cnc::PanX) / cnc::PreviewScale.X;
  const double wy = (static_cast<double>(yUp) + cnc::PanY) / cnc::PreviewScale.Y;
  double scale = cnc::PreviewScale.X;
  if (WheelCount >= 1) {
    if (cnc::PreviewScale.Y > 30.0) return false;
    scale *= 1.1;
  } else if (WheelCount < 0) {
    if (cnc::PreviewScale.Y < 0.1) return false;
    scale /= 1.1;
  }
  // The new view must keep the point under the mouse, the program and the
  // table inside 32-bit screen coordinates; otherwise the notch is refused
  // and counted like one at the scale limit.
  const double panX = std::round(wx * scale) - x;
  const double panY = std::round(wy * scale) - static_cast<double>(yUp);
  bool fits = scale > 0.0 && FitsScreen(panX) && FitsScreen(panY);
  for (double v : {cnc::ProgramBox.MinX, cnc::ProgramBox.MaxX, cnc::ProgramBox.MinY, cnc::ProgramBox.MaxY,
                   cnc::Ust.TableMin.X, cnc::Ust.TableMax.X, cnc::Ust.TableMin.Y, cnc::Ust.TableMax.Y}) {
    fits = fits && FitsScreen(v * scale);
  }
  if (!fits) return false;
  const bool changed = scale != cnc::PreviewScale.X;
  cnc::PreviewScale.X = scale;
  cnc::PreviewScale.Y = scale;
  WheelCount = 0;
  cnc::PanX = static_cast<int32_t>(panX);
  cnc::PanY = static_cast<int32_t>(panY);
  return changed;
}

int32_t AnimeNextLine(int32_t selected, int32_t count) {
  const int64_t n = static_cast<int64_t>(selected) + 1;
  return n < count ? static_cast<int32_t>(n) : -1;
}

TStepTimes StepTimes(double blockMin, double elapsedMin, double totalMin) {
  return {std::to_string(cnc::Round(blockMin * 60.0)) + texts::kSeconds,
          std::to_string(cnc::Round(elapsedMin)) + texts::kMinutes,
          std::to_string(cnc::Round(totalMin - elapsedMin)) + texts::kMinutes};
}

int32_t ToggledDigits(int32_t digits) { return digits == 3 ? 2 : 3; }

}  // namespace cncctl
