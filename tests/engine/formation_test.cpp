// Formation switching against a recorded deployment list from the fake game
// server, in virtual time.

#include "engine/formation.h"

#include <string>
#include <vector>

#include "platform/pump.h"
#include "session/connection_game_fixture.h"

namespace yz::test {
namespace {

// Roles 101 (at position 1), 50 (at position 3) and 102, in the list
// reply's two merged lists.
constexpr const char* kRecordedList =
    R"([[[101,1,30,0,"Ajin","m",0,"","",0,0,0,0,0],[50,1,20,0,"Bao","m",0,"","",0,0,0,0,0],)"
    R"([102,1,25,0,"Cui","f",0,"","",0,0,0,0,0]],[[1,101],[3,50]]])";

// Each test starts logged in, with an empty log and an empty request record, so Sent and LogLines
// see only the switch under test. List replies place role 101 at position 1 and role 50 at
// position 3. Plan 3 is ticked, names role 102 for position 3 and ends with skill 164. Plan 1 is
// unticked.
class Formation : public GameConnectionTest {
 protected:
  void SetUp() override {
    GameConnectionTest::SetUp();
    RegisterFormation();
    LogIn();
    StartSecondClock();
    ClearLog();
    server->ClearRequests();
    server->On("super_deploy_list").Reply("Mod_SuperDeploy_Base", "super_deploy_list", kRecordedList);
    // A first reply value of 0 is logged as success. A nonzero value is logged as a failure with
    // the code appended, as the refused put-up test shows.
    server->On("down_deploy").Reply("Mod_SuperDeploy_Base", "down_deploy", "[0]");
    server->On("up_deploy").Reply("Mod_SuperDeploy_Base", "up_deploy", "[0]");
    AutoPlaySettings& settings = CurrentSession().settings;
    settings.autoFormation = true;
    settings.formationPlans = Json::Parse(R"({"1":[false,5,101,-1,-1,-1,-1,-1,-1,-1,-1],)"
                                          R"("3":[true,5,101,-1,102,-1,0,-1,-1,-1,-1,164]})");
  }

