/*
 * Builds the update server's messages and reads its replies. The given pairs are written as a PHP
 * serialized array; each byte is salted with a random MD5 hex pad, XORed with the MD5 hex of the
 * cipher key and base64-encoded in the standard alphabet. That text goes as "content" in an outer
 * array with the product id, the action and version "1", which is then base64-encoded in the
 * configured alphabet. PostToUpdateServers sends "content=<envelope>" to the endpoints in order,
 * and DecryptServerReply undoes the inner layer of what comes back.
 */
#include "shell/updater/envelope.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/http.h"

namespace yz {
namespace {

// The given alphabet is used only when the flag says so, so callers pass {} and false to get
// standard base64.
std::string_view ChooseAlphabet(std::string_view alphabet, bool useGiven) {
  return useGiven ? alphabet : kStandardBase64Alphabet;
}

// Position of c in the alphabet, or -1.
int AlphabetIndex(std::string_view alphabet, char c) {
  // The first match wins; "=" is not one of the 64 characters, so padding reads as -1.
  const std::size_t at = alphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The next code point of UTF-8 text and its length in bytes; an invalid
// sequence reads as one byte with code point -1.
std::pair<int32_t, std::size_t> NextCodePoint(std::string_view text) {
  const std::size_t len = Utf8SequenceLength(text);
  if (len == 0) return {-1, 1};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (len == 1) return {byte(0), 1};
  // The lead byte keeps 7 - len bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. EF BC A1
  // gives 0xF, then 0x3FC, then 0xFF21.
  int32_t cp = byte(0) & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
  return {cp, len};
}

// Full-width ASCII forms (U+FF01..U+FF5E) and the ideographic space become
// their ASCII forms; everything else stays as it is.
std::string FoldFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto [cp, len] = NextCodePoint(text.substr(i));
    if (cp >= 0xFF01 && cp <= 0xFF5E) {
      // The offset maps U+FF21 to 0x41 "A" and U+FF01 to 0x21 "!".
      out += static_cast<char>(cp - 0xFF01 + 0x21);
    } else if (cp == 0x3000) {
      out += ' ';
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

bool IsPrintableAscii(std::string_view text) {
  for (const char c : text) {
    // Any byte of 0x80 and above fails one of the two tests, whether char is signed or not.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

void AppendPhpString(std::string& out, std::string_view text) {
  // The length is the byte count, so "hi" becomes s:2:"hi"; and a two-character Chinese value
  // counts its UTF-8 bytes.
  out += "s:" + std::to_string(text.size()) + ":\"";
  out.append(text);
  out += "\";";
}

// One endpoint's wait: the first endpoint gets longer than the fallbacks.
int EndpointTimeoutSeconds(std::size_t index) {
  const Timing& timing = CurrentTiming();
  return index == 0 ? timing.updateFirstEndpointSeconds : timing.updateOtherEndpointSeconds;
}

}  // namespace

// Lowercase hex of the digest, two characters per byte: 32 for MD5.
std::string Md5Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

// Only ASCII letters and digits pass; a space becomes %20 and byte 0xD6 becomes %D6, always in
// uppercase hex.
std::string PercentEncodeNonAlnum(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

// Keys go as they are and only values are folded; one pair {"a","1"} gives a:1:{s:1:"a";s:1:"1";}.
std::string SerializePhpArray(const PairList& pairs) {
  std::string out = "a:" + std::to_string(pairs.size()) + ":{";
  for (const auto& [key, value] : pairs) {
    AppendPhpString(out, key);
    std::string folded = FoldFullWidth(value);
    if (!IsPrintableAscii(folded)) {
      // The server reads GBK; text that has no GB18030 form (broken UTF-8)
      // goes as its own bytes.
      std::string gbk = Utf8ToGb18030(folded);
      // A value that is printable ASCII after folding is never percent-encoded.
      folded = PercentEncodeNonAlnum(gbk.empty() ? folded : gbk);
    }
    AppendPhpString(out, folded);
  }
  out += "}";
  return out;
}

// The 32-character digest repeats over the bytes; XOR is its own inverse, so the same call both
// hides and reveals.
std::string XorWithKeyDigest(std::string_view bytes, std::string_view key) {
  const std::string digest = Md5Hex(key);
  std::string out(bytes);
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = static_cast<char>(out[k] ^ digest[k % digest.size()]);
  return out;
}

// Each byte becomes two, a pad character and then the byte XORed with it, so five bytes become ten
// before the key is applied.
std::string EncryptEnvelopeContent(std::string_view text, std::string_view key) {
  if (text.empty()) return {};
  const std::string pad = Md5Hex(std::to_string(CurrentRandom().Between(0, 32000)));
  std::string salted;
  salted.reserve(text.size() * 2);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char p = pad[k % pad.size()];
    salted += p;
    salted += static_cast<char>(text[k] ^ p);
  }
  return Base64EncodeWithAlphabet(XorWithKeyDigest(salted, key), {}, false);
}

// Each pair gives pad ^ (byte ^ pad), the byte itself; a trailing odd byte is dropped and the
// first zero byte ends the text.
std::string DecryptServerReply(std::string_view text, std::string_view key) {
  const std::string bytes = XorWithKeyDigest(Base64DecodeWithAlphabet(text, {}, false), key);
  std::string out;
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
    const char c = static_cast<char>(bytes[k + 1] ^ bytes[k]);
    if (c == '\0') break;
    out += c;
  }
  return out;
}

// The output is always a multiple of four; "M" (0x4D) gives group 0x4D0000, indexes 19 and 16, and
// so "TQ==".
std::string Base64EncodeWithAlphabet(std::string_view bytes, std::string_view alphabet, bool useGivenAlphabet) {
  const std::string_view chars = ChooseAlphabet(alphabet, useGivenAlphabet);
  if (bytes.empty() || chars.size() != 64) return {};
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const auto at = [&](std::size_t k) { return k < left ? static_cast<unsigned char>(bytes[i + k]) : 0u; };
    const uint32_t group = (at(0) << 16) | (at(1) << 8) | at(2);
    out += chars[(group >> 18) & 0x3F];
    out += chars[(group >> 12) & 0x3F];
    out += left > 1 ? chars[(group >> 6) & 0x3F] : '=';
    out += left > 2 ? chars[group & 0x3F] : '=';
  }
  return out;
}

std::string Base64DecodeWithAlphabet(std::string_view text, std::string_view alphabet, bool useGivenAlphabet) {
  const std::string_view chars = ChooseAlphabet(alphabet, useGivenAlphabet);
  if (chars.size() != 64) return {};
  std::string clean;
  clean.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Spaces and CR LF pairs are dropped; a lone CR or LF stays and later stops a group as an
    // unknown character.
    if (text[i] == ' ') continue;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    clean += text[i];
  }
  std::string out;
  // The count rounds up, so a short last group is decoded with its missing characters read as
  // index 0.
  const std::size_t groups = (clean.size() + 3) / 4;
  out.reserve(groups * 3);
  int stoppedAt = 0;  // 1..4: the character of the last group the lookup stopped at
  for (std::size_t g = 0; g < groups; ++g) {
    std::array<int, 4> pos{};
    // The stop is reset for each group, so only the last group's stop trims the output.
    stoppedAt = 0;
    for (int k = 0; k < 4; ++k) {
      const std::size_t i = g * 4 + static_cast<std::size_t>(k);
      const int index = i < clean.size() ? AlphabetIndex(chars, clean[i]) : 0;
      if (index < 0) {
        stoppedAt = k + 1;
        break;
      }
      pos[static_cast<std::size_t>(k)] = index;
    }
    out += static_cast<char>(((pos[0] << 2) | (pos[1] >> 4)) & 0xFF);
    out += static_cast<char>(((pos[1] << 4) | (pos[2] >> 2)) & 0xFF);
    out += static_cast<char>(((pos[2] << 6) | pos[3]) & 0xFF);
  }
  // A stop at the second character also drops all three bytes: min(5 - 2, 3) is 3.
  if (stoppedAt > 0) {
    // Padding "==" stops at the third character and leaves one byte, "=" at
    // the fourth and leaves two. A group that stops at its first character
    // drops its own three bytes and no more: earlier groups decoded whole.
    // Cut with erase: g++ 12 at -O3 takes resize for a possible growth and
    // warns (-Wrestrict) about the copy it would make.
    out.erase(out.size() - static_cast<std::size_t>(std::min(5 - stoppedAt, 3)));
  }
  return out;
}

// Text that is empty or not a whole number of four-character groups gives nothing. Trailing "="
// are read as "A" (index 0), so "TQ==" decodes to 0x4D, 0, 0.
std::string Base64DecodeStandard(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return {};
  std::string padded(text);
  if (padded.back() == '=') {
    padded.back() = 'A';
    if (padded[padded.size() - 2] == '=') padded[padded.size() - 2] = 'A';
  }
  std::string out;
  for (std::size_t g = 0; g < padded.size(); g += 4) {
    uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int index = AlphabetIndex(kStandardBase64Alphabet, padded[g + k]);
      group = (group << 6) | static_cast<uint32_t>(index < 0 ? 0 : index);
    }
    for (const int shift : {16, 8, 0}) {
      const char c = static_cast<char>((group >> shift) & 0xFF);
      // Every zero byte is left out, not only those from padding, so "TQ==" gives "M".
      if (c != '\0') out += c;
    }
  }
  return out;
}

// The text is cut at the first zero byte. Valid UTF-8 is returned unchanged; otherwise each byte
// that starts no valid sequence becomes U+FFFD and valid sequences are kept.
std::string Utf8BytesToAnsi(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = Utf8SequenceLength(bytes.substr(i));
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

// The inner pairs are hidden with the cipher key and the outer array is encoded in the configured
// alphabet; an alphabet that is not 64 characters long makes the envelope empty.
std::string BuildServerEnvelope(std::string_view action, const PairList& pairs) {
  const AppInfoRecord& app = G().appInfo;
  const PairList outer = {
      {"soft", app.productId},
      {"action", std::string(action)},
      {"ver", "1"},
      {"content", EncryptEnvelopeContent(SerializePhpArray(pairs), app.cipherKey)},
  };
  return Base64EncodeWithAlphabet(SerializePhpArray(outer), app.envelopeAlphabet, true);
}

// Endpoints with an empty URL are skipped and the first non-empty reply is returned. When the
// program is quitting, whatever the last post gave is returned, even an empty one. If no endpoint
// answers, the result is empty.
std::string PostToUpdateServers(std::string_view envelope) {
  const std::string body = "content=" + std::string(envelope);
  // A copy: the record may be replaced while a post waits.
  const auto urls = G().appInfo.serverUrls;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    if (urls[i].empty()) continue;
    std::string reply = Utf8BytesToAnsi(HttpRequest(urls[i], "POST", body, EndpointTimeoutSeconds(i)));
    if (IsQuitting() || !reply.empty()) return reply;
  }
  return std::string();
}

// The current UTC time in milliseconds, as decimal text.
std::string GetTimeMillisText() { return std::to_string(CurrentClock().UtcMilliseconds()); }

}  // namespace yz
