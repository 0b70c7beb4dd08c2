// The practice routine: what it asks by the setting and the session's
// state, and the start that waits for the server's practice notice.

#include <string>
#include <vector>

#include "features/sweeps/sweeps_fixture.h"

namespace yz::test {
namespace {

class Practice : public SweepsTest {
 protected:
  void SetUp() override {
    SweepsTest::SetUp();
    // The start is answered by an empty reply and then, a moment later, the
    // notice that the wait is for.
    server->On("Mod_Player_Base", "start_practice")
        .Reply("Mod_Player_Base", "start_practice", "[]")
        .After(500)
        .Reply("Mod_Player_Base", "practice_notify", "[" + Status("Player.START_PRACTICE") + ",12345,0]");
    server->On("get_practice_data").Reply("Mod_Player_Base", "get_practice_data", "[0,0,3600,900,0,0,0,0]");
    server->On("cancel_practice").Reply("Mod_Player_Base", "cancel_practice", "[]");
  }
};

TEST_F(Practice, AsksByTheSettingUnlessSomethingElseRuns) {
  struct Case {
    const char* name;
    bool setting;
    int32_t practising, busy, cooldown, timedEvent;
    std::vector<std::string> sent;
  } cases[] = {
      {"on, not practising", true, 0, 0, 0, 0, {"start_practice []"}},
      {"on, practising", true, 1, 0, 0, 0, {"get_practice_data []"}},
      {"off, practising", false, 1, 0, 0, 0, {"cancel_practice []"}},
      {"off, not practising", false, 0, 0, 0, 0, {}},
      {"on, a second of cooldown", true, 0, 0, 1, 0, {}},
      {"off, a second of cooldown", false, 1, 0, 1, 0, {}},
      {"off during a sweep", false, 1, 1, 0, 0, {}},
      {"on during a timed event", true, 0, 0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    session.settings.autoPractice = c.setting;
    session.flags.practising = c.practising;
    session.flags.busy = c.busy;
    session.flags.inTimedEvent = c.timedEvent;
    session.countdowns[warCooldown] = c.cooldown;
    RunPractice(session);
    EXPECT_EQ(Sent(), c.sent);
  }
}

TEST_F(Practice, TheStartWaitsForThePracticeNotice) {
  SessionContext& session = Session();
  session.settings.autoPractice = true;
  int result = 0;
  const int64_t took = Timed([&] { return RequestPlayerStartPractice(session); }, result);
  EXPECT_EQ(result, 1);
  EXPECT_GE(took, 500);
  EXPECT_LT(took, 3000);
  EXPECT_EQ(session.flags.practising, 1);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"[修炼]开始修炼"});
}

}  // namespace
}  // namespace yz::test
