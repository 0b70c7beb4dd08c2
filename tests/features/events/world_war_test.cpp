// The world war's replies, under a protocol description that names the
// module (the built-in one does not).

#include <string>

#include "features/events/event_routine_fixture.h"
#include "session/protocol/protocol.h"
#include "session/registry.h"

namespace yz::test {
namespace {

class WorldWarTest : public GameConnectionTest {
 protected:
  void SetUp() override {
    GameConnectionTest::SetUp();
    // Module 254 is added to the description with two actions: apply, whose response decodes an
    // integer and a string, and notify, whose response is one integer.
    Json description = DescriptionWithTestActions();
    description.Get("Mod").Set("254", Json::FromString("Mod_WorldWar_Base"));
    description.Get("Object").Set("Mod_WorldWar_Base", Json::Parse(R"({"module": 254, "Actions": ["apply", "notify"],
        "Object": {"apply": {"module": 254, "action": 0, "request": [], "response": ["IntUtil", "StringUtil"]},
                   "notify": {"module": 254, "action": 1, "request": [], "response": ["IntUtil"]}}})"));
    InstallProtocolDescription(description, true);
    // The server is built from the same description, so its packets encode the added module the
    // way the client decodes it.
    server = std::make_unique<FakeGameServer>(description, &pump);
    RegisterAll();
    LogIn();
    ClearLog();
  }

  // Plays one reply from the world-war module and pumps 100 ms so the client handles it before the
  // next check.
  void Push(const std::string& action, const std::string& values) {
    FakeGameServer::Script push = server->NewScript();
    push.Reply("Mod_WorldWar_Base", action, values);
    server->Play(push);
    Pump(100);
  }
};

TEST_F(WorldWarTest, RepliesAreTakenInAndChangeNothing) {
  ASSERT_NE(FindReplyDispatcher("Mod_WorldWar_Base"), nullptr);
  SessionContext& session = CurrentSession();
  session.runState.lastActionOk = 5;
  // With pendingAction naming apply and a wait of 3, the apply reply is an awaited one.
  session.connection.pendingAction = "apply";
  session.connection.replyWait = 3;
  Push("apply", R"([7,"x"])");
  // The awaited reply arrived and was decoded: its wait is over.
  EXPECT_EQ(session.connection.replyWait, 0);
  Push("notify", "[1]");
  EXPECT_EQ(session.runState.lastActionOk, 5);
  EXPECT_TRUE(LogLines().empty());
  EXPECT_TRUE(server->Connected());

  SessionContext blank;
  // Too many values, too few values and an unknown action are each dropped without touching the
  // blank session or the log.
  DispatchWorldWarReply(blank, "apply", Json::Parse("[1,2,3]"));
  DispatchWorldWarReply(blank, "apply", Json::Parse("[]"));
  DispatchWorldWarReply(blank, "other", Json::Parse("[]"));
  EXPECT_EQ(blank.runState.lastActionOk, 0);
  EXPECT_TRUE(LogLines().empty());
}

}  // namespace
}  // namespace yz::test
