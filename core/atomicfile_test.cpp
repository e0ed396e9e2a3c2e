// The atomic save's failure paths: whatever stops a save (a folder the user
// may not write, a disk that fills up halfway, a rename that cannot replace
// the target), the old file stays whole and no temporary file is left.
#include "atomicfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cnc {
namespace {

namespace fs = std::filesystem;

// Runs `save` in a child process, so that a lowered file-size limit or a
// dropped user id never reaches the test process; its result is the exit
// code (0: the save succeeded).
int InChild(const std::function<bool()>& save) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(save() ? 0 : 1);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Root writes anywhere; a folder without write rights stops only another
// user, so the child takes the id of nobody first.
bool AsOrdinaryUser() {
  constexpr uid_t kNobody = 65534;
  if (::geteuid() != 0) return true;
  return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("atomicfile_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Others may enter, so that a child running as nobody reaches the file.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec |
                              fs::perms::group_read | fs::perms::group_exec);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(AtomicFile, EveryFailureLeavesTheOldFileAndNoTemporaryFile) {
  const std::string path = Path("job.nc");
  const std::string old = "G0 X0 Y0\nM2\n";
  ASSERT_TRUE(WriteFileAtomically(path, old));
  ::chmod(path.c_str(), 0666);

  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<bool()> save;
    std::function<void()> after;
  } cases[] = {
      {"folder not writable", [&] { fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);
                                    fs::permissions(dir_, fs::perms::others_write, fs::perm_options::remove); },
       [&] { return AsOrdinaryUser() && WriteFileAtomically(path, "new\n"); },
       [&] { fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add); }},
      {"disk full halfway", [] {},
       [&] {
         constexpr rlim_t kLimitBytes = 4096;
         const rlimit limited{kLimitBytes, kLimitBytes};
         // Past the limit write() fails with EFBIG instead of killing the process.
         std::signal(SIGXFSZ, SIG_IGN);
         return ::setrlimit(RLIMIT_FSIZE, &limited) == 0 &&
                WriteFileAtomically(path, std::string(4 * kLimitBytes, 'G'));
       },
       [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    EXPECT_EQ(InChild(c.save), 1);
    c.after();
    EXPECT_EQ(*ReadWholeFile(path), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"job.nc"});
  }
}

// A folder in the file's place: the temporary file is written and then
// cannot be renamed over it.
TEST_F(AtomicFile, AFailedRenameRemovesTheTemporaryFile) {
  fs::create_directories(dir_ / "taken" / "inside");
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(Path("taken"), "data", &error));
  EXPECT_NE(error.find("taken"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "inside"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken"});
}

// Every program shows this text as it stands: one Russian sentence that
// names the file once, whatever the locale, for a parent path that is a
// file, a folder in the file's place and a missing folder (each fails even
// for root), and the reasons no test can bring about here.
TEST_F(AtomicFile, AFailureIsOneRussianSentenceNamingTheFile) {
  ASSERT_TRUE(WriteFileAtomically(Path("ust"), "a file where the folder should be"));
  fs::create_directories(dir_ / "taken");
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {Path("ust/cam.par"), "в пути к файлу вместо папки стоит файл"},
      {Path("taken"), "на месте файла стоит папка"},
      {Path("missing/snake.nc"), "папка не найдена"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(c.path, "data", &error));
    EXPECT_EQ(error, "Не удалось записать " + c.path + ": " + c.reason + ".");
  }
  EXPECT_EQ(SaveErrorText("/m/ust/cam.par", ENOSPC),
            "Не удалось записать /m/ust/cam.par: на диске не осталось свободного места.");
  EXPECT_EQ(SaveErrorText("/m/x", EROFS), "Не удалось записать /m/x: диск доступен только для чтения.");
  EXPECT_EQ(SaveFailureReason(EFBIG), "файл больше допустимого размера");
  EXPECT_EQ(SaveFailureReason(EACCES), "нет прав на запись");
  EXPECT_EQ(SaveFailureReason(ENOMEDIUM), "системная ошибка " + std::to_string(ENOMEDIUM));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"taken", "ust"}));
}

TEST_F(AtomicFile, ASaveReplacesTheFileWhole) {
  const std::string path = Path("a.txt");
  ASSERT_TRUE(WriteFileAtomically(path, "a much longer first version\n"));
  ASSERT_TRUE(WriteFileAtomically(path, "short\n"));
  EXPECT_EQ(*ReadWholeFile(path), "short\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace cnc
