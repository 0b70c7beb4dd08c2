#pragma once
// Fixtures of the character services' tests: reply handlers called
// directly on a blank session, and routines that talk to the fake game
// server in virtual time. Both read the program's own protocol description,
// so status constants are looked up by name as the handlers do.

#include <gtest/gtest.h>

#include <functional>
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
#include "platform/pump.h"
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
inline std::string Status(std::string_view name) { return std::to_string(StatusConstant(name).value().AsInt64()); }

// Puts a table into the game database.
inline void SetGameTable(std::string_view name, std::string_view json) {
  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) {
    if (name == kGameTableNames[i]) G().gameDatabase.tables[i] = Json::Parse(json);
  }
}

// The services' status constants as these tests see them: each moved to a
// value of its own above 0, so that a handler comparing with a number of its
// own instead of the named constant fails. Player constants stay as they are
// (the login answers with the real ones).
inline void InstallDistinctServiceStatuses(Json& description) {
  static constexpr std::string_view kServiceModules[] = {"Item.", "Faction.", "SendFlower.", "Training.", "Friend."};
  Json constants = description.Get("Int");
  std::vector<std::string> names;
  constants.ForEachMember([&](std::string_view name, const Json&) {
    for (const std::string_view module : kServiceModules) {
      if (name.starts_with(module)) names.emplace_back(name);
    }
  });
  int64_t next = 201;
  for (const std::string& name : names) constants.Set(name, Json::FromInt(next++));
  InstallProtocolDescription(description, true);
}

// Handlers called directly with decoded bodies, on a session of their own
// that sends nothing.
class ServiceReplyTest : public GameConnectionTest {
 protected:
  void SetUp() override {
    GameConnectionTest::SetUp();
    InstallDistinctServiceStatuses(description);
  }

  SessionContext session;
};

// A logged-in session on the fake game server with every feature registered
// as at start-up.
class ServiceRoutineTest : public GameConnectionTest {
 protected:
  void SetUp() override {
    GameConnectionTest::SetUp();
    InstallDistinctServiceStatuses(description);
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

  // The reply of this module and action comes after a new login on the same
  // connection: it puts another session record in place (made ready by
  // `prepare`), and its own handler does not run. The module's other replies
  // are handled as before.
  static void NewLoginOnReply(const std::string& module, const std::string& action,
                              std::function<void(SessionContext&)> prepare = {}) {
    const ReplyDispatcher* found = FindReplyDispatcher(module);
    const ReplyDispatcher original = found ? *found : ReplyDispatcher();
    RegisterReplyDispatcher(module, [=](SessionContext& session, const std::string& name, const Json& body) {
      if (name != action) {
        if (original) original(session, name, body);
        return;
      }
      SessionContext fresh;
      fresh.connection = session.connection;
      fresh.player = session.player;
      fresh.settings = session.settings;
      if (prepare) prepare(fresh);
      InstallSession(std::move(fresh));
    });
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
