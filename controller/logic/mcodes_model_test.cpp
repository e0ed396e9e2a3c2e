// A spindle model file that exists but does not reach the frame columns (an
// empty or cut-short file) must not leave the grid's sample frames to be
// sent to a real drive.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "mcodes.h"
#include "spindle.h"

namespace cncctl {
namespace {

TEST(SpindleModelFile, AnEmptyOrShortFileSendsNoSampleFrame) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"empty", ""},
      {"names only", "\nM3 FOR\nM4 REV\n"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rs485Spindle = false;
    cnc::CmdM3 = cnc::CmdM4 = cnc::CmdM5 = cnc::CmdSpeed = cnc::TSpindleCommand{};
    // The grid's design content: a sample M3 frame in column 1.
    cnc::TGridTable sg1(6, 21);
    const char* sample[] = {"1", "3A", "1", "3", "1", "3", "CRCL", "CRCH"};
    for (int32_t r = 0; r < 8; ++r) sg1.SetCell(1, r + 1, sample[r]);
    const QString path = dir.filePath("mySpindel.sp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.text);
    f.close();
    LoadSpindleModel(path, sg1);
    EXPECT_EQ(cnc::CmdM3.Enabled, 0);
    EXPECT_EQ(cnc::CmdM3.Len, 0);
    EXPECT_EQ(sg1.Cell(1, 2), "");
  }
  Rs485Spindle = false;
  cnc::CmdM3 = cnc::CmdM4 = cnc::CmdM5 = cnc::CmdSpeed = cnc::TSpindleCommand{};
}

}  // namespace
}  // namespace cncctl
