// What hostile bytes cost: the memory a read holds stays within a small
// multiple of its allowance, and a value that would write or print past the
// output budget is refused.
#include <gtest/gtest.h>

#include <string>

#include "amf_test_support.h"
#include "serialization/amf3/amf3_codec.h"
#include "serialization/byte_io.h"
#include "support/allocation_meter.h"

namespace yz {
namespace {

using test::HexBytes;
using test::kAmf0;
using test::kAmf3;

// The read allowance of a value of this many bytes.
std::size_t Allowance(std::size_t bytes) { return 64 * 1024 + 64 * bytes; }

// A hand-built AMF3 input.
class Amf3Bytes {
 public:
  Amf3Bytes& Raw(std::string_view hex) {
    out_.WriteBytes(HexBytes(hex));
    return *this;
  }
  Amf3Bytes& U29(uint32_t value) {
    codec_.WriteU29(out_, value);
    return *this;
  }
  // An array header of `count` dense elements and no associative part.
  Amf3Bytes& Array(uint32_t count) {
    out_.WriteByte(0x09);
    codec_.WriteU29(out_, (count << 1) | 1);
    out_.WriteByte(0x01);
    return *this;
  }
  Amf3Bytes& InlineText(std::string_view text) {
    codec_.WriteU29(out_, static_cast<uint32_t>(text.size() << 1) | 1);
    out_.WriteBytes(text);
    return *this;
  }
  Amf3Bytes& Repeat(std::string_view hex, int times) {
    const std::string bytes = HexBytes(hex);
    for (int i = 0; i < times; ++i) out_.WriteBytes(bytes);
    return *this;
  }
  const std::string& bytes() { return out_.bytes(); }

 private:
  Amf3Codec codec_;
  ByteWriter out_{false};
};

struct HostileShape {
  const char* name;
  std::string bytes;
};

TEST(ReadAllowanceTest, HostileShapesStopWithinTheAllowance) {
  if (!test::AllocationMeter::Available()) GTEST_SKIP() << "counting allocations needs the sanitizer allocator";

  // An externalizable class outside the Flex packages, then thousands of
  // two-byte references to its traits: each makes the error text anew.
  Amf3Bytes longName;
  longName.Array(3000).Raw("0A 07").InlineText("x." + std::string(100000, 'N')).Repeat("0A 01", 2999);

  // Flex messages whose body is the next message, 200 deep, many times.
  Amf3Bytes flex;
  flex.Array(400).Raw("0A 07").InlineText("flex.messaging.messages.AbstractMessage").Raw("01");
  for (int chain = 0; chain < 400; ++chain) flex.Repeat("0A 01 01", chain ? 200 : 199).Raw("0A 01 00");

  // Arrays nested 250 deep round a large array: the reference table keeps a
  // copy of every level, and each copy holds all levels below.
  Amf3Bytes nested;
  nested.Repeat("09 03 01", 250).Array(100000).Repeat("01", 100000);

  // The same in AMF0: strict arrays of one round a strict array of nulls.
  std::string nested0;
  for (int i = 0; i < 250; ++i) nested0 += HexBytes("0A 00 00 00 01");
  nested0 += HexBytes("0A 00 01 86 A0") + std::string(100000, '\x05');

  const struct {
    const char* name;
    int32_t encoding;
    const std::string& bytes;
  } shapes[] = {
      {"long class name", kAmf3, longName.bytes()},
      {"nested Flex messages", kAmf3, flex.bytes()},
      {"nested arrays", kAmf3, nested.bytes()},
      {"nested strict arrays", kAmf0, nested0},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    test::AllocationMeter meter;
    const ObjectRead read = ReadObjectAt(shape.bytes, 0, false, shape.encoding);
    EXPECT_LT(meter.Peak(), 3 * Allowance(shape.bytes.size()));
    EXPECT_FALSE(read.complete);
  }
}

// Level k holds level k + 1 twice, once inline and once by reference, so the
// value doubles with every level while its bytes grow by a few.
std::string SharedObjectBytes(int levels) {
  Amf3Bytes b;
  for (int level = 0; level < levels; ++level) b.Raw("0A 0B 01").InlineText("a");
  b.Raw("0A 0B 01 01");  // the innermost object, no members
  for (int level = levels - 1; level >= 0; --level) {
    b.InlineText("b").Raw("0A").U29(static_cast<uint32_t>(level + 1) << 1).Raw("01");
  }
  return b.bytes();
}

TEST(ReadAllowanceTest, SharedObjectsPastTheOutputBudgetAreRefused) {
  // Small: written whole, and read back the same.
  const Variant small = ReadObjectAt(SharedObjectBytes(3), 0, false, kAmf3).value;
  for (const int32_t encoding : {kAmf0, kAmf3}) EXPECT_NE(WriteObjectBytes(small, false, encoding), "");
  EXPECT_EQ(JsonValueText(small),
            R"({"a":{"a":{"a":{},"b":{}},"b":{"a":{},"b":{}}},"b":{"a":{"a":{},"b":{}},"b":{"a":{},"b":{}}}})");

  // 2^26 innermost objects from a few hundred bytes.
  const std::string bytes = SharedObjectBytes(26);
  ASSERT_LT(bytes.size(), 400u);
  const ObjectRead read = ReadObjectAt(bytes, 0, false, kAmf3);
  ASSERT_EQ(read.position, bytes.size());
  ASSERT_TRUE(read.complete);
  for (const int32_t encoding : {kAmf0, kAmf3}) {
    SCOPED_TRACE(encoding);
    EXPECT_EQ(WriteObjectBytes(read.value, false, encoding), "");
  }
  EXPECT_EQ(JsonValueText(read.value), "");
  Dictionary top;
  top.FromVariant(read.value);
  EXPECT_EQ(top.ToJson(), "");
}

TEST(ReadAllowanceTest, WritersStopAtTheirBudget) {
  // A caller's own budget: the writer stops soon after it.
  Dictionary d;
  d.SetText("t", std::string(1000, 'x'));
  std::vector<Variant> copies(100, d.ToVariant());
  const Variant list = Variant::Array(Variant::Kind::VariantArray, copies);
  ByteWriter out(false, 10000);
  Amf3Codec codec;
  codec.WriteValue(out, list);
  EXPECT_TRUE(out.Exceeded());
  EXPECT_LT(out.bytes().size(), 12000u);

  ByteWriter roomy(false);
  Amf3Codec().WriteValue(roomy, list);
  EXPECT_FALSE(roomy.Exceeded());
  EXPECT_GT(roomy.bytes().size(), 100000u);
}

}  // namespace
}  // namespace yz
