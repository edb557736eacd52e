// Memory for screen-sized pel buffers, on large pages where the system offers them.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace dv::raster {

// Under AddressSanitizer every buffer stays on the heap, where a write past its end is
// caught; in a mapping rounded up to whole large pages it would not be.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool pelBuffersOnHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool pelBuffersOnHeap = true;
#else
inline constexpr bool pelBuffersOnHeap = false;
#endif
#else
inline constexpr bool pelBuffersOnHeap = false;
#endif

// Drawing and presenting touch rows scattered over the whole screen, a different 4 KiB
// page for nearly every row, and the address translations then cost more than the pels.
// On 2 MiB pages a 1920x1080 screen needs four translations.
template <class T>
class HugePageAllocator {
 public:
  using value_type = T;

  HugePageAllocator() = default;
  template <class U>
  explicit HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(size_t count) {
    if (count > (SIZE_MAX - 2 * hugePage) / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = count * sizeof(T);
    if (onHeap(bytes)) return static_cast<T*>(::operator new(bytes));
    return static_cast<T*>(mapAligned(roundedUp(bytes)));
  }
  void deallocate(T* memory, size_t count) {
    const size_t bytes = count * sizeof(T);
    if (onHeap(bytes)) {
      ::operator delete(memory);
      return;
    }
    munmap(memory, roundedUp(bytes));
  }
  // Left as they come, not zeroed, so that a buffer takes memory only as it is painted:
  // every user paints all of it before reading it (a heap buffer's pels are not zeros).
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  // Gives the system back the whole small pages of the first `done` elements of a buffer
  // of `count`, which is still to be deallocated; they read as zeros after.
  static void letGo(T* memory, size_t count, size_t done) {
    if (onHeap(count * sizeof(T))) return;
    const size_t bytes = done * sizeof(T) & ~(smallPage - 1);
    if (bytes > 0) madvise(memory, bytes, MADV_DONTNEED);
  }
  friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }

 private:
  static constexpr size_t hugePage = size_t{2} << 20;
  static constexpr size_t smallPage = 4096;

  static bool onHeap(size_t bytes) { return pelBuffersOnHeap || bytes < hugePage; }
  static size_t roundedUp(size_t bytes) { return (bytes + hugePage - 1) & ~(hugePage - 1); }

  // Maps one large page more than asked and returns the unused ends, so that the rest
  // starts on a large-page boundary; without that the kernel cannot use large pages.
  static void* mapAligned(size_t bytes) {
    const size_t mapped = bytes + hugePage;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + hugePage - 1) & ~(hugePage - 1);
    if (aligned > start) munmap(area, aligned - start);
    const uintptr_t end = start + mapped;
    if (end > aligned + bytes)
      munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    // Advice only: where large pages are switched off this fails and small pages serve.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
  }
};

}  // namespace dv::raster
