// The game's frames read where they stand, with the settings' own shape: a
// game address prefix that is only the start of a host name ("http://s"),
// so that it also begins the game page's chat on another port of its host,
// a statistics frame on another host of the game's domain, and a portal of
// the game's domain. No frame takes the place of the page the player
// opened. Served pages on 127.0.0.1 under names of *.localhost, which the
// engine takes for this machine, with the real web engine, offscreen; the
// watch's bound passes on the program's clock.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "connection_game_fixture.h"
#include "platform/browser/browser_view.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/login/browser_window.h"
#include "session/login/login_page.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/log_lines.h"
#include "support/shifted_clock.h"
#include "support/test_state.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;

// What becomes of a page by the time its watch has ended: it keeps its
// place, and logs in once from where the set stands (port 1111: its own,
// or its own origin's client frame; 2222: the game page of another origin
// it framed, {game}), or not at all; it is named as a game page that gave
// no parameters, or not.
struct FramedPage {
  const char* name;
  std::string host;  // of the page opened, on the page's server
  std::string page;  // its text; {chat}, {stat} and {game} stand for addresses
  int port;          // of the one login, or 0
  bool named;
  const char* requestedFirst = "";           // a path of the other server asked for before the bound passes
  const char* cutAfter = "";                 // the page's answer stops after this text, and never ends
  const char* framesOnceItsWatchEnded = "";  // the test frames this once the bound has passed (a late click)
  bool logsInBeforeTheBound = false;
};

void PrintTo(const FramedPage& c, std::ostream* os) { *os << c.name; }

// A set of which only the address and port have come.
constexpr char kPartOfASet[] = R"(<script>var p = "&server_id=12"; p += "&ip=127.0.0.1"; p += "&port=4444";</script>)";

constexpr char kOnePixel[] = " width=\"1\" height=\"1\"";

std::string Framed(const std::string& address, const std::string& size = "") {
  return "<iframe src=\"" + address + "\"" + size + "></iframe>";
}

class BrowserWindowFramedGamePage : public ::testing::TestWithParam<FramedPage> {
 protected:
  TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    UseChineseBrowserLanguage();
    QTimer::singleShot(120000, &guard_, [] { BeginQuit(); });
    WriteFile(dir_.File("Setting/WebSet.ini"), "[浏览器]\r\n游戏域名标记=.game.localhost\r\n游戏网址前缀=http://s\r\n");
    window = new BrowserWindow();
    window->show();
    SetLoginRunner([this](SessionContext& parsed) { logins.push_back(parsed.connection.serverPort); });
  }
  void TearDown() override {
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  std::string At(const FakeHttpServer& server, const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + std::to_string(server.port()) + path;
  }
  // The case's text with its addresses in place.
  std::string Filled(std::string text) const {
    const std::pair<std::string, std::string> addresses[] = {
        {"{chat}", At(other, "s12.game.localhost", "/chat")},
        {"{stat}", At(http, "stat.game.localhost", "/count.html")},
        {"{game}", At(other, "s12.game.localhost", "/game")},
        {"{own}", At(http, "s12.game.localhost", "/chat")},
    };
    for (const auto& [mark, address] : addresses) {
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), address);
    }
    return text;
  }
  int Named(const std::string& address) const {
    const std::vector<std::string> lines = LogLineTexts();
    return static_cast<int>(std::count(lines.begin(), lines.end(), GamePageWithoutParametersLine(address)));
  }

  TempRunDir dir_;
  FakeHttpServer http;
  FakeHttpServer other;
  QPointer<BrowserWindow> window;
  std::vector<int> logins;
  QObject guard_;
};

