// A login fills the farm's lists and counts and the travel count, and one
// scheduler pass then answers an event from a GBK bank and works every free
// farmland.

#include <set>
#include <string>
#include <vector>

#include "engine/account_settings.h"
#include "engine/scheduler.h"
#include "features/events/arena/arena.h"
#include "features/services_support/services_fixture.h"
#include "platform/codepage.h"
#include "session/login/login_sequence.h"

namespace yz::test {
namespace {

class FarmAndTravelPass : public ServiceRoutineTest {
 protected:
  // The requests of the farm and travel modules, in order.
  std::vector<std::string> FarmAndTravelSent() { return SentOf({"Mod_Farm_Base", "Mod_TravelEvent_Base"}); }

  // The requests of these modules, in order.
  std::vector<std::string> SentOf(const std::set<std::string>& modules) {
    std::vector<std::string> sent;
    for (const FakeGameServer::Request& request : server->requests()) {
      if (!modules.contains(request.module)) continue;
      sent.push_back(request.action + " " + request.values.ToText());
    }
    server->ClearRequests();
    return sent;
  }

  // Three events left; the one asked has the old man whom helping (302)
  // gives 1 体力 and 9 铜币 and leaving (301) 2 体力 and 1 铜币.
  void ScriptTravelEvent() {
    server->On("get_activity_info").Reply("Mod_TravelEvent_Base", "get_activity_info", "[0,3,0,0]");
    server->On("get_event_and_answer")
        .Reply("Mod_TravelEvent_Base", "get_event_and_answer",
               R"([21,"路遇老人，求助你帮不帮？",[[301,"","转身就离开。"],[302,"","帮助老人家！"]],0])");
    server->On("answer_travel_event")
        .Reply("Mod_TravelEvent_Base", "answer_travel_event", R"(["铜币+100",[[4,100]],1,3,600,0])");
    WriteFile(dir.File("DeviReDB.db"),
              Utf8ToGb18030(R"([["路遇老人,求助你帮不帮?",["帮助老人家!",[1,0,0,9]],["转身就离开.",[2,0,0,1]]]])"));
  }
};

TEST_F(FarmAndTravelPass, ALoginFillsTheListsAndOnePassPlaysThem) {
  const std::string ok = Status("Farm.SUCCESS");
  const std::string farmLand = R"(,1,"t","",0,0,0,0,0,)";
  server->On("get_farmlandinfo_list")
      .Reply("Mod_Farm_Base", "get_farmlandinfo_list", "[[[12" + farmLand + "1,0,0,0],[11" + farmLand + "2,0,0,0]],2]");
  server->Once("buy_coin_tree_count_info").Reply("Mod_Farm_Base", "buy_coin_tree_count_info", "[1,0,9,0]");
  server->On("buy_coin_tree_count_info").Reply("Mod_Farm_Base", "buy_coin_tree_count_info", "[0,0,9,0]");
  server->On("xianling_tree_count_info").Reply("Mod_Farm_Base", "xianling_tree_count_info", "[0,0]");
  server->On("get_player_roleinfo_list")
      .Reply("Mod_Farm_Base", "get_player_roleinfo_list",
             R"([[[21,"","甲",50,0,0,0,0,0,0],[)" + std::to_string(kPlayerId) + R"(,"","主角",99,0,0,0,0,0,0]]])");
  server->On("get_herbs_seed").Reply("Mod_Farm_Base", "get_herbs_seed", "[1,0,1]");
  server->On("plant_herbs").Reply("Mod_Farm_Base", "plant_herbs", "[" + ok + R"(,0,0,0,"甲",0,0,0,0,0,0,0,0,0,0,2])");
  server->On("harvest").Reply("Mod_Farm_Base", "harvest", "[" + ok + R"(,"甲","",0,0,0,0,2,0])");
  ScriptTravelEvent();

  SessionContext& session = Session();
  PostLoginSetup(session);
  EXPECT_EQ(FarmAndTravelSent(), (std::vector<std::string>{"get_farmlandinfo_list []", "buy_coin_tree_count_info []",
                                                           "xianling_tree_count_info []", "get_player_roleinfo_list []",
                                                           "get_activity_info []"}));
  EXPECT_EQ(Column(session.farmlands, &FarmlandRecord::landId), (std::vector<int32_t>{11, 12}));
  EXPECT_EQ(session.counters.dewCount, 1);
  EXPECT_EQ(Column(session.farmRoles, &FarmRoleRecord::roleId), (std::vector<int32_t>{21, kPlayerId}));
  EXPECT_EQ(session.counters.travelEventsLeft, 3);

  session.player.level = 60;
  session.settings.autoFarm = true;
  session.settings.autoTravelEvent = true;
  session.settings.travelPriority.values = {4, 1, 2, 3};
  G().autoPlayRunning = 1;
  OnAutoPlayTimerTick();
  G().autoPlayRunning = 0;
  EXPECT_EQ(FarmAndTravelSent(), (std::vector<std::string>{
                                     "get_event_and_answer []",
                                     "answer_travel_event [21,302]",
                                     "get_herbs_seed [3]",
                                     "plant_herbs [11,21,3]",
                                     "buy_coin_tree_count_info []",
                                     "harvest [11]",
                                     "buy_coin_tree_count_info []",
                                     "get_herbs_seed [2]",
                                     "plant_herbs [11,21,2]",
                                     "harvest [11]",
                                     "get_herbs_seed [2]",
                                     "plant_herbs [12,21,2]",
                                     "harvest [12]",
                                     "get_farmlandinfo_list []",
                                     "get_player_roleinfo_list []",
                                 }));
  EXPECT_EQ(session.counters.travelEventsLeft, 2);
}

// The account's file, edited by hand, is read at login and played by the
// next pass as the routines read it: a travel priority of 0 skips 体力, so
// the event is answered by 铜币; an arena start time without ":" is 00:00,
// so the arena plays at one in the morning; "24:00" is never reached.
TEST_F(FarmAndTravelPass, HandEditedSettingsKeepTheirMeaningThroughLoginAndPass) {
  ScriptTravelEvent();
  server->On("open_super_sport")
      .Reply("Mod_SuperSport_Base", "open_super_sport", R"([10,0,100,0,5,0,0,0,0,0,0,0,[[1,101,0,40,"甲",0,0]],[]])");
  SessionContext& session = Session();
  const std::string path = AccountSettingsPath(session.connection.serverId, session.connection.loginParams.playerName);
  WriteFile(path, "[基本设置]\r\n自动仙旅奇缘=真\r\n仙旅优先_1=0\r\n自动竞技=真\r\n竞技定时=真\r\n竞技时间=2300\r\n");
  clock.SetUtc(2026, 12, 15, 1, 0, 0);
  PostLoginSetup(session);
  EXPECT_TRUE(Logged("[系统]设置文件" + path + "中仙旅优先_1=0超出可选范围，仙旅奇缘跳过这一优先顺序"));
  EXPECT_TRUE(Logged("[系统]设置文件" + path + "中竞技时间=2300不是00:00到23:59的时间，定时后从00:00起执行"));
  session.counters.challengeCount = 5;
  SentOf({"Mod_TravelEvent_Base", "Mod_SuperSport_Base"});

  G().autoPlayRunning = 1;
  OnAutoPlayTimerTick();
  const std::vector<std::string> sent = SentOf({"Mod_TravelEvent_Base", "Mod_SuperSport_Base"});
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(
      std::vector<std::string>(sent.begin(), sent.begin() + 3),
      (std::vector<std::string>{"get_event_and_answer []", "answer_travel_event [21,302]", "open_super_sport []"}));

  // The next login reads "24:00": at 23:59 the arena is still held back.
  WriteFile(path, "[基本设置]\r\n自动竞技=真\r\n竞技定时=真\r\n竞技时间=24:00\r\n");
  LoadAccountSettings(session);
  EXPECT_EQ(session.settings.arenaTime, "24:00");
  session.countdowns[arenaCountdown] = 0;
  session.counters.challengeCount = 5;
  clock.SetUtc(2026, 12, 15, 23, 59, 0);
  RunArena(session);
  EXPECT_EQ(SentOf({"Mod_SuperSport_Base"}), std::vector<std::string>{});
  G().autoPlayRunning = 0;
}

}  // namespace
}  // namespace yz::test
