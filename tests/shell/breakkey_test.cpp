// Ctrl+C held in a program window on a real X display reaches the break watcher's thread
// while the GUI thread is busy: the shell reads the keyboard from the X server, not from
// key events that a blocked GUI thread never delivers.
#include <QProcess>

#include <gtest/gtest.h>

#include "support/xvfb.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

QString NextHolderLine(QProcess& AProcess, int ATimeoutMSecs) {
  while (!AProcess.canReadLine())
    if (!AProcess.waitForReadyRead(ATimeoutMSecs)) return {};
  return QString::fromUtf8(AProcess.readLine()).trimmed();
}

TEST(BreakKey, CtrlCHeldInTheProgramsWindowWhileItsGuiThreadIsBusy) {
  TSXvfb xvfb;
  if (!xvfb.Missing.isEmpty()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << xvfb.Missing.toStdString();
    GTEST_SKIP() << xvfb.Missing.toStdString();
  }
  struct TSCase {
    const char* Keys;
    bool Pressed;
  };
  // Held for half a second: a tap could fall between two polls.
  for (const TSCase c : {TSCase{"ctrl+c", true}, TSCase{"c", false}}) {
    SCOPED_TRACE(c.Keys);
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, xvfb.Display);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    holder.setProcessEnvironment(environment);
    holder.start(QStringLiteral(BREAKKEY_HOLDER_PATH), {u"1500"_s});
    ASSERT_EQ(NextHolderLine(holder, 20000), u"ready"_s) << holder.readAllStandardError().toStdString();
    ASSERT_TRUE(xvfb.XDoTool({u"keydown"_s, QString::fromLatin1(c.Keys), u"sleep"_s, u"0.5"_s, u"keyup"_s,
                              QString::fromLatin1(c.Keys)}));
    EXPECT_EQ(NextHolderLine(holder, 20000), c.Pressed ? u"pressed"_s : u"not pressed"_s);
    holder.waitForFinished(10000);
  }
}

}  // namespace
