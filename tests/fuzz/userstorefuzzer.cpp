// The libFuzzer entry of the user store's reader.
#include "fuzz/repositorytargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzUserStore(AData, ASize); }
