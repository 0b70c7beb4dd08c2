/*
 * Implements the byte reader and writer declared alongside. The reader builds integers from up to
 * eight bytes in its chosen order, reads doubles from their 8-byte bit pattern, and reads dates as
 * milliseconds since 1970. Pay and Enter share one sticky stopped_ flag, so once a read fails an
 * allowance or depth check, every later check also fails. The writer lays out bytes in the same
 * orders. OpenContainers keeps a stack of the stores being written and refuses a store that is
 * already on it.
 */
#include "serialization/byte_io.h"

#include <algorithm>
#include <cstring>

#include "serialization/date_time.h"
#include "serialization/utf8.h"

namespace yz {

// The clamp keeps data.size() - position_ from underflowing here and in ReadBytes; with 100 bytes
// left, the allowance is 65536 + 6400 = 71936.
ByteReader::ByteReader(std::string_view data, std::size_t position, bool littleEndian)
    : data_(data),
      position_(std::min(position, data.size())),
      littleEndian_(littleEndian),
      allowance_(64 * 1024 + 64 * (data.size() - position_)) {}

uint64_t ByteReader::ReadUnsigned(int count) {
  // Bytes past the end read as 0, so the bytes that are there stay the most
  // significant ones (big-endian).
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) {
    const uint64_t byte = ReadByte();
    // Bytes 0x12, 0x34 give 0x1234 big-endian and 0x3412 little-endian.
    value = littleEndian_ ? value | (byte << (8 * i)) : (value << 8) | byte;
  }
  return value;
}

double ByteReader::ReadDouble() {
  const uint64_t bits = ReadUnsigned(8);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

DateTimeValue ByteReader::ReadDate() { return DateFromUnixMilliseconds(ReadDouble()); }

std::string_view ByteReader::ReadBytes(std::size_t count) {
  // The constructor keeps position_ <= size, so this difference never wraps.
  const std::size_t n = std::min(count, data_.size() - position_);
  const std::string_view piece = data_.substr(position_, n);
  position_ += n;
  return piece;
}

std::string ByteReader::ReadUtfBytes(int64_t count) {
  if (count <= 0) return {};
  return WireBytesToText(ReadBytes(static_cast<std::size_t>(count)));
}

bool ByteReader::Pay(std::size_t cost) {
  // Comparing against allowance_ - spent_ avoids overflowing spent_ + cost, and spent_ never
  // passes allowance_, so the subtraction cannot wrap.
  if (stopped_ || cost > allowance_ - spent_) {
    stopped_ = true;
    return false;
  }
  spent_ += cost;
  return true;
}

bool ByteReader::PayTableCopy(std::size_t cost) {
  if (!Pay(cost)) return false;
  // tableCopies_ grows only after a successful Pay, so it stays <= spent_ and made() cannot wrap.
  tableCopies_ += cost;
  return true;
}

bool ByteReader::Enter() {
  if (stopped_ || depth_ >= kMaxDepth) {
    stopped_ = true;
    return false;
  }
  ++depth_;
  return true;
}

void ByteWriter::WriteUnsigned(uint64_t value, int count) {
  char bytes[8];
  for (int i = 0; i < count; ++i) {
    // count must stay at most 8, the size of bytes; for count 2 big-endian, the shifts are 8 and
    // then 0.
    const int shift = littleEndian_ ? 8 * i : 8 * (count - 1 - i);
    bytes[i] = static_cast<char>((value >> shift) & 0xFFu);
  }
  out_.append(bytes, static_cast<std::size_t>(count));
}

void ByteWriter::WriteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteUnsigned(bits, 8);
}

void ByteWriter::WriteDate(DateTimeValue value) { WriteDouble(DateToUnixMilliseconds(value)); }

bool OpenContainers::Enter(const DictStore* store) {
  if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) return false;
  // nullptr (arrays) skips the search and counts only toward depth, while a store already open is
  // refused, so a store that contains itself is not written endlessly.
  if (store && std::find(open_.begin(), open_.end(), store) != open_.end()) return false;
  open_.push_back(store);
  return true;
}

}  // namespace yz
