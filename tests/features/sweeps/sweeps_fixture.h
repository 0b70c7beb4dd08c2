#pragma once
// A logged-in session on the fake game server in virtual time, with every
// feature registered as at start-up, for the sweeps, practice, hero
// missions and sweep boxes. The server speaks either the program's own
// description or one as a later client's download could give it: the
// main-line stop request, a two-value hero start and the sweep-box module.

#include <string>
#include <vector>

#include "features/quests/heromission/hero_mission.h"
#include "features/quests/material/material.h"
#include "features/quests/missionbox/mission_box.h"
#include "features/quests/practice/practice.h"
#include "features/quests/sweep/sweep.h"
#include "features/services_support/services_fixture.h"
#include "session/protocol/protocol.h"

namespace yz::test {

inline constexpr int kMissionBoxModule = 240;

inline void AddAction(Json& description, const std::string& module, const std::string& action, int moduleId,
                      int actionId, const std::string& request, const std::string& response) {
  Json modules = description.Get("Object");
  if (!modules.Has(module)) {
    Json entry = Json::Object();
    entry.Set("module", Json::FromInt(moduleId));
    entry.Set("Object", Json::Object());
    modules.Set(module, entry);
    description.Get("Mod").Set(std::to_string(moduleId), Json::FromString(module));
  }
  Json entry = Json::Object();
  entry.Set("module", Json::FromInt(moduleId));
  entry.Set("action", Json::FromInt(actionId));
  entry.Set("request", Json::Parse(request));
  entry.Set("response", Json::Parse(response));
  modules.Get(module).Get("Object").Set(action, entry);
}

// The program's description with what only a downloaded one carries.
inline Json DownloadedSweepDescription() {
  Json description = DescriptionWithTestActions();
  AddAction(description, "Mod_MissionPractice_Base", "stop_practice", 246, 6, "[]", "[]");
  AddAction(description, "Mod_HeroMission_Base", "start_practice", 53, 2, R"(["ShortUtil","ByteUtil"])",
            R"(["ByteUtil","IntUtil"])");
  AddAction(description, "Mod_MissionBox_Base", "get_state", kMissionBoxModule, 0, "[]", R"(["ByteUtil","IntUtil"])");
  AddAction(description, "Mod_MissionBox_Base", "get_award", kMissionBoxModule, 1, "[]", R"(["ByteUtil","IntUtil"])");
  const char* kinds[] = {"COIN", "SKILL", "FAME", "POWER", "DIAMOND"};
  for (int i = 0; i < 5; ++i) {
    description.Get("Int").Set(std::string("MissionBox.") + kinds[i], Json::FromInt(i + 1));
  }
  return description;
}

// The one-second clock is not started: countdowns keep the values the
// replies wrote, and waits end by their budgets on the clock.
class SweepsTest : public ServiceRoutineTest {
 protected:
  explicit SweepsTest(bool downloaded = false) : downloaded_(downloaded) {}

  void SetUp() override {
    GameConnectionTest::SetUp();
    if (downloaded_) {
      description = DownloadedSweepDescription();
      InstallProtocolDescription(description, true);
      server = std::make_unique<FakeGameServer>(description, &pump);
    }
    RegisterAll();
    LogIn();
    SessionContext& session = Session();
    session.player.nickname = "hero";
    session.player.power = 100;
    SetGameTable("Roles", R"({"77":[0,"孙悟空"]})");
    ClearLog();
    server->ClearRequests();
  }

  // Sends a push of the module and lets it be handled.
  void Sweep(const std::string& action, const std::string& values) { Push("Mod_MissionPractice_Base", action, values); }
  void Hero(const std::string& action, const std::string& values) { Push("Mod_HeroMission_Base", action, values); }

 private:
  bool downloaded_;
};

class DownloadedSweepsTest : public SweepsTest {
 protected:
  DownloadedSweepsTest() : SweepsTest(true) {}
};

}  // namespace yz::test
