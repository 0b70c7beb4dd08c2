// The user answers the close question with OK while a routine or a timed
// event waits for its first reply: from then on nothing more is written.
// Each case quits as the first handler inside that wait has run, then finds
// the log, the session's records and the panels as they were at the quit,
// and nothing sent after it.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/formation.h"
#include "features/events/arena/arena.h"
#include "features/events/events_fixture.h"
#include "features/events/multiplayer/multiplayer.h"
#include "features/events/nineregions/nine_regions.h"
#include "features/events/tower/tower.h"
#include "features/inventory/bag/bag_actions.h"
#include "features/inventory/bag/bag_hooks.h"
#include "features/quests/material/material.h"
#include "features/quests/mission/mission.h"
#include "features/quests/quest/quest_routine.h"
#include "features/quests/sweep/sweep.h"
#include "platform/pump.h"
#include "session/connection/session_hooks.h"
#include "session/registry.h"
#include "support/virtual_timer.h"

namespace yz::test {
namespace {

// Short helper so each value in the record text reads as plain decimal digits.
std::string N(int64_t value) { return std::to_string(value); }

// What a routine may change of the session, as one text to compare.
std::string Record(const SessionContext& s) {
  // Each value goes in as "name=value " in a fixed order, so two records are equal only when every
  // value matches at the same place; for example countdown slots 0 and 15 give "countdown=0
  // countdown=15 ". The names repeat, so order alone tells which field a value came from.
  std::string text;
  const auto add = [&text](const char* name, int64_t value) { text += std::string(name) + "=" + N(value) + " "; };
  for (std::size_t i = 0; i < s.countdowns.slots.size(); ++i) add("countdown", s.countdowns.slots[i]);
  const SessionFlags& f = s.flags;
  for (const int32_t flag : {f.reconnecting, f.practising, f.campSalaryPending, f.superGiftPending, f.dayStonePending,
                             f.heroMissionsDone, f.sealSatanJoined, f.inTimedEvent, f.busy}) {
    add("flag", flag);
  }
  const PlayerRecord& p = s.player;
  for (const int64_t value : {int64_t{p.townId}, int64_t{p.positionX}, int64_t{p.positionY}, p.coins, int64_t{p.ingot},
                              int64_t{p.skillPoints}, int64_t{p.power}}) {
    add("player", value);
  }
  const RunState& r = s.runState;
  for (const int32_t value : {r.lastActionOk, r.fightResult, r.nineRegionsRetry, r.inMission, r.currentStuntSkill,
                              r.currentFormationPlan, r.eventPhase}) {
    add("run", value);
  }
  // Only the number of section missions is compared, not their contents.
  add("sectionMissions", static_cast<int64_t>(r.sectionMissions.size()));
  // The live formation is compared through its own text form.
  text += "live=" + r.liveFormation.ToText() + " ";
  const WorldBossState& b = r.worldBossState;
  for (const int64_t value :
       {int64_t{b.bossIndex}, int64_t{b.phase}, b.serverHp, int64_t{b.buffLevel}, int64_t{b.paidRevives},
        int64_t{b.rebirthsLeft}, int64_t{b.inBossMap}, b.hpEstimate, int64_t{b.rateStartTime}, int64_t{b.probeRevived},
        int64_t{b.revivePending}, int64_t{b.probeReborn}, int64_t{b.formationChecked}}) {
    add("boss", value);
  }
  const CampWarState& w = r.campWarState;
  for (const int32_t value : {w.buffLevel, w.formationDone, w.inScene, w.joined, w.battlesSinceResult})
    add("war", value);
  const MultiplayerState& m = r.multiplayerState;
  for (const int32_t value : {m.canChallenge, m.opened, m.inTeam, m.teamId, m.formationChecked}) add("dungeon", value);
  // Teams are compared by count only.
  add("teams", static_cast<int64_t>(m.teams.size()));
  const TowerState& t = s.towerState;
  for (const int32_t value : {t.challengesLeft, t.nextLayer, t.defeatCount}) add("tower", value);
  for (const int32_t value : {s.nineRegionsState.region, s.nineRegionsState.layer}) add("regions", value);
  // The tower limit comes from the settings, so a routine that changes it also breaks the
  // comparison.
  add("towerLimit", s.settings.towerDefeatLimit);
  return text;
}

// A fight result as the server writes it: the war reports and the rewards
// are two lists, which the decoder merges into one.
std::string FightReply(const std::string& status, int64_t healthBefore, int64_t damage) {
  // Traced with status S, 500000 and 10000, the result is
  // "[0,S,[[1,2,[[0,0,[]],[0,0,[[0,0,0,0,500000]]]]]],[[0,500],[10,10000]],0]": status at 1, the
  // report list at 2, the reward pairs at 3, with the damage as the second value of the second
  // pair.
  const std::string report = "[1,2,[[0,0,[]],[0,0,[[0,0,0,0," + N(healthBefore) + "]]]]]";
  return "[0," + status + ",[" + report + "],[[0,500],[10," + N(damage) + "]],0]";
}

// Declared ahead because the case's function pointers take the fixture by reference before the
// fixture is defined.
class QuitAtTheFirstWait;

// One parameter of the suite; the entries of kCases fill its fields in declaration order: name,
// prepare, quitAfterModule, start.
struct QuitCase {
  // Used by PrintTo and as the instance name, so it has to be unique and usable as a test name.
  const char* name;
  // Settings, records and the server's answers.
  void (*prepare)(QuitAtTheFirstWait& test, SessionContext& session);
  // The module whose handler, the first to end inside the first wait, the
  // user quits after; empty when the case quits half a second into a pause.
  const char* quitAfterModule;
  // Runs the routine, tick or push under test, after the quit trigger is armed and the log and
  // requests are cleared.
  void (*start)(QuitAtTheFirstWait& test, SessionContext& session);
};

// Shown by name when a case fails.
void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class QuitAtTheFirstWait : public TimedEventTest, public ::testing::WithParamInterface<QuitCase> {
 public:
  // The answer to every request of the module's action.
  void Answer(const std::string& module, const std::string& action, const std::string& values) {
    // The reply carries the same module and action as the request.
    server->On(module, action).Reply(module, action, values);
  }
  void AnswerWith(const std::string& module, const std::string& action, const std::string& replyAction,
                  const std::string& values) {
    // For requests whose answer arrives under another action name, such as a rebirth answered as a
    // fight.
    server->On(module, action).Reply(module, replyAction, values);
  }
  void ServerPush(const std::string& module, const std::string& action, const std::string& values) {
    // Lets the free case functions, which only get the fixture by reference, send a server
    // message.
    Push(module, action, values);
  }
  void EnterTownAt(int x, int y) { AnswerEnterTown(x, y); }

  // The user's OK on the close question; what was written up to it is kept
  // for the comparison.
  void Quit() {
    // The wrapped dispatcher calls Quit after every handler of its module, so without this guard a
    // later handler would overwrite the snapshot with state from after the quit.
    if (quit_) return;
    quit_ = true;
    // The snapshot is taken before BeginQuit, so the comparison also holds BeginQuit itself to
    // writing nothing to the log, the records or the panels.
    logAtQuit_ = LogLineTexts();
    recordAtQuit_ = Record(CurrentSession());
    panelFillsAtQuit_ = panelFills_;
    // Only the count is kept; the test later compares it against the server's count once the
    // pending output has been pumped.
    requestsAtQuit_ = server->requests().size();
    BeginQuit();
  }

 protected:
  void SetUp() override {
    TimedEventTest::SetUp();
    secondClock.reset();  // the countdowns stay where the routines put them
    clock.SetUtc(2026, 12, 14, 19, 0, 0);
    // Panel refreshes are counted rather than inspected: a bag panel show and a player packet both
    // raise the count, so any refresh after the quit shows up as a difference.
    TheBagPanelHooks().show = [this](ItemStore, const StoreListing&) { ++panelFills_; };
    SetPlayerPacketHook([this](SessionContext&) { ++panelFills_; });
  }

  void TearDown() override {
    // Runs here too because a failed ASSERT in the test body returns before the test's own reset.
    ResetQuitting();
    // The hook captures this fixture, so it is cleared before the fixture goes away.
    TheBagPanelHooks().show = nullptr;
    TimedEventTest::TearDown();
  }

  // When the module has no dispatcher, ASSERT_NE only leaves this helper; the test then fails at
  // its "nothing waited" check.
  void QuitAfterTheFirstHandlerOf(const std::string& module) {
    const ReplyDispatcher* found = FindReplyDispatcher(module);
    ASSERT_NE(found, nullptr) << module;
    // Copied by value before re-registering, because registering replaces the entry that found
    // points to, and calling through the pointer would reach the wrapper itself.
    const ReplyDispatcher original = *found;
    RegisterReplyDispatcher(module, [this, original](SessionContext& s, const std::string& action, const Json& body) {
      // The original handler runs first, so its own writes belong to the snapshot and only what
      // follows the quit counts as after it.
      original(s, action, body);
      Quit();
    });
  }

  bool quit_ = false;
  std::vector<std::string> logAtQuit_;
  std::string recordAtQuit_;
  int panelFills_ = 0;
  int panelFillsAtQuit_ = 0;
  std::size_t requestsAtQuit_ = 0;
};

TEST_P(QuitAtTheFirstWait, NothingIsWrittenOrSentAfterTheQuit) {
  const QuitCase& c = GetParam();
  SessionContext& session = Session();
  c.prepare(*this, session);
  std::unique_ptr<VirtualTimer> pause;
  // An empty module name means the case's wait is a pause, so a half-second virtual timer quits
  // instead of a reply handler.
  if (*c.quitAfterModule != '\0') {
    QuitAfterTheFirstHandlerOf(c.quitAfterModule);
  } else {
    // Held until the test ends so the timer stays armed for the whole of start.
    pause = std::make_unique<VirtualTimer>(pump, 500, [this] { Quit(); });
  }
  // Cleared after prepare, so the request count at the quit covers only what start sent.
  ClearLog();
  server->ClearRequests();

  c.start(*this, session);
  // Checked as soon as start returns: if the quit has not happened by then, the routine never
  // waited where the hook or timer could fire.
  ASSERT_TRUE(quit_) << "nothing waited";
  EXPECT_EQ(LogLineTexts(), logAtQuit_);
  EXPECT_EQ(Record(CurrentSession()), recordAtQuit_);
  EXPECT_EQ(panelFills_, panelFillsAtQuit_);
  ResetQuitting();  // only so that the server reads whatever went out
  // Gives anything written after the quit 200 ms of virtual time to reach the fake server before
  // the count is compared.
  Pump(200);
  EXPECT_EQ(server->requests().size(), requestsAtQuit_);
}

// The execution timer reaches the camp war through the scheduler; a tick
// that begins after the quit, with no boss to drive and the war due, starts
// no war.
TEST_F(QuitAtTheFirstWait, ATickAfterTheQuitStartsNoCampWar) {
  SessionContext& session = Session();
  session.settings.autoCampWar = true;
  session.runState.campWarState.joined = 1;
  // A window ending 1800 s after the server time, with the war joined and its cooldown at 0, makes
  // the war due.
  session.runState.campWarState.windowEnd = session.connection.serverTime + 1800;
  session.countdowns[campWarCooldown] = 0;
  // Answered so that, if the tick did ask, the war would go on and also change the log and the
  // record.
  Answer("Mod_HeroesWar_Base", "open_heroes_war", "[0,0,0,0,0,0,0,0,0,[]]");
  ClearLog();
  server->ClearRequests();
  // The quit comes before the tick, so the snapshot is the cleared log and the untouched record.
  Quit();
  OnExecutionTimerTick();
  EXPECT_EQ(LogLineTexts(), logAtQuit_);
  EXPECT_EQ(Record(CurrentSession()), recordAtQuit_);
  ResetQuitting();  // only so that the server reads whatever went out
  Pump(200);
  EXPECT_TRUE(server->requests().empty());
}

// Boss 1 is open and picked, the player outside its map.
void OpenBoss(QuitAtTheFirstWait& test, SessionContext& s) {
  ReadyForBossOne(s);
  WorldBossState& boss = s.runState.worldBossState;
  boss.bossIndex = 1;
  boss.phase = 1;
  // The boss stays open for 600 s of server time.
  boss.endTime = s.connection.serverTime + 600;
  s.countdowns[worldBossCountdown] = 0;
  // The town answer places the player at (100, 400), away from the boss map.
  test.EnterTownAt(100, 400);
}

// The dungeon's window opened 100 s ago.
void DungeonWindow(SessionContext& s) {
  SetGameTable("Multiples", R"({"7":[7,"妖王殿"],"9":[9,"魔王洞"]})");
  s.settings.autoMultiMission = true;
  MultiplayerState& state = s.runState.multiplayerState;
  // The window began 100 s before the server time and lasts 3600 s from its start.
  state.startTime = s.connection.serverTime - 100;
  state.endTime = state.startTime + 3600;
  s.countdowns[multiMissionWait] = 0;
}

std::string StatusList(std::initializer_list<const char*> names) {
  std::string list;
  // For names a and b with statuses A and B, the list grows "[A]" and then "[A],[B]", and the
  // function returns "[[[A],[B]]]".
  for (const char* name : names) list += (list.empty() ? "[" : ",[") + Status(name) + "]";
  return "[[" + list + "]]";
}

// clang-format off
const QuitCase kCases[] = {
    {"WorldBossPass", OpenBoss, "Mod_Town_Base",
     [](QuitAtTheFirstWait&, SessionContext& s) { RunWorldBoss(s); }},
    {"ExecutionTimerBeforeTheCampWar",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       OpenBoss(test, s);
       // With the boss open and the war also due, the quit comes after the tick's first town
       // answer, and nothing may follow it.
       s.settings.autoCampWar = true;
       s.runState.campWarState.joined = 1;
       s.runState.campWarState.windowEnd = s.connection.serverTime + 1800;
       s.countdowns[campWarCooldown] = 0;
     },
     "Mod_Town_Base", [](QuitAtTheFirstWait&, SessionContext&) { OnExecutionTimerTick(); }},
    {"RebirthLoop",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       OpenBoss(test, s);
       s.player.positionX = 500;  // at the ready spot
       s.settings.worldBossRebirthTime[1] = -1;
       s.settings.worldBossRebirthHp[1] = 90;  // 900,000
       s.settings.worldBossRebirthInterval[1] = 1000;
       // The estimate starts at 500,000, the same health the answered fight reports before its
       // 10,000 damage.
       s.runState.worldBossState.hpEstimate = 500'000;
       s.runState.worldBossState.rebirthsLeft = 5;
       s.countdowns[worldBossCountdown] = 15;
       // A rebirth's answer is a fight's.
       test.AnswerWith("Mod_WorldBoss_Base", "super_reborn", "fight_world_boss",
                       FightReply(Status("WorldBoss.ACTION_SUCCESS"), 500'000, 10'000));
     },
     "Mod_WorldBoss_Base", [](QuitAtTheFirstWait&, SessionContext&) { OnExecutionTimerTick(); }},
    {"BossOpensSoonPush",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       OpenBoss(test, s);
       // The boss is put back to phase 0 before the open push arrives.
       s.runState.worldBossState.phase = 0;
     },
     "", [](QuitAtTheFirstWait& test, SessionContext&) {
       // This case quits from the half-second pause, since its module name is empty.
       test.ServerPush("Mod_WorldBoss_Base", "open_world_boss", "[1,\"擎天木\",0]");
     }},
    {"CampWar",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       s.settings.autoCampWar = true;
       s.runState.campWarState.joined = 1;
       s.runState.campWarState.windowEnd = s.connection.serverTime + 1800;
       s.countdowns[campWarCooldown] = 0;
       // Every open request gets this answer, zeros and an empty list.
       test.Answer("Mod_HeroesWar_Base", "open_heroes_war", "[0,0,0,0,0,0,0,0,0,[]]");
     },
     "Mod_HeroesWar_Base", [](QuitAtTheFirstWait&, SessionContext& s) { RunCampWar(s); }},
    {"MultiplayerDungeon",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       DungeonWindow(s);
       test.Answer("Mod_MultipleMission_Base", "open_multiple_mission", "[[],[],[]]");
     },
     "Mod_MultipleMission_Base", [](QuitAtTheFirstWait&, SessionContext& s) { RunMultiplayerDungeon(s); }},
    {"DungeonNoticeEntries",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       DungeonWindow(s);
       // Both notice statuses arrive in one push; the team-info answer is empty.
       test.Answer("Mod_MultipleMission_Base", "get_player_team_info", "[0,[]]");
     },
     "Mod_MultipleMission_Base", [](QuitAtTheFirstWait& test, SessionContext&) {
       test.ServerPush("Mod_MultipleMission_Base", "notify",
                       StatusList({"MultipleMission.UPDATE_TEAM_INFO", "MultipleMission.HAVE_WAR_RESULT"}));
     }},
    {"NineRegions",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       s.player.level = 101;
       s.settings.autoNineRegions = true;
       test.Answer("Mod_NineRegions_Base", "open_panel", "[" + Status("NineRegions.SUCCESS") + ",0,0,0]");
     },
     "Mod_NineRegions_Base", [](QuitAtTheFirstWait&, SessionContext& s) { RunNineRegions(s); }},
    {"Tower",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       s.player.level = 45;
       s.settings.autoTower = true;
       s.settings.towerDefeatLimit = 10;
       // The first Chinese comment-equivalent here is written by the case itself; the defeat count
       // sits at 9 against a limit of 10.
       s.towerState.defeatCount = 9;  // one short of the limit: a fresh climb
       test.Answer("Mod_Tower_Base", "get_tower_info", "[0,3,11,0,1,0,0]");
     },
     "Mod_Tower_Base", [](QuitAtTheFirstWait&, SessionContext& s) { RunTower(s); }},
    {"Arena",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       s.player.level = 60;
       s.settings.autoArena = true;
       s.settings.arenaMode = 1;
       s.settings.arenaLevelMargin = 5;
       // Five challenges are left for the arena run.
       s.counters.challengeCount = 5;
       test.Answer("Mod_SuperSport_Base", "open_super_sport",
                   "[10,0,100,0,5,0,0,0,0,0,0,0,[[7,77,0,60,\"乙\",0,0]],[]]");
     },
     "Mod_SuperSport_Base", [](QuitAtTheFirstWait&, SessionContext& s) { RunArena(s); }},
    {"Research",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       s.settings.autoResearch = true;
       s.player.level = 40;
       // The list is applied directly, with entries 1 and 5 and 100 skill points, before the
       // routine runs.
       OnResearchResearchList(s, Json::Parse("[[[0,1,2,3,1,1,30,7],[0,5,2,3,1,1,30,7]],100,0,0]"));
       // By the layout shown in the research test, this answer names research 1 and leaves 70
       // skill points.
       test.Answer("Mod_Research_Base", "research_upgrade", "[0,1,1,0,0,99,0,99,70,0,0]");
     },
     "Mod_Research_Base", [](QuitAtTheFirstWait&, SessionContext& s) { RunResearchUpgrade(s); }},
    {"MysteryMerchant",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       SetGameTable("Items", R"({"233":["回春丹",1],"600":["回春丹x5",1]})");
       SetGameTable("Towns", R"({"9":[0,0,{"ShenMiShangRen":[3009]},4]})");
       s.settings.autoMerchantBuy = true;
       // Both item names of the Items table, separated by '|'.
       s.settings.merchantOtherNames = "回春丹|回春丹x5";
       s.player.townKey = 4;
       // Town 9 with key 4 matches the Towns row, whose last value is 4 and which lists 3009 under
       // ShenMiShangRen.
       s.player.townId = 9;
       // Enough coins so that money does not stop the purchase.
       s.player.coins = 100000;
       test.Answer("Mod_Item_Base", "lucky_shop_item_list", "[[[233,1],[600,1]],0,1800,0]");
     },
     "Mod_Item_Base", [](QuitAtTheFirstWait&, SessionContext& s) { RunMysteryMerchant(s); }},
    {"FormationSwitch",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       s.settings.autoFormation = true;
       // Plan 1 is the one SwitchFormation is asked for at the start.
       s.settings.formationPlans = Json::Parse(R"({"1":[true,5,101,-1,102,-1,0,-1,-1,-1,-1,164]})");
       test.Answer("Mod_SuperDeploy_Base", "super_deploy_list",
                   R"([[[101,1,30,0,"Ajin","m",0,"","",0,0,0,0,0],[50,1,20,0,"Bao","m",0,"","",0,0,0,0,0],)"
                   R"([102,1,25,0,"Cui","f",0,"","",0,0,0,0,0]],[[1,101],[3,50]]])");
     },
     "Mod_SuperDeploy_Base", [](QuitAtTheFirstWait&, SessionContext& s) { SwitchFormation(s, 1); }},
    {"StoryMissionFight",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       s.player.power = 100;
       test.Answer("Mod_Mission_Base", "enter_mission", "[250,100,0,0,0,0,[],[]]");
     },
     "Mod_Mission_Base", [](QuitAtTheFirstWait&, SessionContext& s) { FightMission(s, 100); }},
    {"MainLineSweep",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       s.settings.autoMainMission = true;
       s.settings.mainMissionHighest = true;
       s.player.power = 100;
       test.Answer("Mod_Mission_Base", "get_sections", "[[[100,1,0,0],[101,1,0,0]]]");
     },
     "Mod_Mission_Base", [](QuitAtTheFirstWait&, SessionContext& s) { RunMainLineSweep(s); }},
    {"Quests",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       // By QuestRow's layout, quest 14 has category 1, level 1, partner 0 and mission 100.
       SetGameTable("Quests", R"({"14":[1,0,1,"主线十四",0,0,0,7,8,0,0,0,0,0,0,0,100]})");
       s.settings.autoMainQuests = true;
       s.player.level = 30;
       // The server offers quest 14 as receivable.
       test.Answer("Mod_Quest_Base", "can_receive_quest", "[[[14]]]");
     },
     "Mod_Quest_Base", [](QuitAtTheFirstWait&, SessionContext& s) { RunQuests(s); }},
    {"Materials",
     [](QuitAtTheFirstWait& test, SessionContext& s) {
       // These tables replace the fixture's, leaving one item, mission 100 and section 10.
       SetGameTable("Items", R"({"601":["玄铁",10003]})");
       SetGameTable("Missions", R"({"100":[10,0,0,0,0,0,0,"青石洞"]})");
       SetGameTable("Sections", R"({"10":[0,0,1]})");
       s.settings.materialTargets = Json::Parse("[[7001,true,1]]");
       s.player.power = 100;
       test.Answer("Mod_Item_Base", "get_facture_reel_data", R"([0,0,0,0,[[601,2,"玄铁",100,0]],0,0,0,0])");
     },
     "Mod_Item_Base", [](QuitAtTheFirstWait&, SessionContext& s) { RunMaterialCollection(s); }},
    {"BagRefreshButton",
     [](QuitAtTheFirstWait& test, SessionContext&) {
       // An empty pack listing.
       test.Answer("Mod_Item_Base", "get_player_pack_item_list", "[40,0,[]]");
     },
     "Mod_Item_Base", [](QuitAtTheFirstWait&, SessionContext& s) { OnBagRefreshButtonClicked(s); }},
    {"WarehouseRefreshButton",
     [](QuitAtTheFirstWait& test, SessionContext&) {
       // An empty warehouse listing.
       test.Answer("Mod_Item_Base", "get_player_warehouse_grids", "[7,10,0,[]]");
     },
     "Mod_Item_Base", [](QuitAtTheFirstWait&, SessionContext& s) { OnWarehouseRefreshButtonClicked(s); }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EveryRoutineAndTimedEvent, QuitAtTheFirstWait, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace yz::test
