#pragma once
// The timed events and challenges on the fake game server, with every
// feature registered as at start-up. The one-second clock stays off, so the
// countdowns and the server time hold what a test sets; the local time is
// noon unless a test says otherwise.

#include <string>
#include <vector>

#include "features/events/arena/arena.h"
#include "features/events/multiplayer/multiplayer.h"
#include "features/events/nineregions/nine_regions.h"
#include "features/events/tower/tower.h"
#include "features/events/worldwar/world_war.h"
#include "features/events/zodiac/zodiac.h"
#include "features/services_support/services_fixture.h"
#include "session/registry.h"

namespace yz::test {

class EventRoutineTest : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    secondClock.reset();
    SetLocalTime(12, 0);
  }

  void SetLocalTime(int hour, int minute) { clock.SetUtc(2026, 12, 14, hour, minute, 0); }

  // The answer to every request of an action from now on.
  void Answer(const std::string& module, const std::string& action, const std::string& values) {
    server->On(module, action).Reply(module, action, values);
  }
  // The answer to the next request of an action only.
  void AnswerOnce(const std::string& module, const std::string& action, const std::string& values) {
    server->Once(module, action).Reply(module, action, values);
  }

  // The next answer to an action comes together with a town message, upon
  // which another login replaces the session (on the same connection, so
  // that anything the old routine still sent would go out).
  void NewLoginWith(const std::string& module, const std::string& action, const std::string& values) {
    RegisterReplyDispatcher("Mod_Town_Base", [](SessionContext&, const std::string&, const Json&) {
      SessionContext fresh;
      fresh.connection = CurrentSession().connection;
      fresh.player.playerId = CurrentSession().player.playerId;
      InstallSession(std::move(fresh));
    });
    server->Once(module, action)
        .Raw(server->Packet(module, action, values) + server->Packet("Mod_Town_Base", "player_count", "[]"));
  }

  // The requests read so far, as "action values", without waiting for more;
  // the record starts afresh.
  std::vector<std::string> SentSoFar() {
    Pump(50);
    return Sent();
  }
};

}  // namespace yz::test
