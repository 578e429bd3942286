// The libFuzzer entry of the sheet report pagination.
#include "fuzz/sheetreporttargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) { return FuzzSheetReport(AData, ASize); }
