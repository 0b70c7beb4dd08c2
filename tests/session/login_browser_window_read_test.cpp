// When the browser window reads its pages, with the real web engine,
// offscreen: never inside a box or question of ours, only game pages (of the
// game address prefix) watched and named, and a game page read from its
// document's beginning, so a page that is never wholly parsed logs in once
// its parameters are. These waits are real time (page loads), with the
// bound shortened.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineHistory>
#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "connection_game_fixture.h"
#include "platform/browser/browser_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/message_dialog.h"
#include "platform/pump.h"
#include "session/connection/registration.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/login/browser_window.h"
#include "session/login/login_page.h"
#include "session/login/login_sequence.h"
#include "session/player/player_module.h"
#include "session/protocol/protocol.h"
#include "support/arriving_page.h"
#include "support/fake_game_server.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/log_lines.h"
#include "support/protocol_fixtures.h"
#include "support/scripted_page_boxes.h"
#include "support/shifted_clock.h"
#include "support/test_state.h"
#include "support/watch.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;

class BrowserWindowRead : public ::testing::Test {
 protected:
  TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    UseChineseBrowserLanguage();
    InitWireTypeNames();
    InstallProtocolSource();
    saved_ = CurrentTiming();
    QTimer::singleShot(90000, &guard_, [] { BeginQuit(); });
    AnswerWholeLogin(game);
    RegisterConnection();
    RegisterPlayerModule();
    RegisterLogin();
    FakeHttpServer::Response stall;
    stall.stall = true;
    http.SetResponse("/never", stall);
    http.SetResponse("/never.js", stall);
  }
  void TearDown() override {
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    CurrentTiming() = saved_;
    TestState::Reset();  // the session lets go of its client while the server is there
  }
  // The window, with the game's pages those of the game address prefix.
  void Open(const std::string& prefix) {
    WriteFile(dir.File("Setting/WebSet.ini"), "[浏览器]\r\n游戏域名标记=127.0.0.1\r\n游戏网址前缀=" + prefix + "\r\n");
    window = new BrowserWindow();
    window->show();
  }
  void Open() { Open(http.url("/game")); }
  // Serves page as the game page and opens it in the browser in front,
  // whose page's reads and rounds of its watch then run a while; nullptr
  // when it did not load.
  BrowserControl* OpenGamePage(const std::string& page) {
    http.SetResponse("/game", 200, page);
    BrowserControl* browser = window->CurrentBrowser();
    bool loaded = false;
    const QMetaObject::Connection watch =
        QObject::connect(browser, &BrowserControl::DownloadComplete, window, [&] { loaded = true; });
    browser->Navigate(http.url("/game"));
    const bool done = WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10);
    QObject::disconnect(watch);
    WaitPumping(1200);  // the reads of its load's end, and rounds of the watch
    return done ? browser : nullptr;
  }
  int Lines(const std::string& line) const {
    const std::vector<std::string> lines = LogLineTexts();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  static bool LoggedInWithin(int ms) {
    return WaitPumpingUntil([] { return LogText().find(kLogDataRead) != std::string::npos; }, ms, 10);
  }

  TempRunDir dir;
  FakeHttpServer http;
  FakeGameServer game;
  QPointer<BrowserWindow> window;
  QObject guard_;

 private:
  Timing saved_;
};

// A game page that greets the player with a notice and writes its
// parameters once the notice is answered. The player reads it for longer
// than the page's bounds (the program's clock moves on by two of them while
// the box is up): no read waits inside the box (which would hold the box
// and then name a page waiting for the player as not answering), and the
// player's time is not the page's.
TEST_F(BrowserWindowRead, AGamePageGreetingThePlayerLogsInOnceTheNoticeIsAnswered) {
  ShiftedClock clock;
  Open();
  ScriptedBoxes boxes;
  const PageBoxesInstalled installed{boxes};
  boxes.answer = [&](const PageBox&) {
    WaitPumping(1500);  // rounds of the watch while the box is up
    clock.shiftMs += 2 * CurrentTiming().pageReadMs;
    WaitPumping(1000);
    return PageBoxAnswer{true, {}, false};
  };
  http.SetResponse("/game", 200,
                   "<html><body>welcome<script>alert('公告'); document.body.insertAdjacentHTML('beforeend', '" +
                       ScriptStringOf(GamePage(game.port())) + "');</script></body></html>");
  const std::string address = http.url("/game");
  window->CurrentBrowser()->Navigate(address);
  EXPECT_TRUE(WaitRealUntil([] { return LogText().find(kLogDataRead) != std::string::npos; }, 2 * kPageLoadMs))
      << LogText();
  ASSERT_EQ(boxes.asked.size(), 1u);
  WaitPumping(500);
  ExpectLoggedInThrough(game);
  EXPECT_EQ(Lines(UnansweredGamePageLine(address)), 0) << LogText();
  EXPECT_EQ(Lines(GamePageWithoutParametersLine(address)), 0) << LogText();
}

