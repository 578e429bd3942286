// Counts every heap allocation of the benchmark program (malloc, calloc, realloc, and
// so operator new), so that a benchmark can show that a hot path allocates nothing, and
// follows the bytes in use, so that it can show the peak a piece of work needs.
#pragma once

long long AllocationCount();
// The heap bytes in use now, and the most in use since the last ResetPeakHeapBytes.
long long HeapBytes();
long long PeakHeapBytes();
void ResetPeakHeapBytes();
