// The libFuzzer entry of caption scripts.
#include "fuzz/scripttargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzScript(AData, ASize); }
