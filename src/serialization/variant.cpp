/*
 * Implements Variant as a kind tag over a hand-managed union. rep_ records which union member is
 * alive: a double, a string, a shared store pointer or an element vector. kind_ records the public
 * kind, and the two can differ, as in a byte block. Reset destroys the live member and returns to
 * an Empty scalar. CopyFrom and MoveFrom construct in place into a value holding nothing, so each
 * assignment resets first.
 */
#include "serialization/variant.h"

#include <new>
#include <utility>

#include "serialization/dictionary/dict_store.h"

namespace yz {
namespace {

const std::string kNoText;
const std::shared_ptr<DictStore> kNoStore;
const std::vector<Variant> kNoElements;

}  // namespace

// number_ gives the union a live member before CopyFrom fills it.
Variant::Variant(const Variant& other) : number_(0) { CopyFrom(other); }

Variant::Variant(Variant&& other) noexcept : number_(0) { MoveFrom(std::move(other)); }

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // Copy first: other may live inside this value's own array or store.
    Variant copy(other);
    Reset();
    MoveFrom(std::move(copy));
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    // Moving other into a local first covers other living inside this value, as with the copy
    // above.
    Variant taken(std::move(other));
    Reset();
    MoveFrom(std::move(taken));
  }
  return *this;
}

void Variant::Reset() noexcept {
  switch (rep_) {
    case Rep::Scalar:
      break;
    case Rep::Text:
      text_.~basic_string();
      break;
    case Rep::Object:
      object_.~shared_ptr();
      break;
    case Rep::Items:
      items_.~vector();
      break;
  }
  // Always ends as an Empty scalar, so the value can be destroyed or filled again.
  rep_ = Rep::Scalar;
  kind_ = Kind::Empty;
  number_ = 0;
}

void Variant::CopyFrom(const Variant& other) {
  // Called on an empty value only.
  switch (other.rep_) {
    case Rep::Scalar:
      number_ = other.number_;
      break;
    case Rep::Text:
      new (&text_) std::string(other.text_);
      break;
    case Rep::Object:
      new (&object_) std::shared_ptr<DictStore>(other.object_);
      break;
    case Rep::Items:
      new (&items_) std::vector<Variant>(other.items_);
      break;
  }
  rep_ = other.rep_;
  kind_ = other.kind_;
}

void Variant::MoveFrom(Variant&& other) noexcept {
  // Called on an empty value only; leaves other empty.
  switch (other.rep_) {
    case Rep::Scalar:
      number_ = other.number_;
      break;
    case Rep::Text:
      new (&text_) std::string(std::move(other.text_));
      break;
    case Rep::Object:
      new (&object_) std::shared_ptr<DictStore>(std::move(other.object_));
      break;
    case Rep::Items:
      new (&items_) std::vector<Variant>(std::move(other.items_));
      break;
  }
  rep_ = other.rep_;
  kind_ = other.kind_;
  // Leaves other Empty rather than holding a moved-from string or vector.
  other.Reset();
}

Variant Variant::Scalar(Kind kind, double value) {
  Variant v;
  v.kind_ = kind;
  v.number_ = value;
  return v;
}

Variant Variant::Number(double value) { return Scalar(Kind::Number, value); }

Variant Variant::Text(std::string value) {
  Variant v;
  new (&v.text_) std::string(std::move(value));
  v.rep_ = Rep::Text;
  v.kind_ = Kind::Text;
  return v;
}

// Stores 1 or 0 in number_, which logical() reads as nonzero.
Variant Variant::Logical(bool value) { return Scalar(Kind::Logical, value ? 1 : 0); }

Variant Variant::Date(DateTimeValue value) { return Scalar(Kind::Date, value); }

Variant Variant::Object(std::shared_ptr<DictStore> store) {
  Variant v;
  new (&v.object_) std::shared_ptr<DictStore>(std::move(store));
  v.rep_ = Rep::Object;
  v.kind_ = Kind::Object;
  return v;
}

Variant Variant::Error(int32_t code) { return Scalar(Kind::Error, code); }

Variant Variant::Null() { return Scalar(Kind::Other, 0); }

Variant Variant::Bytes(std::string bytes) {
  Variant v = Text(std::move(bytes));
  // A byte block: Text rep with kind NumberArray, which is what IsByteBlock checks.
  v.kind_ = Kind::NumberArray;
  return v;
}

Variant Variant::Array(Kind kind, std::vector<Variant> elements) {
  Variant v;
  new (&v.items_) std::vector<Variant>(std::move(elements));
  v.rep_ = Rep::Items;
  // A non-array kind becomes VariantArray; Array(Kind::Text, …) gives a VariantArray.
  v.kind_ = kind >= Kind::NumberArray ? kind : Kind::VariantArray;
  return v;
}

Variant Variant::EmptyArray(std::size_t count) { return Array(Kind::VariantArray, std::vector<Variant>(count)); }

// A mismatched rep returns a reference to a static empty value rather than touching an inactive
// union member.
const std::string& Variant::text() const { return rep_ == Rep::Text ? text_ : kNoText; }

const std::shared_ptr<DictStore>& Variant::object() const { return rep_ == Rep::Object ? object_ : kNoStore; }

std::size_t Variant::ArraySize() const {
  if (rep_ == Rep::Items) return items_.size();
  return IsByteBlock() ? text_.size() : 0;
}

Variant Variant::ElementAt(std::size_t index) const {
  if (rep_ == Rep::Items) return index < items_.size() ? items_[index] : Variant();
  // Byte block elements come back as Numbers; an index past the end gives Empty.
  if (IsByteBlock() && index < text_.size()) return Number(static_cast<unsigned char>(text_[index]));
  return Variant();
}

const std::vector<Variant>& Variant::elements() const { return rep_ == Rep::Items ? items_ : kNoElements; }

}  // namespace yz
