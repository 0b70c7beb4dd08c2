// The multi-player dungeon: the hall's team list, the event's windows, the
// player's team and a whole pass of the routine.

#include <string>
#include <vector>

#include "features/events/event_routine_fixture.h"
#include "support/takeover.h"

namespace yz::test {
namespace {

constexpr const char* kModule = "Mod_MultipleMission_Base";

// A ten-value team record as the server sends it.
std::string Team(int teamId, int dungeonId, int members, int open) {
  // The fourth value is the member count and the seventh the open flag: in the pass test Team(31,
  // 7, 3, 1) is the full team and Team(32, 9, 1, 0) the closed one.
  return "[" + std::to_string(teamId) + "," + std::to_string(dungeonId) + ",\"队\"," + std::to_string(members) +
         ",0,\"\"," + std::to_string(open) + ",0,\"\",0]";
}

// A notify push of one code.
std::string Code(const char* name) { return "[[[" + Status(name) + "]]]"; }

// Each test starts at 19:00 local time with the server clock fixed at kServerTime and the dungeon
// option on; the Multiples table names dungeons 7 and 9, whose names appear in the join and create
// log lines.
class MultiplayerTest : public EventRoutineTest {
 protected:
  void SetUp() override {
    EventRoutineTest::SetUp();
    SetGameTable("Multiples", R"({"7":[7,"妖王殿"],"9":[9,"魔王洞"]})");
    SessionContext& session = Session();
    session.settings.autoMultiMission = true;
    session.connection.serverTime = kServerTime;
    SetLocalTime(19, 0);
  }

  // These return references into the current session, so a test's writes reach the state the
  // routine reads.
  MultiplayerState& State() { return Session().runState.multiplayerState; }
  int32_t& Wait() { return Session().countdowns[multiMissionWait]; }

  // The window runs since `since` seconds and the wait has run down.
  void InWindow(int since = 100) {
    // The end is always the start plus an hour; tests that need another end overwrite it after
    // this call.
    State().startTime = kServerTime - since;
    State().endTime = kServerTime - since + 3600;
    Wait() = 0;
  }

