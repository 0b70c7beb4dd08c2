/*
 * Tests update_player_data and player_info_contrast. An update body is [[[key, value], ...]]. Each
 * key is matched against the Player.* constants in the status table to choose a field, so tests
 * edit the table to show that matching goes by name and that the first name matched in a fixed
 * order decides. A contrast body lists players, and only a first entry carrying the session's own
 * player id is stored.
 */
#include <functional>

#include "player_test_fixture.h"

namespace yz::test {
namespace {

using PlayerUpdatesTest = PlayerReplyTest;

// Each key is sent alone to a fresh session. Counting the nonzero listed fields must give exactly
// one, so no key also writes another key's field.
TEST_F(PlayerUpdatesTest, EveryKeyLandsInItsOwnField) {
  struct Case {
    int key;
    std::function<int64_t(const SessionContext&)> field;
  } cases[] = {
      {1, [](const SessionContext& s) { return s.player.level; }},
      {2, [](const SessionContext& s) { return s.player.ingot; }},
      {3, [](const SessionContext& s) { return s.player.coins; }},
      {4, [](const SessionContext& s) { return s.player.health; }},
      {5, [](const SessionContext& s) { return s.player.maxHealth; }},
      {6, [](const SessionContext& s) { return s.player.power; }},
      {7, [](const SessionContext& s) { return s.player.experience; }},
      {8, [](const SessionContext& s) { return s.player.maxExperience; }},
      {9, [](const SessionContext& s) { return s.player.transport; }},
      {10, [](const SessionContext& s) { return s.player.avatar; }},
      {11, [](const SessionContext& s) { return s.countdowns[avatarCooldown]; }},
      {16, [](const SessionContext& s) { return s.player.townKey; }},
      {18, [](const SessionContext& s) { return s.player.fame; }},
      {20, [](const SessionContext& s) { return s.player.extraPower; }},
      {21, [](const SessionContext& s) { return s.player.maxExtraPower; }},
      {22, [](const SessionContext& s) { return s.countdowns[onlineGiftCountdown]; }},
      {24, [](const SessionContext& s) { return s.player.vipLevel; }},
      {28, [](const SessionContext& s) { return s.player.skillPoints; }},
      {29, [](const SessionContext& s) { return s.player.maxMissionLock; }},
      {30, [](const SessionContext& s) { return s.player.statePoints; }},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    DispatchPlayerReply(fresh, "update_player_data", Json::Parse("[[[" + std::to_string(c.key) + ",4321]]]"));
    EXPECT_EQ(c.field(fresh), 4321) << "key " << c.key;
    // Every other case's field stays 0.
    int changed = 0;
    for (const Case& other : cases) changed += other.field(fresh) != 0 ? 1 : 0;
    EXPECT_EQ(changed, 1) << "key " << c.key;
  }
}

// Both entries apply in one reply, coins keeps 8589934597 whole, health is untouched, and only the
// level change logs a line.
TEST_F(PlayerUpdatesTest, LevelAndCoinsTogether) {
  session.player.health = 55;
  Player("update_player_data", "[[[1,32],[3,8589934597.0]]]");
  EXPECT_EQ(session.player.level, 32);
  EXPECT_EQ(session.player.coins, 8589934597);
  EXPECT_EQ(session.player.health, 55);
  EXPECT_EQ(LogText(), Logged({"[人物]等级升级到:32"}));
}

TEST_F(PlayerUpdatesTest, ThirtyTwoBitFieldsKeepTheLowBits) {
  // 8589934597 is 2^33 + 5, and the 32-bit ingot keeps the low 32 bits: 5.
  Player("update_player_data", "[[[2,8589934597.0]]]");
  EXPECT_EQ(session.player.ingot, 5);
}

// The log line does not depend on the level actually changing.
TEST_F(PlayerUpdatesTest, UnchangedLevelIsStillLogged) {
  session.player.level = 32;
  Player("update_player_data", "[[[1,32]]]");
  EXPECT_EQ(LogText(), Logged({"[人物]等级升级到:32"}));
}

// Five entries are skipped: [2] is too short, 40 (PLAYER_MAX_POWER) stores nothing, 99 is unknown,
// and then a text key, a text value and a bare number. [4,300] after them still applies, and no
// level entry means no log line.
TEST_F(PlayerUpdatesTest, BadEntriesAreSkippedAndTheRestApplied) {
  session.player.maxPower = 200;
  Player("update_player_data", R"([[[2],[40,999],[99,7],["6",80],[6,"80"],5,[4,300]]])");
  EXPECT_EQ(session.player.ingot, 0);
  EXPECT_EQ(session.player.maxPower, 200);
  EXPECT_EQ(session.player.power, 0);
  EXPECT_EQ(session.player.health, 300);
  EXPECT_EQ(LogText(), "");
}

TEST_F(PlayerUpdatesTest, KeysWithoutEffectEndTheTests) {
  // Where two names share a value, the one earlier in the order decides:
  // FAME before FAME_LEVEL stores, CAMP_SALARY before FAME stores nothing.
  G().protocol.statusCodeTable.Set("Player.FAME_LEVEL", Json::FromInt(50));
  // Set changes single names and keeps the rest of the fixture's table.
  G().protocol.statusCodeTable.Set("Player.FAME", Json::FromInt(50));
  Player("update_player_data", "[[[50,77]]]");
  EXPECT_EQ(session.player.fame, 77);
  G().protocol.statusCodeTable.Set("Player.CAMP_SALARY", Json::FromInt(50));
  Player("update_player_data", "[[[50,88]]]");
  EXPECT_EQ(session.player.fame, 77);
}

TEST_F(PlayerUpdatesTest, ConstantsTheDescriptionLacksMatchNoKey) {
  // The table now holds only two names; coins starts at 5 so that a stray write would show.
  G().protocol.statusCodeTable = Json::Parse(R"({"Player.PLAYER_LEVEL": 1, "Player.PLAYER_INGOT": 2})");
  session.player.coins = 5;
  // Key 0 is no key at all here: the names the description lacks match
  // nothing, so it stores nothing; the keys it has still store.
  Player("update_player_data", "[[[0,900],[2,30]]]");
  EXPECT_EQ(session.player.coins, 5);
  EXPECT_EQ(session.player.ingot, 30);
}

// The own entry is [id, rank, name, combatPower, fame, skillPoints, assistantValue24, statePoints,
// contrastValue8, ...]. Player 7's entry changes nothing, and no log line is written.
TEST_F(PlayerUpdatesTest, ContrastStoresTheOwnFirstEntry) {
  session.player.playerId = 42;
  Player("player_info_contrast", R"([[[42,15,"我",3000,400,50,60,70,80,90,100],[7,1,"x",1,1,1,1,1,1,1,1]]])");
  EXPECT_EQ(session.player.rank, 15);
  EXPECT_EQ(session.player.combatPower, 3000);
  EXPECT_EQ(session.player.fame, 400);
  EXPECT_EQ(session.player.skillPoints, 50);
  EXPECT_EQ(session.player.assistantValue24, 60);
  EXPECT_EQ(session.player.statePoints, 70);
  EXPECT_EQ(session.player.contrastValue8, 80);
  EXPECT_EQ(LogText(), "");
}

// Four values are enough, and each later field is set to zero rather than kept, so fame goes from
// 9 to 0.
TEST_F(PlayerUpdatesTest, ContrastFirstEntryOfFourValuesStoresZeroesForTheRest) {
  session.player.playerId = 42;
  session.player.fame = 9;
  Player("player_info_contrast", R"([[[42,15,"我",3000]]])");
  EXPECT_EQ(session.player.rank, 15);
  EXPECT_EQ(session.player.combatPower, 3000);
  EXPECT_EQ(session.player.fame, 0);
}

// In the first body the own entry comes second and is still ignored, so only the first entry is
// considered. Too few values, empty lists, a text rank and an object entry also leave rank at 1
// and combatPower at 0.
TEST_F(PlayerUpdatesTest, ContrastIgnoresOtherPlayersShortAndMistypedEntries) {
  const char* bodies[] = {
      R"([[[7,15,"x",3000,4,5,6,7,8],[42,16,"我",3001,4,5,6,7,8]]])",
      R"([[[42,15,"我"]]])",
      R"([[]])",
      R"([])",
      R"([[[42,"15","我",3000]]])",
      R"([[{"a":42,"b":1,"c":2,"d":3}]])",
  };
  for (const char* body : bodies) {
    SessionContext fresh;
    fresh.player.playerId = 42;
    fresh.player.rank = 1;
    DispatchPlayerReply(fresh, "player_info_contrast", Json::Parse(body));
    EXPECT_EQ(fresh.player.rank, 1) << body;
    EXPECT_EQ(fresh.player.combatPower, 0) << body;
  }
}

}  // namespace
}  // namespace yz::test
