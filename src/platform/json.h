#pragma once
// A small RAII handle over json-c. Copies share the node (json-c reference
// counting); an absent member or an index out of range reads as an empty
// value. Number reading follows the program's one set of rules: a byte as
// 0..255, a short as signed 16 bits, a 32-bit field takes the low 32 bits of
// a 64-bit value, reals are truncated toward zero, and an empty value is 0.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct json_object;

namespace yz {

class Json {
 public:
  Json() = default;
  // Takes ownership of one reference to obj.
  static Json Adopt(json_object* obj) { return Json(obj); }
  // Shares obj (adds a reference).
  static Json Share(json_object* obj);

  static Json Object();
  static Json Array();
  static Json FromString(std::string_view text);
  static Json FromInt(int64_t value);
  static Json FromDouble(double value);
  static Json FromBool(bool value);
  // Parses JSON text; an empty value when the text does not parse.
  static Json Parse(std::string_view text);

  Json(const Json& other);
  Json(Json&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }
  Json& operator=(const Json& other);
  Json& operator=(Json&& other) noexcept;
  ~Json();

  bool IsEmpty() const { return obj_ == nullptr; }
  bool IsObject() const;
  bool IsArray() const;
  bool IsString() const;
  bool IsInt() const;
  bool IsDouble() const;
  bool IsNumber() const { return IsInt() || IsDouble(); }
  bool IsBool() const;

  // Object access.
  Json Get(std::string_view key) const;
  bool Has(std::string_view key) const;
  void Set(std::string_view key, const Json& value);
  // Array access.
  std::size_t Size() const;  // elements of an array, members of an object, else 0
  Json At(std::size_t index) const;
  void Append(const Json& value);
  void Put(std::size_t index, const Json& value);

  // Reading by the program's number rules.
  int64_t AsInt64() const;
  int32_t AsInt32() const;  // low 32 bits
  int16_t AsShort() const;  // low 16 bits, signed
  uint8_t AsByte() const;   // low 8 bits
  double AsDouble() const;
  bool AsBool() const;  // non-zero number or true
  // The text of a string; numbers and other values in their JSON form.
  std::string AsString() const;
  // Compact JSON text; "" for an empty value.
  std::string ToText() const;

  // Iterates an object's members in insertion order.
  void ForEachMember(const std::function<void(std::string_view, const Json&)>& f) const;

  json_object* Raw() const { return obj_; }
  // A deep copy that shares no node with this value.
  Json DeepCopy() const;

 private:
  explicit Json(json_object* obj) : obj_(obj) {}
  json_object* obj_ = nullptr;
};

// Helpers shared by every number reading rule; no undefined behaviour for any
// input.
int64_t TruncateToInt64(double value);
int32_t Low32(int64_t value);

}  // namespace yz
