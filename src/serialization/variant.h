#pragma once
// Variant: the tagged value in which the object codecs and the Dictionary hold
// every value. Copying a Variant shares a store it holds (an object) and
// copies an array it holds; texts are UTF-8.
//
// A byte block is an array of one-byte unsigned numbers, so its kind is
// NumberArray; it is kept as bytes rather than as one Variant per byte.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace yz {

class DictStore;

// A date-time: days since 1899-12-30 00:00, the fraction being the time of
// day. 25569.0 is 1970-01-01 00:00:00 (the byte stream uses the same value).
using DateTimeValue = double;

class Variant {
 public:
  enum class Kind : uint8_t {
    Empty,
    Number,
    Text,
    Logical,
    Date,
    Object,
    Error,
    Other,  // null and every other kind of value
    NumberArray,
    TextArray,
    LogicalArray,
    DateArray,
    ObjectArray,
    ErrorArray,
    VariantArray,
  };

  Variant() noexcept : number_(0) {}
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { Reset(); }

  static Variant Number(double value);
  static Variant Text(std::string value);
  static Variant Logical(bool value);
  static Variant Date(DateTimeValue value);
  // A store (possibly none, like a COM object pointer that is null).
  static Variant Object(std::shared_ptr<DictStore> store);
  static Variant Error(int32_t code);
  static Variant Null();
  static Variant Bytes(std::string bytes);
  // An array of the given array kind; the elements should be of its element
  // kind (anything for VariantArray).
  static Variant Array(Kind kind, std::vector<Variant> elements);
  // An array of `count` empty Variants.
  static Variant EmptyArray(std::size_t count);

  Kind kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == Kind::Empty; }
  bool IsArray() const { return kind_ >= Kind::NumberArray; }
  bool IsByteBlock() const { return rep_ == Rep::Text && kind_ == Kind::NumberArray; }

  // The held value, read as its own kind; other kinds give 0, "" or none.
  double number() const { return rep_ == Rep::Scalar ? number_ : 0; }  // Number, Date, Error; 1/0 for Logical
  bool logical() const { return kind_ == Kind::Logical && number_ != 0; }
  const std::string& text() const;  // Text, and the bytes of a byte block
  const std::shared_ptr<DictStore>& object() const;
  // Array elements; a byte block gives its bytes as numbers.
  std::size_t ArraySize() const;
  Variant ElementAt(std::size_t index) const;
  // The elements of an array that is not a byte block (empty otherwise).
  const std::vector<Variant>& elements() const;

 private:
  enum class Rep : uint8_t { Scalar, Text, Object, Items };

  static Variant Scalar(Kind kind, double value);
  void Reset() noexcept;
  void CopyFrom(const Variant& other);
  void MoveFrom(Variant&& other) noexcept;

  Kind kind_ = Kind::Empty;
  Rep rep_ = Rep::Scalar;
  union {
    double number_;
    std::string text_;
    std::shared_ptr<DictStore> object_;
    std::vector<Variant> items_;
  };
};

}  // namespace yz
