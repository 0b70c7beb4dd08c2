// The game's frames read where they stand, with the settings' own shape: a
// game address prefix that is only the start of a host name ("http://s"),
// so that it also begins the game page's chat on another port of its host,
// a statistics frame on another host of the game's domain, and a portal of
// the game's domain, with a platform off that domain and adverts of
// another server among them. Only the game's own pages give a set. No frame
// takes the place of the page the player opened: a portal that the
// platform's home page opens in a new window logs in from the game page it
// frames and stays shown. A window that a game page, or a frame of its own
// origin, writes its client into logs in from that window; one an advert
// writes, or one of an address of its own, does not. A page of the game's
// host off the prefix that has its set while it is behind a window logs in
// once it is in front again. Served pages on 127.0.0.1 under names of
// *.localhost, which the engine takes for this machine, with the real web
// engine, offscreen; the watch's bound passes on the program's clock.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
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
#include "platform/dialogs.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/login/browser_window.h"
#include "session/login/login_page.h"
#include "support/arriving_page.h"
#include "support/browser_pages.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/game_browser_window.h"
#include "support/log_lines.h"
#include "support/page_click.h"
#include "support/shifted_clock.h"
#include "support/test_state.h"
#include "support/user_input.h"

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
  const char* namedFrame = "";  // the game page of another origin it framed, named by its address
};

void PrintTo(const FramedPage& c, std::ostream* os) { *os << c.name; }

// A set of which only the address and port have come.
constexpr char kPartOfASet[] = R"(<script>var p = "&server_id=12"; p += "&ip=127.0.0.1"; p += "&port=4444";</script>)";

constexpr char kOnePixel[] = " width=\"1\" height=\"1\"";

std::string Framed(const std::string& address, const std::string& size = "") {
  return "<iframe src=\"" + address + "\"" + size + "></iframe>";
}

// A page that a button covers, whose click runs onclick (in double quotes).
std::string Covered(const std::string& title, const std::string& onclick, const std::string& rest = "") {
  return "<html><head><title>" + title + "</title></head><body style='margin:0'>" + rest +
         "<button style='position:fixed;left:0;top:0;width:100%;height:100%;display:block' onclick=\"" + onclick +
         "\">x</button></body></html>";
}

class BrowserWindowFramed : public GameBrowserWindowTest {
 protected:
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
        {"{part}", At(other, "s12.game.localhost", "/part")},
        {"{late}", At(other, "s12.game.localhost", "/late")},
        {"{advert}", At(other, "ad.localhost", "/advert")},
        {"{advertWithASet}", At(other, "ad.localhost", "/set")},
        {"{writer}", At(other, "s12.game.localhost", "/writer")},
        {"{advertWriter}", At(other, "ad.localhost", "/writer")},
        {"{advertChain}", At(other, "ad.localhost", "/chain")},
        {"{arriving}", At(other, "s12.game.localhost", "/arriving")},
        {"{arrivingAdvert}", At(other, "ad.localhost", "/arriving-advert")},
    };
    for (const auto& [mark, address] : addresses) {
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), address);
    }
    return text;
  }
  BrowserControl& First() const { return *window->browser1(); }
  BrowserControl& Second() const { return *window->browser2(); }
  int Named(const std::string& address) const {
    const std::vector<std::string> lines = LogLineTexts();
    return static_cast<int>(std::count(lines.begin(), lines.end(), GamePageWithoutParametersLine(address)));
  }
  // Lines that name any page as giving no parameters.
  static int NamedAtAll() {
    const std::string empty = GamePageWithoutParametersLine("");
    const std::string opening = empty.substr(0, empty.find("（"));
    const std::vector<std::string> lines = LogLineTexts();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(opening); }));
  }

  FakeHttpServer http;
  FakeHttpServer other;
};

