#include "qpainter_canvas.h"

#include "corpus_files.h"
#include "draw_program.h"
#include "gen_program.h"
#include "preview.h"
#include "testing/pixel_hash.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <limits>
#include <string>
#include <vector>

namespace cnc {
namespace {

constexpr int kSize = 200;

class QPainterCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreGlobals();
    image = QImage(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::black);
  }
  void TearDown() override { ResetCoreGlobals(); }

  // The pixel as 0xBBGGRR, the canvas's own order.
  TColor At(int x, int y) const {
    const QRgb p = image.pixel(x, y);
    return static_cast<TColor>(qBlue(p)) << 16 | static_cast<TColor>(qGreen(p)) << 8 |
           static_cast<TColor>(qRed(p));
  }
  // Whether any pixel within `radius` of (x, y) has the colour: raster
  // arcs may land a pixel beside the ideal curve.
  bool Near(int x, int y, TColor color, int radius = 1) const {
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < kSize && py < kSize && At(px, py) == color) return true;
      }
    }
    return false;
  }
  // The pixels in which draw, run through a canvas on `image`, differs from
  // the same drawing sent wholly to QPainter on a copy of it (by a clip
  // covering everything, which changes no pixel).
  int PixelsDifferingFromQPainters(const std::function<void(QPainterCanvas&)>& draw) {
    QImage painted = image.copy();
    for (QImage* target : {&image, &painted}) {
      QPainterCanvas canvas(*target);
      if (target == &painted) canvas.Painter().setClipRect(QRect(0, 0, target->width(), target->height()));
      draw(canvas);
    }
    int differ = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) differ += image.pixel(x, y) != painted.pixel(x, y) ? 1 : 0;
    return differ;
  }
  int Count(TColor color) const {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += At(x, y) == color ? 1 : 0;
    return n;
  }

  QImage image;
};

TEST_F(QPainterCanvasTest, ColoursAreBlueGreenRedAndLinesAreOnePixelWithoutAntialiasing) {
  {
    QPainterCanvas canvas(image);
    canvas.SetPenColor(0x0000FF);
    canvas.MoveTo(10, 20);
    canvas.LineTo(110, 20);
    canvas.SetPenColor(0xFF0000);
    canvas.LineTo(110, 120);
  }
  EXPECT_EQ(qRed(image.pixel(50, 20)), 255);
  EXPECT_EQ(At(50, 20), 0x0000FFu);
  EXPECT_EQ(At(110, 70), 0xFF0000u);
  EXPECT_EQ(At(50, 19), kColorBlack);
  EXPECT_EQ(At(50, 21), kColorBlack);
  // Only the two exact colours and black: no blended edge pixels.
  EXPECT_EQ(Count(0x0000FF) + Count(0xFF0000) + Count(kColorBlack), kSize * kSize);
  EXPECT_GE(Count(0x0000FF), 100);
}

