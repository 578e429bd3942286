// The libFuzzer entry of one target of the previous version's documents and connections,
// chosen by ULMARO_FUZZ_TARGET at build time.
#include "fuzz/legacytargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return ULMARO_FUZZ_TARGET(AData, ASize); }