class BrowserWindowFramedGamePage : public BrowserWindowFramed, public ::testing::WithParamInterface<FramedPage> {};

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
  other.SetResponse("/part", 200, std::string("<html><body>") + kPartOfASet + "</body></html>");
  // A game page whose own client frame writes its set a second after its
  // load: only the client frame changes then.
  other.SetResponse("/late", 200, "<html><body>game" + Framed("/late/client.html") + "</body></html>");
  other.SetResponse("/late/client.html", 200,
                    "<html><body>client<script>addEventListener('load', function () { setTimeout(function () {"
                    " document.body.insertAdjacentHTML('beforeend', '" +
                        ScriptStringOf(GamePage(2222)) + "'); }, 1000); });</script></body></html>");
  // Adverts of another server: one with a whole set, one whose own frame
  // holds one.
  other.SetResponse("/set", 200, "<html>" + GamePage(3333) + "</html>");
  other.SetResponse("/advert", 200, "<html><body>advert" + Framed("/advert/inner.html") + "</body></html>");
  other.SetResponse("/advert/inner.html", 200, "<html>" + GamePage(4444) + "</html>");
  // A game page, and an advert, whose answers stop halfway and never end.
  FakeHttpServer::Response cut;
  cut.body = "<html><body>server list<p>more to come</p></body></html>";
  cut.holdAfterBytes = static_cast<int>(cut.body.find("<p>"));
  other.SetResponse("/arriving", cut);
  other.SetResponse("/arriving-advert", cut);
  // The game page that a portal frames shows its chat, on another port of
  // its own host, in a frame.
  other.SetResponse("/game", 200,
                    "<html>" + GamePage(2222, "</script>" + Filled(Framed("{own}")) + "<script>") + "</html>");
  const std::string page = At(http, c.host, "/page");
  bool loaded = false;
  QObject::connect(window->browser1(), &BrowserControl::DownloadComplete, window, [&] { loaded = true; });
  window->browser1()->Navigate(page);
  // A page whose own answer, or a frame's, never ends never ends its load.
  const bool ends = !*c.cutAfter && c.page.find("{arriving}") == std::string::npos &&
                    c.page.find("{arrivingAdvert}") == std::string::npos;
  if (ends) {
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
  if (*c.namedFrame) {
    EXPECT_TRUE(WaitPumpingUntil([&] { return Named(Filled(c.namedFrame)) > 0; }, kPageLoadMs, 10)) << LogText();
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
  if (*c.namedFrame) {
    EXPECT_EQ(Named(Filled(c.namedFrame)), 1) << LogText();
  }
  EXPECT_EQ(NamedAtAll(), (c.named ? 1 : 0) + (*c.namedFrame ? 1 : 0)) << LogText();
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
        // An advert of another server that never wholly arrives is no game
        // page: neither it nor the page that has arrived beside it is named.
        FramedPage{"AnAdvertOfAnotherServerThatNeverArrives", "s12.game.localhost",
                   "<html><body>server list" + Framed("{arrivingAdvert}") + "</body></html>", 0, false,
                   "/arriving-advert"},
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
                   false, "/game"},
        // A game page it frames that shows part of a set is named, by its
        // own address.
        FramedPage{"APortalFramingAGamePageWithPartOfASet", "www.game.localhost",
                   "<html><body>portal" + Framed("{part}") + "</body></html>", 0, false, "/part", "", "", false,
                   "{part}"},
        // Once, when it frames the same game page twice.
        FramedPage{"APortalFramingAGamePageWithPartOfASetTwice", "www.game.localhost",
                   "<html><body>portal" + Framed("{part}") + Framed("{part}") + "</body></html>", 0, false, "/part", "",
                   "", false, "{part}"},
        // And so is one that never wholly arrives, though it shows no sign.
        FramedPage{"APortalFramingAGamePageThatNeverArrives", "www.game.localhost",
                   "<html><body>portal" + Framed("{arriving}") + "</body></html>", 0, false, "/arriving", "", "", false,
                   "{arriving}"},
        // A portal's own frame off the prefix is no game page, whatever it
        // holds.
        FramedPage{"APortalsOwnFrameOffThePrefixWithAWholeSet", "www.game.localhost",
                   "<html><body>portal" + Framed("/game/client.html") + "</body></html>", 0, false},
        // A portal logs in from a game page it frames whose own client frame
        // writes its set a second after its load, when only that frame
        // changes.
        FramedPage{"APortalFramingAGamePageWhoseClientFrameWritesItsSetLate", "www.game.localhost",
                   "<html><body>portal" + Framed("{late}") + "</body></html>", 2222, false, "/late/client.html", "", "",
                   true},
        // So does a platform page off the game's domain.
        FramedPage{"APlatformOffTheGamesDomainFramingTheGame", "www.platform.localhost",
                   "<html><body>platform" + Framed("{game}") + "</body></html>", 2222, false, "/game", "", "", true},
        // An advert of another server gives nothing: not the set in its
        // own frame beside a portal, nor the one in its body inside a game
        // page, which logs in from its own client once it has framed it.
        FramedPage{"APortalWithAnAdvertWhoseFrameHoldsASet", "www.game.localhost",
                   "<html><body>portal" + Framed("{advert}") + "</body></html>", 2222, false, "/advert/inner.html", "",
                   "{game}"},
        FramedPage{"AnAdvertWithASetInAGamePage", "s12.game.localhost",
                   "<html><body>game" + Framed("{advertWithASet}") + "</body></html>", 1111, false, "/set", "",
                   "/game/client.html"}),
    [](const ::testing::TestParamInfo<FramedPage>& info) { return std::string(info.param.name); });

