// Program files read a piece at a time give the same lines as the whole
// file split at once, wherever a line end falls; a file larger than the
// controller holds is refused by its size, with the limit, and never read.
#include "programfile.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "loader.h"
#include "pacing_test_support.h"

namespace cncctl {
namespace {

namespace fs = std::filesystem;

class ProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("programfile_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& bytes) {
    const std::string p = (dir_ / "p.nc").string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

// A CR LF, a lone CR and an open line are each put across the boundary of
// the first 1 MiB, a multiple of the piece size.
TEST_F(ProgramFileTest, PiecesGiveTheLinesOfTheWholeFile) {
  constexpr std::size_t kPiece = 1u << 20;
  for (const char* tail : {"\r\nG1 X2\r\n", "\rG1 X2\r", "\nG1 X2", "G1 X2\n\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(tail));
    std::string bytes;
    while (bytes.size() < kPiece - 20) bytes += "G1 X1.234 Y5.678\r\n";
    bytes += std::string(kPiece - 1 - bytes.size(), 'Y');  // the line runs to the boundary
    bytes += tail;
    bytes += "M30\n";
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    const TProgramRead r = ReadProgramLines(Write(bytes), kMaxProgramBytes,
                                            [&](uint64_t done, uint64_t size) { progress.emplace_back(done, size); });
    ASSERT_EQ(r.Status, TProgramRead::TStatus::Ok);
    EXPECT_EQ(r.Lines, SplitProgramLines(bytes));
    EXPECT_EQ(r.SizeBytes, bytes.size());
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.back(), (std::pair<uint64_t, uint64_t>{bytes.size(), bytes.size()}));
  }
}

TEST_F(ProgramFileTest, TooLargeAndUnreadableFiles) {
  const std::string path = Write(std::string(1000, '\n'));
  const TProgramRead tooLarge = ReadProgramLines(path, 999, {});
  EXPECT_EQ(tooLarge.Status, TProgramRead::TStatus::TooLarge);
  EXPECT_EQ(tooLarge.SizeBytes, 1000u);
  EXPECT_TRUE(tooLarge.Lines.empty());
  EXPECT_EQ(ReadProgramLines(path, 1000, {}).Lines.size(), 1000u);

  for (const std::string& bad : {(dir_ / "missing.nc").string(), dir_.string()}) {
    EXPECT_EQ(ReadProgramLines(bad, kMaxProgramBytes, {}).Status, TProgramRead::TStatus::Unreadable) << bad;
  }
}

// A 2 GB program (a sparse file: no disk is used) is refused at once by
// the loader, naming its size and the limit, and the loaded program stays.
TEST_F(ProgramFileTest, TheLoaderRefusesAProgramItCannotHold) {
  const std::string path = (dir_ / "huge.nc").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{2048} * 1024 * 1024), 0);
  ::close(fd);
  cnc::ProgramLines = {"G0 X1"};
  QStringList notices;
  TLoadHost host;
  host.ShowNotice = [&](const QString& t) { notices << t; };
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(LoadGcodeFile(QString::fromStdString(path), host), kLoadTooLarge);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_EQ(notices, QStringList{QString::fromUtf8("Программа слишком велика: 2048 МБ, допустимо не более 512 МБ")});
  EXPECT_EQ(cnc::ProgramLines, std::vector<std::string>{"G0 X1"});
  cnc::ProgramLines.clear();
}

// A long load lets the window's events run at least every 200 ms of its
// work and shows its progress, rising to the end; an event that asks for a
// second load meanwhile is turned away.
TEST_F(ProgramFileTest, ALongLoadKeepsTheWindowAlive) {
  std::vector<std::chrono::nanoseconds> events;
  std::vector<int32_t> percents;
  int32_t loaded = kLoadOk;
  int32_t nested = 0;
  std::size_t lines = 0;
  // Two event passes inside the load, whatever the machine's speed.
  const std::size_t grown = cncctl::testing::GrowUntilTheEventsRan(100000, 1600000, [&](std::size_t n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes += "G1 X" + std::to_string(i % 100) + ".5 Y2.25 Z-1 F600\n";
    const QString path = QString::fromStdString(Write(bytes));
    cnc::ResetCoreGlobals();
    events.clear();
    percents.clear();
    nested = 0;
    TLoadHost host;
    host.ShowProgress = [&](int32_t p) { percents.push_back(p); };
    host.ProcessEvents = [&] {
      events.push_back(cncctl::testing::ThreadCpuTime());
      nested = LoadGcodeFile(path, host);
    };
    events.push_back(cncctl::testing::ThreadCpuTime());
    loaded = LoadGcodeFile(path, host);
    events.push_back(cncctl::testing::ThreadCpuTime());
    lines = cnc::ProgramLines.size();
    cnc::ProgramLines.clear();
    return loaded != kLoadOk || events.size() >= 4;
  });
  ASSERT_NE(grown, 0u) << "the load never let the window's events run twice";
  EXPECT_EQ(loaded, kLoadOk);
  for (std::size_t k = 1; k < events.size(); ++k) {
    EXPECT_LT(events[k] - events[k - 1], std::chrono::milliseconds(200)) << "gap " << k;
  }
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_GE(percents.front(), 0);
  EXPECT_LE(percents.back(), 100);
  EXPECT_EQ(nested, kLoadBusy);
  EXPECT_EQ(lines, grown);
}

}  // namespace
}  // namespace cncctl
