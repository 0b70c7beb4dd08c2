/*
 * Answers the program's update requests and serves signed files on a FakeHttpServer, using its own
 * envelope codec built from Qt and OpenSSL calls. The constructor binds four login paths to
 * Answer, which either misbehaves as the endpoint's Mode says or decodes the posted envelope,
 * records its pairs and action, and seals a JSON reply whose RMD5 hashes the request's "r" nonce.
 * Seal and Answer apply the same layers in opposite directions: a per-byte pad, an XOR with the
 * key's MD5 hex, Base64 twice and a swap of alphabets. ServeFile keeps each file's Response in
 * files_, so a test can change it after serving.
 */
#include "support/fake_update_server.h"

#include <QByteArray>
#include <QCryptographicHash>

#include "platform/files.h"
#include "platform/ini.h"
#include "session/gamedb/game_database.h"
#include "session/globals.h"

namespace yz::test {
namespace {

// The standard Base64 alphabet; Translate maps it index by index onto kAlphabet and back.
const QByteArray kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The digest comes back as hex, so it is always 32 characters, which is why the XOR and pad
// indices run modulo 32.
QByteArray Md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); }

// Each byte found in from becomes the byte at the same index in to; bytes absent from from, such
// as Base64's '=' padding, stay as they are.
QByteArray Translate(const QByteArray& text, const QByteArray& from, const QByteArray& to) {
  QByteArray out = text;
  for (char& c : out) {
    const int at = from.indexOf(c);
    if (at >= 0) c = to[at];
  }
  return out;
}

// XOR with the key's digest undoes itself, so the same call seals in Seal and unseals in Answer.
QByteArray XorDigest(QByteArray bytes) {
  const QByteArray digest = Md5(FakeUpdateServer::kKey);
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ digest[i % 32]);
  return bytes;
}

// The strings of a PHP-serialised array, in order.
std::vector<std::string> PhpStrings(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // Each string is written s:<length>:"<bytes>"; so for s:3:"abc"; starting at 0 the colon is at
  // 3, the text starts at colon + 2 = 5, and the next search starts at 5 + 3 + 2 = 10, past the
  // closing quote and semicolon, so an "s:" inside a value is never taken for a new string.
  while ((at = text.find("s:", at)) != std::string::npos) {
    const std::size_t colon = text.find(':', at + 2);
    if (colon == std::string::npos) break;
    const std::size_t length = std::stoul(text.substr(at + 2, colon - at - 2));
    out.push_back(text.substr(colon + 2, length));
    at = colon + 2 + length + 2;
  }
  return out;
}

// Only the quote and the backslash are escaped; every other byte passes through unchanged.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Base64(const std::string& text) { return QByteArray::fromStdString(text).toBase64().toStdString(); }

}  // namespace

// Each signer makes a fresh key pair, so its signatures verify only against the PublicKeyBase64 of
// the same instance, which Configure writes out.
Ed25519Signer::Ed25519Signer() {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  EVP_PKEY_keygen_init(ctx);
  EVP_PKEY_keygen(ctx, &key_);
  EVP_PKEY_CTX_free(ctx);
}

Ed25519Signer::~Ed25519Signer() { EVP_PKEY_free(key_); }

std::string Ed25519Signer::PublicKeyBase64() const {
  unsigned char raw[32];
  size_t size = sizeof raw;
  // An Ed25519 public key is 32 raw bytes; size comes back as the number written.
  EVP_PKEY_get_raw_public_key(key_, raw, &size);
  return QByteArray(reinterpret_cast<const char*>(raw), static_cast<int>(size)).toBase64().toStdString();
}

