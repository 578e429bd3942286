// The libFuzzer entry of the document readers (ULMARO_FUZZ_TARGET names the target).
#include "fuzz/documenttargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return ULMARO_FUZZ_TARGET(AData, ASize); }
