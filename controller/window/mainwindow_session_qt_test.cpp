// The session file through the main window's own start and exit: the bytes
// the exit writes, a file cut short read as far as it goes, a maximised
// first exit, and an exit that cannot write its files.
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QTest>

#include <memory>

#include "ctltexts.h"
#include "run.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "mainwindow.h"
#include "qtestmain.h"

namespace mainwindow_session_qt_test {

using namespace cncctl;
using cncctl::testing::LongProgram;
using cncctl::testing::TScratch;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

// A session of a postponed job at line 7 of `program`, as an exit writes it.
QByteArray PostponedSession(const QString& program) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <grid version=\"3\">\n"
         "    <saveoptions create=\"False\" position=\"False\" content=\"True\"/>\n"
         "    <content>\n      <cells cellcount=\"8\">\n"
         "        <cell1 column=\"1\" row=\"1\" text=\"" + program.toUtf8() + "\"/>\n"
         "        <cell2 column=\"1\" row=\"2\" text=\"20\"/>\n"
         "        <cell3 column=\"1\" row=\"5\" text=\"0\"/>\n"
         "        <cell4 column=\"2\" row=\"1\" text=\"7\"/>\n"
         "        <cell5 column=\"2\" row=\"2\" text=\"6\"/>\n"
         "        <cell6 column=\"2\" row=\"5\" text=\"0\"/>\n"
         "        <cell7 column=\"3\" row=\"2\" text=\"-1\"/>\n"
         "        <cell8 column=\"3\" row=\"5\" text=\"0\"/>\n"
         "      </cells>\n    </content>\n  </grid>\n</CONFIG>\n";
}

}  // namespace

class MainWindowSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void theExitWritesTheGridsSaveOptions();
  void aSessionCutShortKeepsWhatWasRead_data();
  void aSessionCutShortKeepsWhatWasRead();
  void aMaximisedFirstExitWritesTheWindowSize();
  void theExitNamesEveryFileItCouldNotSave();

 private:
  std::unique_ptr<cncctl::testing::TWindowStand> env_;
  TScratch* scratch_ = nullptr;
  qtc::TMessageCapture* messages_ = nullptr;
};

void MainWindowSessionTest::init() {
  env_ = std::make_unique<cncctl::testing::TWindowStand>();
  scratch_ = &env_->scratch;
  messages_ = &env_->messages;
}

void MainWindowSessionTest::cleanup() { env_.reset(); }

// A reader of the grid's format takes the cells only when the file says
// it holds them: the element stands right after the grid's start.
void MainWindowSessionTest::theExitWritesTheGridsSaveOptions() {
  const QString path = scratch_->Program("p.nc", LongProgram());
  {
    TForm1& form = env_->Open();
    form.Timer1Timer();  // no session yet
    QVERIFY(form.LoadChosenFile(path));
    env_->Close();
  }
  const QByteArray state = ReadAll(scratch_->Ust("state.sg"));
  QVERIFY2(state.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<CONFIG>\n"
                            "  <grid version=\"3\">\n"
                            "    <saveoptions create=\"False\" position=\"False\" content=\"True\"/>\n"
                            "    <content>\n"
                            "      <cells cellcount=\""),
           state.constData());
  QVERIFY(state.contains("        <cell6 column=\"1\" row=\"1\" text=\"" + path.toUtf8() + "\"/>\n"));
  QVERIFY(state.endsWith("      </cells>\n    </content>\n  </grid>\n</CONFIG>\n"));
}

void MainWindowSessionTest::aSessionCutShortKeepsWhatWasRead_data() {
  QTest::addColumn<int>("keep");  // bytes of the whole file kept; < 0: from its end
  QTest::addColumn<bool>("offered");
  // Every cell read: the postponed job is offered again.
  QTest::newRow("cut in the closing tags") << -30 << true;
  // The start point lost: no resume, but the program and its name stay.
  QTest::newRow("cut in the start point") << -200 << false;
}

