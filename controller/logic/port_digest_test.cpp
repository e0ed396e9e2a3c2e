// Port-byte digests of whole runs, for showing that a change to the motion
// code leaves every move byte for byte as it was: the real programs of the
// corpus and seeded random programs on random machines, each through the
// controller's own run into the simulated board, one hash of the port bytes
// per program. Run it before and after the change and compare the outputs.
//
//   CNC_PORT_DIGEST=<file> build/tests/cncctl_tests --gtest_filter='PortDigest.*'
//
// CNC_PORT_DIGEST_SEEDS=<n> digests n seeds (default 1000),
// CNC_PORT_DIGEST_DIR=<folder> the programs of that folder in place of the
// corpus. Without CNC_PORT_DIGEST the case is skipped: the digests are not a
// table to keep, since every intended motion change would break it.
//
// Each program runs from a fresh state, the core's and the controller's, so
// that its hash does not depend on what ran before it in the process; every
// seventh program runs again at the end, in the other order, and must give
// the same hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "corpus_files.h"
#include "ctlglobals.h"
#include "motion_chain.h"
#include "motion_run_support.h"
#include "planner.h"
#include "portring.h"

namespace cncctl::port_digest_test {
namespace {

namespace fs = std::filesystem;

// The first lines of each program of the corpus: the whole of most, and
// minutes of machine time of the longest.
constexpr size_t kMaxLines = 3000;

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (const uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

// The checked-in programs and the full collection beside the checkout;
// CNC_PORT_DIGEST_DIR digests the programs of a folder of its own instead.
std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> dirs = {cnc::testing::CheckedInCorpusDir()};
  if (const std::optional<fs::path> shared = cnc::testing::SharedCorpusDir()) dirs.push_back(*shared);
  if (const char* dir = std::getenv("CNC_PORT_DIGEST_DIR")) dirs = {fs::path(dir)};
  std::vector<fs::path> files;
  for (const fs::path& dir : dirs) {
    for (const fs::path& file : cnc::testing::ProgramsIn(dir)) files.push_back(file);
  }
  return files;
}

// The lines up to the first that does not interpret, cut to the caps.
std::vector<std::string> RunnableLines(std::vector<std::string> lines) {
  if (const int32_t bad = testing::FirstBadLine(lines); bad >= 0) lines.resize(static_cast<size_t>(bad));
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  return lines;
}

struct TDigest {
  uint64_t Hash = 0;
  size_t Bytes = 0;
  int32_t Refused = -1;
};

TDigest RunDigest(const testing::TMotionMachine& machine, const std::vector<std::string>& lines, int32_t percent,
                  bool spindleByHand) {
  TDigest d;
  // The scope resets the core's state; the controller's is reset here.
  cnc::testing::TSimulatedBoardScope scope;
  ResetControllerState();
  cnc::testing::TBoardSimulator& sim = scope.Board();
  cnc::testing::UseTestMachineSettings();
  if (spindleByHand) cnc::Ust.SpinUpTime = cnc::TLimits{0, 0};
  if (!testing::ApplyMotionMachine(machine)) return d;
  if (!cnc::USBOpen()) return d;
  cnc::SendSettings();
  sim.RecordPortBytes(true);
  cnc::Hooks.ProcessMessages = [] { cnc::WorkerPass(); };
  testing::TProgramRun run;
  run.FeedOverridePercent = percent;
  run.Run(lines);
  for (int guard = 0; guard < 1000000 && !cnc::RingIsEmpty(); ++guard) cnc::WorkerPass();
  sim.RunUntilIdle();
  cnc::Hooks.ProcessMessages = nullptr;
  const std::vector<uint8_t> bytes = sim.ReplayedBytes();
  d.Hash = Fnv1a(bytes);
  d.Bytes = bytes.size();
  d.Refused = run.RefusedLine;
  return d;
}

// What a digest is taken of, kept to run it again.
struct TDigestRun {
  std::string Name;
  testing::TMotionMachine Machine;
  std::vector<std::string> Lines;
  int32_t Percent = 100;
  bool SpindleByHand = false;
  TDigest Digest;
};

void Print(std::FILE* out, const std::string& name, size_t lines, const TDigest& d) {
  std::fprintf(out, "%s lines=%zu bytes=%zu refused=%d hash=%016llx\n", name.c_str(), lines, d.Bytes,
               static_cast<int>(d.Refused), static_cast<unsigned long long>(d.Hash));
}

TEST(PortDigest, CorpusAndRandomSeeds) {
  const char* path = std::getenv("CNC_PORT_DIGEST");
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "CNC_PORT_DIGEST not set";
  std::FILE* out = std::fopen(path, "w");
  ASSERT_NE(out, nullptr);
  std::vector<TDigestRun> runs;
  const auto digest = [&](TDigestRun r) {
    r.Digest = RunDigest(r.Machine, r.Lines, r.Percent, r.SpindleByHand);
    Print(out, r.Name, r.Lines.size(), r.Digest);
    runs.push_back(std::move(r));
  };
  for (const fs::path& file : CorpusFiles()) {
    digest({file.filename().string(),
            {{200, 200, 200}, {6000, 6000, 3000}, {3000, 3000, 1500}, {0, 0, 0}},
            RunnableLines(cnc::testing::ReadLines(file)),
            400,
            true,
            {}});
  }
  const char* seedsText = std::getenv("CNC_PORT_DIGEST_SEEDS");
  const int64_t seeds = seedsText != nullptr ? std::strtoll(seedsText, nullptr, 10) : 1000;
  for (int64_t seed = 1; seed <= seeds; ++seed) {
    cnc::testing::TSeededChoices choices(static_cast<uint64_t>(seed));
    const cnc::testing::TChainProgram p = cnc::testing::RandomProgram(choices);
    if (testing::FirstBadLine(p.Lines) >= 0) {
      std::fprintf(out, "seed %lld: a line does not interpret\n", static_cast<long long>(seed));
      continue;
    }
    testing::TMotionMachine m;
    m.StepsPerMm = p.Machine.StepsPerMm;
    m.MaxFeedMmMin = p.Machine.MaxFeedMmMin;
    m.AccelMmS2 = p.Machine.AccelMmS2;
    m.BacklashSteps = p.Machine.BacklashSteps;
    digest({"seed " + std::to_string(seed), m, p.Lines, static_cast<int32_t>(std::lround(p.FeedOverride * 100)), false,
            {}});
  }
  for (size_t k = runs.size(); k-- > 0;) {
    if (k % 7 != 0) continue;
    const TDigestRun& r = runs[k];
    EXPECT_EQ(RunDigest(r.Machine, r.Lines, r.Percent, r.SpindleByHand).Hash, r.Digest.Hash)
        << r.Name << " gives another hash after other programs ran";
  }
  std::fclose(out);
}

}  // namespace
}  // namespace cncctl::port_digest_test
