/*
 * Implements the ByteStream methods that are not inline. Each read runs one StreamReader over the
 * stored bytes from the current position and keeps the position where the reader stopped. Each
 * write appends at the end and moves the position by the bytes added. The one exception is
 * WriteInt with overwrite, which patches bytes in place. Text arriving from the wire is cut at its
 * first zero byte and checked as UTF-8, and each byte that starts no valid sequence becomes "?".
 */
#include "session/codec/byte_stream.h"

#include <algorithm>
#include <cmath>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/json.h"
#include "serialization/object_stream.h"

namespace yz {
namespace {

enum class Charset { Gbk, Utf8, Other };

// When no charset is given, the text is GBK whatever the charset argument holds. Names are
// compared without regard to ASCII case, so "utf-8" selects UTF-8.
Charset PickCharset(std::string_view charset, bool given) {
  if (!given || EqualsIgnoreAsciiCase(charset, "GBK")) return Charset::Gbk;
  if (EqualsIgnoreAsciiCase(charset, "UTF-8")) return Charset::Utf8;
  return Charset::Other;
}

}  // namespace

void InitByteStream(ByteStream& stream) { stream = ByteStream(); }

void ByteStream::Release() {
  // Swapping with an empty string gives the buffer's capacity back, which clear() would keep.
  std::string().swap(data_);
  position_ = 0;
}

int32_t ByteStream::SetData(std::string_view bytes, int32_t position, bool keepPosition) {
  data_.assign(bytes.data(), bytes.size());
  position_ = 0;
  // For example, ten bytes with position 15 and keepPosition set give position 10; without
  // keepPosition the position is 0.
  if (keepPosition) position_ = std::clamp(position, 0, GetLength());
  return position_;
}

int32_t ByteStream::SetPosition(int32_t position) {
  position_ = std::clamp(position, 0, GetLength());
  return position_;
}

void ByteStream::WriteInt(int32_t value, int32_t offset, bool overwrite) {
  // The sum is taken in 64 bits so that an offset near the int32 limit cannot wrap. Without
  // overwrite, or when the range leaves the data, the value is appended as usual.
  if (overwrite && offset >= 0 && static_cast<int64_t>(offset) + 4 <= GetLength()) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
      // For 0x01020304, big-endian gives the bytes 01 02 03 04 and little-endian gives 04 03 02
      // 01.
      const int shift = littleEndian_ ? 8 * i : 8 * (3 - i);
      data_[static_cast<std::size_t>(offset) + static_cast<std::size_t>(i)] = static_cast<char>((v >> shift) & 0xFFu);
    }
    return;
  }
  WriteRaw<4>(static_cast<uint32_t>(value));
}

float ByteStream::ReadFloat() {
  return Read([](StreamReader& reader) { return reader.ReadFloat(); });
}

void ByteStream::WriteFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteRaw<4>(bits);
}

double ByteStream::ReadDouble() {
  return Read([](StreamReader& reader) { return reader.ReadDouble(); });
}

void ByteStream::WriteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteRaw<8>(bits);
}

DateTimeValue ByteStream::ReadDate() { return UnixMillisecondsToDateTime(TruncateToInt64(ReadDouble())); }

void ByteStream::WriteDate(DateTimeValue value) { WriteDouble(DateToMilliseconds(value)); }