void MainWindowSessionTest::aSessionCutShortKeepsWhatWasRead() {
  QFETCH(int, keep);
  QFETCH(bool, offered);
  const QString path = scratch_->Program("p.nc", LongProgram());
  const QByteArray whole = PostponedSession(path);
  WriteAll(scratch_->Ust("state.sg"), whole.left(keep < 0 ? whole.size() + keep : keep));
  {
    TForm1& form = env_->Open();
    form.Timer1Timer();
    QCOMPARE(form.LastFileName, path);
    QCOMPARE(form.lb1->model()->rowCount(), static_cast<int>(cnc::ProgramLines.size()));
    QVERIFY(!cnc::ProgramLines.empty());
    QCOMPARE(IsShown(form.pSession), offered);
    QCOMPARE(StopLine, offered ? 7 : 0);
    env_->Close();
  }
  const QByteArray state = ReadAll(scratch_->Ust("state.sg"));
  QVERIFY2(state.contains("column=\"1\" row=\"1\" text=\"" + path.toUtf8() + "\""), state.constData());
  QVERIFY(state.contains(offered ? "column=\"2\" row=\"1\" text=\"7\"" : "column=\"2\" row=\"1\" text=\"0\""));
}

// A first start has no size to keep: a window maximised at its exit writes
// the size it has when not maximised, so the next start opens at it.
void MainWindowSessionTest::aMaximisedFirstExitWritesTheWindowSize() {
  {
    TForm1& form = env_->Open();
    form.Timer1Timer();
    form.showMaximized();
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    env_->Close();
  }
  const QByteArray state = ReadAll(scratch_->Ust("state.sg"));
  QRegularExpression width(QStringLiteral("column=\"1\" row=\"3\" text=\"(\\d+)\""));
  QRegularExpression height(QStringLiteral("column=\"2\" row=\"3\" text=\"(\\d+)\""));
  const auto w = width.match(QString::fromUtf8(state));
  const auto h = height.match(QString::fromUtf8(state));
  QVERIFY2(w.hasMatch() && h.hasMatch(), state.constData());
  QVERIFY(w.captured(1).toInt() >= 1000);
  QVERIFY(h.captured(1).toInt() >= 600);
}

// Nothing can be written (each file stands in the way as a folder): one
// message in Russian names every file, the postponed job's stop line among
// what was lost, and no save is skipped for an earlier failure.
void MainWindowSessionTest::theExitNamesEveryFileItCouldNotSave() {
  const QString path = scratch_->Program("p.nc", LongProgram());
  WriteAll(scratch_->Ust("state.sg"), PostponedSession(path));
  {
    TForm1& form = env_->Open();
    form.Timer1Timer();
    QCOMPARE(StopLine, 7);
    form.MemoHelp->appendPlainText(QStringLiteral("note"));
    QVERIFY(form.MemoHelp->document()->isModified());
    for (const char* name : {"sgUst.1", "state.sg", "HelpR.txt"}) {
      QVERIFY(QFile::remove(scratch_->Ust(name)));
      QVERIFY(QDir().mkdir(scratch_->Ust(name)));
    }
    messages_->Clear();
    env_->Close();
  }
  const QString sep = QString::fromUtf8(texts::kExitFileSep);
  const QString text = QString::fromUtf8(texts::kExitNotSaved) + "\n" +
                       QStringList{scratch_->Ust("sgUst.1") + sep + QString::fromUtf8("положение станка"),
                                   scratch_->Ust("sgUst.2") + sep + QString::fromUtf8("положение станка"),
                                   scratch_->Ust("sgUst.3") + sep + QString::fromUtf8("положение станка"),
                                   scratch_->Ust("state.sg") + sep +
                                       QString::fromUtf8("сеанс с отложенной работой, строка останова 7"),
                                   scratch_->Ust("HelpR.txt") + sep + QString::fromUtf8("правки справки")}
                           .join('\n');
  QCOMPARE(messages_->Texts(), QStringList{text});
  QVERIFY(text.startsWith(QString::fromUtf8("При выходе не сохранены файлы")));
  // The columns after the one that failed were not written either.
  QVERIFY(!ReadAll(scratch_->Ust("sgUst.2")).isEmpty());
}

}  // namespace mainwindow_session_qt_test

CNC_QTEST_MAIN(mainwindow_session_qt_test::MainWindowSessionTest);
#include "mainwindow_session_qt_test.moc"
