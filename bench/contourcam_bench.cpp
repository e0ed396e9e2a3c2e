// The contour CAM editor's two heavy actions against their 100 ms budget:
// "Конт->файл" of a 500-line contour in 100 passes, and a shape move in a
// 100,000-line program of 1,000 shapes, each with the redraw's parse of the
// whole program that follows it in the window.
#include "benchrun.h"
#include "camdoc.h"
#include "passes.h"
#include "program.h"
#include "shapes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kBudgetMs = 100.0;

cam::TParamTexts Texts(const char* depthPerPass, const char* depth) {
  cam::TParamTexts t = cam::InitialParamTexts();
  t[cam::kDiameter] = "3";
  t[cam::kRpm] = "6000";
  t[cam::kHorizontalFeed] = "300";
  t[cam::kVerticalFeed] = "60";
  t[cam::kDepthPerPass] = depthPerPass;
  t[cam::kCutDepth] = depth;
  t[cam::kRapidLift] = "15";
  t[cam::kSlowLift] = "3";
  return t;
}

// A closed 500-line contour: a polygon round a circle of 50 mm.
std::vector<std::string> Contour(int lines) {
  std::vector<std::string> out;
  for (int i = 1; i <= lines; ++i) {
    const double a = 6.283185307179586 * i / lines;
    out.push_back("G1 X" + std::to_string(50 + 50 * std::cos(a)) + " Y" + std::to_string(50 * std::sin(a)));
  }
  out.back() = "G1 X100 Y0";
  return out;
}

double gContourBestMs = 1e9;
double gMoveBestMs = 1e9;
size_t gMoveLines = 0;

void BM_ContourToFile(benchmark::State& state) {
  cnc::CoreProfile = cnc::cpCamEditor;
  for (auto _ : state) {
    state.PauseTiming();
    cam::TCamDoc doc;
    cam::StartProgram(doc, Texts("0.1", "-10"), {});
    doc.Program.back() = "G0 X100 Y0";
    doc.Contour = Contour(500);
    cam::RedrawDocument(doc);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    if (cam::ContourToProgram(doc)) state.SkipWithError("refused");
    cam::RedrawDocument(doc);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    gContourBestMs = std::min(gContourBestMs, ms);
    benchmark::DoNotOptimize(doc.Program.data());
  }
}
BENCHMARK(BM_ContourToFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// 1,000 shapes of about 100 lines: a square of 24 lines in 4 passes.
cam::TCamDoc BigProgram() {
  cam::TCamDoc doc;
  cam::StartProgram(doc, Texts("1", "-4"), {});
  cam::RedrawDocument(doc);
  for (int s = 0; s < 1000; ++s) {
    doc.Contour.clear();
    for (int i = 0; i < 6; ++i) {
      doc.Contour.push_back("G1 X" + std::to_string(10 + i) + " Y0");
      doc.Contour.push_back("G1 X" + std::to_string(10 + i) + " Y10");
      doc.Contour.push_back("G1 X0 Y10");
      doc.Contour.push_back("G1 X0 Y0");
    }
    // Each square is closed and starts at the origin: what a redraw would
    // derive, kept for the document's revision without parsing the growing
    // program a thousand times over.
    doc.Derived = cam::TDerived{};
    doc.DerivedRevision = doc.Revision;
    cam::ContourToProgram(doc);
  }
  return doc;
}

void BM_ShapeMove(benchmark::State& state) {
  cnc::CoreProfile = cnc::cpCamEditor;
  cam::TCamDoc doc = BigProgram();
  gMoveLines = doc.Program.size();
  cam::RebuildShapeList(doc);
  int32_t row = 500;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    cam::MoveShapeLater(doc, row);
    cam::RebuildShapeList(doc);
    doc.Contour = cam::ShapeLines(doc, row - 1);
    doc.Element = cam::ExtractShapeContour(doc, row - 1);
    cam::RedrawDocument(doc);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    gMoveBestMs = std::min(gMoveBestMs, ms);
    row = row > 2 ? row - 1 : 500;
  }
}
BENCHMARK(BM_ShapeMove)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (!cnc::bench::RunBenchmarks(argc, argv)) return 1;
  std::printf("Конт->файл, 500 lines x 100 passes, with the redraw's parse: %.1f ms (%.2f of the %.0f ms budget)\n",
              gContourBestMs, gContourBestMs / kBudgetMs, kBudgetMs);
  std::printf("shape move in %zu lines of 1000 shapes, with rebuild and parse: %.1f ms (%.2f of the %.0f ms budget)\n",
              gMoveLines, gMoveBestMs, gMoveBestMs / kBudgetMs, kBudgetMs);
  return 0;
}
