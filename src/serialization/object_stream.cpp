/*
 * Turns bytes into one AMF value and back: the object encoding picks an AMF0 or AMF3 codec made
 * fresh for each call, which reads through a ByteReader or writes through a ByteWriter in the
 * given byte order.
 */
#include "serialization/object_stream.h"

#include "serialization/amf0/amf0_codec.h"
#include "serialization/amf3/amf3_codec.h"
#include "serialization/byte_io.h"

namespace yz {

ObjectRead ReadObjectAt(std::string_view data, std::size_t position, bool littleEndian, int32_t objectEncoding) {
  ByteReader in(data, position, littleEndian);
  ObjectRead read;
  if (objectEncoding != 0) {
    Amf3Codec amf3;
    read.value = amf3.ReadValue(in);
  } else {
    Amf0Codec amf0;
    read.value = amf0.ReadValue(in);
  }
  read.position = in.position();
  // The position is reported even when stopped, so the caller sees where reading ended.
  read.complete = !in.stopped();
  return read;
}

std::string WriteObjectBytes(const Variant& value, bool littleEndian, int32_t objectEncoding) {
  ByteWriter out(littleEndian);
  if (objectEncoding != 0) {
    Amf3Codec amf3;
    amf3.WriteValue(out, value);
  } else {
    Amf0Codec amf0;
    amf0.WriteValue(out, value);
  }
  if (out.Exceeded()) return {};
  return out.Take();
}

}  // namespace yz
