// scripts/start, the README's first command: it builds with as many compiles at once as
// scripts/jobs allows (one a core, as far as the memory holds), like scripts/test.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes an executable script.
bool WriteStartScriptStub(const QString& APath, const QByteArray& AText) {
  QFile file(APath);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write("#!/usr/bin/env bash\n" + AText);
  file.close();
  return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// On a machine of very many cores the build runs no more compiles than the memory holds:
// the stand-ins of cmake, nproc, the package script and xvfb-run note what start asks.
TEST(StartScript, BuildsWithTheJobsTheMemoryHolds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("scripts")));
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("bin")));
  for (const char* name : {"start", "jobs"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(ULMARO_SOURCE_DIR "/scripts/") + QLatin1String(name),
                            root + QStringLiteral("/scripts/") + QLatin1String(name)));
  const QString log = root + QStringLiteral("/cmake.log");
  ASSERT_TRUE(WriteStartScriptStub(root + QStringLiteral("/scripts/deps"), "exit 0\n"));
  ASSERT_TRUE(WriteStartScriptStub(root + QStringLiteral("/bin/cmake"),
                                   "echo \"$*\" >>" + QFile::encodeName(log) + "\n"));
  ASSERT_TRUE(WriteStartScriptStub(root + QStringLiteral("/bin/nproc"), "echo 4096\n"));
  ASSERT_TRUE(WriteStartScriptStub(root + QStringLiteral("/bin/xvfb-run"), "exit 0\n"));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PATH"), root + QStringLiteral("/bin:") + environment.value(QStringLiteral("PATH")));
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // 6 GB available, fixed: the machine's own figure moves between the two runs below.
  const QString meminfo = root + QStringLiteral("/meminfo");
  {
    QFile file(meminfo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MemTotal:       16777216 kB\nMemAvailable:    6291456 kB\n");
  }
  environment.insert(QStringLiteral("ULMARO_MEMINFO"), meminfo);
  const auto run = [&](const QString& AScript, QString& AOutput) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(root);
    process.start(QStringLiteral("bash"), {root + AScript});
    if (!process.waitForFinished(60000)) return -1;
    AOutput = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return process.exitCode();
  };
  QString jobs, ignored;
  ASSERT_EQ(run(QStringLiteral("/scripts/jobs"), jobs), 0);
  // 6 GB hold six compiles, fewer than 4096 cores would run.
  ASSERT_EQ(jobs, QStringLiteral("6"));
  ASSERT_EQ(run(QStringLiteral("/scripts/start"), ignored), 0);

  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList calls = QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  QStringList builds;
  for (const QString& call : calls)
    if (call.startsWith(QStringLiteral("--build"))) builds << call;
  ASSERT_EQ(builds.size(), 1) << calls.join(u'|').toStdString();
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("-j (\\d+)")).match(builds.front());
  ASSERT_TRUE(match.hasMatch()) << builds.front().toStdString();
  EXPECT_EQ(match.captured(1), jobs) << builds.front().toStdString();
}

}  // namespace
