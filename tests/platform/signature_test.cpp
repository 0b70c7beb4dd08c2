// Ed25519 checks of downloaded files: keys of small order never count.

#include "platform/signature.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QByteArray>

#include "support/fake_update_server.h"

namespace yz {
namespace {

std::string FromHex(const char* hex) { return QByteArray::fromHex(hex).toStdString(); }

// What the library alone says of a signature.
bool LibraryVerifies(const std::string& data, const std::string& signature, const std::string& key) {
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                               reinterpret_cast<const unsigned char*>(key.data()), key.size());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool ok = pkey && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
                  EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                   reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  return ok;
}

TEST(SignatureTest, KeysOfSmallOrderAreRefused) {
  // The y coordinates of the eight small-order points and of the
  // non-canonical forms y = p and y = p + 1; each with either sign bit.
  const char* const ys[] = {
      "0000000000000000000000000000000000000000000000000000000000000000",
      "0100000000000000000000000000000000000000000000000000000000000000",
      "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
      "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
      "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
  };
  for (const char* y : ys) {
    std::string key = FromHex(y);
    EXPECT_TRUE(IsSmallOrderPublicKey(key)) << y;
    key[31] = static_cast<char>(key[31] | 0x80);
    EXPECT_TRUE(IsSmallOrderPublicKey(key)) << y << " with the sign bit";
  }
  const test::Ed25519Signer signer;
  const std::string real = QByteArray::fromBase64(QByteArray::fromStdString(signer.PublicKeyBase64())).toStdString();
  EXPECT_FALSE(IsSmallOrderPublicKey(real));
  // Close to a listed one is not the same.
  std::string near = FromHex(ys[1]);
  near[0] = 2;
  EXPECT_FALSE(IsSmallOrderPublicKey(near));
}

TEST(SignatureTest, ForgeryUnderTheNeutralPointDoesNotVerify) {
  const std::string neutral = FromHex("0100000000000000000000000000000000000000000000000000000000000000");
  // R = the neutral point, S = 0: no private key went into it.
  std::string forged(64, '\0');
  forged[0] = 1;
  const std::string program = "#!/bin/sh\necho forged\n";
  ASSERT_TRUE(LibraryVerifies(program, forged, neutral)) << "the library alone takes the forgery";
  EXPECT_FALSE(VerifyEd25519Signature(program, forged, neutral));
  EXPECT_FALSE(VerifyEd25519Signature(program, std::string(64, '\0'), neutral));

  const test::Ed25519Signer signer;
  const std::string key = QByteArray::fromBase64(QByteArray::fromStdString(signer.PublicKeyBase64())).toStdString();
  EXPECT_TRUE(VerifyEd25519Signature(program, signer.Sign(program), key));
  EXPECT_FALSE(VerifyEd25519Signature(program + " ", signer.Sign(program), key));
  EXPECT_FALSE(VerifyEd25519Signature(program, signer.Sign(program).substr(0, 63), key));
}

}  // namespace
}  // namespace yz
