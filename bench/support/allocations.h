// Counts every heap allocation of the benchmark program (malloc, calloc, realloc, and
// so operator new), so that a benchmark can show that a hot path allocates nothing.
#pragma once

long long AllocationCount();