// A chat frame on another port of the game's host reloads itself every
// 100 ms, on a game page and on the game page a platform page frames, which
// give no parameters. Each of its documents tells of itself as it arrives
// and goes before it has wholly arrived: the window watches the few that
// live at a time, and once the bounds of the page and of every document
// have passed (on the program's clock) the chat is named at most once.
TEST_F(BrowserWindowFramed, AFrameReloadingItselfEveryTenthOfASecondIsWatchedAndNamedWithinABound) {
  ShiftedClock clock;
  const std::string reloading =
      "<html><body>chat<script>setTimeout(function () { location.reload(); }, 100);"
      "</script></body></html>";
  http.SetResponse("/page", 200,
                   "<html><body>server list" + Framed(At(other, "s12.game.localhost", "/reload")) + "</body></html>");
  other.SetResponse("/game", 200,
                    "<html><body>server list" + Framed(At(http, "s12.game.localhost", "/reload")) + "</body></html>");
  http.SetResponse("/portal", 200,
                   "<html><body>portal" + Framed(At(other, "s12.game.localhost", "/game")) + "</body></html>");
  struct Opened {
    std::string page;
    FakeHttpServer* chatServer;
  };
  const Opened cases[] = {{At(http, "s12.game.localhost", "/page"), &other},
                          {At(http, "www.game.localhost", "/portal"), &http}};
  for (const Opened& c : cases) {
    SCOPED_TRACE(c.page);
    ClearLog();
    FakeHttpServer& chatServer = *c.chatServer;
    chatServer.SetResponse("/reload", 200, reloading);
    const std::string chat = At(chatServer, "s12.game.localhost", "/reload");
    const auto reloads = [&chatServer] { return chatServer.RequestCount("/reload"); };
    const int before = reloads();
    First().Navigate(c.page);
    ASSERT_TRUE(WaitPumpingUntil([&] { return reloads() >= before + 30; }, kPageLoadMs, 10));
    // The page's bounds pass while the chat goes on reloading.
    QTimer hurry;
    QObject::connect(&hurry, &QTimer::timeout, window, [&] { clock.shiftMs += 20'000; });
    hurry.start(100);
    const int hurried = reloads();
    WaitPumpingUntil([&] { return reloads() >= hurried + 30; }, kPageLoadMs, 10);
    hurry.stop();
    // The chat stays once it has reloaded again, and the bounds of every
    // document of it pass.
    chatServer.SetResponse("/reload", 200, "<html><body>chat</body></html>");
    const int last = reloads();
    ASSERT_TRUE(WaitPumpingUntil([&] { return reloads() > last; }, kPageLoadMs, 10));
    WaitPumping(1000);
    clock.shiftMs += CurrentTiming().pageArrivalMs;
    WaitPumping(2000);  // rounds of the watch
    EXPECT_LE(Named(chat), 1) << LogText();
    EXPECT_LE(window->FramesWatched(First()), 4u);
    EXPECT_LE(First().FramesTold().size(), 4u);
    EXPECT_EQ(Named(c.page), 0) << LogText();
    EXPECT_TRUE(logins.empty());
  }
}

// A portal frames 40 game pages of another origin, each showing part of a
// set at an address of its own, then 10 more in their place: the window
// watches, and names once their bounds have passed, a bounded number of
// them.
TEST_F(BrowserWindowFramed, ManyGamePagesOfAnotherOriginAreWatchedAndNamedWithinABound) {
  ShiftedClock clock;
  const auto frames = [this](int from, int to) {
    std::string html;
    for (int i = from; i < to; ++i) {
      const std::string path = "/part" + std::to_string(i);
      other.SetResponse(path, 200, std::string("<html><body>") + kPartOfASet + "</body></html>");
      html += Framed(At(other, "s12.game.localhost", path), kOnePixel);
    }
    return html;
  };
  http.SetResponse("/portal", 200, "<html><body>portal" + frames(0, 40) + "</body></html>");
  First().Navigate(At(http, "www.game.localhost", "/portal"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return First().FramesTold().size() == 40; }, kPageLoadMs, 10));
  WaitPumping(1000);  // rounds of the watch
  clock.shiftMs += CurrentTiming().pageArrivalMs;
  EXPECT_TRUE(WaitPumpingUntil([] { return NamedAtAll() > 0; }, 5000, 10)) << LogText();
  WaitPumping(1500);
  EXPECT_LE(window->FramesWatched(First()), 32u);

  First().page()->runJavaScript(
      QString::fromStdString("document.body.innerHTML = '" + ScriptStringOf(frames(40, 50)) + "';"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return First().FramesTold().size() == 10; }, kPageLoadMs, 10));
  WaitPumping(1000);
  clock.shiftMs += CurrentTiming().pageArrivalMs;
  WaitPumping(2000);
  EXPECT_LE(NamedAtAll(), 32) << LogText();
  EXPECT_TRUE(logins.empty());
}

