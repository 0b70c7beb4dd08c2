#pragma once
// A game server for whole logins in virtual time: the program's own
// description and reply handlers, the connection's timer handlers, a
// temporary run directory and helpers that build game pages and log in.

#include <string>
#include <utility>
#include <vector>

#include "connection_test_fixture.h"
#include "platform/pump.h"
#include "session/connection/game_connection.h"
#include "session/connection/registration.h"
#include "session/login/login_sequence.h"
#include "session/player/player_module.h"

namespace yz::test {

inline constexpr int32_t kPlayerId = 12345;

// A game page naming the fake server on 127.0.0.1:port. A value runs to the
// next double quote, so the page gives each parameter a quoted value of its
// own, as the game's pages write their client's parameters one by one.
inline std::string GamePage(int port, const std::string& extra = "") {
  const std::string pairs[] = {"server_id=12",     "ip=127.0.0.1",         "port=" + std::to_string(port),
                               "player_name=hero", "hash_code=h4sh",       "time=1386900000",
                               "source=portal",    "regdate=20130101",     "non_kid=0",
                               "id_card=110",      "open_time=1386000000", "is_newst=1",
                               "stage=%E4%B8%80",  "client=web",           "cur_ver=2013111701"};
  std::string page = "<body><script>var p = \"\";";
  for (const std::string& pair : pairs) page += " p += \"&" + pair + "\";";
  return page + extra + "</script></body>";
}

// HTML as the text of a script's single-quoted string, for a page that
// writes it later: with no "&" or "</" of it in the page before.
inline std::string ScriptStringOf(const std::string& html) {
  std::string text;
  for (const char c : html) {
    if (c == '&') {
      text += "\\x26";
    } else if (c == '/') {
      text += "\\/";
    } else {
      text += c;
    }
  }
  return text;
}

// The fake server's answer that lets the player in (status 0) or refuses.
inline std::string LoginReply(int status = 0, int32_t playerId = kPlayerId) {
  return "[" + std::to_string(status) + "," + std::to_string(playerId) + ",0,0,0,0,0]";
}

// A server that lets the player in and answers the set-up's own requests
// at once, so a login through it runs through without a wait.
inline void AnswerWholeLogin(FakeGameServer& server) {
  server.On("login").Reply("Mod_Player_Base", "login", LoginReply());
  server.On("server_time").Reply("Mod_Player_Base", "server_time", "[1384852736]");
  server.On("get_player_info").Reply("Mod_Player_Base", "get_player_info", R"(["hero", 5])");
  server.On("get_game_assistant_info").Reply("Mod_Player_Base", "get_game_assistant_info", "[]");
  server.On("get_role_list").Reply("Mod_Role_Base", "get_role_list", "[]");
  server.On("research_list").Reply("Mod_Research_Base", "research_list", "[]");
}

// The program's own description under another version, as the game-data
// server serves it: compressed, and padded past the download's minimum size.
inline std::string ServedDescription(const std::string& version) {
  Json description = LoadProtocolSource();
  description.Set("ver", Json::FromString(version));
  description.Set("pad", Json::FromString(std::string(20000, 'x')));
  return ZlibCompress(description.ToText(), 0);
}

// The session is the one a whole login through server left: logged in
// there once, connected, its set-up run, and the login's last line its
// own.
inline void ExpectLoggedInThrough(const FakeGameServer& server) {
  EXPECT_EQ(server.RequestsOf("login").size(), 1u);
  EXPECT_EQ(server.RequestsOf("research_list").size(), 1u);  // the set-up ran
  const SessionContext& session = CurrentSession();
  EXPECT_EQ(session.connection.serverPort, server.port());
  EXPECT_EQ(session.player.playerId, kPlayerId);
  EXPECT_EQ(session.connection.connectionState, kOnLine);
  EXPECT_TRUE(GameClientConnected(session));
  const std::vector<std::string> lines = LogLineTexts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kLogDataRead) << LogText();
}

// Connects the current session to the server and logs in, as the login
// does; the server must answer the login.
inline void LogInThrough(const FakeGameServer& server) {
  SessionContext& session = CurrentSession();
  session.connection.serverIp = "127.0.0.1";
  session.connection.serverPort = server.port();
  session.connection.loginParams.playerName = "hero";
  ASSERT_EQ(ConnectGameServer(session), 1);
  ASSERT_EQ(LoginGame(session), 1);
  ASSERT_TRUE(WaitPumpingUntil([&] { return server.Connected(); }, 1000, 10));
}

// The connection fixture's server, clock and pump, with the program's own
// reply handlers and timer handlers instead of recording dispatchers, and a
// blank session.
class GameConnectionTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    ClearRegistries();
    InstallSession(SessionContext{});
    description = DescriptionWithTestActions();
    RegisterConnection();
    RegisterPlayerModule();
  }

  // A game page for the fake server.
  std::string Page(const std::string& extra = "") const { return GamePage(server->port(), extra); }

  void AnswerLogin(int status = 0, int32_t playerId = kPlayerId) {
    server->On("login").Reply("Mod_Player_Base", "login", LoginReply(status, playerId));
  }

  // A session that logged in through the fake server, as the login does.
  void LogIn() {
    AnswerLogin();
    LogInThrough(*server);
  }

  static std::vector<std::pair<std::string, std::string>> StampedLines() { return StampedLogLines(); }
  static std::vector<std::string> LogLines() { return LogLineTexts(); }

  // Seconds of the day of the stamp of the last line that is exactly text;
  // -1 when there is none.
  static int LastStampSeconds(const std::string& text) {
    int seconds = -1;
    for (const auto& [stamp, line] : StampedLines()) {
      if (line != text || stamp.size() != 8) continue;
      seconds =
          std::stoi(stamp.substr(0, 2)) * 3600 + std::stoi(stamp.substr(3, 2)) * 60 + std::stoi(stamp.substr(6, 2));
    }
    return seconds;
  }

  static bool Logged(const std::string& text) { return LogText().find(text) != std::string::npos; }

  TempRunDir dir;
  Json description;
};

}  // namespace yz::test
