#pragma once
// The serialization library's own byte reader and writer: big-endian unless
// told otherwise, reads past the end give zeros, writes append.
//
// One ByteReader serves one whole read (every codec it passes through) and
// carries that read's limits: containers nest at most kMaxDepth deep, and
// everything the read makes is paid from an allowance of 64 KiB + 64 × the
// bytes present. A read that runs past either limit stops: the value being
// made reads as empty, and so does every value after it.
//
// A ByteWriter likewise has an output budget (kOutputBudget unless told): a
// value shared from many places is written whole at each of them, so a small
// read can stand for a huge write. Past the budget the writers stop, and the
// whole write is refused (see Exceeded).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "serialization/variant.h"

namespace yz {

inline constexpr int kMaxDepth = 256;

// What a read pays for what it makes, in bytes of memory.
inline constexpr std::size_t kValueCost = sizeof(Variant);
inline constexpr std::size_t kMemberCost = sizeof(std::string) + sizeof(Variant);
inline constexpr std::size_t kStoreCost = 96;

// The most a write, or a value's JSON text, may produce: as much as one
// packet may carry.
inline constexpr std::size_t kOutputBudget = std::size_t{16} << 20;

class ByteReader {
 public:
  ByteReader(std::string_view data, std::size_t position, bool littleEndian);

  std::size_t position() const { return position_; }
  // Whether bytes remain to be read (never once the read has stopped).
  bool More() const { return !stopped_ && position_ < data_.size(); }
  bool stopped() const { return stopped_; }

  uint8_t ReadByte() { return position_ < data_.size() ? static_cast<uint8_t>(data_[position_++]) : 0; }
  int16_t ReadShort() { return static_cast<int16_t>(ReadUnsigned(2)); }
  uint16_t ReadUnsignedShort() { return static_cast<uint16_t>(ReadUnsigned(2)); }
  int32_t ReadInt() { return static_cast<int32_t>(static_cast<uint32_t>(ReadUnsigned(4))); }
  double ReadDouble();
  DateTimeValue ReadDate();
  // Up to count bytes (fewer at the end).
  std::string_view ReadBytes(std::size_t count);
  // Up to count bytes as text (see WireBytesToText); count <= 0 gives "".
  std::string ReadUtfBytes(int64_t count);
  // A 16-bit byte count, then the text.
  std::string ReadUtf() { return ReadUtfBytes(ReadUnsignedShort()); }

  // Pays for something the read makes; false (and the read stops) when the
  // allowance does not cover it.
  bool Pay(std::size_t cost);
  // The allowance used so far.
  std::size_t spent() const { return spent_; }
  // Pays for the copy of a finished value that a reference table keeps.
  bool PayTableCopy(std::size_t cost);
  // What the read has made so far, without the copies the tables keep: the
  // difference of two readings is what copying the values made in between
  // costs.
  std::size_t made() const { return spent_ - tableCopies_; }
  // Enters a container; false (and the read stops) past kMaxDepth.
  bool Enter();
  void Leave() { --depth_; }
  // Reads a container one level deeper, or gives empty past kMaxDepth.
  template <typename Read>
  Variant Nested(Read read) {
    if (!Enter()) return Variant();
    Variant value = read();
    Leave();
    return value;
  }
  void Stop() { stopped_ = true; }

 private:
  uint64_t ReadUnsigned(int count);

  std::string_view data_;
  std::size_t position_;
  bool littleEndian_;
  bool stopped_ = false;
  int depth_ = 0;
  std::size_t allowance_;
  std::size_t spent_ = 0;
  std::size_t tableCopies_ = 0;
};

// The containers a writer is inside: a store already open, or a container
// past kMaxDepth, is written as null instead. Arrays enter with nullptr.
class OpenContainers {
 public:
  bool Enter(const DictStore* store);
  void Leave() { open_.pop_back(); }

 private:
  std::vector<const DictStore*> open_;
};

class ByteWriter {
 public:
  explicit ByteWriter(bool littleEndian, std::size_t budget = kOutputBudget)
      : littleEndian_(littleEndian), budget_(budget) {}

  std::string& bytes() { return out_; }
  // Whether the output ran past the budget: the writers then write nothing
  // more, and what was written must not be used.
  bool Exceeded() const { return out_.size() > budget_; }
  std::string Take() { return std::move(out_); }

  void WriteByte(uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void WriteShort(int32_t value) { WriteUnsigned(static_cast<uint32_t>(value) & 0xFFFFu, 2); }
  void WriteUnsignedShort(uint32_t value) { WriteUnsigned(value & 0xFFFFu, 2); }
  void WriteInt(int32_t value) { WriteUnsigned(static_cast<uint32_t>(value), 4); }
  void WriteDouble(double value);
  void WriteDate(DateTimeValue value);
  void WriteBytes(std::string_view bytes) { out_.append(bytes); }
  // A 16-bit byte count, then the UTF-8 bytes (callers keep texts below
  // 65,536 bytes).
  void WriteUtf(std::string_view text) {
    WriteUnsignedShort(static_cast<uint32_t>(text.size()));
    out_.append(text);
  }

  // See OpenContainers.
  bool Enter(const DictStore* store) { return open_.Enter(store); }
  void Leave() { open_.Leave(); }

 private:
  void WriteUnsigned(uint64_t value, int count);

  std::string out_;
  bool littleEndian_;
  std::size_t budget_;
  OpenContainers open_;
};

}  // namespace yz
