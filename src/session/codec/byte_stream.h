#pragma once
// ByteStream: the in-memory byte buffer through which every game packet is
// built and read. Reads consume from `position`; writes always append at the
// end. Multi-byte values are big-endian unless SetLittleEndian(1) was called
// (nothing in the program does). Nothing here fails: reads past the end give
// zero bytes and empty texts, so a short packet decodes to zeros.
//
// The operations form one table (Release, CopyFrom, SetData, …,
// SetObjectEncoding); the C++ class dispatches them statically, and the copy
// operations of the class are the ordinary C++ ones. Texts are UTF-8 inside
// the program, and the wire carries UTF-8 as well.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "serialization/variant.h"
#include "session/codec/stream_reader.h"
#include "session/text_helpers.h"

namespace yz {

class ByteStream {
 public:
  ByteStream() = default;
  explicit ByteStream(std::string_view bytes) : data_(bytes) {}

  // 0: frees the bytes at the end of the stream's life (the stream is then
  // empty, with position 0).
  void Release();
  // 1: an independent copy of another stream.
  static ByteStream CopyFrom(const ByteStream& other) { return other; }
  // 2: replaces the bytes; the position is the given one clamped to
  // 0..length when keepPosition is set, else 0. Gives the new position.
  int32_t SetData(std::string_view bytes, int32_t position = 0, bool keepPosition = false);
  // 3: a copy of all the bytes, whatever the position.
  std::string GetData() const { return data_; }
  // 4: 1 selects little-endian, anything else big-endian.
  void SetLittleEndian(int32_t flag) { littleEndian_ = flag == 1 ? 1 : 0; }
  // 5: clamps to 0..length; gives the new position.
  int32_t SetPosition(int32_t position);
  // 6
  int32_t GetPosition() const { return position_; }
  // 7: 0 at the end, without moving.
  uint8_t ReadByte() {
    return Read([](StreamReader& reader) { return reader.ReadByte(); });
  }
  // 8: appends the low 8 bits.
  void WriteByte(int32_t value) {
    data_.push_back(static_cast<char>(static_cast<uint32_t>(value) & 0xFFu));
    ++position_;
  }
  int16_t ReadShort() { return static_cast<int16_t>(static_cast<uint16_t>(ReadRaw<2>())); }  // 9
  void WriteShort(int32_t value) { WriteRaw<2>(static_cast<uint32_t>(value)); }              // 10
  int32_t ReadUnsignedShort() { return static_cast<int32_t>(ReadRaw<2>()); }                 // 11
  void WriteUnsignedShort(int32_t value) { WriteRaw<2>(static_cast<uint32_t>(value)); }      // 12
  int32_t ReadInt() { return static_cast<int32_t>(static_cast<uint32_t>(ReadRaw<4>())); }    // 13
  // 14: appends 4 bytes; with overwrite and offset + 4 <= length the bytes at
  // offset are replaced instead, position and length unchanged.
  void WriteInt(int32_t value, int32_t offset = 0, bool overwrite = false);
  int64_t ReadUnsignedInt() { return static_cast<int64_t>(ReadRaw<4>()); }             // 15
  void WriteUnsignedInt(int64_t value) { WriteRaw<4>(static_cast<uint64_t>(value)); }  // 16
  float ReadFloat();                                                                   // 17
  void WriteFloat(float value);                                                        // 18
  double ReadDouble();                                                                 // 19
  void WriteDouble(double value);                                                      // 20
  // 21: a double of milliseconds since 1970 to a date-time value.
  DateTimeValue ReadDate();
  // 22
  void WriteDate(DateTimeValue value);
  // 23: charset "GBK" (any case) or none: the bytes are GBK text, ending at
  // the first zero byte; "UTF-8": ReadUTFBytes; any other: "" and nothing
  // consumed.
  std::string ReadMultiByte(int32_t length, std::string_view charset = {}, bool charsetGiven = false);
  // 24: GBK (or none): the text's GBK bytes; "UTF-8": its UTF-8 bytes; any
  // other charset writes nothing. No count either way.
  void WriteMultiByte(std::string_view text, std::string_view charset = {}, bool charsetGiven = false);
  // 25: unsigned 16-bit byte count, then the UTF-8 bytes.
  std::string ReadUTF() { return ReadUTFBytes(ReadUnsignedShort()); }
  // 26: the count keeps only its low 16 bits; callers stay below 65,536.
  void WriteUTF(std::string_view text);
  // 27: n <= 0 gives "" and consumes nothing; the text ends at a zero byte.
  std::string ReadUTFBytes(int32_t length);
  // 28
  void WriteUTFBytes(std::string_view text) { WriteBytes(TextToUtf8(text)); }
  bool ReadBoolean() { return ReadByte() != 0; }             // 29
  void WriteBoolean(bool flag) { WriteByte(flag ? 1 : 0); }  // 30
  // 31: at most count bytes, fewer when fewer remain; n <= 0 gives none.
  std::string ReadBytes(int32_t count);
  // 32: appends; gives the new length.
  int32_t WriteBytes(std::string_view bytes) {
    data_.append(bytes);
    position_ += static_cast<int32_t>(bytes.size());
    return GetLength();
  }
  int32_t GetLength() const { return static_cast<int32_t>(data_.size()); }       // 33
  int64_t ReadInt64() { return static_cast<int64_t>(ReadRaw<8>()); }             // 34
  void WriteInt64(int64_t value) { WriteRaw<8>(static_cast<uint64_t>(value)); }  // 35
  // 36, 37: one AMF0 or AMF3 value, by objectEncoding (serialization/).
  Variant ReadObject();
  void WriteObject(const Variant& value);
  int32_t BytesAvailable() const { return GetLength() - position_; }  // 38
  // 39: count single-byte reads, handed back least significant first.
  std::string ReadOrdered(int32_t count);
  // 40: nothing when bytes holds fewer than count; else the first count bytes
  // (least significant first) appended in the stream's byte order.
  void WriteOrdered(std::string_view bytes, int32_t count);
  // 41: 0 stays 0, anything else becomes 3. Gives the stored value.
  int32_t SetObjectEncoding(int32_t value) {
    objectEncoding_ = value == 0 ? 0 : 3;
    return objectEncoding_;
  }

