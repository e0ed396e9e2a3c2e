// Loading a generated surfacing program of a million lines as the Load
// button does: the file read and split, every line interpreted and checked,
// the box and the time estimate, the core's line list and both listings
// shown (the window's two listing views, laid out and painted offscreen).
// The time is set against interpreting the same lines alone, measured in
// the same run.
//
// The program file is written by a child process, so that the peak memory
// reported is the loader's own and not the generator's. After the figures
// of the million-line program, a ten-million-line program is loaded once
// with the window's event hook timed: the longest stretch without events
// is what the operator would feel as a frozen window. The listings stand
// on two tabs as in the window (the G-code tab's in front), and the events
// are run on after the load until the shown listing has laid out every row,
// then the other tab is brought to the front and its listing timed alike.
// Between the two, Go's preparation of the million lines is measured: the
// memory it holds per line beside the load's.
#include "benchrun.h"
#include "garray.h"
#include "gcode.h"
#include "gen_program.h"
#include "listingmodel.h"
#include "listingview.h"
#include "loader.h"
#include "run.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTabWidget>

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
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kProgramLines = 1'000'000;
constexpr std::size_t kHugeProgramLines = 10'000'000;

std::string gProgramPath;
std::unique_ptr<QTabWidget> gTabs;
QListView* gLb1 = nullptr;
QListView* gLb2 = nullptr;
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

// Resident memory now (the second field of statm, in pages).
long RssKb() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  long sizePages = 0, residentPages = 0;
  const bool read = std::fscanf(statm, "%ld %ld", &sizePages, &residentPages) == 2;
  std::fclose(statm);
  return read ? residentPages * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
long gRssBeforeLoadKb = 0;
long gRssAfterFirstLoadKb = 0;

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
    cncctl::SetListing(gLb1, lines);
    cncctl::SetListing(gLb2, lines);
  };
  return host;
}

// Load, then let the views lay out and paint what they show.
void BM_LoadProgram(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t r = cncctl::LoadGcodeFile(QString::fromStdString(gProgramPath), Host());
    gLb1->scrollToBottom();
    QApplication::processEvents();
    gBestLoadS = std::min(gBestLoadS, Seconds(t0));
    if (gPeakAfterFirstLoadKb == 0) {
      gPeakAfterFirstLoadKb = PeakRssKb();
      gRssAfterFirstLoadKb = RssKb();
    }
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
    cnc::TInterpreter interp(cnc::TPosition{});
    std::size_t failed = 0;
    for (const auto& line : cnc::ProgramLines) failed += interp.NextLine(line) < 0;
    benchmark::DoNotOptimize(interp.Record());
    gBestInterpS = std::min(gBestInterpS, Seconds(t0));
    if (failed != 0) state.SkipWithError("lines that do not read");
  }
}
BENCHMARK(BM_InterpretOnly)->Unit(benchmark::kMillisecond)->Iterations(4);

struct TLayoutPasses {
  bool done = false;
  double seconds = 0.0;
  double longestPassS = 0.0;
};

// Runs `start` (nothing, or a switch of tabs), then the window's events
// until `view` has laid out all its rows (its scroll range spans them),
// timing `start` and every pass.
TLayoutPasses LayOut(QListView* view, const std::function<void()>& start) {
  using Clock = std::chrono::steady_clock;
  constexpr double kGiveUpS = 60.0;
  TLayoutPasses p;
  const auto t0 = Clock::now();
  start();
  auto last = t0;
  const int rows = view->model()->rowCount();
  while (Seconds(t0) < kGiveUpS) {
    p.longestPassS = std::max(p.longestPassS, Seconds(last));
    last = Clock::now();
    QApplication::processEvents();
    p.longestPassS = std::max(p.longestPassS, Seconds(last));
    last = Clock::now();
    const QScrollBar* bar = view->verticalScrollBar();
    const double unit = view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel ? view->sizeHintForRow(0) : 1;
    if (unit > 0 && bar->maximum() + bar->pageStep() >= 0.99 * rows * unit) {
      p.done = true;
      break;
    }
  }
  p.seconds = Seconds(t0);
  return p;
}