// No frame takes the place of the page shown, while its read or its watch
// runs, after a set was found or after its watch ended. A game page that
// showed part of a set, or is still arriving, is named once its watch has
// ended. A page that has arrived without a sign of the game's client is not
// named. A game page of another origin that it frames, or its own origin's
// client, logs in where it stands, also when it comes only after the
// page's watch ended; the chat and statistics frames beside it give
// nothing.
TEST_P(BrowserWindowFramedGamePage, KeepsItsPlaceAndLogsInWhereTheSetStands) {
  const FramedPage& c = GetParam();
  ShiftedClock clock;
  FakeHttpServer::Response answer;
  answer.body = Filled(c.page);
  if (*c.cutAfter) answer.holdAfterBytes = static_cast<int>(answer.body.find(c.cutAfter) + std::strlen(c.cutAfter));
  http.SetResponse("/page", answer);
  http.SetResponse("/count.html", 200, "<html><body></body></html>");
  http.SetResponse("/game/client.html", 200, "<html>" + GamePage(1111) + "</html>");
  http.SetResponse("/game/part.html", 200, std::string("<html><body>") + kPartOfASet + "</body></html>");
  http.SetResponse("/chat", 200, "<html><body>chat</body></html>");
  other.SetResponse("/chat", 200, "<html><body>chat</body></html>");
  // The game page that a portal frames shows its chat, on another port of
  // its own host, in a frame.
  other.SetResponse("/game", 200,
                    "<html>" + GamePage(2222, "</script>" + Filled(Framed("{own}")) + "<script>") + "</html>");
  const std::string page = At(http, c.host, "/page");
  bool loaded = false;
  QObject::connect(window->browser1(), &BrowserControl::DownloadComplete, window, [&] { loaded = true; });
  window->browser1()->Navigate(page);
  if (!*c.cutAfter) {
    ASSERT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10)) << LogText();
  }
  if (*c.requestedFirst) {
    ASSERT_TRUE(WaitPumpingUntil([&] { return other.RequestCount(c.requestedFirst) > 0; }, kPageLoadMs, 10));
  }
  if (c.logsInBeforeTheBound) {
    EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, kPageLoadMs, 10)) << LogText();
  }
  WaitPumping(1500);  // the page's reads and rounds of its watch
  EXPECT_EQ(window->browser1()->CurrentUrl(), page) << "replaced while the page is watched";

  // The watch's bounds pass, on the program's clock: its frames' loads may
  // give it its time again.
  QTimer hurry;
  QObject::connect(&hurry, &QTimer::timeout, window, [&] { clock.shiftMs += 20'000; });
  hurry.start(100);
  WaitPumping(3000);
  if (c.named) {
    EXPECT_TRUE(WaitPumpingUntil([&] { return Named(page) > 0; }, kPageLoadMs, 10)) << LogText();
  }
  // The waits from here on are on the program's clock too.
  hurry.stop();
  if (*c.framesOnceItsWatchEnded) {
    window->browser1()->page()->runJavaScript(
        QString::fromStdString(Filled(std::string("var f = document.createElement('iframe'); f.src = '") +
                                      c.framesOnceItsWatchEnded + "'; document.body.appendChild(f);")));
  }
  if (c.port != 0) {
    EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, kPageLoadMs, 10)) << LogText();
  }
  WaitPumping(1500);
  EXPECT_EQ(logins, c.port != 0 ? std::vector<int>{c.port} : std::vector<int>{});
  EXPECT_EQ(window->browser1()->CurrentUrl(), page);
  EXPECT_EQ(Named(page), c.named ? 1 : 0) << LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BrowserWindowFramedGamePage,
    ::testing::Values(
        // A game page logs in once.
        FramedPage{"AChatOfAnotherPortBeforeTheParameters", "s12.game.localhost",
                   "<html>" + Framed("{chat}") + GamePage(1111) + "</html>", 1111, false, "/chat", "", "", true},
        FramedPage{"AStatisticsFrameAfterTheParameters", "s12.game.localhost",
                   "<html>" + GamePage(1111) + Framed("{stat}", kOnePixel) + "</html>", 1111, false, "", "", "", true},
        FramedPage{"LateParametersBesideAChat", "s12.game.localhost",
                   "<html><body>loading" + Framed("{chat}") +
                       "<script>setTimeout(function () { document.body.insertAdjacentHTML('beforeend', '" +
                       ScriptStringOf(GamePage(1111)) + "'); }, 1000);</script></body></html>",
                   1111, false, "/chat", "", "", true},
        FramedPage{"ItsOwnClientFrameBesideAStatisticsFrame", "s12.game.localhost",
                   "<html><body>" + Framed("{stat}", kOnePixel) + Framed("/game/client.html") + Framed("{chat}") +
                       "</body></html>",
                   1111, false, "/chat", "", "", true},
        // So does its own origin's client framed only after its watch ended.
        FramedPage{"ItsOwnClientFramedOnceItsWatchEnded", "s12.game.localhost", "<html><body>loading</body></html>",
                   1111, false, "", "", "/game/client.html"},
        // One that showed part of a set is named.
        FramedPage{"PartOfASetBesideAChat", "s12.game.localhost",
                   std::string("<html><body>") + kPartOfASet + Framed("{chat}") + "</body></html>", 0, true, "/chat"},
        FramedPage{"PartOfASetInItsOwnFrameBesideAChat", "s12.game.localhost",
                   "<html><body>" + Framed("/game/part.html") + Framed("{chat}") + "</body></html>", 0, true, "/chat"},
        // And logs in from a game page it frames after that.
        FramedPage{"PartOfASetFramingAGamePageOnceItsWatchEnded", "s12.game.localhost",
                   std::string("<html><body>") + kPartOfASet + "</body></html>", 2222, true, "", "", "{game}"},
        // So does one still arriving, cut inside its parameters: the text
        // still coming is not read, and may hold the sign.
        FramedPage{"CutInItsParametersBesideAChat", "s12.game.localhost",
                   "<html><body>" + Framed("{chat}") + GamePage(1111) + "</html>", 0, true, "/chat", "player_name=he"},
        // A page on the prefix's letters that showed no sign of the client.
        FramedPage{"APlatformPage", "sso.game.localhost", "<html><body>platform</body></html>", 0, false},
        // A portal logs in from the game page it frames, which stays in it.
        FramedPage{"APortalFramingTheGame", "sso.game.localhost",
                   "<html><body>portal<script>setTimeout(function () { var f = document.createElement('iframe');"
                   " f.src = '{game}'; document.body.appendChild(f); }, 300);</script></body></html>",
                   2222, false, "/game"},
        FramedPage{"APortalFramingTheGameOnceItsWatchEnded", "sso.game.localhost", "<html><body>portal</body></html>",
                   2222, false, "", "", "{game}"},
        FramedPage{"APortalWithAStatisticsFrameBeforeTheGame", "www.game.localhost",
                   "<html><body>portal" + Framed("{stat}", kOnePixel) + Framed("{game}") + "</body></html>", 2222,
                   false, "/game"}),
    [](const ::testing::TestParamInfo<FramedPage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace yz::test
