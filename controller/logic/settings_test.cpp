/*
 * Tests of the Setup-tab tables against a scratch copy of the shipped ust/ folder, covering the
 * file round trip, the checks and the values an apply puts in force, the Apply, Cancel and reserve
 * buttons, and the cell hints. Each test starts from SetUp: fresh files, an empty TSetupGrids,
 * reset core globals and the message hook bound to TMessages, so every message a step gives can be
 * compared as a whole list. Tests that walk a table of cases call SetUp again for each case, so no
 * case sees the files, grids or globals another case left behind.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "cncglobals.h"
#include "ctlglobals.h"
#include "planner.h"
#include "ctltexts.h"
#include "usblink.h"

namespace cncctl {
namespace {

namespace tx = texts;

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The messages the tables give, through the core's message hook as the
// window receives them.
class TMessages {
 public:
  TMessages() = default;
  // The hook's lambda captures this, so it is unbound before the object goes away; a message after
  // that would otherwise reach a destroyed list.
  ~TMessages() { cnc::Hooks.ShowMessage.Unbind(); }
  // Again after every reset of the core's globals, which unbinds the hooks.
  void Bind() {
    // Each message is appended in arrival order, so tests compare the exact sequence, not just
    // whether a message came.
    cnc::Hooks.ShowMessage = [this](const std::string& text) { texts_ << QString::fromStdString(text); };
  }
  TMessages(const TMessages&) = delete;
  TMessages& operator=(const TMessages&) = delete;
  const QStringList& Texts() const { return texts_; }
  void Clear() { texts_.clear(); }

 private:
  QStringList texts_;
};

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  // A readable marker instead of empty bytes, so a missing file and an empty file compare
  // differently in a Snapshot.
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(data);
}

// Every file under a folder with its contents, to show what a step did not touch.
std::map<QString, QByteArray> Snapshot(const QString& dir) {
  std::map<QString, QByteArray> files;
  // Subdirectories are included so the reserve/ copies are covered too, and Hidden so that a
  // leftover temporary file, if hidden, would still show up.
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[path] = ReadBytes(path);
  }
  return files;
}

QStringList Column(const cnc::TGridTable& g, int col) {
  QStringList texts;
  // Column texts from row 0, the title row, down, which is the same order the column files use.
  for (int r = 0; r < g.RowCount(); ++r) texts << QString::fromStdString(g.Cell(col, r));
  return texts;
}

QStringList AllCells(const cnc::TGridTable& g) {
  QStringList texts;
  // Columns in order 0..ColCount-1, each top to bottom; for sgUst that is 4 × 12 = 48 texts.
  for (int c = 0; c < g.ColCount(); ++c) texts << Column(g, c);
  return texts;
}

// The four grids of the Setup tab at their real sizes, in a scratch copy of
// the shipped ust/ folder.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    // The folder sits inside the temporary directory, which lives as long as the fixture, so a
    // rerun of SetUp within one test reuses the same path.
    UstDir = tmp_.path() + "/ust/";
    // Needed when SetUp runs again inside a test: it wipes whatever the previous case damaged. On
    // the first run the folder does not exist yet, which still counts as success.
    ASSERT_TRUE(QDir(UstDir).removeRecursively());
    const QString src = QStringLiteral(CNC_SOURCE_DIR) + "/data/ust/";
    ASSERT_TRUE(QDir().mkpath(UstDir + "reserve"));
    // Copies the top folder first (empty suffix) and then reserve/, which mkpath has just created.
    for (const QString& sub : {QString(), QStringLiteral("reserve/")}) {
      for (const QString& f : QDir(src + sub).entryList(QDir::Files | QDir::Hidden)) {
        ASSERT_TRUE(QFile::copy(src + sub + f, UstDir + sub + f)) << f.toStdString();
      }
    }
    // Assigning to k_ rather than rebuilding it keeps the reference members sgUst_ … sgInput_
    // pointing at live grids.
    k_ = TSetupGrids{};
    // The reset unbinds the core's hooks, which is why Bind has to come after it.
    cnc::ResetCoreGlobals();
    messages_.Bind();
  }

  void LoadAll() {
    // Each grid is read under the name the production code uses, which is also its file prefix.
    ASSERT_TRUE(LoadTable(sgUst_, "sgUst"));
    ASSERT_TRUE(LoadTable(sgSpindel_, "sgSpindel"));
    ASSERT_TRUE(LoadTable(sgSignals_, "sgSignals"));
    ASSERT_TRUE(LoadTable(sgInput_, "sgInput"));
  }

  // An apply, and what it hands back taken into the controls as the window
  // does: only when the apply went through.
  bool Apply() {
    const std::optional<TAppliedControls> applied = ApplySettings(k_);
    // controls_ keeps its previous value on a refused apply, just as udSP and tbSpeed do in the
    // window.
    if (applied) controls_ = *applied;
    return applied.has_value();
  }
  bool ApplyAndSave() {
    std::optional<TAppliedControls> applied;
    // applied can be set even when ok is false, since a later save can fail after the first apply
    // went through; it is copied whenever it holds a value.
    const bool ok = ApplyAndSaveTables(k_, applied);
    if (applied) controls_ = *applied;
    return ok;
  }

  // Cells are std::string in UTF-8; these helpers convert to and from QString.
  static void Set(cnc::TGridTable& g, int col, int row, const QString& text) { g.SetCell(col, row, text.toStdString()); }
  static QString Cell(const cnc::TGridTable& g, int col, int row) { return QString::fromStdString(g.Cell(col, row)); }

  QTemporaryDir tmp_;
  TSetupGrids k_;
  cnc::TGridTable& sgUst_ = k_.sgUst;
  cnc::TGridTable& sgSpindel_ = k_.sgSpindel;
  cnc::TGridTable& sgSignals_ = k_.sgSignals;
  cnc::TGridTable& sgInput_ = k_.sgInput;
  // udSP and tbSpeed as an apply left them.
  TAppliedControls controls_;
  TMessages messages_;
};

// ---- Files ---------------------------------------------------------------------------

TEST_F(SettingsTest, ShippedTablesLoadAndSaveBackByteForByte) {
  // Taken before the load so the comparison also shows that reading alone writes nothing.
  const auto before = Snapshot(UstDir);
  LoadAll();
  EXPECT_TRUE(messages_.Texts().isEmpty());
  EXPECT_EQ(Column(sgUst_, 0).first(), Q("Параметр"));
  EXPECT_EQ(Cell(sgUst_, 3, 0), "Z");
  EXPECT_EQ(Cell(sgUst_, 1, kRowStepsPerMm), "400");
  // Titles are never written, even when a grid's title cell was edited.
  Set(sgUst_, 0, 1, "edited title");
  ASSERT_TRUE(SaveTable(sgUst_, "sgUst"));
  ASSERT_TRUE(SaveTable(sgSpindel_, "sgSpindel"));
  ASSERT_TRUE(SaveTable(sgSignals_, "sgSignals"));
  ASSERT_TRUE(SaveTable(sgInput_, "sgInput"));
  // The full snapshot, reserve included, must match byte for byte; a temporary file from the
  // rename-over save would add an entry.
  EXPECT_EQ(Snapshot(UstDir), before);  // also: no temporary file is left behind
}

TEST_F(SettingsTest, SavedColumnIsOneLinePerRowFromTheTitleRow) {
  LoadAll();
  Set(sgSpindel_, 2, 3, "7");
  // Row 2 of column 2 becomes the empty third line, between "24000" and "7".
  Set(sgSpindel_, 2, 2, "");  // an empty cell is an empty line
  ASSERT_TRUE(SaveTable(sgSpindel_, "sgSpindel"));
  // Four lines, title row included, each ending in a line feed, the last one too.
  EXPECT_EQ(ReadBytes(UstDir + "sgSpindel.2"), QByteArray("Макс.\n24000\n\n7\n"));
  EXPECT_EQ(ReadBytes(UstDir + "sgSpindel.1"), QByteArray("Мин.\n6000\n64\n2\n"));
}

TEST_F(SettingsTest, ReadingTakesLineEndsAsTheyComeAndIgnoresExtraLines) {
  // CRLF endings are stripped; the two extra lines beyond the grid's 4 rows are ignored.
  WriteBytes(UstDir + "sgSpindel.1", "Min\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
  WriteBytes(UstDir + "sgSpindel.2", "Max\n10\n20\n30");  // last line without its line feed
  // Two titles for four rows: rows 2 and 3 are left empty instead of failing the load.
  WriteBytes(UstDir + "sgSpindelR.0", "T\nRpm\n");         // short titles: the rest are empty
  ASSERT_TRUE(LoadTable(sgSpindel_, "sgSpindel"));
  EXPECT_EQ(Column(sgSpindel_, 0), QStringList({"T", "Rpm", "", ""}));
  EXPECT_EQ(Column(sgSpindel_, 1), QStringList({"Min", "1", "2", "3"}));
  EXPECT_EQ(Column(sgSpindel_, 2), QStringList({"Max", "10", "20", "30"}));
}

// A damaged or missing file is named in the message, and neither the grid
// nor any file changes, so the table on disk is what the next start finds.
TEST_F(SettingsTest, MissingShortOrEmptyTableFileIsReportedAndChangesNothing) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(const QString&)> damage;
    bool reserve;
    QString message;  // filled with the path below
  };
  // Builds the short-file message from its fixed parts around the path, the number of lines found
  // and the number of rows expected.
  auto shortMsg = [](const QString& path, int lines, int rows) {
    return Q(tx::kShortFileHead) + path + Q(tx::kShortFileLines) + QString::number(lines) + Q(tx::kShortFileOf) +
           QString::number(rows) + Q(tx::kShortFileTail);
  };
  const std::vector<Case> cases = {
      {"missing column", "sgUst.3", [](const QString& p) { QFile::remove(p); }, false, {}},
      {"missing title", "sgUstR.0", [](const QString& p) { QFile::remove(p); }, false, {}},
      {"cut after 5 rows", "sgUst.2", [](const QString& p) { WriteBytes(p, "Y\n200\n0\n400\n30"); }, false, {}},
      {"empty", "sgUst.3", [](const QString& p) { WriteBytes(p, ""); }, false, {}},
      {"reserve missing", "sgUst.1", [](const QString& p) { QFile::remove(p); }, true, {}},
      {"reserve cut", "sgUst.3", [](const QString& p) { WriteBytes(p, "Z\n0\n-60\n"); }, true, {}},
  };
  // Lines found in each damaged file, in case order. "Y\n200\n0\n400\n30" counts as 5 because a
  // last line without a line feed still counts. The entries for missing files are not used.
  const int lines[] = {0, 0, 5, 0, 0, 3};
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Restarts from fresh files, which also undoes the damage left by the previous case.
    SetUp();
    for (int col = 0; col < 4; ++col) {
      // Marks every cell, titles included, so any partial fill by a failed load would show.
      for (int r = 0; r < 12; ++r) Set(sgUst_, col, r, "before");
    }
    // Reserve cases damage a copy under reserve/ and go through LoadTableReserve.
    const QString path = (c.reserve ? ReserveDir() : UstDir) + c.file;
    c.damage(path);
    const auto files = Snapshot(UstDir);
    const bool loaded = c.reserve ? LoadTableReserve(sgUst_, "sgUst") : LoadTable(sgUst_, "sgUst");
    EXPECT_FALSE(loaded);
    const bool missing = !QFile::exists(path);
    // The message type follows from whether the damage removed the file: a missing file gives
    // kTableCannotRead plus the path, anything else gives the short-file message against the 12
    // rows of sgUst.
    const QString expected = missing ? Q(tx::kTableCannotRead) + path : shortMsg(path, lines[i], 12);
    EXPECT_EQ(messages_.Texts(), QStringList{expected});
    EXPECT_EQ(AllCells(sgUst_), QStringList(48, "before"));
    // The failed load must not create, fix or remove any file.
    EXPECT_EQ(Snapshot(UstDir), files);
    messages_.Clear();
  }
}

TEST_F(SettingsTest, FailedWriteIsReportedAndKeepsTheFilesAlreadyWritten) {
  LoadAll();
  Set(sgUst_, 1, kRowBacklash, "3");
  Set(sgUst_, 3, kRowBacklash, "5");
  const QByteArray oldZ = ReadBytes(UstDir + "sgUst.3");
  // The expected listing afterwards is the original one minus sgUst.2, which becomes a folder and
  // so drops out of a Files listing.
  QStringList names = QDir(UstDir).entryList(QDir::Files | QDir::Hidden);
  names.removeOne("sgUst.2");
  // A folder where the second column's file should be makes its rename fail.
  ASSERT_TRUE(QFile::remove(UstDir + "sgUst.2"));
  // With a folder at the target path, the rename of the temporary file over it fails, and the
  // message names that cause.
  ASSERT_TRUE(QDir().mkdir(UstDir + "sgUst.2"));
  EXPECT_FALSE(SaveTable(sgUst_, "sgUst"));
  ASSERT_EQ(messages_.Texts().size(), 1);
  EXPECT_EQ(messages_.Texts()[0], Q("Не удалось записать ") + UstDir + Q("sgUst.2: на месте файла стоит папка."));
  // Column 1 comes before the failure and is kept with its new backlash 3 in row 6.
  EXPECT_TRUE(ReadBytes(UstDir + "sgUst.1").contains("\n3\n"));
  // Column 3 comes after the failure, so its edited backlash 5 is never written.
  EXPECT_EQ(ReadBytes(UstDir + "sgUst.3"), oldZ);  // the save stopped at the failure
  EXPECT_EQ(QDir(UstDir).entryList(QDir::Files | QDir::Hidden), names);  // no temporaries left
}

TEST_F(SettingsTest, ReserveCopiesCreateTheirFolderAndRestoreOnlyTheGrids) {
  LoadAll();
  // Removing reserve/ checks that the save creates the folder itself.
  ASSERT_TRUE(QDir(ReserveDir()).removeRecursively());
  Set(sgUst_, 1, kRowTableMax, "250");
  Set(sgInput_, 1, 7, "1");
  ASSERT_TRUE(SaveReserveTables(k_));
  EXPECT_TRUE(messages_.Texts().isEmpty());
  // Only columns >= 1 get reserve copies: one file each for sgInput and sgSignals, two for
  // sgSpindel, three for sgUst, and no title files.
  EXPECT_EQ(QDir(ReserveDir()).entryList(QDir::Files, QDir::Name),
            QStringList({"sgInput.1", "sgSignals.1", "sgSpindel.1", "sgSpindel.2", "sgUst.1", "sgUst.2", "sgUst.3"}));
  // Row 1 holds the edited 250; the rest of the column is the shipped X column.
  EXPECT_EQ(ReadBytes(ReserveFileName("sgUst", 1)), "X\n250\n0\n400\n3000\n100\n0\n0\n0\n0\n0\n0.000\n");
  EXPECT_EQ(ReadBytes(ReserveFileName("sgSpindel", 2)), ReadBytes(TableFileName("sgSpindel", 2)));

  // Restore after further edits: the grids get the reserve, titles stay, the
  // working files do not change until Apply.
  const auto working = Snapshot(UstDir);
  Set(sgUst_, 1, kRowTableMax, "111");
  // Title edits survive a restore because reserve copies hold no column 0.
  Set(sgUst_, 0, kRowTableMax, "my title");
  Set(sgInput_, 1, 7, "0");
  ASSERT_TRUE(LoadReserveTables(k_));
  EXPECT_EQ(Cell(sgUst_, 1, kRowTableMax), "250");
  EXPECT_EQ(Cell(sgUst_, 0, kRowTableMax), "my title");
  EXPECT_EQ(Cell(sgInput_, 1, 7), "1");
  // Restoring reads only: the working files stay as they were before the restore.
  EXPECT_EQ(Snapshot(UstDir), working);

  // Cancel brings the working files back.
  ASSERT_TRUE(ReloadTables(k_));
  // 300 is the shipped X maximum, and the title comes back from sgUstR.0 along with it.
  EXPECT_EQ(Cell(sgUst_, 1, kRowTableMax), "300");
  EXPECT_EQ(Cell(sgInput_, 1, 7), "0");
  EXPECT_EQ(Cell(sgUst_, 0, kRowTableMax), Q("Стол макс., мм"));
}

TEST_F(SettingsTest, ReserveFolderThatCannotBeMadeIsReported) {
  LoadAll();
  ASSERT_TRUE(QDir(ReserveDir()).removeRecursively());
  // A plain file named reserve blocks the folder from being created, so the save reports
  // kCannotCreateFolder with the folder path.
  WriteBytes(UstDir + "reserve", "a file in the way");
  EXPECT_FALSE(SaveTableReserve(sgSignals_, "sgSignals"));
  EXPECT_EQ(messages_.Texts(), QStringList{Q(tx::kCannotCreateFolder) + ReserveDir()});
}

// ---- Apply -----------------------------------------------------------------------------

TEST_F(SettingsTest, ShippedTablesApplyToTheDesignMachine) {
  LoadAll();
  // Cleared so that the expectation of 32 below can only come from the apply.
  cnc::TickUs = 0;
  ASSERT_TRUE(Apply());
  EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join("|").toStdString();
  const cnc::TUst& u = cnc::Ust;
  EXPECT_EQ(u.TableMax, cnc::MakePos(300, 200, 0));
  EXPECT_EQ(u.TableMin, cnc::MakePos(0, 0, -60));
  EXPECT_EQ(u.StepsPerMm, cnc::MakePos(400, 400, 400));
  EXPECT_EQ(u.MaxFeed, cnc::MakePos(3000, 3000, 1000));
  EXPECT_EQ(u.Accel, cnc::MakePos(100, 100, 50));
  // With a tick of 0.5 µs (70.71 ms = 141421 ticks, see the machine-table test), the first step of
  // 1/400 mm at 100 mm/s² takes √(2·0.0025/100) s = 7.071 ms = 14142 ticks. Z at 50 mm/s² gives 10
  // ms = 20000 ticks.
  EXPECT_EQ(u.RampTicks, cnc::MakePosI(14142, 14142, 20000));
  // 3000 mm/min is 50 mm/s; at 400 steps/mm that is 20000 steps/s, or 50 µs = 100 ticks per step.
  // Z's 1000 mm/min gives 150 µs = 300 ticks.
  EXPECT_EQ(u.MinStepPeriod, cnc::MakePosI(100, 100, 300));
  EXPECT_EQ(u.MmPerStep, (cnc::f3g{{0.0025, 0.0025, 0.0025}}));
  EXPECT_EQ(u.Rpm, (cnc::TLimits{6000, 24000}));
  EXPECT_EQ(u.Pwm, (cnc::TLimits{64, 255}));
  EXPECT_EQ(u.SpinUpTime, (cnc::TLimits{2, 5}));
  // (Pwm.Max − Pwm.Min) / (Rpm.Max − Rpm.Min) = (255 − 64) / (24000 − 6000).
  EXPECT_DOUBLE_EQ(u.PwmSlope, 191.0 / 18000.0);
  EXPECT_EQ(u.OutActive, 0x07);
  EXPECT_EQ(u.OutIdle, 0xF8);
  EXPECT_EQ(u.RelayActive, 0x07);
  EXPECT_EQ(u.InActive, 0x00);
  // InIdle is InActive with the seven bits of kInputBitOfRow inverted (mask 0xF7; bit 3 is never
  // used), so all-low inputs give 0xF7.
  EXPECT_EQ(u.InIdle, 0xF7);
  // The status block starts out with the idle inputs, so nothing reads as active before the board
  // reports.
  EXPECT_EQ(cnc::StatusBlock.Load().Inputs(), 0xF7);
  EXPECT_EQ(cnc::TickUs, 32);
  EXPECT_EQ(cnc::AxisStepsPerMm, (cnc::f3g{{400, 400, 400}}));
  EXPECT_EQ(cnc::AxisAccel, (cnc::f3g{{100, 100, 50}}));
  // The f3g vectors are indexed 1..3 for X, Y, Z in these expectations; the rapid speed is the
  // maximum feed in mm/s, 3000/60 = 50 and 1000/60 for Z.
  EXPECT_EQ(cnc::AxisRapidSpeed, (cnc::f3g{{50, 50, 1000.0 / 60.0}}));
  // The jog maximum is the lowest feed in mm/s, truncated: min(50, 50, 16.67) → 16.
  EXPECT_EQ(controls_.JogSpeedMax, 16);
  EXPECT_EQ(controls_.SpindleMinRpm, 6000);
  EXPECT_EQ(controls_.SpindleMaxRpm, 24000);
  EXPECT_EQ(controls_.SpindleMinRpm, 6000);
}

// A limit from the position is in force and on disk at once, without the
// full apply that would undo a loader's widened Z or resend the settings.
TEST_F(SettingsTest, TableLimitFromThePositionIsSavedAndInForceWithoutAnApply) {
  LoadAll();
  ASSERT_TRUE(Apply());
  // Stands in for a value raised in memory only, to show that setting the Z minimum leaves the
  // other limit of Ust untouched.
  cnc::Ust.TableMax.Z = 25.0;  // as a load widens it in memory
  const QByteArray maxFile = ReadBytes(UstDir + "sgUst.3");
  // Only the Z coordinate −25 of the position is used, because axis is 3 and the row is the
  // minimum.
  ASSERT_TRUE(SetTableLimit(sgUst_, 3, kRowTableMin, cnc::MakePos(1, 2, -25)));
  EXPECT_EQ(Cell(sgUst_, 3, kRowTableMin), "-25.000");
  EXPECT_EQ(cnc::Ust.TableMin.Z, -25.0);
  EXPECT_EQ(cnc::Ust.TableMax.Z, 25.0);
  EXPECT_EQ(cnc::Ust.TableMin.X, 0.0);
  TSetupGrids again;
  ASSERT_TRUE(LoadTable(again.sgUst, "sgUst"));
  EXPECT_EQ(Cell(again.sgUst, 3, kRowTableMin), "-25.000");
  EXPECT_EQ(Cell(again.sgUst, 3, kRowTableMax), Cell(sgUst_, 3, kRowTableMax));
  // The Z column file was rewritten right away with the new minimum.
  EXPECT_NE(ReadBytes(UstDir + "sgUst.3"), maxFile);

  ASSERT_TRUE(SetTableLimit(sgUst_, 1, kRowTableMax, cnc::MakePos(123.4567, 0, 0)));
  // The cell gets three decimals, while Ust keeps the unrounded 123.4567.
  EXPECT_EQ(Cell(sgUst_, 1, kRowTableMax), "123.457");
  EXPECT_EQ(cnc::Ust.TableMax.X, 123.4567);
  EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join("|").toStdString();
}

TEST_F(SettingsTest, MachineTableRowsFillTheirFields) {
  LoadAll();
  // Row 0 is the title row and is left as it is; each later string gives X, Y and Z for rows
  // 1..11.
  const char* rows[] = {"", "290 195 60", "-10 -5 -40", "400 800 1600", "3000 2000 600", "0.5 200 30",
                        "2 3 4", "1 2 3", "4 5 6", "7 8 9", "10 11 12", "12.346 -7.5 -3.25"};
  for (int r = 1; r <= kRowSavedPos; ++r) {
    const QStringList v = QString(rows[r]).split(' ');
    for (int c = 1; c <= 3; ++c) Set(sgUst_, c, r, v[c - 1]);
  }
  ASSERT_TRUE(Apply());
  const cnc::TUst& u = cnc::Ust;
  EXPECT_EQ(u.TableMax, cnc::MakePos(290, 195, 60));
  EXPECT_EQ(u.TableMin, cnc::MakePos(-10, -5, -40));
  EXPECT_EQ(u.StepsPerMm, cnc::MakePos(400, 800, 1600));
  EXPECT_EQ(u.MaxFeed, cnc::MakePos(3000, 2000, 600));
  // An acceleration below 1 is raised to 1.0 in Ust and in AxisAccel alike.
  EXPECT_EQ(u.Accel, cnc::MakePos(1.0, 200, 30));  // 0.5 is used as 1.0 everywhere
  EXPECT_EQ(cnc::AxisAccel[1], 1.0);
  // The first step from standstill, 1/400 mm at 1 mm/s², takes 70.71 ms.
  EXPECT_EQ(u.RampTicks.X, 141421);
  EXPECT_EQ(u.Backlash, cnc::MakePos(2, 3, 4));
  EXPECT_EQ(cnc::FixPoints[0], cnc::MakePos(1, 2, 3));
  EXPECT_EQ(cnc::FixPoints[3], cnc::MakePos(10, 11, 12));
  EXPECT_EQ(u.SavedPos, cnc::MakePos(12.346, -7.5, -3.25));
  // MmPerStep is the reciprocal of each axis's steps per mm.
  EXPECT_EQ(u.MmPerStep, (cnc::f3g{{1.0 / 400, 1.0 / 800, 1.0 / 1600}}));
  // Lowest feed 600 mm/min is 10 mm/s.
  EXPECT_EQ(controls_.JogSpeedMax, 10);
  EXPECT_EQ(cnc::AxisRapidSpeed[2], 2000.0 / 60.0);
}

TEST_F(SettingsTest, WorkedExampleOfTheBoardPeriods) {
  LoadAll();
  Set(sgUst_, 2, kRowStepsPerMm, "400");
  Set(sgUst_, 2, kRowAccel, "100");
  Set(sgUst_, 2, kRowMaxFeed, "3000");
  ASSERT_TRUE(Apply());
  EXPECT_EQ(cnc::Ust.RampTicks.Y, 14142);
  EXPECT_EQ(cnc::Ust.MinStepPeriod.Y, 100);
  EXPECT_EQ(cnc::AxisRapidSpeed[2], 50.0);
}

TEST_F(SettingsTest, BadMachineCellIsReportedAndCountsAsZero) {
  LoadAll();
  // A comma is not accepted as a decimal point, so the cell gives a message and counts as 0.
  Set(sgUst_, 1, kRowTableMax, "1,5");
  Set(sgUst_, 3, kRowFirstFix, "");  // empty: 0 without a message
  Set(sgUst_, 2, kRowBacklash, "x");
  EXPECT_TRUE(Apply());
  // Each message carries the row number and the cell text; the empty Z fix cell gives none.
  EXPECT_EQ(messages_.Texts(), QStringList({Q(tx::kBadMachineCell) + "1 1,5", Q(tx::kBadMachineCell) + "6 x"}));
  EXPECT_EQ(cnc::Ust.TableMax.X, 0.0);
  EXPECT_EQ(cnc::FixPoints[0].Z, 0.0);
  EXPECT_EQ(Cell(sgUst_, 1, kRowTableMax), "1,5");  // the cell keeps its text
  EXPECT_EQ(Cell(sgUst_, 3, kRowFirstFix), "");
}

// Zero or negative steps per mm or feed would divide by zero in every move:
// the apply refuses it and changes nothing in force.
TEST_F(SettingsTest, ApplyThatWouldLeaveZeroStepsOrFeedIsRefused) {
  struct Case {
    int row, col;
    const char* text;
    QStringList messages;
  };
  const QString noSteps = Q(tx::kZeroStepsHead);
  const QString noFeed = Q(tx::kZeroFeedHead);
  const std::vector<Case> cases = {
      {kRowStepsPerMm, 1, "0", {noSteps + "X" + Q(tx::kZeroStepsTail)}},
      {kRowStepsPerMm, 3, "", {noSteps + "Z" + Q(tx::kZeroStepsTail)}},
      {kRowStepsPerMm, 2, "-400", {noSteps + "Y" + Q(tx::kZeroStepsTail)}},
      {kRowStepsPerMm, 2, "4OO", {Q(tx::kBadMachineCell) + "3 4OO", noSteps + "Y" + Q(tx::kZeroStepsTail)}},
      {kRowMaxFeed, 3, "0", {noFeed + "Z" + Q(tx::kZeroFeedTail)}},
      {kRowMaxFeed, 1, "-3000", {noFeed + "X" + Q(tx::kZeroFeedTail)}},
      // So many steps that even the lowered feed would be below zero.
      {kRowStepsPerMm, 1, "200000", {noFeed + "X" + Q(tx::kZeroFeedTail)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    LoadAll();
    // A first good apply sets the values that a refused one must leave in place.
    ASSERT_TRUE(Apply());
    const cnc::TUst applied = cnc::Ust;
    const cnc::f3g steps = cnc::AxisStepsPerMm;
    Set(sgUst_, c.col, c.row, c.text);
    // Two valid edits go with the bad cell, so the comparisons show the refusal discards them too.
    Set(sgUst_, 1, kRowTableMax, "123");
    Set(sgSignals_, 1, 1, "0");
    EXPECT_FALSE(Apply());
    EXPECT_EQ(messages_.Texts(), c.messages);
    // Ust as a whole, the polarities included, is unchanged.
    EXPECT_EQ(cnc::Ust, applied);
    EXPECT_EQ(cnc::AxisStepsPerMm, steps);
    messages_.Clear();
  }
}

TEST_F(SettingsTest, FeedBeyondOneStepPerTickIsLoweredAndWrittenBack) {
  LoadAll();
  Set(sgUst_, 2, kRowStepsPerMm, "320");
  Set(sgUst_, 2, kRowMaxFeed, "6000");
  // 4687.5 mm/min at 400 steps/mm is 31250 steps/s, one step every 32 µs, the TickUs the apply
  // sets; that exact value is accepted unchanged.
  Set(sgUst_, 1, kRowMaxFeed, "4687.5");  // 400 steps/mm: exactly at the limit passes
  ASSERT_TRUE(Apply());
  EXPECT_EQ(messages_.Texts(), QStringList{Q(tx::kFeedTooHighHead) + "Y" + Q(tx::kFeedTooHighTail)});
  // At 320 steps/mm, one step per 32 µs is 5859.375 mm/min; the expected feed lies 10 below that.
  // The 200000-steps case above is 9.375 by the same formula, and 10 less than that is below zero.
  EXPECT_EQ(cnc::Ust.MaxFeed.Y, 5849.375);
  EXPECT_EQ(cnc::Ust.MaxFeed.X, 4687.5);
  EXPECT_EQ(cnc::AxisRapidSpeed[2], 5849.375 / 60.0);
  // The cell gets the lowered feed without decimals, so the next apply reads 5849 and gives no
  // message.
  EXPECT_EQ(Cell(sgUst_, 2, kRowMaxFeed), "5849");
  messages_.Clear();
  ASSERT_TRUE(Apply());
  EXPECT_TRUE(messages_.Texts().isEmpty());
  EXPECT_EQ(cnc::Ust.MaxFeed.Y, 5849.0);
}

TEST_F(SettingsTest, PolarityCellsAreNormalisedAndMappedToTheBoardBits) {
  LoadAll();
  struct Case {
    const char* name;
    std::vector<const char*> inputs;   // rows 1..7
    std::vector<const char*> outputs;  // rows 1..12
    uint8_t inActive, inIdle, outActive, outIdle, relayActive, relayIdle;
  };
  const std::vector<Case> cases = {
      {"all on", {"1", "1", "1", "1", "1", "1", "1"}, {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
       0xF7, 0x00, 0x3F, 0xC0, 0x3F, 0xC0},
      {"all off", {"0", "0", "0", "0", "0", "0", "0"}, {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
       0x00, 0xF7, 0x00, 0xFF, 0x00, 0xFF},
      // Row 1 left switch bit 7, row 5 bottom bit 1, row 7 stop button bit 2.
      {"single rows", {"1", "0", "0", "0", "1", "0", "1"}, {"0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "1"},
       0x86, 0x71, 0x04, 0xFB, 0x20, 0xDF},
      {"near and top", {"0", "0", "1", "0", "0", "1", "0"}, {"1", "0", "0", "0", "0", "1", "1", "0", "0", "0", "0", "0"},
       0x21, 0xD6, 0x21, 0xDE, 0x01, 0xFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int r = 1; r <= 7; ++r) Set(sgInput_, 1, r, c.inputs[static_cast<size_t>(r - 1)]);
    for (int r = 1; r <= 12; ++r) Set(sgSignals_, 1, r, c.outputs[static_cast<size_t>(r - 1)]);
    // The cases share one load; each sets all the rows it checks, so the previous case leaves
    // nothing behind.
    ASSERT_TRUE(Apply());
    EXPECT_EQ(cnc::Ust.InActive, c.inActive);
    EXPECT_EQ(cnc::Ust.InIdle, c.inIdle);
    EXPECT_EQ(cnc::StatusBlock.Load().Inputs(), c.inIdle);
    EXPECT_EQ(cnc::Ust.OutActive, c.outActive);
    EXPECT_EQ(cnc::Ust.OutIdle, c.outIdle);
    EXPECT_EQ(cnc::Ust.RelayActive, c.relayActive);
    EXPECT_EQ(cnc::Ust.RelayIdle, c.relayIdle);
  }
  // Anything but empty or exactly "0" is active and becomes "1".
  const char* texts[] = {" 0", "2", "", "0", "1", "yes"};
  const char* normalised[] = {"1", "1", "0", "0", "1", "1"};
  for (int i = 0; i < 6; ++i) {
    Set(sgInput_, 1, i + 1, texts[i]);
    Set(sgSignals_, 1, i + 7, texts[i]);
  }
  ASSERT_TRUE(Apply());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Cell(sgInput_, 1, i + 1), normalised[i]) << texts[i];
    EXPECT_EQ(Cell(sgSignals_, 1, i + 7), normalised[i]) << texts[i];
  }
  // Signals rows 7..12 get 1, 1, 0, 0, 1, 1, which are relay bits 0, 1, 4, 5 = 0x33.
  EXPECT_EQ(cnc::Ust.RelayActive, 0x33);
}

TEST_F(SettingsTest, SpindleTableChecksAndSlope) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> rows;  // min, max of rows 1..3
    bool applied;
    QString message;
    double slope;
  };
  const std::vector<Case> cases = {
      {"design", {{"6000", "24000"}, {"64", "255"}, {"2", "5"}}, true, {}, 191.0 / 18000.0},
      {"equal speeds", {{"12000", "12000"}, {"64", "255"}, {"2", "2"}}, true, {}, 0.0},
      {"empty cells", {{"", "24000"}, {"", ""}, {"", ""}}, true, {}, 0.0},
      {"pwm not checked", {{"6000", "24000"}, {"255", "64"}, {"0", "0"}}, true, {}, -191.0 / 18000.0},
      {"fraction", {{"6000.5", "24000"}, {"64", "255"}, {"2", "5"}}, false,
       Q(tx::kBadSpindleCell) + Q("Обороты, об/мин"), 0},
      {"speed max below min", {{"24000", "6000"}, {"64", "255"}, {"2", "5"}}, false, Q(tx::kRpmMaxBelowMin), 0},
      {"spin-up max below min", {{"6000", "24000"}, {"64", "255"}, {"5", "2"}}, false, Q(tx::kSpinUpMaxBelowMin), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    LoadAll();
    for (int r = 1; r <= 3; ++r) {
      Set(sgSpindel_, 1, r, c.rows[static_cast<size_t>(r - 1)].first);
      Set(sgSpindel_, 2, r, c.rows[static_cast<size_t>(r - 1)].second);
    }
    // Apply returns whether the apply went through, so a refused case leaves controls_ from an
    // earlier apply.
    EXPECT_EQ(Apply(), c.applied);
    EXPECT_EQ(messages_.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    if (c.applied) {
      EXPECT_DOUBLE_EQ(cnc::Ust.PwmSlope, c.slope);
      EXPECT_EQ(controls_.SpindleMinRpm, cnc::Ust.Rpm.Min);
      EXPECT_EQ(controls_.SpindleMinRpm, cnc::Ust.Rpm.Min);
      EXPECT_EQ(controls_.SpindleMaxRpm, cnc::Ust.Rpm.Max);
    }
    messages_.Clear();
  }
}

// What a rejected spindle row leaves: the machine table and polarities are in
// force, the spindle cells read before the bad one too; everything after the
// spindle checks keeps its previous values.
TEST_F(SettingsTest, RejectedSpindleRowKeepsWhatWasReadBeforeIt) {
  LoadAll();
  ASSERT_TRUE(Apply());
  const cnc::TUst before = cnc::Ust;
  Set(sgUst_, 1, kRowStepsPerMm, "800");
  Set(sgUst_, 1, kRowMaxFeed, "1200");
  Set(sgInput_, 1, 1, "1");
  Set(sgSpindel_, 1, 1, "7000");
  Set(sgSpindel_, 2, 1, "20000");
  // The PWM row fails on its maximum "2.5"; its minimum 10, read first, is already in force.
  Set(sgSpindel_, 1, 2, "10");
  Set(sgSpindel_, 2, 2, "2.5");
  cnc::TickUs = 0;
  EXPECT_FALSE(Apply());
  EXPECT_EQ(messages_.Texts(), QStringList{Q(tx::kBadSpindleCell) + Q("ШИМ, 0..255")});
  const cnc::TUst& u = cnc::Ust;
  // Machine-table values and AxisStepsPerMm are set before the spindle checks, so they take
  // effect.
  EXPECT_EQ(u.StepsPerMm.X, 800);
  EXPECT_EQ(cnc::AxisStepsPerMm[1], 800);
  EXPECT_EQ(u.MaxFeed.X, 1200);
  EXPECT_EQ(u.InActive, 0x80);
  EXPECT_EQ(u.Rpm, (cnc::TLimits{7000, 20000}));
  EXPECT_EQ(u.Pwm, (cnc::TLimits{10, before.Pwm.Max}));
  EXPECT_EQ(u.PwmSlope, before.PwmSlope);
  // Derived values filled after the spindle checks keep those of the first apply: MinStepPeriod,
  // MmPerStep, the slope, the X rapid speed of 50 and TickUs 0.
  EXPECT_EQ(u.MinStepPeriod, before.MinStepPeriod);
  EXPECT_EQ(u.MmPerStep, before.MmPerStep);
  EXPECT_EQ(cnc::AxisRapidSpeed[1], 50.0);
  EXPECT_EQ(cnc::TickUs, 0);
  // No controls come back from the refused apply, so controls_ still shows the first apply's
  // 24000.
  EXPECT_EQ(controls_.SpindleMaxRpm, 24000);
}

// ---- Buttons ----------------------------------------------------------------------------

TEST_F(SettingsTest, ApplyButtonSavesTheTablesWithThePositionAndSendsTheSettings) {
  cnc::testing::TSimulatedBoardScope board;
  // The board scope resets the core globals, which unbinds the hook SetUp bound.
  messages_.Bind();  // the board's scope starts from fresh globals
  ASSERT_TRUE(cnc::USBOpen());
  LoadAll();
  Set(sgSignals_, 1, 4, "2");
  Set(sgSpindel_, 2, 1, "18000");
  Set(sgInput_, 1, 2, "1");
  Set(sgUst_, 3, kRowMaxFeed, "1200");
  // Row 11 is filled from CurPos with three decimals: 12.3456 → "12.346", −3.25 → "-3.250".
  cnc::CurPos = cnc::MakePos(12.3456, -7.5, -3.25);
  ASSERT_TRUE(ApplyAndSave());
  EXPECT_TRUE(messages_.Texts().isEmpty());
  // Row 4's "2" is normalised to "1" before the save.
  EXPECT_EQ(ReadBytes(UstDir + "sgSignals.1"), "Active\n1\n1\n1\n1\n0\n0\n1\n1\n1\n0\n0\n0\n");
  EXPECT_EQ(ReadBytes(UstDir + "sgSpindel.2"), QByteArray("Макс.\n18000\n255\n5\n"));
  EXPECT_EQ(ReadBytes(UstDir + "sgInput.1"), "Active\n0\n1\n0\n0\n0\n0\n0\n");
  EXPECT_EQ(ReadBytes(UstDir + "sgUst.1"), "X\n300\n0\n400\n3000\n100\n0\n0\n0\n0\n0\n12.346\n");
  EXPECT_EQ(ReadBytes(UstDir + "sgUst.3"), "Z\n0\n-60\n400\n1200\n50\n0\n0\n0\n0\n0\n-3.250\n");
  EXPECT_EQ(cnc::Ust.SavedPos, cnc::MakePos(12.346, -7.5, -3.25));
  EXPECT_EQ(cnc::Ust.Rpm.Max, 18000);
  const auto commands = board.Board().Commands();
  // Only one block is sent to the board, for the second apply, after the saves.
  ASSERT_EQ(commands.size(), 1u);
  const cnc::TFromHost& b = commands[0].Block;
  EXPECT_EQ(b[0], 0x08);
  EXPECT_EQ(b[4], 0x0F);  // direction X now active high
  EXPECT_EQ(b[8], 0x40);  // right end switch
  // The two bytes give 2000000 / (20 mm/s · 400 steps/mm) = 250 ticks, the Z step period for 1200
  // mm/min.
  EXPECT_EQ(b[15] | (b[16] << 8), 2000000 / (1200 / 60 * 400));
}

TEST_F(SettingsTest, RefusedApplyButtonSavesAndSendsNothing) {
  cnc::testing::TSimulatedBoardScope board;
  messages_.Bind();  // the board's scope starts from fresh globals
  ASSERT_TRUE(cnc::USBOpen());
  LoadAll();
  const auto files = Snapshot(UstDir);
  Set(sgUst_, 1, kRowTableMax, "250");
  // Spin-up minimum 9 against the shipped maximum 5 makes the first apply fail.
  Set(sgSpindel_, 1, 3, "9");  // spin-up minimum above its maximum
  cnc::CurPos = cnc::MakePos(1, 2, 3);
  EXPECT_FALSE(ApplyAndSave());
  EXPECT_EQ(messages_.Texts(), QStringList{Q(tx::kSpinUpMaxBelowMin)});
  // The refused first apply stops the button before any save, so the files stay as they were, row
  // 11 included.
  EXPECT_EQ(Snapshot(UstDir), files);
  EXPECT_TRUE(board.Board().Commands().empty());
}

TEST_F(SettingsTest, CancelBringsBackTheFilesAndKeepsTheAppliedSettings) {
  LoadAll();
  Set(sgUst_, 1, kRowStepsPerMm, "800");
  ASSERT_TRUE(Apply());
  Set(sgUst_, 2, kRowTableMax, "99");
  ASSERT_TRUE(ReloadTables(k_));
  // The grids come back from the files, while Ust keeps the 800 that was applied.
  EXPECT_EQ(Cell(sgUst_, 1, kRowStepsPerMm), "400");
  EXPECT_EQ(Cell(sgUst_, 2, kRowTableMax), "200");
  EXPECT_EQ(cnc::Ust.StepsPerMm.X, 800);
}

// ---- Hints -----------------------------------------------------------------------------

TEST_F(SettingsTest, HintOfEachCell) {
  struct Case {
    const char* grid;
    int col, row;
    const char* hint;
  };
  const std::vector<Case> cases = {
      {"sgUst", 1, 1, tx::kHintTableMax},     {"sgUst", 3, 2, tx::kHintTableMin},
      {"sgUst", 2, 3, tx::kHintStepsPerMm},   {"sgUst", 1, 4, tx::kHintMaxFeed},
      {"sgUst", 1, 5, tx::kHintAccel},        {"sgUst", 1, 6, tx::kHintBacklash},
      {"sgUst", 1, 7, tx::kHintFixPoint},     {"sgUst", 3, 10, tx::kHintFixPoint},
      {"sgUst", 2, 11, tx::kHintSavedPos},    {"sgUst", 1, 0, ""},
      {"sgUst", 1, 12, ""},                   {"sgSpindel", 1, 1, tx::kHintRpmMin},
      {"sgSpindel", 2, 1, tx::kHintRpmMax},   {"sgSpindel", 1, 2, tx::kHintPwmMin},
      {"sgSpindel", 2, 2, tx::kHintPwmMax},   {"sgSpindel", 1, 3, tx::kHintSpinUpMin},
      {"sgSpindel", 2, 3, tx::kHintSpinUpMax}, {"sgSpindel", 0, 1, ""},
      {"sgSpindel", 1, 0, ""},                {"sgSpindel", 1, 4, ""},
      {"sgSignals", 1, 1, tx::kHintStepLines}, {"sgSignals", 1, 3, tx::kHintStepLines},
      {"sgSignals", 1, 4, tx::kHintDirLines}, {"sgSignals", 1, 6, tx::kHintDirLines},
      {"sgSignals", 1, 7, tx::kHintRelayLines}, {"sgSignals", 1, 9, tx::kHintRelayLines},
      {"sgSignals", 1, 10, tx::kHintSpindleCw}, {"sgSignals", 1, 11, tx::kHintSpindleCcw},
      {"sgSignals", 1, 12, tx::kHintCooling}, {"sgSignals", 1, 13, ""},
      {"sgSignals", 1, 0, ""},                {"sgInput", 1, 1, tx::kHintInputs},
      {"sgInput", 1, 7, tx::kHintInputs},
  };
  for (const Case& c : cases) {
    // The streamed names and cell give the failing case in the output.
    EXPECT_EQ(SetupHint(Q(c.grid), c.col, c.row), Q(c.hint)) << c.grid << " " << c.col << "," << c.row;
  }
}

}  // namespace
}  // namespace cncctl
