#include "serialization/date_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace yz {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kMillisecondsPerDay = 86400000;

int64_t WholeSecondsSinceEpochBase(DateTimeValue value) {
  const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, kEarliestDate, kLatestDate + 1.0);
  return std::llround(clamped * static_cast<double>(kSecondsPerDay));
}

}  // namespace

DateTimeValue DateFromUnixMilliseconds(double milliseconds) {
  // Beyond ±2^62 ms no date makes sense; the clamp keeps the integer
  // conversion defined.
  constexpr double kLimit = 4.0e18;
  const double whole = std::isnan(milliseconds) ? 0.0 : std::trunc(std::clamp(milliseconds, -kLimit, kLimit));
  const int64_t ms = static_cast<int64_t>(whole);
  const int64_t days = ms / kMillisecondsPerDay;  // toward zero
  const double seconds = std::round(static_cast<double>(ms % kMillisecondsPerDay) / 1000.0);
  const DateTimeValue date = kDateOf1970 + static_cast<double>(days) + seconds / static_cast<double>(kSecondsPerDay);
  // A Variant's dates run from the year 100 to 9999.
  return std::clamp(date, kEarliestDate, kLatestDate + 86399.0 / 86400.0);
}

double DateToUnixMilliseconds(DateTimeValue value) {
  // Whole days, then the time of day in whole seconds: parts of a second are
  // dropped. The time of day is taken to the millisecond first, which is
  // finer than any date here needs and coarser than the binary error of a
  // time built from whole seconds, so such a time keeps its second.
  const double days = std::floor(value);
  const double milliseconds = std::round((value - days) * static_cast<double>(kMillisecondsPerDay));
  const double seconds = std::floor(milliseconds / 1000.0);
  return (days - kDateOf1970) * static_cast<double>(kMillisecondsPerDay) + seconds * 1000.0;
}

CalendarTime SplitDate(DateTimeValue value) {
  using namespace std::chrono;
  const int64_t total = WholeSecondsSinceEpochBase(value);
  int64_t days = total / kSecondsPerDay;
  int64_t rest = total % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const year_month_day ymd{sys_days{std::chrono::days{days - static_cast<int64_t>(kDateOf1970)}}};
  CalendarTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

bool MakeDate(const CalendarTime& f, DateTimeValue& out) {
  using namespace std::chrono;
  if (f.year < 100 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31) return false;
  const year_month_day ymd{year{f.year}, month{static_cast<unsigned>(f.month)}, day{static_cast<unsigned>(f.day)}};
  if (!ymd.ok()) return false;
  if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59) return false;
  const int64_t days = sys_days{ymd}.time_since_epoch().count();
  const int64_t seconds = f.hour * 3600 + f.minute * 60 + f.second;
  out = kDateOf1970 + static_cast<double>(days) + static_cast<double>(seconds) / static_cast<double>(kSecondsPerDay);
  return true;
}

}  // namespace yz
