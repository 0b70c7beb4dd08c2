#pragma once
// A protocol description's status constants, a fixed clock for the log's
// stamps and a blank session, shared by the player and town reply tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/json.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/player_module.h"
#include "support/fakes.h"
#include "support/test_state.h"

namespace yz::test {

// Status constants as a description could give them. The values differ from
// one another and from their order so that a lookup by the wrong name or a
// fixed number shows. The update keys carry their order numbers.
inline constexpr std::string_view kPlayerStatusCodes = R"({
  "Player.SUCCEED": 10, "Player.FIRST_TIME": 11, "Player.DUPLICATED_NICKNAME": 12, "Player.DISABLE_LOGIN": 13,
  "Player.SUCCESS": 20, "Player.NOT_ENOUGH_INGOT": 21, "Player.FULL_BUY_TIMES": 22,
  "Player.ONE_WARNING": 71, "Player.TWO_WARNING": 72, "Player.WARNING": 73, "Player.TIMEUP": 74,
  "Player.ACTION_SUCCESS": 75, "Player.ALREADY_GET": 76, "Player.NOT_JOIN_CAMP": 77, "Player.ACTION_FAILED": 78,
  "Player.UPDATE_PRACTICE": 80, "Player.START_PRACTICE": 81, "Player.FINISHED_PRACTICE": 82,
  "Player.CANCEL_PRACTICE": 83,
  "Player.PLAYER_LEVEL": 1, "Player.PLAYER_INGOT": 2, "Player.PLAYER_COINS": 3, "Player.PLAYER_HEALTH": 4,
  "Player.PLAYER_MAX_HEALTH": 5, "Player.PLAYER_POWER": 6, "Player.PLAYER_EXPERIENCE": 7,
  "Player.PLAYER_MAX_EXPERIENCE": 8, "Player.PLAYER_TRANSPORT": 9, "Player.PLAYER_AVATAR": 10,
  "Player.PLAYER_AVATAR_CD": 11, "Player.PLAYER_PACK_EMPTY_NUM": 12, "Player.PLAYER_FUNCTION": 13,
  "Player.PLAYER_QUEST_STATE": 14, "Player.PLAYER_ROLE_LEVEL": 15, "Player.PLAYER_TOWN_KEY": 16,
  "Player.CAMP_SALARY": 17, "Player.FAME": 18, "Player.FAME_LEVEL": 19, "Player.EXTRA_POWER": 20,
  "Player.MAX_EXTRA_POWER": 21, "Player.ONLINE_GIFT": 22, "Player.GET_ONLINE_GIFT": 23, "Player.VIP_LEVEL": 24,
  "Player.PLAYER_DAY_QUEST": 25, "Player.FINISH_DAY_QUEST": 26, "Player.CAN_INCENSE_COUNT": 27,
  "Player.PLAYER_SKILL": 28, "Player.MAX_MISSION_LOCK": 29, "Player.STATE_POINT": 30,
  "Player.TOTAL_STATE_POINT": 31, "Player.QUEST_GIFT_BAG": 32, "Player.PLAYER_MAX_POWER": 40,
  "Town.SUCCESS": 3
})";

class PlayerReplyTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    G().protocol.statusCodeTable = Json::Parse(kPlayerStatusCodes);
    clock_.SetUtc(2013, 11, 18, 8, 30, 5);
  }

  void Player(const std::string& action, std::string_view body) {
    DispatchPlayerReply(session, action, Json::Parse(body));
  }
  void Town(const std::string& action, std::string_view body) { DispatchTownReply(session, action, Json::Parse(body)); }

  // The log's text for these lines, each as one entry at the fixed time.
  static std::string Logged(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (const std::string_view line : lines) out.append("08:30:05->").append(line).append("\r\n");
    return out;
  }

  SessionContext session;

 private:
  FakeClock clock_;
};

// A body of n zeroes.
inline Json ZeroBody(std::size_t n) {
  Json body = Json::Array();
  for (std::size_t i = 0; i < n; ++i) body.Append(Json::FromInt(0));
  return body;
}

}  // namespace yz::test
