// The request builders of the session's own modules: what each sends, its
// wait budget, its defaults and side effects, and what happens when nothing
// can be sent.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "connection_test_fixture.h"
#include "platform/pump.h"
#include "session/codec/byte_stream.h"
#include "session/connection/request_wait.h"
#include "session/requests.h"

namespace yz::test {
namespace {

using RequestBuildersTest = ConnectionTest;

// One row of the table below: the builder to call, the module, action and argument text the fake
// server must record, and the reply budget in seconds that the call waits when no reply is
// scripted.
struct BuilderCase {
  const char* name;
  std::function<int(SessionContext&)> call;
  const char* module;
  const char* action;
  // The decoded argument list in the form ToText prints it, e.g. [5] for town 5.
  const char* values;
  // No reply is scripted, so each call lasts this many whole seconds of virtual time, and the test
  // allows 200 ms beyond that.
  int budgetSeconds;
};

// Runs every case on one connection and checks for each that the builder returns 1, sends exactly
// one request and waits from its budget up to 199 ms past it.
TEST_F(RequestBuildersTest, EachBuilderSendsItsActionWithItsArgumentsAndWaitsItsBudget) {
  const std::vector<BuilderCase> cases = {
      {"enter town", [](SessionContext& s) { return RequestTownEnterTown(s, 5); }, "Mod_Town_Base", "enter_town", "[5]",
       3},
      {"move to", [](SessionContext& s) { return RequestTownMoveTo(s, 100, -20, 300, 40000); }, "Mod_Town_Base",
       "move_to", "[100,-20,300,-25536]", 2},  // shorts on the wire
      {"war cooldown, kind given", [](SessionContext& s) { return RequestPlayerGetPlayerWarCdTime(s, 17); },
       "Mod_Player_Base", "get_player_war_cd_time", "[17]", 3},
      {"war cooldown, kind left out", [](SessionContext& s) { return RequestPlayerGetPlayerWarCdTime(s); },
       "Mod_Player_Base", "get_player_war_cd_time", "[13]", 3},
      {"server time", [](SessionContext& s) { return RequestPlayerServerTime(s); }, "Mod_Player_Base", "server_time",
       "[]", 2},
      {"faction feast", [](SessionContext& s) { return RequestFactionJoinEat(s); }, "Mod_Faction_Base", "join_eat",
       "[]", 3},
      {"player info", [](SessionContext& s) { return RequestPlayerGetPlayerInfo(s); }, "Mod_Player_Base",
       "get_player_info", "[]", 3},
      {"assistant info", [](SessionContext& s) { return RequestPlayerGetGameAssistantInfo(s); }, "Mod_Player_Base",
       "get_game_assistant_info", "[]", 5},
      {"role list, id given", [](SessionContext& s) { return RequestRoleGetRoleList(s, 99); }, "Mod_Role_Base",
       "get_role_list", "[99]", 5},
      {"role list, own id", [](SessionContext& s) { return RequestRoleGetRoleList(s); }, "Mod_Role_Base",
       "get_role_list", "[7]", 5},
      {"research list, value given", [](SessionContext& s) { return RequestResearchResearchList(s, 2); },
       "Mod_Research_Base", "research_list", "[2]", 3},
      {"research list, value left out", [](SessionContext& s) { return RequestResearchResearchList(s); },
       "Mod_Research_Base", "research_list", "[0]", 3},
      {"practice data", [](SessionContext& s) { return RequestPlayerGetPracticeData(s); }, "Mod_Player_Base",
       "get_practice_data", "[]", 3},
  };
  // One connection serves all cases; ClearRequests in the loop keeps each case's request count at
  // one.
  Connect();
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the previous case's request so the size check sees this case's alone.
    server->ClearRequests();
    // The clock starts with the request, so its ticks fall on whole seconds
    // after the send.
    StartSecondClock();
    int result = 0;
    // Timed stores the builder's return value in result and gives the elapsed virtual
    // milliseconds.
    const int64_t took = Timed([&] { return c.call(CurrentSession()); }, result);
    EXPECT_EQ(result, 1);
    // With a 3 s budget the call must take 3000 to 3199 ms: the clock's ticks end the wait, since
    // no reply can.
    EXPECT_GE(took, c.budgetSeconds * 1000);
    EXPECT_LT(took, c.budgetSeconds * 1000 + 200);
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].module, c.module);
    EXPECT_EQ(server->requests()[0].action, c.action);
    // The move-to case shows the 16-bit wire type: 40000 does not fit a signed short and arrives
    // as 40000 - 65536 = -25536.
    EXPECT_EQ(server->requests()[0].values.ToText(), c.values);
    // After a wait that ended by its budget, the builder's action is still the awaited one.
    EXPECT_EQ(CurrentSession().connection.pendingAction, c.action);
  }
  // The last war-cooldown case, which left the kind out, has recorded the default kind 13 on the
  // session.
  EXPECT_EQ(CurrentSession().runState.warCdKind, 13);
}