// Lines set straight into the image must look like QPainter's own: the
// same pixels give or take one, on the image and clipped at its edges.
TEST_F(QPainterCanvasTest, DirectLinesMatchQPaintersLinesAndClipAtTheEdges) {
  struct Line {
    int32_t x0, y0, x1, y1;
  };
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const Line lines[] = {
      {10, 10, 190, 30},   {190, 40, 10, 60},   {20, 190, 30, 10},  {100, 100, 100, 100},
      {50, 150, 150, 150}, {150, 5, 150, 195},  {-50, -80, 250, 220}, {-1000, 100, 1000, 120},
      {100, -kMax, 100, kMax}, {-kMax, -kMax + 7, kMax, kMax - 9}, {300, 300, 400, 250},
  };
  for (const auto& l : lines) {
    QImage direct(kSize, kSize, QImage::Format_RGB32);
    QImage painted(kSize, kSize, QImage::Format_RGB32);
    direct.fill(Qt::black);
    painted.fill(Qt::black);
    for (QImage* target : {&direct, &painted}) {
      QPainterCanvas canvas(*target);
      // A clip covering everything changes no pixel but routes the lines
      // through QPainter.
      if (target == &painted) canvas.Painter().setClipRect(QRect(0, 0, kSize, kSize));
      canvas.SetPenColor(kColorWhite);
      canvas.MoveTo(l.x0, l.y0);
      canvas.LineTo(l.x1, l.y1);
    }
    const auto litNear = [](const QImage& img, int x, int y) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int px = x + dx, py = y + dy;
          if (px >= 0 && py >= 0 && px < kSize && py < kSize && (img.pixel(px, py) & 0xFFFFFF) != 0)
            return true;
        }
      return false;
    };
    int litDirect = 0, litPainted = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if ((direct.pixel(x, y) & 0xFFFFFF) != 0) {
          ++litDirect;
          EXPECT_TRUE(litNear(painted, x, y)) << l.x0 << "," << l.y0 << " " << x << "," << y;
        }
        if ((painted.pixel(x, y) & 0xFFFFFF) != 0) {
          ++litPainted;
          EXPECT_TRUE(litNear(direct, x, y)) << l.x0 << "," << l.y0 << " " << x << "," << y;
        }
      }
    }
    EXPECT_NEAR(litDirect, litPainted, 2) << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1;
  }
}

TEST_F(QPainterCanvasTest, LinesOnImagesOfOtherFormatsGoThroughQPainter) {
  QImage rgb(kSize, kSize, QImage::Format_RGB888);
  rgb.fill(Qt::black);
  {
    QPainterCanvas canvas(rgb);
    canvas.SetPenColor(0x0000FF);
    canvas.MoveTo(10, 10);
    canvas.LineTo(100, 10);
  }
  EXPECT_EQ(rgb.pixel(50, 10), qRgb(255, 0, 0));
  EXPECT_EQ(rgb.pixel(50, 11), qRgb(0, 0, 0));
}

TEST_F(QPainterCanvasTest, ArcRunsCounterClockwiseFromStartToEndDirection) {
  {
    QPainterCanvas canvas(image);
    canvas.SetPenColor(kColorWhite);
    // Centre (100, 100), radius 50: from east to north, the upper right quarter.
    canvas.Arc(TRect{50, 50, 150, 150}, 150, 100, 100, 50);
    canvas.SetPenColor(kColorYellow);
    // From north back to east the long way: the other three quarters.
    canvas.Arc(TRect{40, 40, 160, 160}, 100, 40, 160, 100);
  }
  EXPECT_TRUE(Near(135, 65, kColorWhite));   // upper right, on the quarter
  EXPECT_FALSE(Near(65, 135, kColorWhite));  // lower left is not
  EXPECT_FALSE(Near(135, 135, kColorWhite));
  EXPECT_TRUE(Near(58, 58, kColorYellow));
  EXPECT_TRUE(Near(58, 142, kColorYellow));
  EXPECT_TRUE(Near(142, 142, kColorYellow));
  EXPECT_FALSE(Near(142, 58, kColorYellow, 3));
}

TEST_F(QPainterCanvasTest, ArcWithCoincidingDirectionsDrawsNothingAndCircleDrawsAllAround) {
  {
    QPainterCanvas canvas(image);
    canvas.SetPenColor(kColorWhite);
    canvas.Arc(TRect{50, 50, 150, 150}, 150, 100, 190, 100);
    EXPECT_EQ(Count(kColorWhite), 0);
    canvas.Circle(100, 100, 40);
  }
  for (const auto& [x, y] : {std::pair{140, 100}, {60, 100}, {100, 60}, {100, 140}}) {
    EXPECT_TRUE(Near(x, y, kColorWhite)) << x << "," << y;
  }
  EXPECT_EQ(At(100, 100), kColorBlack);
}

