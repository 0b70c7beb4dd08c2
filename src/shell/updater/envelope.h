#pragma once
// The update server's message format: text pairs, serialised, salted and
// enciphered with a fixed key, wrapped in base64 and serialised again with a
// product and action header, then encoded in base64 with an alphabet of our
// own and posted as a form. Replies come back in the mirror-image layers
// around a JSON object.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yz {

// Ordered (key, value) pairs; the wire keeps their order.
using PairList = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kStandardBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The request layers: the pairs serialised and enciphered with the
// application record's key, put under "content" beside "soft", "action" and
// "ver", serialised again and encoded with the record's alphabet.
std::string BuildServerEnvelope(std::string_view action, const PairList& pairs);
// Salt interleave (a fresh salt each call), key digest, standard base64.
std::string EncryptEnvelopeContent(std::string_view text, std::string_view key);
// XOR with the MD5 hex digest of the key; applying it twice restores the input.
std::string XorWithKeyDigest(std::string_view bytes, std::string_view key);
// Lenient standard base64, key digest, salt pairs undone; the text up to its
// first zero byte.
std::string DecryptServerReply(std::string_view text, std::string_view key);
// A PHP-serialised array of strings. Values are folded from full-width to
// half-width forms; one that still holds anything but printable ASCII is sent
// as GB18030 bytes, percent-encoded (the server reads GBK).
std::string SerializePhpArray(const PairList& pairs);
// Bytes other than ASCII letters and digits as "%" + two upper-case hex digits.
std::string PercentEncodeNonAlnum(std::string_view bytes);

// RFC 4648 layout over the given 64-character alphabet (the standard one when
// useGivenAlphabet is false). An alphabet of another length gives "".
std::string Base64EncodeWithAlphabet(std::string_view bytes, std::string_view alphabet, bool useGivenAlphabet);
// Lenient: spaces and CR LF pairs are ignored, a short last group is read as
// if padded with the alphabet's first character, and the lookup of a group
// stops at its first unknown character. Malformed text gives garbage, never
// an error.
std::string Base64DecodeWithAlphabet(std::string_view text, std::string_view alphabet, bool useGivenAlphabet);
// Strict about length (a multiple of 4, else nothing); zero bytes are left
// out, as the decoded data is text.
std::string Base64DecodeStandard(std::string_view text);
// The bytes as UTF-8 text, cut at the first zero byte; invalid sequences
// become U+FFFD.
std::string Utf8BytesToAnsi(std::string_view bytes);

// Posts "content=" + envelope to each configured endpoint in turn (empty ones
// skipped) and returns the first non-empty reply text, else "". Once the
// program began to quit during a post no further endpoint is asked: the
// caller asks IsQuitting before it reads the text.
std::string PostToUpdateServers(std::string_view envelope);
// The current time in milliseconds since 1970 as decimal digits.
std::string GetTimeMillisText();
// MD5 as 32 lower-case hex characters.
std::string Md5Hex(std::string_view bytes);

}  // namespace yz
