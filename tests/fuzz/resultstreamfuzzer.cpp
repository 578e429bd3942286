// The libFuzzer entry of the stream engines' reader.
#include "fuzz/repositorytargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzResultStream(AData, ASize); }
