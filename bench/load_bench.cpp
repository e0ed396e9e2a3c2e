// Loading a generated surfacing program of a million lines as the Load
// button does: the file read and split, every line interpreted and checked,
// the box and the time estimate, the core's line list and both listings
// shown (two list views, laid out and painted offscreen). The time is set
// against interpreting the same lines alone, measured in the same run.
//
// The program file is written by a child process, so that the peak memory
// reported is the loader's own and not the generator's. After the figures
// of the million-line program, a ten-million-line program is loaded once
// with the window's event hook timed: the longest stretch without events
// is what the operator would feel as a frozen window.
#include "gcode.h"
#include "gen_program.h"
#include "listingmodel.h"
#include "loader.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kProgramLines = 1'000'000;
constexpr std::size_t kHugeProgramLines = 10'000'000;

std::string gProgramPath;
std::unique_ptr<QListView> gLb1, gLb2;
double gBestLoadS = 1e9;
double gBestInterpS = 1e9;
long gPeakAfterFirstLoadKb = 0;

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Processor time of this thread: what the loader spends, whatever else the
// machine runs meanwhile.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

bool WriteProgramInChild(const std::string& path, std::size_t lines) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const auto program = cnc::bench::GenerateSurfacingProgram(lines);
    std::ofstream out(path, std::ios::binary);
    for (const auto& line : program) out << line << '\n';
    out.close();
    std::_Exit(out ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

cncctl::TLoadHost Host() {
  cncctl::TLoadHost host;
  host.ShowNotice = [](const QString& t) { std::fprintf(stderr, "notice: %s\n", qPrintable(t)); };
  host.ShowMessage = [](const QString&) {};
  host.AskToolDiameter = [](int32_t) {};
  host.SetListings = [](const std::vector<std::string>* lines) {
    cncctl::SetListing(gLb1.get(), lines);
    cncctl::SetListing(gLb2.get(), lines);
  };
  return host;
}

// Load, then let the views lay out and paint what they show.
void BM_LoadProgram(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t r = cncctl::LoadGcodeFile(QString::fromStdString(gProgramPath), Host());
    gLb1->scrollToBottom();
    gLb2->scrollToTop();
    QApplication::processEvents();
    gBestLoadS = std::min(gBestLoadS, Seconds(t0));
    if (gPeakAfterFirstLoadKb == 0) gPeakAfterFirstLoadKb = PeakRssKb();
    if (r != cncctl::kLoadOk) state.SkipWithError("the generated program was refused");
    if (cnc::ProgramLines.size() != kProgramLines || gLb1->model()->rowCount() != static_cast<int>(kProgramLines)) {
      state.SkipWithError("not every line was listed");
    }
  }
}
BENCHMARK(BM_LoadProgram)->Unit(benchmark::kMillisecond)->Iterations(4);

// The interpreter alone over the loaded lines, as the interpreter benchmark
// runs it.
void BM_InterpretOnly(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    cnc::CurrentCmd = cnc::TGCommand{};
    cnc::CurrentCmd.Units = 21;
    cnc::CurrentCmd.Comp = 40;
    std::size_t failed = 0;
    for (const auto& line : cnc::ProgramLines) {
      cnc::CurrentCmd.Start = cnc::CurrentCmd.Target;
      failed += cnc::ParseGcodeLine(line) < 0;
    }
    benchmark::DoNotOptimize(cnc::CurrentCmd);
    gBestInterpS = std::min(gBestInterpS, Seconds(t0));
    if (failed != 0) state.SkipWithError("lines that do not read");
  }
}
BENCHMARK(BM_InterpretOnly)->Unit(benchmark::kMillisecond)->Iterations(4);

// Ten million lines, loaded once with the window's hooks timed.
void HugeLoad() {
  const std::string path = gProgramPath + ".huge";
  if (!WriteProgramInChild(path, kHugeProgramLines)) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  double lastCpuS = ThreadCpuSeconds();
  double longestGapS = 0.0;
  double longestCpuGapS = 0.0;
  double longestPassS = 0.0;  // one pass of the window's own events (painting, layout)
  int32_t events = 0;
  cncctl::TLoadHost host = Host();
  host.ProcessEvents = [&] {
    longestGapS = std::max(longestGapS, Seconds(last));
    longestCpuGapS = std::max(longestCpuGapS, ThreadCpuSeconds() - lastCpuS);
    const auto pass0 = Clock::now();
    QApplication::processEvents();
    longestPassS = std::max(longestPassS, Seconds(pass0));
    last = Clock::now();
    lastCpuS = ThreadCpuSeconds();
    ++events;
  };
  host.ShowProgress = [](int32_t) {};
  const auto t0 = Clock::now();
  last = t0;
  lastCpuS = ThreadCpuSeconds();
  const int32_t r = cncctl::LoadGcodeFile(QString::fromStdString(path), host);
  longestGapS = std::max(longestGapS, Seconds(last));
  longestCpuGapS = std::max(longestCpuGapS, ThreadCpuSeconds() - lastCpuS);
  const double loadS = Seconds(t0);
  // The listings' first pass of events after the load: their layout is
  // spread over later passes, the first one paints the top rows.
  const auto paint0 = Clock::now();
  QApplication::processEvents();
  const double firstPaintS = Seconds(paint0);
  std::filesystem::remove(path);
  std::printf("load: %zu lines %s in %.1f s, %d event passes, longest event-loop gap %.0f ms during the load "
              "(%.0f ms of the loader's own processor time), longest pass of the window's events %.0f ms, "
              "%.0f ms for the first pass after the load; goal under 200 ms\n",
              kHugeProgramLines, r == cncctl::kLoadOk ? "loaded" : "REFUSED", loadS, events, longestGapS * 1e3,
              longestCpuGapS * 1e3, longestPassS * 1e3, firstPaintS * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  gProgramPath = (std::filesystem::temp_directory_path() /
                  ("load_bench_" + std::to_string(getpid()) + ".nc")).string();
  if (!WriteProgramInChild(gProgramPath, kProgramLines)) {
    std::fprintf(stderr, "could not write %s\n", gProgramPath.c_str());
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  cnc::ResetCoreGlobals();
  cnc::Ust.MaxFeed.X = 2000.0;
  cnc::Ust.TableMin.Z = -10.0;
  cnc::Ust.TableMax.Z = 50.0;
  gLb1 = std::make_unique<QListView>();
  gLb2 = std::make_unique<QListView>();
  for (QListView* lb : {gLb1.get(), gLb2.get()}) {
    lb->resize(320, 600);
    lb->show();
  }
  QApplication::processEvents();
  const long startKb = PeakRssKb();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(gProgramPath);

  if (gBestLoadS < 1e9 && gBestInterpS < 1e9) {
    std::printf("load: %.0f ms for %zu lines, %.2f x interpreting alone (%.0f ms); goal under 1000 ms\n",
                gBestLoadS * 1e3, kProgramLines, gBestLoadS / gBestInterpS, gBestInterpS * 1e3);
  }
  std::printf("load: peak memory %.0f MB after the first load, %.0f MB after reloading "
              "(%.0f MB before it, Qt and the views); goal under 200 MB\n",
              gPeakAfterFirstLoadKb / 1024.0, PeakRssKb() / 1024.0, startKb / 1024.0);
  std::fflush(stdout);
  HugeLoad();
  gLb1.reset();
  gLb2.reset();
  return 0;
}
