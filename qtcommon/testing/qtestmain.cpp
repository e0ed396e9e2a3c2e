#include "qtestmain.h"

#include <QApplication>
#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "runlocale.h"

namespace qtc::testing {
namespace {

// The file's name without folder and extension.
std::string Stem(const char* file) {
  std::string s(file);
  const auto slash = s.find_last_of("/\\");
  if (slash != std::string::npos) s.erase(0, slash + 1);
  const auto dot = s.rfind('.');
  if (dot != std::string::npos) s.erase(dot);
  return s;
}

// A function-local map: registrations run in static initialisers of other
// files, in an order the linker picks.
std::map<std::string, TQtestEntry>& Registry() {
  static std::map<std::string, TQtestEntry> registry;
  return registry;
}

int ListStems(const char* program, const char* unknown) {
  if (unknown) std::fprintf(stderr, "%s: no test file \"%s\"\n", program, unknown);
  std::fprintf(stderr, "usage: %s <test file> [Qt Test options] [test functions]\ntest files:\n", program);
  for (const auto& [stem, entry] : Registry()) std::fprintf(stderr, "  %s\n", stem.c_str());
  return 1;
}

// Whether the decimal separators, the C library's and that of Qt's default
// locale, are the claimed locale's (runlocale.h). The application object
// takes the locale from the environment, as in the programs; after the
// tests it must still be the claimed one, since a test that left a
// window's switch to the C locale behind would run every later test of the
// file with a point.
bool RunHasTheClaimedSeparator(const char* when) {
  const QByteArray qt = QString(QLocale().decimalPoint()).toUtf8();
  const bool c = cnc::testing::CHasTheClaimedSeparator(when);
  return cnc::testing::IsTheClaimedSeparator(qt.constData(), "Qt's", when) && c;
}

}  // namespace

bool RegisterQtest(TQtestEntry entry) {
  const std::string stem = Stem(entry.File);
  const bool added = Registry().emplace(stem, std::move(entry)).second;
  if (!added) {
    // Two test files of one name in one executable: the second would never run.
    std::fprintf(stderr, "test file \"%s\" registered twice\n", stem.c_str());
    std::abort();
  }
  return true;
}

}  // namespace qtc::testing

int main(int argc, char* argv[]) {
  using qtc::testing::Registry;
  if (argc < 2) return qtc::testing::ListStems(argv[0], nullptr);
  const auto it = Registry().find(argv[1]);
  if (it == Registry().end()) return qtc::testing::ListStems(argv[0], argv[1]);
  const qtc::testing::TQtestEntry& entry = it->second;

  // Qt Test sees the program's name followed by the arguments after the stem.
  std::vector<char*> args;
  args.push_back(argv[0]);
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  int count = argc - 1;

  // As QTEST_MAIN does for a widgets test.
  entry.InitMain();
  QApplication app(count, args.data());
  app.setAttribute(Qt::AA_Use96Dpi, true);
#ifdef QT_KEYPAD_NAVIGATION
  QApplication::setNavigationMode(Qt::NavigationModeNone);
#endif
  std::unique_ptr<QObject> test = entry.Make();
#ifdef QT_TESTCASE_BUILDDIR
  QTest::setMainSourcePath(entry.File, QT_TESTCASE_BUILDDIR);
#else
  QTest::setMainSourcePath(entry.File);
#endif
  if (!qtc::testing::RunHasTheClaimedSeparator("before the tests")) return 1;
  const int failed = QTest::qExec(test.get(), count, args.data());
  if (!qtc::testing::RunHasTheClaimedSeparator("after the tests")) return failed != 0 ? failed : 1;
  return failed;
}
