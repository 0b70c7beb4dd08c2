// How the codec names a received packet: the index it keeps of the installed
// description must name every module and action id exactly as a walk through
// the description does, decode the same values, and follow the description
// when another one takes its place.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"
#include "session/globals.h"
#include "session/protocol/protocol.h"
#include "support/protocol_fixtures.h"
#include "support/test_state.h"

namespace yz {
namespace {

using test::HexBytes;

class CodecIndexTest : public ::testing::Test {
 protected:
  test::TestState state_;
  void SetUp() override { test::InstallProtocolSource(); }

  // Every pair of ids, by the index and by the walk; gives the pairs that
  // name an action.
  static std::vector<std::pair<int, int>> ExpectIndexAgreesWithSearch() {
    std::vector<std::pair<int, int>> named;
    for (int m = 0; m < 256; ++m) {
      for (int a = 0; a < 256; ++a) {
        const PacketNames indexed = NamesOfIds(m, a);
        const PacketNames searched = NamesOfIdsBySearch(m, a);
        EXPECT_EQ(indexed.moduleName, searched.moduleName) << m << "/" << a;
        EXPECT_EQ(indexed.actionName, searched.actionName) << m << "/" << a;
        EXPECT_EQ(indexed.response.Raw(), searched.response.Raw()) << m << "/" << a;
        if (!searched.actionName.empty()) named.emplace_back(m, a);
      }
    }
    return named;
  }