std::string Ed25519Signer::Sign(const std::string& data) const {
  unsigned char sig[64];
  size_t size = sizeof sig;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 takes no separate digest, so the digest type is null and the data is signed in one
  // EVP_DigestSign call.
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
  EVP_DigestSign(ctx, sig, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  EVP_MD_CTX_free(ctx);
  return std::string(reinterpret_cast<const char*>(sig), size);
}

FakeUpdateServer::FakeUpdateServer(int port) : http_(port) {
  // Endpoint index i is served at /s<i+1>/login/, so index 0 is /s1/login/; endpoint builds the
  // same path.
  for (int i = 0; i < 4; ++i) {
    http_.SetHandler("/s" + std::to_string(i + 1) + "/login/",
                     [this, i](const FakeHttpServer::Request& request) { return Answer(i, request); });
  }
}

std::string FakeUpdateServer::endpoint(int index) const {
  return http_.url("/s" + std::to_string(index + 1) + "/login/");
}

std::string FakeUpdateServer::ServeFile(const std::string& path, const std::string& bytes) {
  return ServeFile(path, bytes, signer_.Sign(bytes));
}

std::string FakeUpdateServer::ServeFile(const std::string& path, const std::string& bytes,
                                        const std::optional<std::string>& signature) {
  FakeHttpServer::Response response;
  response.body = bytes;
  files_[path] = response;
  // The handler reads files_ at request time, so changes made through FileResponse after serving
  // apply to later requests.
  http_.SetHandler(path, [this, path](const FakeHttpServer::Request&) { return files_[path]; });
  if (signature) {
    http_.SetResponse(path + ".sig", 200, *signature);
  } else {
    // Without a signature the .sig path answers 404.
    http_.SetResponse(path + ".sig", 404, "not found");
  }
  return http_.url(path);
}

std::vector<std::string> FakeUpdateServer::RawBodies() const {
  std::vector<std::string> bodies;
  for (const FakeHttpServer::Request& request : http_.requests()) {
    // Any path containing "/login/" counts, which takes in all four endpoints.
    if (request.path.find("/login/") != std::string::npos) bodies.push_back(request.body);
  }
  return bodies;
}

void FakeUpdateServer::Configure() const {
  AppInfoRecord& app = G().appInfo;
  // Slot i of serverUrls gets endpoint i, the same index that selects modes_ in Answer.
  for (int i = 0; i < 4; ++i) app.serverUrls[static_cast<std::size_t>(i)] = endpoint(i);
  app.cipherKey = kKey;
  app.envelopeAlphabet = kAlphabet;
  app.productId = "vjk";
  app.softwareVersion = "1.0.4";
  app.dataVersion = "2013111701";
  WriteIniString(RunPath(kWebSetFile), "Update", "PublicKey", signer_.PublicKeyBase64());
}

std::string FakeUpdateServer::Seal(const std::string& jsonText) {
  // Each JSON byte is stored as a pad byte followed by the byte XORed with it, doubling the
  // length; Answer's inner loop reverses this pair by pair.
  const QByteArray pad = Md5("1234");
  QByteArray salted;
  for (std::size_t k = 0; k < jsonText.size(); ++k) {
    const char p = pad[static_cast<int>(k % 32)];
    salted += p;
    salted += static_cast<char>(jsonText[k] ^ p);
  }
  const QByteArray inner = XorDigest(salted).toBase64();
  // Base64 is applied twice, once after the key XOR and once over that text, before the alphabet
  // swap.
  return Translate(inner.toBase64(), kStandard, kAlphabet).toStdString();
}

FakeHttpServer::Response FakeUpdateServer::Answer(int index, const FakeHttpServer::Request& request) {
  FakeHttpServer::Response response;
  // Every mode but Reply returns before any decoding, so lastPairs and lastAction keep the values
  // from the last request answered in Reply mode.
  switch (modes_[static_cast<std::size_t>(index)]) {
    case Mode::Silent:
      response.stall = true;
      return response;
    case Mode::Close:
      response.body = "a body cut short";
      response.closeEarly = true;
      return response;
    case Mode::ErrorPage:
      response.body = "<html><head><title>Error</title></head><body>Runtime Error</body></html>";
      return response;
    case Mode::ErrCode:
      response.body = "err:code";
      return response;
    case Mode::Garbage:
      response.body = "!!this is no envelope!!";
      return response;
    case Mode::Reply:
      break;
  }
  // "content=" + the envelope: the outer pairs, then the inner ones.
  const std::string envelope = request.body.substr(request.body.find('=') + 1);
  // If the body has no '=', find gives npos and npos + 1 wraps to 0, so the whole body is taken as
  // the envelope. Undoing the alphabet swap and the outer Base64 yields the outer PHP array.
  const std::vector<std::string> outer = PhpStrings(
      QByteArray::fromBase64(Translate(QByteArray::fromStdString(envelope), kAlphabet, kStandard)).toStdString());
  std::string content;
  // Strings are read as name/value pairs and an odd trailing string is ignored; action is stored
  // only when present, so otherwise lastAction stays from an earlier request.
  for (std::size_t i = 0; i + 1 < outer.size(); i += 2) {
    if (outer[i] == "content") content = outer[i + 1];
    if (outer[i] == "action") lastAction = outer[i + 1];
  }
  // The content value still carries the inner Base64 and the key XOR; undoing both gives the
  // padded pairs Seal builds.
  const QByteArray salted = XorDigest(QByteArray::fromBase64(QByteArray::fromStdString(content)));
  std::string inner;
  // Each byte pair (p, c ^ p) yields c; a trailing odd byte is dropped.
  for (int k = 0; k + 1 < salted.size(); k += 2) inner += static_cast<char>(salted[k + 1] ^ salted[k]);
  const std::vector<std::string> strings = PhpStrings(inner);
  lastPairs.clear();
  std::string nonce;
  for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
    lastPairs.emplace_back(strings[i], strings[i + 1]);
    // Without an "r" pair the nonce stays empty, and the reply then hashes the empty string.
    if (strings[i] == "r") nonce = strings[i + 1];
  }
  std::string json = "{";
  // omitNonce drops RMD5 entirely; wrongNonce hashes the nonce with "x" appended, so the digest
  // differs from the nonce's own.
  if (!reply.omitNonce) {
    json +=
        "\"RMD5\":" + JsonString(Md5(QByteArray::fromStdString(reply.wrongNonce ? nonce + "x" : nonce)).toStdString()) +
        ",";
  }
  // MustUpdate goes out as given; the other three fields are Base64-encoded first.
  json += "\"MustUpdate\":" + JsonString(reply.mustUpdate);
  json += ",\"weburl\":" + JsonString(Base64(reply.weburl));
  json += ",\"msg\":" + JsonString(Base64(reply.msg));
  json += ",\"updateinfo\":" + JsonString(Base64(reply.updateinfo)) + "}";
  response.body = Seal(json);
  return response;
}

}  // namespace yz::test
