#pragma once
// Hex in, values out (and back) for the codec tests.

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

inline std::string EncodeToHex(int32_t encoding, const Variant& value) {
  return ToHex(WriteObjectBytes(value, false, encoding));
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
