#pragma once
// The one inflation of the program: every compressed input (the protocol
// description, built in, cached or downloaded; incoming packets that are one
// zlib stream; the game database file) goes through ZlibUncompress.

#include <cstddef>
#include <string>
#include <string_view>

namespace yz {

// What one inflation may give at most. Packets from the game server inflate
// to 64 MiB and a protocol description (built in, cached or downloaded) to
// 16 MiB, some forty times the real one; the game database file keeps the
// larger 1 GiB.
inline constexpr std::size_t kPacketInflateCap = std::size_t{64} << 20;       // 64 MiB
inline constexpr std::size_t kDescriptionInflateCap = std::size_t{16} << 20;  // 16 MiB
inline constexpr std::size_t kFileInflateCap = std::size_t{1} << 30;          // 0x40000000

// Inflates one zlib stream (RFC 1950). As with `uncompress` into a buffer
// of 100 times the input's length, the result may be at most
// min(100 × input length, cap) bytes; a longer result, corrupt or incomplete
// data and empty input all give "". Bytes after the end of the stream are
// ignored, as `uncompress` ignores them. The output grows as the stream
// inflates, so a stream that lies about its size never costs more memory than
// it really inflates to (at most the limit).
std::string ZlibUncompress(std::string_view input, std::size_t cap = kFileInflateCap);

}  // namespace yz