  int32_t littleEndian() const { return littleEndian_; }
  int32_t objectEncoding() const { return objectEncoding_; }
  // The bytes without a copy, for the codec.
  std::string_view View() const { return data_; }
  // A reader of the same bytes from the stream's position, in its byte order.
  StreamReader Reader() const { return StreamReader(data_, position_, littleEndian_ == 1); }

  // Text helpers that go with the class. Inside this program text is UTF-8
  // already, so the conversions to and from the wire keep it as it is; bytes
  // that are not valid UTF-8 become "?" on the way in, as characters that the
  // code page lacks become its default character.
  static std::string TextToUtf8(std::string_view text) { return std::string(text); }
  static std::string Utf8ToText(std::string_view bytes);

 private:
  // Runs one read of a reader at the stream's position and keeps where it
  // ended.
  template <typename Op>
  std::invoke_result_t<Op, StreamReader&> Read(Op read) {
    StreamReader reader(data_, position_, littleEndian_ == 1);
    const auto value = read(reader);
    position_ = reader.GetPosition();
    return value;
  }
  template <int N>
  uint64_t ReadRaw() {
    return Read([](StreamReader& reader) { return reader.ReadRaw<N>(); });
  }
  template <int N>
  void WriteRaw(uint64_t value) {
    char bytes[N];
    for (int i = 0; i < N; ++i) {
      const int shift = littleEndian_ ? 8 * i : 8 * (N - 1 - i);
      bytes[i] = static_cast<char>((value >> shift) & 0xFFu);
    }
    data_.append(bytes, N);
    position_ += N;
  }

  std::string data_;
  int32_t position_ = 0;
  int32_t littleEndian_ = 0;
  int32_t objectEncoding_ = 3;
};

// Gives a stream the initial values: no bytes, position 0, big-endian, AMF3.
void InitByteStream(ByteStream& stream);
// Milliseconds since 1970-01-01 00:00, to the nearest millisecond, the
// fraction of a second included (1.5 s gives 1,500); no time-zone
// conversion.
double DateToMilliseconds(DateTimeValue value);
// The program's texts are UTF-8: these are the identity on valid text, and
// Utf8BytesToLocalText cuts at the first zero byte and turns bytes that are
// not UTF-8 into "?".
std::string TextToUtf8Bytes(std::string_view text);
std::string Utf8BytesToLocalText(std::string_view bytes);

}  // namespace yz