// Game pages of another origin that a portal frames are watched each with
// its own bound: half a minute once it has wholly arrived, five minutes
// while it still arrives, and half a minute again from its arrival.
TEST_F(BrowserWindowFramed, AGamePageOfAnotherOriginIsWatchedLongerWhileItArrives) {
  ShiftedClock clock;
  ArrivingPage arriving;
  arriving.Send(std::string("<html><body>") + kPartOfASet + "<p>more to come");
  std::string slow = arriving.url("/slow");
  slow.replace(slow.find("127.0.0.1"), std::strlen("127.0.0.1"), "s12.game.localhost");
  // A page with no script of its own may tell of itself only once it has
  // been parsed.
  http.SetResponse("/portal", 200, "<html><body>portal" + Framed(Filled("{part}")) + Framed(slow) + "</body></html>");
  other.SetResponse("/part", 200, "<html><body><p>&amp;ip=127.0.0.1&amp;port=4444</p></body></html>");
  const auto told = [this](const std::string& address, bool arrived) {
    const std::vector<BrowserControl::FrameReport>& frames = First().FramesTold();
    return std::any_of(frames.begin(), frames.end(), [&](const BrowserControl::FrameReport& frame) {
      return frame.beganAt == address && frame.arrived == arrived;
    });
  };
  First().Navigate(At(http, "www.game.localhost", "/portal"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return told(Filled("{part}"), true) && told(slow, false); }, kPageLoadMs, 10));
  WaitPumping(1000);  // rounds of the watch
  clock.shiftMs += CurrentTiming().pageReadMs + 5000;
  WaitPumping(1500);
  EXPECT_EQ(Named(Filled("{part}")), 1) << LogText();
  EXPECT_EQ(Named(slow), 0) << LogText();

  arriving.Send("</p></body></html>");
  arriving.End();
  ASSERT_TRUE(WaitPumpingUntil([&] { return told(slow, true); }, kPageLoadMs, 10));
  WaitPumping(1000);
  EXPECT_EQ(Named(slow), 0) << LogText();
  clock.shiftMs += CurrentTiming().pageReadMs + 5000;
  EXPECT_TRUE(WaitPumpingUntil([&] { return Named(slow) > 0; }, 5000, 10)) << LogText();
  WaitPumping(500);
  EXPECT_EQ(NamedAtAll(), 2) << LogText();
}

// A game page of another origin with a whole set, framed by a portal while
// a question of ours is up over the window: the read left for the question
// reads the frame where it stands. Removed before the question returns, it
// is gone and logs in nothing; while the portal's scripts keep it busy (it
// never answers its read), the frame still logs in.
enum class WhileTheQuestionIsUp { FrameRemoved, PortalBusy };

struct FrameUnderAQuestion {
  const char* name;
  WhileTheQuestionIsUp then;
  std::vector<int> logins;
};

void PrintTo(const FrameUnderAQuestion& c, std::ostream* os) { *os << c.name; }

class BrowserWindowFrameToldUnderAQuestion : public BrowserWindowFramed,
                                             public ::testing::WithParamInterface<FrameUnderAQuestion> {};

