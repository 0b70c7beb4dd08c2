#pragma once
// The object read and write of the byte stream (entries 36 and 37 of the
// ByteStream table). ByteStream::ReadObject and ByteStream::WriteObject
// forward here; the AMF0 and AMF3 codecs plug in behind these two functions.

#include "serialization/variant.h"

namespace yz {

class ByteStream;

// Reads one value at the stream's position by its object encoding. Without a
// codec yet: the empty value, the position left where it was.
Variant ReadStreamObject(ByteStream& stream);
// Appends one value encoded by the stream's object encoding. Without a codec
// yet: appends nothing.
void WriteStreamObject(ByteStream& stream, const Variant& value);

}  // namespace yz