// A game page that has wholly arrived and writes its parameters only after
// a box has been up over the window for longer than the page's bounds (the
// program's clock moves on by two of them while it is up): the page's own
// notice, or a question of ours, which does not hold the page. The
// player's time is not the page's: its watch goes on, and it logs in.
TEST_F(BrowserWindowRead, AGamePageWritingItsSetAfterABoxLongerThanItsBoundsLogsIn) {
  ShiftedClock clock;
  Open();
  std::vector<int> logins;
  SetLoginRunner([&logins](SessionContext& parsed) { logins.push_back(parsed.connection.serverPort); });
  bool returned = false;
  const auto playerReads = [&] {
    WaitPumping(1000);  // rounds of the watch while the box is up
    clock.shiftMs += 2 * CurrentTiming().pageReadMs;
    WaitPumping(1000);
  };
  ScriptedBoxes boxes;
  const PageBoxesInstalled installed{boxes};
  boxes.answer = [&](const PageBox&) {
    playerReads();
    returned = true;
    return PageBoxAnswer{true, {}, false};
  };
  BrowserControl* browser = window->CurrentBrowser();
  bool loaded = false;
  QObject::connect(browser, &BrowserControl::DownloadComplete, window, [&] { loaded = true; });
  for (const bool pagesNotice : {true, false}) {
    SCOPED_TRACE(pagesNotice ? "the page's notice" : "a question of ours");
    G().pageLoginDone = 0;  // as the window opened again leaves it
    logins.clear();
    returned = false;
    loaded = false;
    // The page's notice comes a second after its load has ended.
    http.SetResponse("/game", 200,
                     std::string("<html><body>welcome") +
                         (pagesNotice ? "<script>window.onload = function () {"
                                        " setTimeout(function () { alert('公告'); }, 1000); };</script>"
                                      : "") +
                         "</body></html>");
    browser->Navigate(http.url("/game"));
    ASSERT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10));
    if (!pagesNotice) {
      QTimer::singleShot(1000, window, [&] {
        {
          const QuestionOver question(window);
          playerReads();
        }
        returned = true;
      });
    }
    ASSERT_TRUE(WaitPumpingUntil([&] { return returned; }, 2 * kPageLoadMs, 10));
    WaitPumping(1500);  // rounds of the watch once the box has returned
    browser->page()->runJavaScript(QString::fromStdString("document.body.insertAdjacentHTML('beforeend', '" +
                                                          ScriptStringOf(GamePage(1111)) + "');"));
    EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, kPageLoadMs, 10)) << LogText();
    WaitPumping(500);
    EXPECT_EQ(logins, std::vector<int>{1111});
  }
}

// A game page that showed part of a set and took it away again (a page
// that writes its parameters anew) gives none by its bound: the sign once
// seen stays its own, and it is named.
TEST_F(BrowserWindowRead, AGamePageThatTookPartOfASetAwayIsNamed) {
  ShiftedClock clock;
  Open();
  BrowserControl* browser = OpenGamePage(
      R"(<html><body>loading<script id="part">var p = "&ip=127.0.0.1"; p += "&port=4444";</script></body></html>)");
  ASSERT_NE(browser, nullptr);
  const std::string address = http.url("/game");
  browser->page()->runJavaScript(QStringLiteral("document.getElementById('part').remove();"));
  WaitPumping(1200);  // rounds of the watch that see no sign
  clock.shiftMs += CurrentTiming().pageArrivalMs;
  EXPECT_TRUE(WaitPumpingUntil([&] { return Lines(GamePageWithoutParametersLine(address)) > 0; }, 5000, 10))
      << LogText();
  WaitPumping(1000);
  EXPECT_EQ(Lines(GamePageWithoutParametersLine(address)), 1) << LogText();
}

// A question of ours over the window (here the save question, answered by
// Escape) returns the moment the player answers it, also while a game page
// that its script keeps busy is due to be read: the read waits for the
// page only once the question has returned.
TEST_F(BrowserWindowRead, AQuestionOverTheWindowReturnsWhenAnsweredWhileAGamePageIsDue) {
  CurrentTiming().pageReadMs = 60000;
  Open();
  // The page is busy from 0.8 s to 10.8 s, then writes its parameters.
  http.SetResponse("/game", 200,
                   "<html><body>loading<script>setTimeout(function () {"
                   " var t = Date.now(); while (Date.now() - t < 10000) {}"
                   " document.body.insertAdjacentHTML('beforeend', '" +
                       ScriptStringOf(GamePage(game.port())) + "'); }, 800);</script></body></html>");
  BrowserWindow* shown = window;
  bool asked = false;
  QElapsedTimer sinceEscape;
  qint64 returnedAfterMs = -1;
  QObject::connect(
      window->CurrentBrowser(), &BrowserControl::DocumentBegun, window,
      [&] {
        // From the event loop, as the engine's question would come.
        QTimer::singleShot(400, shown, [&] {
          asked = true;
          QTimer escape;
          QObject::connect(&escape, &QTimer::timeout, shown, [&] {
            auto* question = shown->findChild<QFileDialog*>();
            if (!question || !question->isVisible() || sinceEscape.isValid()) return;
            sinceEscape.start();
            QTest::keyClick(question, Qt::Key_Escape);
          });
          // Answered a second into the page's busy time.
          QTimer::singleShot(1400, shown, [&escape] { escape.start(20); });
          MessageBoxDialogs().AskSavePath(shown, "另存为", dir.File("page.html"));
          returnedAfterMs = sinceEscape.isValid() ? sinceEscape.elapsed() : -1;
        });
      },
      Qt::SingleShotConnection);
  window->CurrentBrowser()->Navigate(http.url("/game"));
  EXPECT_TRUE(LoggedInWithin(kPageLoadMs + 12000)) << LogText();
  EXPECT_TRUE(asked);
  EXPECT_GE(returnedAfterMs, 0);
  // Held by a read, it would return only with the page, most of its busy
  // ten seconds later.
  EXPECT_LT(returnedAfterMs, 4000);
  WaitPumping(500);
  ExpectLoggedInThrough(game);
}