  // Random bodies for each pair, decoded as a packet (through the index)
  // and by the walk's response list: the same values.
  static void ExpectSameValues(const std::vector<std::pair<int, int>>& ids, int rounds) {
    std::mt19937 rng(20131118);
    for (const auto& [m, a] : ids) {
      const PacketNames searched = NamesOfIdsBySearch(m, a);
      for (int round = 0; round < rounds; ++round) {
        std::string body;
        const std::size_t n = rng() % 64;
        for (std::size_t i = 0; i < n; ++i) body += static_cast<char>(rng() % 3 == 0 ? rng() % 4 : rng());
        std::string packet;
        packet += static_cast<char>(m);
        packet += static_cast<char>(a);
        const DecodedPacket decoded = DecodePacket(packet + body);
        ByteStream stream(body);
        const Json expected = DecodeResponseBody(stream, searched.response);
        ASSERT_EQ(decoded.moduleName, searched.moduleName);
        ASSERT_EQ(decoded.actionName, searched.actionName);
        ASSERT_EQ(decoded.body.ToText(), expected.ToText()) << m << "/" << a;
      }
    }
  }
};

TEST_F(CodecIndexTest, TheBuiltInDescriptionIsNamedAsTheWalkNamesIt) {
  const std::vector<std::pair<int, int>> named = ExpectIndexAgreesWithSearch();
  // Every action of the description is reachable by its ids.
  std::size_t actions = 0;
  G().protocol.moduleTable.ForEachMember(
      [&](std::string_view, const Json& module) { actions += module.Get("Object").Size(); });
  ASSERT_GT(actions, 150u);
  EXPECT_GE(named.size() + 10, actions);
  ExpectSameValues(named, 4);
}

// A description with the awkward cases: two keys for one module id, ids
// that are not whole numbers, a missing id, two actions of one id, a module
// named "" and a module without actions.
Json AwkwardDescription() {
  return Json::Parse(R"({
    "ver": "1",
    "Mod": {"1": "Mod_First_Base", "257": "Mod_Shadow_Base", "2.9": "Mod_Second_Base",
            "x3": "Mod_Third_Base", "4": "", "5": "Mod_Empty_Base", "6": 7,
            "9": "Mod_First_Base", "10": "Mod_Missing_Base"},
    "Object": {
      "Mod_First_Base": {"Object": {
        "twice_first": {"module": 1, "action": 3, "response": ["IntUtil"]},
        "twice_second": {"module": 1, "action": 3, "response": ["ShortUtil"]},
        "no_id": {"module": 1, "response": ["ByteUtil", "ByteUtil"]},
        "nearly_four": {"module": 1, "action": 4.00000001, "response": ["ByteUtil"]},
        "four_and_a_half": {"module": 1, "action": 4.5, "response": ["ShortUtil"]},
        "text_id": {"module": 1, "action": "5", "response": ["ShortUtil"]},
        "too_large": {"module": 1, "action": 256, "response": ["ShortUtil"]},
        "negative": {"module": 1, "action": -1, "response": ["ShortUtil"]},
        "listed": {"module": 1, "action": 6, "response": ["ByteUtil", ["ShortUtil", "StringUtil"]]}
      }},
      "Mod_Shadow_Base": {"Object": {"shadow": {"module": 1, "action": 3, "response": []}}},
      "Mod_Second_Base": {"Object": {"second": {"module": 2, "action": 0, "response": ["IntUtil"]}}},
      "Mod_Third_Base": {"Object": {"third": {"module": 0, "action": 1, "response": ["IntUtil"]}}},
      "Mod_Empty_Base": {"Object": []},
      "7": {"Object": {"numbered": {"module": 6, "action": 1, "response": ["ByteUtil"]}}}
    }
  })");
}

TEST_F(CodecIndexTest, AwkwardIdsAreNamedAsTheWalkNamesThem) {
  InstallProtocolDescription(AwkwardDescription(), true);
  const struct {
    int module, action;
    const char* moduleName;
    const char* actionName;
  } cases[] = {
      {1, 3, "Mod_First_Base", "twice_first"},  // the first of two actions of one id; "257" comes later
      {1, 0, "Mod_First_Base", "no_id"},        // a missing id reads 0
      {1, 4, "Mod_First_Base", "nearly_four"},  // within 1e-7
      {1, 5, "Mod_First_Base", "text_id"},      // an id given as text reads as its number
      {1, 255, "Mod_First_Base", ""},
      {1, 6, "Mod_First_Base", "listed"},
      {2, 0, "Mod_Second_Base", "second"},  // "2.9" cuts to 2
      {0, 1, "Mod_Third_Base", "third"},    // a key that is no number reads as 0
      {4, 0, "", ""},                       // a module named ""
      {5, 0, "Mod_Empty_Base", ""},         // a module whose actions are no object
      {6, 1, "7", "numbered"},              // a name given as a number
      {9, 3, "Mod_First_Base", "twice_first"},
      {10, 0, "Mod_Missing_Base", ""},  // named by "Mod" but not described
      {11, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.module) + "/" + std::to_string(c.action));
    const PacketNames names = NamesOfIds(c.module, c.action);
    EXPECT_EQ(names.moduleName, c.moduleName);
    EXPECT_EQ(names.actionName, c.actionName);
  }
  const std::vector<std::pair<int, int>> named = ExpectIndexAgreesWithSearch();
  ExpectSameValues(named, 50);

  const DecodedPacket listed = DecodePacket(HexBytes("01 06 09 00 02 00 05 00 01 61 00 06 00 00"));
  EXPECT_EQ(listed.body.ToText(), R"([9,[[5,"a"],[6,""]]])");
}

TEST_F(CodecIndexTest, AnotherDescriptionTakesEffectWithItsFirstPacket) {
  const std::string heartbeat = HexBytes("00 16 00 00 00 07");
  ASSERT_EQ(DecodePacket(heartbeat).actionName, "server_time");

  // Installed as the program does.
  InstallProtocolDescription(AwkwardDescription(), true);
  EXPECT_EQ(DecodePacket(heartbeat).moduleName, "Mod_Third_Base");
  EXPECT_EQ(DecodePacket(heartbeat).actionName, "");
  EXPECT_EQ(DecodePacket(HexBytes("02 00 00 00 00 07")).body.ToText(), "[7]");

  // The tables replaced in place, as some tests and start-up do.
  const Json source = test::LoadProtocolSource();
  G().protocol.moduleIdTable = source.Get("Mod");
  G().protocol.moduleTable = source.Get("Object");
  EXPECT_EQ(DecodePacket(heartbeat).actionName, "server_time");
  EXPECT_EQ(DecodePacket(HexBytes("02 00 00 00 00 07")).moduleName, "");

  // The same description changed and installed again.
  Json changed = test::LoadProtocolSource();
  Json serverTime = changed.Get("Object").Get("Mod_Player_Base").Get("Object").Get("server_time");
  for (const auto& [types, values] : {std::pair{R"(["ShortUtil"])", "[0]"}, std::pair{R"(["IntUtil"])", "[7]"}}) {
    serverTime.Set("response", Json::Parse(types));
    InstallProtocolDescription(changed, true);
    EXPECT_EQ(DecodePacket(heartbeat).body.ToText(), values) << types;
  }

  // No description at all.
  G().protocol.moduleIdTable = Json();
  G().protocol.moduleTable = Json();
  EXPECT_EQ(DecodePacket(heartbeat).moduleName, "");
  EXPECT_EQ(NamesOfIdsBySearch(0, 22).moduleName, "");
}

