// The libFuzzer entry of the value table's paste.
#include "fuzz/valuetabletargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzValueTablePaste(AData, ASize); }