// Pages that are no game page are neither watched for parameters nor named
// when they give none: a platform page on the game's host outside the game
// address prefix, and the engine's own page for an address on the prefix
// that could not be reached. The game page then logs in once.
enum class NoGamePage { PlatformPage, PlatformWithASign, ErrorPage };

struct NotAGamePage {
  const char* name;
  NoGamePage page;
};

void PrintTo(const NotAGamePage& c, std::ostream* os) { *os << c.name; }

class BrowserWindowReadOfNoGamePage : public BrowserWindowRead, public ::testing::WithParamInterface<NotAGamePage> {};

TEST_P(BrowserWindowReadOfNoGamePage, IsNeitherWatchedNorNamed) {
  constexpr int kBoundMs = 1000;
  CurrentTiming().pageReadMs = kBoundMs;
  std::string address;
  if (GetParam().page != NoGamePage::ErrorPage) {
    Open();
    // The part of a set shown would have a game page named.
    http.SetResponse(
        "/portal", 200,
        GetParam().page == NoGamePage::PlatformPage
            ? "<html><body>portal, no game yet</body></html>"
            : R"(<html><body>portal<script>var p = "&ip=127.0.0.1"; p += "&port=4444";</script></body></html>)");
    address = http.url("/portal");
  } else {
    // No one listens on the port of the address, which begins as the
    // game's pages do.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const std::string port = std::to_string(closed.serverPort());
    closed.close();
    Open("http://127.0.0.1:");
    address = "http://127.0.0.1:" + port + "/game";
  }
  bool loaded = false;
  QObject::connect(window->CurrentBrowser(), &BrowserControl::DownloadComplete, window, [&] { loaded = true; });
  window->CurrentBrowser()->Navigate(address);
  ASSERT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10));
  WaitPumping(3 * kBoundMs);
  EXPECT_EQ(LogLineTexts(), std::vector<std::string>{}) << LogText();

  http.SetResponse("/game", 200, GamePage(game.port()));
  window->CurrentBrowser()->Navigate(http.url("/game"));
  EXPECT_TRUE(LoggedInWithin(kPageLoadMs)) << LogText();
  WaitPumping(500);
  ExpectLoggedInThrough(game);
}

INSTANTIATE_TEST_SUITE_P(Pages, BrowserWindowReadOfNoGamePage,
                         ::testing::Values(NotAGamePage{"PlatformPage", NoGamePage::PlatformPage},
                                           NotAGamePage{"PlatformPageWithASign", NoGamePage::PlatformWithASign},
                                           NotAGamePage{"ErrorPage", NoGamePage::ErrorPage}),
                         [](const ::testing::TestParamInfo<NotAGamePage>& info) {
                           return std::string(info.param.name);
                         });

// A game page that is never wholly parsed: its parameters are taken once
// the elements that carry them have been parsed, before a statistics
// script at its end that never comes or whose answer never ends, and from
// a page whose own answer never ends; never half received: a page cut
// inside a value logs in with nothing, and as it is still arriving it is
// named only once the longer bound of a page still arriving has passed,
// not after the half minute.
enum class Unparsed { ScriptThatNeverComes, ScriptThatNeverEnds, PageThatNeverEnds, CutInAValue };

struct UnparsedPage {
  const char* name;
  Unparsed how;
};

void PrintTo(const UnparsedPage& c, std::ostream* os) { *os << c.name; }

class BrowserWindowUnparsedGamePage : public BrowserWindowRead, public ::testing::WithParamInterface<UnparsedPage> {};

