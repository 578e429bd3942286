// The C library's allocators, wrapped to count calls. Linked only into programs that
// ask for AllocationCount, so other benchmarks run on the plain allocator.
#include "support/allocations.h"

#include <atomic>
#include <cstddef>

namespace {
std::atomic<long long> Allocations{0};
}  // namespace

long long AllocationCount() { return Allocations.load(std::memory_order_relaxed); }

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t ASize) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(ASize);
}
void* calloc(std::size_t ACount, std::size_t ASize) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(ACount, ASize);
}
void* realloc(void* APointer, std::size_t ASize) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(APointer, ASize);
}
}
