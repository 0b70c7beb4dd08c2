#include "platform/signature.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>

namespace yz {
namespace {

constexpr std::size_t kSignatureBytes = 64;
// A signature file is 64 bytes; anything much longer is not one.
constexpr std::size_t kSignatureFileLimit = 2 * kSignatureBytes;

using Encoding = std::array<uint8_t, 32>;

constexpr Encoding Repeat(uint8_t first, uint8_t middle, uint8_t last) {
  Encoding e{};
  e[0] = first;
  for (std::size_t i = 1; i < 31; ++i) e[i] = middle;
  e[31] = last;
  return e;
}

// The y coordinates of the points whose order divides 8, little-endian
// without the sign bit of x. With either sign bit they are the eight
// small-order points and the non-canonical encodings of them: y = p and
// y = p + 1 stand for 0 and 1, and x = 0 with its sign bit set is 0 again.
constexpr std::array<Encoding, 7> kSmallOrderY = {{
    Repeat(0x00, 0x00, 0x00),  // y = 0: order 4
    Repeat(0x01, 0x00, 0x00),  // y = 1: the neutral point
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
     0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},  // order 8
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
     0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},  // order 8
    Repeat(0xec, 0xff, 0x7f),  // y = p - 1: order 2
    Repeat(0xed, 0xff, 0x7f),  // y = p, read as 0
    Repeat(0xee, 0xff, 0x7f),  // y = p + 1, read as 1
}};

}  // namespace

HttpCall SignatureFileCall(const std::string& fileUrl, int timeoutMs) {
  HttpCall call;
  call.url = fileUrl + ".sig";
  call.timeoutMs = timeoutMs;
  call.maxBodyBytes = kSignatureFileLimit;
  return call;
}

std::optional<std::string> SignatureFileBody(const HttpTransfer& fetch) {
  if (!fetch.ok || fetch.status != 200 || fetch.response.size() != kSignatureBytes) return std::nullopt;
  return fetch.response;
}

bool IsSmallOrderPublicKey(std::string_view publicKey) {
  if (publicKey.size() != 32) return false;
  for (const Encoding& y : kSmallOrderY) {
    uint8_t differs = 0;
    for (std::size_t i = 0; i < 31; ++i) differs |= static_cast<uint8_t>(static_cast<uint8_t>(publicKey[i]) ^ y[i]);
    differs |= static_cast<uint8_t>((static_cast<uint8_t>(publicKey[31]) & 0x7f) ^ y[31]);
    if (differs == 0) return true;
  }
  return false;
}

bool VerifyEd25519Signature(std::string_view data, std::string_view signature, std::string_view publicKey) {
  if (signature.size() != kSignatureBytes || publicKey.size() != 32 || IsSmallOrderPublicKey(publicKey)) return false;
  EVP_PKEY* key = EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size());
  if (!key) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = false;
  if (ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1) {
    ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  }
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  return ok;
}

}  // namespace yz