// A handler that waits for a reply may see a new login install another
// description; the packet it is handling keeps its names all the while.
TEST_F(CodecIndexTest, ADecodedPacketKeepsItsNamesWhenAnotherDescriptionIsInstalled) {
  const std::string heartbeat = HexBytes("00 16 00 00 00 07");
  std::optional<DecodedPacket> held(DecodePacket(heartbeat));
  {
    const DecodedPacket copy = *held;
    for (int round = 0; round < 3; ++round) {
      InstallProtocolDescription(round % 2 == 0 ? AwkwardDescription() : test::LoadProtocolSource(), true);
      // Names the next packet, which indexes the description anew.
      const DecodedPacket next = DecodePacket(heartbeat);
      EXPECT_EQ(next.moduleName, round % 2 == 0 ? "Mod_Third_Base" : "Mod_Player_Base");
      ResetProtocolIndex();
    }
    EXPECT_EQ(copy.moduleName, "Mod_Player_Base");
    EXPECT_EQ(copy.actionName, "server_time");
    EXPECT_EQ(copy.body.ToText(), "[7]");
  }
  EXPECT_EQ(held->actionName, "server_time");
  held.reset();

  // With every packet gone, naming goes on from the installed description.
  InstallProtocolDescription(AwkwardDescription(), true);
  EXPECT_EQ(DecodePacket(heartbeat).moduleName, "Mod_Third_Base");
}

TEST_F(CodecIndexTest, SmallNumbersAreSharedWithinOneBodyOnly) {
  const Json types = Json::Parse(R"(["IntUtil", "IntUtil", "IntUtil", "BooleanUtil", "BooleanUtil", ["ByteUtil"]])");
  const auto decode = [&](const char* hex) {
    ByteStream stream(HexBytes(hex));
    return DecodeTypedValues(stream, types);
  };
  const char* const bytes = "00 00 00 05 00 00 00 05 00 00 07 D0 01 01 00 02 05 06";
  Json first = decode(bytes);
  ASSERT_EQ(first.ToText(), "[5,5,2000,true,true,[[5],[6]]]");
  EXPECT_EQ(first.At(0).Raw(), first.At(1).Raw());
  EXPECT_EQ(first.At(0).Raw(), first.At(5).At(0).At(0).Raw());
  EXPECT_EQ(first.At(3).Raw(), first.At(4).Raw());

  // The next body makes its own: a value shared with a body still held
  // could be changed through either.
  const Json second = decode(bytes);
  EXPECT_EQ(second.ToText(), first.ToText());
  EXPECT_NE(second.At(0).Raw(), first.At(0).Raw());
  EXPECT_NE(second.At(3).Raw(), first.At(3).Raw());

  // A body decoded after the others were let go reads its own values, not
  // the nodes they held.
  first = Json();
  const Json third = decode("00 00 00 06 00 00 00 05 00 00 00 05 00 00 00");
  EXPECT_EQ(third.ToText(), "[6,5,5,false,false,[]]");
  EXPECT_EQ(second.ToText(), "[5,5,2000,true,true,[[5],[6]]]");
}

}  // namespace
}  // namespace yz
