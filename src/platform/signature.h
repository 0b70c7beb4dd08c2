#pragma once
// Ed25519 signatures over whole files: what decides whether a downloaded
// file may be used. A public key is its 32 raw bytes, a signature its 64.

#include <string>
#include <string_view>

namespace yz {

// Whether the key encodes one of the eight points of small order (or one of
// their non-canonical forms). Such a key lets a signature made without any
// private key verify, so it never counts as a key.
bool IsSmallOrderPublicKey(std::string_view publicKey);
// Whether signature holds the Ed25519 signature of data under publicKey;
// false for a key of small order or of the wrong length.
bool VerifyEd25519Signature(std::string_view data, std::string_view signature, std::string_view publicKey);

}  // namespace yz
