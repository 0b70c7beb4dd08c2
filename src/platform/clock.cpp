/*
 * Backs Clock and Random with the system: steady time for intervals, wall time for dates, and a
 * generator seeded once from the device. Global pointers start at these, and SetClock and
 * SetRandom swap them, with null restoring the system one. The single Timing is handed out by
 * reference, so edits through it reach every reader.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <random>

namespace yz {
namespace {

class SystemClock final : public Clock {
 public:
  int64_t MonotonicMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  int64_t MonotonicUs() const override {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  }
  int64_t UtcMilliseconds() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  LocalTime Local() const override {
    // Whole seconds, dropping the milliseconds, for the C library's local-time conversion.
    const std::time_t now = static_cast<std::time_t>(UtcMilliseconds() / 1000);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0, so both are shifted to the plain numbers
    // LocalTime holds.
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
  }
};

class SystemRandom final : public Random {
 public:
  int Between(int low, int high) override {
    // uniform_int_distribution needs low not above high, so Between(5, 3) returns 5.
    if (high <= low) return low;
    std::uniform_int_distribution<int> dist(low, high);
    return dist(engine_);
  }

 private:
  std::mt19937 engine_{std::random_device{}()};
};

SystemClock g_systemClock;
SystemRandom g_systemRandom;
Clock* g_clock = &g_systemClock;
Random* g_random = &g_systemRandom;
Timing g_timing;

}  // namespace

Clock& CurrentClock() { return *g_clock; }
Random& CurrentRandom() { return *g_random; }
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_systemClock; }
void SetRandom(Random* random) { g_random = random ? random : &g_systemRandom; }
Timing& CurrentTiming() { return g_timing; }

}  // namespace yz
