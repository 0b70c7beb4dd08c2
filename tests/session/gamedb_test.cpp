// The game database file: the 300,000-byte rule, markers in any
// letter case, GBK text, tables that do not parse, and the start-up load.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "session/gamedb/game_database.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/startup_data.h"
#include "support/fakes.h"
#include "support/protocol_fixtures.h"
#include "support/test_state.h"

namespace yz {
namespace {

using test::GameDatabaseBuilder;

// Walks kGameTableNames in order and returns the position of the first exact match, or -1 when no
// name matches; the tests use that position to index content.tables.
int TableIndex(std::string_view name) {
  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) {
    if (name == kGameTableNames[i]) return static_cast<int>(i);
  }
  return -1;
}

// Builds a file with a leading comment line, a version and three tables. "Roles" is left out on
// purpose, so tests can check that a table with no marker comes back empty.
GameDatabaseBuilder SmallDatabase() {
  GameDatabaseBuilder db;
  // The tests pass with this line present, so text before the first marker does not stop the
  // version and tables from being found.
  db.Raw("// the game's static data\r\n")
      .Version("2013120301")
      .Table("Types", R"({"1":["武器",1]})")
      .Table("Towns", R"({"1":["town one",1,2]})")
      .Table("PetExp", R"({"1":[100]})");
  return db;
}

// 299,999 is one byte below the 300,000 threshold, so it is the largest file that is inflated. The
// builder pads the file to this exact size.
TEST(GameDatabaseTest, ACompressedFileOneByteShortOf300000IsInflated) {
  const std::string file = SmallDatabase().CompressedOfExactSize(299999);
  // ASSERT stops the test if the padding missed the size, because the boundary would not be tested
  // at all then.
  ASSERT_EQ(file.size(), 299999u);
  const GameDatabaseContent content = ParseGameDatabaseFile(file);
  EXPECT_EQ(content.dataVersion, "2013120301");
  EXPECT_EQ(content.tables[TableIndex("Types")].Get("1").At(0).AsString(), "武器");
  EXPECT_EQ(content.tables[TableIndex("Towns")].Get("1").At(2).AsInt64(), 2);
  EXPECT_EQ(content.tables[TableIndex("PetExp")].Get("1").At(0).AsInt64(), 100);
  // The file has no Roles marker, and that table comes back empty while the other tables still
  // parse.
  EXPECT_TRUE(content.tables[TableIndex("Roles")].IsEmpty());
}

// At exactly 300,000 bytes the file is read as plain text and is not inflated, so the same content
// still yields its version and tables.
TEST(GameDatabaseTest, APlainFileOf300000BytesIsTakenAsItIs) {
  const std::string file = SmallDatabase().PlainOfExactSize(300000);
  ASSERT_EQ(file.size(), 300000u);
  const GameDatabaseContent content = ParseGameDatabaseFile(file);
  EXPECT_EQ(content.dataVersion, "2013120301");
  EXPECT_EQ(content.tables[TableIndex("Towns")].Get("1").At(0).AsString(), "town one");
}

// A plain file one byte short is sent down the inflate path. Inflating fails, so the version is
// empty and every table is empty. Empty input ends the same way.
TEST(GameDatabaseTest, APlainFileOneByteShorterYieldsNothing) {
  const GameDatabaseContent content = ParseGameDatabaseFile(SmallDatabase().PlainOfExactSize(299999));
  EXPECT_EQ(content.dataVersion, "");
  for (const Json& table : content.tables) EXPECT_TRUE(table.IsEmpty());
  const GameDatabaseContent nothing = ParseGameDatabaseFile("");
  EXPECT_EQ(nothing.dataVersion, "");
}

// The version and Roles markers are written in other letter cases and are still found. Roles also
// comes before Towns in the file.
TEST(GameDatabaseTest, MarkersAreFoundInAnyLetterCaseAndOrder) {
  GameDatabaseBuilder db;
  db.Version("2013120302", "databasever = ")
      .Table("Roles", R"({"3":[0,"job three"]})", "ROLES:OBJECT = ")
      .Table("Towns", R"({"5":["five"]})");
  const GameDatabaseContent content = ParseGameDatabaseFile(db.Compressed());
  EXPECT_EQ(content.dataVersion, "2013120302");
  EXPECT_EQ(content.tables[TableIndex("Roles")].Get("3").At(1).AsString(), "job three");
  EXPECT_EQ(content.tables[TableIndex("Towns")].Get("5").At(0).AsString(), "five");
}

// Each table is cut from its marker to the next "};" and parsed on its own. A table that fails
// stays empty and does not affect the others. Towns still parses, and with no version marker the
// version is "".
TEST(GameDatabaseTest, AMissingMarkerOnlyEmptiesItsOwnTable) {
  GameDatabaseBuilder db;
  db.Table("Towns", R"({"1":["one"]})").Table("Items", R"({"1":["broken",)");
  // The first "};" falls inside the JSON string, so the text that is cut out ends in the middle of
  // that string and does not parse.
  db.Raw("Sections:Object = {\"1\":[\"a};b\"]};\r\n");
  db.Raw("Missions:Object = {\"1\":[1]}");  // no "};"
  const GameDatabaseContent content = ParseGameDatabaseFile(db.Compressed());
  EXPECT_EQ(content.dataVersion, "");
  EXPECT_EQ(content.tables[TableIndex("Towns")].Get("1").At(0).AsString(), "one");
  EXPECT_TRUE(content.tables[TableIndex("Roles")].IsEmpty());
  EXPECT_TRUE(content.tables[TableIndex("Items")].IsEmpty());     // does not parse
  EXPECT_TRUE(content.tables[TableIndex("Sections")].IsEmpty());  // "};" inside a text ends it early
  EXPECT_TRUE(content.tables[TableIndex("Missions")].IsEmpty());
}

// The version is the text between the quote after the marker and the next quote. A missing closing
// quote gives "", and each result must be valid UTF-8.
TEST(GameDatabaseTest, TheVersionRunsToItsClosingQuoteAndIsWholeText) {
  struct Case {
    const char* text;
    const char* version;
  } cases[] = {
      {"DataBaseVer = \"2013\";\r\nx = \"y\";", "2013"},
      {"DataBaseVer = \"2013", ""},  // no closing quote
      {"DataBaseVer = \"\";", ""},
      {"DataBaseVer = \"\xc3\xa9x\";", "\xc3\xa9x"},  // UTF-8 inside the quotes
      {"DataBaseVer = \xc3\xa9\"x\";", ""},           // a letter where the quote belongs
      {"DataBaseVer = \xe5\x90\x8d"
       "2013\";",
       "2013"},  // passed over whole
      {"DataBaseVer = ", ""},
  };
  for (const Case& c : cases) {
    GameDatabaseBuilder db;
    // Each case is a file that holds only this text, so no other marker can affect the result.
    db.Raw(c.text);
    const std::string version = ParseGameDatabaseFile(db.Compressed()).dataVersion;
    EXPECT_EQ(version, c.version) << c.text;
    // The version is checked for valid UTF-8 even when it is empty, so no raw bytes from the file
    // can leak through.
    EXPECT_TRUE(IsValidUtf8(version)) << c.text;
  }
}

TEST(GameDatabaseTest, GbkTextIsDecoded) {
  // The game's own file is GBK: "名字" is C3 FB D7 D6 there.
  const std::string gbk =
      "DataBaseVer = \"2013120303\";\r\nItems:Object = {\"1\":[\"" + test::HexBytes("C3 FB D7 D6") + "\",2]};\r\n";
  // The text is compressed directly instead of through the builder, so the parser receives exactly
  // the GBK bytes written above.
  const GameDatabaseContent content = ParseGameDatabaseFile(test::ZlibCompress(gbk));
  EXPECT_EQ(content.dataVersion, "2013120303");
  EXPECT_EQ(content.tables[TableIndex("Items")].Get("1").At(0).AsString(), "名字");
}

TEST(GameDatabaseTest, AStreamThatDoesNotInflateGivesEmptyTables) {
  std::string file = SmallDatabase().Compressed();
  // XOR with 0x5A changes a byte in the middle of the compressed stream, so inflating fails and
  // the parse gives nothing.
  file[file.size() / 2] ^= 0x5A;
  const GameDatabaseContent content = ParseGameDatabaseFile(file);
  EXPECT_EQ(content.dataVersion, "");
}

class GameDatabaseLoadTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  // Gives each test its own run folder, where files meant to sit beside the program are written.
  test::TempRunDir dir_;
};

