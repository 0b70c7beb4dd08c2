// Material collection against the fake game server: which reels it asks,
// which missions it fights, and when it stops.

#include "features/quests/material/material.h"

#include <string>
#include <vector>

#include "features/inventory/bag/item_handlers.h"
#include "features/quests/quests_fixture.h"
#include "session/registry.h"
#include "session/status_codes.h"

namespace yz::test {
namespace {

// A reel whose one material (601, two per reel) drops in mission 100.
std::string Reel(int owned, int material = 601) {
  return "[0,0,0,0,[[" + std::to_string(material) + ",2,\"玄铁\",100," + std::to_string(owned) + "]],0,0,0,0]";
}

class MaterialCollection : public QuestsTest {
 protected:
  void SetUp() override {
    QuestsTest::SetUp();
    // The item replies must reach their handler for the reel data to be read.
    RegisterReplyDispatcher("Mod_Item_Base", DispatchItemReply);
    SetGameTable("Items", R"({"601":["玄铁",10003],"603":["布料",5]})");
    AnswerMissions();
    http.SetResponse(TemplatePath(100), 200, kOneMonster);
    http.SetResponse(TemplatePath(101), 200, kOneMonster);
    server->On("get_sections").Reply("Mod_Mission_Base", "get_sections", "[[[100,1,0,0],[101,1,0,0]]]");
    // Each target is [reel id, ticked, wanted reel count]; one reel of a material needing 2 per
    // reel means 2 must be held.
    Targets(R"([[7001,true,1]])");
    // A routine that fights on past what a test expects runs out of power
    // instead of running for ever: the test then fails on what was sent.
    RegisterReplyDispatcher("Mod_Mission_Base",
                            [this](SessionContext& session, const std::string& action, const Json& body) {
                              DispatchMissionReply(session, action, body);
                              // Counted over the whole test, not per walk.
                              if (action == "enter_mission" && ++entered_ >= kMostFights) session.player.power = 0;
                            });
  }

  void Targets(const std::string& json) { CurrentSession().settings.materialTargets = Json::Parse(json); }

  // The reel replies in order; the last one answers every later request.
  void Reels(const std::vector<std::string>& replies) {
    // The last reply is left out of the Once answers and answers every later request; with a
    // single reply this loop adds nothing.
    for (std::size_t i = 0; i + 1 < replies.size(); ++i) {
      server->Once("get_facture_reel_data").Reply("Mod_Item_Base", "get_facture_reel_data", replies[i]);
    }
    server->On("get_facture_reel_data").Reply("Mod_Item_Base", "get_facture_reel_data", replies.back());
  }

  std::vector<std::string> Walk() {
    RunMaterialCollection(CurrentSession());
    // Only these three actions are kept, so other requests the fights make do not enter the
    // comparison.
    return Sent({"get_facture_reel_data", "get_sections", "enter_mission"});
  }

  static constexpr int kMostFights = 30;
  int entered_ = 0;

