// Main of every test program: runs headless, with the home, configuration and
// runtime folders pointed at a fresh temporary folder, so that no test reads or
// writes the files of the person running it, and with no printer but the tests' own.
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/testenv.h"

// Leaks inside the system's libraries that no test can free: libcups keeps the PPD cache
// that Qt's printer support makes for each queue it marks options on (libcups is built
// without frame pointers, so the stacks end in it and the library names the leak), and
// the Firebird client keeps allocations of its authentication library until the process
// ends, and on the X platform the session bus's client keeps its connection's buffers.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libcups.so\nleak:libfbclient.so\nleak:libtommath.so\nleak:libdbus-1.so\n";
}

// The address sanitizer's watch of __tls_get_addr keeps its own list of the threads'
// dynamic thread-local blocks, and the leak check at exit walks that list: with the print
// server's client, the sound driver and the DBMS clients loaded, an entry can be stale by
// then, and the leak checker's tracer dies reading it, failing a test that passed. The
// leak check goes on without that list; the blocks' owners free them with their modules.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace {

// Takes the mouse events that end a button held over from an earlier test.
class TSMouseSink : public QWidget {
  void mouseReleaseEvent(QMouseEvent* AEvent) override { AEvent->accept(); }
};

// A shard runs many tests in one process, and a test that leaves a mouse button held (QTest's
// double click on a widget never releases it, nor does a press whose release a dialog took)
// would turn a later test's QTest::mouseMove into a drag. Each test starts with no button held,
// both in QTest's record and in the application's, which a spontaneous release clears.
class TSMouseButtonsReset : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    const Qt::MouseButtons held = QGuiApplication::mouseButtons() | QTestPrivate::qtestMouseButtons;
    if (held == Qt::NoButton) return;
    TSMouseSink sink;
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (held.testFlag(button)) {
        QTestPrivate::qtestMouseButtons.setFlag(button);
        QTest::mouseRelease(&sink, button);
      }
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TSMouseButtonsReset);
  QTemporaryDir root;
  if (!root.isValid()) return 2;
  ulmaro::test::PointEnvironmentAt(root.path());
  // Headless unless the caller asks for the X platform (screenshots and window activation
  // under xvfb-run).
  if (qgetenv("QT_QPA_PLATFORM") != "xcb") qputenv("QT_QPA_PLATFORM", "offscreen");
  // The machine's own printer queues never enter a test: without the tests' private print
  // server (tests/servers/start) printers are asked of a server that is not there.
  if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
    qputenv("CUPS_SERVER", QFile::encodeName(root.path() + QStringLiteral("/no-print-server.sock")));
  // Nor does the machine's logind: a main window that a test opens would take its locks on
  // the machine's sleep. The tests of the sleep start a private bus of their own.
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root.path() + QStringLiteral("/no-system-bus")));
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
