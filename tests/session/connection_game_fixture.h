#pragma once
// A game server for whole logins in virtual time: the program's own
// description and reply handlers, the connection's timer handlers, a
// temporary run directory and helpers that build game pages and log in.

#include <string>
#include <utility>
#include <vector>

#include "connection_test_fixture.h"
#include "session/connection/game_connection.h"
#include "session/connection/registration.h"
#include "session/login/login_sequence.h"
#include "session/player/player_module.h"

namespace yz::test {

inline constexpr int32_t kPlayerId = 12345;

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

  // A game page for the fake server. A value runs to the next double quote,
  // so the page gives each parameter a quoted value of its own, as the
  // game's pages write their client's parameters one by one.
  std::string Page(const std::string& extra = "") const {
    const std::string pairs[] = {"server_id=12",     "ip=127.0.0.1",         "port=" + std::to_string(server->port()),
                                 "player_name=hero", "hash_code=h4sh",       "time=1386900000",
                                 "source=portal",    "regdate=20130101",     "non_kid=0",
                                 "id_card=110",      "open_time=1386000000", "is_newst=1",
                                 "stage=%E4%B8%80",  "client=web",           "cur_ver=2013111701"};
    std::string page = "<body><script>var p = \"\";";
    for (const std::string& pair : pairs) page += " p += \"&" + pair + "\";";
    return page + extra + "</script></body>";
  }

  void AnswerLogin(int status = 0, int32_t playerId = kPlayerId) {
    server->On("login").Reply("Mod_Player_Base", "login",
                              "[" + std::to_string(status) + "," + std::to_string(playerId) + ",0,0,0,0,0]");
  }

  // A session that logged in through the fake server, as the login does.
  void LogIn() {
    AnswerLogin();
    SessionContext& session = CurrentSession();
    session.connection.serverIp = "127.0.0.1";
    session.connection.serverPort = server->port();
    session.connection.loginParams.playerName = "hero";
    ASSERT_EQ(ConnectGameServer(session), 1);
    ASSERT_EQ(LoginGame(session), 1);
    ASSERT_TRUE(WaitPumpingUntil([&] { return server->Connected(); }, 1000, 10));
  }

  // The log's lines as (time stamp, text).
  static std::vector<std::pair<std::string, std::string>> StampedLines() {
    std::vector<std::pair<std::string, std::string>> lines;
    const std::string text = LogText();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      const std::size_t arrow = line.find("->");
      if (arrow == std::string::npos) {
        lines.emplace_back("", line);
      } else {
        lines.emplace_back(line.substr(0, arrow), line.substr(arrow + 2));
      }
      start = end + 2;
    }
    return lines;
  }

  // The log's lines without their time stamps.
  static std::vector<std::string> LogLines() {
    std::vector<std::string> texts;
    for (const auto& [stamp, text] : StampedLines()) texts.push_back(text);
    return texts;
  }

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
