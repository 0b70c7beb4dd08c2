/*
 * Tests how DispatchTownReply applies town replies to a SessionContext. An enter_town reply sets
 * lastActionOk, the practising flag and the position only when its name matches the player's
 * nickname and every value has the right kind. A move_to reply updates the position only when its
 * first value is the player's id. Other actions change nothing and log nothing. Each case starts
 * from a fresh context holding sentinel values, so any field left alone shows its sentinel.
 */
#include "player_test_fixture.h"

namespace yz::test {
namespace {

using TownRepliesTest = PlayerReplyTest;

// An enter_town reply: status, the entering player's name at 7, position at
// 8 and 9, practice state at 15.
Json EnterTown(std::size_t size, Json status, Json name, int x, int y, Json state) {
  // Only indices below size are written, so a short body lacks the later fields.
  Json body = ZeroBody(size);
  body.Put(0, status);
  if (size > 7) body.Put(7, name);
  if (size > 9) {
    body.Put(8, Json::FromInt(x));
    body.Put(9, Json::FromInt(y));
  }
  if (size > 15) body.Put(15, state);
  return body;
}

// Status 3 sets lastActionOk to 1, and any other status sets 0 while still copying the position. A
// state equal to 5, within 1e-7, means not practising; any other number means practising. A body
// of 29 values, a foreign or non-text name, or a text state leaves the context untouched.
TEST_F(TownRepliesTest, EnterTownConcernsOnlyTheOwnEntry) {
  const Json ok = Json::FromInt(3);
  const Json failed = Json::FromInt(4);
  const Json me = Json::FromString("云中鹤");
  struct Case {
    const char* name;
    Json body;
    int32_t lastActionOk, practising, x, y;
  } cases[] = {
      {"own success, not practising", EnterTown(30, ok, me, 120, 340, Json::FromInt(5)), 1, 0, 120, 340},
      {"state within 1e-7 of 5", EnterTown(30, ok, me, 1, 2, Json::FromDouble(5.00000002)), 1, 0, 1, 2},
      {"own failure, practising", EnterTown(30, failed, me, 120, 340, Json::FromInt(2)), 0, 1, 120, 340},
      {"success status 0 is not Town.SUCCESS", EnterTown(30, Json::FromInt(0), me, 8, 9, Json::FromInt(5)), 0, 0, 8, 9},
      {"29 values", EnterTown(29, ok, me, 120, 340, Json::FromInt(2)), 0, 7, -1, -1},
      {"another player", EnterTown(30, ok, Json::FromString("路人"), 120, 340, Json::FromInt(2)), 0, 7, -1, -1},
      {"a number for the name", EnterTown(30, ok, Json::FromInt(1), 120, 340, Json::FromInt(2)), 0, 7, -1, -1},
      {"text for the state", EnterTown(30, ok, me, 120, 340, Json::FromString("5")), 0, 7, -1, -1},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    fresh.player.nickname = "云中鹤";
    // 7 is neither 0 nor 1, so a flag the reply never wrote stays visible.
    fresh.flags.practising = 7;
    fresh.player.positionX = -1;
    fresh.player.positionY = -1;
    DispatchTownReply(fresh, "enter_town", c.body);
    EXPECT_EQ(fresh.runState.lastActionOk, c.lastActionOk) << c.name;
    EXPECT_EQ(fresh.flags.practising, c.practising) << c.name;
    EXPECT_EQ(fresh.player.positionX, c.x) << c.name;
    EXPECT_EQ(fresh.player.positionY, c.y) << c.name;
  }
}

TEST_F(TownRepliesTest, MoveToKeepsTheFirstPairOfTheOwnMove) {
  struct Case {
    const char* body;
    int32_t x, y;
  } cases[] = {
      {"[42,100,200,300,400]", 100, 200}, {"[42.00000001,100,200,300,400]", 100, 200}, {"[43,100,200,300,400]", -1, -1},
      {"[42,100,200,300]", -1, -1},       {"[42,\"100\",200,300,400]", -1, -1},
  };
  for (const Case& c : cases) {
    SessionContext fresh;
    fresh.player.playerId = 42;
    fresh.player.positionX = -1;
    fresh.player.positionY = -1;
    DispatchTownReply(fresh, "move_to", Json::Parse(c.body));
    EXPECT_EQ(fresh.player.positionX, c.x) << c.body;
    EXPECT_EQ(fresh.player.positionY, c.y) << c.body;
  }
}

// The same body that a move_to would accept is sent under each other action name, to show the name
// alone decides.
TEST_F(TownRepliesTest, OtherTownActionsChangeNothing) {
  session.player.playerId = 42;
  session.player.positionX = 5;
  for (const char* action : {"player_count", "transport_to", "leave_town", "get_players"}) {
    Town(action, "[42,100,200,300,400]");
  }
  EXPECT_EQ(session.player.positionX, 5);
  EXPECT_EQ(session.runState.lastActionOk, 0);
  EXPECT_EQ(LogText(), "");
}

}  // namespace
}  // namespace yz::test
