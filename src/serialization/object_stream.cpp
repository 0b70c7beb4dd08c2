#include "serialization/object_stream.h"

#include "session/codec/byte_stream.h"

namespace yz {

// No codec is attached yet: nothing in the program reads or writes objects
// on a stream, and these well-defined no-ops keep the table complete until
// the AMF codecs arrive.
Variant ReadStreamObject(ByteStream& /*stream*/) { return Variant(); }

void WriteStreamObject(ByteStream& /*stream*/, const Variant& /*value*/) {}

}  // namespace yz