TEST_P(BrowserWindowFrameToldUnderAQuestion, IsReadWhereItStandsOnceTheQuestionReturns) {
  struct Restored {
    Timing saved = CurrentTiming();
    ~Restored() { CurrentTiming() = saved; }
  } timing;
  CurrentTiming().pageReadMs = 2000;  // each read of the busy portal gives it up by then
  const std::string game = At(other, "s12.game.localhost", "/client");
  other.SetResponse("/client", 200, "<html>" + GamePage(2222) + "</html>");
  http.SetResponse("/portal", 200, "<html><body>portal</body></html>");
  ASSERT_TRUE(Load(First(), At(http, "www.game.localhost", "/portal")));
  WaitPumping(500);  // the reads of its readiness and its load's end
  const auto told = [this, &game] {
    const std::vector<BrowserControl::FrameReport>& frames = First().FramesTold();
    return std::any_of(frames.begin(), frames.end(), [&](const BrowserControl::FrameReport& frame) {
      return frame.beganAt == game && frame.html.body.find("&port=2222") != std::string::npos;
    });
  };
  bool framed = false;
  bool returned = false;
  QTimer::singleShot(0, window, [&] {
    {
      const QuestionOver question(window);
      First().page()->runJavaScript(QString::fromStdString("var f = document.createElement('iframe'); f.src = '" +
                                                           game + "'; document.body.appendChild(f);"));
      framed = WaitPumpingUntil(told, kPageLoadMs, 10);
      if (GetParam().then == WhileTheQuestionIsUp::FrameRemoved) {
        First().page()->runJavaScript(QStringLiteral("document.querySelector('iframe').remove();"));
        WaitPumpingUntil([&] { return !told(); }, 5000, 10);
      } else {
        First().page()->runJavaScript(QStringLiteral("var t = Date.now(); while (Date.now() - t < 30000) {}"));
      }
      WaitPumping(500);
    }
    returned = true;
  });
  ASSERT_TRUE(WaitPumpingUntil([&] { return returned; }, 2 * kPageLoadMs, 10));
  EXPECT_TRUE(framed);
  if (!GetParam().logins.empty()) {
    EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, kPageLoadMs, 10)) << LogText();
  }
  WaitPumping(1500);  // the read left for the question, and rounds of the watch
  EXPECT_EQ(logins, GetParam().logins) << LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BrowserWindowFrameToldUnderAQuestion,
    ::testing::Values(FrameUnderAQuestion{"RemovedLogsInNothing", WhileTheQuestionIsUp::FrameRemoved, {}},
                      FrameUnderAQuestion{"OfABusyPortalLogsIn", WhileTheQuestionIsUp::PortalBusy, {2222}}),
    [](const ::testing::TestParamInfo<FrameUnderAQuestion>& info) { return std::string(info.param.name); });

// A game page of another origin whose first script moves its address off
// the game address prefix (history.replaceState), and that writes its set a
// second later, is judged by where it began: the portal framing it logs in.
TEST_F(BrowserWindowFramed, AGamePageOfAnotherOriginThatMovesItsAddressIsJudgedByWhereItBegan) {
  // Here game pages begin at one path of one server.
  delete window.data();
  WriteFile(dir_.File("Setting/WebSet.ini"), "[浏览器]\r\n游戏域名标记=.game.localhost\r\n游戏网址前缀=" +
                                                 At(other, "s12.game.localhost", "/game") + "\r\n");
  window = new BrowserWindow();
  window->show();
  other.SetResponse("/game/moving", 200,
                    "<html><head><script>history.replaceState(null, '', '/elsewhere');</script></head>"
                    "<body>loading<script>setTimeout(function () { document.body.insertAdjacentHTML('beforeend', '" +
                        ScriptStringOf(GamePage(2222)) + "'); }, 1000);</script></body></html>");
  http.SetResponse("/portal", 200,
                   "<html><body>portal" + Framed(At(other, "s12.game.localhost", "/game/moving")) + "</body></html>");
  First().Navigate(At(http, "www.game.localhost", "/portal"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, kPageLoadMs, 10)) << LogText();
  WaitPumping(1000);  // room for a second login
  EXPECT_EQ(logins, std::vector<int>{2222});
}

