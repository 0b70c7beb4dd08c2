// AMF3: variable-length integers, the byte examples read and written, the
// three reference tables, and hostile input.
#include <gtest/gtest.h>

#include "amf_test_support.h"
#include "serialization/amf3/amf3_codec.h"

namespace yz {
namespace {

using Kind = Variant::Kind;
using test::Decode;
using test::DecodeToJson;
using test::Dict;
using test::EncodeToHex;
using test::HexBytes;
using test::kAmf3;
using test::ToHex;

// U29 rows computed from the format; red5's AMF3.java comment gives the 212
// and 107839 rows (transcribed in the project's AMF vector notes).
TEST(Amf3Test, U29Boundaries) {
  const struct {
    uint32_t value;
    const char* hex;
  } rows[] = {
      {0, "00"},
      {127, "7F"},
      {128, "81 00"},
      {212, "81 54"},
      {0x3FFF, "FF 7F"},
      {0x4000, "81 80 00"},
      {107839, "86 CA 3F"},
      {0x1FFFFF, "FF FF 7F"},
      {0x200000, "80 C0 80 00"},
      {0x0FFFFFFF, "BF FF FF FF"},
  };
  // A fresh codec for each row keeps earlier rows out of its tables. Each value must encode to the
  // row's bytes and decode from them using every byte. For example 212 becomes 81 54: 81 carries
  // the continuation flag and 1 in its low seven bits, and 1 * 128 + 0x54 (84) = 212.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.hex);
    Amf3Codec codec;
    ByteWriter out(false);
    codec.WriteU29(out, row.value);
    EXPECT_EQ(ToHex(out.bytes()), row.hex);
    const std::string bytes = HexBytes(row.hex);
    ByteReader in(bytes, 0, false);
    EXPECT_EQ(codec.ReadU29(in), row.value);
    EXPECT_EQ(in.position(), bytes.size());
  }
  // Integers are signed 29-bit values. FF FF FF FF fills all 29 bits and reads as -1. C0 80 80 00
  // sets only the top bit, 2^28, and reads as -268435456. 81 00 shows that 128 already needs the
  // two-byte form.
  EXPECT_EQ(DecodeToJson(kAmf3, "04 FF FF FF FF"), "-1");
  EXPECT_EQ(DecodeToJson(kAmf3, "04 C0 80 80 00"), "-268435456");
  EXPECT_EQ(DecodeToJson(kAmf3, "04 7F"), "127");
  EXPECT_EQ(DecodeToJson(kAmf3, "04 81 00"), "128");
}

// As in the AMF0 table, the last field counts consumed bytes. For the vector and dictionary
// markers 0D to 11 only the marker is consumed and the value is null. A string or traits reference
// with no entry gives an empty text or object, and a missing object reference gives null.
TEST(Amf3Test, ReadsTheByteExamples) {
  const test::ReadCase cases[] = {
      {"undefined", "00", "null", 1},
      {"null", "01", "null", 1},
      {"false true", "02", "false", 1},
      {"double", "05 40 04 00 00 00 00 00 00", "2.5", 9},
      {"empty text", "06 01", "\"\"", 2},
      {"string reference", "09 07 01 06 07 61 62 63 06 01 06 00", "[\"abc\",\"\",\"abc\"]", 12},
      {"string reference without entry", "06 02", "\"\"", 2},
      {"empty array", "09 01 01", "[]", 3},
      {"dense array", "09 05 01 04 01 04 02", "[1,2]", 7},
      {"both parts", "09 03 03 61 04 01 01 04 02", "[{\"a\":1},[2]]", 9},
      {"associative part only", "09 01 03 61 04 01 01", "{\"a\":1}", 7},
      {"dense array cut short", "09 07 01 04 01", "[1,null,null]", 5},
      {"xml at the end of the data", "0B", "null", 1},
      {"object with dynamic members", "0A 0B 01 03 61 04 01 03 62 02 01", "{\"a\":1,\"b\":false}", 11},
      {"sealed members then traits by reference", "09 05 01 0A 13 03 43 03 78 04 01 0A 01 04 02",
       "[{\"x\":1},{\"x\":2}]", 15},
      {"traits reference without entry", "0A 05", "{}", 2},
      {"object reference without entry", "0A 04", "null", 2},
      {"non-flex externalizable", "0A 07 07 46 6F 6F 04 01", "\"AMF3::读取对象 - 错误：无法读取外部化的数据类型:Foo\"",
       6},
      {"date", "08 01 42 74 26 DA 81 00 00 00", "\"2013年11月19日\"", 10},
      {"date reference", "09 05 01 08 01 42 74 26 DA 81 00 00 00 08 02", "[\"2013年11月19日\",\"2013年11月19日\"]", 15},
      {"byte array", "0C 07 01 02 FF", "[1,2,255]", 5},
      {"byte array reference", "09 05 01 0C 03 07 0C 02", "[[7],[7]]", 8},
      {"xml", "0B 07 3C 61 3E", "\"<a>\"", 5},
      {"xml document", "07 03 61", "\"a\"", 3},
      {"integer vector", "0D 07 00", "null", 1},
      {"unsigned vector", "0E 07 00", "null", 1},
      {"double vector", "0F 07 00", "null", 1},
      {"object vector", "10 07 00", "null", 1},
      {"dictionary", "11 07 00", "null", 1},
  };
  test::ExpectReads(kAmf3, cases);
}

// The array is object entry 0 and the anonymous object entry 1, so 0A 02, a reference to index 1,
// gives element 1 the same store as element 0. 0A 07 07 44 53 4B reads externalizable traits for
// class DSK, which the table keeps under the longer name, and its body uses up the trailing 00
// bytes.
TEST(Amf3Test, TablesKeepWhatTheFormatSays) {
  // An object reference gives the same store; an inline anonymous class is
  // recorded as "Object"; an alias is recorded under its full name.
  const std::string bytes = HexBytes("09 07 01 0A 0B 01 03 61 04 01 01 0A 02 0A 07 07 44 53 4B 00 00 00");
  ByteReader in(bytes, 0, false);
  Amf3Codec codec;
  const Variant list = codec.ReadValue(in);
  EXPECT_EQ(in.position(), bytes.size());
  ASSERT_EQ(list.ArraySize(), 3u);
  EXPECT_EQ(list.ElementAt(0).object(), list.ElementAt(1).object());
  EXPECT_EQ(codec.GetTraits(0).className, "Object");
  EXPECT_TRUE(codec.GetTraits(0).dynamic);
  EXPECT_EQ(codec.GetTraits(1).className, "flex.messaging.messages.AcknowledgeMessageExt");
  EXPECT_TRUE(codec.GetTraits(1).externalizable);
  // Indexes past the end of the traits and object tables give an empty class name and an empty
  // value instead of failing.
  EXPECT_EQ(codec.GetTraits(9).className, "");
  // The empty class name written as 01 is not stored, so "a" is string 0 and "DSK" string 1.
  EXPECT_EQ(codec.GetString(0), "a");
  EXPECT_EQ(codec.GetString(1), "DSK");
  EXPECT_TRUE(codec.GetObject(7).IsEmpty());
  EXPECT_EQ(JsonValueText(list.ElementAt(2)),
            "{\"body\":null,\"clientId\":null,\"destination\":null,\"headers\":null,\"messageId\":null,"
            "\"timestamp\":null,\"timeToLive\":null,\"correlationId\":null}");
}

// silexlabs/amfphp-1.9, tests/core/amf/io/Test-AMFSerializer-writeAmf3String.php.
TEST(Amf3Test, AmfphpStrings) {
  // The header is length << 1 | 1: 15 characters give 31 (1F), and 128 characters give 257,
  // written as the two-byte U29 82 01 (2 * 128 + 1).
  const std::string test = "This is a test!";
  EXPECT_EQ(EncodeToHex(kAmf3, Variant::Text(test)), "06 1F " + ToHex(test));
  const std::string stars(128, '*');
  EXPECT_EQ(EncodeToHex(kAmf3, Variant::Text(stars)), "06 82 01 " + ToHex(stars));
  // The same string again, as a reference.
  EXPECT_EQ(DecodeToJson(kAmf3, "09 05 01 06 1F " + ToHex(test) + " 06 00"),
            "[\"This is a test!\",\"This is a test!\"]");
}

// Whole numbers up to 268435455 use the integer marker 04. 268435456, negatives and fractions use
// the double marker 05, and 7.00000001 is expected as the integer 7. The traits byte 0x23 is two
// sealed members << 4 | 3, so x and y are sealed names under an empty class name; 0x13 is one
// sealed member for class C.
TEST(Amf3Test, WritesEachKind) {
  struct WriteCase {
    const char* name;
    Variant value;
    std::string hex;
  };
  const WriteCase cases[] = {
      {"null", Variant(), "01"},
      {"error", Variant::Error(1), "01"},
      {"false", Variant::Logical(false), "02"},
      {"true", Variant::Logical(true), "03"},
      {"largest integer", Variant::Number(268435455), "04 BF FF FF FF"},
      {"past the integers", Variant::Number(268435456), "05 41 B0 00 00 00 00 00 00"},
      {"negative", Variant::Number(-1), "05 BF F0 00 00 00 00 00 00"},
      {"fraction", Variant::Number(2.5), "05 40 04 00 00 00 00 00 00"},
      {"nearly whole", Variant::Number(7.00000001), "04 07"},
      {"text", Variant::Text("hi"), "06 05 68 69"},
      {"empty text", Variant::Text(""), "06 01"},
      {"array", Variant::Array(Kind::VariantArray, {Variant::Number(1), Variant::Text("a")}),
       "09 05 01 04 01 06 03 61"},
      {"error array", Variant::Array(Kind::ErrorArray, {Variant::Error(1)}), "09 03 01 01"},
      {"byte block as array", Variant::Bytes("\x09"), "09 03 01 04 09"},
      {"anonymous object", Dict().Num("x", 1).Num("y", 2), "0A 23 01 03 78 03 79 04 01 04 02"},
      {"byte array", Dict().Value("__ByteArray__", Variant::Bytes("\x01\x02")), "0C 05 01 02"},
      {"xml", Dict().Text("__XmlString__", "<a>"), "0B 07 3C 61 3E"},
      {"typed object", Dict().Text("__className__", "C").Value("__classData__", Dict().Num("x", 1)),
       "0A 13 03 43 03 78 04 01"},
      {"external class not known", Dict().Text("__className__", "C").Bool("__isExternal__", true), "0A 03 03 43"},
      {"array collection",
       Dict()
           .Text("__className__", "flex.messaging.io.ArrayCollection")
           .Bool("__isExternal__", true)
           .Value("__classData__", Dict().Value("source", test::Numbers({1}))),
       "0A 07 43 " + ToHex("flex.messaging.io.ArrayCollection") + " 09 03 01 04 01"},
  };
  // In the array collection row, 07 marks externalizable inline traits, and 0x43 is the
  // 33-character class name << 1 | 1, followed by the source array as its body.
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeToHex(kAmf3, c.value), c.hex);
  }
}

