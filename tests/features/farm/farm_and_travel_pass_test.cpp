// A login fills the farm's lists and counts and the travel count, and one
// scheduler pass then answers an event from a GBK bank and works every free
// farmland.

#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "features/services_support/services_fixture.h"
#include "platform/codepage.h"
#include "session/login/login_sequence.h"

namespace yz::test {
namespace {

class FarmAndTravelPass : public ServiceRoutineTest {
 protected:
  // The requests of the farm and travel modules, in order.
  std::vector<std::string> FarmAndTravelSent() {
    std::vector<std::string> sent;
    for (const FakeGameServer::Request& request : server->requests()) {
      if (request.module != "Mod_Farm_Base" && request.module != "Mod_TravelEvent_Base") continue;
      sent.push_back(request.action + " " + request.values.ToText());
    }
    server->ClearRequests();
    return sent;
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
  server->On("get_activity_info").Reply("Mod_TravelEvent_Base", "get_activity_info", "[0,3,0,0]");
  server->On("get_event_and_answer")
      .Reply("Mod_TravelEvent_Base", "get_event_and_answer",
             R"([21,"路遇老人，求助你帮不帮？",[[301,"","转身就离开。"],[302,"","帮助老人家！"]],0])");
  server->On("answer_travel_event")
      .Reply("Mod_TravelEvent_Base", "answer_travel_event", R"(["铜币+100",[[4,100]],1,3,600,0])");
  WriteFile(dir.File("DeviReDB.db"),
            Utf8ToGb18030(R"([["路遇老人,求助你帮不帮?",["帮助老人家!",[1,0,0,9]],["转身就离开.",[2,0,0,1]]]])"));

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

}  // namespace
}  // namespace yz::test
