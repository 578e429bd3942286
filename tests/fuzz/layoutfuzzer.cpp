// The libFuzzer entry of stored settings used by the layouts; painting text needs a GUI
// application (without a display), and the settings store a folder of its own.
#include <QGuiApplication>
#include <QTemporaryDir>

#include "fuzz/layouttargets.h"

// Font and glyph caches fill as new text is laid out and live to the end of the process:
// the leak check would take every new glyph for a leak. The corpus test runs this target
// under the sanitizers' leak check instead.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerInitialize(int* AArgc, char*** AArgv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
  static QGuiApplication application(*AArgc, *AArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzLayouts(AData, ASize); }
