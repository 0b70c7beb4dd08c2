// Text from files and pages that older versions or the game wrote in GBK.
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace yz {
namespace {

TEST(Codepage, ToUtf8KeepsUtf8AndDecodesGbk) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"ascii", "[S]\r\nk=v", "[S]\r\nk=v"},
      {"utf-8 stays", "砚舟", "砚舟"},
      {"utf-8 bom dropped", "\xEF\xBB\xBF真", "真"},
      {"gbk decoded", "\xD1\xE2\xD6\xDB", "砚舟"},
      {"gbk mixed with ascii", "a=\xD5\xE6;", "a=真;"},
      {"cut gbk tail replaced", "\xD5\xE6\xD5", "真\xEF\xBF\xBD"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(c.in), c.out);
  }
}

TEST(Codepage, Utf8ValidityRules) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xD5\xE6", false},          // GBK
      {"\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Codepage, RoundTripsThroughGb18030) {
  EXPECT_EQ(Utf8ToGb18030("声明提醒"), "\xC9\xF9\xC3\xF7\xCC\xE1\xD0\xD1");
  EXPECT_EQ(Gb18030ToUtf8(Utf8ToGb18030("基本 ok")), "基本 ok");
  // Text that is not UTF-8 does not convert.
  EXPECT_EQ(Utf8ToGb18030("\xFF"), "");
}

}  // namespace
}  // namespace yz
