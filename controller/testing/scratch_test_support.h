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
#include "testing/sizelimit.h"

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
  TScratch() { qtc::testing::CopyFolder(QStringLiteral(CNC_SOURCE_DIR "/data"), dir_.path()); }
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

}  // namespace cncctl::testing
