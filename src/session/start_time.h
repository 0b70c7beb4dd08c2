#pragma once
// The start time of a timed routine: a text of hours, a colon and minutes
// such as "22:00". A routine acts from that time of the local day until
// midnight; there is no end time.

#include <optional>
#include <string_view>

namespace yz {

// A minute of the day, 00:00 to 23:59.
struct MinuteOfDay {
  int hour = 0;
  int minute = 0;
};

// The first minute of the day from which the start time lets its routine
// act, or nothing when no minute of the day does ("24:00", "23:60"). The
// hour is the text before the first ":", the minute the text after it,
// each read as the integer it begins with (0 when it begins with none), so
// a text without ":" means 00:00; a minute past 59 opens at the next hour.
std::optional<MinuteOfDay> StartTimeOpening(std::string_view startTime);

// Whether the local clock (CurrentClock()) stands at or after the start
// time today.
bool StartTimeReached(std::string_view startTime);

}  // namespace yz
