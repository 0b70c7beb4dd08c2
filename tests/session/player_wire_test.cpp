// Player and town replies as the game server writes them: each reply is
// encoded by its action's response list in the program's own description,
// travels over the session's connection, is decoded by the packet codec and
// lands in the session through the real dispatchers. The handler tests feed
// hand-made bodies; these catch a handler whose positions or value kinds
// disagree with the layout the description gives the server.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "connection_test_fixture.h"
#include "platform/pump.h"
#include "session/connection/game_connection.h"
#include "session/player/player_module.h"
#include "session/requests.h"
#include "session/status_codes.h"

namespace yz::test {
namespace {

// The session's own identity, set again by FreshRecords. The enter_town body carries this nickname
// at position 7 and the move_to body starts with this id, which makes both replies the player's
// own.
constexpr const char* kOwnNickname = "云中鹤";
constexpr int32_t kOwnPlayerId = 7;

class PlayerWireTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // The program's own dispatchers instead of the recording ones.
    ClearRegistries();
    // Registered before Connect, so no packet the connection receives reaches the recording
    // dispatchers.
    RegisterPlayerModule();
    Connect();
  }

  // A session that knows only who it is, so that every value checked below
  // has come from the reply.
  void FreshRecords() {
    // Only the records and the log are reset; the connection and its fake server stay up across
    // cases.
    SessionContext& session = CurrentSession();
    session.player = PlayerRecord{};
    session.player.playerId = kOwnPlayerId;
    session.player.nickname = kOwnNickname;
    session.counters = DailyCounters{};
    session.countdowns = Countdowns{};
    session.flags = SessionFlags{};
    // Both are reset because the enter_town case checks lastActionOk and the war cooldown handler
    // reads warCdKind to pick its second slot.
    session.runState.lastActionOk = 0;
    session.runState.warCdKind = 0;
    ClearLog();
    // Ticks fall on whole seconds after the send, well after any reply.
    StartSecondClock();
  }

  // The response list the server encodes an action's reply by.
  static Json ResponseLayout(const std::string& module, const std::string& action) {
    // Walks Object, the module name, its Object, the action name and its response list, the same
    // nesting the protocol tests check in the source file.
    return LoadProtocolSource().Get("Object").Get(module).Get("Object").Get(action).Get("response");
  }
};

// A named reader and the value it must give. Reads widen to int64_t so coins and experience beyond
// 32 bits compare exactly, and the nickname is compared as 0 or 1.
struct FieldCheck {
  const char* field;
  std::function<int64_t(const SessionContext&)> read;
  int64_t expected;
};

struct WireCase {
  const char* name;
  // Sends the request and waits for its reply; none for a packet the server
  // pushes unasked.
  std::function<int(SessionContext&)> send;
  int sent;  // what the sending call gives back
  const char* module;
  const char* action;
  std::string values;  // a JSON array by the action's response list
  std::vector<FieldCheck> fields;
  // Expected log line texts in order; empty when the reply must log nothing.
  std::vector<std::string> logged;
};

// Looks up a dotted status name in the installed description and writes its number as text, so the
// bodies follow the description's codes instead of fixed numbers.
std::string Code(const char* name) { return std::to_string(StatusConstant(name).value_or(Json()).AsInt64()); }