// The platform's home page opens the portal in a new window at the
// player's click: the portal's own advert frame comes first, then the game
// page of another origin. The portal stays shown, in the second browser,
// and logs in once as the game page's player.
TEST_F(BrowserWindowFramed, APortalOpenedInANewWindowLogsInFromItsGameFrameAndStaysShown) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const std::string portal = At(http, "www.game.localhost", "/portal");
  http.SetResponse("/home", 200,
                   Covered("home", "if (!window.opened) { window.opened = 1; window.open('" + portal +
                                       "'); document.title = 'opened'; }"));
  http.SetResponse("/portal", 200,
                   "<html><head><title>portal</title></head><body>portal<iframe src=\"/ad.html\"></iframe>"
                   "<iframe src=\"" +
                       At(http, "s1.game.localhost", "/game") + "\"></iframe></body></html>");
  http.SetResponse("/ad.html", 200, "<html><body>advert</body></html>");
  http.SetResponse("/game", 200, "<html>" + GamePage(2222) + "</html>");
  ASSERT_TRUE(Load(First(), At(http, "www.game.localhost", "/home")));
  ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
  EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, kPageLoadMs, 10)) << LogText();
  WaitPumping(1500);  // room for a second login, or a frame in the portal's place
  EXPECT_EQ(logins, std::vector<int>{2222});
  EXPECT_EQ(players, std::vector<std::string>{"hero"});
  EXPECT_EQ(window->CurrentBrowser(), window->browser2());
  EXPECT_EQ(Second().CurrentUrl(), portal);
  EXPECT_EQ(http.RequestCount("/ad.html"), 1);
}

// HTML as the text of a single-quoted script string that may itself stand
// in a double-quoted attribute, at any depth.
std::string Quoted(const std::string& html) {
  std::string text;
  for (const char c : html) {
    if (c == '\\' || c == '\'') text += '\\';
    text += c == '"' ? std::string("\\x22") : std::string(1, c);
  }
  return ScriptStringOf(text);
}

// A page whose click writes html into a new window (no address of its own).
std::string WritesOnClick(const std::string& title, const std::string& html) {
  return Covered(title, "if (!window.opened) { window.opened = 1; var w = window.open(''); w.document.write('" +
                            Quoted(html) + "'); w.document.close(); }");
}

std::string Client(int port) { return "<title>client</title>" + GamePage(port); }

std::string FullFrame(const std::string& attributes) {
  return "<iframe " + attributes + " style=\"position:fixed;left:0;top:0;width:100%;height:100%;border:0\"></iframe>";
}

// A window the player's click opens from a page or one of its frames: the
// window is the game page's when what opened it is, and logs in once (on
// port), or gives nothing.
struct OpenedWindow {
  const char* name;
  std::string host;  // of the page opened
  std::string page;  // {writer}: a game page of another origin whose click writes the client (2222)
  int port;
  const char* title;         // of the window once it shows
  bool secondClick = false;  // the window opened is clicked in turn
};

void PrintTo(const OpenedWindow& c, std::ostream* os) { *os << c.name; }

class BrowserWindowOpenedWindow : public BrowserWindowFramed, public ::testing::WithParamInterface<OpenedWindow> {};

