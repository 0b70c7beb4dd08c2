#pragma once
// DictStore: the store behind a Dictionary. Members keep their insertion
// order; keys compare exactly, byte for byte. Small stores are searched in
// order; from kIndexFrom members on, an open-addressing index of positions
// (hashed with a per-process seed, so crafted keys cannot pile up on one
// slot) finds a key in constant time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serialization/variant.h"

namespace yz {

class DictStore {
 public:
  std::size_t size() const { return entries_.size(); }
  const std::string& KeyAt(std::size_t i) const { return entries_[i].first; }
  const Variant& ValueAt(std::size_t i) const { return entries_[i].second; }

  // The member's position, or -1.
  std::ptrdiff_t Find(std::string_view key) const;
  // Adds at the end, or replaces the value in its place. An empty key is
  // ignored.
  void Put(std::string key, Variant value);
  // False (and nothing changes) when the key is missing.
  bool Remove(std::string_view key);
  void Clear();
  // Gives a member a new key in its place. False (and nothing changes) when
  // the old key is missing, the new key exists already or is empty.
  bool Rename(std::string_view from, std::string to);
  void Reserve(std::size_t count) { entries_.reserve(count); }

 private:
  static constexpr std::size_t kIndexFrom = 12;

  void Rebuild();
  void IndexAt(std::size_t position);
  std::size_t Slot(std::string_view key) const;

  std::vector<std::pair<std::string, Variant>> entries_;
  // Position + 1 per slot, 0 for a free slot; empty while the store is small.
  std::vector<uint32_t> index_;
};

}  // namespace yz
