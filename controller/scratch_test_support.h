// Window tests start the controller on a program folder of their own: a copy
// of the shipped data tree in a temporary folder, removed afterwards.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "boardsim.h"
#include "cncglobals.h"
#include "ctlglobals.h"
#include "mcodes.h"
#include "msgbox.h"
#include "notices.h"
#include "pause.h"
#include "previewview.h"
#include "run.h"

namespace cncctl::testing {

// A program long enough that a run is still going when a test looks from
// inside its waits.
inline QByteArray LongProgram() {
  QByteArray text = "G21 G90 F600\nG1 Z-1\n";
  for (int i = 1; i <= 40; ++i) text += "X" + QByteArray::number(i % 2 ? 20 : 0) + " Y" + QByteArray::number(i) + "\n";
  text += "G0 Z5\nM30\n";
  return text;
}

class TScratch {
 public:
  TScratch() {
    const QString source = QStringLiteral(CNC_SOURCE_DIR "/data");
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      const QString rel = QDir(source).relativeFilePath(it.filePath());
      if (it.fileInfo().isDir())
        QDir(dir_.path()).mkpath(rel);
      else
        QFile::copy(it.filePath(), dir_.filePath(rel));
    }
  }
  QString Path() const { return dir_.path(); }
  QString Ust(const QString& name) const { return dir_.filePath(QStringLiteral("ust/") + name); }

  // Writes a program into gcode/ and returns its path.
  QString Program(const QString& name, const QByteArray& text) const {
    const QString path = dir_.filePath(QStringLiteral("gcode/") + name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
    return path;
  }

  // Every file under ust/ with its contents.
  QMap<QString, QByteArray> UstFiles() const {
    QMap<QString, QByteArray> files;
    QDirIterator it(dir_.filePath("ust"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      QFile f(it.filePath());
      files.insert(QDir(dir_.path()).relativeFilePath(it.filePath()),
                   f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return files;
  }

 private:
  QTemporaryDir dir_;
};

// What a window test in demonstration mode stands on, for as long as it
// lives: a program folder of its own, the simulated bus with no board on it,
// message boxes captured and the message window answered "Готово"; gone,
// it resets the controller's and the core's state, so that the next test
// starts as a fresh start of the program does.
struct TDemoWindowEnv {
  TDemoWindowEnv() {
    scope.Board().SetBus({});
    SetModalHandler([](const QStringList&) { return true; });
    StopLine = 0;
  }
  ~TDemoWindowEnv() {
    ResetControllerState();
    cnc::ResetCoreGlobals();
  }
  TDemoWindowEnv(const TDemoWindowEnv&) = delete;
  TDemoWindowEnv& operator=(const TDemoWindowEnv&) = delete;

  TScratch scratch;
  cnc::testing::TSimulatedBoardScope scope;
  qtc::TMessageCapture messages;
};

}  // namespace cncctl::testing
