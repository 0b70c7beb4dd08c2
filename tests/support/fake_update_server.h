#pragma once
// A fake update server on the fake HTTP server: four endpoints, each silent,
// closing, answering an error page, "err:code" or a reply sealed by the
// server's own encoder (written apart from the program's, so a fault shared
// by both sides does not cancel out). It decodes each request to answer the
// nonce and keeps the raw bodies. Files for download are served with their
// ".sig" beside them, signed by the server's own key.

#include <openssl/evp.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_http_server.h"

namespace yz::test {

// An Ed25519 key pair of the tests' own.
class Ed25519Signer {
 public:
  Ed25519Signer();
  ~Ed25519Signer();
  Ed25519Signer(const Ed25519Signer&) = delete;
  Ed25519Signer& operator=(const Ed25519Signer&) = delete;
  std::string PublicKeyBase64() const;
  // The 64 raw bytes of the signature of data.
  std::string Sign(const std::string& data) const;

 private:
  EVP_PKEY* key_ = nullptr;
};

class FakeUpdateServer {
 public:
  enum class Mode { Silent, Close, ErrorPage, ErrCode, Reply, Garbage };
  struct Reply {
    std::string mustUpdate = "0";
    std::string weburl = "http://site.example/";
    std::string msg;
    std::string updateinfo = "-";
    bool wrongNonce = false;
    bool omitNonce = false;
  };

  // Cipher key and alphabet the server shares with the program.
  static constexpr const char* kKey = "ABCDEFGH@1234567";
  static constexpr const char* kAlphabet = "ZYXWVUTSRQPONMLKJIHGFEDCBAzyxwvutsrqponmlkjihgfedcba9876543210+/";

  // Its HTTP server on port, or on one that the system picks.
  explicit FakeUpdateServer(int port = 0);
  // The four endpoint addresses, in order.
  std::string endpoint(int index) const;
  void SetMode(int index, Mode mode) { modes_[static_cast<std::size_t>(index)] = mode; }
  Reply reply;

  // Serves bytes at path and their signature at path + ".sig".
  std::string ServeFile(const std::string& path, const std::string& bytes);
  // Serves bytes at path with the given ".sig", or none.
  std::string ServeFile(const std::string& path, const std::string& bytes, const std::optional<std::string>& signature);
  const Ed25519Signer& signer() const { return signer_; }
  FakeHttpServer::Response& FileResponse(const std::string& path) { return files_[path]; }

  // Bodies posted to the endpoints, as received.
  std::vector<std::string> RawBodies() const;
  // The pairs of the last request that reached a replying endpoint.
  std::vector<std::pair<std::string, std::string>> lastPairs;
  std::string lastAction;

  // Points the application record at this server, with the program at
  // version 1.0.4 and its data at 2013111701, and writes the server's
  // public key into the run directory's settings.
  void Configure() const;

  // The server's own envelope: for tests that check the program's decoder.
  static std::string Seal(const std::string& jsonText);

  FakeHttpServer& http() { return http_; }
  const FakeHttpServer& http() const { return http_; }

 private:
  FakeHttpServer::Response Answer(int index, const FakeHttpServer::Request& request);

  Ed25519Signer signer_;
  FakeHttpServer http_;
  std::array<Mode, 4> modes_{Mode::Reply, Mode::Reply, Mode::Reply, Mode::Reply};
  std::map<std::string, FakeHttpServer::Response> files_;
};

}  // namespace yz::test
