#pragma once
// Hex in, values out (and back) for the codec tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "serialization/dictionary/dictionary.h"
#include "serialization/json/json_text.h"
#include "serialization/object_stream.h"
#include "support/protocol_fixtures.h"

namespace yz::test {

inline constexpr int32_t kAmf0 = 0;
inline constexpr int32_t kAmf3 = 3;

struct Decoded {
  Variant value;
  std::size_t consumed = 0;
};

inline Decoded Decode(int32_t encoding, std::string_view hex) {
  const std::string bytes = HexBytes(hex);
  ObjectRead read = ReadObjectAt(bytes, 0, false, encoding);
  return {std::move(read.value), read.position};
}

// The value of the bytes as JSON text (mode 0).
inline std::string DecodeToJson(int32_t encoding, std::string_view hex) {
  return JsonValueText(Decode(encoding, hex).value);
}

// One byte example: the value as JSON text and the bytes it takes.
struct ReadCase {
  const char* name;
  const char* hex;
  const char* json;
  std::size_t consumed;
};

template <std::size_t N>
void ExpectReads(int32_t encoding, const ReadCase (&cases)[N]) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(encoding, c.hex);
    EXPECT_EQ(JsonValueText(d.value), c.json);
    EXPECT_EQ(d.consumed, c.consumed);
  }
}

inline std::string EncodeToHex(int32_t encoding, const Variant& value) {
  return ToHex(WriteObjectBytes(value, false, encoding));
}

// Writing the dictionary and reading it back gives the same JSON text and
// takes every byte.
inline void ExpectRoundTrip(int32_t encoding, Dictionary& dictionary) {
  const std::string bytes = WriteObjectBytes(dictionary.ToVariant(), false, encoding);
  const ObjectRead back = ReadObjectAt(bytes, 0, false, encoding);
  EXPECT_EQ(back.position, bytes.size());
  EXPECT_EQ(JsonValueText(back.value), dictionary.ToJson());
}

// 10^5 copies of a one-element array's head: the read stops at the nesting
// limit, an array with the bytes of about 256 levels read.
inline void ExpectNestingStops(int32_t encoding, std::string_view arrayHead) {
  const std::string head = HexBytes(arrayHead);
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += head;
  const ObjectRead deep = ReadObjectAt(nested, 0, false, encoding);
  EXPECT_EQ(deep.value.kind(), Variant::Kind::VariantArray);
  EXPECT_LT(deep.position, head.size() * 300);
}

// Builds a Dictionary member by member: Dict().Num("a", 1).Text("b", "x").
class Dict {
 public:
  Dict& Num(std::string key, double v) {
    d_.SetNumber(std::move(key), v);
    return *this;
  }
  Dict& Text(std::string key, std::string v) {
    d_.SetText(std::move(key), std::move(v));
    return *this;
  }
  Dict& Bool(std::string key, bool v) {
    d_.SetBoolean(std::move(key), v);
    return *this;
  }
  Dict& Value(std::string key, Variant v) {
    d_.SetVariant(std::move(key), std::move(v));
    return *this;
  }
  Variant ToVariant() { return d_.ToVariant(); }
  operator Variant() { return d_.ToVariant(); }

 private:
  Dictionary d_;
};

inline Variant Numbers(std::initializer_list<double> values) {
  std::vector<Variant> items;
  for (const double v : values) items.push_back(Variant::Number(v));
  return Variant::Array(Variant::Kind::VariantArray, std::move(items));
}

}  // namespace yz::test
