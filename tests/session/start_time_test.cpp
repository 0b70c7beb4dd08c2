// The start-time gate of the timed routines on the fake clock.

#include "session/start_time.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace yz::test {
namespace {

TEST(StartTime, OpenFromTheStartTimeUntilMidnight) {
  struct Case {
    const char* start;
    int hour, minute;
    bool open;
  } cases[] = {
      {"22:00", 0, 0, false},   {"22:00", 21, 59, false}, {"22:00", 22, 0, true}, {"22:00", 23, 59, true},
      {"22:30", 22, 29, false}, {"22:30", 22, 30, true},  {"9:5", 9, 4, false},   {"9:5", 9, 5, true},
      {"2300", 0, 0, true},     {"", 0, 0, true},         {"x:y", 0, 0, true},    {"23:", 23, 0, true},
      {":30", 0, 29, false},    {"08:00 ", 7, 59, false},
  };
  FakeClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
    clock.SetUtc(2013, 11, 18, c.hour, c.minute, 0);
    EXPECT_EQ(StartTimeReached(c.start), c.open);
  }
}

}  // namespace
}  // namespace yz::test