TEST_P(BrowserWindowUnparsedGamePage, LogsInOnceItsParametersAreParsed) {
  ShiftedClock clock;
  Open();
  const Unparsed how = GetParam().how;
  std::string page = "<html>" + GamePage(game.port());
  page.insert(page.rfind("</body>"), "<p>statistics</p><script src=\"/stats.js\"></script><p>after</p>");
  page += "</html>";
  FakeHttpServer::Response statistics;
  statistics.body = "var statistics = 1; // and more, never";
  statistics.stall = how == Unparsed::ScriptThatNeverComes;
  if (how == Unparsed::ScriptThatNeverEnds) statistics.holdAfterBytes = 10;
  http.SetResponse("/stats.js", statistics);
  FakeHttpServer::Response answer;
  answer.body = page;
  if (how == Unparsed::PageThatNeverEnds) {
    answer.holdAfterBytes = static_cast<int>(page.find("<script src="));
  } else if (how == Unparsed::CutInAValue) {
    answer.holdAfterBytes = static_cast<int>(page.find("player_name=he") + 14);
  }
  http.SetResponse("/game", answer);
  const std::string address = http.url("/game");
  bool loaded = false;
  bool begun = false;
  QObject::connect(window->CurrentBrowser(), &BrowserControl::DownloadComplete, window,
                   [&] { loaded = loaded || window->CurrentBrowser()->CurrentUrl() == address; });
  QObject::connect(window->CurrentBrowser(), &BrowserControl::DocumentBegun, window, [&] { begun = true; });
  window->CurrentBrowser()->Navigate(address);
  if (how == Unparsed::CutInAValue) {
    ASSERT_TRUE(WaitPumpingUntil([&] { return begun; }, kPageLoadMs, 10));
    WaitPumping(1500);  // rounds of the watch
    clock.shiftMs += CurrentTiming().pageReadMs + 1000;
    WaitPumping(1500);
    EXPECT_EQ(Lines(GamePageWithoutParametersLine(address)), 0) << "named while it still arrives";
    clock.shiftMs += CurrentTiming().pageArrivalMs;
    EXPECT_TRUE(WaitPumpingUntil([&] { return Lines(GamePageWithoutParametersLine(address)) > 0; }, kPageLoadMs, 10))
        << LogText();
    WaitPumping(1000);
    EXPECT_EQ(Lines(GamePageWithoutParametersLine(address)), 1);
    EXPECT_TRUE(game.RequestsOf("login").empty());
    EXPECT_EQ(game.connections(), 0);
    return;
  }
  EXPECT_TRUE(LoggedInWithin(2 * kPageLoadMs)) << LogText();
  EXPECT_FALSE(loaded);
  WaitPumping(500);
  ExpectLoggedInThrough(game);
  EXPECT_EQ(Lines(GamePageWithoutParametersLine(address)), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, BrowserWindowUnparsedGamePage,
                         ::testing::Values(UnparsedPage{"AScriptThatNeverComes", Unparsed::ScriptThatNeverComes},
                                           UnparsedPage{"AScriptThatNeverEnds", Unparsed::ScriptThatNeverEnds},
                                           UnparsedPage{"APageThatNeverEnds", Unparsed::PageThatNeverEnds},
                                           UnparsedPage{"CutInAValue", Unparsed::CutInAValue}),
                         [](const ::testing::TestParamInfo<UnparsedPage>& info) {
                           return std::string(info.param.name);
                         });

// A game page that arrives slowly, a paragraph at a time, and never ends:
// while it arrives it is read every half second and never named, however
// long past the half minute, and its parameters are taken as soon as the
// node that carries them is whole: a script once something follows it (its
// end tag leaves no trace in the page, and its text may be cut anywhere),
// an element's attributes with the element. A value cut short gives
// nothing, and so does half a set: parameters that come in two parts 20 s
// apart log in once, with the player's name, when the rest has come, and so
// do parameters cut inside the version after the four a login needs, with
// the whole version.
enum class Carrier {
  ScriptFollowedByMore,
  ScriptAtTheEnd,
  ElementAtTheEnd,
  ValueCutShort,
  InTwoParts,
  CutInALaterValue
};

struct ArrivingCase {
  const char* name;
  Carrier carrier;
};

void PrintTo(const ArrivingCase& c, std::ostream* os) { *os << c.name; }

class BrowserWindowArrivingGamePage : public BrowserWindowRead, public ::testing::WithParamInterface<ArrivingCase> {};

TEST_P(BrowserWindowArrivingGamePage, LogsInAsSoonAsItsParametersHaveCome) {
  ShiftedClock clock;
  ArrivingPage arriving;
  Open(arriving.url("/game"));
  std::vector<int> logins;
  std::vector<std::string> players;
  std::vector<std::string> versions;
  SetLoginRunner([&logins, &players, &versions](SessionContext& parsed) {
    logins.push_back(parsed.connection.serverPort);
    players.push_back(parsed.connection.loginParams.playerName);
    versions.push_back(parsed.connection.loginParams.curVer);
  });
  const std::string address = arriving.url("/game");
  bool begun = false;
  QObject::connect(window->CurrentBrowser(), &BrowserControl::DocumentBegun, window, [&] { begun = true; });
  window->CurrentBrowser()->Navigate(address);
  // The engine waits for the first bytes of a page before it begins it.
  arriving.Send("<html><body><p>welcome</p>" + std::string(2048, ' ') + "<p>loading the game</p>");
  ASSERT_TRUE(WaitPumpingUntil([&] { return begun; }, kPageLoadMs, 10));
  WaitPumping(1200);  // rounds of the watch
  // Past the half minute, while it still arrives.
  clock.shiftMs += CurrentTiming().pageReadMs + 1000;
  arriving.Send("<p>still loading</p>");
  WaitPumping(1200);
  EXPECT_EQ(Lines(GamePageWithoutParametersLine(address)), 0) << "named while it still arrives";
  EXPECT_TRUE(logins.empty());

  const std::string pairs = R"("&ip=127.0.0.1" + "&port=4444" + "&player_name=hero" + "&hash_code=h4sh")";
  switch (GetParam().carrier) {
    case Carrier::ScriptFollowedByMore:
      arriving.Send("<script>var flashvars = " + pairs + ";</script><p>almost there</p>");
      break;
    case Carrier::ScriptAtTheEnd:
      arriving.Send("<script>var flashvars = " + pairs + ";</script>");
      WaitPumping(1200);
      EXPECT_TRUE(logins.empty()) << "taken before anything followed it";
      arriving.Send("\n");
      break;
    case Carrier::ElementAtTheEnd:
      arriving.Send(R"(<embed src="client.swf" data-ip="&ip=127.0.0.1" data-port="&port=4444")"
                    R"( data-name="&player_name=hero" data-key="&hash_code=h4sh">)");
      break;
    case Carrier::ValueCutShort:
      arriving.Send(R"(<script>var flashvars = "&ip=127.0.0.1" + "&port=4444" + "&player_name=he)");
      break;
    case Carrier::InTwoParts:
      arriving.Send(R"(<script>var p = "&server_id=12"; p += "&ip=127.0.0.1"; p += "&port=4444";</script>)"
                    "<p>loading the rest</p>");
      WaitPumping(1200);
      clock.shiftMs += 20'000;
      WaitPumping(1200);
      EXPECT_TRUE(logins.empty()) << "logged in with half the parameters";
      arriving.Send(R"(<script>p += "&player_name=hero"; p += "&hash_code=h4sh";</script><p>here</p>)");
      break;
    case Carrier::CutInALaterValue:
      // The four a login needs have come, the version only in part.
      arriving.Send("<script>var flashvars = " + pairs + R"( + "&cur_ver=2013)");
      WaitPumping(1200);
      EXPECT_TRUE(logins.empty()) << "logged in with part of a value";
      arriving.Send(R"(111701";</script><p>here</p>)");
      break;
  }
  if (GetParam().carrier == Carrier::ValueCutShort) {
    WaitPumping(2000);
    EXPECT_TRUE(logins.empty());
    // A page that never ends is named once the longer bound has passed.
    clock.shiftMs += CurrentTiming().pageArrivalMs;
    EXPECT_TRUE(WaitPumpingUntil([&] { return Lines(GamePageWithoutParametersLine(address)) > 0; }, kPageLoadMs, 10));
    WaitPumping(1000);
    EXPECT_EQ(Lines(GamePageWithoutParametersLine(address)), 1);
    EXPECT_TRUE(logins.empty());
    return;
  }
  // Half a second to the watch's next read, and the engine's time to answer
  // it.
  EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, 60000, 10)) << LogText();
  WaitPumping(1000);
  EXPECT_EQ(logins, std::vector<int>{4444});
  EXPECT_EQ(players, std::vector<std::string>{"hero"});
  EXPECT_EQ(versions, std::vector<std::string>{GetParam().carrier == Carrier::CutInALaterValue ? "2013111701" : ""});
  EXPECT_EQ(Lines(GamePageWithoutParametersLine(address)), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, BrowserWindowArrivingGamePage,
                         ::testing::Values(ArrivingCase{"ScriptFollowedByMore", Carrier::ScriptFollowedByMore},
                                           ArrivingCase{"ScriptAtTheEnd", Carrier::ScriptAtTheEnd},
                                           ArrivingCase{"ElementAtTheEnd", Carrier::ElementAtTheEnd},
                                           ArrivingCase{"ValueCutShort", Carrier::ValueCutShort},
                                           ArrivingCase{"InTwoParts", Carrier::InTwoParts},
                                           ArrivingCase{"CutInALaterValue", Carrier::CutInALaterValue}),
                         [](const ::testing::TestParamInfo<ArrivingCase>& info) {
                           return std::string(info.param.name);
                         });

