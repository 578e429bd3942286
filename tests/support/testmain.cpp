// Main of every test program: runs headless, with the home, configuration and
// runtime folders pointed at a fresh temporary folder, so that no test reads or
// writes the files of the person running it.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/testenv.h"

int main(int argc, char* argv[]) {
  testing::InitGoogleTest(&argc, argv);
  QTemporaryDir root;
  if (!root.isValid()) return 2;
  ulmaro::test::PointEnvironmentAt(root.path());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
