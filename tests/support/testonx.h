// Runs one test of this test program again, as a child on a private X server: for the steps
// that only a window system shows as the user meets them (a size given after the layout and
// the focus after that, menus that grab the pointer), where the headless platform hands
// everything over at once.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <string>

#include "support/xvfb.h"

namespace ulmaro::test {

// ATest: the test's full name. AXDoTool: the child presses keys or moves the pointer with
// xdotool. AIgnoreLeaks: the child opens menus, whose display buffers the X libraries keep to
// the end and are not ours to free. AWindowManager: a window manager sizes and places the
// child's windows once they are mapped, as on the user's desktop.
inline void ExpectTestPassesOnX(const QString& ATest, bool AXDoTool, bool AIgnoreLeaks, bool AWindowManager = false) {
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) GTEST_SKIP() << "on the window system already";
  TSXvfb xvfb(AXDoTool, AWindowManager);
  if (!xvfb.Missing.isEmpty()) {
    if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << xvfb.Missing.toStdString();
    GTEST_SKIP() << xvfb.Missing.toStdString();
  }
  QProcess run;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), xvfb.Display);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  if (AIgnoreLeaks)
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
  // Under a CTest shard the child would shard its one-test filter too and could run nothing.
  for (const char* shard : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
    environment.remove(QString::fromLatin1(shard));
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + ATest});
  ASSERT_TRUE(run.waitForFinished(600000));
  const std::string output = run.readAll().toStdString();
  EXPECT_EQ(run.exitCode(), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

}  // namespace ulmaro::test
