#pragma once
// Fixtures of the timed events' tests: the world boss and the camp war on
// the fake game server in virtual time, with the execution timer owned by a
// bare main window.

#include <QObject>
#include <QTimer>
#include <string>
#include <vector>

#include "features/events/campwar/camp_war.h"
#include "features/events/worldboss/world_boss.h"
#include "features/services_support/services_fixture.h"
#include "platform/clock.h"
#include "session/main_surface.h"
#include "support/fakes.h"

namespace yz::test {

// 2023-12-11 00:00:00 UTC, a midnight.
inline constexpr int32_t kMidnightUtc = 1702252800;

// A player whom the world-boss pass takes to boss 1: it is ticked, and the
// player is of the level, VIP level and means the pass asks for, in town 1.
inline void ReadyForBossOne(SessionContext& s) {
  s.settings.worldBossEnabled[1] = true;
  s.player.vipLevel = 3;
  s.player.level = 20;
  s.player.ingot = 100;
  s.player.skillPoints = 200;
  s.player.townId = 1;
}

// A logged-in, auto-playing session whose main window owns the execution
// timer, with a long timer period so that the real timer never fires while
// a test runs: the test ticks by hand.
class TimedEventTest : public ServiceRoutineTest {
 protected:
  static constexpr int kExecutionPeriodMs = 3'600'000;

  void SetUp() override {
    ServiceRoutineTest::SetUp();
    savedTiming_ = CurrentTiming();
    CurrentTiming().executionMs = kExecutionPeriodMs;
    timer_ = new QTimer(&window_);
    timer_->setObjectName(QStringLiteral("ExecutionTimer"));
    TheMainSurface().window = &window_;
    G().autoPlayRunning = 1;
    SessionContext& session = Session();
    session.connection.connectionState = "OnLine";
    session.connection.serverTime = kMidnightUtc + 12 * 3600;
    session.player.nickname = "英雄";
  }

  void TearDown() override {
    TheMainSurface().window = nullptr;
    CurrentTiming() = savedTiming_;
    ServiceRoutineTest::TearDown();
  }

  static std::string N(int64_t value) { return std::to_string(value); }

  // A town entry's answer: the player stands at (x, y).
  std::string EnteredTown(int x, int y) {
    std::string values =
        "[" + Status("Town.SUCCESS") + ",0,0,0,0,0,0,\"" + Session().player.nickname + "\"," + N(x) + "," + N(y);
    for (int i = 10; i < 30; ++i) values += ",0";
    return values + "]";
  }

  // The answer to every enter_town.
  void AnswerEnterTown(int x, int y) {
    server->On("Mod_Town_Base", "enter_town").Reply("Mod_Town_Base", "enter_town", EnteredTown(x, y));
  }

  // The answer to every move: the player stands at (x, y) afterwards.
  void AnswerMoves(int x, int y) {
    server->On("Mod_Town_Base", "move_to")
        .Reply("Mod_Town_Base", "move_to",
               "[" + N(Session().player.playerId) + "," + N(x) + "," + N(y) + "," + N(x) + "," + N(y) + "]");
  }

  QObject window_;
  QTimer* timer_ = nullptr;
  FakeRandom random_;

 private:
  Timing savedTiming_;
};

}  // namespace yz::test
