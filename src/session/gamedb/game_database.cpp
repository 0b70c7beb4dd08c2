#include "session/gamedb/game_database.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "session/protocol/zlib_inflate.h"

namespace yz {
namespace {

// The `lower.size()` bytes of text before `end` equal `lower` (lower case)
// without regard to the case of ASCII letters.
bool EndsWithFolded(std::string_view text, std::size_t end, std::string_view lower) {
  if (end < lower.size()) return false;
  const char* p = text.data() + end - lower.size();
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (AsciiLower(p[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

GameDatabaseContent ParseGameDatabaseFile(std::string_view fileBytes) {
  GameDatabaseContent content;
  std::string owned;
  std::string_view text = fileBytes;
  if (text.size() < kGameDatabasePlainMinimum) {
    owned = ZlibUncompress(text, kFileInflateCap);
    text = owned;
  }
  // The file is GBK; inside the program text is UTF-8. Decoding first keeps
  // the marker searches from matching a GBK trail byte such as "}". Text
  // that is valid UTF-8 already is used as it stands.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!IsValidUtf8(text)) {
    owned = Gb18030ToUtf8(text);
    text = owned;
  }

  // Every marker ends with " = ": one pass over those finds the first
  // occurrence of each marker (letter case ignored) in the order of the text.
  constexpr std::string_view kEquals = " = ";
  std::array<std::string, kGameTableCount> names;  // "types:object", lower case
  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) names[i] = AsciiToLower(kGameTableNames[i]) + ":object";
  std::array<std::size_t, kGameTableCount> starts;
  starts.fill(std::string_view::npos);
  std::size_t versionStart = std::string_view::npos;
  std::size_t missing = kGameTableCount + 1;
  for (std::size_t from = 0; missing > 0 && from + kEquals.size() <= text.size();) {
    const void* hit = memmem(text.data() + from, text.size() - from, kEquals.data(), kEquals.size());
    if (!hit) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    from = at + 1;
    if (versionStart == std::string_view::npos && EndsWithFolded(text, at, "databasever")) {
      // The value starts one character behind the marker, where the opening
      // quote stands. That character is passed over whole: cutting into a
      // longer one would leave the version broken text.
      versionStart = at + kEquals.size();
      if (versionStart < text.size())
        versionStart += std::max<std::size_t>(1, Utf8SequenceLength(text.substr(versionStart)));
      --missing;
      continue;
    }
    if (!EndsWithFolded(text, at, ":object")) continue;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (starts[i] == std::string_view::npos && EndsWithFolded(text, at, names[i])) {
        starts[i] = at + kEquals.size();
        --missing;
      }
    }
  }

  if (versionStart != std::string_view::npos && versionStart <= text.size()) {
    const std::size_t quote = text.find('"', versionStart);
    if (quote != std::string_view::npos)
      content.dataVersion = std::string(text.substr(versionStart, quote - versionStart));
  }
  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) {
    if (starts[i] == std::string_view::npos) continue;
    const std::size_t end = text.find("};", starts[i]);
    if (end == std::string_view::npos) continue;
    // The table's text ends with the "}" of the first "};".
    content.tables[i] = Json::Parse(text.substr(starts[i], end + 1 - starts[i]));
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
  GameDatabaseContent content = ParseGameDatabaseFile(ReadWholeFile(RunPath("zidevi.dll")).value_or(std::string()));
  Globals& globals = G();
  globals.appInfo.dataVersion = std::move(content.dataVersion);
  globals.gameDatabase.gameDataBaseUrl = ConfiguredGameDataBaseUrl();
  for (std::size_t i = 0; i < content.tables.size(); ++i) globals.gameDatabase.tables[i] = std::move(content.tables[i]);
}

}  // namespace yz