TEST_F(PlayerWireTest, RepliesEncodedByTheDescriptionLandInTheSessionRecords) {
  using S = const SessionContext&;
  // In the player information body the values from position 10 on are 100 plus the position, and
  // in the assistant body 200 plus the position, so an expected 115 names position 15. Position 13
  // of the assistant body holds 0, yet campSalaryPending must read 1. maxPower 200 is not in its
  // body at all. A refused login must clear the 7 FreshRecords put in playerId. The camp war kind
  // turns 95 into 97, and the move takes the reply's 1510,365 rather than either requested point.
  const std::vector<WireCase> cases = {
      {"login accepted",
       [](SessionContext& s) { return LoginGame(s); },
       1,
       "Mod_Player_Base",
       "login",
       "[" + Code("Player.SUCCEED") + ",4242,0,0,0,0,0]",
       {{"playerId", [](S s) { return s.player.playerId; }, 4242}},
       {}},
      {"login refused for a restricted account",
       [](SessionContext& s) { return LoginGame(s); },
       0,
       "Mod_Player_Base",
       "login",
       "[" + Code("Player.DISABLE_LOGIN") + ",4242,0,0,0,0,0]",
       {{"playerId", [](S s) { return s.player.playerId; }, 0}},
       {"[登陆]登陆失败，帐号被限制登陆"}},
      {"server time",
       [](SessionContext& s) { return RequestPlayerServerTime(s); },
       1,
       "Mod_Player_Base",
       "server_time",
       "[1384852736]",
       {{"serverTime", [](S s) { return s.connection.serverTime; }, 1384852736}},
       {}},
      {"player information, full length",
       [](SessionContext& s) { return RequestPlayerGetPlayerInfo(s); },
       1,
       "Mod_Player_Base",
       "get_player_info",
       // Coins and experience beyond 32 bits; positions 18 and 26 are bytes.
       R"(["逍遥子",58,1234,12345678901,3000,3500,150,5000000000,6000000000,9,110,111,112,113,114,115,116,117,
           118,119,120,121,122,123,124,125,126,127,128,129,130])",
       {{"nickname", [](S s) { return int64_t{s.player.nickname == "逍遥子"}; }, 1},
        {"level", [](S s) { return s.player.level; }, 58},
        {"ingot", [](S s) { return s.player.ingot; }, 1234},
        {"coins", [](S s) { return s.player.coins; }, 12345678901},
        {"health", [](S s) { return s.player.health; }, 3000},
        {"maxHealth", [](S s) { return s.player.maxHealth; }, 3500},
        {"power", [](S s) { return s.player.power; }, 150},
        {"experience", [](S s) { return s.player.experience; }, 5000000000},
        {"maxExperience", [](S s) { return s.player.maxExperience; }, 6000000000},
        {"townId", [](S s) { return s.player.townId; }, 9},
        {"transport", [](S s) { return s.player.transport; }, 112},
        {"vipLevel", [](S s) { return s.player.vipLevel; }, 113},
        {"avatar cooldown", [](S s) { return s.countdowns[avatarCooldown]; }, 115},
        {"mainRoleId", [](S s) { return s.player.mainRoleId; }, 116},
        {"jobId", [](S s) { return s.player.jobId; }, 117},
        {"infoValue18", [](S s) { return s.player.infoValue18; }, 118},
        {"townKey", [](S s) { return s.player.townKey; }, 119},
        {"fame", [](S s) { return s.player.fame; }, 120},
        {"extraPower", [](S s) { return s.player.extraPower; }, 122},
        {"maxExtraPower", [](S s) { return s.player.maxExtraPower; }, 123},
        {"maxMissionLock", [](S s) { return s.player.maxMissionLock; }, 126},
        {"infoValue27", [](S s) { return s.player.infoValue27; }, 127},
        {"maxPower", [](S s) { return s.player.maxPower; }, 200}},
       {}},
      {"assistant information",
       [](SessionContext& s) { return RequestPlayerGetGameAssistantInfo(s); },
       1,
       "Mod_Player_Base",
       "get_game_assistant_info",
       // Position 13 says the camp salary is still to be claimed.
       "[200,201,202,203,204,205,206,207,208,209,210,211,212,0,214,215,216,217,218,219,220,221,222,223,224,225,"
       "226,227,228,229,230,231,232,[[7],[8]],[[9]]]",
       {{"rank", [](S s) { return s.player.rank; }, 200},
        {"combatPower", [](S s) { return s.player.combatPower; }, 201},
        {"fame", [](S s) { return s.player.fame; }, 202},
        {"skillPoints", [](S s) { return s.player.skillPoints; }, 203},
        {"partnerCount", [](S s) { return s.player.partnerCount; }, 204},
        {"partnerMax", [](S s) { return s.player.partnerMax; }, 205},
        {"powerBuyCount", [](S s) { return s.counters.powerBuyCount; }, 210},
        {"assistantValue12", [](S s) { return s.player.assistantValue12; }, 212},
        {"campSalaryPending", [](S s) { return s.flags.campSalaryPending; }, 1},
        {"fateHuntsLeft", [](S s) { return s.counters.fateHuntsLeft; }, 214},
        {"factionIncenseLeft", [](S s) { return s.counters.factionIncenseLeft; }, 215},
        {"challengeCount", [](S s) { return s.counters.challengeCount; }, 216},
        {"arena countdown", [](S s) { return s.countdowns[arenaCountdown]; }, 217},
        {"assistantValue18", [](S s) { return s.counters.assistantValue18; }, 218},
        {"flowersLeft", [](S s) { return s.counters.flowersLeft; }, 220},
        {"dewCount", [](S s) { return s.counters.dewCount; }, 222},
        {"assistantValue24", [](S s) { return s.player.assistantValue24; }, 224},
        {"diceRollsLeft", [](S s) { return s.counters.diceRollsLeft; }, 226},
        {"worshipsLeft", [](S s) { return s.counters.worshipsLeft; }, 227},
        {"peachesLeft", [](S s) { return s.counters.peachesLeft; }, 229},
        {"petFeedsLeft", [](S s) { return s.counters.petFeedsLeft; }, 232}},
       {}},
      {"war cooldown of the peach kind",
       [](SessionContext& s) { return RequestPlayerGetPlayerWarCdTime(s, 17); },
       1,
       "Mod_Player_Base",
       "get_player_war_cd_time",
       "[95]",
       {{"war cooldown", [](S s) { return s.countdowns[warCooldown]; }, 95},
        {"peach cooldown", [](S s) { return s.countdowns[peachCooldown]; }, 95},
        {"mission war cooldown", [](S s) { return s.countdowns[missionWarCooldown]; }, 0}},
       {}},
      {"war cooldown of the camp war",
       [](SessionContext& s) { return RequestPlayerGetPlayerWarCdTime(s, 23); },
       1,
       "Mod_Player_Base",
       "get_player_war_cd_time",
       "[95]",
       {{"war cooldown", [](S s) { return s.countdowns[warCooldown]; }, 95},
        {"camp war cooldown", [](S s) { return s.countdowns[campWarCooldown]; }, 97},
        {"peach cooldown", [](S s) { return s.countdowns[peachCooldown]; }, 0}},
       {"[阵营]97秒后继续"}},
      {"coins pushed beyond 32 bits",
       nullptr,
       0,
       "Mod_Player_Base",
       "update_player_data",
       "[[[" + Code("Player.PLAYER_COINS") + ",9876543210]]]",
       {{"coins", [](S s) { return s.player.coins; }, 9876543210}},
       {}},
      {"level pushed",
       nullptr,
       0,
       "Mod_Player_Base",
       "update_player_data",
       "[[[" + Code("Player.PLAYER_LEVEL") + ",60]]]",
       {{"level", [](S s) { return s.player.level; }, 60}},
       {"[人物]等级升级到:60"}},
      {"own entry into a town",
       [](SessionContext& s) { return RequestTownEnterTown(s, 5); },
       1,
       "Mod_Town_Base",
       "enter_town",
       // Name at 7, position at 8 and 9, a practising state at 15.
       "[" + Code("Town.SUCCESS") + R"(,1,2,3,4,5,6,"云中鹤",1200,340,10,11,12,13,14,2,16,17,18,19,20,21,22,23,24,
           25,26,27,28,29])",
       {{"lastActionOk", [](S s) { return s.runState.lastActionOk; }, 1},
        {"practising", [](S s) { return s.flags.practising; }, 1},
        {"positionX", [](S s) { return s.player.positionX; }, 1200},
        {"positionY", [](S s) { return s.player.positionY; }, 340},
        {"townId", [](S s) { return s.player.townId; }, 5}},
       {}},
      {"own move",
       [](SessionContext& s) { return RequestTownMoveTo(s, 1600, 380, 1700, 390); },
       1,
       "Mod_Town_Base",
       "move_to",
       "[" + std::to_string(kOwnPlayerId) + ",1510,365,1600,380]",
       {{"positionX", [](S s) { return s.player.positionX; }, 1510},
        {"positionY", [](S s) { return s.player.positionY; }, 365}},
       {}},
  };

  // Every case runs on the one connection; FreshRecords clears the records and the log between
  // them.
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRecords();
    // A reply shorter than its layout would be padded by the encoder and
    // hide a handler reading past what the server sends.
    ASSERT_EQ(Json::Parse(c.values).Size(), ResponseLayout(c.module, c.action).Size());

    SessionContext& session = CurrentSession();
    // True once every field check holds. It is waited on only for pushes, where no sending call
    // blocks until the reply arrives.
    const auto landed = [&] {
      return std::all_of(c.fields.begin(), c.fields.end(),
                         [&](const FieldCheck& f) { return f.read(session) == f.expected; });
    };
    if (c.send) {
      // The fake server answers the next request of this action with the encoded values.
      server->On(c.action).Reply(c.module, c.action, c.values);
      int result = -1;
      // Timed runs the send, puts its return value into result and gives the time it took.
      const int64_t took = Timed([&] { return c.send(session); }, result);
      // Compared with sent: 1 for the accepted replies and 0 for the refused login.
      EXPECT_EQ(result, c.sent);
      // The reply, not the budget, ended the wait.
      EXPECT_LT(took, 1000);
      // Exactly one request, so a handler that sends its request twice fails here.
      EXPECT_EQ(server->RequestsOf(c.action).size(), 1u);
      // Cleared so the next case counts its own requests from zero.
      server->ClearRequests();
    } else {
      // An unasked push: the script sends the reply with no request, and the wait pumps until the
      // fields land or the 1000 budget runs out.
      server->Play(server->NewScript().Reply(c.module, c.action, c.values));
      EXPECT_TRUE(WaitPumpingUntil(landed, 1000, 10));
    }

    // Checked again one by one so that a failure names the field.
    for (const FieldCheck& f : c.fields) EXPECT_EQ(f.read(session), f.expected) << f.field;
    EXPECT_EQ(LogLineTexts(), c.logged);
    // An empty receive buffer shows the codec took the whole packet and left no unread tail.
    EXPECT_TRUE(session.connection.receiveBuffer.empty());
  }
}

