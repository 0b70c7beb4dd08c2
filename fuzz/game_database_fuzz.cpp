// The game database file. A file under 300,000 bytes is one zlib stream, so
// most inputs are compressed here first to reach the text rules: the first
// byte chooses between the input as the file's bytes (0) and the rest of the
// input as its text, compressed (anything else).
#include <zlib.h>

#include <string>
#include <string_view>

#include "check.h"
#include "platform/codepage.h"
#include "session/gamedb/game_database.h"

namespace {

std::string Compress(std::string_view text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                static_cast<uLong>(text.size()), 1) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace yz;
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = data[0] == 0 ? std::string(rest) : Compress(rest);
  const GameDatabaseContent content = ParseGameDatabaseFile(file);
  fuzz::Check(IsValidUtf8(content.dataVersion), "the data version is UTF-8 text");
  fuzz::Check(content.dataVersion.find('"') == std::string::npos, "the data version ends at its quote");
  for (const Json& table : content.tables) fuzz::Check(table.IsEmpty() || table.IsObject(), "a table is an object");
  return 0;
}
