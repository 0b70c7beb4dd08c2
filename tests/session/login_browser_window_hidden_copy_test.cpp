// Copies of the game's start the engine neither runs nor shows: an old
// client left in a comment, a copy in a <noscript>, a client for old
// browsers only in a conditional comment. A copy is taken only once the
// document that holds it has wholly arrived with no live client in it; a
// live client logs in as soon as it has been parsed. The game page is
// opened at the top, framed by the platform's page of another origin
// (typed, or in a window the player's click opened), or arrives slowly:
// the server holds the rest of the page back until the test sends it.
// Served pages on 127.0.0.1 under names of *.localhost, with the settings'
// own shape, the real web engine, offscreen.

#include <gtest/gtest.h>

#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "session/log.h"
#include "session/login/browser_window.h"
#include "support/arriving_page.h"
#include "support/fake_http_server.h"
#include "support/game_browser_window.h"
#include "support/page_click.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;

// A client's own script: p1 on port 1111 is the page's player, p2 on 2222
// the one a copy names.
std::string Client(int port, const std::string& player) {
  return R"(<script>var p = ""; p += "&server_id=12"; p += "&ip=127.0.0.1"; p += "&port=)" + std::to_string(port) +
         R"("; p += "&player_name=)" + player + R"("; p += "&hash_code=h)" + player +
         R"("; p += "&time=1386900000"; p += "&cur_ver=2013111701";</script>)";
}

enum class Copy { InAComment, InANoscript, OnlyInAConditionalComment };
enum class Where { AtTheTop, FramedByThePlatform, FramedInAClickedWindow, ArrivingSlowly };

// What comes first: the copy. A copy of another player's comes before the
// live client; a client only in a conditional comment has no live one.
std::string CopyOf(Copy copy) {
  switch (copy) {
    case Copy::InAComment:
      return "<!-- " + Client(2222, "p2") + " -->";
    case Copy::InANoscript:
      return R"(<noscript><embed src="client.swf" a="&ip=127.0.0.1" b="&port=2222" c="&player_name=p2")"
             R"( d="&hash_code=hp2"></noscript>)";
    case Copy::OnlyInAConditionalComment:
      return "<!--[if IE]>" + Client(1111, "p1") + "<![endif]-->";
  }
  return {};
}

std::string LiveClientAfter(Copy copy) { return copy == Copy::OnlyInAConditionalComment ? "" : Client(1111, "p1"); }

class BrowserWindowHiddenCopy : public GameBrowserWindowTest {
 protected:
  std::string At(int port, const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + std::to_string(port) + path;
  }

  FakeHttpServer http;
};

class BrowserWindowHiddenCopyTable : public BrowserWindowHiddenCopy,
                                     public ::testing::WithParamInterface<std::tuple<Copy, Where>> {};

