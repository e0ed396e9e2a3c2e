// Real programs that no one here wrote, drawn with their compensated paths as
// the preview animation and the CAM view draw them. Whatever their dialect,
// drawing must finish and hand the canvas only shapes it can draw.
#include "garray.h"

#include "corpus_files.h"
#include "draw_program.h"
#include "geometry.h"
#include "preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace cnc {
namespace {

namespace fs = std::filesystem;

// Checks every operation as it arrives and counts what was drawn.
class CheckingCanvas final : public Canvas {
 public:
  explicit CheckingCanvas(std::string where) : where_(std::move(where)) {}
  void SetPenColor(TColor color) override { EXPECT_EQ(color >> 24, 0u) << where_; }
  void SetBrushColor(TColor) override {}
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t, int32_t) override { ++lines; }
  void Arc(const TRect& box, int32_t sx, int32_t sy, int32_t ex, int32_t ey) override {
    ++arcs;
    const int64_t w = int64_t{box.Right} - box.Left;
    const int64_t h = int64_t{box.Bottom} - box.Top;
    EXPECT_GT(w, 0) << where_;
    EXPECT_EQ(w, h) << where_ << ": arcs are circular";
    // Coinciding directions would leave the canvas guessing between nothing
    // and a full circle.
    const double cx = (static_cast<double>(box.Left) + box.Right) / 2;
    const double cy = (static_cast<double>(box.Top) + box.Bottom) / 2;
    const double a0 = std::atan2(cy - sy, sx - cx);
    const double a1 = std::atan2(cy - ey, ex - cx);
    EXPECT_GT(std::fabs(std::remainder(a1 - a0, kTwoPi)), 1e-6) << where_;
  }
  void Circle(int32_t, int32_t, int32_t r) override {
    ++circles;
    EXPECT_GT(r, 0) << where_;
  }
  void FillRect(const TRect&) override {}

  int lines = 0, arcs = 0, circles = 0;

 private:
  std::string where_;
};

bool IsFinite(const TPosition& p) {
  return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z);
}

struct Drawn {
  int lines = 0, arcs = 0, circles = 0;
};

Drawn DrawFile(const fs::path& file, TCoreProfile profile) {
  const auto lines = testing::ReadLines(file);
  const std::string where =
      file.filename().string() + (profile == cpCamEditor ? " (CAM)" : " (controller)");
  CheckingCanvas canvas(where);
  testing::DrawProgramFitted(lines, canvas, profile, 2000);
  EXPECT_TRUE(std::isfinite(PreviewScale.X) && PreviewScale.X > 0) << where;
  // The offsets of every block stay finite (no radius of zero divides).
  TGCommand cmd;
  cmd.Comp = 41;
  for (const auto& line : lines) {
    ParseAndDrawLine(cmd, line, canvas);
    TGCommand b = cmd;
    SegmentAngles(b);
    const TGCommand off = OffsetSegment(b);
    EXPECT_TRUE(IsFinite(off.Start) && IsFinite(off.Target) && IsFinite(off.IJK)) << where;
    EXPECT_TRUE(std::isfinite(b.StartAngle) && std::isfinite(b.EndAngle)) << where;
    if (::testing::Test::HasFailure()) break;
  }
  return {canvas.lines, canvas.arcs, canvas.circles};
}

TEST(GarrayCorpus, CheckedInProgramsDrawInBothProfiles) {
  const auto files = testing::ProgramsIn(testing::CheckedInCorpusDir());
  ASSERT_GE(files.size(), 5u);
  int arcsSeen = 0;
  for (const auto& f : files) {
    for (const auto profile : {cpController, cpCamEditor}) {
      const Drawn d = DrawFile(f, profile);
      arcsSeen += d.arcs + d.circles;
      if (f.filename() == "lcnc-tp-Cereal.ngc") {
        EXPECT_GT(d.lines, 2000) << f;
      }
    }
  }
  EXPECT_GT(arcsSeen, 0) << "the set has arcs and circles to draw";
}

TEST(GarrayCorpus, SharedCollectionDraws) {
  const auto dir = testing::SharedCorpusDir();
  if (!dir) GTEST_SKIP() << "no shared G-code collection beside the checkout";
  for (const auto& f : testing::ProgramsIn(*dir)) {
    for (const auto profile : {cpController, cpCamEditor}) DrawFile(f, profile);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace cnc