// The town id is stored before the wait, so the reply dispatcher already sees 5, and it is not
// stored at all when the send fails.
TEST_F(RequestBuildersTest, EnteringATownTakesTheTownIdOnceTheRequestWentOut) {
  SessionContext& session = CurrentSession();
  // Starts from a town other than either requested one, so any change is visible.
  session.player.townId = 1;
  int seenDuringWait = 0;
  // Captures the town id at the moment the reply is routed, which is inside the builder's wait.
  RegisterReplyDispatcher(
      "Mod_Town_Base", [&](SessionContext& s, const std::string&, const Json&) { seenDuringWait = s.player.townId; });
  Connect();
  // The reply comes at once, so the wait ends on the reply rather than on the budget.
  server->On("enter_town").Reply("Mod_Town_Base", "enter_town", "[9]");
  EXPECT_EQ(RequestTownEnterTown(CurrentSession(), 5), 1);
  EXPECT_EQ(seenDuringWait, 5);
  EXPECT_EQ(CurrentSession().player.townId, 5);

  // Not sent: the town stays.
  CurrentSession().connection.gameClient->Close();
  // The closed client makes the send fail: the result is 0 and the town stays 5 rather than
  // becoming 8.
  EXPECT_EQ(RequestTownEnterTown(CurrentSession(), 8), 0);
  EXPECT_EQ(CurrentSession().player.townId, 5);
}

TEST_F(RequestBuildersTest, AFailedSendTakesOneSecondClearsThePendingActionAndKeepsTheBudget) {
  // A client that is not connected: the war-cooldown kind is recorded all
  // the same, since its reply may still come from an earlier request.
  CurrentSession().connection.gameClient = MakeGameClient();
  int result = -1;
  const int64_t took = Timed([] { return RequestPlayerGetPlayerWarCdTime(CurrentSession(), 23); }, result);
  EXPECT_EQ(result, 0);
  // Exactly one second: the pause after a failed send, not the 3 s budget.
  EXPECT_EQ(took, 1000);
  const SessionContext& session = CurrentSession();
  EXPECT_EQ(session.connection.pendingAction, "");
  // The war-cooldown budget of 3 s is written even though nothing went out.
  EXPECT_EQ(session.connection.replyWait, 3);
  EXPECT_EQ(session.runState.warCdKind, 23);
}

// With no server address the builder returns at once and leaves replyWait and pendingAction as
// they were.
TEST_F(RequestBuildersTest, WithoutASessionNothingIsSentAndNothingWaits) {
  SessionContext& session = CurrentSession();
  session.connection.serverIp.clear();
  // A value the builder's own budget would overwrite, so finding 4 afterwards shows no budget was
  // set.
  session.connection.replyWait = 4;
  // Before the first login there may be no description either: no packet is
  // built, so no line about an unknown action is logged.
  G().protocol.moduleTable = Json();
  int result = -1;
  const int64_t took = Timed([] { return RequestPlayerGetPlayerInfo(CurrentSession()); }, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(took, 0);
  EXPECT_EQ(CurrentSession().connection.replyWait, 4);
  EXPECT_EQ(CurrentSession().connection.pendingAction, "");
  // An empty log shows that the missing session is noticed before the description is consulted.
  EXPECT_TRUE(LogText().empty()) << LogText();
}

TEST_F(RequestBuildersTest, ARequestTheInstalledDescriptionRefusesIsNotSentAndLoggedOnce) {
  struct Case {
    const char* name;
    // Receives the Object table of Mod_Player_Base's actions and alters it in place.
    std::function<void(Json& playerActions)> edit;
  } cases[] = {
      {"the description lacks the action",
       [](Json& playerActions) {
         // Rebuilds the table with every action except get_player_info.
         Json stripped = Json::Object();
         playerActions.ForEachMember([&](std::string_view name, const Json& action) {
           if (name != "get_player_info") stripped.Set(name, action);
         });
         playerActions = stripped;
       }},
      // The request carries one number there: the builder's empty argument
      // list no longer fits.
      {"the arguments do not fit the type list",
       [](Json& playerActions) { playerActions.Get("get_player_info").Set("request", Json::Parse(R"(["IntUtil"])")); }},
  };
  Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the unaltered description, so the two edits never add up.
    Json description = DescriptionWithTestActions();
    Json playerActions = description.Get("Object").Get("Mod_Player_Base").Get("Object");
    c.edit(playerActions);
    description.Get("Object").Get("Mod_Player_Base").Set("Object", playerActions);
    InstallProtocolDescription(description, true);
    ClearLog();
    // Clears the record of refusals already logged, so this case's first refusal is logged again.
    ResetRequestRefusalLog();
    server->ClearRequests();
    // Zero, so any budget written by a refused request would show.
    CurrentSession().connection.replyWait = 0;

    // Two attempts: both must be refused at once, and the second must add no log line.
    for (int attempt = 0; attempt < 2; ++attempt) {
      int result = -1;
      const int64_t took = Timed([] { return RequestPlayerGetPlayerInfo(CurrentSession()); }, result);
      EXPECT_EQ(result, 0);
      EXPECT_EQ(took, 0);
      EXPECT_EQ(CurrentSession().connection.pendingAction, "");
      EXPECT_EQ(CurrentSession().connection.replyWait, 0);
    }
    // Lets any bytes that did go out reach the fake server before checking that it recorded none.
    Pump(100);
    EXPECT_TRUE(server->requests().empty());
    const std::string log = LogText();
    const std::size_t first = log.find("Mod_Player_Base.get_player_info");
    EXPECT_NE(first, std::string::npos) << log;
    // The first and last occurrences coincide only when the name appears exactly once.
    EXPECT_EQ(first, log.rfind("Mod_Player_Base.get_player_info")) << log;
  }
}

