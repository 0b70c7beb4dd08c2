// AMF0: byte examples read and written, references, the long-string rule,
// the AMF3 switch, and hostile input.
#include <gtest/gtest.h>

#include <vector>

#include "amf_test_support.h"
#include "serialization/date_time.h"

namespace yz {
namespace {

using Kind = Variant::Kind;
using test::Decode;
using test::DecodeToJson;
using test::Dict;
using test::EncodeToHex;
using test::HexBytes;
using test::kAmf0;

// Each row gives a name, the input bytes, the JSON the reader yields and how many bytes it
// consumes. Short or broken input still yields a value: "strict array cut short" declares three
// elements, reads true from 01 01, fills the rest with null and consumes all 7 bytes. In "later
// member replaces in place" the second "a" keeps the first one's position, ahead of "b".
TEST(Amf0Test, ReadsTheByteExamples) {
  const test::ReadCase cases[] = {
      {"number", "00 40 45 00 00 00 00 00 00", "42", 9},
      {"boolean", "01 02", "true", 2},
      {"string", "02 00 02 68 69", "\"hi\"", 5},
      {"object a = 0.0", "03 00 01 61 00 00 00 00 00 00 00 00 00 00 00 09", "{\"a\":0}", 16},
      {"object end at once", "03 00 00 09", "{}", 4},
      {"later member replaces in place", "03 00 01 61 01 01 00 01 62 01 00 00 01 61 01 00 00 00 09",
       "{\"a\":false,\"b\":false}", 19},
      {"member whose marker is the last byte", "03 00 01 61 00", "{}", 5},
      {"ecma array", "08 00 00 00 07 00 01 78 02 00 01 79 00 00 09", "{\"x\":\"y\"}", 15},
      {"typed object drops its class", "10 00 03 46 6F 6F 00 01 6E 00 3F F0 00 00 00 00 00 00 00 00 09", "{\"n\":1}",
       21},
      {"strict array", "0A 00 00 00 02 00 3F F0 00 00 00 00 00 00 05", "[1,null]", 15},
      {"strict array cut short", "0A 00 00 00 03 01 01", "[true,null,null]", 7},
      {"negative count", "0A FF FF FF FF 01 01", "[]", 5},
      {"date drops its zone", "0B 42 74 26 DA 81 00 00 00 00 00", "\"2013年11月19日\"", 11},
      {"long string", "0C 00 00 00 03 61 62 63", "\"abc\"", 8},
      {"long string of negative length", "0C FF FF FF FF 61", "\"\"", 5},
      {"xml document", "0F 00 00 00 02 3C 61", "\"<a\"", 7},
      {"avm+ switch", "11 06 07 61 62 63", "\"abc\"", 6},
      {"end of data", "", "null", 0},
      {"unknown marker", "12 00", "null", 1},
      {"reference without entry", "07 00 05", "null", 3},
      {"text cut at a zero byte", "02 00 03 61 00 62", "\"a\"", 6},
      {"invalid utf-8", "02 00 02 61 FF", "\"a?\"", 5},
  };
  test::ExpectReads(kAmf0, cases);
}

// Only the marker byte is read, so the trailing 00 stays for whatever follows; a consumed count of
// 2 would mean the reader took it as content.
TEST(Amf0Test, EmptyMarkersConsumeOnlyTheMarker) {
  for (const char* hex : {"04 00", "05 00", "06 00", "09 00", "0D 00", "0E 00"}) {
    SCOPED_TRACE(hex);
    const test::Decoded d = Decode(kAmf0, hex);
    EXPECT_TRUE(d.value.IsEmpty());
    EXPECT_EQ(d.consumed, 1u);
  }
}

// Reference 07 00 01 points at table entry 1, the object, so both elements hold the same object.
// Reference 07 00 00 points at the array while it is still being read, so that element reads as
// null instead of an unfinished value.
TEST(Amf0Test, ReferencesShareObjectsAndSeeOnlyFinishedValues) {
  // Entry 0 is the array, entry 1 the object inside it.
  const test::Decoded shared = Decode(kAmf0, "0A 00 00 00 02 03 00 01 61 01 01 00 00 09 07 00 01");
  ASSERT_EQ(shared.value.ArraySize(), 2u);
  EXPECT_EQ(shared.value.ElementAt(0).object(), shared.value.ElementAt(1).object());
  EXPECT_NE(shared.value.ElementAt(0).object(), nullptr);

  const test::Decoded self = Decode(kAmf0, "0A 00 00 00 02 03 00 01 61 01 01 00 00 09 07 00 00");
  EXPECT_EQ(JsonValueText(self.value), "[{\"a\":true},null]");
}

// korlibs/korge, AMFTest.kt (MIT or Apache-2.0).
constexpr const char* kKorgeObject =
    "03 00 04 6e 61 6d 65 02 00 04 4d 69 6b 65 00 03 61 67 65 00 40 3e 00 00 00 00 00 00 00 05 61 6c 69 61 73 02 "
    "00 04 4d 69 6b 65 00 00 09";

// Encoding must give back the decoded bytes exactly, so members are written in insertion order, 30
// as an AMF0 number and both texts as short strings.
TEST(Amf0Test, KorgeObjectBothWays) {
  EXPECT_EQ(DecodeToJson(kAmf0, kKorgeObject), "{\"name\":\"Mike\",\"age\":30,\"alias\":\"Mike\"}");
  const Variant mike = Dict().Text("name", "Mike").Num("age", 30).Text("alias", "Mike");
  EXPECT_EQ(EncodeToHex(kAmf0, mike), test::ToHex(HexBytes(kKorgeObject)));
}

TEST(Amf0Test, WritesEachKind) {
  struct WriteCase {
    const char* name;
    Variant value;
    const char* hex;
  };
  // Dividing 0.999 by 86400, the seconds in a day, adds 0.999 seconds, which puts beforeNoon's
  // written value just short of noon.
  DateTimeValue date = 0;
  ASSERT_TRUE(MakeDate({2013, 11, 19, 0, 0, 0}, date));
  DateTimeValue noon = 0;
  ASSERT_TRUE(MakeDate({2013, 11, 19, 12, 0, 0}, noon));
  DateTimeValue beforeNoon = 0;
  ASSERT_TRUE(MakeDate({2013, 11, 19, 11, 59, 59}, beforeNoon));
  // Empty, null and error values all write the null marker 05. A byte block becomes a strict array
  // with one number per byte. Only the __ByteArray__ and __classData__ keys switch to the AMF3
  // marker 11; a lone __className__ stays an ordinary AMF0 object.
  const WriteCase cases[] = {
      {"empty", Variant(), "05"},
      {"null", Variant::Null(), "05"},
      {"error", Variant::Error(3), "05"},
      {"number", Variant::Number(1), "00 3F F0 00 00 00 00 00 00"},
      {"boolean", Variant::Logical(true), "01 01"},
      {"string", Variant::Text("hi"), "02 00 02 68 69"},
      {"date", Variant::Date(date), "0B 42 74 26 DA 81 00 00 00 00 00"},
      {"date made of whole seconds", Variant::Date(noon), "0B 42 74 27 03 B3 E0 00 00 00 00"},
      {"date's part of a second dropped", Variant::Date(beforeNoon + 0.999 / 86400.0),
       "0B 42 74 27 03 B3 A1 80 00 00 00"},
      {"array", Variant::Array(Kind::VariantArray, {Variant::Logical(false), Variant()}), "0A 00 00 00 02 01 00 05"},
      {"byte block", Variant::Bytes("\x02"), "0A 00 00 00 01 00 40 00 00 00 00 00 00 00"},
      {"error array", Variant::Array(Kind::ErrorArray, {Variant::Error(1)}), "05"},
      {"class name alone stays AMF0", Dict().Text("__className__", "C"),
       "03 00 0D 5F 5F 63 6C 61 73 73 4E 61 6D 65 5F 5F 02 00 01 43 00 00 09"},
      {"byte array switches to AMF3", Dict().Value("__ByteArray__", Variant::Bytes("\x07")), "11 0C 03 07"},
      {"class data switches to AMF3", Dict().Text("__className__", "C").Value("__classData__", Dict().Num("x", 1)),
       "11 0A 13 03 43 03 78 04 01"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeToHex(kAmf0, c.value), c.hex);
  }
}

// Each date is written, read and written again. Equal bytes and an unchanged day and second show
// that nothing is lost, even in year 9999, where the large day count leaves the fewest bits for
// the time of day.
TEST(Amf0Test, DatesReadBackWriteTheSameBytes) {
  // Late in the range a day count leaves little room for the time of day.
  for (const CalendarTime& t : std::vector<CalendarTime>{
           {9999, 12, 31, 23, 59, 59}, {9000, 6, 1, 0, 0, 1}, {100, 1, 1, 0, 0, 0}, {1970, 1, 1, 12, 0, 0}}) {
    SCOPED_TRACE(t.year);
    DateTimeValue date = 0;
    ASSERT_TRUE(MakeDate(t, date));
    const std::string bytes = WriteObjectBytes(Variant::Date(date), false, kAmf0);
    const ObjectRead back = ReadObjectAt(bytes, 0, false, kAmf0);
    EXPECT_EQ(WriteObjectBytes(back.value, false, kAmf0), bytes);
    const CalendarTime read = SplitDate(back.value.number());
    EXPECT_EQ(read.second, t.second);
    EXPECT_EQ(read.day, t.day);
  }
}

// 0x2800 is 10240, so a text of exactly 10240 ASCII bytes still takes the short-string marker 02
// with its two-byte length.
TEST(Amf0Test, LongStringRuleCountsUtf8Bytes) {
  const std::string shortText(10240, 'x');
  const std::string shortBytes = WriteObjectBytes(Variant::Text(shortText), false, kAmf0);
  EXPECT_EQ(shortBytes.substr(0, 3), HexBytes("02 28 00"));

  // 3,414 three-byte characters are 10,242 UTF-8 bytes.
  std::string longText;
  // 3414 characters are fewer than 10240, but in UTF-8 they are 10242 bytes, which shows as 0x2802
  // after the long-string marker 0C; counting characters would have chosen the short form.
  for (int i = 0; i < 3414; ++i) longText += "中";
  const std::string longBytes = WriteObjectBytes(Variant::Text(longText), false, kAmf0);
  EXPECT_EQ(longBytes.substr(0, 5), HexBytes("0C 00 00 28 02"));
  EXPECT_EQ(longBytes.size(), 5 + longText.size());
  EXPECT_EQ(ReadObjectAt(longBytes, 0, false, kAmf0).value.text(), longText);
}

// A 70000-byte key cannot fit the two-byte length in front of AMF0 keys, which holds at most
// 65535, so only "b" is written.
TEST(Amf0Test, KeysThatNoCountCarriesAreSkipped) {
  Dictionary d;
  d.SetNumber(std::string(70000, 'k'), 1);
  d.SetNumber("b", 2);
  EXPECT_EQ(EncodeToHex(kAmf0, d.ToVariant()), "03 00 01 62 00 40 00 00 00 00 00 00 00 00 00 09");
}

// Nested dictionaries, non-ASCII text, an empty element inside an array and an explicit null all
// go through in one structure.
TEST(Amf0Test, RoundTripsEveryKind) {
  Dictionary inner;
  inner.SetText("t", "文字");
  Dictionary outer;
  outer.SetNumber("n", -2.5);
  outer.SetBoolean("b", false);
  outer.SetDictionary("inner", inner);
  outer.SetVariantArray("list", {Variant::Text("x"), Variant(), test::Numbers({1, 2})});
  outer.SetNull("nothing");
  test::ExpectRoundTrip(kAmf0, outer);
}

TEST(Amf0Test, HostileInputStaysCheap) {
  test::ExpectNestingStops(kAmf0, "0A 00 00 00 01");

  // A count of 0x7FFFFFFF before two bytes cannot be paid for.
  const ObjectRead huge = ReadObjectAt(HexBytes("0A 7F FF FF FF 01 01"), 0, false, kAmf0);
  // The reader gives up on the whole array instead of sizing it by the count. With the same two
  // trailing bytes, a count of 256 (00 00 01 00) keeps all 256 slots and pads the missing ones
  // with null.
  EXPECT_TRUE(huge.value.IsEmpty());
  // A count that fits the allowance keeps its length.
  EXPECT_EQ(ReadObjectAt(HexBytes("0A 00 00 01 00 01 01"), 0, false, kAmf0).value.ArraySize(), 256u);

  // Each reference copies an array; the copies are paid for, so 10^5 of
  // them to a 1,000-element array stop long before they fill memory.
  std::string refs = HexBytes("0A 00 01 86 A1 0A 00 00 03 E8") + std::string(1000, '\x05');
  // The outer count 00 01 86 A1 is 100001. Entry 0 is the outer array and entry 1 the inner array
  // of 1000 nulls, so each 07 00 01 asks for one more copy of the inner array.
  for (int i = 0; i < 100000; ++i) refs += HexBytes("07 00 01");
  const ObjectRead copies = ReadObjectAt(refs, 0, false, kAmf0);
  // Element 1 is the inner array itself and keeps its 1000 elements. The last reference comes
  // after the allowance is spent and reads as empty, yet the outer array still has all 100001
  // slots.
  ASSERT_EQ(copies.value.ArraySize(), 100001u);
  EXPECT_EQ(copies.value.ElementAt(1).ArraySize(), 1000u);
  EXPECT_TRUE(copies.value.ElementAt(100000).IsEmpty());
}

// In the expected bytes "self" is written as the null marker 05 where the dictionary would contain
// itself, so the writer ends the cycle instead of recursing.
TEST(Amf0Test, WritersStopAtCyclesAndDepth) {
  Dictionary d;
  d.SetNumber("a", 1);
  d.SetDictionary("self", d);
  EXPECT_EQ(EncodeToHex(kAmf0, d.ToVariant()), "03 00 01 61 00 3F F0 00 00 00 00 00 00 00 04 73 65 6C 66 05 00 00 09");
  // Clears the members so the dictionary no longer holds itself once the test ends.
  d.RemoveAll();

  Variant deep = Variant::Number(1);
  for (int i = 0; i < 300; ++i) deep = Variant::Array(Kind::VariantArray, {deep});
  const std::string bytes = WriteObjectBytes(deep, false, kAmf0);
  // Each strict array head is 5 bytes, 0A plus a four-byte count, so 256 nested heads are written
  // and all deeper levels collapse into a single null marker 05 at the end.
  EXPECT_EQ(bytes.size(), 256u * 5 + 1);
  EXPECT_EQ(bytes.back(), '\x05');
}

}  // namespace
}  // namespace yz
