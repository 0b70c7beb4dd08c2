/*
 * Tests how DispatchPlayerReply applies "get_player_info" and "get_game_assistant_info" replies to
 * a SessionContext. Each Expected table pairs a body position with the value sent there and a
 * getter for the session field it should fill. PlayerInfoBody and AssistantBody turn a table into
 * a zero-filled array, and each test dispatches that body and reads back through the same getters.
 * Other cases show reals truncated toward zero, a byte-sized field wrapping, the camp salary flag,
 * and short or mistyped bodies being dropped whole.
 */
#include <cstdint>
#include <functional>

#include "player_test_fixture.h"

namespace yz::test {
namespace {

using PlayerInfoTest = PlayerReplyTest;

// One reply position, the value placed there, and a getter for the session field that position
// should fill; the getter widens to int64_t so 32- and 64-bit fields compare the same way.
struct Expected {
  std::size_t position;
  int64_t sent;
  std::function<int64_t(const SessionContext&)> stored;
};

// Position 0 always gets the name text and every other position stays 0 unless listed; values at
// or past size are left out, so a shorter body simply lacks them.
Json PlayerInfoBody(std::size_t size, const std::vector<Expected>& values) {
  Json body = ZeroBody(size);
  body.Put(0, Json::FromString("云中鹤"));
  for (const Expected& v : values) {
    if (v.position < size) body.Put(v.position, Json::FromInt(v.sent));
  }
  return body;
}

// Static, so the body builder and the checks walk the very same entries. Positions 11, 14, 21, 24
// and 25 are never filled and stay 0. 8'589'934'597 is 2^33 + 5 and 4'294'967'298 is 2^32 + 2, so
// coins and experience only compare equal if they keep more than 32 bits.
const std::vector<Expected>& PlayerInfoFields() {
  static const std::vector<Expected> fields = {
      {1, 31, [](const SessionContext& s) { return s.player.level; }},
      {2, 502, [](const SessionContext& s) { return s.player.ingot; }},
      {3, 8'589'934'597, [](const SessionContext& s) { return s.player.coins; }},
      {4, 1200, [](const SessionContext& s) { return s.player.health; }},
      {5, 1500, [](const SessionContext& s) { return s.player.maxHealth; }},
      {6, 150, [](const SessionContext& s) { return s.player.power; }},
      {7, 4'294'967'298, [](const SessionContext& s) { return s.player.experience; }},
      {8, 6'000'000'000, [](const SessionContext& s) { return s.player.maxExperience; }},
      {9, 7, [](const SessionContext& s) { return s.player.townId; }},
      {10, 110, [](const SessionContext& s) { return s.player.infoValue10; }},
      {12, 112, [](const SessionContext& s) { return s.player.transport; }},
      {13, 6, [](const SessionContext& s) { return s.player.vipLevel; }},
      {15, 3600, [](const SessionContext& s) { return s.countdowns[avatarCooldown]; }},
      {16, 116, [](const SessionContext& s) { return s.player.mainRoleId; }},
      {17, 3, [](const SessionContext& s) { return s.player.jobId; }},
      {18, 250, [](const SessionContext& s) { return s.player.infoValue18; }},
      {19, 119, [](const SessionContext& s) { return s.player.townKey; }},
      {20, 120, [](const SessionContext& s) { return s.player.fame; }},
      {22, 20, [](const SessionContext& s) { return s.player.extraPower; }},
      {23, 123, [](const SessionContext& s) { return s.player.maxExtraPower; }},
      {26, 126, [](const SessionContext& s) { return s.player.maxMissionLock; }},
      {27, 127, [](const SessionContext& s) { return s.player.infoValue27; }},
  };
  return fields;
}

// maxPower is expected to be 200, a number no position carries, so the handler sets it itself
// rather than copying a sent value.
TEST_F(PlayerInfoTest, FillsEveryListedPositionFromTwentyEightValues) {
  // rank is not one of the reply's positions, so the value set here must survive; the old nickname
  // proves position 0 overwrites it.
  session.player.rank = 77;
  session.player.nickname = "旧名字";
  DispatchPlayerReply(session, "get_player_info", PlayerInfoBody(28, PlayerInfoFields()));
  EXPECT_EQ(session.player.nickname, "云中鹤");
  for (const Expected& field : PlayerInfoFields()) {
    EXPECT_EQ(field.stored(session), field.sent) << "position " << field.position;
  }
  EXPECT_EQ(session.player.maxPower, 200);
  EXPECT_EQ(session.player.rank, 77) << "a field the reply does not name";
  EXPECT_EQ(LogText(), "");
}

TEST_F(PlayerInfoTest, ReadsRealsTowardZeroAndByteValuesAsBytes) {
  Json body = PlayerInfoBody(31, {});
  body.Put(1, Json::FromDouble(31.9));
  body.Put(2, Json::FromDouble(-2.9));
  body.Put(18, Json::FromInt(300));
  // 2^32 + 2 as a double still lands whole in the 64-bit coins field.
  body.Put(3, Json::FromDouble(4294967298.0));  // a decoded Long is a real
  DispatchPlayerReply(session, "get_player_info", body);
  EXPECT_EQ(session.player.level, 31);
  EXPECT_EQ(session.player.ingot, -2);
  EXPECT_EQ(session.player.infoValue18, 44);
  EXPECT_EQ(session.player.coins, 4294967298);
}

// Each case corrupts one position of an otherwise valid body. The whole reply must then be
// dropped: the nickname, ingot (sent as 502) and maxPower (200 after a good reply) all keep their
// starting values. The 27-value case shows a body one short of 28 is rejected.
TEST_F(PlayerInfoTest, DropsShortAndMistypedReplies) {
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t position;
    Json value;
  } cases[] = {
      {"27 values", 27, 1, Json::FromInt(5)},
      {"a number for the name", 28, 0, Json::FromInt(5)},
      {"text for the level", 28, 1, Json::FromString("31")},
      {"a list for the town", 28, 9, Json::Array()},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    fresh.player.nickname = "hero";
    Json body = PlayerInfoBody(c.size, PlayerInfoFields());
    // Replaces the value the table put at this position, so only the named fault differs from a
    // good body.
    body.Put(c.position, c.value);
    DispatchPlayerReply(fresh, "get_player_info", body);
    EXPECT_EQ(fresh.player.nickname, "hero") << c.name;
    EXPECT_EQ(fresh.player.ingot, 0) << c.name;
    EXPECT_EQ(fresh.player.maxPower, 0) << c.name;
  }
}

// Position 13 is left out because AssistantBody fills it with the camp salary value; position 17
// lands in a countdown rather than a player field.
const std::vector<Expected>& AssistantFields() {
  static const std::vector<Expected> fields = {
      {0, 1500, [](const SessionContext& s) { return s.player.rank; }},
      {1, 30000, [](const SessionContext& s) { return s.player.combatPower; }},
      {2, 4000, [](const SessionContext& s) { return s.player.fame; }},
      {3, 900, [](const SessionContext& s) { return s.player.skillPoints; }},
      {4, 6, [](const SessionContext& s) { return s.player.partnerCount; }},
      {5, 8, [](const SessionContext& s) { return s.player.partnerMax; }},
      {10, 2, [](const SessionContext& s) { return s.counters.powerBuyCount; }},
      {12, 112, [](const SessionContext& s) { return s.player.assistantValue12; }},
      {14, 14, [](const SessionContext& s) { return s.counters.fateHuntsLeft; }},
      {15, 15, [](const SessionContext& s) { return s.counters.factionIncenseLeft; }},
      {16, 16, [](const SessionContext& s) { return s.counters.challengeCount; }},
      {17, 600, [](const SessionContext& s) { return s.countdowns[arenaCountdown]; }},
      {18, 18, [](const SessionContext& s) { return s.counters.assistantValue18; }},
      {20, 20, [](const SessionContext& s) { return s.counters.flowersLeft; }},
      {22, 22, [](const SessionContext& s) { return s.counters.dewCount; }},
      {24, 24, [](const SessionContext& s) { return s.player.assistantValue24; }},
      {26, 26, [](const SessionContext& s) { return s.counters.diceRollsLeft; }},
      {27, 27, [](const SessionContext& s) { return s.counters.worshipsLeft; }},
      {29, 29, [](const SessionContext& s) { return s.counters.peachesLeft; }},
      {32, 32, [](const SessionContext& s) { return s.counters.petFeedsLeft; }},
  };
  return fields;
}

// Position 13 is written last, and since no table entry uses 13 it replaces only the zero there.
// With size 32 the entry for position 32 is dropped.
Json AssistantBody(std::size_t size, Json campSalary) {
  Json body = ZeroBody(size);
  for (const Expected& v : AssistantFields()) {
    if (v.position < size) body.Put(v.position, Json::FromInt(v.sent));
  }
  body.Put(13, campSalary);
  return body;
}

// The reply has no level position, so a level of 40 set beforehand must stay. A value of 1 at
// position 13 must clear a pending flag that was 1.
TEST_F(PlayerInfoTest, AssistantInfoFillsCountsAndLeavesTheLevel) {
  session.player.level = 40;
  Json body = AssistantBody(33, Json::FromInt(1));
  // These make a 35-value body, which is still accepted.
  body.Append(Json::Array());  // the two lists that close the reply
  body.Append(Json::Array());
  session.flags.campSalaryPending = 1;
  DispatchPlayerReply(session, "get_game_assistant_info", body);
  for (const Expected& field : AssistantFields()) {
    EXPECT_EQ(field.stored(session), field.sent) << "position " << field.position;
  }
  EXPECT_EQ(session.flags.campSalaryPending, 0);
  EXPECT_EQ(session.player.level, 40);
}

// 1.00000005 counts as one while 1.001 does not, so this value is not truncated the way reals are
// at other positions.
TEST_F(PlayerInfoTest, CampSalaryIsPendingUnlessTheValueIsOne) {
  struct Case {
    Json value;
    int32_t pending;
  } cases[] = {
      {Json::FromInt(1), 0}, {Json::FromDouble(1.00000005), 0}, {Json::FromInt(0), 1},
      {Json::FromInt(2), 1}, {Json::FromDouble(1.001), 1},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    DispatchPlayerReply(fresh, "get_game_assistant_info", AssistantBody(33, c.value));
    EXPECT_EQ(fresh.flags.campSalaryPending, c.pending) << c.value.ToText();
  }
}

// One value short, or text at the camp salary position, drops the reply. rank (sent as 1500) stays
// 0, so no field is written before the type checks pass.
TEST_F(PlayerInfoTest, AssistantInfoDropsShortAndMistypedReplies) {
  Json shortBody = AssistantBody(32, Json::FromInt(0));
  DispatchPlayerReply(session, "get_game_assistant_info", shortBody);
  Json mistyped = AssistantBody(33, Json::FromString("0"));
  DispatchPlayerReply(session, "get_game_assistant_info", mistyped);
  EXPECT_EQ(session.player.rank, 0);
  EXPECT_EQ(session.flags.campSalaryPending, 0);
}

// An array for get_player_function, an object or a bare number for the other actions, and a
// default Json must leave level and nickname as they were.
TEST_F(PlayerInfoTest, UnhandledActionsAndOddBodiesChangeNothing) {
  session.player.level = 9;
  Player("get_player_function", "[1,2,3]");
  Player("get_player_info", R"({"0":"x"})");
  Player("get_game_assistant_info", "7");
  DispatchPlayerReply(session, "get_player_info", Json());
  EXPECT_EQ(session.player.level, 9);
  EXPECT_EQ(session.player.nickname, "");
}

}  // namespace
}  // namespace yz::test
