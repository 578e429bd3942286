// The libFuzzer entry of the paper-pattern reader; documents lay out text, which needs a
// GUI application (without a display).
#include <QGuiApplication>

#include "fuzz/formatstargets.h"

extern "C" int LLVMFuzzerInitialize(int* AArgc, char*** AArgv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication application(*AArgc, *AArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzPaperPattern(AData, ASize); }
