#pragma once
// Dictionary: a handle on a shared, ordered store of keyed Variants, the form
// in which the codecs read and write every object. Copies of a handle, and
// Variants made by ToVariant, share one store; the store lives while anything
// holds it (a store that holds itself is never freed).
//
// A missing key reads as the empty Variant and is not added; an empty key is
// ignored by every setter. Remove of a missing key and RenameKey from a
// missing key, or to a key that exists, change nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "serialization/dictionary/dict_store.h"
#include "serialization/variant.h"

namespace yz {

class Dictionary {
 public:
  using Kind = Variant::Kind;

  Dictionary() = default;
  explicit Dictionary(std::shared_ptr<DictStore> store) : store_(std::move(store)) {}

  // The store: made on first use, so a fresh handle is an empty dictionary.
  void EnsureCreated();
  std::shared_ptr<DictStore> GetComObject();
  // Takes the given store, or a new empty one when there is none. The store
  // held before is left as it is for whoever else holds it.
  void SetComObject(std::shared_ptr<DictStore> object);
  Variant ToVariant();
  void FromVariant(const Variant& value) { SetComObject(value.object()); }

  int32_t Count();
  bool Exists(std::string_view key);
  int32_t Items(std::vector<Variant>& out);
  int32_t Keys(std::vector<std::string>& out);
  void Remove(std::string_view key);
  void RemoveAll();
  void RenameKey(std::string_view oldKey, std::string newKey);

  void SetItem(std::string key, Variant value);
  void SetText(std::string key, std::string value) { SetItem(std::move(key), Variant::Text(std::move(value))); }
  void SetNumber(std::string key, double value) { SetItem(std::move(key), Variant::Number(value)); }
  void SetBytes(std::string key, std::string bytes) { SetItem(std::move(key), Variant::Bytes(std::move(bytes))); }
  void SetBoolean(std::string key, bool value) { SetItem(std::move(key), Variant::Logical(value)); }
  void SetDate(std::string key, DateTimeValue value) { SetItem(std::move(key), Variant::Date(value)); }
  void SetVariant(std::string key, Variant value) { SetItem(std::move(key), std::move(value)); }
  void SetObject(std::string key, std::shared_ptr<DictStore> object) {
    SetItem(std::move(key), Variant::Object(std::move(object)));
  }
  void SetDictionary(std::string key, Dictionary& other) { SetItem(std::move(key), other.ToVariant()); }
  void SetNumberArray(std::string key, const std::vector<double>& values);
  void SetTextArray(std::string key, const std::vector<std::string>& values);
  void SetObjectArray(std::string key, const std::vector<std::shared_ptr<DictStore>>& values);
  void SetBooleanArray(std::string key, const std::vector<bool>& values);
  void SetDateArray(std::string key, const std::vector<DateTimeValue>& values);
  void SetDictionaryArray(std::string key, std::vector<Dictionary>& values);
  void SetVariantArray(std::string key, std::vector<Variant> values);
  void SetNull(std::string key) { SetItem(std::move(key), Variant()); }
  void SetEmptyArray(std::string key, int32_t count);

  Variant GetItem(std::string_view key);
  Kind TypeOf(std::string_view key);
  std::string GetText(std::string_view key);
  double GetNumber(std::string_view key);
  std::string GetBytes(std::string_view key);
  bool GetBoolean(std::string_view key);
  DateTimeValue GetDate(std::string_view key);
  std::shared_ptr<DictStore> GetObject(std::string_view key);
  Variant GetVariant(std::string_view key) { return GetItem(key); }
  // A handle on the store the member holds, shared with it; a new empty
  // store (not stored under the key) when it holds none.
  Dictionary GetDictionary(std::string_view key);
  int32_t GetVariantArray(std::string_view key, std::vector<Variant>& out);
  int32_t GetObjectArray(std::string_view key, std::vector<std::shared_ptr<DictStore>>& out);
  int32_t GetBooleanArray(std::string_view key, std::vector<bool>& out);
  int32_t GetDateArray(std::string_view key, std::vector<DateTimeValue>& out);
  int32_t GetNumberArray(std::string_view key, std::vector<double>& out);
  int32_t GetTextArray(std::string_view key, std::vector<std::string>& out);
  int32_t GetDictionaryArray(std::string_view key, std::vector<Dictionary>& out);

  // JSON text of the whole dictionary (json/json_text.cpp).
  std::string ToJson(int32_t mode = 0, bool modeGiven = false);

  // The store without taking a reference, for readers that only look.
  const DictStore& store();

 private:
  // The member's value, or nullptr.
  const Variant* Find(std::string_view key);

  std::shared_ptr<DictStore> store_;
};

}  // namespace yz
