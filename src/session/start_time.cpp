#include "session/start_time.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "session/text_helpers.h"

namespace yz {
namespace {

// The decimal integer a text begins with, an optional sign included; 0 when
// it begins with none. Digits past any hour or minute of a day saturate
// rather than overflow.
int64_t LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int64_t value = 0;
  constexpr int64_t kCap = int64_t{1} << 40;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
    if (value < kCap) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<MinuteOfDay> StartTimeOpening(std::string_view startTime) {
  const int64_t hour = LeadingInteger(TextBetween(startTime, 1, std::nullopt, std::nullopt, ":", 0));
  const int64_t minute = LeadingInteger(TextBetween(startTime, 1, ":", 1));
  // The clock's hour passes an hour below it, and within the hour the
  // minute must reach the given one.
  if (hour < 0) return MinuteOfDay{0, 0};
  if (hour > 23) return std::nullopt;
  if (minute < 60) return MinuteOfDay{static_cast<int>(hour), static_cast<int>(minute < 0 ? 0 : minute)};
  if (hour == 23) return std::nullopt;
  return MinuteOfDay{static_cast<int>(hour) + 1, 0};
}

bool StartTimeReached(std::string_view startTime) {
  const std::optional<MinuteOfDay> opening = StartTimeOpening(startTime);
  if (!opening) return false;
  const LocalTime now = CurrentClock().Local();
  if (now.hour != opening->hour) return now.hour > opening->hour;
  return now.minute >= opening->minute;
}

}  // namespace yz
