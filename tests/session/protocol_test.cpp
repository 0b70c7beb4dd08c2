// The protocol description: inflation with its caps, the
// built-in description, installing, and fetching from the cache file or the
// game-data server (a fake HTTP server on 127.0.0.1).
#include "session/protocol/protocol.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/files.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/protocol/zlib_inflate.h"
#include "session/status_codes.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/protocol_fixtures.h"
#include "support/test_state.h"

namespace yz {
namespace {

using test::ProtocolBuilder;

// Each malformed input gives an empty string rather than a partial result: an empty or non-zlib
// input, a stream cut short by one byte, or one whose checksum fails.
TEST(ZlibUncompressTest, InflatesOneStreamAndNothingElse) {
  const std::string text = "the quick brown fox jumps over the lazy dog";
  EXPECT_EQ(ZlibUncompress(test::ZlibCompress(text)), text);
  EXPECT_EQ(ZlibUncompress(""), "");
  EXPECT_EQ(ZlibUncompress("not a zlib stream at all"), "");
  const std::string packed = test::ZlibCompress(text);
  EXPECT_EQ(ZlibUncompress(packed.substr(0, packed.size() - 1)), "");  // incomplete
  EXPECT_EQ(ZlibUncompress(packed + "trailing"), text);                // as uncompress: bytes after the end are ignored
  // The last byte belongs to the trailer, so the deflate data still decodes and only the checksum
  // check can refuse it.
  std::string corrupt = packed;
  corrupt[corrupt.size() - 1] ^= 0x55;  // Adler-32
  EXPECT_EQ(ZlibUncompress(corrupt), "");
}

TEST(ZlibUncompressTest, MoreThanAHundredTimesTheInputIsRefused) {
  // A bomb: 50 MB of zeros in some 50 kB.
  const std::string bomb = test::ZlibCompress(std::string(50u << 20, '\0'));
  // Guards the premise: the compressed size times 100 is below the 50 MiB output, so the
  // hundredfold rule is what refuses it.
  ASSERT_LT(bomb.size() * 100, 50u << 20);
  EXPECT_EQ(ZlibUncompress(bomb), "");
  // The 64 MiB packet cap would hold the 50 MiB output, so an explicit cap does not lift the
  // hundredfold limit.
  EXPECT_EQ(ZlibUncompress(bomb, kPacketInflateCap), "");

  // Exactly 100 times fits; one byte more does not.
  const std::string stored = test::StoredZlibOfExactSize("", "", 'a', 1000);  // content 989 bytes
  EXPECT_EQ(ZlibUncompress(stored).size(), 989u);
  EXPECT_EQ(ZlibUncompress(stored, 989).size(), 989u);
  EXPECT_EQ(ZlibUncompress(stored, 988), "");
  // A thousand repeated bytes deflate to a short stream that still expands no more than a
  // hundredfold, so the whole output comes back.
  const std::string ninetyNine = test::ZlibCompress(std::string(1000, 'x'));
  EXPECT_LE(ninetyNine.size() * 100, 1000u * 100);
  EXPECT_EQ(ZlibUncompress(ninetyNine).size(), 1000u);
}

TEST(ZlibUncompressTest, CapsAreThoseOfTheHouseRules) {
  // 64 MiB for packets, 16 MiB for the description and 1 GiB for files.
  EXPECT_EQ(kPacketInflateCap, 64u * 1024 * 1024);
  EXPECT_EQ(kDescriptionInflateCap, 16u * 1024 * 1024);
  EXPECT_EQ(kFileInflateCap, 0x40000000u);
}

class ProtocolTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  // Fills the wire type names before every test; the consistency test checks the response types
  // against them.
  void SetUp() override { InitWireTypeNames(); }

  static ProtocolBuilder Description(const std::string& version) {
    // A minimal description: module 0 named Mod_Player_Base with one action, server_time, id 22,
    // an empty request and a single IntUtil response.
    ProtocolBuilder builder(version);
    builder.Module(0, "Mod_Player_Base").Action("Mod_Player_Base", "server_time", 22, "[]", R"(["IntUtil"])");
    return builder;
  }

  // A session whose server id names the cache file.
  static SessionContext SessionOf(const std::string& serverId) {
    SessionContext session;
    session.connection.serverId = serverId;
    return session;
  }

