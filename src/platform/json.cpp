/*
 * Wraps json-c values in a Json handle that owns one reference, taken with json_object_get and
 * dropped with json_object_put; an empty handle holds null. Children from Get, At and
 * ForEachMember are shared with their parent through Share rather than copied, so edits through
 * them show in the parent, while DeepCopy gives an independent tree. Set, Append and Put add a
 * fresh reference to the value, so the caller's handle stays valid. The As* conversions coerce any
 * type, and a missing value gives zero, false or empty. Integers are narrowed by keeping their low
 * bits.
 */
#include "platform/json.h"

#include <json-c/json.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace yz {

// A child pointer is borrowed from its container, so Share takes a reference of its own, whereas
// the factories below hand over the single reference of a new object.
Json Json::Share(json_object* obj) { return Json(obj ? json_object_get(obj) : nullptr); }
Json Json::Object() { return Json(json_object_new_object()); }
Json Json::Array() { return Json(json_object_new_array()); }
Json Json::FromString(std::string_view text) {
  return Json(json_object_new_string_len(text.data(), static_cast<int>(text.size())));
}
Json Json::FromInt(int64_t value) { return Json(json_object_new_int64(value)); }
Json Json::FromDouble(double value) { return Json(json_object_new_double(value)); }
Json Json::FromBool(bool value) { return Json(json_object_new_boolean(value ? 1 : 0)); }

Json Json::Parse(std::string_view text) {
  json_tokener* tok = json_tokener_new_ex(JSON_TOKENER_DEFAULT_DEPTH);
  if (!tok) return {};
  json_object* obj = json_tokener_parse_ex(tok, text.data(), static_cast<int>(text.size()));
  const json_tokener_error err = json_tokener_get_error(tok);
  const std::size_t consumed = json_tokener_get_parse_end(tok);
  json_tokener_free(tok);
  // Incomplete input such as "{" ends without success too, and gives an empty handle.
  if (err != json_tokener_success) {
    if (obj) json_object_put(obj);
    return {};
  }
  // Only trailing white space may follow the value.
  for (std::size_t i = consumed; i < text.size(); ++i) {
    const char c = text[i];
    // For example, "{} \n" parses, but "{} x" gives an empty handle.
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0') {
      json_object_put(obj);
      return {};
    }
  }
  // A top-level null parses to a null pointer and so looks the same as a failed parse.
  return Json(obj);
}

Json::Json(const Json& other) : obj_(other.obj_ ? json_object_get(other.obj_) : nullptr) {}
Json& Json::operator=(const Json& other) {
  if (this != &other) {
    json_object* old = obj_;
    // The new reference is taken before the old one is dropped, so assigning a handle to one that
    // shares its object never frees it in between.
    obj_ = other.obj_ ? json_object_get(other.obj_) : nullptr;
    if (old) json_object_put(old);
  }
  return *this;
}
Json& Json::operator=(Json&& other) noexcept {
  if (this != &other) {
    if (obj_) json_object_put(obj_);
    obj_ = other.obj_;
    other.obj_ = nullptr;
  }
  return *this;
}
Json::~Json() {
  if (obj_) json_object_put(obj_);
}

bool Json::IsObject() const { return obj_ && json_object_is_type(obj_, json_type_object); }
bool Json::IsArray() const { return obj_ && json_object_is_type(obj_, json_type_array); }
bool Json::IsString() const { return obj_ && json_object_is_type(obj_, json_type_string); }
bool Json::IsInt() const { return obj_ && json_object_is_type(obj_, json_type_int); }
bool Json::IsDouble() const { return obj_ && json_object_is_type(obj_, json_type_double); }
bool Json::IsBool() const { return obj_ && json_object_is_type(obj_, json_type_boolean); }

Json Json::Get(std::string_view key) const {
  if (!IsObject()) return {};
  json_object* val = nullptr;
  const std::string k(key);
  if (!json_object_object_get_ex(obj_, k.c_str(), &val)) return {};
  // A member holding JSON null gives an empty handle, the same as a missing key.
  return Share(val);
}

bool Json::Has(std::string_view key) const {
  if (!IsObject()) return false;
  const std::string k(key);
  // This is true for a member whose value is JSON null, even though Get returns an empty handle
  // for it.
  return json_object_object_get_ex(obj_, k.c_str(), nullptr) != 0;
}

void Json::Set(std::string_view key, const Json& value) {
  if (!IsObject()) return;
  const std::string k(key);
  // Adding a key that already exists replaces its value and releases the old one.
  json_object_object_add(obj_, k.c_str(), value.obj_ ? json_object_get(value.obj_) : nullptr);
}

std::size_t Json::Size() const {
  if (IsArray()) return json_object_array_length(obj_);
  if (IsObject()) return static_cast<std::size_t>(json_object_object_length(obj_));
  return 0;
}

