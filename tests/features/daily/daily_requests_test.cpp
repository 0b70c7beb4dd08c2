// The daily activities' request builders: what each sends and how long it
// waits for a server that does not answer; and replies of two modules that
// share an action's name, each scripted for its own module.

#include <functional>
#include <string>
#include <vector>

#include "features/daily/daily_fixture.h"
#include "features/daily/farm/farm.h"
#include "features/daily/travel/travel.h"

namespace yz::test {
namespace {

using DailyRequests = ServiceRoutineTest;

// Each builder is called against a server that never answers. It must return 1 after waiting its
// own budget and must have sent exactly one request with the listed module, action and values.
TEST_F(DailyRequests, EachBuilderWaitsItsOwnTimeForAnAnswer) {
  using Builder = std::function<int(SessionContext&)>;
  struct Case {
    Builder call;
    const char* module;
    const char* action;
    const char* values;
    // Most budgets are 3 seconds. get_farmlandinfo_list and get_activity_info wait 5, and
    // sale_temp_fate waits 1.
    int budgetSeconds;
  } cases[] = {
      // clang-format off
      {RequestFarmBuyCoinTreeCount, "Mod_Farm_Base", "buy_coin_tree_count", "[]", 3},
      {[](SessionContext& s) { return RequestFarmGetHerbsSeed(s, 3); }, "Mod_Farm_Base", "get_herbs_seed", "[3]", 3},
      {[](SessionContext& s) { return RequestFarmRefreshHerbsSeed(s, 2); }, "Mod_Farm_Base", "refresh_herbs_seed", "[2]",
       3},
      {[](SessionContext& s) { return RequestFarmPlantHerbs(s, 11, 22, 2); }, "Mod_Farm_Base", "plant_herbs",
       "[11,22,2]", 3},
      {RequestFarmBuyCoinTreeCountInfo, "Mod_Farm_Base", "buy_coin_tree_count_info", "[]", 3},
      {[](SessionContext& s) { return RequestFarmHarvest(s, 11); }, "Mod_Farm_Base", "harvest", "[11]", 3},
      {RequestFarmXianlingTreeCountInfo, "Mod_Farm_Base", "xianling_tree_count_info", "[]", 3},
      {RequestFarmGetFarmlandinfoList, "Mod_Farm_Base", "get_farmlandinfo_list", "[]", 5},
      {RequestFarmGetPlayerRoleinfoList, "Mod_Farm_Base", "get_player_roleinfo_list", "[]", 3},
      {RequestTravelEventGetEventAndAnswer, "Mod_TravelEvent_Base", "get_event_and_answer", "[]", 3},
      {RequestTravelEventGetActivityInfo, "Mod_TravelEvent_Base", "get_activity_info", "[]", 5},
      {[](SessionContext& s) { return RequestTravelEventAnswerTravelEvent(s, 7, 2); }, "Mod_TravelEvent_Base",
       "answer_travel_event", "[7,2]", 3},
      {[](SessionContext& s) { return RequestPetAnimalPetAnimalInfo(s); }, "Mod_PetAnimal_Base", "pet_animal_info",
       "[12345]", 3},
      {RequestPetAnimalUpPetAnimal, "Mod_PetAnimal_Base", "up_pet_animal", "[]", 3},
      {[](SessionContext& s) { return RequestPetAnimalFeedPetAnimal(s, 0, 0); }, "Mod_PetAnimal_Base",
       "feed_pet_animal", "[0,0]", 3},
      {RequestRollCakeGetState, "Mod_RollCake_Base", "get_state", "[]", 3},
      {RequestRollCakeGetCount, "Mod_RollCake_Base", "get_count", "[]", 3},
      {RequestRollCakeRoll, "Mod_RollCake_Base", "roll", "[]", 3},
      {RequestRollCakeReroll, "Mod_RollCake_Base", "reroll", "[]", 3},
      {RequestRollCakeGetAward, "Mod_RollCake_Base", "get_award", "[]", 3},
      {RequestGetPeachPeachInfo, "Mod_GetPeach_Base", "peach_info", "[]", 3},
      {RequestGetPeachPlayerInfo, "Mod_GetPeach_Base", "player_info", "[]", 3},
      {RequestGetPeachGetPeach, "Mod_GetPeach_Base", "get_peach", "[]", 3},
      {[](SessionContext& s) { return RequestWorshipMarsIncense(s, 2); }, "Mod_WorshipMars_Base", "incense", "[2]", 3},
      {RequestFateGetFateNpc, "Mod_Fate_Base", "get_fate_npc", "[]", 3},
      {[](SessionContext& s) { return RequestFateAppointFateNpc(s, 3); }, "Mod_Fate_Base", "appoint_fate_npc", "[3]",
       3},
      {RequestFateGetTempFate, "Mod_Fate_Base", "get_temp_fate", "[]", 3},
      {[](SessionContext& s) { return RequestFateSaleTempFate(s, 401); }, "Mod_Fate_Base", "sale_temp_fate",
       "[[[401]]]", 1},
      {RequestAssistantInfo, "Mod_Assistant_Base", "info", "[]", 3},
      {[](SessionContext& s) { return RequestAssistantGetAward(s, 4); }, "Mod_Assistant_Base", "get_award", "[4]", 3},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Requests are cleared per case, so the size check counts only this builder's request.
    server->ClearRequests();
    int result = 0;
    // Timed runs the call, stores its return in result and gives the elapsed milliseconds. For a
    // budget of 3, took must fall in [2000, 3200).
    const int64_t took = Timed([&] { return c.call(Session()); }, result);
    EXPECT_EQ(result, 1);
    // The one-second clock counts the budget down from its next tick on.
    EXPECT_GE(took, (c.budgetSeconds - 1) * 1000);
    EXPECT_LT(took, c.budgetSeconds * 1000 + 200);
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].module, c.module);
    EXPECT_EQ(server->requests()[0].action, c.action);
    EXPECT_EQ(server->requests()[0].values.ToText(), c.values);
  }
}

// get_award belongs to both RollCake and Assistant, and incense to both WorshipMars and Faction.
// Each reply is scripted for its own module, and the four log lines show each one reached its own
// module's handler.
TEST_F(DailyRequests, ModulesThatShareAnActionGetTheirOwnAnswers) {
  SessionContext& session = Session();
  server->On("Mod_RollCake_Base", "get_award").Reply("Mod_RollCake_Base", "get_award", WithStatus("RollCake.SUCCESS"));
  server->On("Mod_Assistant_Base", "get_award")
      .Reply("Mod_Assistant_Base", "get_award", WithStatus("Assistant.HAVE_DONE"));
  server->On("Mod_WorshipMars_Base", "incense")
      .Reply("Mod_WorshipMars_Base", "incense", WithStatus("WorshipMars.SUCCESS"));
  server->On("Mod_Faction_Base", "incense").Reply("Mod_Faction_Base", "incense", WithStatus("Faction.SUCCESS"));
  RequestRollCakeGetAward(session);
  RequestAssistantGetAward(session, 1);
  RequestWorshipMarsIncense(session, 1);
  RequestFactionIncense(session, 1);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[吉星高照]领取奖励成功", "[助手]日常宝箱领取失败，已经领过",
                                                  "[关公]祭拜成功", "[帮派]祭神成功"}));
  // Given a module, RequestsOf counts that module's get_award only. Given just the action, it
  // counts both modules' get_award requests.
  EXPECT_EQ(server->RequestsOf("Mod_Assistant_Base", "get_award").size(), 1u);
  EXPECT_EQ(server->RequestsOf("get_award").size(), 2u);
}

}  // namespace
}  // namespace yz::test
