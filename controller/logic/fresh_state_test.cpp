// A run after the tests' reset is the run of a fresh process. The reset
// test of each group checks the fields someone remembered to name; state
// that lives beside the groups (a queue's own record, a flag of a unit)
// is only caught by what it does: a run stopped halfway leaves the most of
// it, so the same program run again after the reset must send the board
// the very bytes that a new process of this executable sends.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "cncglobals.h"
#include "ctlglobals.h"
#include "motion_chain.h"
#include "motion_run_check.h"
#include "motion_run_support.h"
#include "portring.h"
#include "run.h"
#include "usblink.h"

extern char** environ;

namespace cncctl::fresh_state_test {
namespace {

namespace fs = std::filesystem;

// The child run writes its port bytes to the file this names.
constexpr char kBytesFileVar[] = "CNC_FRESH_STATE_BYTES";
// A seeded random program: arcs, G91, inch, feed changes, on a machine with
// play, long enough to stop in the middle.
constexpr uint64_t kSeed = 7;

cnc::testing::TChainProgram Program() {
  cnc::testing::TSeededChoices choices(kSeed);
  return cnc::testing::RandomProgram(choices);
}

void ResetAll() {
  ResetControllerState();
  cnc::ResetCoreGlobals();
}

// The program through the controller's run into a simulated board; the
// window closed (StopForExit, as the shutdown does) once `stopAfterMoves`
// moves have gone to pulse generation, never when it is negative.
std::vector<uint8_t> PortBytes(const cnc::testing::TChainProgram& p, int32_t stopAfterMoves,
                               int32_t* movesRun = nullptr) {
  cnc::testing::TSimulatedBoardScope scope;
  cnc::testing::TBoardSimulator& sim = scope.Board();
  cnc::testing::UseTestMachineSettings();
  EXPECT_TRUE(testing::ApplyMotionMachine(testing::MotionMachineOf(p)));
  EXPECT_TRUE(cnc::USBOpen());
  cnc::SendSettings();
  sim.RecordPortBytes(true);
  cnc::Hooks.ProcessMessages = [] { cnc::WorkerPass(); };
  int32_t moves = 0;
  testing::TProgramRun run;
  run.FeedOverridePercent = static_cast<int32_t>(std::lround(p.FeedOverride * 100));
  run.OnMoveRun = [&](const testing::TMoveDone&) {
    if (++moves == stopAfterMoves) StopForExit();
  };
  run.Run(p.Lines);
  for (int guard = 0; guard < 1000000 && !cnc::RingIsEmpty(); ++guard) cnc::WorkerPass();
  sim.RunUntilIdle();
  cnc::Hooks.ProcessMessages = nullptr;
  if (movesRun != nullptr) *movesRun = moves;
  return sim.ReplayedBytes();
}

// This case alone in a new process of this executable, which writes the
// bytes of one whole run into a file.
std::vector<uint8_t> PortBytesOfAFreshProcess() {
  const fs::path file = fs::temp_directory_path() / ("fresh_state_" + std::to_string(::getpid()) + ".bin");
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  const std::string var = std::string(kBytesFileVar) + "=" + file.string();
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "GTEST_", 6) != 0) env.push_back(*e);  // no sharding: the child runs this case
  }
  env.push_back(const_cast<char*>(var.c_str()));
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return {};
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::error_code ec;
  fs::remove(file, ec);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child run failed";
  return bytes;
}

TEST(FreshState, ARunAfterAStopAndTheResetSendsWhatANewProcessSends) {
  const cnc::testing::TChainProgram p = Program();
  if (const char* out = std::getenv(kBytesFileVar)) {
    const std::vector<uint8_t> bytes = PortBytes(p, -1);
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
    return;
  }
  ResetAll();
  int32_t total = 0;
  PortBytes(p, -1, &total);
  ASSERT_GE(total, 6) << "seed " << kSeed << " makes too short a program to stop in its middle";
  ResetAll();
  int32_t stoppedAt = 0;
  PortBytes(p, total / 2, &stoppedAt);
  ASSERT_LT(stoppedAt, total);  // the stop ended the run early
  ResetAll();
  const std::vector<uint8_t> again = PortBytes(p, -1);
  ResetAll();

  const std::vector<uint8_t> fresh = PortBytesOfAFreshProcess();
  ASSERT_FALSE(fresh.empty());
  ASSERT_EQ(again.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) ASSERT_EQ(again[i], fresh[i]) << "port byte " << i << " of " << fresh.size();
}

}  // namespace
}  // namespace cncctl::fresh_state_test