  static constexpr int32_t kServerTime = 1'000'000;
};

TEST_F(MultiplayerTest, TheOpenReplyReadsTeamsAndDungeonsFromTheOneSharedList) {
  struct Case {
    const char* name;
    std::string lists;
    std::vector<int32_t> teams;
    std::vector<int32_t> dungeons, repeats;
    int32_t opened;
  } cases[] = {
      {"teams and both lists of pairs",
       "[[" + Team(1, 7, 1, 1) + "],[[5,\"a\"],[5,\"b\"]],[[7,\"c\"]]]",
       {1},
       {5, 7},
       {1, 0},
       1},
      {"pairs without teams", "[[],[[5,\"a\"]],[[6,\"b\"]]]", {}, {5, 6}, {0, 0}, 1},
      {"an empty first list of pairs leaves the second out of element 0",
       "[[" + Team(1, 7, 1, 1) + "," + Team(2, 9, 1, 1) + "],[],[[5,\"a\"]]]",
       {2, 1},
       {},
       {},
       1},
      {"only the second list of pairs", "[[],[],[[5,\"a\"]]]", {}, {}, {}, 1},
      {"nothing at all", "[[],[],[]]", {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    // Each case first sets opened to the opposite of its expectation, so the check below proves
    // that the reply set it.
    State().opened = 1 - c.opened;
    Push(kModule, "open_multiple_mission", c.lists);
    // Teams come out sorted, as in the third case, where team 2 of dungeon 9 leads team 1 of
    // dungeon 7; the second list of pairs adds dungeons only when the first is not empty, yet it
    // still counts toward opened.
    EXPECT_EQ(Column(State().teams, &MultiplayerTeamEntry::teamId), c.teams);
    EXPECT_EQ(Column(State().dungeons, &MultiplayerDungeonEntry::dungeonId), c.dungeons);
    // A dungeon listed twice becomes one entry with a repeat count of 1, as dungeon 5 does in the
    // first case.
    EXPECT_EQ(Column(State().dungeons, &MultiplayerDungeonEntry::repeatCount), c.repeats);
    EXPECT_EQ(State().opened, c.opened);
    EXPECT_EQ(LogLines(), std::vector<std::string>{c.opened ? "[魔王]打开副本成功" : "[魔王]打开副本失败"});
  }
}

// Traced: at 95 the window [100,200] lies ahead, so the wait is 100 - 95 = 5 and the phase stays
// 0; at 100 it has begun, so the wait is 0 and the phase 2; at 250 every window has ended, so
// start and end are 0 and the wait is -1.
TEST_F(MultiplayerTest, TheStatusReplyPicksTheEarliestWindowNotEnded) {
  struct Case {
    int32_t serverTime;
    const char* windows;
    int32_t start, end, wait, phase;
  } cases[] = {
      {95, "[[100,200],[50,90]]", 100, 200, 5, 0},
      {100, "[[100,200],[50,90]]", 100, 200, 0, 2},
      {150, "[[100,200],[50,90]]", 100, 200, 77, 0},  // running: the wait is left alone
      {95, "[[300,400],[100,200],[100,250]]", 100, 200, 5, 0},
      {250, "[[100,200]]", 0, 0, -1, 0},
  };
  // In the fourth case two windows start at 100: the one ending at 200 is chosen over the one
  // ending at 250, and the later [300,400] is passed over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows + std::string(" at ") + std::to_string(c.serverTime));
    // A local session for each case, so one case's window does not carry into the next.
    SessionContext session;
    session.connection.serverTime = c.serverTime;
    session.countdowns[multiMissionWait] = 77;
    DispatchMultipleMissionReply(session, "get_multiple_mission_status",
                                 Json::Parse(std::string("[0,") + c.windows + "]"));
    EXPECT_EQ(session.runState.multiplayerState.startTime, c.start);
    EXPECT_EQ(session.runState.multiplayerState.endTime, c.end);
    EXPECT_EQ(session.countdowns[multiMissionWait], c.wait);
    EXPECT_EQ(session.runState.eventPhase, c.phase);
  }
}

// The player leads when the first value is their own id; a leader with a second member fights, and
// one alone does not. Under another leader with the option on, the player leaves once more than 60
// s have passed since the join: 61 leaves, 60 stays.
TEST_F(MultiplayerTest, TheTeamInfoMakesALeaderFightAndLeavesASlowLeader) {
  Answer(kModule, "fight_multiple_mission", "[" + Status("MultipleMission.SUCCESS") + "]");
  const std::string me = std::to_string(kPlayerId);
  struct Case {
    const char* name;
    std::string info;
    bool leaveOnTimeout;
    int32_t joinedAgo;
    std::vector<std::string> sent;
    int32_t inTeam;
  } cases[] = {
      {"leading alone", "[" + me + ",[[" + me + ",\"\",\"\",0]]]", false, 0, {}, 1},
      {"leading two",
       "[" + me + ",[[" + me + ",\"\",\"\",0],[8,\"\",\"\",0]]]",
       false,
       0,
       {"fight_multiple_mission []"},
       1},
      {"another leader, 61 s after the join",
       "[8,[[8,\"\",\"\",0],[" + me + ",\"\",\"\",0]]]",
       true,
       61,
       {"exit_multiple_mission_team []"},
       0},
      {"another leader, 60 s after the join", "[8,[[8,\"\",\"\",0],[" + me + ",\"\",\"\",0]]]", true, 60, {}, 1},
      {"another leader without the option", "[8,[[8,\"\",\"\",0],[" + me + ",\"\",\"\",0]]]", false, 61, {}, 1},
      {"no team", "[0,[]]", true, 61, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().settings.multiMissionLeaveOnTimeout = c.leaveOnTimeout;
    SetLocalTime(19, 0);  // on a whole second, so the push comes within it
    // The join time is counted back from the local clock, not the server time, so joinedAgo is
    // measured against the second the push is handled in.
    State().joinTime = static_cast<int32_t>(clock.utcMs / 1000) - c.joinedAgo;
    State().teamId = 8;
    // The list starts as {0}; a leave appends the team's leader, 8, and every other case leaves
    // the list as it was.
    State().leftLeaders = {0};
    Push(kModule, "get_player_team_info", c.info);
    EXPECT_EQ(SentSoFar(), c.sent);
    EXPECT_EQ(State().inTeam, c.inTeam);
    const bool left = c.sent == std::vector<std::string>{"exit_multiple_mission_team []"};
    EXPECT_EQ(State().leftLeaders, left ? (std::vector<int32_t>{0, 8}) : std::vector<int32_t>{0});
    EXPECT_EQ(State().teamId, left ? 0 : 8);
  }
}

TEST_F(MultiplayerTest, PushesFollowTheEventAndTheOwnTeam) {
  Answer(kModule, "get_player_team_info", "[0,[]]");
  Answer(kModule, "get_war_result", "[1,0,0,0,0,0,[]]");
  Answer(kModule, "get_multiple_mission_status", "[0,[]]");
  Session().runState.eventPhase = 0;
  State().teamId = 33;
  State().inTeam = 1;
  State().opened = 1;

  // Entries act in order: the team info is asked before the start applies.
  Push(kModule, "notify",
       "[[[" + Status("MultipleMission.UPDATE_TEAM_INFO") + "],[" + Status("MultipleMission.START_MULTIPLE_MISSION") +
           "]]]");
  // The reply [0,[]] to that team info clears team 33, while the start push sets a one-hour window
  // from the server time and a 5 s wait.
  EXPECT_EQ(SentSoFar(), std::vector<std::string>{"get_player_team_info []"});
  EXPECT_EQ(State().startTime, kServerTime);
  EXPECT_EQ(State().endTime, kServerTime + 3600);
  EXPECT_EQ(Session().runState.eventPhase, 2);
  EXPECT_EQ(Session().flags.inTimedEvent, 1);
  EXPECT_EQ(Wait(), 5);
  EXPECT_EQ(State().teamId, 0);

  // The war result leaves the battlefield of the team joined.
  State().teamId = 33;
  State().inTeam = 1;
  // The team joined, 33, is left after the result is read, and inTeam drops to 0.
  Push(kModule, "notify", Code("MultipleMission.HAVE_WAR_RESULT"));
  EXPECT_EQ(SentSoFar(), (std::vector<std::string>{"get_war_result []", "leave_multiple_mission_war [33]"}));
  EXPECT_EQ(State().inTeam, 0);

  // Pushes about the own team ask again; every listed copy is updated.
  State().teams = {{33, 1, 7, 1, "甲"}, {34, 1, 7, 1, "乙"}};
  Push(kModule, "notify_update_member_number", "[33,2]");
  Push(kModule, "notify_update_member_number", "[34,2]");
  // The two member-count pushes give a single team info request: only the update of the own team,
  // 33, asks again.
  EXPECT_EQ(SentSoFar(), std::vector<std::string>{"get_player_team_info []"});
  Push(kModule, "notify_drop_team", "[34]");
  EXPECT_TRUE(SentSoFar().empty());
  EXPECT_EQ(Column(State().teams, &MultiplayerTeamEntry::members), (std::vector<int32_t>{2, 3}));
  // Dropping another team sent nothing; dropping the own team runs the same result-and-leave pair
  // as HAVE_WAR_RESULT.
  Push(kModule, "notify_drop_team", "[33]");
  EXPECT_EQ(SentSoFar(), (std::vector<std::string>{"get_war_result []", "leave_multiple_mission_war [33]"}));

  // The stop push leaves another event's phase alone and asks for the next
  // window.
  Session().runState.eventPhase = 1;
  // The wait is zeroed so the -1 checked below can only come from the stop push.
  Wait() = 0;
  Push(kModule, "notify", Code("MultipleMission.STOP_MULTIPLE_MISSION"));
  EXPECT_EQ(SentSoFar(), std::vector<std::string>{"get_multiple_mission_status []"});
  EXPECT_EQ(Session().runState.eventPhase, 1);
  EXPECT_EQ(Session().flags.inTimedEvent, 0);
  EXPECT_EQ(State().canChallenge, 0);
  EXPECT_EQ(Wait(), -1);
  // The lines come in push order; the two battle-end lines follow the war result and the dropped
  // own team.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[魔王]副本5秒后开始", "[魔王]查看副本战斗结果", "[魔王]副本战斗结束",
                                                  "[魔王]副本队伍解散", "[魔王]副本战斗结束", "[魔王]副本停止"}));
}

// Joins are tried in list order: team 40, pushed during the cooldown request, comes first and
// turns out full. The hall is then closed and reopened, and in the reopened list 31 (full) and 32
// (closed) are skipped for 33.
TEST_F(MultiplayerTest, APassOpensTheHallAndJoinsAnOpenTeam) {
  const std::string success = "[" + Status("MultipleMission.SUCCESS") + "]";
  // Teams 31 (full) and 32 (closed) are never joined.
  Answer(kModule, "open_multiple_mission",
         "[[" + Team(31, 7, 3, 1) + "," + Team(32, 9, 1, 0) + "," + Team(33, 7, 2, 1) + "],[[9,\"a\"],[7,\"b\"]],[]]");
  Answer(kModule, "check_is_can_challenge", "[1]");
  Answer(kModule, "get_player_team_info", "[0,[]]");
  AnswerOnce(kModule, "join_multiple_mission_team", "[" + Status("MultipleMission.FULL_MEMBER") + "]");
  Answer(kModule, "join_multiple_mission_team", success);
  // A new team comes with the cooldown, while the routine waits and the
  // wait has just come out 0: it is listed, and the running pass joins it.
  server->On("get_player_cd_time")
      .Raw(server->Packet(kModule, "get_player_cd_time", "[0]") +
           server->Packet(kModule, "notify_new_team", Team(40, 9, 1, 1)));

  // The start push sets a 5 s wait; it is zeroed so the pass runs now.
  Push(kModule, "notify", Code("MultipleMission.START_MULTIPLE_MISSION"));
  EXPECT_EQ(Wait(), 5);
  Wait() = 0;
  RunMultiplayerDungeon(Session());

  // After the reopen, the challenge check and the cooldown request are not repeated; the pass goes
  // straight to the team info.
  EXPECT_EQ(Sent(), (std::vector<std::string>{
                        "open_multiple_mission []", "check_is_can_challenge []", "get_player_cd_time []",
                        "get_player_team_info []", "join_multiple_mission_team [40]", "close_multiple_mission []",
                        "open_multiple_mission []", "get_player_team_info []", "join_multiple_mission_team [33]"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "[魔王]副本5秒后开始", "[魔王]打开副本", "[魔王]打开副本成功", "[魔王]检查是否需要换阵",
                            "[魔王]检查换阵结束", "[魔王]加入副本【魔王洞】", "[魔王]加入队伍失败,满员了",
                            "[魔王]打开副本成功", "[魔王]加入副本【妖王殿】", "[魔王]加入队伍成功"}));
  EXPECT_EQ(State().inTeam, 1);
  EXPECT_EQ(State().teamId, 33);
  EXPECT_EQ(Session().flags.inTimedEvent, 1);
  EXPECT_EQ(Wait(), 30);
}

// The team-info answer brings a replacing login, so the pass stops after that request and sends no
// join; the flags read below belong to the fresh session.
TEST_F(MultiplayerTest, ALoginDuringThePassEndsIt) {
  Answer(kModule, "open_multiple_mission", "[[" + Team(33, 7, 1, 1) + "],[],[]]");
  Answer(kModule, "check_is_can_challenge", "[1]");
  Answer(kModule, "get_player_cd_time", "[0]");
  NewLoginWith(kModule, "get_player_team_info", "[0,[]]");
  InWindow();
  RunMultiplayerDungeon(Session());
  EXPECT_EQ(Sent(), (std::vector<std::string>{"open_multiple_mission []", "check_is_can_challenge []",
                                              "get_player_cd_time []", "get_player_team_info []"}));
  EXPECT_EQ(Session().runState.multiplayerState.canChallenge, 0);
  EXPECT_EQ(Session().flags.inTimedEvent, 0);
}

// endTime stays 10 s ahead in every case, so closing follows only the local clock and the start:
// 20:05 closes and 19:59 does not, and a start 3601 s back closes while one 3600 s back does not.
TEST_F(MultiplayerTest, TheHallClosesOnceTheWindowIsOver) {
  struct Case {
    int hour, minute, since;
    bool closes;
  } cases[] = {
      {19, 59, 100, false},
      {20, 5, 100, true},
      {19, 0, 3600, false},
      {19, 0, 3601, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " +" + std::to_string(c.since));
    ClearLog();
    SetLocalTime(c.hour, c.minute);
    InWindow(c.since);
    State().endTime = kServerTime + 10;
    State().opened = 0;
    RunMultiplayerDungeon(Session());
    if (c.closes) {
      EXPECT_EQ(SentSoFar(), std::vector<std::string>{"close_multiple_mission []"});
      EXPECT_EQ(Wait(), -1);
      EXPECT_EQ(LogLines(), std::vector<std::string>{"[魔王]副本时间已过，关闭副本"});
    } else {
      // No open reply: the hall stays shut and is tried again shortly.
      EXPECT_EQ(SentSoFar(), std::vector<std::string>{"open_multiple_mission []"});
      EXPECT_EQ(Wait(), 3);
      EXPECT_EQ(LogLines(), (std::vector<std::string>{"[魔王]打开副本", "[魔王]打开副本失败"}));
    }
  }
}

// The edge is 120 s after the start: at 60 and 119 s a refused challenge waits 30 s, and from 120
// s on the hall closes. At the start itself, and when the status reply clears the window, the hall
// also closes, with waits of 1800 and 600.
TEST_F(MultiplayerTest, NoFightEarlyInTheWindowWaitsLaterTheHallCloses) {
  const std::vector<std::string> closes = {"check_is_can_challenge []", "close_multiple_mission []"};
  struct Case {
    const char* name;
    int since;
    bool windowGone;  // a status reply without a window comes with the answer
    std::vector<std::string> sent;
    int32_t wait;
  } cases[] = {
      {"60 s after the start", 60, false, {"check_is_can_challenge []"}, 30},
      {"119 s after the start", 119, false, {"check_is_can_challenge []"}, 30},
      {"120 s after the start: the window runs", 120, false, closes, 3600},
      {"at the start itself: not begun yet", 0, false, closes, 1800},
      {"no window left", 60, true, closes, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    InWindow(c.since);
    State().opened = 1;
    State().formationChecked = 1;
    State().inTeam = 0;
    if (c.windowGone) {
      // The status reply packed ahead of the challenge answer is handled first, so the refusal
      // meets an emptied window.
      server->Once(kModule, "check_is_can_challenge")
          .Raw(server->Packet(kModule, "get_multiple_mission_status", "[0,[]]") +
               server->Packet(kModule, "check_is_can_challenge", "[0]"));
    } else {
      AnswerOnce(kModule, "check_is_can_challenge", "[0]");
    }
    RunMultiplayerDungeon(Session());
    EXPECT_EQ(SentSoFar(), c.sent);
    EXPECT_EQ(Wait(), c.wait);
    // Only the closing cases send two requests, so the size tells them apart.
    const bool closed = c.sent.size() == 2;
    EXPECT_EQ(State().opened, closed ? 0 : 1);
    EXPECT_EQ(Session().flags.inTimedEvent, closed ? 0 : 1);
    EXPECT_EQ(LogLines(), closed ? std::vector<std::string>{"[魔王]关闭副本，无副本可进"} : std::vector<std::string>{});
  }
}

// The close takes at least 500 ms and less than 1000 whether or not the request goes out, and it
// returns 1 either way.
TEST_F(MultiplayerTest, ClosingTheHallPausesHalfASecondSentOrNot) {
  struct Case {
    const char* name;
    bool connected;
    std::vector<std::string> sent;
  } cases[] = {{"sent", true, {"close_multiple_mission []"}}, {"not sent", false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    // An empty server address is what keeps the request from being sent in the second case.
    if (!c.connected) session.connection.serverIp.clear();
    int result = 0;
    const int64_t took = Timed([&] { return RequestMultipleMissionCloseMultipleMission(session); }, result);
    EXPECT_EQ(result, 1);
    EXPECT_GE(took, 500);
    EXPECT_LT(took, 1000);  // no reply is awaited
    EXPECT_EQ(session.connection.pendingAction, c.connected ? "close_multiple_mission" : "");
    EXPECT_EQ(SentSoFar(), c.sent);
  }
}

// A login inside a failed close's one-second pause brings a session that
// awaits a reply of its own.
TEST_F(MultiplayerTest, AFailedCloseLeavesTheAwaitedActionOfASessionThatReplacedItsOwn) {
  // With the client gone the send fails. The takeover installs a login session 500 ms into the
  // pause, and the close must leave that session's pending login in place.
  Session().connection.gameClient.reset();  // the send fails
  const Takeover takeover(pump, 500, "login");
  RequestMultipleMissionCloseMultipleMission(Session());
  EXPECT_TRUE(takeover.taken());
  EXPECT_EQ(Session().connection.pendingAction, "login");
}

// Dungeon 9 appears in both lists of pairs and dungeon 8 only once; with the own-team option the
// pass creates a team for 9, the one listed twice, and waits 5 s afterwards.
TEST_F(MultiplayerTest, WithTheOwnTeamOptionATeamIsCreatedForADungeonListedTwice) {
  Session().settings.multiMissionOwnTeam = true;
  Answer(kModule, "open_multiple_mission", "[[],[[8,\"a\"],[9,\"b\"]],[[9,\"c\"]]]");
  Answer(kModule, "check_is_can_challenge", "[1]");
  Answer(kModule, "get_player_cd_time", "[0]");
  Answer(kModule, "get_player_team_info", "[0,[]]");
  Answer(kModule, "create_multiple_mission_team", "[" + Status("MultipleMission.SUCCESS") + "]");
  InWindow();
  RunMultiplayerDungeon(Session());
  EXPECT_EQ(Sent(),
            (std::vector<std::string>{"open_multiple_mission []", "check_is_can_challenge []", "get_player_cd_time []",
                                      "get_player_team_info []", "create_multiple_mission_team [9,5]"}));
  EXPECT_TRUE(Logged("[魔王]创建副本【魔王洞】"));
  EXPECT_TRUE(Logged("[魔王]创建队伍成功"));
  EXPECT_EQ(State().inTeam, 1);
  EXPECT_EQ(Wait(), 5);
}

// The first challenge check answers 1 and every later one 0, so after the team info the second
// check finds nothing left and the hall closes.
TEST_F(MultiplayerTest, WhenEverythingIsDoneTheHallClosesUntilTheWindowEnds) {
  struct Case {
    int since;
    int32_t wait;
  } cases[] = {{700, 1060}, {500, 1800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since);
    Answer(kModule, "open_multiple_mission", "[[],[[8,\"a\"]],[]]");
    AnswerOnce(kModule, "check_is_can_challenge", "[1]");
    Answer(kModule, "check_is_can_challenge", "[0]");
    Answer(kModule, "get_player_cd_time", "[0]");
    Answer(kModule, "get_player_team_info", "[0,[]]");
    InWindow(c.since);
    State().endTime = kServerTime + 1000;
    State().opened = 0;
    RunMultiplayerDungeon(Session());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"open_multiple_mission []", "check_is_can_challenge []",
                                                "get_player_cd_time []", "get_player_team_info []",
                                                "check_is_can_challenge []", "close_multiple_mission []"}));
    EXPECT_EQ(Wait(), c.wait);
    EXPECT_EQ(Session().flags.inTimedEvent, 0);
    EXPECT_TRUE(Logged("[魔王]副本已经全部打完"));
  }
}