// Whatever the copy and wherever the game page stands, the page's own
// player logs in once: a copy of another's while the page still arrives
// logs nobody in, and a client only in a conditional comment waits until
// its document has wholly arrived.
TEST_P(BrowserWindowHiddenCopyTable, LogsInThePagesPlayerOnceItsDocumentHasArrived) {
  const auto [copy, where] = GetParam();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  if (where == Where::AtTheTop) {
    // All of it at once: the live client follows the copy in the same
    // answer.
    http.SetResponse("/game", 200, "<html><body>" + CopyOf(copy) + LiveClientAfter(copy) + "</body></html>");
    window->browser1()->Navigate(At(http.port(), "s1.game.localhost", "/game"));
    ASSERT_TRUE(LoggedInWithin(kPageLoadMs)) << LogText();
    WaitPumping(1500);  // rounds of the watch, which must not log in again
    EXPECT_EQ(logins, std::vector<int>{1111});
    EXPECT_EQ(players, std::vector<std::string>{"p1"});
    return;
  }
  ArrivingPage game;
  const std::string gameAddress = At(game.port(), "s1.game.localhost", "/game");
  // The copy, and a paragraph after it so the copy is no longer the node
  // the parser is at; the engine waits for the first bytes of a page
  // before it begins it.
  game.Send("<html><body>" + CopyOf(copy) + "<p>loading the game</p>" + std::string(2048, ' '));
  // The game page's text up to the paragraph, as read where it stands.
  // Shared with answers that may come after the test has ended.
  const auto seen = std::make_shared<bool>(false);
  const auto seenIn = [seen](const std::string& body) {
    *seen = *seen || body.find("loading the game</p>") != std::string::npos;
  };
  for (BrowserControl* browser : {window->browser1(), window->browser2()}) {
    QObject::connect(browser, &BrowserControl::FrameReported, window,
                     [seenIn](const BrowserControl::FrameReport& report) { seenIn(report.html.body); });
  }
  const std::string portal = "<html><body>portal<iframe src=\"" + gameAddress + "\"></iframe></body></html>";
  if (where == Where::ArrivingSlowly) {
    window->browser1()->Navigate(gameAddress);
    // Asked of the page as its own scripts see it, until the paragraph is
    // there.
    for (int round = 0; !*seen && round < kPageLoadMs / 100; ++round) {
      auto answered = std::make_shared<bool>(false);
      window->browser1()->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerHTML : ''"),
                                                [seenIn, answered](const QVariant& body) {
                                                  seenIn(body.toString().toStdString());
                                                  *answered = true;
                                                });
      WaitPumpingUntil([answered] { return *answered; }, kPageLoadMs, 10);
      if (!*seen) WaitPumping(100);
    }
    ASSERT_TRUE(*seen);
  } else if (where == Where::FramedByThePlatform) {
    http.SetResponse("/portal", 200, portal);
    window->browser1()->Navigate(At(http.port(), "www.game.localhost", "/portal"));
    ASSERT_TRUE(WaitPumpingUntil([&] { return *seen; }, kPageLoadMs, 10)) << LogText();
  } else {
    const std::string portalAddress = At(http.port(), "www.game.localhost", "/portal");
    http.SetResponse("/portal", 200, portal);
    http.SetResponse("/home", 200,
                     "<html><head><title>home</title></head><body style='margin:0'><button style='position:fixed;"
                     "left:0;top:0;width:100%;height:100%;display:block' onclick=\"if (!window.opened) {"
                     " window.opened = 1; window.open('" +
                         portalAddress + "'); document.title = 'opened'; }\">x</button></body></html>");
    window->browser1()->Navigate(At(http.port(), "www.game.localhost", "/home"));
    ASSERT_TRUE(
        WaitPumpingUntil([&] { return window->browser1()->title() == QStringLiteral("home"); }, kPageLoadMs, 10));
    ASSERT_TRUE(ClickPageUntilTitle(*window->browser1(), QStringLiteral("opened")));
    ASSERT_TRUE(WaitPumpingUntil([&] { return *seen; }, kPageLoadMs, 10)) << LogText();
  }
  WaitPumping(1500);  // the reads of what has come, and rounds of the watch
  EXPECT_TRUE(logins.empty()) << "taken while its document still arrives";

  game.Send(LiveClientAfter(copy) + "<p>here</p></body></html>");
  game.End();
  ASSERT_TRUE(LoggedInWithin(kPageLoadMs)) << LogText();
  WaitPumping(1500);  // rounds of the watch, which must not log in again
  EXPECT_EQ(logins, std::vector<int>{1111});
  EXPECT_EQ(players, std::vector<std::string>{"p1"});
}

const char* NameOf(Copy copy) {
  const char* const names[] = {"InAComment", "InANoscript", "OnlyInAConditionalComment"};
  return names[static_cast<int>(copy)];
}
const char* NameOf(Where where) {
  const char* const names[] = {"AtTheTop", "FramedByThePlatform", "FramedInAClickedWindow", "ArrivingSlowly"};
  return names[static_cast<int>(where)];
}
void PrintTo(Copy copy, std::ostream* os) { *os << NameOf(copy); }
void PrintTo(Where where, std::ostream* os) { *os << NameOf(where); }

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Copy, Where>>& info) {
  return std::string(NameOf(std::get<0>(info.param))) + "_" + NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Pages, BrowserWindowHiddenCopyTable,
                         ::testing::Combine(::testing::Values(Copy::InAComment, Copy::InANoscript,
                                                              Copy::OnlyInAConditionalComment),
                                            ::testing::Values(Where::AtTheTop, Where::FramedByThePlatform,
                                                              Where::FramedInAClickedWindow, Where::ArrivingSlowly)),
                         CaseName);

// A client's set without a time, then further down a statistics script
// that counts the visit with a time of its own, before the page's footer:
// the set logs in once, without a time.
TEST_F(BrowserWindowHiddenCopy, ASetWithoutATimeBeforeAStatisticsScriptsTimeLogsIn) {
  std::string client = Client(1111, "p1");
  client.erase(client.find(R"( p += "&time=1386900000";)"), 25);
  http.SetResponse("/game", 200,
                   "<html><body>" + client +
                       "<script>var s = '/count.gif?from=web&time=' + Date.now(); (new Image()).src = s;</script>"
                       "<div class=\"footer\">footer</div></body></html>");
  window->browser1()->Navigate(At(http.port(), "s1.game.localhost", "/game"));
  ASSERT_TRUE(LoggedInWithin(kPageLoadMs)) << LogText();
  WaitPumping(1500);  // rounds of the watch, which must not log in again
  EXPECT_EQ(logins, std::vector<int>{1111});
  EXPECT_EQ(players, std::vector<std::string>{"p1"});
  EXPECT_EQ(times, std::vector<std::string>{""});
}

}  // namespace
}  // namespace yz::test