// The bytes 00 and 80 check that binary data survives the round trip, next to an integer and a
// fraction that use different markers.
TEST(Amf3Test, RoundTripsEveryKind) {
  Dictionary inner;
  inner.SetText("t", "文字");
  inner.SetBytes("raw", std::string("\x00\x80", 2));
  Dictionary outer;
  outer.SetNumber("int", 300);
  outer.SetNumber("real", -0.25);
  outer.SetBoolean("b", true);
  outer.SetDictionary("inner", inner);
  outer.SetVariantArray("list", {Variant::Text("x"), Variant(), test::Numbers({1, 2})});
  test::ExpectRoundTrip(kAmf3, outer);
}

TEST(Amf3Test, HostileInputStaysCheap) {
  // 09 03 01 is a dense array of one element with an empty associative part, the AMF3 counterpart
  // of the AMF0 array head.
  test::ExpectNestingStops(kAmf3, "09 03 01");

  // 10^5 references to one 1 MB text: the copies are paid from the
  // allowance, and those past it read as empty.
  const uint32_t textLength = 1 << 20;
  // The array count (100001 << 1) | 1 and the text length (2^20 << 1) | 1 both carry the inline
  // flag in their low bit. Each 06 00 is a string reference to entry 0, the 1 MiB text.
  Amf3Codec codec;
  ByteWriter out(false);
  out.WriteByte(0x09);
  codec.WriteU29(out, (100001u << 1) | 1);
  out.WriteByte(0x01);
  out.WriteByte(0x06);
  codec.WriteU29(out, (textLength << 1) | 1);
  out.WriteBytes(std::string(textLength, 'x'));
  for (int i = 0; i < 100000; ++i) out.WriteBytes(HexBytes("06 00"));
  const ObjectRead refs = ReadObjectAt(out.bytes(), 0, false, kAmf3);
  ASSERT_EQ(refs.value.ArraySize(), 100001u);
  EXPECT_EQ(refs.value.ElementAt(1).text().size(), textLength);
  EXPECT_EQ(refs.value.ElementAt(100000).text(), "");
  // Counting the non-empty elements shows that the allowance lets some copies through, between 10
  // and 200, and then stops.
  std::size_t copies = 0;
  for (const Variant& v : refs.value.elements()) copies += v.text().empty() ? 0 : 1;
  EXPECT_LT(copies, 200u);
  EXPECT_GT(copies, 10u);

  // A dense count of 2^28 - 1 before a few bytes cannot be paid for.
  EXPECT_TRUE(Decode(kAmf3, "09 BF FF FF FF 01 04 01").value.IsEmpty());
}

// The expected bytes are an anonymous object with one sealed member (0x13) named self (09, four
// characters). Its value is written as null (01) because it would be the object itself.
TEST(Amf3Test, WritersStopAtCycles) {
  Dictionary d;
  d.SetDictionary("self", d);
  EXPECT_EQ(EncodeToHex(kAmf3, d.ToVariant()), "0A 13 01 09 73 65 6C 66 01");
  // Clears the members so the dictionary stops holding itself.
  d.RemoveAll();
}

}  // namespace
}  // namespace yz
