// The C library's allocators, wrapped to count calls and the bytes in use. Linked only
// into programs that ask for AllocationCount or the heap bytes, so other benchmarks run on
// the plain allocator. Under the address sanitizer, which owns malloc and free itself, the
// same counts come from its allocation hooks instead: wrapping would hand it blocks it did
// not make.
#include "support/allocations.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ULMARO_BENCH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ULMARO_BENCH_ASAN 1
#endif
#endif

namespace {
std::atomic<long long> Allocations{0};
std::atomic<long long> InUse{0};
std::atomic<long long> Peak{0};

void GrowBy(long long ABytes) {
  const long long now = InUse.fetch_add(ABytes, std::memory_order_relaxed) + ABytes;
  long long peak = Peak.load(std::memory_order_relaxed);
  while (now > peak && !Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
void ShrinkBy(long long ABytes) { InUse.fetch_sub(ABytes, std::memory_order_relaxed); }
}  // namespace

long long AllocationCount() { return Allocations.load(std::memory_order_relaxed); }
long long HeapBytes() { return InUse.load(std::memory_order_relaxed); }
long long PeakHeapBytes() { return Peak.load(std::memory_order_relaxed); }
void ResetPeakHeapBytes() { Peak.store(InUse.load(std::memory_order_relaxed), std::memory_order_relaxed); }

#ifdef ULMARO_BENCH_ASAN

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*AMallocHook)(const volatile void*, std::size_t),
                                              void (*AFreeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* APointer);
}

namespace {
void AllocationHook(const volatile void*, std::size_t ASize) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  GrowBy(static_cast<long long>(ASize));
}
// Called before the block is given back, while its size can still be asked.
void FreeHook(const volatile void* APointer) {
  if (APointer) ShrinkBy(static_cast<long long>(__sanitizer_get_allocated_size(APointer)));
}
[[maybe_unused]] const int HooksInstalled = __sanitizer_install_malloc_and_free_hooks(AllocationHook, FreeHook);
}  // namespace

#else

namespace {
void Grow(void* APointer) {
  if (APointer) GrowBy(static_cast<long long>(malloc_usable_size(APointer)));
}
void Shrink(void* APointer) {
  if (APointer) ShrinkBy(static_cast<long long>(malloc_usable_size(APointer)));
}
}  // namespace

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

#endif
