// The nine regions: the climb from region to region and where it stops.

#include <string>
#include <vector>

#include "features/events/event_routine_fixture.h"

namespace yz::test {
namespace {

// Module name under which every canned answer in this file is registered.
constexpr const char* kModule = "Mod_NineRegions_Base";

class NineRegionsRoutine : public EventRoutineTest {
 protected:
  // Level 101 is the lowest level at which the routine acts, as the level-100 case shows. The
  // one-time winning fight_region answer is registered before the standing failure. The first
  // test's trace shows the winning answer is used for the first fight only.
  void SetUp() override {
    EventRoutineTest::SetUp();
    SessionContext& session = Session();
    session.player.level = 101;
    session.settings.autoNineRegions = true;
    const std::string success = Status("NineRegions.SUCCESS");
    Answer(kModule, "open_panel", "[" + success + ",0,0,0]");
    Answer(kModule, "start_challenge", "[" + success + ",0]");
    // One fight won, every later one lost.
    AnswerOnce(kModule, "fight_region", "[" + success + ",[],0,0,0,0]");
    Answer(kModule, "fight_region", "[" + Status("NineRegions.FAILED") + ",[],0,0,0,0]");
  }

  // Eleven lost fights of one layer.
  static std::vector<std::string> LostFights(const std::string& layer) {
    // Eleven because the first test shows the climb ending after the eleventh loss in a row on one
    // layer.
    return std::vector<std::string>(11, "fight_region " + layer);
  }
  // Appends b after a; a is taken by value, so the caller's list is left as it was.
  static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

// Layer 1 is won, then layer 2 is lost eleven times. The state ends at region 1, layer 1, so it
// holds the last won layer, not the one being tried.
TEST_F(NineRegionsRoutine, AFreshSessionFightsRegion1AndStopsAfter11FailuresInARow) {
  const int64_t start = Now();
  RunNineRegions(Session());
  EXPECT_EQ(Sent(), Join({"open_panel []", "start_challenge [1,1]", "fight_region [1,1]"}, LostFights("[1,2]")));
  EXPECT_EQ(Session().nineRegionsState.region, 1);
  EXPECT_EQ(Session().nineRegionsState.layer, 1);
  // Two seconds after every fight but the last.
  EXPECT_GE(Now() - start, 11 * 2000);
  // Twelve fights give eleven waits of 2000 ms; the upper bound leaves room for at most one more
  // wait plus a second of slack.
  EXPECT_LT(Now() - start, 12 * 2000 + 1000);
  EXPECT_TRUE(Logged("[九界]挑战第1界,第2层"));
}

// A stored layer of 9 means layer 10 is fought. Winning it starts region 4 and stores layer 0
// there. Every later loss is on [4,1], with no new start_challenge between them.
TEST_F(NineRegionsRoutine, TheTenthWonLayerMovesOnToTheNextRegion) {
  Session().nineRegionsState.region = 3;
  Session().nineRegionsState.layer = 9;
  RunNineRegions(Session());
  EXPECT_EQ(Sent(), Join({"open_panel []", "start_challenge [3,10]", "fight_region [3,10]", "start_challenge [4,1]"},
                         LostFights("[4,1]")));
  EXPECT_EQ(Session().nineRegionsState.region, 4);
  EXPECT_EQ(Session().nineRegionsState.layer, 0);
}

// Two gates apply: below level 101 nothing is sent, and a failed open_panel answer stops the
// routine right after the panel request.
TEST_F(NineRegionsRoutine, NothingIsFoughtBelowLevel101OrWithoutThePanel) {
  Session().player.level = 100;
  RunNineRegions(Session());
  EXPECT_TRUE(SentSoFar().empty());

  Session().player.level = 101;
  Answer(kModule, "open_panel", "[" + Status("NineRegions.FAILED") + ",0,0,0]");
  RunNineRegions(Session());
  EXPECT_EQ(SentSoFar(), std::vector<std::string>{"open_panel []"});
}

TEST_F(NineRegionsRoutine, ALoginDuringAFightEndsTheClimb) {
  NewLoginWith(kModule, "fight_region", "[" + Status("NineRegions.SUCCESS") + ",[],0,0,0,0]");
  RunNineRegions(Session());
  // The trace ends with the fight on layer 2: no further request follows once the new login has
  // happened.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"open_panel []", "start_challenge [1,1]", "fight_region [1,1]",
                                              "fight_region [1,2]"}));
  // The new session's climb is its own.
  EXPECT_EQ(Session().nineRegionsState.region, 0);
  EXPECT_EQ(Session().nineRegionsState.layer, 0);
}

}  // namespace
}  // namespace yz::test
