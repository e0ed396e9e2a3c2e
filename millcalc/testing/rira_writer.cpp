// A second program writing rira.db, for the tests of two writers: opens the
// table in the folder given and adds rows one post at a time, as an
// operator pressing "add" would, each post read, changed and written under
// the table's lock.
//
//   rira_writer <folder> <tag> <rows>
//
// Row i has the material "<tag>-<i>". Exit status 0 when every post was
// written; otherwise the messages go to stderr.
#include "riratable.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 4) {
    std::fputs("usage: rira_writer <folder> <tag> <rows>\n", stderr);
    return 2;
  }
  millcalc::TRiraTable table;
  if (const auto error = table.Open(args[1], "rira.db")) {
    std::fprintf(stderr, "%s\n", qPrintable(*error));
    return 1;
  }
  const int rows = args[3].toInt();
  for (int i = 0; i < rows; ++i) {
    millcalc::TRiraRow row;
    row.fill("1");
    row[0] = args[2] + "-" + QString::number(i);
    if (const auto error = table.Append(row)) {
      std::fprintf(stderr, "%s\n", qPrintable(*error));
      return 1;
    }
  }
  return 0;
}
