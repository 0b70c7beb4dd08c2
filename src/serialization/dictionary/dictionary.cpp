/*
 * Implements the Dictionary handle over a shared DictStore. Nearly every member first makes sure a
 * store exists, through EnsureCreated, store() or Find, so a default-built handle acts as an empty
 * dictionary. Setters wrap their argument in a Variant of the matching kind and hand it to
 * DictStore::Put. Getters go through the private Find, which points into the store, and convert
 * the found value with the coercion helpers; a missing key gives empty text, 0, false or no store.
 * Typed array getters all copy the elements out through GetVariantArray first, then convert each
 * one.
 */
#include "serialization/dictionary/dictionary.h"

#include "serialization/coercion.h"

namespace yz {
namespace {

// Builds an array Variant of the given kind by passing each value through make, one of the Variant
// factories; reserving first keeps the element vector to a single allocation.
template <typename T, typename Make>
Variant MakeArray(Variant::Kind kind, const std::vector<T>& values, Make make) {
  std::vector<Variant> elements;
  elements.reserve(values.size());
  for (const T& v : values) elements.push_back(make(v));
  return Variant::Array(kind, std::move(elements));
}

}  // namespace

void Dictionary::EnsureCreated() {
  // Lazy creation: a default handle, or one given a null store, gets its own empty store only
  // here, so two such handles never share one.
  if (!store_) store_ = std::make_shared<DictStore>();
}

std::shared_ptr<DictStore> Dictionary::GetComObject() {
  EnsureCreated();
  // Hands out the shared pointer itself, so the caller and this handle change the same members
  // afterwards.
  return store_;
}

void Dictionary::SetComObject(std::shared_ptr<DictStore> object) {
  // A null object is replaced by a fresh store, so after this call store_ is never null.
  store_ = object ? std::move(object) : std::make_shared<DictStore>();
}

// Wraps the same store, not a copy, so changes made through the Variant's store show up in this
// dictionary.
Variant Dictionary::ToVariant() { return Variant::Object(GetComObject()); }

const DictStore& Dictionary::store() {
  EnsureCreated();
  return *store_;
}

const Variant* Dictionary::Find(std::string_view key) {
  EnsureCreated();
  const std::ptrdiff_t at = store_->Find(key);
  // The pointer refers into the store's entry vector, so a later Put, Remove, Rename or Clear on
  // the store can move or erase what it points to.
  return at < 0 ? nullptr : &store_->ValueAt(static_cast<std::size_t>(at));
}

int32_t Dictionary::Count() { return static_cast<int32_t>(store().size()); }

// A member holding an Empty value still exists here, since only a missing key makes Find return
// nullptr.
bool Dictionary::Exists(std::string_view key) { return Find(key) != nullptr; }

int32_t Dictionary::Items(std::vector<Variant>& out) {
  const DictStore& s = store();
  // out is cleared first, so the caller's old contents are dropped; values come out in insertion
  // order, as Keys gives keys, so the two line up by index.
  out.clear();
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out.push_back(s.ValueAt(i));
  return static_cast<int32_t>(out.size());
}

int32_t Dictionary::Keys(std::vector<std::string>& out) {
  const DictStore& s = store();
  out.clear();
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out.push_back(s.KeyAt(i));
  return static_cast<int32_t>(out.size());
}

void Dictionary::Remove(std::string_view key) {
  EnsureCreated();
  // The result of DictStore::Remove is dropped, so removing a missing key does nothing.
  store_->Remove(key);
}

void Dictionary::RemoveAll() {
  EnsureCreated();
  store_->Clear();
}

void Dictionary::RenameKey(std::string_view oldKey, std::string newKey) {
  EnsureCreated();
  store_->Rename(oldKey, std::move(newKey));
}

void Dictionary::SetItem(std::string key, Variant value) {
  EnsureCreated();
  store_->Put(std::move(key), std::move(value));
}

void Dictionary::SetNumberArray(std::string key, const std::vector<double>& values) {
  // Each double becomes a Number Variant; an empty values vector still stores an empty NumberArray
  // under key.
  SetItem(std::move(key), MakeArray(Kind::NumberArray, values, Variant::Number));
}

void Dictionary::SetTextArray(std::string key, const std::vector<std::string>& values) {
  SetItem(std::move(key), MakeArray(Kind::TextArray, values, Variant::Text));
}

void Dictionary::SetObjectArray(std::string key, const std::vector<std::shared_ptr<DictStore>>& values) {
  SetItem(std::move(key), MakeArray(Kind::ObjectArray, values, Variant::Object));
}

void Dictionary::SetBooleanArray(std::string key, const std::vector<bool>& values) {
  std::vector<Variant> elements;
  elements.reserve(values.size());
  // Each bool becomes a Logical Variant, holding 1 or 0.
  for (const bool v : values) elements.push_back(Variant::Logical(v));
  SetItem(std::move(key), Variant::Array(Kind::LogicalArray, std::move(elements)));
}

void Dictionary::SetDateArray(std::string key, const std::vector<DateTimeValue>& values) {
  SetItem(std::move(key), MakeArray(Kind::DateArray, values, Variant::Date));
}

void Dictionary::SetDictionaryArray(std::string key, std::vector<Dictionary>& values) {
  std::vector<Variant> elements;
  elements.reserve(values.size());
  // ToVariant creates a store for any element that had none, which is why values is not const;
  // afterwards each element shares its store with the stored array.
  for (Dictionary& d : values) elements.push_back(d.ToVariant());
  // Tagged VariantArray, not ObjectArray, though every element is an Object Variant.
  SetItem(std::move(key), Variant::Array(Kind::VariantArray, std::move(elements)));
}

void Dictionary::SetVariantArray(std::string key, std::vector<Variant> values) {
  SetItem(std::move(key), Variant::Array(Kind::VariantArray, std::move(values)));
}

void Dictionary::SetEmptyArray(std::string key, int32_t count) {
  // A negative count stores nothing and leaves any member under key as it was; count 3 stores an
  // array of three Empty Variants.
  if (count >= 0) SetItem(std::move(key), Variant::EmptyArray(static_cast<std::size_t>(count)));
}

Variant Dictionary::GetItem(std::string_view key) {
  const Variant* v = Find(key);
  // Returns a copy: an object value still shares its store with the member.
  return v ? *v : Variant();
}

Dictionary::Kind Dictionary::TypeOf(std::string_view key) {
  const Variant* v = Find(key);
  // A missing key and a member holding Variant() both read as Kind::Empty; only Exists tells them
  // apart.
  return v ? v->kind() : Kind::Empty;
}

std::string Dictionary::GetText(std::string_view key) {
  const Variant* v = Find(key);
  return v ? ToText(*v) : std::string();
}

double Dictionary::GetNumber(std::string_view key) {
  const Variant* v = Find(key);
  return v ? ToNumber(*v) : 0;
}

std::string Dictionary::GetBytes(std::string_view key) {
  const Variant* v = Find(key);
  return v ? ToBytes(*v) : std::string();
}

bool Dictionary::GetBoolean(std::string_view key) {
  const Variant* v = Find(key);
  // Short-circuits to false on a missing key without calling ToBoolean.
  return v && ToBoolean(*v);
}

DateTimeValue Dictionary::GetDate(std::string_view key) {
  const Variant* v = Find(key);
  // A missing key gives date 0, which is 1899-12-30 00:00.
  return v ? ToDate(*v) : 0;
}

std::shared_ptr<DictStore> Dictionary::GetObject(std::string_view key) {
  const Variant* v = Find(key);
  return v ? ToObject(*v) : nullptr;
}

Dictionary Dictionary::GetDictionary(std::string_view key) {
  // The returned handle holds its own reference, so the nested store stays alive even after the
  // member is removed or replaced here.
  Dictionary d;
  d.SetComObject(GetObject(key));
  return d;
}

int32_t Dictionary::GetVariantArray(std::string_view key, std::vector<Variant>& out) {
  // Cleared before the lookup, so a missing key or a non-array member leaves out empty and returns
  // 0.
  out.clear();
  const Variant* v = Find(key);
  if (!v || !v->IsArray()) return 0;
  // A byte block counts too, its bytes coming out as Numbers; bytes 0x01 and 0xFF give Numbers 1
  // and 255.
  const std::size_t n = v->ArraySize();
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(v->ElementAt(i));
  return static_cast<int32_t>(n);
}

namespace {

// Shared body of the typed array getters: fetches the elements as Variants, then maps each through
// convert; the count returned equals out.size().
template <typename T, typename Convert>
int32_t ConvertAll(Dictionary& d, std::string_view key, std::vector<T>& out, Convert convert) {
  std::vector<Variant> elements;
  const int32_t n = d.GetVariantArray(key, elements);
  out.clear();
  out.reserve(elements.size());
  for (const Variant& e : elements) out.push_back(convert(e));
  return n;
}

}  // namespace

int32_t Dictionary::GetObjectArray(std::string_view key, std::vector<std::shared_ptr<DictStore>>& out) {
  return ConvertAll(*this, key, out, ToObject);
}

int32_t Dictionary::GetBooleanArray(std::string_view key, std::vector<bool>& out) {
  return ConvertAll(*this, key, out, ToBoolean);
}

int32_t Dictionary::GetDateArray(std::string_view key, std::vector<DateTimeValue>& out) {
  return ConvertAll(*this, key, out, ToDate);
}

int32_t Dictionary::GetNumberArray(std::string_view key, std::vector<double>& out) {
  return ConvertAll(*this, key, out, ToNumber);
}

int32_t Dictionary::GetTextArray(std::string_view key, std::vector<std::string>& out) {
  return ConvertAll(*this, key, out, ToText);
}

int32_t Dictionary::GetDictionaryArray(std::string_view key, std::vector<Dictionary>& out) {
  // FromVariant gives an element holding no store, such as a Number, a fresh empty store, while
  // object elements share their store with this dictionary.
  return ConvertAll(*this, key, out, [](const Variant& e) {
    Dictionary d;
    d.FromVariant(e);
    return d;
  });
}

}  // namespace yz