// Traced: sorting orders by the third value, 9, 9, 7, 5, 5, keeping input order among ties, which
// gives 2, 4, 5, 1, 3; pruning then drops team 2, whose fourth value is 3, and team 3, whose
// second value is 0.
TEST_F(MultiplayerTest, TeamsAreSortedByDungeonAndPrunedWhenClosedOrFull) {
  std::vector<MultiplayerTeamEntry> teams = {{1, 1, 5, 1}, {2, 1, 9, 3}, {3, 0, 5, 1}, {4, 1, 9, 2}, {5, 1, 7, 1}};
  SortTeamList(teams);
  EXPECT_EQ(Column(teams, &MultiplayerTeamEntry::teamId), (std::vector<int32_t>{2, 4, 5, 1, 3}));
  State().teams = teams;
  PruneTeamList(Session());
  EXPECT_EQ(Column(State().teams, &MultiplayerTeamEntry::teamId), (std::vector<int32_t>{4, 5, 1}));
  // A team counts as a left leader only if it is listed: 4 is listed, 5 is not.
  State().leftLeaders = {0, 4};
  EXPECT_TRUE(IsLeftLeader(Session(), 4));
  EXPECT_FALSE(IsLeftLeader(Session(), 5));
}

}  // namespace
}  // namespace yz::test
