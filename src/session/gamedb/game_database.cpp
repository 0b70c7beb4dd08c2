#include "session/gamedb/game_database.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "session/protocol/zlib_inflate.h"

namespace yz {
namespace {

// ASCII letters folded to lower case; every other byte (UTF-8 sequences
// included) stays, so positions in the copy are positions in the text.
std::string FoldAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Offset of needle (already lower case) in the folded text at or after from,
// or npos.
std::size_t FindFolded(std::string_view folded, std::string_view needle, std::size_t from) {
  if (from > folded.size() || needle.size() > folded.size() - from) return std::string_view::npos;
  const void* hit = memmem(folded.data() + from, folded.size() - from, needle.data(), needle.size());
  if (!hit) return std::string_view::npos;
  return static_cast<std::size_t>(static_cast<const char*>(hit) - folded.data());
}

}  // namespace

GameDatabaseContent ParseGameDatabaseFile(std::string_view fileBytes) {
  GameDatabaseContent content;
  std::string inflated;
  std::string_view bytes = fileBytes;
  if (bytes.size() < kGameDatabasePlainMinimum) {
    inflated = ZlibUncompress(bytes, kFileInflateCap);
    bytes = inflated;
  }
  // The file is GBK; inside the program text is UTF-8. Decoding first keeps
  // the marker searches from matching a GBK trail byte such as "}".
  const std::string text = ToUtf8(bytes);
  const std::string folded = FoldAscii(text);

  // "DataBaseVer = " then the version between double quotes: the value
  // starts 15 characters after the marker's first one.
  constexpr std::string_view kVersionMarker = "databasever = ";
  if (const std::size_t at = FindFolded(folded, kVersionMarker, 0); at != std::string_view::npos) {
    const std::size_t start = at + 15;
    if (start <= text.size()) {
      const std::size_t quote = text.find('"', start);
      if (quote != std::string::npos) content.dataVersion = text.substr(start, quote - start);
    }
  }

  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) {
    const std::string marker = FoldAscii(std::string(kGameTableNames[i]) + ":Object = ");
    const std::size_t at = FindFolded(folded, marker, 0);
    if (at == std::string_view::npos) continue;
    const std::size_t start = at + marker.size();
    const std::size_t end = text.find("};", start);
    if (end == std::string::npos) continue;
    // The table's text ends with the "}" of the first "};".
    content.tables[i] = Json::Parse(std::string_view(text).substr(start, end + 1 - start));
  }
  return content;
}

std::string ConfiguredGameDataBaseUrl() {
  std::string url = ReadIniString(RunPath(kWebSetFile), kGameDataSection, kGameDataBaseUrlKey, "");
  while (!url.empty() && (url.back() == ' ' || url.back() == '\t')) url.pop_back();
  if (!url.empty() && url.back() != '/') url += '/';
  return url;
}

void LoadGameDatabase() {
  const std::string bytes = ReadWholeFile(RunPath("zidevi.dll")).value_or(std::string());
  GameDatabaseContent content = ParseGameDatabaseFile(bytes);
  Globals& globals = G();
  globals.appInfo.dataVersion = std::move(content.dataVersion);
  globals.gameDatabase.gameDataBaseUrl = ConfiguredGameDataBaseUrl();
  for (std::size_t i = 0; i < content.tables.size(); ++i) globals.gameDatabase.tables[i] = std::move(content.tables[i]);
}

}  // namespace yz