TEST_P(BrowserWindowOpenedWindow, IsTheGamePagesWhenWhatOpenedItIs) {
  const OpenedWindow& c = GetParam();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  other.SetResponse("/writer", 200, WritesOnClick("writer", Client(2222)));
  other.SetResponse("/chain", 200, WritesOnClick("advert", WritesOnClick("written", Client(3333))));
  http.SetResponse("/page", 200, Filled(c.page));
  // Its own page comes only once the empty document it begins with has
  // told who opened it.
  other.SetResponse("/set", Delayed({200, "<html><head><title>set</title></head>" + GamePage(3333) + "</html>"}, 1000));
  ASSERT_TRUE(Load(First(), At(http, c.host, "/page")));
  BrowserControl* opened = &Second();
  for (const bool again : {false, true}) {
    if (again && !c.secondClick) break;
    BrowserControl& clicked = again ? Second() : First();
    opened = again ? &First() : &Second();
    for (int i = 0; i < 600 && window->CurrentBrowser() != opened; ++i) {
      ClickOn(clicked.focusProxy() ? clicked.focusProxy() : &clicked);
      WaitPumpingUntil([&] { return window->CurrentBrowser() == opened; }, 100, 10);
    }
    ASSERT_EQ(window->CurrentBrowser(), opened);
  }
  if (c.port != 0) {
    EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, kPageLoadMs, 10)) << LogText();
  }
  EXPECT_TRUE(WaitPumpingUntil([&] { return opened->title() == QString::fromLatin1(c.title); }, kPageLoadMs, 10))
      << opened->title().toStdString();
  // The window is read again once it has told who opened it.
  WaitPumpingUntil([&] { return !opened->WindowOpenedBy().empty(); }, 10'000, 10);
  WaitPumping(2000);  // its reads and rounds of its watch, which must not log in (again)
  EXPECT_EQ(logins, c.port != 0 ? std::vector<int>{c.port} : std::vector<int>{});
  EXPECT_EQ(window->CurrentBrowser(), opened);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BrowserWindowOpenedWindow,
    ::testing::Values(
        // Written by a game page, at the top or framed by the platform, or
        // by a frame of its own origin with no address of its own.
        OpenedWindow{"WrittenByAGamePage", "s1.game.localhost", WritesOnClick("game", Client(2222)), 2222, "client"},
        OpenedWindow{"WrittenByAGamePageThePlatformFrames", "www.game.localhost",
                     "<html><body>platform" + FullFrame("src=\"{writer}\"") + "</body></html>", 2222, "client"},
        OpenedWindow{"WrittenByAFrameOfTheGamePagesOrigin", "s1.game.localhost",
                     "<html><body>game" + FullFrame("id=\"f\"") +
                         "<script>document.getElementById('f').contentDocument.body.innerHTML = '" +
                         Quoted(WritesOnClick("frame", Client(2222))) + "';</script></body></html>",
                     2222, "client"},
        // Written by a window that a game page wrote.
        OpenedWindow{"WrittenByAWindowTheGamePageWrote", "s1.game.localhost",
                     WritesOnClick("game", WritesOnClick("written", Client(2222))), 2222, "client", true},
        // Written by an advert of another server that a game page frames,
        // or by a window that advert wrote, which goes in place of the game
        // page behind it.
        OpenedWindow{"WrittenByAnAdvertInAGamePage", "s1.game.localhost",
                     "<html><body>game" + FullFrame("src=\"{advertWriter}\"") + "</body></html>", 0, "client"},
        OpenedWindow{"WrittenByAWindowAnAdvertInAGamePageWrote", "s1.game.localhost",
                     "<html><body>game" + FullFrame("src=\"{advertChain}\"") + "</body></html>", 0, "client", true},
        // With an address of its own off the game's domain, opened by a
        // game page.
        OpenedWindow{"OfItsOwnAddressOpenedByAGamePage", "s1.game.localhost",
                     Covered("game", "if (!window.opened) { window.opened = 1; window.open('{advertWithASet}'); }"), 0,
                     "set"}),
    [](const ::testing::TestParamInfo<OpenedWindow>& info) { return std::string(info.param.name); });

// A game page whose button writes only part of a set into a new window:
// the window is watched as the game page's own and, once its bound has
// passed, named by the game page's address.
TEST_F(BrowserWindowFramed, AWindowAGamePageWritesPartOfASetIntoIsNamedByThePage) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ShiftedClock clock;
  http.SetResponse("/game", 200,
                   Covered("game",
                           "if (!window.opened) { window.opened = 1; var w = window.open('');"
                           " w.document.write(half); w.document.close(); document.title = 'opened'; }",
                           "<script>var half = '<title>part</title>" +
                               ScriptStringOf(std::string("<body>") + kPartOfASet + "</body>") + "';</script>"));
  const std::string game = At(http, "s1.game.localhost", "/game");
  ASSERT_TRUE(Load(First(), game));
  ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return Second().title() == QStringLiteral("part"); }, kPageLoadMs, 10));
  WaitPumping(1500);  // reads of the window, which show the sign
  QTimer hurry;
  QObject::connect(&hurry, &QTimer::timeout, window, [&] { clock.shiftMs += 20'000; });
  hurry.start(100);
  EXPECT_TRUE(WaitRealUntil([] { return NamedAtAll() > 0; }, 5000)) << LogText();
  hurry.stop();
  WaitPumping(1000);
  EXPECT_EQ(Named(game), 1) << LogText();
  EXPECT_EQ(NamedAtAll(), 1) << LogText();
  EXPECT_TRUE(logins.empty());
}

// A portal whose button, at the player's clicks, goes to a server that never
// answers, then opens a window: once the window shows, the portal is emptied,
// but lives on behind the scenes for the navigation the player asked for.
// What its game frame of another origin tells from then on is no report of
// the page the browser shows: it is not taken.
TEST_F(BrowserWindowFramed, ReportsOfAPageLeftBehindAreNotTaken) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  FakeHttpServer::Response stall;
  stall.stall = true;
  http.SetResponse("/never", stall);
  http.SetResponse("/win", 200, "<html><head><title>window</title></head><body>window</body></html>");
  other.SetResponse("/client", 200,
                    "<html><body>loading<script>window.onmessage = function () {"
                    " document.body.insertAdjacentHTML('beforeend', '" +
                        ScriptStringOf(GamePage(2222)) + "'); };</script></body></html>");
  http.SetResponse(
      "/portal", 200,
      Covered("portal",
              "if (!window.going) { window.going = 1; location.href = '/never'; document.title = 'going'; }"
              " else if (!window.opened) { window.opened = 1; window.open('/win'); document.title = 'opened'; }",
              Framed(At(other, "s12.game.localhost", "/client"))));
  ASSERT_TRUE(Load(First(), At(http, "www.game.localhost", "/portal")));
  WaitPumping(500);  // the portal's reads
  const QPointer<QWebEnginePage> portal = First().page();
  ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("going")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/never") > 0; }, kPageLoadMs, 10));
  ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return First().page() != portal.data(); }, kPageLoadMs, 10));
  ASSERT_TRUE(portal) << "the portal left behind was not kept";
  portal->runJavaScript(QStringLiteral("document.querySelector('iframe').contentWindow.postMessage('go', '*');"));
  WaitPumping(2000);  // the frame tells of its set
  EXPECT_TRUE(First().FramesTold().empty());
  EXPECT_TRUE(logins.empty());
}