// One RequestAndWait per outcome: SendFailed on an unconnected client, Refused for an action the
// description lacks, NoSession without a server address, and Sent once connected.
TEST_F(RequestBuildersTest, ARequestEndsWithTheOutcomeThatSaysWhyNothingWentOut) {
  // Module, action, argument text and a budget of 0, so the Sent case returns right after sending.
  const RequestCall serverTime = {"Mod_Player_Base", "server_time", "[]", 0};
  const RequestCall refused = {"Mod_Player_Base", "no_such_action", "[]", 0};
  SessionContext& session = CurrentSession();

  session.connection.gameClient = MakeGameClient();  // not connected
  EXPECT_EQ(RequestAndWait(session, serverTime), RequestOutcome::SendFailed);
  // Refused even on the unconnected client: the description's refusal wins over the failing send.
  EXPECT_EQ(RequestAndWait(session, refused), RequestOutcome::Refused);
  // Takes the address out and puts it back after the check.
  const std::string serverIp = std::exchange(session.connection.serverIp, "");
  EXPECT_EQ(RequestAndWait(session, serverTime), RequestOutcome::NoSession);
  session.connection.serverIp = serverIp;

  Connect();
  EXPECT_EQ(RequestAndWait(CurrentSession(), serverTime), RequestOutcome::Sent);
  // An absent packet and an empty one both count as not sent.
  EXPECT_EQ(SendRequest(CurrentSession(), std::nullopt), 0);
  EXPECT_EQ(SendRequest(CurrentSession(), std::string()), 0);
  // Exactly one server_time reached the server, the one from the Sent case; the two packetless
  // sends added none.
  EXPECT_TRUE(WaitPumpingUntil([&] { return server->RequestsOf("server_time").size() == 1; }, 1000, 10));
}

// Texts with quotes, backslashes, control characters and non-ASCII letters must come back
// unchanged after ArgumentText, packet building and decoding.
TEST(ArgumentTextTest, TextsAreQuotedSoThatNoTextChangesTheValuesSent) {
  InitWireTypeNames();
  // A one-action description in which say takes a string and then an integer.
  InstallProtocolDescription(ProtocolBuilder()
                                 .Module(7, "Mod_Test_Base")
                                 .Action("Mod_Test_Base", "say", 1, R"(["StringUtil","IntUtil"])", "[]")
                                 .Build(),
                             true);
  const std::vector<std::string> texts = {
      "plain", "", "it's", "say \"hi\"", "back\\slash", "', 1]", "line\nbreak\ttab", "名字", "\\'", "[\"x\",",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Builds an argument text such as ['plain',-5], escaping the text where needed.
    const std::string argumentText = ArgumentText().Text(text).Number(-5).Str();
    const std::optional<std::string> packet = BuildRequestPacket("Mod_Test_Base", "say", argumentText);
    ASSERT_TRUE(packet);
    // The first 6 bytes are the header; the typed values follow.
    ASSERT_GE(packet->size(), 6u);
    ByteStream body(std::string_view(*packet).substr(6));
    // Decodes with the same type list that the description declares for the request.
    const Json values = DecodeTypedValues(body, Json::Parse(R"(["StringUtil","IntUtil"])"));
    ASSERT_EQ(values.Size(), 2u);
    EXPECT_EQ(values.At(0).AsString(), text);
    EXPECT_EQ(values.At(1).AsInt64(), -5);
  }
  // Texts without quotes, backslashes or control characters stand as they are.
  EXPECT_EQ(ArgumentText().Text("名字").Number(5).Text("abc").Str(), "['名字',5,'abc']");
  // No arguments give an empty list.
  EXPECT_EQ(ArgumentText().Str(), "[]");
  AllocateGlobals();
}

}  // namespace
}  // namespace yz::test
