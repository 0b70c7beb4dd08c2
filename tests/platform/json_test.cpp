// The number rules every reply handler relies on, and the handle's sharing.
#include "platform/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace yz {
namespace {

struct NumberCase {
  const char* name;
  Json value;
  uint8_t byte;
  int16_t shortValue;
  int32_t int32;
  int64_t int64;
};

// Wraps the text in brackets and takes element 0, so bare numbers, strings, literals and objects
// all come through the same parse of an array.
Json Literal(const char* text) { return Json::Parse(std::string("[") + text + "]").At(0); }

TEST(JsonNumbers, ReadsByTheProgramsRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Integers wrap to the width read: 300 gives 44 as a byte (300 − 256), and 70000 gives 4464 as a
  // short (70000 − 65536). Reals truncate toward zero before wrapping. Doubles past int64 saturate
  // in AsInt64, and the narrower readers keep the low bits of that saturated value, so 1e300 gives
  // -1 as an int32 while minus infinity gives 0. Of the non-numbers, only true and numeric text
  // read as nonzero.
  const NumberCase cases[] = {
      {"small int", Literal("7"), 7, 7, 7, 7},
      {"byte edge", Literal("255"), 255, 255, 255, 255},
      {"byte wraps", Literal("256"), 0, 256, 256, 256},
      {"byte of 300", Literal("300"), 44, 300, 300, 300},
      {"minus one", Literal("-1"), 255, -1, -1, -1},
      {"short top", Literal("32767"), 255, 32767, 32767, 32767},
      {"short wraps", Literal("32768"), 0, -32768, 32768, 32768},
      {"short of 65535", Literal("65535"), 255, -1, 65535, 65535},
      {"short of 70000", Literal("70000"), 112, 4464, 70000, 70000},
      {"low 32 of 2^31", Literal("2147483648"), 0, 0, std::numeric_limits<int32_t>::min(), 2147483648LL},
      {"low 32 of 2^32", Literal("4294967296"), 0, 0, 0, 4294967296LL},
      {"low 32 of 2^32+5", Literal("4294967301"), 5, 5, 5, 4294967301LL},
      {"big 64-bit kept whole", Literal("9007199254740993"), 1, 1, 1, 9007199254740993LL},
      {"beyond int64 keeps its bits", Literal("18446744073709551615"), 255, -1, -1, -1},
      {"real truncates", Literal("2.9"), 2, 2, 2, 2},
      {"negative real toward zero", Literal("-2.9"), 254, -2, -2, -2},
      {"real below one", Literal("0.999"), 0, 0, 0, 0},
      {"real beyond 32 bits", Literal("10000000000.7"), 0, -7168, 1410065408, 10000000000LL},
      {"NaN", Json::FromDouble(nan), 0, 0, 0, 0},
      {"huge double saturates", Json::FromDouble(1e300), 255, -1, -1, std::numeric_limits<int64_t>::max()},
      {"infinity saturates", Json::FromDouble(inf), 255, -1, -1, std::numeric_limits<int64_t>::max()},
      {"minus infinity", Json::FromDouble(-inf), 0, 0, 0, std::numeric_limits<int64_t>::min()},
      {"true", Literal("true"), 1, 1, 1, 1},
      {"false", Literal("false"), 0, 0, 0, 0},
      {"null", Literal("null"), 0, 0, 0, 0},
      {"numeric text", Literal("\"42\""), 42, 42, 42, 42},
      {"other text", Literal("\"abc\""), 0, 0, 0, 0},
      {"object", Literal("{\"a\":1}"), 0, 0, 0, 0},
      {"empty value", Json(), 0, 0, 0, 0},
  };
  // SCOPED_TRACE tags every expectation with the case name, so a failure inside the loop says
  // which row broke.
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.AsByte(), c.byte);
    EXPECT_EQ(c.value.AsShort(), c.shortValue);
    EXPECT_EQ(c.value.AsInt32(), c.int32);
    EXPECT_EQ(c.value.AsInt64(), c.int64);
  }
}

// Get on a missing key and At past the end both yield an empty value, which reads as 0, as an
// empty string and as size 0.
TEST(JsonNumbers, AbsentMembersAndIndicesReadAsEmpty) {
  const Json reply = Json::Parse(R"({"list":[1,[2,3]],"n":5})");
  ASSERT_TRUE(reply.IsObject());
  EXPECT_TRUE(reply.Get("missing").IsEmpty());
  EXPECT_EQ(reply.Get("missing").AsInt32(), 0);
  EXPECT_EQ(reply.Get("missing").AsString(), "");
  EXPECT_TRUE(reply.Get("list").At(2).IsEmpty());
  EXPECT_EQ(reply.Get("list").At(1).At(1).AsInt32(), 3);
  // Walking through absent and wrong-kind values never fails.
  EXPECT_EQ(reply.Get("n").Get("x").At(4).Get("y").AsDouble(), 0.0);
  // At on an object is the wrong kind of access and reads as 0, not as the first member.
  EXPECT_EQ(reply.At(0).AsInt32(), 0);
  EXPECT_EQ(reply.Get("list").Size(), 2u);
  EXPECT_EQ(Json().Size(), 0u);
}

// Copying a Json copies the handle, so a Set through one copy is seen through the other; DeepCopy
// makes a node of its own.
TEST(JsonHandle, CopiesShareTheNodeAndDeepCopiesDoNot) {
  Json original = Json::Object();
  Json shared = original;
  const Json deep = original.DeepCopy();
  shared.Set("k", Json::FromInt(1));
  EXPECT_EQ(original.Get("k").AsInt32(), 1);
  EXPECT_FALSE(deep.Has("k"));
}

// Parse takes exactly one value with only whitespace after it; trailing text, an unclosed array or
// empty input each give an empty value.
TEST(JsonHandle, ParseAcceptsOneValueAndTrailingSpaceOnly) {
  EXPECT_EQ(Json::Parse(" [1,2] \r\n").Size(), 2u);
  EXPECT_TRUE(Json::Parse("[1,2] x").IsEmpty());
  EXPECT_TRUE(Json::Parse("[1,2").IsEmpty());
  EXPECT_TRUE(Json::Parse("").IsEmpty());
  // Members keep their insertion order in the text.
  EXPECT_EQ(Json::Parse(R"({"b":1,"a":2})").ToText(), R"({"b":1,"a":2})");
}

}  // namespace
}  // namespace yz