  // Every request the switch sent, as "action values", once the server has
  // read them all.
  std::vector<std::string> Sent(std::size_t atLeast) {
    // Sent(0) waits for nothing and returns whatever has arrived so far.
    WaitPumpingUntil([&] { return server->requests().size() >= atLeast; }, 2000, 10);
    std::vector<std::string> sent;
    for (const FakeGameServer::Request& request : server->requests()) {
      sent.push_back(request.action + " " + request.values.ToText());
    }
    // Cleared, so a later call returns only requests sent after this one.
    server->ClearRequests();
    return sent;
  }
};

TEST_F(Formation, APlanGoesUpPositionByPositionWithItsSkill) {
  SwitchFormation(CurrentSession(), 3);
  // Role 101 is already at position 1, so only 102 goes up at position 3. A list request follows
  // the put-up, and the skill in the plan's last slot is used last.
  EXPECT_EQ(Sent(8), (std::vector<std::string>{"super_deploy_list []", "down_deploy [5]", "super_deploy_list []",
                                               "super_deploy_list []", "up_deploy [102,3]", "super_deploy_list []",
                                               "get_library_info []", "use_stunt_skill [164]"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[布阵]下阵成功", "Cui->位置3", "[布阵]布阵成功"}));
  const RunState& run = CurrentSession().runState;
  EXPECT_EQ(run.currentFormationPlan, 3);
  EXPECT_EQ(run.currentStuntSkill, 164);
  EXPECT_EQ(run.lastActionOk, 0);  // positions after the last put-up are left alone

  // The same plan again: it is up already.
  SwitchFormation(CurrentSession(), 3);
  // With plan 3 recorded as current, a second switch to it sends nothing at all.
  EXPECT_TRUE(Sent(0).empty());
}

TEST_F(Formation, WhichPlanGoesUp) {
  struct Case {
    const char* name;
    const char* plans;
    bool autoFormation;
    int asked;
    int chosen;  // 0: nothing is sent
  } cases[] = {
      {"switching off", R"({"1":[true,5,-1,-1,-1,-1,-1,-1,-1,-1,-1]})", false, 1, 0},
      {"a disabled plan gives way to the default, itself unticked",
       R"({"1":[false,5,-1,-1,-1,-1,-1,-1,-1,-1,-1],"3":[false,5,-1,-1,-1,-1,-1,-1,-1,-1,-1]})", true, 3, 1},
      {"a short plan gives way to the default",
       R"({"1":[true,5,-1,-1,-1,-1,-1,-1,-1,-1,-1],"3":[true,5,-1,-1,-1,-1,-1,-1,-1,-1]})", true, 3, 1},
      {"a short default leaves nothing to put up", R"({"1":[true,5,-1,-1,-1,-1,-1,-1,-1,-1]})", true, 4, 0},
      {"a role that is text makes a plan unusable",
       R"({"1":[true,5,-1,-1,-1,-1,-1,-1,-1,-1,-1],"3":[true,5,"x",-1,-1,-1,-1,-1,-1,-1,-1]})", true, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = CurrentSession();
    session.settings.formationPlans = Json::Parse(c.plans);
    session.settings.autoFormation = c.autoFormation;
    // Reset so that a plan recorded by the previous case is not treated as already up.
    session.runState.currentFormationPlan = 0;
    // With switching off, the choice alone still comes out as plan 1, yet SwitchFormation records
    // 0 and sends nothing.
    EXPECT_EQ(ChosenFormationPlan(session.settings.formationPlans, c.asked), c.autoFormation ? c.chosen : 1);
    SwitchFormation(session, c.asked);
    EXPECT_EQ(session.runState.currentFormationPlan, c.chosen);
    // Only two list requests: every chosen plan here has -1 in each position, so nothing is put
    // up.
    EXPECT_EQ(Sent(c.chosen == 0 ? 0 : 2).size(), c.chosen == 0 ? 0u : 2u);  // two list requests, nothing else
  }
}

TEST_F(Formation, ARefusedPutUpIsLoggedAndTheSwitchGoesOnWithoutAListRequest) {
  server->On("up_deploy").Reply("Mod_SuperDeploy_Base", "up_deploy", "[6]");
  CurrentSession().settings.formationPlans = Json::Parse(R"({"1":[true,5,-1,-1,102,-1,-1,-1,-1,-1,-1,163]})");
  SwitchFormation(CurrentSession(), 1);
  // This switch sends no down_deploy. The refused put-up is neither followed by a list request nor
  // by using skill 163.
  EXPECT_EQ(Sent(3), (std::vector<std::string>{"super_deploy_list []", "super_deploy_list []", "up_deploy [102,3]"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Cui->位置3", "[布阵]布阵失败6"}));
  // The plan is recorded as up even though its one put-up was refused.
  EXPECT_EQ(CurrentSession().runState.currentFormationPlan, 1);
}

TEST_F(Formation, APlantingRoleEndsTheSwitchWithoutRecordingThePlan) {
  // The list reply carries fourteen values per role; a fifteenth of 1 marks
  // a role that works in the farm. Lists answered here leave it in place.
  RegisterReplyDispatcher("Mod_SuperDeploy_Base", [](SessionContext& s, const std::string& action, const Json& body) {
    // List replies are left unhandled, so the live formation set below survives every list
    // request.
    if (action != "super_deploy_list") DispatchSuperDeployReply(s, action, body);
  });
  // Role 102 carries a fifteenth value of 1, marking it as working in the farm.
  CurrentSession().runState.liveFormation =
      Json::Parse(R"({"GridList":{"1":101},"PlayList":[[102,1,25,0,"Cui","f",0,"","",0,0,0,0,0,1]]})");
  SwitchFormation(CurrentSession(), 3);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[布阵]下阵成功", "Cui在种植，无法上阵"}));
  EXPECT_EQ(CurrentSession().runState.currentFormationPlan, 0);
  // After the planting message no put-up is sent. The switch stops at its list requests.
  EXPECT_EQ(Sent(4), (std::vector<std::string>{"super_deploy_list []", "down_deploy [5]", "super_deploy_list []",
                                               "super_deploy_list []"}));
}

TEST_F(Formation, ASwitchAskedForInsideARunningOneIsTurnedAway) {
  int asked = 0;
  // Fires every 1000 ms of virtual time while down_deploy's reply is held back 2500 ms, so the
  // nested switch to plan 1 is asked for mid-switch.
  VirtualTimer executionTimer(pump, 1000, [&asked] {
    ++asked;
    SwitchFormation(CurrentSession(), 1);
  });
  server->On("down_deploy").After(2500).Reply("Mod_SuperDeploy_Base", "down_deploy", "[0]");
  SwitchFormation(CurrentSession(), 3);
  EXPECT_GT(asked, 0);
  // Exactly the eight requests of the plan 3 switch: the nested plan 1 switch added none.
  EXPECT_EQ(Sent(8).size(), 8u);
  EXPECT_EQ(CurrentSession().runState.currentFormationPlan, 3);
}

// A login that replaces the session while a deploy waits brings another
// account: its formation is neither read nor changed, and the plan is not
// recorded as up.
TEST_F(Formation, ALoginDuringADeploysWaitEndsTheSwitch) {
  struct Case {
    const char* deploy;  // the login comes with this deploy's reply
    std::vector<std::string> sent;
    std::vector<std::string> log;
  } cases[] = {
      {"down_deploy", {"super_deploy_list []", "down_deploy [5]"}, {"[布阵]下阵成功"}},
      {"up_deploy",
       {"super_deploy_list []", "down_deploy [5]", "super_deploy_list []", "super_deploy_list []", "up_deploy [102,3]"},
       {"[布阵]下阵成功", "Cui->位置3", "[布阵]布阵成功"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deploy);
    ClearLog();
    CurrentSession().runState.currentFormationPlan = 0;
    const std::string deploy = c.deploy;
    RegisterReplyDispatcher("Mod_SuperDeploy_Base",
                            [deploy](SessionContext& s, const std::string& action, const Json& body) {
                              DispatchSuperDeployReply(s, action, body);
                              if (action != deploy) return;
                              // A copy is a distinct session object. Installing it replaces the
                              // current one, as a login would.
                              SessionContext again = CurrentSession();
                              InstallSession(std::move(again));
                            });
    SwitchFormation(CurrentSession(), 3);
    // Waiting for one request more than expected lets Sent time out, showing that no further
    // request follows the login.
    EXPECT_EQ(Sent(c.sent.size() + 1), c.sent);
    EXPECT_EQ(LogLines(), c.log);
    EXPECT_EQ(CurrentSession().runState.currentFormationPlan, 0);
  }
}

TEST(FormationList, TheListReplyKeepsGridAndRolesApartByLength) {
  SessionContext session;
  // Two-value entries go to the grid and longer ones to the role list. Position 4 appears twice,
  // and the later role, 58, wins.
  OnSuperDeploySuperDeployList(session,
                               Json::Parse(R"([[[4,57],[101,1,30,0,"Ajin","m",0,"","",0,0,0,0,0],[4,58]],[]])"));
  const Json live = session.runState.liveFormation;
  EXPECT_EQ(live.Get("GridList").ToText(), R"({"4":58})");
  ASSERT_EQ(live.Get("PlayList").Size(), 1u);
  EXPECT_EQ(LiveRoleName(LiveRoleEntry(live, 101)), "Ajin");
  EXPECT_EQ(LiveRoleAt(live, 4), 58);
  EXPECT_EQ(LiveRoleAt(live, 5), 0);
  // The formation in force, as the settings window reads it.
  EXPECT_EQ(live.Get("Default").AsInt32(), 0);
  // Position entries under "0" hold the role as their second value.
  EXPECT_EQ(live.Get("0").Get("4").At(1).AsInt32(), 58);

  OnSuperDeploySuperDeployList(session, Json::Parse("[[]]"));
  // A reply without the second list leaves the grid as it was.
  EXPECT_EQ(session.runState.liveFormation.Get("GridList").ToText(), R"({"4":58})");
}

}  // namespace
}  // namespace yz::test
