#pragma once
// Ed25519 signatures over whole files: what decides whether a downloaded
// file may be used. A public key is its 32 raw bytes, a signature its 64.

#include <optional>
#include <string>
#include <string_view>

#include "platform/http_worker.h"

namespace yz {

// A file's signature is published beside it, at "<its url>.sig".
HttpCall SignatureFileCall(const std::string& fileUrl, int timeoutMs);
// The signature that a finished fetch of that file brought: a 200 answer of
// exactly 64 bytes, else nothing.
std::optional<std::string> SignatureFileBody(const HttpTransfer& fetch);

// Whether the key encodes one of the eight points of small order (or one of
// their non-canonical forms). Such a key lets a signature made without any
// private key verify, so it never counts as a key.
bool IsSmallOrderPublicKey(std::string_view publicKey);
// Whether signature holds the Ed25519 signature of data under publicKey;
// false for a key of small order or of the wrong length.
bool VerifyEd25519Signature(std::string_view data, std::string_view signature, std::string_view publicKey);

}  // namespace yz
