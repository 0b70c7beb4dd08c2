// Whole values read from and written to the session's byte stream by its
// object encoding.
#include <gtest/gtest.h>

#include "amf_test_support.h"
#include "session/codec/byte_stream.h"

namespace yz {
namespace {

using test::HexBytes;
using test::ToHex;

// ReadObject starts at the current position: from 1 it reads a value of four bytes and moves to 5,
// then reads one of two bytes and moves to 7.
TEST(ByteStreamObjectTest, ReadsAtThePositionAndMovesPastTheValue) {
  ByteStream stream(HexBytes("FF 06 05 68 69 04 01"));
  stream.SetPosition(1);
  EXPECT_EQ(stream.ReadObject().text(), "hi");
  EXPECT_EQ(stream.GetPosition(), 5);
  EXPECT_EQ(stream.ReadObject().number(), 1);
  EXPECT_EQ(stream.GetPosition(), 7);
  // At the end: the empty value, the position unchanged.
  EXPECT_TRUE(stream.ReadObject().IsEmpty());
  EXPECT_EQ(stream.GetPosition(), 7);
}

// Each ReadObject runs a fresh read, so a reference can only point into the value of that same
// call.
TEST(ByteStreamObjectTest, NoTableSpansTwoReads) {
  ByteStream stream(HexBytes("06 07 61 62 63 06 00 09 03 01 0A 0B 01 01 0A 02"));
  EXPECT_EQ(stream.ReadObject().text(), "abc");
  EXPECT_EQ(stream.ReadObject().text(), "");  // the string table is new
  EXPECT_EQ(JsonValueText(stream.ReadObject()), "[{}]");
  EXPECT_TRUE(stream.ReadObject().IsEmpty());  // so is the object table
}

// The written bytes go after the existing data, not at the position, and the position moves from 1
// to 3 by their count. SetObjectEncoding returns the encoding in force: 0 is kept, 5 becomes 3,
// and the next write then takes one byte.
TEST(ByteStreamObjectTest, WritesAppendByTheEncoding) {
  ByteStream stream(HexBytes("AA BB"));
  stream.SetPosition(1);
  EXPECT_EQ(stream.SetObjectEncoding(0), 0);
  stream.WriteObject(Variant::Logical(true));
  EXPECT_EQ(ToHex(stream.GetData()), "AA BB 01 01");
  EXPECT_EQ(stream.GetPosition(), 3);
  EXPECT_EQ(stream.SetObjectEncoding(5), 3);
  stream.WriteObject(Variant::Logical(true));
  EXPECT_EQ(ToHex(stream.GetData()), "AA BB 01 01 03");
  EXPECT_EQ(stream.GetLength(), 5);
}

// Each value is written after one leading byte and read back from position 1; the JSON text must
// match, no bytes may remain, and arrays come back as VariantArray whatever kind was written.
TEST(ByteStreamObjectTest, WhatIsWrittenReadsBackInBothEncodings) {
  const Variant values[] = {
      Variant::Number(12.75),
      Variant::Number(-7),
      Variant::Text("文字 text"),
      Variant::Logical(false),
      test::Numbers({1, 2, 3}),
      test::Dict().Num("a", 1).Value("b", Variant::Array(Variant::Kind::TextArray, {Variant::Text("x")})),
  };
  for (const int32_t encoding : {test::kAmf0, test::kAmf3}) {
    for (const Variant& value : values) {
      ByteStream stream(HexBytes("7E"));
      stream.SetObjectEncoding(encoding);
      stream.WriteObject(value);
      stream.SetPosition(1);
      const Variant back = stream.ReadObject();
      EXPECT_EQ(JsonValueText(back), JsonValueText(value)) << "encoding " << encoding;
      EXPECT_EQ(stream.BytesAvailable(), 0);
      if (value.IsArray()) {
        EXPECT_EQ(back.kind(), Variant::Kind::VariantArray);
      }
    }
  }
}

}  // namespace
}  // namespace yz
