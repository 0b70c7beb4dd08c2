#pragma once
// Fixtures of the character services' tests: reply handlers called
// directly on a blank session, and routines that talk to the fake game
// server in virtual time. Both read the program's own protocol description,
// so status constants are looked up by name as the handlers do.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "features/daily/faction/faction.h"
#include "features/daily/flowers/flowers.h"
#include "features/daily/research/research.h"
#include "features/daily/rewards/rewards.h"
#include "features/inventory/merchant/merchant.h"
#include "features/inventory/roles/roles.h"
#include "features/inventory/training/training.h"
#include "session/connection_game_fixture.h"
#include "session/status_codes.h"
#include "shell/registration.h"

namespace yz::test {

// One field of every record, in order.
template <typename Record, typename Field>
std::vector<Field> Column(const std::vector<Record>& records, Field Record::*field) {
  std::vector<Field> values;
  for (const Record& record : records) values.push_back(record.*field);
  return values;
}

// A status constant's value as the text a reply or a log line carries.
inline std::string Status(std::string_view name) { return std::to_string(StatusConstant(name).value_or(Json()).AsInt64()); }

// Puts a table into the game database.
inline void SetGameTable(std::string_view name, std::string_view json) {
  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) {
    if (name == kGameTableNames[i]) G().gameDatabase.tables[i] = Json::Parse(json);
  }
}

// Handlers called directly with decoded bodies, on a session of their own
// that sends nothing.
class ServiceReplyTest : public GameConnectionTest {
 protected:
  SessionContext session;
};

// A logged-in session on the fake game server with every feature registered
// as at start-up.
class ServiceRoutineTest : public GameConnectionTest {
 protected:
  void SetUp() override {
    GameConnectionTest::SetUp();
    RegisterAll();
    LogIn();
    StartSecondClock();
    ClearLog();
    server->ClearRequests();
  }

  SessionContext& Session() { return CurrentSession(); }

  // Every request the server has read, as "action values", once at least
  // `atLeast` have come; the record starts afresh afterwards.
  std::vector<std::string> Sent(std::size_t atLeast = 0) {
    WaitPumpingUntil([&] { return server->requests().size() >= atLeast; }, 2000, 10);
    Pump(50);
    std::vector<std::string> sent;
    for (const FakeGameServer::Request& request : server->requests()) {
      sent.push_back(request.action + " " + request.values.ToText());
    }
    server->ClearRequests();
    return sent;
  }

  // Sends a push from the server and lets it be handled.
  void Push(const std::string& module, const std::string& action, const std::string& values) {
    FakeGameServer::Script push = server->NewScript();
    push.Reply(module, action, values);
    server->Play(push);
    Pump(100);
  }
};

}  // namespace yz::test
