// The start-time gate of the timed routines on the fake clock.

#include "session/start_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "support/fakes.h"

namespace yz::test {
namespace {

TEST(StartTime, OpenFromTheStartTimeUntilMidnight) {
  struct Case {
    const char* start;
    int hour, minute;
    bool open;
  } cases[] = {
      {"22:00", 0, 0, false},
      {"22:00", 21, 59, false},
      {"22:00", 22, 0, true},
      {"22:00", 23, 59, true},
      {"22:30", 22, 29, false},
      {"22:30", 22, 30, true},
      {"9:5", 9, 4, false},
      {"9:5", 9, 5, true},
      {"2300", 0, 0, true},
      {"", 0, 0, true},
      {"x:y", 0, 0, true},
      {"23:", 23, 0, true},
      {":30", 0, 29, false},
      {"08:00 ", 7, 59, false},
      // a missing or non-numeric hour is 0: the routine is never held back
      {"20", 0, 0, true},
      {"abc", 0, 0, true},
      {"-3:00", 0, 0, true},
      // no minute of the day reaches these
      {"24:00", 23, 59, false},
      {"25:99", 23, 59, false},
      {"23:60", 23, 59, false},
      // a minute past 59 opens at the next hour
      {"12:75", 12, 59, false},
      {"12:75", 13, 0, true},
  };
  FakeClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
    clock.SetUtc(2013, 11, 18, c.hour, c.minute, 0);
    EXPECT_EQ(StartTimeReached(c.start), c.open);
  }
}

// The first minute the gate opens, as the log names it; nothing for a time
// that no minute of the day reaches.
TEST(StartTime, OpeningMinute) {
  struct Case {
    const char* start;
    int hour, minute;  // -1: never
  } cases[] = {{"22:30", 22, 30}, {"2300", 0, 0},    {"", 0, 0},        {"-1:30", 0, 0},   {"7:-5", 7, 0},
               {"12:75", 13, 0},  {"23:59", 23, 59}, {"23:60", -1, -1}, {"24:00", -1, -1}, {"99999999999:0", -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    const std::optional<MinuteOfDay> opening = StartTimeOpening(c.start);
    ASSERT_EQ(opening.has_value(), c.hour >= 0);
    if (opening) {
      EXPECT_EQ(std::make_pair(opening->hour, opening->minute), std::make_pair(c.hour, c.minute));
    }
  }
}

}  // namespace
}  // namespace yz::test
