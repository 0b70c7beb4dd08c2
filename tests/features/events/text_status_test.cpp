// A status that comes as text is no status: the reply is dropped without a
// log line and changes nothing, however the text reads.

#include <functional>
#include <string>
#include <vector>

#include "features/events/event_routine_fixture.h"
#include "features/events/events_fixture.h"

namespace yz::test {
namespace {

using TextStatus = ServiceReplyTest;

TEST_F(TextStatus, IsDroppedWithoutALogLine) {
  // Each reply's status is the text of its module's success constant.
  const auto text = [](const char* constant) { return "\"" + Status(constant) + "\""; };
  using Dispatcher = std::function<void(SessionContext&, const std::string&, const Json&)>;
  struct Case {
    Dispatcher dispatch;
    const char* action;
    std::string body;
  } cases[] = {
      {DispatchTowerReply, "quickly_auto_challenge", "[" + text("Tower.SUCCESS") + "]"},
      {DispatchTowerReply, "start_auto_challenge", "[" + text("Tower.SUCCESS") + "]"},
      {DispatchTowerReply, "reset_layer", "[" + text("Tower.SUCCESS") + ",0,0,0]"},
      {DispatchTowerReply, "start_challenge", "[" + text("Tower.SUCCESS") + ",[],0,0,0,0,0,1,0]"},
      // The fight's outcome as text is no outcome either.
      {DispatchTowerReply, "start_challenge", "[" + Status("Tower.SUCCESS") + ",[],0,0,0,0,0,\"1\",0]"},
      {DispatchZodiacReply, "challenge", "[" + text("Zodiac.SUCCESS") + ",0,0,0,0,[]]"},
      {DispatchHeroesWarReply, "join_heroes_war", "[" + text("HeroesWar.SUCCESS") + "]"},
      {DispatchWorldBossReply, "clear_death_cd", "[" + text("WorldBoss.ACTION_SUCCESS") + "]"},
      // A camp-war notice whose code is text does not even hold the
      // multi-player dungeon back.
      {DispatchHeroesWarReply, "notify", "[" + text("HeroesWar.END_HEROES_WAR") + ",[]]"},
      {DispatchHeroesWarReply, "notify", "[" + text("HeroesWar.UPDATE_INTEGRAL") + ",[]]"},
      {DispatchWorldBossReply, "strengthen_combat", "[0,0," + text("WorldBoss.ACTION_SUCCESS") + "]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    session = SessionContext{};
    ClearLog();
    session.towerState.refreshesLeft = 4;
    session.towerState.defeatCount = 2;
    session.counters.zodiacDefeats = 3;
    session.runState.campWarState.joined = 1;
    session.countdowns[campWarCooldown] = 30;
    session.countdowns[multiMissionWait] = 12;
    session.countdowns[worldBossCountdown] = 40;
    c.dispatch(session, c.action, Json::Parse(c.body));
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    EXPECT_EQ(session.towerState.refreshesLeft, 4);
    EXPECT_EQ(session.towerState.defeatCount, 2);
    EXPECT_EQ(session.counters.zodiacDefeats, 3);
    EXPECT_EQ(session.runState.campWarState.joined, 1);
    EXPECT_EQ(session.countdowns[campWarCooldown], 30);
    EXPECT_EQ(session.countdowns[multiMissionWait], 12);
    EXPECT_EQ(session.countdowns[worldBossCountdown], 40);
    EXPECT_EQ(session.runState.worldBossState.paidRevives, 0);
  }
  // An inspire that is answered counts as answered, whatever its status.
  EXPECT_EQ(session.runState.lastActionOk, 1);
}

}  // namespace
}  // namespace yz::test
