#pragma once
// The value that the object codecs (AMF0, AMF3) read and write. For now this
// is only its empty state; the codecs will add the kinds (number, text,
// logical, array, object with its dictionary, date, byte array) without
// changing the byte stream's entries.

namespace yz {

class Variant {
 public:
  enum class Kind { Empty };
  Variant() = default;
  Kind kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == Kind::Empty; }

 private:
  Kind kind_ = Kind::Empty;
};

}  // namespace yz
