/*
 * Decodes UTF-8 one code point at a time and turns wire bytes into text. NextCodePoint reads
 * bytes[at] unchecked, so callers keep at below the size. It checks the lead byte's range, the
 * continuation bytes and the decoded value. WireBytesToText cuts at the first zero byte, keeps
 * valid sequences and puts '?' for each bad byte.
 */
#include "serialization/utf8.h"

#include <cstring>

namespace yz {

int32_t NextCodePoint(std::string_view bytes, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  int extra;
  int32_t cp;
  // Leads 0xC0 and 0xC1 are left out, as they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07;
  } else {
    ++at;
    return -1;
  }
  // Needs extra bytes after the lead: "E2 82" at the end fails here.
  if (bytes.size() - at <= static_cast<std::size_t>(extra)) {
    ++at;
    return -1;
  }
  for (int k = 1; k <= extra; ++k) {
    const uint8_t next = byte(at + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) {
      ++at;
      return -1;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++at;
    return -1;
  }
  at += static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::string WireBytesToText(std::string_view bytes) {
  if (bytes.empty()) return {};
  if (const void* zero = std::memchr(bytes.data(), 0, bytes.size())) {
    bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()));
  }
  std::size_t at = 0;
  while (at < bytes.size() && static_cast<uint8_t>(bytes[at]) < 0x80) ++at;
  // Pure ASCII returns with no decoding.
  if (at == bytes.size()) return std::string(bytes);
  std::string out(bytes.substr(0, at));
  while (at < bytes.size()) {
    const std::size_t start = at;
    if (NextCodePoint(bytes, at) < 0) {
      out += '?';
    } else {
      out.append(bytes.substr(start, at - start));
    }
  }
  return out;
}

}  // namespace yz
