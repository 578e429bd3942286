// The libFuzzer entry of the remote access client's reader of the service's bytes.
#include "fuzz/repositorytargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzRemoteClient(AData, ASize); }