Json Json::At(std::size_t index) const {
  // An index past the end gives an empty handle rather than failing.
  if (!IsArray() || index >= json_object_array_length(obj_)) return {};
  return Share(json_object_array_get_idx(obj_, index));
}

void Json::Append(const Json& value) {
  if (!IsArray()) return;
  json_object_array_add(obj_, value.obj_ ? json_object_get(value.obj_) : nullptr);
}

void Json::Put(std::size_t index, const Json& value) {
  if (!IsArray()) return;
  json_object_array_put_idx(obj_, index, value.obj_ ? json_object_get(value.obj_) : nullptr);
}

int64_t TruncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 as a double; anything at or beyond it saturates rather than
  // overflowing the conversion.
  constexpr double kLimit = 9223372036854775808.0;
  // For example, 1e19 gives INT64_MAX and -1e19 gives INT64_MIN.
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
  // trunc rounds toward zero, so -2.7 gives -2.
  return static_cast<int64_t>(std::trunc(value));
}

int32_t Low32(int64_t value) {
  // Wraps, so 4294967297 gives 1 and 2147483648 gives INT32_MIN.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
}

int64_t Json::AsInt64() const {
  if (!obj_) return 0;
  switch (json_object_get_type(obj_)) {
    case json_type_int:
      if (json_object_get_int64(obj_) == std::numeric_limits<int64_t>::max()) {
        // json-c keeps values above INT64_MAX as unsigned; take their bits.
        return static_cast<int64_t>(json_object_get_uint64(obj_));
      }
      return json_object_get_int64(obj_);
    case json_type_double:
      return TruncateToInt64(json_object_get_double(obj_));
    case json_type_boolean:
      return json_object_get_boolean(obj_) ? 1 : 0;
    case json_type_string: {
      const char* s = json_object_get_string(obj_);
      char* end = nullptr;
      const double d = std::strtod(s, &end);
      // For example, "12.9abc" gives 12, "1e3" gives 1000, and "abc" gives 0 because no characters
      // were read.
      return end == s ? 0 : TruncateToInt64(d);
    }
    default:
      return 0;
  }
}

int32_t Json::AsInt32() const { return Low32(AsInt64()); }
int16_t Json::AsShort() const {
  // Low 16 bits, so 70000 gives 4464.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(AsInt64()) & 0xFFFFu));
}
uint8_t Json::AsByte() const { return static_cast<uint8_t>(static_cast<uint64_t>(AsInt64()) & 0xFFu); }

double Json::AsDouble() const {
  if (!obj_) return 0.0;
  switch (json_object_get_type(obj_)) {
    case json_type_int:
      // Going through AsInt64 means unsigned values above INT64_MAX come back as their wrapped
      // negative value, so 2^64 - 1 becomes -1.0.
      return static_cast<double>(AsInt64());
    case json_type_double:
      return json_object_get_double(obj_);
    case json_type_boolean:
      return json_object_get_boolean(obj_) ? 1.0 : 0.0;
    case json_type_string:
      return std::strtod(json_object_get_string(obj_), nullptr);
    default:
      return 0.0;
  }
}

bool Json::AsBool() const {
  if (!obj_) return false;
  if (IsBool()) return json_object_get_boolean(obj_) != 0;
  // A double is tested as a double so that 0.5 is true; truncating it through AsInt64 would give
  // false.
  if (IsDouble()) return AsDouble() != 0.0;
  // Strings go through strtod and truncation, so "0.5" is false while "2" is true.
  return AsInt64() != 0;
}

std::string Json::AsString() const {
  if (!obj_) return {};
  if (IsString()) {
    return std::string(json_object_get_string(obj_), static_cast<std::size_t>(json_object_get_string_len(obj_)));
  }
  // Non-strings come back as their JSON text, so the integer 5 gives "5".
  return ToText();
}

std::string Json::ToText() const {
  if (!obj_) return {};
  std::size_t len = 0;
  const char* s =
      json_object_to_json_string_length(obj_, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE, &len);
  // The text belongs to the json-c object, so it is copied before returning.
  return std::string(s, len);
}

void Json::ForEachMember(const std::function<void(std::string_view, const Json&)>& f) const {
  if (!IsObject()) return;
  // Each value is passed as a shared handle, so the callback can keep it or edit the member
  // through it.
  json_object_object_foreach(obj_, key, val) { f(std::string_view(key), Share(val)); }
}

Json Json::DeepCopy() const {
  if (!obj_) return {};
  json_object* copy = nullptr;
  // A failed copy gives an empty handle.
  if (json_object_deep_copy(obj_, &copy, nullptr) != 0) return {};
  return Json(copy);
}

}  // namespace yz