  // Temporary run folder; cache files sit under its Setting folder as PTL_ followed by the server
  // id.
  test::TempRunDir dir_;
};

TEST_F(ProtocolTest, WireTypeNamesInTheirOrder) {
  const std::array<std::string, 9> expected = {"BooleanUtil", "ByteUtil",  "DoubleUtil", "FloatUtil", "IntUtil",
                                               "LongUtil",    "ShortUtil", "StringUtil", "JSONUtil"};
  // Compared as one array, so order counts as well as spelling.
  EXPECT_EQ(G().protocol.wireTypeNames, expected);
}

TEST_F(ProtocolTest, NothingIsInstalledBeforeStartUp) {
  EXPECT_EQ(G().protocol.protocolVersion, "");
  EXPECT_TRUE(G().protocol.moduleTable.IsEmpty());
  EXPECT_TRUE(G().protocol.moduleIdTable.IsEmpty());
  EXPECT_TRUE(G().protocol.statusCodeTable.IsEmpty());
}

TEST_F(ProtocolTest, TheBuiltInDescriptionIsTheSourceFile) {
  // A null description with false installs the built-in one. It must match the source file section
  // for section and log nothing.
  InstallProtocolDescription(Json(), false);
  EXPECT_EQ(LogText(), "");
  const ProtocolTables& tables = G().protocol;
  EXPECT_EQ(tables.protocolVersion, "2013111701");
  const Json source = test::LoadProtocolSource();
  ASSERT_TRUE(source.IsObject());
  EXPECT_EQ(tables.moduleTable.ToText(), source.Get("Object").ToText());
  EXPECT_EQ(tables.moduleIdTable.ToText(), source.Get("Mod").ToText());
  EXPECT_EQ(tables.statusCodeTable.ToText(), source.Get("Int").ToText());
}

TEST_F(ProtocolTest, TheSourceFileIsConsistent) {
  const Json source = test::LoadProtocolSource();
  ASSERT_TRUE(source.IsObject()) << test::ProtocolSourcePath();
  EXPECT_EQ(source.Get("ver").AsString(), "2013111701");
  EXPECT_EQ(source.Get("Mod").Size(), 118u);
  // Only a downloaded description knows these two.
  EXPECT_FALSE(source.Get("Object").Has("Mod_MissionBox_Base"));
  EXPECT_FALSE(source.Get("Object").Has("Mod_WorldWar_Base"));
  InitWireTypeNames();
  const std::set<std::string> names(G().protocol.wireTypeNames.begin(), G().protocol.wireTypeNames.end());
  // Accepts a list whose leaves are all known wire type names. Nested lists are checked
  // recursively, and anything else, including a non-list, fails.
  std::function<bool(const Json&)> typesValid = [&](const Json& list) {
    if (!list.IsArray()) return false;
    for (std::size_t i = 0; i < list.Size(); ++i) {
      const Json t = list.At(i);
      if (t.IsArray() ? !typesValid(t) : !(t.IsString() && names.count(t.AsString()))) return false;
    }
    return true;
  };
  // Mod maps each module id to a name. The module object must repeat that id and list its actions
  // in Actions in the same order as its Object members. Each action must carry the module's id, an
  // action id in 0..255 that is distinct within the module, and valid request and response lists.
  source.Get("Mod").ForEachMember([&](std::string_view id, const Json& name) {
    const Json module = source.Get("Object").Get(name.AsString());
    ASSERT_TRUE(module.IsObject()) << name.AsString();
    EXPECT_EQ(std::to_string(module.Get("module").AsInt64()), id) << name.AsString();
    std::set<int64_t> actionIds;
    std::size_t index = 0;
    module.Get("Object").ForEachMember([&](std::string_view action, const Json& entry) {
      EXPECT_EQ(module.Get("Actions").At(index++).AsString(), action) << name.AsString();
      EXPECT_EQ(entry.Get("module").AsInt64(), module.Get("module").AsInt64()) << action;
      const int64_t actionId = entry.Get("action").AsInt64();
      EXPECT_TRUE(actionId >= 0 && actionId <= 255) << action;
      EXPECT_TRUE(actionIds.insert(actionId).second) << name.AsString() << " " << action << " id " << actionId;
      EXPECT_TRUE(typesValid(entry.Get("request"))) << action;
      EXPECT_TRUE(typesValid(entry.Get("response"))) << action;
    });
    // Actions may hold no names beyond the members walked.
    EXPECT_EQ(module.Get("Actions").Size(), index) << name.AsString();
  });
  EXPECT_EQ(source.Get("Object").Size(), 118u);
  // Status keys are dotted, and every value fits in a byte.
  source.Get("Int").ForEachMember([&](std::string_view key, const Json& value) {
    EXPECT_NE(key.find('.'), std::string_view::npos) << key;
    EXPECT_TRUE(value.IsInt() && value.AsInt64() >= 0 && value.AsInt64() <= 255) << key;
  });
  const Json ints = source.Get("Int");
  for (const char* name : {"Player.SUCCEED", "Player.FIRST_TIME", "Player.DUPLICATED_NICKNAME", "Player.DISABLE_LOGIN",
                           "Player.SUCCESS", "Player.NOT_ENOUGH_INGOT", "Player.FULL_BUY_TIMES", "Town.SUCCESS",
                           "SuperDeploy.SUCCEED", "Item.ACTION_SUCCESS", "Zodiac.BAG_FULL",
                           "MultipleMission.START_MULTIPLE_MISSION", "Player.PLAYER_LEVEL", "Player.STATE_POINT"}) {
    EXPECT_TRUE(ints.Has(name)) << name;
  }
  EXPECT_EQ(ints.Get("Player.UPDATE_PRACTICE").AsInt64(), 80);
  EXPECT_EQ(ints.Get("Player.CANCEL_PRACTICE").AsInt64(), 83);
  EXPECT_EQ(ints.Get("Player.ONE_WARNING").AsInt64(), 71);
  EXPECT_EQ(ints.Get("Player.ACTION_FAILED").AsInt64(), 78);
  EXPECT_EQ(ints.Get("SuperDeploy.FULL_DEPLOY").AsInt64(), 6);
  // The login statuses and the update keys are told apart by value.
  const std::set<int64_t> statuses = {ints.Get("Player.SUCCEED").AsInt64(), ints.Get("Player.FIRST_TIME").AsInt64(),
                                      ints.Get("Player.DUPLICATED_NICKNAME").AsInt64(),
                                      ints.Get("Player.DISABLE_LOGIN").AsInt64(), 1};
  EXPECT_EQ(statuses.size(), 5u);
}

TEST_F(ProtocolTest, InstallingAGivenDescriptionSharesItAsItIs) {
  Json description = Json::Parse(R"({"ver": 2013111702, "Mod": {"0": "Mod_Player_Base"}, "Int": {"A.B": 3}})");
  // With true, the given object is installed as it is. The numeric ver becomes the text
  // 2013111702, Mod is shared rather than rebuilt, and an absent Object leaves the module table
  // empty.
  InstallProtocolDescription(description, true);
  EXPECT_EQ(G().protocol.protocolVersion, "2013111702");
  EXPECT_EQ(G().protocol.moduleIdTable.Raw(), description.Get("Mod").Raw());
  EXPECT_TRUE(G().protocol.moduleTable.IsEmpty());
  EXPECT_EQ(StatusConstant("A.B").value_or(Json()).AsInt64(), 3);
  EXPECT_FALSE(StatusConstant("A.C").has_value());

  // An object with no sections empties the version and the tables again.
  InstallProtocolDescription(Json::Object(), true);
  EXPECT_EQ(G().protocol.protocolVersion, "");
  EXPECT_TRUE(G().protocol.moduleIdTable.IsEmpty());
}

TEST_F(ProtocolTest, AnEmptyVersionIsReportedAndChangesNothing) {
  SessionContext session = SessionOf("12");
  FetchProtocolDescription(session, "");
  // Nothing is fetched or installed for an empty version; only the log says so.
  EXPECT_NE(LogText().find(kLogUnknownVersion), std::string::npos);
  EXPECT_EQ(G().protocol.protocolVersion, "");
}

TEST_F(ProtocolTest, TheInstalledVersionIsNotFetchedAgain) {
  test::FakeHttpServer server;
  G().gameDatabase.gameDataBaseUrl = server.url("/db/vjk/");
  InstallProtocolDescription(Json(), false);
  SessionContext session = SessionOf("12");
  // A garbage cache file that draws no complaint shows the cache is not even read.
  test::WriteFile(ProtocolCachePath("12"), "garbage");
  FetchProtocolDescription(session, "2013111701");
  EXPECT_EQ(LogText(), "");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ProtocolTest, ACacheFileOfTheWantedVersionIsInstalledQuietly) {
  test::FakeHttpServer server;
  G().gameDatabase.gameDataBaseUrl = server.url("/db/vjk/");
  // The cache file of server 12 is Setting/PTL_12, stored compressed.
  test::WriteFile(dir_.File("Setting/PTL_12"), Description("2014010101").Compressed());
  SessionContext session = SessionOf("12");
  FetchProtocolDescription(session, "2014010101");
  EXPECT_EQ(G().protocol.protocolVersion, "2014010101");
  EXPECT_EQ(G().protocol.moduleIdTable.Get("0").AsString(), "Mod_Player_Base");
  EXPECT_EQ(LogText(), "");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ProtocolTest, ACacheFileOfAnotherVersionIsReplacedByTheDownload) {
  test::FakeHttpServer server;
  G().gameDatabase.gameDataBaseUrl = server.url("/db/vjk/");
  const std::string fresh = Description("2014010102").CompressedOfExactSize(12000);
  // The download address is the base address, then protocols/, the version and .txt; 12000 bytes
  // clears the size floor.
  server.SetResponse("/db/vjk/protocols/2014010102.txt", 200, fresh);
  test::WriteFile(dir_.File("Setting/PTL_12"), Description("2014010101").Compressed());
  SessionContext session = SessionOf("12");
  FetchProtocolDescription(session, "2014010102");
  const std::string log = LogText();
  EXPECT_NE(log.find(kLogCacheWrongVersion), std::string::npos) << log;
  EXPECT_NE(log.find(kLogDownloadOk), std::string::npos) << log;
  EXPECT_LT(log.find(kLogCacheWrongVersion), log.find(kLogDownloadOk));
  EXPECT_EQ(G().protocol.protocolVersion, "2014010102");
  EXPECT_EQ(ReadWholeFile(dir_.File("Setting/PTL_12")).value_or(""), fresh);  // still compressed
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST_F(ProtocolTest, ACorruptCacheFileLeadsToTheDownloadAndStays) {
  test::FakeHttpServer server;
  G().gameDatabase.gameDataBaseUrl = server.url("/db/vjk/");
  test::WriteFile(dir_.File("Setting/PTL_12"), "corrupt");
  SessionContext session = SessionOf("12");
  FetchProtocolDescription(session, "2014010102");  // the server has nothing: 404 page
  const std::string log = LogText();
  EXPECT_NE(log.find(kLogCacheUnparsable), std::string::npos) << log;
  EXPECT_NE(log.find(kLogDownloadFailed), std::string::npos) << log;
  // A failed download leaves the corrupt cache file untouched and nothing installed.
  EXPECT_EQ(ReadWholeFile(dir_.File("Setting/PTL_12")).value_or(""), "corrupt");
  EXPECT_EQ(G().protocol.protocolVersion, "");
}

TEST_F(ProtocolTest, ADescriptionInflatesToSixteenMebibytesAtMost) {
  // A cache file of the wanted version that is valid but inflates one byte
  // past the cap reads as unparsable; the download is asked for instead.
  test::FakeHttpServer server;
  G().gameDatabase.gameDataBaseUrl = server.url("/db/vjk/");
  std::string text = Description("2014010109").Text();
  ASSERT_EQ(text.back(), '}');
  text.pop_back();
  const std::string head = text + ",\"pad\":\"";
  // Stored, not deflated: far below the hundredfold rule.
  const std::string packed = test::ZlibCompress(head + std::string((16u << 20) + 1 - head.size() - 2, 'x') + "\"}", 0);
  test::WriteFile(dir_.File("Setting/PTL_12"), packed);
  SessionContext session = SessionOf("12");
  FetchProtocolDescription(session, "2014010109");
  EXPECT_NE(LogText().find(kLogCacheUnparsable), std::string::npos) << LogText();
  EXPECT_EQ(G().protocol.protocolVersion, "");
}

// Fewer than 10000 downloaded bytes count as a failed download and are not cached; exactly 10000
// are installed and written to the cache.
TEST_F(ProtocolTest, TenThousandBytesAreTheLeastADownloadMayHave) {
  test::FakeHttpServer server;
  G().gameDatabase.gameDataBaseUrl = server.url("/db/vjk/");
  const std::string tooShort = Description("2014010103").CompressedOfExactSize(9999);
  const std::string justEnough = Description("2014010104").CompressedOfExactSize(10000);
  ASSERT_EQ(tooShort.size(), 9999u);
  ASSERT_EQ(justEnough.size(), 10000u);
  server.SetResponse("/db/vjk/protocols/2014010103.txt", 200, tooShort);
  server.SetResponse("/db/vjk/protocols/2014010104.txt", 200, justEnough);
  SessionContext session = SessionOf("7");

  FetchProtocolDescription(session, "2014010103");
  EXPECT_NE(LogText().find(kLogDownloadFailed), std::string::npos);
  EXPECT_EQ(G().protocol.protocolVersion, "");
  EXPECT_FALSE(FileExists(dir_.File("Setting/PTL_7")));

  ClearLog();
  FetchProtocolDescription(session, "2014010104");
  EXPECT_NE(LogText().find(kLogDownloadOk), std::string::npos) << LogText();
  EXPECT_EQ(G().protocol.protocolVersion, "2014010104");
  EXPECT_TRUE(FileExists(dir_.File("Setting/PTL_7")));
}

TEST_F(ProtocolTest, ADownloadOfTheWrongVersionIsNeitherInstalledNorCached) {
  test::FakeHttpServer server;
  G().gameDatabase.gameDataBaseUrl = server.url("/db/vjk/");
  // The page for 2014010105 carries a description of 2014010106.
  server.SetResponse("/db/vjk/protocols/2014010105.txt", 200, Description("2014010106").CompressedOfExactSize(11000));
  InstallProtocolDescription(Json(), false);
  SessionContext session = SessionOf("7");
  FetchProtocolDescription(session, "2014010105");
  EXPECT_NE(LogText().find(kLogDownloadWrongVersion), std::string::npos) << LogText();
  // The built-in description installed beforehand stays.
  EXPECT_EQ(G().protocol.protocolVersion, "2013111701");
  EXPECT_FALSE(FileExists(dir_.File("Setting/PTL_7")));

  // A second login with the same page tries again.
  FetchProtocolDescription(session, "2014010105");
  // A refused version is not remembered, so each fetch asks again.
  EXPECT_EQ(server.RequestCount("/db/vjk/protocols/2014010105.txt"), 2);
}

TEST_F(ProtocolTest, ALongDownloadThatIsNoDescriptionIsReported) {
  test::FakeHttpServer server;
  G().gameDatabase.gameDataBaseUrl = server.url("/db/vjk/");
  // 20000 bytes clears the 10000-byte floor, so the body is parsed despite the 404 status. It is
  // reported as unparsable rather than as a failed download.
  server.SetResponse("/db/vjk/protocols/2014010107.txt", 404, std::string(20000, '<'));
  SessionContext session = SessionOf("7");
  FetchProtocolDescription(session, "2014010107");
  EXPECT_NE(LogText().find(kLogDownloadUnparsable), std::string::npos) << LogText();
  EXPECT_EQ(G().protocol.protocolVersion, "");
}

TEST_F(ProtocolTest, WithoutABaseAddressNothingIsDownloaded) {
  SessionContext session = SessionOf("7");
  // No gameDataBaseUrl is set here, so the fetch fails without any request.
  FetchProtocolDescription(session, "2014010108");
  EXPECT_NE(LogText().find(kLogDownloadFailed), std::string::npos);
}

TEST_F(ProtocolTest, TheCacheFileStaysInsideTheSettingFolder) {
  // Ids with separators, colons and parent steps must each map to a name inside Setting that
  // starts with PTL_ and contains none of them.
  for (const char* id : {"..\\x", "../../etc/passwd", "a:b", "..", "x/../../y"}) {
    const std::string path = ProtocolCachePath(id);
    const std::string folder = dir_.File("Setting/");
    ASSERT_EQ(path.rfind(folder, 0), 0u) << id;
    const std::string name = path.substr(folder.size());
    EXPECT_EQ(name.rfind("PTL_", 0), 0u) << id;
    EXPECT_EQ(name.find_first_of("/\\:"), std::string::npos) << id;
    EXPECT_EQ(name.find(".."), std::string::npos) << id;
  }

  test::FakeHttpServer server;
  G().gameDatabase.gameDataBaseUrl = server.url("/db/vjk/");
  server.SetResponse("/db/vjk/protocols/2014010109.txt", 200, Description("2014010109").CompressedOfExactSize(10500));
  // The download for an id with a parent step is cached at the cleaned path. Nothing is written at
  // x in the run folder, where the parent step would point.
  SessionContext session = SessionOf("..\\x");
  FetchProtocolDescription(session, "2014010109");
  EXPECT_TRUE(FileExists(ProtocolCachePath("..\\x")));
  EXPECT_FALSE(FileExists(dir_.File("x")));
  EXPECT_EQ(G().protocol.protocolVersion, "2014010109");
}

}  // namespace
}  // namespace yz
