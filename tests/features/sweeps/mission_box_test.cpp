// Sweep boxes: awards logged by kind and the state asked after them, only
// under a description that names the module.

#include <string>
#include <vector>

#include "features/sweeps/sweeps_fixture.h"
#include "support/protocol_fixtures.h"

namespace yz::test {
namespace {

// The fixture runs on the downloaded description, which adds the box module's get_state and
// get_award actions, its number 240 and the five MissionBox kind constants numbered 1 to 5.
class MissionBox : public DownloadedSweepsTest {
 protected:
  void SetUp() override {
    DownloadedSweepsTest::SetUp();
    // Every get_state request the cases cause gets the reply [0,3]; the first test expects its
    // second value, 3, to end up in sweepBoxState.
    server->On("Mod_MissionBox_Base", "get_state").Reply("Mod_MissionBox_Base", "get_state", "[0,3]");
  }
  // Box pushes a message of the box module as the server would send it; Push lets it be handled
  // before the checks run.
  void Box(const std::string& action, const std::string& values) { Push("Mod_MissionBox_Base", action, values); }
};

TEST_F(MissionBox, AwardsAreLoggedByKindAndTheFirstFiveAskTheState) {
  struct Case {
    std::string values;
    std::string logged;
    bool asksState;
  } cases[] = {
      {"[1,500]", "[宝箱]开启扫荡宝箱,铜钱+500", true}, {"[2,60]", "[宝箱]开启扫荡宝箱,阅历+60", true},
      {"[3,7]", "[宝箱]开启扫荡宝箱,声望+7", true},     {"[4,5]", "[宝箱]开启扫荡宝箱,体力+5", true},
      {"[5,2]", "[宝箱]开启扫荡宝箱,金刚石+2", true},   {"[6,500]", "[宝箱]领取扫荡宝箱失败！", false},
      {"[0,500]", "[宝箱]领取扫荡宝箱失败！", false},
  };
  SessionContext& session = Session();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    // Setting the state back to 0 before each case means an expected 0 shows that no state reply
    // was handled for that award.
    session.counters.sweepBoxState = 0;
    ClearLog();
    Box("get_award", c.values);
    EXPECT_EQ(LogLines(), std::vector<std::string>{c.logged});
    // Kinds 1 to 5 match the five MissionBox constants and log their reward, then ask the state;
    // kinds 6 and 0 match none of them, log the failure line and send nothing.
    EXPECT_EQ(Sent(), c.asksState ? std::vector<std::string>{"get_state []"} : std::vector<std::string>{});
    EXPECT_EQ(session.counters.sweepBoxState, c.asksState ? 3 : 0);
  }
}

TEST_F(MissionBox, AStateReplyTooShortChangesNothing) {
  // The reply is handed straight to the dispatcher with one value where two are read, so the state
  // stays at its starting 0.
  DispatchMissionBoxReply(Session(), "get_state", Json::Parse("[0]"));
  EXPECT_EQ(Session().counters.sweepBoxState, 0);
}

class BuiltInMissionBox : public SweepsTest {};

TEST_F(BuiltInMissionBox, ThePackageOfAModuleTheDescriptionLacksReachesNoHandler) {
  // get_award [1, 500] as a later client's server sends it: module 240,
  // action 1, a byte and an integer.
  FakeGameServer::Script push = server->NewScript();
  push.Raw(HexBytes("00 00 00 07 F0 01 01 00 00 01 F4"));
  server->Play(push);
  Pump(200);
  // With the program's own description, the module has no handler: nothing is logged, nothing is
  // sent and the state is untouched.
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_EQ(Session().counters.sweepBoxState, 0);
}

}  // namespace
}  // namespace yz::test
