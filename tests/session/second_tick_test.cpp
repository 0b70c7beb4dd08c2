// The one-second clock: what one tick counts down, what it leaves alone, and
// that nothing moves while no player is logged in.

#include <gtest/gtest.h>

#include <vector>

#include "session/connection/registration.h"
#include "session/connection/second_clock.h"
#include "session/connection/session_hooks.h"
#include "session/globals.h"
#include "session/registry.h"
#include "support/test_state.h"

namespace yz {
namespace {

// Fixture with a logged-in player (id 3), a reply wait of 2, every countdown slot at 5 apart from
// the special ones set below, and three farmlands.
class SecondTickTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    SessionContext& session = CurrentSession();
    session.player.playerId = 3;
    // A known server time, so the one second each tick adds can be checked.
    session.connection.serverTime = 1384852736;
    session.connection.replyWait = 2;
    // Every slot starts at 5 and the slots set below overwrite it, so after one tick a 4 marks an
    // ordinary counted slot.
    for (int slot = 0; slot < kCountdownSlots; ++slot) session.countdowns[slot] = 5;
    // Slots 11 and 20 hold other values, which one tick must leave unchanged, as the first test
    // checks.
    session.countdowns[missionWarCooldown] = 30;  // slot 11
    session.countdowns[20] = 5;
    // The -1 slots must stay -1: no tick turns them into -2.
    session.countdowns[campWarCooldown] = -1;   // no time known
    session.countdowns[multiMissionWait] = -1;  // no time known
    // At 1, one tick reaches 0 and later ticks keep it there.
    session.countdowns[warCooldown] = 1;
    // Farmland 0 keeps its default growth seconds, which read 0 after a tick.
    session.farmlands = {FarmlandRecord{}, FarmlandRecord{}, FarmlandRecord{}};
    session.farmlands[1].growthSeconds = 1;
    session.farmlands[2].growthSeconds = 600;
    // Records warCooldown each time the label hook runs; a recorded 0 after one tick shows the
    // hook runs after the countdowns moved.
    SetCountdownLabelTickHook([this] {
      // The labels tick after the counting.
      labelTicks.push_back(CurrentSession().countdowns[warCooldown]);
    });
  }
  std::vector<int32_t> labelTicks;
};

TEST_F(SecondTickTest, OneTickCountsDownEverythingThatIsCounted) {
  OnSecondTimerTick();
  const SessionContext& session = CurrentSession();
  EXPECT_EQ(session.connection.serverTime, 1384852737);
  EXPECT_EQ(session.connection.replyWait, 1);
  for (int slot = 0; slot < kCountdownSlots; ++slot) {
    SCOPED_TRACE(slot);
    int32_t expected = 4;
    if (slot == missionWarCooldown) expected = 30;
    if (slot == 20) expected = 5;
    if (slot == campWarCooldown || slot == multiMissionWait) expected = -1;
    if (slot == warCooldown) expected = 0;
    EXPECT_EQ(session.countdowns[slot], expected);
  }
  EXPECT_EQ(session.farmlands[0].growthSeconds, 0);
  EXPECT_EQ(session.farmlands[1].growthSeconds, 0);
  EXPECT_EQ(session.farmlands[2].growthSeconds, 599);
  EXPECT_EQ(labelTicks, (std::vector<int32_t>{0}));
}

// After three ticks, replyWait 2 and warCooldown 1 stop at 0, an ordinary slot goes from 5 to 2,
// and the server time advances by 3.
TEST_F(SecondTickTest, CountsStopAtZero) {
  for (int i = 0; i < 3; ++i) OnSecondTimerTick();
  const SessionContext& session = CurrentSession();
  EXPECT_EQ(session.connection.replyWait, 0);
  EXPECT_EQ(session.countdowns[warCooldown], 0);
  EXPECT_EQ(session.countdowns[onlineGiftCountdown], 2);
  EXPECT_EQ(session.farmlands[1].growthSeconds, 0);
  EXPECT_EQ(session.connection.serverTime, 1384852739);
  EXPECT_EQ(labelTicks.size(), 3u);
}

TEST_F(SecondTickTest, NothingMovesWhileNoPlayerIsLoggedIn) {
  // Both 0 and -1 count as no player logged in.
  for (const int32_t playerId : {0, -1}) {
    CurrentSession().player.playerId = playerId;
    // A full copy of the session, to compare against after the tick.
    const SessionContext before = CurrentSession();
    OnSecondTimerTick();
    const SessionContext& after = CurrentSession();
    EXPECT_EQ(after.connection.serverTime, before.connection.serverTime);
    EXPECT_EQ(after.connection.replyWait, before.connection.replyWait);
    EXPECT_EQ(after.countdowns.slots, before.countdowns.slots);
    EXPECT_EQ(after.farmlands[2].growthSeconds, before.farmlands[2].growthSeconds);
    EXPECT_TRUE(labelTicks.empty());
  }
}

// Before RegisterConnection the Second timer hook runs no tick, so replyWait stays 2; after it,
// one run takes it to 1.
TEST_F(SecondTickTest, TheMainWindowsSecondTimerRunsTheTickOnceRegistered) {
  RunTimerHook(TimerHook::Second);
  EXPECT_EQ(CurrentSession().connection.replyWait, 2);
  RegisterConnection();
  RunTimerHook(TimerHook::Second);
  EXPECT_EQ(CurrentSession().connection.replyWait, 1);
}

TEST_F(SecondTickTest, WithoutLabelsTheClockStillCounts) {
  // A null hook is accepted, and the countdowns still move from 5 to 4.
  SetCountdownLabelTickHook(nullptr);
  OnSecondTimerTick();
  EXPECT_EQ(CurrentSession().countdowns[arenaCountdown], 4);
}

}  // namespace
}  // namespace yz
