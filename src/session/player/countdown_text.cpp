#include "session/player/countdown_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include "session/text_helpers.h"

namespace yz {
namespace {

constexpr std::string_view kZeroClock = "00:00:00";

// A clock part as a whole number; anything else, and a number too large to
// be a clock, counts as 0.
int64_t ClockPart(std::string_view part) {
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (error != std::errc() || end != part.data() + part.size() || part.empty()) return 0;
  return value;
}

}  // namespace

std::string ConvertSecondsText(int32_t seconds) {
  const int64_t total = std::max<int64_t>(seconds, 0);
  const int64_t h = total / 3600;
  const int64_t m = (total - h * 3600) / 60;
  const int64_t s = total - h * 3600 - m * 60;
  std::string out;
  AppendTwoDigits(out, h);
  out += ':';
  AppendTwoDigits(out, m);
  out += ':';
  AppendTwoDigits(out, s);
  return out;
}

std::string DecrementClockText(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t at = text.find(':'); at != std::string_view::npos; at = text.find(':', from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  parts.push_back(text.substr(from));
  if (parts.size() < 3) return ConvertSecondsText(0);
  const int64_t total = ClockPart(parts[0]) * 3600 + ClockPart(parts[1]) * 60 + ClockPart(parts[2]) - 1;
  const int64_t clamped =
      std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return ConvertSecondsText(static_cast<int32_t>(clamped));
}

std::string TickedClockText(std::string_view text) {
  if (text.empty() || text == kZeroClock) return std::string(text);
  return DecrementClockText(text);
}

}  // namespace yz
