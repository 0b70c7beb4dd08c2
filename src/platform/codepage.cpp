/*
 * Detects whether bytes are UTF-8 and converts between UTF-8 and GB18030. ToUtf8 drops a
 * byte-order mark and keeps input that IsValidUtf8 accepts. IsValidUtf8 skips ASCII eight bytes at
 * a time and checks every other sequence with Utf8SequenceLength. Anything else goes through
 * Convert, an iconv loop that writes 4 KiB at a time and puts a replacement in place of each bad
 * byte. Utf8ToGb18030 treats any replacement as failure.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace yz {
namespace {

// One conversion with iconv; on an invalid sequence emits the replacement
// text and skips one byte.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement, bool* failed) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (failed) *failed = true;
    return {};
  }
  std::string out;
  out.reserve(in.size() * 3 / 2 + 16);
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    // iconv advances inPtr and outPtr itself, so whatever it wrote before stopping is appended
    // even when it returns an error.
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<std::size_t>(-1)) {
      // E2BIG only means the 4 KiB buffer filled; the loop empties it and goes on from where input
      // stopped.
      if (errno == E2BIG) continue;
      if (failed) *failed = true;
      // EILSEQ or EINVAL (truncated tail): replace one byte and go on.
      out.append(replacement);
      // Skipping exactly one byte lets decoding resync on the next byte instead of dropping the
      // rest of the input.
      ++inPtr;
      --inLeft;
    }
  }
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  // A call with null input flushes any output the converter still holds before it is closed.
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, sizeof buffer - outLeft);
  iconv_close(cd);
  return out;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view bytes) {
  const unsigned char c = static_cast<unsigned char>(bytes[0]);
  if (c < 0x80) return 1;
  std::size_t extra;
  uint32_t cp;
  uint32_t min;
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1Fu, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0Fu, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short is rejected: E4 B8 needs two more bytes (extra 2) but only one follows
  // it.
  if (extra >= bytes.size()) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const unsigned char cc = static_cast<unsigned char>(bytes[k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3Fu);
  }
  // Rejects overlong forms, values past U+10FFFF and surrogates; C0 80 decodes to 0, below min
  // 0x80, so returns 0.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return extra + 1;
}

bool IsValidUtf8(std::string_view bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs of ASCII, most of any file the program reads, eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t word;
      // memcpy reads the eight bytes without assuming alignment.
      std::memcpy(&word, p + i, 8);
      // A set high bit in any byte means a non-ASCII byte is in this word, so checking falls back
      // to one sequence at a time.
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    const std::size_t len = Utf8SequenceLength(bytes.substr(i));
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string Gb18030ToUtf8(std::string_view bytes) {
  return Convert("UTF-8", "GB18030", bytes, "\xEF\xBF\xBD", nullptr);
}

std::string Utf8ToGb18030(std::string_view text) {
  bool failed = false;
  std::string out = Convert("GB18030", "UTF-8", text, "", &failed);
  // Even a partly converted string is dropped once any byte failed, since the replacement is empty
  // and would hide the loss.
  return failed ? std::string() : out;
}

std::string ToUtf8(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Gb18030ToUtf8(bytes);
}

}  // namespace yz
