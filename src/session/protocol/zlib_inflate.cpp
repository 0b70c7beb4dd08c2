#include "session/protocol/zlib_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace yz {

std::string ZlibUncompress(std::string_view input, std::size_t cap) {
  if (input.empty()) return {};
  // At most 100 times the input, and never above 0x40000000.
  std::size_t limit = std::min(cap, kFileInflateCap);
  if (input.size() <= limit / 100) limit = std::min(limit, input.size() * 100);

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {};
  std::string out;
  // Start small and double: a packet of a few hundred bytes needs no more
  // than a page, and a bomb is stopped at the limit before it is allocated.
  out.resize(std::min<std::size_t>(limit, std::max<std::size_t>(4096, input.size() * 4)));
  std::size_t produced = 0;
  const unsigned char* next = reinterpret_cast<const unsigned char*>(input.data());
  std::size_t inLeft = input.size();
  int rc = Z_OK;
  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= limit) {
        // The buffer is full. The stream may still end here without further
        // output: feed it a one-byte window to see whether it wants more.
        unsigned char probe = 0;
        zs.next_out = &probe;
        zs.avail_out = 1;
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(inLeft, UINT_MAX));
        zs.next_in = const_cast<unsigned char*>(next);
        zs.avail_in = chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        const bool ended = rc == Z_STREAM_END && zs.avail_out == 1;
        inflateEnd(&zs);
        if (!ended) return {};
        out.resize(produced);
        return out;
      }
      out.resize(std::min(limit, out.size() * 2));
    }
    const uInt inChunk = static_cast<uInt>(std::min<std::size_t>(inLeft, UINT_MAX));
    const uInt outChunk = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, UINT_MAX));
    zs.next_in = const_cast<unsigned char*>(next);
    zs.avail_in = inChunk;
    zs.next_out = reinterpret_cast<unsigned char*>(out.data() + produced);
    zs.avail_out = outChunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    const std::size_t consumed = inChunk - zs.avail_in;
    next += consumed;
    inLeft -= consumed;
    produced += outChunk - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR) {
      // No progress possible: either the input ran out (incomplete stream)
      // or the output is full, which the top of the loop handles.
      if (zs.avail_out != 0) {
        inflateEnd(&zs);
        return {};
      }
      continue;
    }
    if (rc != Z_OK) {
      inflateEnd(&zs);
      return {};
    }
    if (inLeft == 0 && zs.avail_out != 0) {
      // Everything was fed and inflate still wants input: incomplete.
      inflateEnd(&zs);
      return {};
    }
  }
  inflateEnd(&zs);
  out.resize(produced);
  return out;
}

}  // namespace yz
