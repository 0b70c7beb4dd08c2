/*
 * Builds byte fixtures for wire-format tests: hex conversion, the source tree's protocol.json, and
 * zlib streams. StoredZlibOfExactSize writes uncompressed deflate blocks by hand so that a
 * stream's length can be chosen to the byte, and both builders' CompressedOfExactSize pass their
 * text through it. ProtocolBuilder only records its calls, and Build turns them into a Json tree
 * each time it runs.
 */
#include "support/protocol_fixtures.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "session/protocol/protocol.h"

namespace yz::test {

// Accepts hex digits in either case and skips any other character; so "0a 1" gives the single byte
// 0x0A and drops the unpaired last digit.
std::string HexBytes(std::string_view hex) {
  std::string out;
  int high = -1;
  for (const char c : hex) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  return out;
}

// Writes upper-case digit pairs joined by single spaces, with no trailing space; empty input gives
// an empty string.
std::string ToHex(std::string_view bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (i) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string ProtocolSourcePath() { return std::string(YZ_SOURCE_DIR) + "/resources/protocol/protocol.json"; }

std::string LoadProtocolSourceText() {
  std::ifstream in(ProtocolSourcePath(), std::ios::binary);
  // A missing file leaves the stream failed, so this returns an empty string.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Json LoadProtocolSource() { return Json::Parse(LoadProtocolSourceText()); }

void InstallProtocolSource() {
  InitWireTypeNames();
  InstallProtocolDescription(LoadProtocolSource(), true);
}

std::string ZlibCompress(std::string_view bytes, int level) {
  // compressBound is the worst-case size, and the buffer is cut to the real length afterwards; any
  // zlib failure returns an empty string.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), level) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

std::string StoredZlibOfExactSize(std::string_view head, std::string_view tail, char padChar, std::size_t size) {
  // Framing: 2 bytes of header, 4 of Adler-32, and 5 per stored block of at
  // most 65,535 bytes (a block may also be empty, which absorbs any rest).
  constexpr std::size_t kMaxBlock = 65535;
  // Counts everything but the padding and block headers: head, tail, the 2-byte zlib header and
  // the 4-byte Adler-32.
  const std::size_t fixed = head.size() + tail.size() + 6;
  if (size < fixed + 5) throw std::invalid_argument("StoredZlibOfExactSize: size too small");
  std::size_t blocks = 1;
  std::size_t content = 0;
  // Adds blocks until the content fits, each block costing 5 bytes. For example, size 100000 with
  // one block leaves 99989 bytes, over 65535, so it takes two blocks, which leave 99984 bytes,
  // split 65535 and 34449.
  for (;;) {
    if (size < fixed + 5 * blocks) throw std::invalid_argument("StoredZlibOfExactSize: unreachable size");
    content = size - 6 - 5 * blocks;
    if (content <= blocks * kMaxBlock) break;
    ++blocks;
  }
  std::string data;
  data.reserve(content);
  data.append(head);
  // With head 10 and tail 2 bytes, size 30 gives content 19, so 7 bytes of padChar.
  data.append(content - head.size() - tail.size(), padChar);
  data.append(tail);

  std::string out;
  // 0x78 0x01 is a deflate header with a 32K window; as a 16-bit number it is a multiple of 31, as
  // zlib requires.
  out += static_cast<char>(0x78);
  out += static_cast<char>(0x01);
  std::size_t at = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    // Every block but the last takes a full 65535 bytes; the last takes whatever remains, which
    // may be nothing.
    const std::size_t len = b + 1 == blocks ? data.size() - at : std::min(kMaxBlock, data.size() - at);
    out += static_cast<char>(b + 1 == blocks ? 1 : 0);  // BFINAL, BTYPE 00
    out += static_cast<char>(len & 0xFF);
    out += static_cast<char>((len >> 8) & 0xFF);
    // NLEN is the ones' complement of LEN; both are little-endian.
    out += static_cast<char>(~len & 0xFF);
    out += static_cast<char>((~len >> 8) & 0xFF);
    out.append(data, at, len);
    at += len;
  }
  const uLong adler =
      adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  // The Adler-32 of the uncompressed content follows the blocks, most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
  return out;
}

ProtocolBuilder::ProtocolBuilder(std::string version) : version_(std::move(version)) {}

ProtocolBuilder& ProtocolBuilder::Module(int id, const std::string& name) {
  modules_.emplace_back(id, name);
  return *this;
}

ProtocolBuilder& ProtocolBuilder::Action(const std::string& module, const std::string& action, int id,
                                         const std::string& requestTypes, const std::string& responseTypes) {
  actions_.push_back({module, action, requestTypes, responseTypes, id});
  return *this;
}

ProtocolBuilder& ProtocolBuilder::Constant(const std::string& name, int64_t value) {
  constants_.emplace_back(name, value);
  return *this;
}

// Output keys: ver; Mod, which maps each id as text to its name; Object, which maps each module
// name to its actions, its Actions list and its module id; and Int, which holds the constants.
Json ProtocolBuilder::Build() const {
  Json root = Json::Object();
  root.Set("ver", Json::FromString(version_));
  Json mod = Json::Object();
  Json object = Json::Object();
  for (const auto& [id, name] : modules_) {
    mod.Set(std::to_string(id), Json::FromString(name));
    Json module = Json::Object();
    module.Set("Object", Json::Object());
    module.Set("Actions", Json::Array());
    module.Set("module", Json::FromInt(id));
    object.Set(name, module);
  }
  for (const ActionDef& def : actions_) {
    Json module = object.Get(def.module);
    Json action = Json::Object();
    action.Set("module", module.Get("module"));
    action.Set("action", Json::FromInt(def.id));
    action.Set("request", Json::Parse(def.request));
    action.Set("response", Json::Parse(def.response));
    module.Get("Object").Set(def.action, action);
    module.Get("Actions").Append(Json::FromString(def.action));
  }
  Json ints = Json::Object();
  for (const auto& [name, value] : constants_) ints.Set(name, Json::FromInt(value));
  root.Set("Mod", mod);
  root.Set("Object", object);
  root.Set("Int", ints);
  return root;
}

std::string ProtocolBuilder::CompressedOfExactSize(std::size_t size) const {
  // The text ends with "}": open a member "pad" before it and fill it.
  std::string text = Text();
  // Drops the closing brace, so that {"ver":"x"} becomes {"ver":"x","pad":"   "} once the padding
  // and tail are added.
  text.pop_back();
  const std::string head = text + ",\"pad\":\"";
  return StoredZlibOfExactSize(head, "\"}", ' ', size);
}

GameDatabaseBuilder& GameDatabaseBuilder::Version(const std::string& version, const std::string& marker) {
  text_ += marker + "\"" + version + "\";\r\n";
  return *this;
}

GameDatabaseBuilder& GameDatabaseBuilder::Table(const std::string& name, const std::string& json,
                                                const std::string& markerSpelling) {
  // A non-empty markerSpelling replaces the whole name:Object prefix, and name is then not used.
  text_ += (markerSpelling.empty() ? name + ":Object = " : markerSpelling) + json + ";\r\n";
  return *this;
}

GameDatabaseBuilder& GameDatabaseBuilder::Raw(const std::string& text) {
  text_ += text;
  return *this;
}

std::string GameDatabaseBuilder::CompressedOfExactSize(std::size_t size) const {
  return StoredZlibOfExactSize(text_, "", ' ', size);
}

std::string GameDatabaseBuilder::PlainOfExactSize(std::size_t size) const {
  std::string out = text_;
  // Text already at or over size is returned unchanged and never cut.
  if (out.size() < size) out.append(size - out.size(), ' ');
  return out;
}

}  // namespace yz::test
