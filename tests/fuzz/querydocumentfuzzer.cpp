// The libFuzzer entry of the package document reader.
#include "fuzz/querydocumenttargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzPackageFile(AData, ASize); }
