#pragma once
// The game database file "zidevi.dll" beside the program: the data version
// and the sixteen tables of static game data (Types, Items, …, PetExp), each
// a JSON object keyed by the row id as decimal text.

#include <array>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "session/globals.h"

namespace yz {

// A file shorter than this is one zlib stream; one of this size or longer is
// the text itself. The length is the only marker.
inline constexpr std::size_t kGameDatabasePlainMinimum = 300000;

// Where the game-data server's base address is configured: the ini file
// Setting/WebSet.ini, section "GameData", key "BaseUrl" (for example
// "http://data.example/db/vjk/"). Empty by default; without it nothing is
// downloaded from the game-data server.
inline constexpr const char* kWebSetFile = "Setting/WebSet.ini";
inline constexpr const char* kGameDataSection = "GameData";
inline constexpr const char* kGameDataBaseUrlKey = "BaseUrl";

struct GameDatabaseContent {
  std::string dataVersion;                   // "" when the text holds none
  std::array<Json, kGameTableCount> tables;  // in the order of kGameTableNames
};

// The file's bytes to its content: inflated when shorter than 300,000 bytes,
// GBK text decoded to UTF-8, the version and each table found by its marker
// (letter case ignored). A table that is missing or does not parse is empty.
GameDatabaseContent ParseGameDatabaseFile(std::string_view fileBytes);

// The configured base address of the game-data server, ending in "/" when
// set.
std::string ConfiguredGameDataBaseUrl();

// The start-up load: reads RunPath("zidevi.dll") once and sets
// G().appInfo.dataVersion, G().gameDatabase.gameDataBaseUrl and the sixteen
// tables. Logs nothing and never fails.
void LoadGameDatabase();

}  // namespace yz