TEST_F(QPainterCanvasTest, CircleStaysAnOutlineAfterTheHostPaintedWithABrush) {
  {
    QPainterCanvas canvas(image);
    canvas.Painter().setBrush(Qt::red);
    canvas.Painter().drawRect(QRect(0, 0, 5, 5));  // a host's mark
    canvas.SetPenColor(kColorWhite);
    canvas.Circle(100, 100, 40);
  }
  EXPECT_TRUE(Near(140, 100, kColorWhite));
  EXPECT_EQ(At(100, 100), kColorBlack) << "the circle was filled with the host's brush";
}

TEST_F(QPainterCanvasTest, FillCoversTheRectangleWithoutItsRightAndBottomEdge) {
  {
    QPainterCanvas canvas(image);
    canvas.SetBrushColor(0x00FF00);
    canvas.FillRect(TRect{10, 10, 20, 30});
  }
  EXPECT_EQ(Count(0x00FF00), 10 * 20);
  EXPECT_EQ(At(10, 10), 0x00FF00u);
  EXPECT_EQ(At(19, 29), 0x00FF00u);
  EXPECT_EQ(At(20, 29), kColorBlack);
}

TEST_F(QPainterCanvasTest, ShapesFarOffTheImageAreClippedQuickly) {
  const auto t0 = std::chrono::steady_clock::now();
  {
    QPainterCanvas canvas(image);
    canvas.SetPenColor(kColorWhite);
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    canvas.MoveTo(kMin, kMin);
    canvas.LineTo(kMax, kMax);
    canvas.Circle(kMax, kMax, kMax);
    canvas.Arc(TRect{kMin, kMin, kMax, kMax}, kMax, 0, 0, kMin);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 2.0);
  EXPECT_GT(Count(kColorWhite), 0) << "the diagonal crosses the image";
}

// Arcs and circles drawn again (as depth passes draw them) are set from the
// pixels QPainter set the first times: they must be QPainter's pixels
// exactly, at the edges of the image and beyond them, in every colour, and
// again once a host's painter state has to go through QPainter.
TEST_F(QPainterCanvasTest, RepeatedArcsAndCirclesSetQPaintersOwnPixels) {
  struct Shape {
    bool circle;
    TRect box;  // a circle's centre in Left, Top and radius in Right
    int32_t sx, sy, ex, ey;
  };
  std::vector<Shape> shapes = {
      {false, {90, 90, 110, 110}, 110, 100, 100, 90},     // a small quarter
      {false, {20, 20, 180, 180}, 20, 100, 180, 100},     // half of a large one
      {false, {-30, 150, 30, 210}, 30, 180, -30, 180},    // across the corner
      {false, {150, -40, 260, 70}, 150, 15, 205, 70},     // across two edges
      {false, {500, 500, 540, 540}, 540, 520, 520, 500},  // wholly off the image
      {false, {-5, -5, 5, 5}, 5, 0, -5, 0},
      {true, {60, 140, 12, 0}, 0, 0, 0, 0},
      {true, {199, 0, 30, 0}, 0, 0, 0, 0},
      {true, {100, 100, 90, 0}, 0, 0, 0, 0},  // beyond the area worth keeping
      {true, {-300, 100, 10, 0}, 0, 0, 0, 0},
      {true, {40, 40, 0, 0}, 0, 0, 0, 0},
  };
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> at(-20, kSize + 20), radius(1, 40);
  for (int i = 0; i < 40; ++i) {
    const int32_t cx = at(rng), cy = at(rng), r = radius(rng);
    shapes.push_back({i % 4 == 0, i % 4 == 0 ? TRect{cx, cy, r, 0} : TRect{cx - r, cy - r, cx + r, cy + r},
                      at(rng), at(rng), at(rng), at(rng)});
  }
  std::vector<size_t> order;
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < shapes.size(); ++i) order.push_back(i);
  std::shuffle(order.begin(), order.end(), rng);
  const TColor colours[] = {kColorWhite, kColorYellow, 0x0000FF, kColorBlue, kColorGreen};

  const int differ = PixelsDifferingFromQPainters([&](QPainterCanvas& canvas) {
    const auto draw = [&](size_t k) {
      const Shape& s = shapes[order[k]];
      canvas.SetPenColor(colours[k % std::size(colours)]);
      if (s.circle) {
        canvas.Circle(s.box.Left, s.box.Top, s.box.Right);
      } else {
        canvas.Arc(s.box, s.sx, s.sy, s.ex, s.ey);
      }
    };
    for (size_t k = 0; k < order.size(); ++k) draw(k);
    canvas.Painter().setRenderHint(QPainter::Antialiasing, true);
    for (size_t k = 0; k < 20; ++k) draw(k);
  });
  EXPECT_EQ(differ, 0);
  EXPECT_GT(Count(kColorYellow), 100);
}

