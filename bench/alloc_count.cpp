// Counts every heap allocation of the process, GLib's, libxml2's and
// tinyxml2's included, and tracks the bytes live at once, by standing in
// for the C allocator and passing each call on to glibc's own. Counting is
// switched on only for an untimed pass, so that it costs the timed runs
// nothing but a test of a flag.

#include "alloc_count.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<long> g_live{0};
std::atomic<long> g_peak{0};

void Gained(void *p) {
  if (p == nullptr || !g_counting.load(std::memory_order_relaxed))
    return;
  ++g_allocations;
  long live = g_live += static_cast<long>(malloc_usable_size(p));
  long peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live))
    ;
}

void Lost(void *p) {
  if (p != nullptr && g_counting.load(std::memory_order_relaxed))
    g_live -= static_cast<long>(malloc_usable_size(p));
}
} // namespace

void StartCounting() {
  g_allocations = 0;
  g_live = 0;
  g_peak = 0;
  g_counting = true;
}
void StopCounting() {
  g_counting = false;
}
long AllocationCount() {
  return g_allocations.load();
}
long LiveBytes() {
  return g_live.load();
}
long PeakBytes() {
  return g_peak.load();
}

extern "C" {
void *malloc(size_t n) {
  void *p = __libc_malloc(n);
  Gained(p);
  return p;
}
void *calloc(size_t n, size_t size) {
  void *p = __libc_calloc(n, size);
  Gained(p);
  return p;
}
void *realloc(void *old, size_t n) {
  Lost(old);
  void *p = __libc_realloc(old, n);
  Gained(p != nullptr ? p : (n ? old : nullptr));
  return p;
}
void free(void *p) {
  Lost(p);
  __libc_free(p);
}
void *memalign(size_t align, size_t n) {
  void *p = __libc_memalign(align, n);
  Gained(p);
  return p;
}
void *aligned_alloc(size_t align, size_t n) {
  return memalign(align, n);
}
int posix_memalign(void **out, size_t align, size_t n) {
  void *p = memalign(align, n);
  if (p == nullptr)
    return ENOMEM;
  *out = p;
  return 0;
}
}
