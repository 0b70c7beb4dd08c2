/*
 * Keeps key/value pairs in insertion order in entries_. Small stores are searched linearly; from
 * kIndexFrom entries on, index_ holds an open-addressing table of 1-based positions, where 0 marks
 * a free slot. Keys are hashed with a seed drawn once per process, so slot layout varies between
 * runs. Put indexes new entries one at a time, while Remove and Rename rebuild the whole index.
 */
#include "serialization/dictionary/dict_store.h"

#include <cstring>
#include <random>

namespace yz {
namespace {

uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

uint64_t HashSeed() {
  // A function-local static is initialised once, even when several threads get here at the same
  // time.
  static const uint64_t seed = [] {
    std::random_device device;
    return Mix((static_cast<uint64_t>(device()) << 32) ^ device());
  }();
  return seed;
}

uint64_t HashKey(std::string_view key) {
  // Mixing in the length makes "a" and "a\0" differ, even though their zero-padded tails are
  // equal.
  uint64_t h = HashSeed() ^ key.size();
  std::size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, key.data() + i, 8);
    h = Mix(h ^ word);
  }
  uint64_t tail = 0;
  if (i < key.size()) std::memcpy(&tail, key.data() + i, key.size() - i);
  return Mix(h ^ tail);
}

}  // namespace

std::size_t DictStore::Slot(std::string_view key) const {
  // Linear probing; the table is at most half full, so a free slot exists.
  const std::size_t mask = index_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(HashKey(key)) & mask;
  while (index_[slot] != 0 && entries_[index_[slot] - 1].first != key) slot = (slot + 1) & mask;
  return slot;
}

std::ptrdiff_t DictStore::Find(std::string_view key) const {
  if (index_.empty()) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == key) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }
  const uint32_t at = index_[Slot(key)];
  return at == 0 ? -1 : static_cast<std::ptrdiff_t>(at - 1);
}

void DictStore::IndexAt(std::size_t position) {
  index_[Slot(entries_[position].first)] = static_cast<uint32_t>(position + 1);
}

void DictStore::Rebuild() {
  index_.clear();
  if (entries_.size() < kIndexFrom) return;
  // The capacity is a power of two, so the mask works, and at least twice the entry count: 40
  // entries give 32 → 64 → 128.
  std::size_t capacity = 32;
  while (capacity < entries_.size() * 2) capacity *= 2;
  index_.assign(capacity, 0);
  for (std::size_t i = 0; i < entries_.size(); ++i) IndexAt(i);
}

void DictStore::Put(std::string key, Variant value) {
  // Empty keys are ignored without notice.
  if (key.empty()) return;
  if (const std::ptrdiff_t at = Find(key); at >= 0) {
    entries_[static_cast<std::size_t>(at)].second = std::move(value);
    return;
  }
  entries_.emplace_back(std::move(key), std::move(value));
  // Rebuilds when reaching kIndexFrom or when the table would be more than half full.
  if (index_.empty() ? entries_.size() >= kIndexFrom : entries_.size() * 2 > index_.size()) {
    Rebuild();
  } else if (!index_.empty()) {
    IndexAt(entries_.size() - 1);
  }
}

bool DictStore::Remove(std::string_view key) {
  const std::ptrdiff_t at = Find(key);
  if (at < 0) return false;
  // Erasing shifts later positions, so every stored index goes stale and is rebuilt.
  entries_.erase(entries_.begin() + at);
  Rebuild();
  return true;
}

void DictStore::Clear() {
  entries_.clear();
  index_.clear();
}

bool DictStore::Rename(std::string_view from, std::string to) {
  const std::ptrdiff_t at = Find(from);
  // Renaming a key to itself fails too, since Find(to) then finds the entry.
  if (at < 0 || to.empty() || Find(to) >= 0) return false;
  entries_[static_cast<std::size_t>(at)].first = std::move(to);
  Rebuild();
  return true;
}

}  // namespace yz
