// The libFuzzer entry of the previous version's connection import.
#include "fuzz/legacytargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  return FuzzLegacyConnections(AData, ASize);
}
