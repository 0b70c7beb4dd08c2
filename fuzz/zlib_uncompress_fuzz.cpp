// The one inflation of the program against zlib's own uncompress() into a
// buffer of min(100 x input, cap): the same bytes, or "" where uncompress
// fails. The first byte picks the cap, small ones included, so that the cap
// and the 100-times rule both bind.
#include <zlib.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "check.h"
#include "session/protocol/zlib_inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace yz;
  if (size == 0) return 0;
  const std::size_t caps[] = {0, 1, 100, 4096, 65536, kDescriptionInflateCap, kPacketInflateCap, kFileInflateCap};
  const std::size_t cap = caps[data[0] % std::size(caps)] + (data[0] >= 128 ? data[0] : 0);
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string ours = ZlibUncompress(input, cap);

  const std::size_t room = std::min<std::size_t>(input.size() * 100, cap);
  std::string theirs(std::max<std::size_t>(room, 1), '\0');
  uLongf length = static_cast<uLongf>(room);
  const int status = uncompress(reinterpret_cast<Bytef*>(theirs.data()), &length,
                                reinterpret_cast<const Bytef*>(input.data()), static_cast<uLong>(input.size()));
  theirs.resize(status == Z_OK ? length : 0);
  fuzz::Check(ours == theirs, "the inflation agrees with uncompress()");
  return 0;
}