// The pushes that make the program ask the server for more: the request
// really goes out on the session's connection, once per notice batch.
TEST_F(PlayerWireTest, NoticesSendTheirFollowUpRequests) {
  struct Case {
    const char* name;
    // Preset before the push, since a nonzero practice countdown stops the practice update from
    // asking for data.
    int32_t practiceCountdown;
    const char* action;
    std::string values;
    // Expected count per follow-up action; an action left out must not be sent at all.
    std::map<std::string, std::size_t> sent;
  };
  // One feast notice entry; the delay notify body wraps a list of such entries.
  const std::string kFeast = R"(["帮派仙宴活动已经开启",0])";
  const Case cases[] = {
      {"a practice update without a countdown asks for the practice data",
       0,
       "practice_notify",
       "[" + Code("Player.UPDATE_PRACTICE") + ",999,0]",
       {{"get_practice_data", 1}}},
      {"a practice update with a countdown asks nothing",
       120,
       "practice_notify",
       "[" + Code("Player.UPDATE_PRACTICE") + ",999,0]",
       {}},
      {"two feast notices join the feast once",
       0,
       "receive_player_delay_notify_message",
       "[[" + kFeast + "," + kFeast + "]]",
       {{"join_eat", 1}}},
      {"a full stomach refreshes the player",
       0,
       "receive_player_delay_notify_message",
       R"([[["酒足饭饱",0]]])",
       {{"get_player_info", 1}}},
      {"both phrases: the feast first, then the refresh",
       0,
       "receive_player_delay_notify_message",
       "[[[\"酒足饭饱\",0]," + kFeast + "]]",
       {{"join_eat", 1}, {"get_player_info", 1}}},
  };
  const char* kFollowUps[] = {"get_practice_data", "join_eat", "get_player_info"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRecords();
    // Cleared before the push so only this case's follow-ups are counted.
    server->ClearRequests();
    // Set after FreshRecords, which resets all countdowns.
    CurrentSession().countdowns[practiceCountdown] = c.practiceCountdown;
    server->Play(server->NewScript().Reply("Mod_Player_Base", c.action, c.values));
    const auto sentCount = [&] {
      std::size_t total = 0;
      // Sums over all three follow-ups, so the wait ends on the total, not on any one action.
      for (const char* action : kFollowUps) total += server->RequestsOf(action).size();
      return total;
    };
    std::size_t expectedTotal = 0;
    for (const auto& [action, count] : c.sent) expectedTotal += count;
    // When no request is expected the condition can never hold. The wait then runs its whole
    // budget, and the counts below catch any request sent meanwhile.
    WaitPumpingUntil([&] { return sentCount() >= expectedTotal && expectedTotal > 0; }, 10'000, 10);
    // Long enough for every wait the handler may start to run out.
    Pump(7'000);
    for (const char* action : kFollowUps) {
      const auto it = c.sent.find(action);
      // Counts are exact, so a duplicate follow-up fails as surely as a missing one; two feast
      // notices must give one join_eat.
      EXPECT_EQ(server->RequestsOf(action).size(), it == c.sent.end() ? 0u : it->second) << action;
    }
    // Only the case with both phrases expects two actions. Its body lists the full stomach first,
    // yet join_eat must go out before get_player_info.
    if (c.sent.size() == 2) {
      ASSERT_GE(server->requests().size(), 2u);
      EXPECT_EQ(server->requests().front().action, "join_eat");
      EXPECT_EQ(server->requests().back().action, "get_player_info");
    }
  }
}

}  // namespace
}  // namespace yz::test