// The same arcs and circles moved about the image (as a pocketing job draws
// its few radii everywhere) are set from the pixels QPainter set for them
// elsewhere: at every place they must be QPainter's own pixels, right up to
// the image's edges, across them and beyond them.
TEST_F(QPainterCanvasTest, MovedArcsAndCirclesSetQPaintersOwnPixels) {
  struct Template {
    bool circle;
    int32_t w, h;  // a circle's radius in w
    int32_t sx, sy, ex, ey;  // an arc's directions, from the box's centre
  };
  const Template templates[] = {
      {false, 20, 20, 10, 0, 0, -10},   // a quarter
      {false, 41, 41, 20, 0, -20, 0},   // an upper half, odd box
      {false, 30, 16, -15, 3, 15, 3},   // most of an ellipse, from the left
      {false, 6, 6, 3, 1, 3, -1},       // nearly a whole small circle
      {true, 9, 0, 0, 0, 0, 0},
      {true, 1, 0, 0, 0, 0, 0},
      {true, 33, 0, 0, 0, 0, 0},
  };
  const TColor colours[] = {kColorWhite, kColorYellow, 0x0000FF, kColorBlue, kColorGreen};

  const int differ = PixelsDifferingFromQPainters([&](QPainterCanvas& canvas) {
    size_t k = 0;
    for (const Template& t : templates) {
      const int32_t w = t.circle ? 2 * t.w : t.w, h = t.circle ? 2 * t.w : t.h;
      // Corners of the box: off the image, cut by an edge, with the two
      // pixels of margin just over, on or just inside an edge, and inside.
      const std::vector<int32_t> lefts = {-60, -25, 1, 2, 3, 37, 88, kSize - 4 - w, kSize - 3 - w, kSize - 2 - w,
                                          kSize - 30};
      const std::vector<int32_t> tops = {-25, 1, 2, 3, 61, kSize - 4 - h, kSize - 3 - h, kSize - 2 - h, kSize + 5};
      for (const int32_t top : tops) {
        for (const int32_t left : lefts) {
          canvas.SetPenColor(colours[k++ % std::size(colours)]);
          if (t.circle) {
            canvas.Circle(left + t.w, top + t.w, t.w);
          } else {
            const int32_t cx = left + w / 2, cy = top + h / 2;
            canvas.Arc(TRect{left, top, left + w, top + h}, cx + t.sx, cy + t.sy, cx + t.ex, cy + t.ey);
          }
        }
      }
    }
  });
  EXPECT_EQ(differ, 0);
  EXPECT_GT(Count(kColorYellow), 100);
}

