/*
 * Sends the global forms of `new` through two helpers that bump one shared counter and then take
 * memory from the C heap; the deletes return it with `free` and count nothing. The counter is
 * never reset here, so a measurement is the difference of two readings. Direct calls to `malloc`
 * go uncounted. The operators are not inline, so including this in a second source file would
 * define them twice.
 */
#pragma once
// Replaces the global allocation functions with counting ones, so that a benchmark can show a
// steady-state frame or step makes no heap allocation. Include it from exactly one source file
// of a benchmark program.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace torvane::bench {
inline std::atomic<std::uint64_t> g_allocations{0};

// Counts the attempt before it is known to succeed. `malloc(0)` may return null, which `operator
// new` would take for exhaustion, so an empty request asks for one byte.
inline void* CountedAllocate(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
inline void* CountedAllocateAligned(std::size_t n, std::align_val_t a) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(a);
  // Rounds the size up to a multiple of the alignment, as `aligned_alloc` traditionally requires:
  // 100 bytes at alignment 64 become 128.
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}
inline void CountedFree(void* p) { std::free(p); }
}  // namespace torvane::bench

void* operator new(std::size_t n) {
  if (void* p = torvane::bench::CountedAllocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = torvane::bench::CountedAllocate(n)) return p;
  throw std::bad_alloc();
}
// The nothrow forms pass a null on to the caller instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return torvane::bench::CountedAllocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return torvane::bench::CountedAllocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = torvane::bench::CountedAllocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = torvane::bench::CountedAllocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return torvane::bench::CountedAllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return torvane::bench::CountedAllocateAligned(n, a); }
// These operators pair malloc with free themselves; the compiler cannot see that across them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The size is ignored, since `free` needs only the pointer.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Memory from `aligned_alloc` is also released by plain `free`, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
