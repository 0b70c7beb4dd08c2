#pragma once
// A logged-in session against the fake game server in virtual time, with a
// small game database (quests, missions, sections, monsters), a fake asset
// server for mission templates, and scripted answers for a whole mission.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/settings_window/editor_requests.h"
#include "engine/settings_window/game_tables.h"
#include "features/quests/heromission/hero_mission.h"
#include "features/quests/mission/mission.h"
#include "features/quests/quest/quest_module.h"
#include "features/quests/quest/quest_routine.h"
#include "session/connection_game_fixture.h"
#include "session/player_test_fixture.h"
#include "support/fake_http_server.h"

namespace yz::test {

// Mission 100 and 101 lie in section 10 of town 1, mission 200 in section 20
// of town 2.
inline constexpr const char* kMissionsTable =
    R"({"100":[10,0,0,0,0,0,0,"青石洞"],"101":[10,0,0,0,0,0,0,"黑风岭"],"200":[20,0,0,0,0,0,0,"英雄关"]})";
inline constexpr const char* kSectionsTable = R"({"10":[0,0,1],"20":[0,0,2]})";
inline constexpr const char* kMonstersTable = R"({"1":[9001,"山贼"],"2":[9002,"强盗"],"3":[9003,"头目"]})";

// Two scenes of two monsters.
inline constexpr const char* kTwoScenes =
    R"({"scenes":[{"monsters":[{"id":501,"monster_id":9001},{"id":502,"monster_id":9002}]},)"
    R"({"monsters":[{"id":503,"monster_id":9001},{"id":504,"monster_id":9003}]}]})";
inline constexpr const char* kOneMonster = R"({"scenes":[{"monsters":[{"id":501,"monster_id":9001}]}]})";

// A Quests row: category, level, name, partner column, mission.
inline std::string QuestRow(int category, int level, const std::string& name, int partner, int mission) {
  return "[" + std::to_string(category) + ",0," + std::to_string(level) + ",\"" + name + "\",0,0,0,7,8,0,0,0," +
         std::to_string(partner) + ",0,0,0," + std::to_string(mission) + "]";
}

inline void SetGameTable(std::string_view name, const std::string& json) {
  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) {
    if (name == kGameTableNames[i]) G().gameDatabase.tables[i] = Json::Parse(json);
  }
}

// The fight_monster reply: twelve values, the war report at 3, the status
// third from the end.
inline std::string FightReply(int status, int32_t winner) {
  return "[0,0,0,[[" + std::to_string(winner) + ",0,0]],0,0,0,0,0," + std::to_string(status) + ",0,0]";
}

class QuestsTest : public GameConnectionTest {
 protected:
  void SetUp() override {
    GameConnectionTest::SetUp();
    RegisterQuests();
    RegisterMissions();
    RegisterHeroMissions();
    LogIn();
    StartSecondClock();
    SetGameTable("Missions", kMissionsTable);
    SetGameTable("Sections", kSectionsTable);
    SetGameTable("Monsters", kMonstersTable);
    G().gameDatabase.gameDataBaseUrl = http.url("/db/");
    SessionContext& session = CurrentSession();
    session.player.nickname = "hero";
    session.player.level = 30;
    session.player.power = 100;
    session.player.townId = 1;
    G().autoPlayRunning = 1;
    ClearLog();
    server->ClearRequests();
  }

  void TearDown() override {
    ResetEditorRequests();
    GameConnectionTest::TearDown();
  }

  static std::string TemplatePath(int missionId) {
    return "/db/assets/templet/mission/" + std::to_string(missionId) + ".txt";
  }

  // Answers every request of a mission: entered, no cooldown, every fight
  // won, then rank, box, award and town.
  void AnswerMissions() {
    server->On("enter_mission").Reply("Mod_Mission_Base", "enter_mission", "[8,100,0,0,0,0,[],[]]");
    server->On("get_player_war_cd_time").Reply("Mod_Player_Base", "get_player_war_cd_time", "[0]");
    server->On("fight_monster").Reply("Mod_Mission_Base", "fight_monster", FightReply(8, kPlayerId));
    server->On("rank_mission").Reply("Mod_Mission_Base", "rank_mission", "[0,0,0,0,0,120,30,0,0]");
    server->On("open_box").Reply("Mod_Mission_Base", "open_box", "[8,300,[],0]");
    server->On("pickup_award").Reply("Mod_Mission_Base", "pickup_award", "[10]");
    std::string town = "[0,0,0,0,0,0,0,\"hero\",10,20";
    for (int i = 10; i < 30; ++i) town += ",0";
    server->On("enter_town").Reply("Mod_Town_Base", "enter_town", town + "]");
  }

  // Every request the server read, as "action values", in order; those of
  // the listed actions only when some are given.
  std::vector<std::string> Sent(const std::vector<std::string>& actions = {}) const {
    std::vector<std::string> sent;
    for (const FakeGameServer::Request& request : server->requests()) {
      if (!actions.empty() && std::find(actions.begin(), actions.end(), request.action) == actions.end()) continue;
      sent.push_back(request.action + " " + request.values.ToText());
    }
    return sent;
  }

  std::size_t Count(const std::string& action) const { return server->RequestsOf(action).size(); }

  FakeHttpServer http;
};

// Reply handlers on a blank session, with the program's own status constants
// and a fixed clock for the log's stamps.
class QuestReplyTest : public PlayerReplyTest {
 protected:
  void SetUp() override {
    PlayerReplyTest::SetUp();
    G().protocol.statusCodeTable = LoadProtocolSource().Get("Int");
    SetGameTable("Missions", kMissionsTable);
  }
  void TearDown() override {
    PlayerReplyTest::TearDown();
    AllocateGlobals();
  }

  void Reply(void (*dispatch)(SessionContext&, const std::string&, const Json&), const std::string& action,
             std::string_view body) {
    dispatch(session, action, Json::Parse(body));
  }
};

}  // namespace yz::test