// A game page whose client's own script comes after a copy of its pairs or
// after another player's: a flashvars attribute that holds every pair, a
// role switch link, two links, an old client left in a comment, a copy in
// a <noscript>. Each logs in once, with the script's player, key and
// version.
struct CopyBefore {
  const char* name;
  const char* html;
};

void PrintTo(const CopyBefore& c, std::ostream* os) { *os << c.name; }

class BrowserWindowCopyBeforeTheClient : public BrowserWindowRead, public ::testing::WithParamInterface<CopyBefore> {};

TEST_P(BrowserWindowCopyBeforeTheClient, LogsInWithTheClientsOwnSet) {
  Open();
  const std::string address = http.url("/game");
  // A copy names the server's port as the script does (PORT).
  std::string before = GetParam().html;
  if (const std::size_t port = before.find("PORT"); port != std::string::npos) {
    before.replace(port, 4, std::to_string(game.port()));
  }
  // GamePage's own body, after what comes before it.
  http.SetResponse("/game", 200, "<html><body>" + before + GamePage(game.port()).substr(6) + "</html>");
  window->CurrentBrowser()->Navigate(address);
  EXPECT_TRUE(LoggedInWithin(kPageLoadMs)) << LogText();
  WaitPumping(1000);  // rounds of the watch, which must not log in again
  ExpectLoggedInThrough(game);
  const std::vector<FakeGameServer::Request> logins = game.RequestsOf("login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].values.At(0).AsString(), "hero");
  EXPECT_EQ(logins[0].values.At(1).AsString(), "h4sh");
  EXPECT_EQ(CurrentSession().connection.loginParams.curVer, "2013111701");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BrowserWindowCopyBeforeTheClient,
    ::testing::Values(
        CopyBefore{"AnObjectsFlashvars",
                   R"(<object type="application/x-shockwave-flash" data="client.swf" flashvars="&server_id=12)"
                   R"(&ip=127.0.0.1&port=PORT&player_name=hero&hash_code=h4sh&time=1386900000&cur_ver=2013111701)"
                   R"(&client_url=http%3A%2F%2Fcdn%2F"></object>)"},
        CopyBefore{"ARoleSwitchLink",
                   R"(<a href="/role/switch?server_id=s12&player_name=p2&hash_code=H">切换角色</a>)"},
        CopyBefore{"AnotherPlayersLinks",
                   R"(<a href="/friend?&player_name=p2">好友</a> <a href="/gift?&hash_code=H2">礼包</a>)"},
        CopyBefore{"AnOldClientLeftInAComment",
                   R"(<!-- <script>var p = ""; p += "&server_id=12"; p += "&ip=127.0.0.1"; p += "&port=PORT";)"
                   R"( p += "&player_name=old"; p += "&hash_code=0ld";</script> -->)"},
        CopyBefore{"ACopyForBrowsersWithoutScripts",
                   R"(<noscript><embed a="&ip=127.0.0.1" b="&port=PORT" c="&player_name=old" d="&hash_code=0ld">)"
                   R"(</noscript>)"}),
    [](const ::testing::TestParamInfo<CopyBefore>& info) { return std::string(info.param.name); });

