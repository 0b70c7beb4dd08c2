// The small daily activities together: one scheduler pass against the fake
// game server, every reply decoded by the program's own description and
// handled, and status constants the description lacks.

#include <functional>
#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "features/daily/daily_fixture.h"
#include "platform/pump.h"
#include "session/registry.h"

namespace yz::test {
namespace {

// Each of the five routines and eight module dispatchers must be found by name after RegisterAll,
// and the name streamed into each expectation tells which lookup failed.
TEST(DailyRegistration, RoutinesAndDispatchersAreFoundByName) {
  ClearRegistries();
  RegisterAll();
  for (const char* routine : {"RunPetFeeding", "RunLuckyDice", "RunPeachPicking", "RunWorship", "RunFateHunting"}) {
    EXPECT_NE(FindRoutine(routine), nullptr) << routine;
  }
  // The list includes Mod_Rulai_Base, Mod_Assistant_Base and Mod_SpecialPartner_Base, which the
  // pass below never scripts, so their dispatchers are only checked here.
  for (const char* module :
       {"Mod_PetAnimal_Base", "Mod_Rulai_Base", "Mod_RollCake_Base", "Mod_GetPeach_Base", "Mod_WorshipMars_Base",
        "Mod_Fate_Base", "Mod_Assistant_Base", "Mod_SpecialPartner_Base"}) {
    EXPECT_NE(FindReplyDispatcher(module), nullptr) << module;
  }
  // The registries are cleared again at the end, so what RegisterAll added here does not carry
  // into the next test.
  ClearRegistries();
}

using DailyPass = ServiceRoutineTest;

// A single timer tick must play the five switched-on activities in order: pet, fate, peach, dice,
// worship. The test then checks their requests, that no protocol line was logged, and one success
// line per activity.
TEST_F(DailyPass, OnePassPlaysEveryActivity) {
  // The fate log line's label comes from this quality of 5, the same label QualityLabels gives 5.
  SetGameTable("Fates", R"({"9": ["天罡", 0, 5]})");
  // The PetExp row is keyed by level 3, which pet_animal_info below reports as its second value;
  // the reply case in the next test shows that value becoming petLevel.
  SetGameTable("PetExp", R"({"3": [10,20,30,40,50,60,70,80,90,100,500]})");
  SessionContext& session = Session();
  AutoPlaySettings& settings = session.settings;
  settings.autoDragonPet = settings.autoLuckyRoll = settings.autoPeach = settings.autoWorship = true;
  settings.autoFreeFateHunt = true;
  settings.worshipIncenseKind = 1;
  // The counters as the assistant information leaves them.
  DailyCounters& counters = session.counters;
  // Each counter is one, so every activity has exactly one go in the pass.
  counters.petFeedsLeft = counters.fateHuntsLeft = counters.peachesLeft = counters.diceRollsLeft = 1;
  counters.worshipsLeft = 1;
  session.player.coins = 200000;
  session.player.level = 70;
  G().autoPlayRunning = 1;

  // An On with one name matches that action in any module. With two names it matches that module
  // and action only, which keeps get_state, get_award and incense from answering another module.
  server->On("pet_animal_info").Reply("Mod_PetAnimal_Base", "pet_animal_info", R"(["龙",3,2,0,1])");
  server->On("feed_pet_animal")
      .Reply("Mod_PetAnimal_Base", "feed_pet_animal", WithStatus("PetAnimal.SUCCESS", "3,2,15,15,0,0,0"));
  // Only NPC 2 is lit, so appoint_fate_npc goes out with 2.
  server->On("get_fate_npc").Reply("Mod_Fate_Base", "get_fate_npc", "[0,0,[[2,1]]]");
  // The hunt yields fate 9 as temporary record 501. get_temp_fate lists it again, and it is sold
  // as sale_temp_fate [[[501]]], just as the FateHunting test sells fate 9.
  server->On("appoint_fate_npc").Reply("Mod_Fate_Base", "appoint_fate_npc", WithStatus("Fate.SUCCESS", "9,2,501,0"));
  server->On("get_temp_fate").Reply("Mod_Fate_Base", "get_temp_fate", "[[[501,9]]]");
  // The second value, 1, is the peaches left, as the peach_info case in the next test shows with
  // 6.
  server->On("peach_info").Reply("Mod_GetPeach_Base", "peach_info", "[0,1,0]");
  server->On("player_info").Reply("Mod_GetPeach_Base", "player_info", "[0,0,0]");
  // This Mod_Player_Base query is answered, but the filter below leaves it out of the comparison.
  server->On("get_player_war_cd_time").Reply("Mod_Player_Base", "get_player_war_cd_time", "[0]");
  // The 35 here is the experience the success log line shows.
  server->On("get_peach").Reply("Mod_GetPeach_Base", "get_peach", WithStatus("GetPeach.SUCCESS", "35,[[1,2]],0"));
  server->On("Mod_RollCake_Base", "get_state").Reply("Mod_RollCake_Base", "get_state", "[0,0,0,0,0,0,0,0,0]");
  // One roll and no re-rolls, so the pass sends roll and get_award but never reroll.
  server->On("get_count").Reply("Mod_RollCake_Base", "get_count", "[1,0,0]");
  server->On("roll").Reply("Mod_RollCake_Base", "roll", WithStatus("RollCake.SUCCESS", "11,0,0,0,0,0,0,0"));
  server->On("Mod_RollCake_Base", "get_award").Reply("Mod_RollCake_Base", "get_award", WithStatus("RollCake.SUCCESS"));
  server->On("Mod_WorshipMars_Base", "incense")
      .Reply("Mod_WorshipMars_Base", "incense", WithStatus("WorshipMars.SUCCESS"));

  OnAutoPlayTimerTick();
  Pump(100);
  std::vector<std::string> ours;
  // Only the five activities' modules are kept, so requests to other modules do not enter the
  // list.
  for (const FakeGameServer::Request& request : server->requests()) {
    if (request.module == "Mod_PetAnimal_Base" || request.module == "Mod_Fate_Base" ||
        request.module == "Mod_GetPeach_Base" || request.module == "Mod_RollCake_Base" ||
        request.module == "Mod_WorshipMars_Base") {
      // Each entry is the action and its values as text, e.g. "appoint_fate_npc [2]".
      ours.push_back(request.action + " " + request.values.ToText());
    }
  }
  // incense carries 1 from worshipIncenseKind; feed_pet_animal always goes out as [0,0].
  EXPECT_EQ(ours, (std::vector<std::string>{"pet_animal_info [12345]", "feed_pet_animal [0,0]", "get_fate_npc []",
                                            "appoint_fate_npc [2]", "get_temp_fate []", "sale_temp_fate [[[501]]]",
                                            "peach_info []", "player_info []", "get_peach []", "get_state []",
                                            "get_count []", "roll []", "get_award []", "incense [1]"}));
  // A protocol-tagged line would mean a reply was not decoded; the whole log is printed on
  // failure.
  EXPECT_EQ(LogText().find("[协议]"), std::string::npos) << LogText();
  // One success line per activity. The fate line joins the table's name with the label for quality
  // 5.
  for (const char* line : {"[龙王]培养成功,EXP+15", "[猎命]获得:天罡[黄色]", "[仙桃]摘取成功，经验+35",
                           "[吉星高照]投掷骰子成功,获得:吉星高照", "[吉星高照]领取奖励成功", "[关公]祭拜成功"}) {
    EXPECT_NE(LogText().find(line), std::string::npos) << line;
  }
}

// Each case pushes one reply without any request and checks either a state change or a log line
// its handler must produce.
TEST_F(DailyPass, EveryReplyIsDecodedAndReachesItsHandler) {
  SessionContext& session = Session();
  session.player.vipLevel = 0;
  struct Case {
    const char* module;
    const char* action;
    std::string values;
    std::function<bool()> handled;
  };
  // The check searches the whole log, not just the newest line, so each case's expected line is
  // distinct from the others'.
  const auto logged = [](const std::string& line) {
    return [line] { return LogText().find(line) != std::string::npos; };
  };
  // Bodies of status replies are built with WithStatus; the others carry plain values, such as a
  // count or an NPC list.
  const Case cases[] = {
      {"Mod_PetAnimal_Base", "feed_pet_animal", WithStatus("PetAnimal.NOENOUGH_COIN", "0,0,0,0,0,0,0"),
       logged("[龙王]培养失败,铜币不足")},
      {"Mod_PetAnimal_Base", "pet_animal_info", R"(["龙",7,1,1,1])", [&] { return session.petState.petLevel == 7; }},
      {"Mod_PetAnimal_Base", "up_pet_animal", "[8,0,0]", logged("[龙王]进化龙王")},
      {"Mod_Rulai_Base", "player_rulai_incense", WithStatus("Rulai.SUCCESS"), logged("[如来]如来上香成功")},
      {"Mod_RollCake_Base", "roll", WithStatus("RollCake.NO_RECORD", "0,0,0,0,0,0,0,0"),
       logged("[吉星高照]投掷骰子失败，没有记录")},
      {"Mod_RollCake_Base", "reroll", WithStatus("RollCake.SUCCESS", "6,4,0,0,0,0,0,0,0"),
       logged("[吉星高照]改运成功,获得:福禄寿")},
      {"Mod_RollCake_Base", "get_count", "[7,3,0]", [&] { return session.counters.diceRollsLeft == 7; }},
      {"Mod_RollCake_Base", "get_award", "[9]", logged("[吉星高照]奖励领取失败")},
      {"Mod_GetPeach_Base", "get_peach", WithStatus("GetPeach.SUCCESS", "0,[],0"), logged("[仙桃]摘取失败，未战胜")},
      {"Mod_GetPeach_Base", "peach_info", "[0,6,0]", [&] { return session.counters.peachesLeft == 6; }},
      {"Mod_WorshipMars_Base", "incense", "[9]", logged("[关公]祭拜失败")},
      {"Mod_WorshipMars_Base", "mars_info", R"([0,0,0,5,0,0,[[1,"甲",0,0,0]]])",
       [&] { return session.counters.worshipsLeft == 5; }},
      {"Mod_Fate_Base", "get_fate_npc", "[0,4,[[6,1]]]", [&] { return session.runState.fateHunt.fateNpcId == 6; }},
      {"Mod_Fate_Base", "appoint_fate_npc", WithStatus("Fate.FULL_TEMP_BAG", "0,0,0,0"),
       logged("[猎命]猎命失败，背包满了")},
      {"Mod_Fate_Base", "get_dark_fate", WithStatus("Fate.FAILED", "0,0,0"), logged("[猎命]点亮列命兽失败")},
      {"Mod_Fate_Base", "get_temp_fate", "[[[601,20]]]",
       [&] { return session.runState.fateHunt.tempFates.front().tempId == 601; }},
      {"Mod_Fate_Base", "pickup_fate", WithStatus("Fate.SUCCESS", "[[1]]"), logged("[猎命]拾取成功,1件")},
      {"Mod_Assistant_Base", "info", "[12,0,0,0,0,0,0,0,0,0]", [&] { return session.counters.dailyQuestCount == 12; }},
      {"Mod_Assistant_Base", "get_award", WithStatus("Assistant.HAVE_DONE"),
       logged("[助手]日常宝箱领取失败，已经领过")},
      {"Mod_Assistant_Base", "complete_number", "[5]", [&] { return !server->RequestsOf("info").empty(); }},
  };
  // SCOPED_TRACE names the action of a failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Push delivers the reply as though the server had sent it. The last case, complete_number,
    // passes only if handling it sent an info request.
    Push(c.module, c.action, c.values);
    EXPECT_TRUE(c.handled());
  }
}

// For each of three routines, the first reply installs a copy of the session while the routine
// waits. The routine must send only its first request, even though the copy holds the same
// counters and switches.
TEST_F(DailyPass, ARoutineStopsOnceALoginReplacedTheSession) {
  struct Case {
    const char* module;
    const char* firstAction;
    const char* reply;
    std::function<void(SessionContext&)> prepare;
    void (*routine)(SessionContext&);
  } cases[] = {
      {"Mod_RollCake_Base", "get_state", "[0,0,0,0,0,0,0,0,0]",
       [](SessionContext& s) {
         // Level 69 is the lowest at which the dice routine plays (see
         // NothingIsSentBelowLevel69OrWithoutRolls).
         s.player.level = 69;
         s.settings.autoLuckyRoll = true;
         s.counters.diceRollsLeft = 1;
       },
       RunLuckyDice},
      {"Mod_GetPeach_Base", "peach_info", "[0,3,0]",
       [](SessionContext& s) {
         s.settings.autoPeach = true;
         s.counters.peachesLeft = 3;
       },
       RunPeachPicking},
      {"Mod_Fate_Base", "get_fate_npc", "[0,0,[]]",
       [](SessionContext& s) {
         s.settings.autoFreeFateHunt = true;
         s.counters.fateHuntsLeft = 2;
       },
       RunFateHunting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstAction);
    c.prepare(Session());
    // The first reply comes with a new login of the same account: a copy
    // of the session, which would let the routine go on.
    RegisterReplyDispatcher(c.module, [](SessionContext& session, const std::string&, const Json&) {
      SessionContext again = session;
      InstallSession(std::move(again));
    });
    server->On(c.module, c.firstAction).Reply(c.module, c.firstAction, c.reply);
    // The routine gets the session that was installed before the login.
    c.routine(Session());
    // Sent(1) takes one request, and it must be the first action alone.
    EXPECT_EQ(ActionsOf(Sent(1)), (std::vector<std::string>{c.firstAction}));
  }
}

// The user answers the close question with OK while a routine waits for
// its reply: the routine sends nothing more and writes nothing, and no
// later routine of the pass starts.
TEST_F(DailyPass, NothingMoreOnceTheUserChoseToQuit) {
  // The pet table and the level and coins below let the pet routine get as far as the info
  // request.
  SetGameTable("PetExp", R"({"3": [10,20,30,40,50,60,70,80,90,100,500]})");
  SessionContext& session = Session();
  session.settings.autoDragonPet = session.settings.autoLuckyRoll = session.settings.autoWorship = true;
  session.settings.worshipIncenseKind = 1;
  session.counters.petFeedsLeft = session.counters.diceRollsLeft = session.counters.worshipsLeft = 1;
  session.player.coins = 200000;
  session.player.level = 70;
  G().autoPlayRunning = 1;
  server->On("pet_animal_info").Reply("Mod_PetAnimal_Base", "pet_animal_info", R"(["龙",3,2,0,1])");
  std::vector<std::string> linesAtTheQuit;
  // The module's dispatcher is wrapped. The original handles pet_animal_info first, then the log
  // lines are snapshotted and the quit begins, all while the routine waits for that reply.
  const ReplyDispatcher pet = *FindReplyDispatcher("Mod_PetAnimal_Base");
  RegisterReplyDispatcher("Mod_PetAnimal_Base",
                          [pet, &linesAtTheQuit](SessionContext& s, const std::string& action, const Json& values) {
                            pet(s, action, values);
                            linesAtTheQuit = LogLineTexts();
                            BeginQuit();
                          });
  // RunPractice stands for a routine later in the pass; its counter must stay at 0.
  int lastRoutineRuns = 0;
  RegisterRoutine("RunPractice", [&lastRoutineRuns](SessionContext&) { ++lastRoutineRuns; });

  OnAutoPlayTimerTick();
  // The log must be exactly what it was when the quit began.
  EXPECT_EQ(LogLineTexts(), linesAtTheQuit);
  ResetQuitting();  // only so that the server reads what was sent
  const std::vector<std::string> sent = Sent();
  ASSERT_FALSE(sent.empty());
  // pet_animal_info being last means feed_pet_animal never went out.
  EXPECT_EQ(sent.back(), "pet_animal_info [12345]");
  EXPECT_EQ(lastRoutineRuns, 0);
}

// The success names are set to null, so a reply status of 0 matches none of them. Every handler
// below must take its failure path and change nothing.
TEST_F(DailyPass, AConstantTheDescriptionLacksMatchesNoStatus) {
  // A description of the game's that holds no number under these names.
  Json& constants = G().protocol.statusCodeTable;
  constants = constants.DeepCopy();
  for (const char* name : {"PetAnimal.SUCCESS", "RollCake.SUCCESS", "Fate.SUCCESS", "Assistant.SUCCESS"}) {
    constants.Set(name, Json());
  }
  SessionContext& session = Session();
  session.counters.fateHuntsLeft = 2;
  // Pet, fate and assistant failures append the raw status 0 to their line; the two dice failures
  // do not.
  DispatchPetAnimalReply(session, "feed_pet_animal", Json::Parse("[0,5,5,5,5,0,5,0]"));
  DispatchRollCakeReply(session, "roll", Json::Parse("[0,12,0,0,0,0,0,0,0]"));
  DispatchRollCakeReply(session, "get_award", Json::Parse("[0]"));
  DispatchFateReply(session, "appoint_fate_npc", Json::Parse("[0,9,0,1,0]"));
  DispatchAssistantReply(session, "get_award", Json::Parse("[0]"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[龙王]培养失败0", "[吉星高照]投掷骰子失败", "[吉星高照]奖励领取失败",
                                                  "[猎命]猎命失败0", "[助手]日常宝箱领取失败0"}));
  // No success effect: petLevel and diceResult stay 0, and fateHuntsLeft keeps its 2.
  EXPECT_EQ(session.petState.petLevel, 0);
  EXPECT_EQ(session.runState.diceResult, 0);
  EXPECT_EQ(session.counters.fateHuntsLeft, 2);
}

}  // namespace
}  // namespace yz::test