// Start's preparation of the loaded program: every line interpreted into
// the run's array of blocks before the first move. The run is stopped at
// its first line once the array is whole; what it holds then, set against
// the load's own memory, is what Go needs beyond the loaded program, per
// line (the figure the refusal of a Start without that memory names).
void StartMemory() {
  const std::size_t lines = cnc::ProgramLines.size();
  if (lines == 0) return;
  const long beforeKb = RssKb();
  cncctl::TRunView view;
  // The first call of the run pass: the array is complete.
  view.SelectLine = [](int32_t, bool) { cnc::StopFlag = true; };
  view.ShowFeed = [](const QString&) { cnc::StopFlag = true; };
  cncctl::StopLine = 0;
  cncctl::RunProgram(view);
  const long afterKb = RssKb();
  const bool whole = cnc::CmdArray.size() == lines;
  cnc::StopFlag = false;
  cnc::CmdArray = {};
  const double perLine = 1024.0 / static_cast<double>(lines);
  std::printf("start: Go's preparation holds %.0f bytes per line (%zu per interpreted block)%s beside the "
              "load's %.0f bytes per line resident after it and %.0f at its peak; a %zu-line program needs "
              "%.0f MB more at Start\n",
              (afterKb - beforeKb) * perLine, sizeof(cnc::TGCommand), whole ? "" : " (NOT every line)",
              (gRssAfterFirstLoadKb - gRssBeforeLoadKb) * perLine,
              (gPeakAfterFirstLoadKb - gRssBeforeLoadKb) * perLine, kHugeProgramLines,
              static_cast<double>(cncctl::RunMemoryBytes(kHugeProgramLines)) / (1024.0 * 1024.0));
  std::fflush(stdout);
}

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
  const TLayoutPasses front = LayOut(gLb1, [] {});
  const TLayoutPasses behind = LayOut(gLb2, [] { gTabs->setCurrentIndex(1); });
  gTabs->setCurrentIndex(0);
  std::filesystem::remove(path);
  std::printf("load: %zu lines %s in %.1f s, %d event passes, longest event-loop gap %.0f ms during the load "
              "(%.0f ms of the loader's own processor time), longest pass of the window's events %.0f ms; "
              "the shown listing laid out %s in %.1f s after the load, longest pass %.0f ms; the other tab's "
              "listing %s in %.1f s once shown, longest pass %.0f ms (the tab switch itself included); "
              "goal under 200 ms\n",
              kHugeProgramLines, r == cncctl::kLoadOk ? "loaded" : "REFUSED", loadS, events, longestGapS * 1e3,
              longestCpuGapS * 1e3, longestPassS * 1e3, front.done ? "whole" : "NOT whole", front.seconds,
              front.longestPassS * 1e3, behind.done ? "whole" : "NOT whole", behind.seconds,
              behind.longestPassS * 1e3);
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
  gTabs = std::make_unique<QTabWidget>();
  gLb1 = new cncctl::TListingView;
  gLb2 = new cncctl::TListingView;
  gTabs->addTab(gLb1, QStringLiteral("G-code"));
  gTabs->addTab(gLb2, QStringLiteral("Work"));
  gTabs->resize(320, 600);
  gTabs->show();
  QApplication::processEvents();
  const long startKb = PeakRssKb();
  gRssBeforeLoadKb = RssKb();

  if (!cnc::bench::RunBenchmarks(argc, argv)) return 1;
  std::filesystem::remove(gProgramPath);

  if (gBestLoadS < 1e9 && gBestInterpS < 1e9) {
    std::printf("load: %.0f ms for %zu lines, %.2f x interpreting alone (%.0f ms); goal under 1000 ms\n",
                gBestLoadS * 1e3, kProgramLines, gBestLoadS / gBestInterpS, gBestInterpS * 1e3);
  }
  std::printf("load: peak memory %.0f MB after the first load, %.0f MB after reloading "
              "(%.0f MB before it, Qt and the views); goal under 200 MB\n",
              gPeakAfterFirstLoadKb / 1024.0, PeakRssKb() / 1024.0, startKb / 1024.0);
  std::fflush(stdout);
  StartMemory();
  HugeLoad();
  gTabs.reset();
  return 0;
}
