// Cutting values out of pages and files, and turning server times into
// date-time values.
#include "session/text_helpers.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/fakes.h"

namespace yz {
namespace {

using std::nullopt;

// The table pins the cutting rules: the start marker is searched for from the byte position
// 'from', counted from 1; 'skip' steps past the marker that is found; and the end marker is
// searched for from where the cut begins. Case is ignored unless the flag is false. The cut's
// length is clipped to the text, and a negative length gives an empty result.
TEST(TextBetween, CutsBetweenMarkers) {
  struct Case {
    const char* name;
    std::string text;
    // A worked case is "from skips an earlier match". In "id=1;id=2;", position 4 is the '1', so
    // the search starts after the first "id=", finds the second one, and the result is "2".
    int32_t from;
    std::optional<std::string_view> start;
    // If this is nullopt, the start marker is not used at all and the cut begins at 'from', as
    // "start marker without skip ignored" shows. Skip counts bytes: "名=" is 3 + 1 = 4.
    std::optional<int32_t> skip;
    std::optional<std::string_view> end;
    // This is added to the length up to the end marker, so 1 keeps the marker in the result. If it
    // is nullopt, the end marker is ignored and the cut runs to the end of the text.
    std::optional<int32_t> extra;
    // Only false makes the marker match exactly; nullopt and true both ignore case.
    std::optional<bool> caseInsensitive;
    std::string expected;
  } cases[] = {
      {"between markers", "&port=80&stage=1", 1, "&port=", 6, "&", 0, nullopt, "80"},
      {"extra takes the end marker", "&port=80&stage=1", 1, "&port=", 6, "&", 1, nullopt, "80&"},
      {"marker case ignored", "&port=80&stage=1", 1, "&PORT=", 6, "&", 0, nullopt, "80"},
      {"case kept when asked", "&port=80&stage=1", 1, "&PORT=", 6, "&", 0, false, ""},
      {"case ignored when told true", "&port=80&stage=1", 1, "&PORT=", 6, "&", 0, true, "80"},
      {"no start marker", "08:30", 1, nullopt, nullopt, ":", 0, nullopt, "08"},
      {"no end marker", "08:30", 1, ":", 1, nullopt, nullopt, nullopt, "30"},
      {"missing start marker", "a=1&b=2", 1, "c=", 2, "&", 0, nullopt, ""},
      {"missing end marker", "a=1&b=2", 1, "a=", 2, "#", 0, nullopt, ""},
      {"start marker without skip ignored", "x&a=1&", 1, "a=", nullopt, "&", 0, nullopt, "x"},
      {"end marker without extra ignored", "a=1&b", 1, "a=", 2, "&", nullopt, nullopt, "1&b"},
      {"from skips an earlier match", "id=1;id=2;", 4, "id=", 3, ";", 0, nullopt, "2"},
      {"from beyond the text", "id=1;", 40, "id=", 3, ";", 0, nullopt, ""},
      {"end searched from the start, not from 1", "x;id=7;", 1, "id=", 3, ";", 0, nullopt, "7"},
      {"empty between adjacent markers", "a=&", 1, "a=", 2, "&", 0, nullopt, ""},
      {"length runs past the end", "a=12", 1, "a=", 2, "2", 5, nullopt, "12"},
      {"negative length", "a=12", 1, "a=", 2, "2", -3, nullopt, ""},
      {"skip past the end", "a=", 1, "a=", 9, nullopt, nullopt, nullopt, ""},
      {"nothing asked: the whole text", "whole", 1, nullopt, nullopt, nullopt, nullopt, nullopt, "whole"},
      {"empty text", "", 1, "a", 1, "b", 0, nullopt, ""},
      {"bytes of utf-8 text", "名=砚舟&", 1, "名=", 4, "&", 0, nullopt, "砚舟"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextBetween(c.text, c.from, c.start, c.skip, c.end, c.extra, c.caseInsensitive), c.expected);
  }
}

// The result is a day count in which 0 ms is 25569.0. The milliseconds are rounded to whole
// seconds, with halves rounding away from zero: 1,500 gives second 2, 1,499 gives 1, -1,500 gives
// 23:59:58 of the day before, and 86,399,500 rolls over to the next midnight.
TEST(UnixMillisecondsToDateTime, WholeDaysPlusRoundedSeconds) {
  struct Case {
    int64_t ms;
    DateTimeFields expected;
  } cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {86'400'000, {1970, 1, 2, 0, 0, 0}},
      {1'500, {1970, 1, 1, 0, 0, 2}},
      {1'499, {1970, 1, 1, 0, 0, 1}},
      {86'399'500, {1970, 1, 2, 0, 0, 0}},
      {1'385'000'000'000, {2013, 11, 21, 2, 13, 20}},
      {951'782'400'000, {2000, 2, 29, 0, 0, 0}},
      {-1'500, {1969, 12, 31, 23, 59, 58}},
      {-86'400'000, {1969, 12, 31, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    const DateTimeFields f = SplitDateTime(UnixMillisecondsToDateTime(c.ms));
    EXPECT_EQ(f.year, c.expected.year);
    EXPECT_EQ(f.month, c.expected.month);
    EXPECT_EQ(f.day, c.expected.day);
    EXPECT_EQ(f.hour, c.expected.hour);
    EXPECT_EQ(f.minute, c.expected.minute);
    EXPECT_EQ(f.second, c.expected.second);
  }
  EXPECT_DOUBLE_EQ(UnixMillisecondsToDateTime(0), 25569.0);
  // 86,400,000 + 43,200,000 ms is 1.5 days, so the fraction 0.5 holds the time of day (noon).
  EXPECT_DOUBLE_EQ(UnixMillisecondsToDateTime(86'400'000 + 43'200'000), 25570.5);
}

TEST(UnixTimeSecondsText, WholeSecondsOfTheClock) {
  test::FakeClock clock;
  // The milliseconds are cut rather than rounded here: ...999 still gives ...000 seconds. Each
  // call reads the clock's current utcMs.
  clock.utcMs = 1'700'000'000'999;
  EXPECT_EQ(UnixTimeSecondsText(), "1700000000");
  clock.utcMs = 0;
  EXPECT_EQ(UnixTimeSecondsText(), "0");
}

}  // namespace
}  // namespace yz