// The core's drawing through the Qt canvas, end to end: a program-like set
// of blocks lands where the view puts it.
TEST_F(QPainterCanvasTest, DrawSegmentPaintsTheBlocksOfAView) {
  Hooks.PreviewPanelHeight = [] { return kSize; };
  PreviewScale = MakePos(2, 2, 0);
  PanX = -100;
  PanY = -100;  // world (0, 0) at screen (100, 100)
  ProgramBox.MinZ = -10;
  {
    QPainterCanvas canvas(image);
    ClearCanvas(canvas);
    TGCommand line;
    line.Motion = 1;
    line.Start = MakePos(-40, 30, -10);
    line.Target = MakePos(40, 30, -10);
    DrawSegment(canvas, line, 0);
    TGCommand circle;
    circle.Motion = 2;
    circle.Start = MakePos(20, 0, 0);
    circle.Target = circle.Start;
    circle.IJK = MakePos(-20, 0, 0);
    DrawSegment(canvas, circle, 0);
  }
  EXPECT_EQ(At(100, 40), kColorBlue);     // the deep line at world Y 30
  EXPECT_EQ(At(21, 40), kColorBlue);
  EXPECT_EQ(At(100, 41), kColorBlack);
  EXPECT_TRUE(Near(140, 100, kColorWhite));  // the circle, radius 40 px
  EXPECT_TRUE(Near(60, 100, kColorWhite));
  EXPECT_TRUE(Near(100, 140, kColorWhite));
  EXPECT_TRUE(Near(100, 60, kColorWhite));
}

// Real programs through the core and QPainter together: nothing may crash or
// hang in the raster engine, and a program that moves leaves pixels behind.
TEST(QPainterCanvasCorpus, ProgramsDrawOnAFullSizePreviewImage) {
  std::vector<std::filesystem::path> files = testing::ProgramsIn(testing::CheckedInCorpusDir());
  ASSERT_FALSE(files.empty());
  if (const auto shared = testing::SharedCorpusDir()) {
    const auto more = testing::ProgramsIn(*shared);
    files.insert(files.end(), more.begin(), more.end());
  }
  constexpr int kPreviewSize = 2000;
  QImage image(kPreviewSize, kPreviewSize, QImage::Format_RGB32);
  for (const auto& f : files) {
    const auto lines = testing::ReadLines(f);
    for (const auto profile : {cpController, cpCamEditor}) {
      image.fill(Qt::red);
      {
        QPainterCanvas canvas(image);
        testing::DrawProgramFitted(lines, canvas, profile, kPreviewSize);
      }
      EXPECT_EQ(image.pixel(kPreviewSize - 1, 0), qRgb(0, 0, 0)) << f << ": cleared first";
      bool drawn = false;
      for (int y = 0; y < image.height() && !drawn; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width() && !drawn; ++x) drawn = (row[x] & 0xFFFFFF) != 0;
      }
      // The fit puts the lowest Y on the row just below the image, so only a
      // program that also spans Y is sure to show.
      const TProgramBox box = testing::MeasureProgram(lines);
      if (box.MaxX - box.MinX > 1.0 && box.MaxY - box.MinY > 1.0) {
        EXPECT_TRUE(drawn) << f;
      }
    }
  }
}

// What a CAM program of depth passes looks like to the drawing: the same
// rounded rectangles, arcs and circles again and again, each pass deeper,
// with the compensated copy beside them.
std::vector<std::string> PassesProgram() {
  std::vector<std::string> out = {"G21 G90", "T300 M6", "G0 Z5"};
  for (int shape = 0; shape < 3; ++shape) {
    const int x = 10 + shape * 35, y = 10 + shape * 12;
    for (int pass = 1; pass <= 4; ++pass) {
      const std::string z = "Z-" + std::to_string(pass);
      out.push_back("G0 X" + std::to_string(x) + " Y" + std::to_string(y + 4));
      out.push_back(shape == 1 ? "G42" : "G41");
      out.push_back("G1 " + z + " F300");
      out.push_back("G1 Y" + std::to_string(y + 20));
      out.push_back("G2 X" + std::to_string(x + 4) + " Y" + std::to_string(y + 24) + " I4 J0");
      out.push_back("G1 X" + std::to_string(x + 26));
      out.push_back("G2 X" + std::to_string(x + 30) + " Y" + std::to_string(y + 20) + " I0 J-4");
      out.push_back("G1 Y" + std::to_string(y + 4));
      out.push_back("G3 X" + std::to_string(x + 26) + " Y" + std::to_string(y) + " I-4 J0");
      out.push_back("G1 X" + std::to_string(x + 4));
      out.push_back("G3 X" + std::to_string(x) + " Y" + std::to_string(y + 4) + " I0 J4");
      out.push_back("G40 G0 Z5");
      out.push_back("G0 X" + std::to_string(x + 15) + " Y" + std::to_string(y + 12));
      out.push_back("G1 " + z);
      out.push_back("G2 X" + std::to_string(x + 15) + " Y" + std::to_string(y + 12) + " I-3 J0.5");
      out.push_back("G0 Z5");
    }
  }
  return out;
}


