// The libFuzzer entry of a package or query document reader, chosen by ULMARO_FUZZ_TARGET.
#include "fuzz/querydocumenttargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return ULMARO_FUZZ_TARGET(AData, ASize); }
