// The demo generator's command line: help, and arguments that look like options, never
// become a folder of demo files.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(MakeDemoCommandLine, HelpPrintsTheUsageAndAnUnknownOptionIsRefusedWritingNothing) {
  const QString usage = u"usage: ulmaro-makedemo <demo folder>\n"_s;
  const struct {
    QStringList Arguments;
    int ExitCode;
    QString Out;  // what stdout holds
    QString Err;  // what stderr holds
  } cases[] = {
      {{u"--help"_s}, 0, usage, {}},
      {{u"-h"_s}, 0, usage, {}},
      {{u"--halp"_s}, 2, {}, u"ulmaro-makedemo: unknown option '--halp'\n"_s + usage},
      {{u"-x"_s}, 2, {}, u"ulmaro-makedemo: unknown option '-x'\n"_s + usage},
      {{u"-"_s}, 2, {}, u"ulmaro-makedemo: unknown option '-'\n"_s + usage},
      {{}, 2, {}, usage},
      {{u"uno"_s, u"due"_s}, 2, {}, usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QProcess process;
    process.setWorkingDirectory(work.path());
    process.start(QStringLiteral(ULMARO_MAKEDEMO_PATH), c.Arguments);
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.ExitCode);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), c.Out);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), c.Err);
    // Nothing is written into the working folder.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  }
}

}  // namespace
