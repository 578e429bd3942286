// The C library's allocators, wrapped to count calls and the bytes in use. Linked only
// into programs that ask for AllocationCount or the heap bytes, so other benchmarks run on
// the plain allocator.
#include "support/allocations.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {
std::atomic<long long> Allocations{0};
std::atomic<long long> InUse{0};
std::atomic<long long> Peak{0};

void Grow(void* APointer) {
  if (!APointer) return;
  const long long now = InUse.fetch_add(static_cast<long long>(malloc_usable_size(APointer)), std::memory_order_relaxed) +
                        static_cast<long long>(malloc_usable_size(APointer));
  long long peak = Peak.load(std::memory_order_relaxed);
  while (now > peak && !Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
void Shrink(void* APointer) {
  if (APointer) InUse.fetch_sub(static_cast<long long>(malloc_usable_size(APointer)), std::memory_order_relaxed);
}
}  // namespace

long long AllocationCount() { return Allocations.load(std::memory_order_relaxed); }
long long HeapBytes() { return InUse.load(std::memory_order_relaxed); }
long long PeakHeapBytes() { return Peak.load(std::memory_order_relaxed); }
void ResetPeakHeapBytes() { Peak.store(InUse.load(std::memory_order_relaxed), std::memory_order_relaxed); }

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t ASize) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = __libc_malloc(ASize);
  Grow(p);
  return p;
}
void* calloc(std::size_t ACount, std::size_t ASize) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = __libc_calloc(ACount, ASize);
  Grow(p);
  return p;
}
void* realloc(void* APointer, std::size_t ASize) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  Shrink(APointer);
  void* p = __libc_realloc(APointer, ASize);
  // A failed realloc keeps the old block.
  Grow(p ? p : (ASize ? APointer : nullptr));
  return p;
}
// Aligned blocks are freed by free too: they are followed alike.
void* memalign(std::size_t AAlignment, std::size_t ASize) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = __libc_memalign(AAlignment, ASize);
  Grow(p);
  return p;
}
void* aligned_alloc(std::size_t AAlignment, std::size_t ASize) { return memalign(AAlignment, ASize); }
int posix_memalign(void** APointer, std::size_t AAlignment, std::size_t ASize) {
  void* p = memalign(AAlignment, ASize);
  if (!p && ASize) return ENOMEM;
  *APointer = p;
  return 0;
}
void free(void* APointer) {
  Shrink(APointer);
  __libc_free(APointer);
}
}
