// The libFuzzer entry of the pattern-file readers.
#include "fuzz/formatstargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzPatternFile(AData, ASize); }
