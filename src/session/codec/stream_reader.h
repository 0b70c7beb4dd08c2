#pragma once
// StreamReader: reads values from bytes it does not own, by the rules of
// ByteStream's reads (big-endian unless told otherwise; past the end a byte
// reads as 0 and the position stays at the end). The stream reads through
// one, and the packet codec reads a packet's bytes where they lie instead of
// copying them into a stream first.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace yz {

class StreamReader {
 public:
  explicit StreamReader(std::string_view data, int32_t position = 0, bool littleEndian = false)
      : data_(data), position_(position), littleEndian_(littleEndian) {}

  int32_t GetLength() const { return static_cast<int32_t>(data_.size()); }
  int32_t GetPosition() const { return position_; }
  int32_t BytesAvailable() const { return GetLength() - position_; }

  uint8_t ReadByte() {
    if (static_cast<std::size_t>(position_) >= data_.size()) {
      position_ = GetLength();
      return 0;
    }
    return static_cast<uint8_t>(data_[static_cast<std::size_t>(position_++)]);
  }
  int16_t ReadShort() { return static_cast<int16_t>(static_cast<uint16_t>(ReadRaw<2>())); }
  int32_t ReadUnsignedShort() { return static_cast<int32_t>(ReadRaw<2>()); }
  int32_t ReadInt() { return static_cast<int32_t>(static_cast<uint32_t>(ReadRaw<4>())); }
  float ReadFloat() {
    const uint32_t bits = static_cast<uint32_t>(ReadRaw<4>());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  double ReadDouble() {
    const uint64_t bits = ReadRaw<8>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // At most count bytes, fewer when fewer remain; none for count <= 0.
  std::string_view ReadBytes(int32_t count) {
    if (count <= 0) return {};
    const std::size_t pos = static_cast<std::size_t>(position_);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), data_.size() - pos);
    position_ += static_cast<int32_t>(n);
    return data_.substr(pos, n);
  }

  // N bytes as one unsigned number in the reader's byte order.
  template <int N>
  uint64_t ReadRaw() {
    const std::size_t pos = static_cast<std::size_t>(position_);
    uint64_t value = 0;
    if (pos + N <= data_.size()) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(data_.data()) + pos;
      if (littleEndian_) {
        for (int i = N - 1; i >= 0; --i) value = (value << 8) | p[i];
      } else {
        for (int i = 0; i < N; ++i) value = (value << 8) | p[i];
      }
      position_ += N;
      return value;
    }
    // Past the end a byte reads as 0 without moving: the bytes that are
    // there are the most significant (big-endian) and zeros follow.
    if (littleEndian_) {
      for (int i = 0; i < N; ++i) value |= static_cast<uint64_t>(ReadByte()) << (8 * i);
    } else {
      for (int i = 0; i < N; ++i) value = (value << 8) | ReadByte();
    }
    return value;
  }

 private:
  std::string_view data_;
  int32_t position_;
  bool littleEndian_;
};

}  // namespace yz