std::string ByteStream::ReadMultiByte(int32_t length, std::string_view charset, bool charsetGiven) {
  if (length <= 0) return {};
  switch (PickCharset(charset, charsetGiven)) {
    case Charset::Gbk: {
      std::string bytes = ReadBytes(length);
      // All length bytes are consumed even when the text ends earlier at a zero byte.
      if (const std::size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
      return Gb18030ToUtf8(bytes);
    }
    case Charset::Utf8:
      return ReadUTFBytes(length);
    case Charset::Other:
      break;
  }
  // Any other charset gives "" and leaves the position unchanged.
  return {};
}

void ByteStream::WriteMultiByte(std::string_view text, std::string_view charset, bool charsetGiven) {
  switch (PickCharset(charset, charsetGiven)) {
    case Charset::Gbk:
      WriteBytes(Utf8ToGb18030(text));
      break;
    case Charset::Utf8:
      WriteUTFBytes(text);
      break;
    case Charset::Other:
      break;
  }
}

void ByteStream::WriteUTF(std::string_view text) {
  const std::string bytes = TextToUtf8(text);
  WriteUnsignedShort(static_cast<int32_t>(bytes.size() & 0xFFFFu));
  WriteBytes(bytes);
}

std::string ByteStream::ReadUTFBytes(int32_t length) {
  return Utf8ToText(Read([length](StreamReader& reader) { return reader.ReadBytes(length); }));
}

std::string ByteStream::ReadBytes(int32_t count) {
  return std::string(Read([count](StreamReader& reader) { return reader.ReadBytes(count); }));
}

Variant ByteStream::ReadObject() {
  // Decoding starts at the stream's position in its byte order and object encoding. The position
  // then moves to wherever the value ended.
  ObjectRead read = ReadObjectAt(data_, static_cast<std::size_t>(position_), littleEndian_ == 1, objectEncoding_);
  position_ = static_cast<int32_t>(read.position);
  return std::move(read.value);
}

void ByteStream::WriteObject(const Variant& value) {
  WriteBytes(WriteObjectBytes(value, littleEndian_ == 1, objectEncoding_));
}

std::string ByteStream::ReadOrdered(int32_t count) {
  if (count <= 0) return {};
  // Past the end every read gives 0, so a huge count would only add zeros:
  // it is bounded by the bytes present (plus one 8-byte value) so that no
  // caller can make the stream allocate what the data does not hold.
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(BytesAvailable()) + 8));
  std::string out(static_cast<std::size_t>(n), '\0');
  for (int32_t i = 0; i < n; ++i) {
    const char byte = static_cast<char>(ReadByte());
    // In a big-endian stream the first byte read fills the last slot. So the bytes 01 02 read as
    // "\x02\x01", least significant first.
    out[static_cast<std::size_t>(littleEndian_ ? i : n - 1 - i)] = byte;
  }
  // After a cut-short read the stream ends up at its end, as the full read would have left it.
  if (n < count) position_ = GetLength();
  return out;
}

void ByteStream::WriteOrdered(std::string_view bytes, int32_t count) {
  if (count <= 0 || bytes.size() < static_cast<std::size_t>(count)) return;
  for (int32_t i = 0; i < count; ++i) {
    // This mirrors ReadOrdered: in a big-endian stream the last of the count bytes goes out first.
    const std::size_t at = static_cast<std::size_t>(littleEndian_ ? i : count - 1 - i);
    data_.push_back(bytes[at]);
  }
  position_ += count;
}

std::string ByteStream::Utf8ToText(std::string_view bytes) {
  if (const std::size_t zero = bytes.find('\0'); zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  // Fast path: plain ASCII or valid UTF-8 is taken as it is.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  // This scan stops at the first byte that starts no valid sequence, which is where the copy with
  // replacements begins.
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = Utf8SequenceLength(bytes.substr(i));
    if (len == 0) break;
    i += len;
  }
  // Fully valid input is returned after this one copy.
  if (i == n) return std::string(bytes);
  std::string out(bytes.substr(0, i));
  while (i < n) {
    const std::size_t len = Utf8SequenceLength(bytes.substr(i));
    // Each bad byte gives one "?", and the scan tries again at the next byte. For example,
    // "a\xFFb" becomes "a?b".
    if (len == 0) {
      out += '?';
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

// The difference from kUnixEpochDateTime is counted in days, at 86,400,000 milliseconds a day.
// Dates before the epoch give negative counts.
double DateToMilliseconds(DateTimeValue value) {
  // Whole milliseconds from 1970-01-01 00:00: the fraction of a second is
  // kept, and rounding to the millisecond takes away the floating-point
  // noise of the time of day.
  return std::round((value - kUnixEpochDateTime) * 86400000.0);
}

std::string TextToUtf8Bytes(std::string_view text) { return ByteStream::TextToUtf8(text); }

std::string Utf8BytesToLocalText(std::string_view bytes) { return ByteStream::Utf8ToText(bytes); }

}  // namespace yz