// Every pixel of the previews as they were drawn when these hashes were
// taken: the drawing path may get faster, but not one pixel may move. Each
// program is fitted to a 1000-pixel panel on an image 700 pixels wide, so
// that part of it runs beyond the image's edge. On a mismatch the image is
// written beside the test for a look.
TEST(QPainterCanvasGolden, ProgramsDrawTheSamePixels) {
  struct Case {
    const char* program;  // a checked-in corpus file, or a generated one
    TCoreProfile profile;
    const char* sha1;
  };
  const Case cases[] = {
      {"cncjs-helical-thread-milling.gcode", cpController, "a9a92bcfbde77355241ca87a3a9d6b8a96784b8e"},
      {"cncjs-helical-thread-milling.gcode", cpCamEditor, "e4f3ee1577537183d0b43a43dc5b70a712e586e1"},
      {"lcnc-ncfiles-mmount.ngc", cpController, "1eff5ca08cfab8558756c402110040256b78c8ae"},
      {"lcnc-ncfiles-mmount.ngc", cpCamEditor, "71f1ec667c508abd82a9ab24d242a24453d0c199"},
      {"lcnc-ncfiles-tort.ngc", cpController, "3865c915c783e470e2310400360d43783e3b0027"},
      {"lcnc-ncfiles-tort.ngc", cpCamEditor, "874d8788234f370882a1bd48c3b67053a999eb1f"},
      {"passes", cpController, "4bfbddf67723653204969deb9e65a7d9470786be"},
      {"passes", cpCamEditor, "675e5c604505d1ec7048d68546fa6723cbdf1280"},
      {"surfacing", cpController, "fee3ad43e8f894eb953141f8553b556363ac2dda"},
      {"surfacing", cpCamEditor, "752ffaeebd4593dbeedd8e8eb48e52c487a36cff"},
  };
  for (const Case& c : cases) {
    const std::string name = c.program;
    std::vector<std::string> lines;
    if (name == "passes") {
      lines = PassesProgram();
    } else if (name == "surfacing") {
      lines = bench::GenerateSurfacingProgram(3000);
    } else {
      lines = testing::ReadLines(testing::CheckedInCorpusDir() / name);
    }
    ASSERT_FALSE(lines.empty()) << name;
    QImage image(700, 1000, QImage::Format_RGB32);
    image.fill(Qt::red);
    {
      QPainterCanvas canvas(image);
      testing::DrawProgramFitted(lines, canvas, c.profile, 1000);
    }
    const std::string got = testing::PixelHash(image);
    const std::string label = name + (c.profile == cpController ? " controller" : " cam");
    if (got != c.sha1) {
      const std::string png = "golden-" + label + ".png";
      image.save(QString::fromStdString(png));
      ADD_FAILURE() << label << ": pixels hash to {\"" << name << "\", "
                    << (c.profile == cpController ? "cpController" : "cpCamEditor") << ", \"" << got
                    << "\"}, image in " << png;
    }
  }
}

}  // namespace
}  // namespace cnc
