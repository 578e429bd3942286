// The libFuzzer entry of one target, chosen by ULMARO_FUZZ_TARGET at build time.
#include "fuzz/fuzztargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return ULMARO_FUZZ_TARGET(AData, ASize); }
