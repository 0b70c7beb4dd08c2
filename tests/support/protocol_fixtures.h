#pragma once
// Fixtures for the wire format: the program's own protocol description as
// the tests' fake game server reads it, builders for made-up descriptions
// and game database files, and zlib streams of an exact size.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.h"

namespace yz::test {

// "00 16 52 8A" to its bytes (spaces ignored) and back ("00 16 52 8A").
std::string HexBytes(std::string_view hex);
std::string ToHex(std::string_view bytes);

// The path and text of resources/protocol/protocol.json in the source tree,
// the same file that the build embeds.
std::string ProtocolSourcePath();
std::string LoadProtocolSourceText();
// Parsed; an empty value when the file is missing or does not parse.
Json LoadProtocolSource();
// Installs the source tree's description (and the wire-type names) into
// G().protocol, as start-up does with the embedded copy.
void InstallProtocolSource();

// zlib stream of the bytes (best compression).
std::string ZlibCompress(std::string_view bytes, int level = 9);
// A zlib stream of exactly `size` bytes whose content is head + padding +
// tail, the padding made of padChar: stored (uncompressed) deflate blocks,
// so that the size can be hit to the byte. `size` must leave room for
// head and tail plus 11 bytes of framing.
std::string StoredZlibOfExactSize(std::string_view head, std::string_view tail, char padChar, std::size_t size);

// A protocol description built in code.
class ProtocolBuilder {
 public:
  explicit ProtocolBuilder(std::string version = "2013111701");
  ProtocolBuilder& Module(int id, const std::string& name);
  // The module must have been added; types are JSON array texts such as
  // R"(["IntUtil", ["ShortUtil"]])".
  ProtocolBuilder& Action(const std::string& module, const std::string& action, int id, const std::string& requestTypes,
                          const std::string& responseTypes);
  ProtocolBuilder& Constant(const std::string& name, int64_t value);
  Json Build() const;
  std::string Text() const { return Build().ToText(); }
  // The compressed text, as the game-data server and the cache hold it.
  std::string Compressed() const { return ZlibCompress(Text()); }
  // The compressed text padded (inside a member "pad") to exactly `size`
  // bytes of zlib stream.
  std::string CompressedOfExactSize(std::size_t size) const;

 private:
  struct ActionDef {
    std::string module, action, request, response;
    int id;
  };
  std::string version_;
  std::vector<std::pair<int, std::string>> modules_;
  std::vector<ActionDef> actions_;
  std::vector<std::pair<std::string, int64_t>> constants_;
};

// The text of a game database file: declarations of the data version and of
// tables, in the file's script-like form.
class GameDatabaseBuilder {
 public:
  GameDatabaseBuilder& Version(const std::string& version, const std::string& marker = "DataBaseVer = ");
  // name + ":Object = " + json + "};", each on its own line.
  GameDatabaseBuilder& Table(const std::string& name, const std::string& json, const std::string& markerSpelling = "");
  GameDatabaseBuilder& Raw(const std::string& text);
  std::string Text() const { return text_; }
  // The file as the program finds it when it is shorter than 300,000 bytes.
  std::string Compressed() const { return ZlibCompress(text_); }
  // A zlib stream of exactly `size` bytes (< 300,000 to be read as such).
  std::string CompressedOfExactSize(std::size_t size) const;
  // The plain text padded with spaces at its end to exactly `size` bytes.
  std::string PlainOfExactSize(std::size_t size) const;

 private:
  std::string text_;
};

}  // namespace yz::test
