#pragma once
// The one source of time and randomness. Production code asks CurrentClock()
// and CurrentRandom(); tests install fakes so that every wait runs in virtual
// time.

#include <cstdint>

namespace yz {

struct LocalTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int dayOfWeek = 4;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t MonotonicMs() const = 0;  // only differences mean anything
  // The same in microseconds, for intervals shorter than a few ms; a clock
  // that counts whole ms gives those.
  virtual int64_t MonotonicUs() const { return MonotonicMs() * 1000; }
  virtual int64_t UtcMilliseconds() const = 0;  // since 1970-01-01 UTC
  virtual LocalTime Local() const = 0;
  int64_t UtcSeconds() const { return UtcMilliseconds() / 1000; }
};

class Random {
 public:
  virtual ~Random() = default;
  // A whole number from low to high inclusive, each equally likely.
  virtual int Between(int low, int high) = 0;
};

Clock& CurrentClock();
Random& CurrentRandom();
// Installs a replacement; nullptr restores the system source. The caller
// keeps ownership and must restore before the replacement dies.
void SetClock(Clock* clock);
void SetRandom(Random* random);

// The periods of the program's timers and waits, in one place so tests can
// shorten them.
struct Timing {
  int autoPlayFirstMs = 60000;
  int autoPlayPeriodMs = 180000;
  int executionMs = 1000;
  int secondMs = 1000;
  int pulseMs = 150000;
  int downloadStallMs = 60000;          // a download that receives nothing this long ends
  int reconnectRestMs = 10000;          // rest of a dropped connection before it reconnects
  int replyPollMs = 100;                // step of a request's reply wait
  int httpPollMs = 20;                  // step of an HTTP wait
  int httpDefaultSeconds = 90;          // HttpRequest without a time-out
  int updateFirstEndpointSeconds = 10;  // the update server's first endpoint
  int updateOtherEndpointSeconds = 8;   // each of its fallbacks
  int pageReadMs = 30000;               // a loaded page's answer to reading its body, while its scripts keep it busy
  int pageArrivalMs = 300000;           // a game page's document that is still arriving, before it is named
};

Timing& CurrentTiming();

}  // namespace yz
