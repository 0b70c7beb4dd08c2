#pragma once
// What the main window's "基本信息" panel shows, read from the session's
// records: the value texts, the bars' readings and the countdowns' clocks.

#include <array>
#include <cstdint>
#include <string>

namespace yz {

struct SessionContext;

// One bar: its value against its maximum, the text drawn on it and the
// picture it is drawn with.
struct StatusGaugeReading {
  int64_t value = 0;
  int64_t maximum = 0;
  std::string text;
  int picture = 0;
};

// The countdown labels in the order the second's tick visits them.
inline constexpr std::size_t kStatusCountdowns = 7;

struct StatusTexts {
  // The value texts "BasicLabel1" .. "BasicLabel3": lines two line breaks
  // apart.
  std::string basic1;
  std::string basic2;
  std::string basic3;
  StatusGaugeReading experience;
  StatusGaugeReading health;
  StatusGaugeReading power;
  // Practice, arena, merchant, battle, travel, camp and boss.
  std::array<std::string, kStatusCountdowns> countdowns;
};

StatusTexts StatusTextsOf(const SessionContext& session);

// The job's name from the game database's Roles table; "-" for ids outside
// 1..11 and for rows without a name.
std::string RoleJobName(int32_t jobId);
// 150,005,000 as "1亿5000万" (no padding); "" for 0 and below.
std::string FormatAmountWithUnits(int64_t amount);

}  // namespace yz