// What the player does on a game page that has not given its parameters
// yet brings no new document and keeps the page watched: a "#" typed while
// the page is still being parsed, 后退 from it to where the page began, the
// same once the page has wholly come (the page then writes its parameters
// as it is back where it began), and a link to a file.
enum class NoDocument { TypedAnchor, BackOverTheAnchor, BackOverAnAnchorTypedOnceItCame, LinkToAFile };

struct KeptPage {
  const char* name;
  NoDocument by;
};

void PrintTo(const KeptPage& c, std::ostream* os) { *os << c.name; }

class BrowserWindowGamePageKept : public BrowserWindowRead, public ::testing::WithParamInterface<KeptPage> {};

TEST_P(BrowserWindowGamePageKept, StillLogsIn) {
  Open();
  FakeHttpServer::Response slowScript;
  slowScript.delayMs = 1500;
  slowScript.body = "var late = 1;";
  http.SetResponse("/slow.js", slowScript);
  FakeHttpServer::Response file;
  file.body = "data";
  file.headers = {"Content-Type: application/octet-stream", "Content-Disposition: attachment; filename=a.bin"};
  http.SetResponse("/file.bin", file);
  const bool anchor = GetParam().by != NoDocument::LinkToAFile;
  const bool typedOnceItCame = GetParam().by == NoDocument::BackOverAnAnchorTypedOnceItCame;
  // The anchor is typed while a script holds the parser back, or once the
  // page's load has ended; the link is followed once the page is there,
  // before it writes its parameters.
  const std::string parameters =
      "document.body.insertAdjacentHTML('beforeend', '" + ScriptStringOf(GamePage(game.port())) + "');";
  http.SetResponse("/game", 200,
                   typedOnceItCame
                       ? "<html><body><a id=\"top\">top</a><script>window.addEventListener('hashchange', function () {"
                         " if (!location.hash) " +
                             parameters + " });</script></body></html>"
                   : anchor ? "<html><body><a id=\"top\">top</a><script src=\"/slow.js\"></script>" +
                                  GamePage(game.port()) + "<img src=\"/never\"></html>"
                            : "<html><body><a id=\"file\" href=\"/file.bin\">file</a><script>"
                              "setTimeout(function () { document.getElementById('file').click(); }, 300);"
                              "setTimeout(function () { " +
                                  parameters + " }, 1500);</script></body></html>");
  BrowserControl* browser = window->CurrentBrowser();
  const std::string address = http.url("/game");
  if (anchor) {
    QObject::connect(
        browser, typedOnceItCame ? &BrowserControl::DownloadComplete : &BrowserControl::DocumentBegun, window,
        [&] {
          // Once the page has come, a moment after its load's end, as a
          // player types.
          QTimer::singleShot(typedOnceItCame ? 500 : 0, window, [&] {
            QLineEdit* edit = window->urlBox()->lineEdit();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromStdString(address + "#top"));
            QTest::keyClick(edit, Qt::Key_Return);
          });
        },
        Qt::SingleShotConnection);
  }
  // 后退 is pressed on the toolbar once the "#" is the page's history entry;
  // once the page has come, again while the page shows a "#" (the engine
  // may have filed the typed "#" twice), to where the page began.
  bool backPressed = false;
  QElapsedTimer sinceBack;
  QTimer back;
  QObject::connect(&back, &QTimer::timeout, window, [&] {
    if ((GetParam().by != NoDocument::BackOverTheAnchor && !typedOnceItCame) ||
        (backPressed && (!typedOnceItCame || sinceBack.elapsed() < 300)) ||
        !browser->history()->currentItem().url().hasFragment()) {
      return;
    }
    backPressed = true;
    sinceBack.start();
    for (QAction* action : window->toolbar()->actions()) {
      if (action->toolTip() == QStringLiteral("后退")) action->trigger();
    }
  });
  back.start(10);
  browser->Navigate(address);
  EXPECT_TRUE(LoggedInWithin(kPageLoadMs)) << LogText();
  EXPECT_EQ(backPressed, GetParam().by == NoDocument::BackOverTheAnchor || typedOnceItCame);
  EXPECT_EQ(http.RequestCount("/file.bin"), anchor ? 0 : 1);
  WaitPumping(500);
  ExpectLoggedInThrough(game);
}

