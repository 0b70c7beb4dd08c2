#pragma once
// The most heap memory a piece of code held at once, counted through the
// sanitizer allocator's hooks. Without AddressSanitizer there are no hooks:
// Available() is false and nothing is counted. Shared by the tests and the
// fuzz targets.

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define YZ_ALLOCATION_METER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YZ_ALLOCATION_METER 1
#endif
#endif

#ifdef YZ_ALLOCATION_METER
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace yz::test {

namespace meter_detail {

// Bytes held now and the most held since the last Start; blocks made before
// the hooks went in may take `live` below 0 when freed, which a measurement
// from a start level does not mind.
inline std::atomic<int64_t> live{0};
inline std::atomic<int64_t> peak{0};

inline void OnMalloc(const volatile void*, std::size_t size) {
  const int64_t now =
      live.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) + static_cast<int64_t>(size);
  int64_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

#ifdef YZ_ALLOCATION_METER
inline void OnFree(const volatile void* block) {
  live.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(block)), std::memory_order_relaxed);
}
#endif

}  // namespace meter_detail

class AllocationMeter {
 public:
  // Whether the hooks are in (installed on the first call).
  static bool Available() {
#ifdef YZ_ALLOCATION_METER
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(meter_detail::OnMalloc, meter_detail::OnFree) != 0;
    return installed;
#else
    return false;
#endif
  }

  // Starts a measurement from the bytes held now.
  AllocationMeter() {
    Available();
    start_ = meter_detail::live.load(std::memory_order_relaxed);
    meter_detail::peak.store(start_, std::memory_order_relaxed);
  }

  // The most held above the start level since the meter was made.
  std::size_t Peak() const {
    const int64_t above = meter_detail::peak.load(std::memory_order_relaxed) - start_;
    return above > 0 ? static_cast<std::size_t>(above) : 0;
  }

 private:
  int64_t start_ = 0;
};

}  // namespace yz::test
