// The libFuzzer entry of the product-file reader.
#include "fuzz/repositorytargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzProductFile(AData, ASize); }