INSTANTIATE_TEST_SUITE_P(Steps, BrowserWindowGamePageKept,
                         ::testing::Values(KeptPage{"TypedAnchorWhileItIsParsed", NoDocument::TypedAnchor},
                                           KeptPage{"BackOverTheAnchor", NoDocument::BackOverTheAnchor},
                                           KeptPage{"BackOverAnAnchorTypedOnceItCame",
                                                    NoDocument::BackOverAnAnchorTypedOnceItCame},
                                           KeptPage{"LinkToAFile", NoDocument::LinkToAFile}),
                         [](const ::testing::TestParamInfo<KeptPage>& info) { return std::string(info.param.name); });

// A game page that stops answering once its document is ready, before it
// has given its parameters: the read that waits for it names it as not
// answering, once, and the watch, whose bound passes meanwhile, neither
// ends that read nor names the page as giving no parameters. The page's
// document comes a second after it began, and the test keeps the page busy
// from its document's own ready event, so the read of it waits.
TEST_F(BrowserWindowRead, AGamePageThatStopsAnsweringIsNamedOnceAsNotAnswering) {
  constexpr int kBoundMs = 2000;
  CurrentTiming().pageReadMs = kBoundMs;
  Open();
  FakeHttpServer::Response slowScript;
  slowScript.delayMs = 1000;
  slowScript.body = "var late = 1;";
  http.SetResponse("/slow.js", slowScript);
  http.SetResponse("/game", 200, "<html><body>loading<script src=\"/slow.js\"></script></body></html>");
  QObject::connect(
      window->CurrentBrowser(), &BrowserControl::DocumentReady, window,
      [this] { window->CurrentBrowser()->page()->runJavaScript(QStringLiteral("for (;;) {}")); },
      Qt::SingleShotConnection);
  const std::string address = http.url("/game");
  window->CurrentBrowser()->Navigate(address);
  EXPECT_TRUE(
      WaitPumpingUntil([&] { return Lines(UnansweredGamePageLine(address)) > 0; }, kPageLoadMs + 2 * kBoundMs, 10))
      << LogText();
  WaitPumping(1000);
  EXPECT_EQ(LogLineTexts(), std::vector<std::string>{UnansweredGamePageLine(address)});
}

// A game page whose load ends only after the bound, and which writes its
// parameters then: it was named once at the bound, and its load's end
// gives its scripts their time again, so it logs in.
TEST_F(BrowserWindowRead, AGamePageWhoseLoadEndsAfterTheBoundStillLogsIn) {
  constexpr int kBoundMs = 1500;
  CurrentTiming().pageReadMs = kBoundMs;
  Open();
  FakeHttpServer::Response slowPicture;
  slowPicture.delayMs = kBoundMs + 1500;
  http.SetResponse("/slow.png", slowPicture);
  http.SetResponse("/game", 200,
                   "<html><body>loading<img src=\"/slow.png\"><script>window.onload = function () {"
                   " setTimeout(function () { document.body.insertAdjacentHTML('beforeend', '" +
                       ScriptStringOf(GamePage(game.port())) + "'); }, 500); };</script></body></html>");
  const std::string address = http.url("/game");
  window->CurrentBrowser()->Navigate(address);
  EXPECT_TRUE(LoggedInWithin(kPageLoadMs + 2 * kBoundMs)) << LogText();
  WaitPumping(500);
  ExpectLoggedInThrough(game);
  EXPECT_LE(Lines(GamePageWithoutParametersLine(address)), 1);
}

// A question of ours up over the window, held as a box holds it, from the
// event loop: whileUp() runs once it is up, and it returns a round of the
// watch after done(). Every read that falls due meanwhile is left.
void HoldAQuestion(BrowserWindow* window, std::function<void()> whileUp, std::function<bool()> done) {
  QTimer::singleShot(0, window, [window, whileUp, done] {
    const QuestionOver question(window);
    whileUp();
    WaitPumpingUntil(done, 3 * kPageLoadMs, 10);
    WaitPumping(600);
  });
}