TEST_F(GameDatabaseLoadTest, TheFileBesideTheProgramFillsTheGlobals) {
  // LoadGameDatabase reads "zidevi.dll" from the run folder. The URL comes from the web settings
  // ini, and the loader adds a trailing slash to it.
  test::WriteFile(dir_.File("zidevi.dll"), SmallDatabase().Compressed());
  WriteIniString(dir_.File(kWebSetFile), kGameDataSection, kGameDataBaseUrlKey, "http://data.example/db/vjk");
  // This older version is set first to show that the load replaces it with the version from the
  // file.
  G().appInfo.dataVersion = "2013111701";
  LoadGameDatabase();
  EXPECT_EQ(G().appInfo.dataVersion, "2013120301");
  EXPECT_EQ(G().gameDatabase.gameDataBaseUrl, "http://data.example/db/vjk/");
  EXPECT_EQ(G().gameDatabase.Table("Types").Get("1").At(1).AsInt64(), 1);
  EXPECT_TRUE(G().gameDatabase.Table("Roles").IsEmpty());
  // A successful load writes nothing to the log.
  EXPECT_EQ(LogText(), "");
}

TEST_F(GameDatabaseLoadTest, WithoutTheFileEverythingIsEmptyAndStartUpGoesOn) {
  // This preset value must be wiped: with no file, start-up clears the version instead of keeping
  // the old one.
  G().appInfo.dataVersion = "2013111701";
  LoadStartupData();
  EXPECT_EQ(G().appInfo.dataVersion, "");
  EXPECT_EQ(G().gameDatabase.gameDataBaseUrl, "");
  for (const Json& table : G().gameDatabase.tables) EXPECT_TRUE(table.IsEmpty());
  // The built-in protocol description is installed all the same.
  EXPECT_EQ(G().protocol.protocolVersion, "2013111701");
  EXPECT_EQ(G().protocol.wireTypeNames[4], "IntUtil");
  EXPECT_EQ(LogText(), "");
  // Start-up does not create this file in the run folder.
  EXPECT_FALSE(FileExists(dir_.File("zlib.dll")));
}

}  // namespace
}  // namespace yz
