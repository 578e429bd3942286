// The libFuzzer entry of a caption-script target, chosen by ULMARO_FUZZ_TARGET at build time.
#include "fuzz/scripttargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return ULMARO_FUZZ_TARGET(AData, ASize); }