// Reads that fall due under a question run once it has returned: of a
// page of the platform on the game's host that carries the parameters (no
// watch reads it later), and of a game page past its watch's bound (named
// then, for the part of a set it shows) whose load ends late, under the
// question, and writes them then.
TEST_F(BrowserWindowRead, AReadThatFallsDueUnderAQuestionRunsOnceItReturns) {
  ShiftedClock clock;
  ArrivingPage picture;
  Open();
  BrowserControl* browser = window->CurrentBrowser();
  bool loaded = false;
  QObject::connect(browser, &BrowserControl::DownloadComplete, window, [&] { loaded = true; });
  std::vector<int> logins;
  SetLoginRunner([&logins](SessionContext& parsed) { logins.push_back(parsed.connection.serverPort); });

  http.SetResponse("/portal", 200, "<html>" + GamePage(1111) + "</html>");
  QObject::connect(
      browser, &BrowserControl::DocumentBegun, window,
      [&] {
        HoldAQuestion(
            window, [] {}, [&] { return loaded; });
      },
      Qt::SingleShotConnection);
  browser->Navigate(http.url("/portal"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, 2 * kPageLoadMs, 10)) << LogText();
  EXPECT_EQ(logins, std::vector<int>{1111});

  // The game page's picture comes when the test ends it.
  G().pageLoginDone = 0;  // as the window opened again leaves it
  http.SetResponse("/game", 200,
                   R"(<html><body>loading<script>var p = "&server_id=12"; p += "&ip=127.0.0.1";</script><img src=")" +
                       picture.url("/picture") +
                       "\"><script>window.onload = function () { document.body.insertAdjacentHTML('beforeend', '" +
                       ScriptStringOf(GamePage(2222)) + "'); };</script></body></html>");
  const std::string address = http.url("/game");
  loaded = false;
  browser->Navigate(address);
  // The program's clock runs on until the watch's bound has passed.
  QTimer hurry;
  QObject::connect(&hurry, &QTimer::timeout, window, [&] { clock.shiftMs += 2000; });
  hurry.start(200);
  ASSERT_TRUE(WaitRealUntil([&] { return Lines(GamePageWithoutParametersLine(address)) > 0; }, 2 * kPageLoadMs))
      << LogText();
  hurry.stop();
  HoldAQuestion(
      window, [&] { picture.End(); }, [&] { return loaded; });
  EXPECT_TRUE(WaitPumpingUntil([&] { return logins.size() > 1; }, 2 * kPageLoadMs, 10)) << LogText();
  EXPECT_EQ(logins, (std::vector<int>{1111, 2222}));
}

// A page of the platform on the game's host whose picture never comes logs
// in from its document's readiness (no watch reads it), and one whose
// scripts keep it busy is never named as not answering: only a game page
// is.
TEST_F(BrowserWindowRead, APlatformPageOnTheGameHostIsReadWhenReadyAndNeverNamed) {
  CurrentTiming().pageReadMs = 1000;
  Open();
  std::vector<int> logins;
  SetLoginRunner([&logins](SessionContext& parsed) { logins.push_back(parsed.connection.serverPort); });
  http.SetResponse("/portal", 200, "<html>" + GamePage(1111) + "<img src=\"/never\"></html>");
  window->CurrentBrowser()->Navigate(http.url("/portal"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, kPageLoadMs, 10)) << LogText();

  G().pageLoginDone = 0;  // as the window opened again leaves it
  http.SetResponse("/busy", 200, "<html><body>busy</body></html>");
  bool ready = false;
  QObject::connect(
      window->CurrentBrowser(), &BrowserControl::DocumentReady, window,
      [&] {
        window->CurrentBrowser()->page()->runJavaScript(QStringLiteral("for (;;) {}"));
        ready = true;
      },
      Qt::SingleShotConnection);
  window->CurrentBrowser()->Navigate(http.url("/busy"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return ready; }, kPageLoadMs, 10));
  // The read of the busy page waits for it here, and gives it up.
  WaitPumping(3 * CurrentTiming().pageReadMs);
  EXPECT_EQ(LogLineTexts(), std::vector<std::string>{}) << LogText();
  EXPECT_EQ(logins, std::vector<int>{1111});
}

// The page the player is leaving (its next address does not answer) is
// neither read nor named by its watch: what its scripts write as it is left
// starts no login, and its bound passing names nothing.
enum class AsItIsLeft { WritesItsParameters, GivesNone };

struct LeftGamePage {
  const char* name;
  AsItIsLeft then;
};

void PrintTo(const LeftGamePage& c, std::ostream* os) { *os << c.name; }

class BrowserWindowGamePageLeft : public BrowserWindowRead, public ::testing::WithParamInterface<LeftGamePage> {};

TEST_P(BrowserWindowGamePageLeft, IsNeitherReadNorNamed) {
  ShiftedClock clock;
  Open();
  std::vector<int> logins;
  SetLoginRunner([&logins](SessionContext& parsed) { logins.push_back(parsed.connection.serverPort); });
  // Part of a set: named at its bound, were it not left.
  BrowserControl* browser =
      OpenGamePage(R"(<html><body>loading<script>var p = "&ip=127.0.0.1"; p += "&port=4444";</script></body></html>)");
  ASSERT_NE(browser, nullptr);

  browser->Navigate(http.url("/never"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/never") > 0; }, kPageLoadMs, 10));
  if (GetParam().then == AsItIsLeft::WritesItsParameters) {
    browser->page()->runJavaScript(QString::fromStdString("document.body.insertAdjacentHTML('beforeend', '" +
                                                          ScriptStringOf(GamePage(1111)) + "');"));
  } else {
    clock.shiftMs += CurrentTiming().pageArrivalMs;
  }
  WaitPumping(2000);  // rounds of the watch
  EXPECT_TRUE(logins.empty());
  EXPECT_EQ(LogLineTexts(), std::vector<std::string>{}) << LogText();
}

INSTANTIATE_TEST_SUITE_P(Pages, BrowserWindowGamePageLeft,
                         ::testing::Values(LeftGamePage{"WritingItsParameters", AsItIsLeft::WritesItsParameters},
                                           LeftGamePage{"GivingNone", AsItIsLeft::GivesNone}),
                         [](const ::testing::TestParamInfo<LeftGamePage>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace yz::test
