#pragma once
// A session connected to the fake game server in virtual time: the fake
// clock and pump, the session's own client, dispatchers that record what
// reaches them, and the one-second clock on a virtual timer.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/pump.h"
#include "platform/tcp_client.h"
#include "session/codec/packet_codec.h"
#include "session/connection/game_client.h"
#include "session/connection/second_clock.h"
#include "session/connection/session_hooks.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/protocol/protocol.h"
#include "session/registry.h"
#include "support/fake_game_server.h"
#include "support/fakes.h"
#include "support/log_lines.h"
#include "support/protocol_fixtures.h"
#include "support/test_state.h"
#include "support/virtual_timer.h"

namespace yz::test {

// The program's description with the actions that only tests need: a chat
// message, and a nine-regions action that shares its name with a player
// action.
inline Json DescriptionWithTestActions() {
  Json description = LoadProtocolSource();
  const auto addAction = [&](const char* module, const char* action, int moduleId, int actionId, const char* response) {
    Json entry = Json::Object();
    entry.Set("module", Json::FromInt(moduleId));
    entry.Set("action", Json::FromInt(actionId));
    entry.Set("request", Json::Array());
    entry.Set("response", Json::Parse(response));
    description.Get("Object").Get(module).Get("Object").Set(action, entry);
  };
  addAction("Mod_Chat_Base", "chat_with_world", 250, 0, R"(["StringUtil"])");
  addAction("Mod_NineRegions_Base", "get_player_info", 49, 0, "[]");
  return description;
}

class ConnectionTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    InitWireTypeNames();
    const Json description = DescriptionWithTestActions();
    InstallProtocolDescription(description, true);
    server = std::make_unique<FakeGameServer>(description, &pump);
    for (const char* module : {"Mod_Player_Base", "Mod_Town_Base", "Mod_Chat_Base", "Mod_Role_Base"}) {
      RegisterReplyDispatcher(module, [this, module](SessionContext&, const std::string& action, const Json& body) {
        events.push_back(std::string(module) + "." + action + " " + body.ToText());
      });
    }
    SetPlayerPacketHook([this](SessionContext&) { events.push_back("refresh"); });
    SessionContext& session = CurrentSession();
    session.connection.serverIp = "127.0.0.1";
    session.connection.serverPort = server->port();
    session.connection.loginParams.playerName = "tester";
    session.player.playerId = 7;
  }

  void TearDown() override {
    secondClock.reset();
    state_.Reset();  // the session lets go of its client while the server is there
    server.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // Gives the session its own client and connects it, as the login does.
  std::shared_ptr<TcpClient> Connect() {
    SessionContext& session = CurrentSession();
    session.connection.gameClient = MakeGameClient();
    std::shared_ptr<TcpClient> client = session.connection.gameClient;
    client->SetTag(session.connection.loginParams.playerName);
    EXPECT_TRUE(client->Connect("127.0.0.1", server->port()));
    EXPECT_TRUE(WaitPumpingUntil([&] { return server->Connected(); }, 1000, 10));
    return client;
  }

  // The one-second clock from now on, as the main window's SecondTimer.
  void StartSecondClock() { secondClock = std::make_unique<VirtualTimer>(pump, 1000, OnSecondTimerTick); }

  // Lets the event loop run for ms of virtual time, in the steps of a
  // request's wait.
  void Pump(int ms) {
    for (int done = 0; done < ms; done += 10) WaitPumping(std::min(10, ms - done));
  }

  int64_t Now() const { return clock.MonotonicMs(); }

  // Runs a builder and gives how long it took in virtual ms.
  int64_t Timed(const std::function<int()>& builder, int& result) {
    const int64_t start = Now();
    result = builder();
    return Now() - start;
  }

  FakeClock clock;
  VirtualPump pump{clock};
  std::unique_ptr<FakeGameServer> server;
  std::unique_ptr<VirtualTimer> secondClock;
  std::vector<std::string> events;  // dispatched replies and refreshes, in order
};

}  // namespace yz::test