// A page of the game's host off the prefix, which is read at its load and
// not watched, writes its set as the player's click opens a window of it;
// its load ends while it is behind that window, where no login starts. Once
// the window closes, the page is in front again and logs in.
TEST_F(BrowserWindowFramed, APageOffThePrefixThatHasItsSetBehindAWindowLogsInOnceInFront) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  FakeHttpServer::Response slow;
  slow.body = "x";
  slow.delayMs = 6000;
  http.SetResponse("/slow.png", slow);
  const std::string written =
      "<title>written</title><body style=\"margin:0\"><button style=\"position:fixed;left:0;top:0;"
      "width:100%;height:100%;display:block\" onclick=\"if (window.armed) window.close()\">x</button>"
      "</body>";
  http.SetResponse(
      "/play", 200,
      Covered("play",
              "if (!window.opened) { window.opened = 1; var w = window.open(''); w.document.write(written);"
              " w.document.close(); document.body.insertAdjacentHTML('beforeend', set); document.title = 'opened'; }",
              "<img src=\"/slow.png\"><script>var written = '" + ScriptStringOf(written) + "'; var set = '" +
                  ScriptStringOf(GamePage(2222)) + "';</script>"));
  bool loaded = false;
  QObject::connect(window->browser1(), &QWebEngineView::loadFinished, window, [&] { loaded = true; });
  bool ready = false;
  QObject::connect(window->browser1(), &BrowserControl::DocumentReady, window, [&] { ready = true; });
  First().Navigate(At(http, "www.game.localhost", "/play"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return ready; }, kPageLoadMs, 10));
  ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return Second().title() == QStringLiteral("written"); }, kPageLoadMs, 10));
  ASSERT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10));
  WaitPumping(1000);  // the read of its load's end, had it run behind the window
  EXPECT_TRUE(logins.empty());
  EXPECT_EQ(window->CurrentBrowser(), window->browser2());

  bool armed = false;
  Second().page()->runJavaScript(QStringLiteral("window.armed = true;"), [&armed](const QVariant&) { armed = true; });
  ASSERT_TRUE(WaitPumpingUntil([&] { return armed; }, kPageLoadMs, 10));
  for (int i = 0; i < 50 && window->CurrentBrowser() != window->browser1(); ++i) {
    ClickOn(Second().focusProxy() ? Second().focusProxy() : window->browser2());
    WaitPumpingUntil([&] { return window->CurrentBrowser() == window->browser1(); }, 100, 10);
  }
  EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, kPageLoadMs, 10)) << LogText();
  WaitPumping(500);  // room for a second login that must not come
  EXPECT_EQ(logins, std::vector<int>{2222});
  EXPECT_EQ(players, std::vector<std::string>{"hero"});
  EXPECT_EQ(window->CurrentBrowser(), window->browser1());
}

}  // namespace
}  // namespace yz::test
