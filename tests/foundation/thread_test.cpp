/*
 * Checks that a worker thread carries the name of its class, and that the shell launcher opens
 * local files at once but links only after consent. The launcher is reached through two
 * program-wide hooks, an opener and a confirmation, which the fixture points at its own recording
 * objects before each test and clears afterwards. An opening may arrive after the launching call
 * has returned, so tests wait on the opener before looking at what it recorded.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QWaitCondition>

#include <pthread.h>

#include "foundation/thread.h"

namespace {

class TSNamedWorker : public TSThread {
 public:
  QString SeenName;

 protected:
  // The name is read inside the worker because pthread_self means the calling thread. The test
  // reads SeenName only after wait() has succeeded, so the field needs no lock.
  void Execute() override {
    TSThread::Execute();
    // Linux limits a thread name to 16 bytes with the closing null, hence the comparison with the
    // first 15 characters: here "(anonymous name".
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    SeenName = QString::fromLatin1(name);
  }
};

TEST(Thread, WorkerIsNamedAfterItsClass) {
  TSNamedWorker worker;
  EXPECT_EQ(worker.ThreadName(), QStringLiteral("(anonymous namespace)::TSNamedWorker"));
  worker.start();
  ASSERT_TRUE(worker.wait(QDeadlineTimer(10000)));
  EXPECT_EQ(worker.SeenName, worker.ThreadName().left(15));
  EXPECT_EQ(worker.objectName(), worker.ThreadName());
  // Running to the end does not count as termination; the flag changes only once Terminate is
  // called, even on a finished thread.
  EXPECT_FALSE(worker.Terminated());
  worker.Terminate();
  EXPECT_TRUE(worker.Terminated());
}

// Records what the launcher hands to the desktop instead of starting programs.
class TSRecordingOpener : public TSShellOpener {
 public:
  void OpenUrl(const QUrl& AUrl) override {
    QMutexLocker lock(&FMutex);
    FOpened.append(AUrl);
    FChanged.wakeAll();
  }
  // Returns a copy once at least ACount addresses have arrived since the start of the test, or
  // whatever is there after ten seconds, so callers must check the size. Waiting releases the
  // mutex, which lets OpenUrl append; the loop checks the size again after each wake-up.
  QList<QUrl> WaitFor(int ACount) {
    QMutexLocker lock(&FMutex);
    QDeadlineTimer deadline(10000);
    while (FOpened.size() < ACount && !deadline.hasExpired()) FChanged.wait(&FMutex, deadline);
    return FOpened;
  }

 private:
  QMutex FMutex;
  QWaitCondition FChanged;
  QList<QUrl> FOpened;
};

class TSScriptedConfirmation : public TSShellConfirmation {
 public:
  bool Answer = false;
  QList<QUrl> Asked;
  bool ConfirmOpenLink(const QUrl& AUrl) override {
    Asked.append(AUrl);
    return Answer;
  }
};

class ShellLauncher : public ::testing::Test {
 protected:
  void SetUp() override {
    SetShellOpener(&Opener);
    SetShellConfirmation(&Confirmation);
    ASSERT_TRUE(Folder.isValid());
  }
  void TearDown() override {
    // Let the finished launchers delete themselves before the opener goes away.
    QDeadlineTimer deadline(300);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The hooks point at members of the fixture, so they must be cleared before those are
    // destroyed.
    SetShellOpener(nullptr);
    SetShellConfirmation(nullptr);
  }
  QString MakeFile(const QString& AName, bool AExecutable) {
    const QString path = Folder.filePath(AName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    if (AExecutable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
  }
  TSRecordingOpener Opener;
  TSScriptedConfirmation Confirmation;
  QTemporaryDir Folder;
};

// The same document is accepted alone and refused with parameters. The .desktop file is refused
// without an execute bit, and a file: address is refused although plain local paths are accepted.
// Schemes are matched in any case, as "HTTP:" shows.
TEST_F(ShellLauncher, TargetsAreClassified) {
  const QString document = MakeFile(QStringLiteral("report.pdf"), false);
  const QString program = MakeFile(QStringLiteral("tool.sh"), true);
  const QString launcher = MakeFile(QStringLiteral("app.desktop"), false);
  const struct {
    QString Path;
    QString Parameters;
    TSShellTargetKind Kind;
  } cases[] = {
      {document, {}, TSShellTargetKind::stkLocalPath},
      {Folder.path(), {}, TSShellTargetKind::stkLocalPath},
      {QStringLiteral("https://example.org/a?b=1"), {}, TSShellTargetKind::stkLink},
      {QStringLiteral("HTTP://example.org"), {}, TSShellTargetKind::stkLink},
      {QStringLiteral("mailto:someone@example.org"), {}, TSShellTargetKind::stkLink},
      {document, QStringLiteral("/select,x"), TSShellTargetKind::stkRefused},
      {program, {}, TSShellTargetKind::stkRefused},
      {launcher, {}, TSShellTargetKind::stkRefused},
      {Folder.filePath(QStringLiteral("missing.txt")), {}, TSShellTargetKind::stkRefused},
      {QStringLiteral("rm -rf /tmp/x"), {}, TSShellTargetKind::stkRefused},
      {QStringLiteral("explorer.exe"), {}, TSShellTargetKind::stkRefused},
      {QStringLiteral("file:///etc/passwd"), {}, TSShellTargetKind::stkRefused},
      {QStringLiteral("javascript:alert(1)"), {}, TSShellTargetKind::stkRefused},
      {QStringLiteral("smb://server/share"), {}, TSShellTargetKind::stkRefused},
      {QString(), {}, TSShellTargetKind::stkRefused},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClassifyShellTarget(c.Path, c.Parameters).Kind, c.Kind) << c.Path.toStdString();
}

TEST_F(ShellLauncher, OpensFilesAtOnceAndLinksOnlyWhenConfirmed) {
  const QString document = MakeFile(QStringLiteral("export.csv"), false);
  EXPECT_TRUE(ShellExecuteInThread(document, {}));
  EXPECT_TRUE(Confirmation.Asked.isEmpty());  // the program's own files need no consent
  ASSERT_EQ(Opener.WaitFor(1).size(), 1);
  EXPECT_EQ(Opener.WaitFor(1)[0], QUrl::fromLocalFile(document));

  const QString link = QStringLiteral("https://example.org/page");
  Confirmation.Answer = false;
  EXPECT_FALSE(ShellExecuteInThread(link, {}));
  ASSERT_EQ(Confirmation.Asked.size(), 1);
  EXPECT_EQ(Confirmation.Asked[0], QUrl(link));

  Confirmation.Answer = true;
  EXPECT_TRUE(ShellExecuteInThread(link, {}));
  // The count runs over the whole test: the document is entry 0, so the confirmed link is entry 1.
  const QList<QUrl> opened = Opener.WaitFor(2);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1], QUrl(link));

  // Answer is still true here, so these refusals do not come from the confirmation.
  EXPECT_FALSE(ShellExecuteInThread(QStringLiteral("sh -c 'touch /tmp/owned'"), {}));
  EXPECT_FALSE(ShellExecuteInThread(document, QStringLiteral("--flag")));
}

TEST_F(ShellLauncher, WithoutAConfirmationEveryLinkIsRefused) {
  // Removes the confirmation installed by SetUp: with nobody to ask, a link is refused instead of
  // opened.
  SetShellConfirmation(nullptr);
  EXPECT_FALSE(ShellExecuteInThread(QStringLiteral("https://example.org"), {}));
}

}  // namespace