  int Collected() const {
    int lines = 0;
    for (const std::string& line : LogLines()) lines += line == "[材料]收集材料" ? 1 : 0;
    return lines;
  }
};

TEST_F(MaterialCollection, FightsTheDropMissionUntilEnoughIsHeld) {
  // The reel shows 0, 1 then 2 held. A fight follows each of the first two, and 2 meets the one
  // reel's need. The sections are asked only once for the target.
  Reels({Reel(0), Reel(1), Reel(2)});
  EXPECT_EQ(Walk(), (std::vector<std::string>{"get_facture_reel_data [7001]", "get_sections [1]", "enter_mission [100]",
                                              "get_facture_reel_data [7001]", "enter_mission [100]",
                                              "get_facture_reel_data [7001]"}));
  EXPECT_EQ(Collected(), 2);
}

TEST_F(MaterialCollection, TheWantedReelCountSetsHowMuchIsCollected) {
  // Two reels need 4. Held counts 0, 2 and 3 each lead to a fight and 4 ends it, giving three
  // fights.
  Targets(R"([[7001,true,2]])");
  Reels({Reel(0), Reel(2), Reel(3), Reel(4)});
  RunMaterialCollection(CurrentSession());
  EXPECT_EQ(Count("enter_mission"), 3u);
  EXPECT_EQ(Collected(), 3);
}

TEST_F(MaterialCollection, AFightThatDoesNotTakePlaceLeavesTheMaterial) {
  Reels({Reel(0)});
  // A fight that does not take place is expected to end this target, not repeat it. The walk moves
  // to 7002, asking the sections again for it.
  server->On("enter_mission").Reply("Mod_Mission_Base", "enter_mission", "[1,100,0,0,0,0,[],[]]");
  Targets(R"([[7001,true,1],[7002,true,1]])");
  EXPECT_EQ(Walk(),
            (std::vector<std::string>{"get_facture_reel_data [7001]", "get_sections [1]", "enter_mission [100]",
                                      "get_facture_reel_data [7002]", "get_sections [1]", "enter_mission [100]"}));
  EXPECT_EQ(Collected(), 2);
}

TEST_F(MaterialCollection, PowerFallingBelowFiveEndsTheWholeRoutine) {
  Reels({Reel(0)});
  CurrentSession().player.power = 5;
  // This push sets the player's power to 3 after the award. The reel is asked once more, then 7002
  // is never reached.
  const std::string lowPower =
      "[[[" + std::to_string(StatusConstant("Player.PLAYER_POWER").value().AsInt64()) + ",3]]]";
  server->On("pickup_award")
      .Reply("Mod_Mission_Base", "pickup_award", "[10]")
      .Reply("Mod_Player_Base", "update_player_data", lowPower);
  Targets(R"([[7001,true,1],[7002,true,1]])");
  EXPECT_EQ(Walk(), (std::vector<std::string>{"get_facture_reel_data [7001]", "get_sections [1]", "enter_mission [100]",
                                              "get_facture_reel_data [7001]"}));
  EXPECT_EQ(CurrentSession().player.power, 3);
}

TEST_F(MaterialCollection, ReelsThatNeedNoFight) {
  struct Case {
    const char* name;
    std::string targets;
    std::string reel;
    std::vector<std::string> sent;
  } cases[] = {
      {"a count of 0", R"([[7001,true,0]])", Reel(0), {"get_facture_reel_data [7001]"}},
      {"held in full", R"([[7001,true,3]])", Reel(6), {"get_facture_reel_data [7001]"}},
      {"not a material", R"([[7001,true,1]])", Reel(0, 603), {"get_facture_reel_data [7001]"}},
      {"unticked", R"([[7001,false,1],[7002,true,0]])", Reel(0), {"get_facture_reel_data [7002]"}},
      {"ticked with two values only", R"([[7001,true]])", Reel(0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Targets(c.targets);
    Reels({c.reel});
    EXPECT_EQ(Walk(), c.sent);
    server->ClearRequests();
  }
  // The last targets hold only the two-value entry, which is not counted as enabled.
  EXPECT_EQ(HasEnabledMaterial(CurrentSession()), 0);
}

TEST_F(MaterialCollection, ADropMissionNotListedYetFightsTheTownsLastMissionOnce) {
  Reels({Reel(0)});
  // The drop mission 100 is not in the list, so the town's last listed mission, 101, is fought
  // once and the walk ends.
  server->On("get_sections").Reply("Mod_Mission_Base", "get_sections", "[[[101,1,0,0]]]");
  EXPECT_EQ(Walk(),
            (std::vector<std::string>{"get_facture_reel_data [7001]", "get_sections [1]", "enter_mission [101]"}));
}

TEST_F(MaterialCollection, NothingWhileASweepRunsOrWithoutPower) {
  Reels({Reel(0)});
  SessionContext& session = CurrentSession();
  // A running sweep blocks the walk, and so does power of 4, below the five the fights need.
  session.flags.busy = 1;
  EXPECT_EQ(Walk(), std::vector<std::string>{});
  session.flags.busy = 0;
  session.player.power = 4;
  EXPECT_EQ(Walk(), std::vector<std::string>{});
}

}  // namespace
}  // namespace yz::test
