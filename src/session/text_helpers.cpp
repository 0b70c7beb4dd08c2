/*
 * Byte-level text and time helpers: FindText scans for a substring by 1-based position, and
 * TextBetween uses it to cut out the text between two markers. The rest turn clock readings and
 * Unix milliseconds into day-count date-time values, which SplitDateTime breaks into calendar
 * fields.
 */
#include "session/text_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/ascii.h"
#include "platform/clock.h"

namespace yz {
// Tries each start from from-1 up to the last index where the needle still fits. For example, "bc"
// in "abcabc" searched from 3 fails at indices 2 and 3, matches at 4 and returns 5.
std::size_t FindText(std::string_view haystack, std::string_view needle, std::size_t from, bool caseInsensitive) {
  if (from < 1) from = 1;
  if (needle.empty() || from > haystack.size() || needle.size() > haystack.size()) return 0;
  const std::size_t last = haystack.size() - needle.size();
  for (std::size_t i = from - 1; i <= last; ++i) {
    std::size_t k = 0;
    while (k < needle.size() &&
           (caseInsensitive ? AsciiLower(haystack[i + k]) == AsciiLower(needle[k]) : haystack[i + k] == needle[k])) {
      ++k;
    }
    if (k == needle.size()) return i + 1;
  }
  return 0;
}

std::string TextBetween(std::string_view text, int32_t from, std::optional<std::string_view> startMarker,
                        std::optional<int32_t> skip, std::optional<std::string_view> endMarker,
                        std::optional<int32_t> extra, std::optional<bool> caseInsensitive) {
  const bool ignoreCase = caseInsensitive.value_or(true);
  int64_t start = 1;
  if (startMarker && skip) {
    // from counts only here; with no start marker and skip, the cut begins at position 1.
    const std::size_t at = FindText(text, *startMarker, from < 1 ? 1 : static_cast<std::size_t>(from), ignoreCase);
    if (at == 0) return {};
    start = static_cast<int64_t>(at) + *skip;
  }
  int64_t length;
  if (endMarker && extra) {
    const std::size_t at = start < 1 ? FindText(text, *endMarker, 1, ignoreCase)
                                     : FindText(text, *endMarker, static_cast<std::size_t>(start), ignoreCase);
    if (at == 0) return {};
    // For example, "name=abc;" with marker "name=", skip 5, end ";" and extra 0: the marker is at
    // 1, so start is 6; ";" is found at 9, and a length of 9+0-6 = 3 gives "abc".
    length = static_cast<int64_t>(at) + *extra - start;
  } else {
    length = static_cast<int64_t>(text.size()) + 1 - start;
  }
  // A start before the text begins reads from its first byte.
  if (start < 1) {
    length -= 1 - start;
    start = 1;
  }
  // A skip or extra can push start past the end, or length to zero or below; either gives an empty
  // string.
  if (length <= 0 || start > static_cast<int64_t>(text.size())) return {};
  const std::size_t offset = static_cast<std::size_t>(start - 1);
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), text.size() - offset);
  return std::string(text.substr(offset, count));
}

void AppendTwoDigits(std::string& out, int64_t value) {
  if (value < 10) out += '0';
  out += std::to_string(value);
}

std::string UnixTimeSecondsText() {
  const int64_t ms = CurrentClock().UtcMilliseconds();
  return std::to_string(ms < 0 ? 0 : ms / 1000);
}

DateTimeValue UnixMillisecondsToDateTime(int64_t milliseconds) {
  const int64_t days = milliseconds / 86400000;  // toward zero
  const int64_t remainder = milliseconds % 86400000;
  // The remainder keeps the input's sign, so -1000 ms gives 25569 - 1/86400, one second before
  // 1970.
  const double seconds = std::round(static_cast<double>(remainder) / 1000.0);  // halves away from zero
  return kUnixEpochDateTime + static_cast<double>(days) + seconds / 86400.0;
}

DateTimeFields SplitDateTime(DateTimeValue value) {
  // Whole seconds since 1899-12-30, rounded so that fractions of a second
  // lost to floating point do not show.
  const int64_t totalSeconds = static_cast<int64_t>(std::llround(value * 86400.0));
  int64_t days = totalSeconds / 86400;
  int64_t secs = totalSeconds % 86400;
  // Truncating division leaves secs negative for values before day 0. Borrowing a day brings secs
  // into 0..86399, so -21600 becomes day -1 at 18:00.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
  int64_t z = days - 25569 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  DateTimeFields f;
  f.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  f.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  f.year = static_cast<int>(yoe + era * 400 + (f.month <= 2 ? 1 : 0));
  f.hour = static_cast<int>(secs / 3600);
  f.minute = static_cast<int>(secs % 3600 / 60);
  f.second = static_cast<int>(secs % 60);
  return f;
}

}  // namespace yz
