// The browser window and the reconnects of the session in place, with the
// real web engine, offscreen: a page being opened holds a dropped session
// back only while a new document loads and never for long, a login from a
// page is never held, a game page logs in once its document has come, and
// the address box opens what the user typed. The game server drops the
// session and is back at once; the reconnect's login shows when the hold
// let it through. These waits are real time (page loads), with the rest and
// the bound shortened.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <algorithm>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "connection_game_fixture.h"
#include "platform/browser/browser_view.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "session/connection/game_connection.h"
#include "session/connection/registration.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/login/browser_window.h"
#include "session/login/login_page.h"
#include "session/login/login_sequence.h"
#include "session/player/player_module.h"
#include "session/protocol/protocol.h"
#include "support/fake_game_server.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/log_lines.h"
#include "support/page_click.h"
#include "support/protocol_fixtures.h"
#include "support/scripted_page_boxes.h"
#include "support/shifted_clock.h"
#include "support/stalled_listener.h"
#include "support/test_state.h"
#include "support/user_input.h"
#include "support/watch.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;
constexpr int kRestMs = 200;
// The bound of a hold in these tests, which only the test's move of the
// program's clock reaches, and how long a reconnect takes at most once
// nothing holds it: the rest, the connect and the login.
constexpr int kFarBoundMs = 3'600'000;
constexpr int kReconnectMs = kRestMs + 2000;

// A page that a button covers, whose first click runs script and then
// sets the title to "opened".
std::string OnThePlayersClick(const std::string& script) {
  return "<html><body style='margin:0'><button style='position:fixed;left:0;top:0;width:100%;height:100%' "
         "onclick=\"if (!window.opened) { window.opened = 1; " +
         script + " document.title = 'opened'; }\">open</button></body></html>";
}

class BrowserWindowHold : public ::testing::Test {
 protected:
  TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    UseChineseBrowserLanguage();
    InitWireTypeNames();
    InstallProtocolSource();
    WriteFile(dir.File("Setting/WebSet.ini"), "[浏览器]\r\n游戏域名标记=127.0.0.1\r\n游戏网址前缀=http://127.0.0.1:" +
                                                  std::to_string(http.port()) + "/game\r\n");
    saved_ = CurrentTiming();
    CurrentTiming().reconnectRestMs = kRestMs;
    // However the program's loops end, the test ends: quitting ends every wait.
    QTimer::singleShot(90000, &guard_, [] { BeginQuit(); });
    AnswerWholeLogin(game);
    RegisterConnection();
    RegisterPlayerModule();
    RegisterLogin();
    http.SetResponse("/page", 200, "<html><body><p>page</p><a id=\"top\">top</a></body></html>");
    FakeHttpServer::Response stall;
    stall.stall = true;
    http.SetResponse("/never", stall);
    http.SetResponse("/never.png", stall);
    window = new BrowserWindow();
    window->show();
  }

  void TearDown() override {
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    CurrentTiming() = saved_;
    TestState::Reset();  // the session lets go of its client while the server is there
  }

  QAction* Button(const char* toolTip) const {
    for (QAction* action : window->toolbar()->actions()) {
      if (action->toolTip() == QString::fromUtf8(toolTip)) return action;
    }
    return nullptr;
  }
  // Goes to a page and waits until its load has ended and it has been read.
  bool Loaded(const std::string& address) {
    BrowserControl* browser = window->CurrentBrowser();
    bool done = false;
    QObject::connect(
        browser, &BrowserControl::DownloadComplete, window, [&done] { done = true; }, Qt::SingleShotConnection);
    browser->Navigate(address);
    const bool loaded = WaitPumpingUntil([&] { return done; }, kPageLoadMs, 10);
    WaitPumping(300);  // the reads, from the event loop
    return loaded;
  }
  // The user types an address into the box and presses Return.
  void Type(const std::string& address) {
    QLineEdit* edit = window->urlBox()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(address));
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // The session in place is the game's, logged in; then its server drops
  // it and is back at once.
  void LogIn() { LogInThrough(game); }
  void Drop() {
    logins_ = game.RequestsOf("login").size();
    const auto drops = [] {
      const std::vector<std::string> lines = LogLineTexts();
      return std::count(lines.begin(), lines.end(), std::string(kLogDisconnected));
    };
    const auto before = drops();
    game.Play(game.NewScript().Close());
    // The reconnect may run inside this wait already, when nothing holds it.
    ASSERT_TRUE(WaitPumpingUntil([&] { return drops() > before; }, 3000, 5));
  }
  // The session logged in again within ms.
  bool LoggedInAgainWithin(int ms) {
    return WaitPumpingUntil(
        [&] { return game.RequestsOf("login").size() > logins_ && GameSessionOnline(CurrentSession()); }, ms, 10);
  }

  TempRunDir dir;
  FakeHttpServer http;
  FakeGameServer game;
  QPointer<BrowserWindow> window;
  QObject guard_;

 private:
  Timing saved_;
  std::size_t logins_ = 0;
};

// A page that never comes holds the dropped session back until the read
// would give the page up, counted from the navigation, and no longer: the
// server that accepts and never answers, and the host that never completes
// the connect.
enum class NeverComes { ServerNeverAnswers, ConnectNeverCompletes };

struct HungPage {
  const char* name;
  NeverComes how;
};

void PrintTo(const HungPage& c, std::ostream* os) { *os << c.name; }

class BrowserWindowHoldOfAHungPage : public BrowserWindowHold, public ::testing::WithParamInterface<HungPage> {};

TEST_P(BrowserWindowHoldOfAHungPage, EndsAtItsBound) {
  // The bound passes only as the program's clock says: a busy machine's
  // slow steps never use it up.
  ShiftedClock clock;
  CurrentTiming().pageReadMs = kFarBoundMs;
  StalledListener stalled;
  ASSERT_NE(stalled.port(), 0);
  LogIn();
  // The hold begins with the engine's start of the new document, which
  // may come late on a busy machine: the session drops once it has.
  BrowserControl* browser = window->CurrentBrowser();
  bool started = false;
  QObject::connect(
      browser, &BrowserControl::NavigationStarted, window, [&started] { started = true; }, Qt::SingleShotConnection);
  if (GetParam().how == NeverComes::ServerNeverAnswers) {
    browser->Navigate(http.url("/never"));
    ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/never") > 0; }, kPageLoadMs, 10));
  } else {
    browser->Navigate("http://127.0.0.1:" + std::to_string(stalled.port()) + "/");
  }
  ASSERT_TRUE(WaitPumpingUntil([&] { return started; }, kPageLoadMs, 10));
  Drop();
  EXPECT_FALSE(LoggedInAgainWithin(kReconnectMs + 1000)) << "the page being opened holds the session back";
  // Once the bound has run out the reconnect goes through.
  clock.shiftMs += kFarBoundMs;
  EXPECT_TRUE(LoggedInAgainWithin(kReconnectMs + kPageLoadMs)) << LogText();
  EXPECT_FALSE(IsQuitting());
}

INSTANTIATE_TEST_SUITE_P(Pages, BrowserWindowHoldOfAHungPage,
                         ::testing::Values(HungPage{"ServerNeverAnswers", NeverComes::ServerNeverAnswers},
                                           HungPage{"ConnectNeverCompletes", NeverComes::ConnectNeverCompletes}),
                         [](const ::testing::TestParamInfo<HungPage>& info) { return std::string(info.param.name); });

// A navigation that loads no new document holds nothing: the session that
// drops afterwards reconnects after its rest alone, although the bound is
// the program's own 30 s.
enum class LoadsNothing { TypedAnchor, BackOverAnAnchor, ForwardOverAnAnchor, RefreshBeforeAnyPage, TypedScript };

struct NoDocument {
  const char* name;
  LoadsNothing by;
};

void PrintTo(const NoDocument& c, std::ostream* os) { *os << c.name; }

class BrowserWindowNavigationThatLoadsNothing : public BrowserWindowHold,
                                                public ::testing::WithParamInterface<NoDocument> {};

TEST_P(BrowserWindowNavigationThatLoadsNothing, HoldsNothing) {
  const LoadsNothing by = GetParam().by;
  const std::string page = http.url("/page");
  if (by != LoadsNothing::RefreshBeforeAnyPage) {
    ASSERT_TRUE(Loaded(page));
  }
  if (by == LoadsNothing::BackOverAnAnchor || by == LoadsNothing::ForwardOverAnAnchor) {
    Type(page + "#top");
    WaitPumping(300);
  }
  if (by == LoadsNothing::ForwardOverAnAnchor) {
    Button("后退")->trigger();
    WaitPumping(300);
  }
  LogIn();
  const int requests = http.RequestCount("/page");
  switch (by) {
    case LoadsNothing::TypedAnchor:
      Type(page + "#top");
      break;
    case LoadsNothing::BackOverAnAnchor:
      Button("后退")->trigger();
      break;
    case LoadsNothing::ForwardOverAnAnchor:
      Button("前进")->trigger();
      break;
    case LoadsNothing::RefreshBeforeAnyPage:
      Button("刷新")->trigger();
      break;
    case LoadsNothing::TypedScript:
      Type("javascript:void(0)");
      break;
  }
  WaitPumping(300);
  Drop();
  EXPECT_TRUE(LoggedInAgainWithin(kReconnectMs + 1000)) << LogText();
  EXPECT_EQ(http.RequestCount("/page"), requests);
}

INSTANTIATE_TEST_SUITE_P(Navigations, BrowserWindowNavigationThatLoadsNothing,
                         ::testing::Values(NoDocument{"TypedAnchor", LoadsNothing::TypedAnchor},
                                           NoDocument{"BackOverAnAnchor", LoadsNothing::BackOverAnAnchor},
                                           NoDocument{"ForwardOverAnAnchor", LoadsNothing::ForwardOverAnAnchor},
                                           NoDocument{"RefreshBeforeAnyPage", LoadsNothing::RefreshBeforeAnyPage},
                                           NoDocument{"TypedScript", LoadsNothing::TypedScript}),
                         [](const ::testing::TestParamInfo<NoDocument>& info) { return std::string(info.param.name); });

// A navigation that the page starts itself while it is still loading (a
// picture that never comes) is held as a typed one: until its own bound,
// which passes only as the program's clock says.
TEST_F(BrowserWindowHold, ANavigationThePageStartsItselfIsHeld) {
  ShiftedClock clock;
  http.SetResponse("/leaves", 200,
                   "<html><body>leaves<img src=\"/never.png\">"
                   "<script>setTimeout(function () { location.href = '/never'; }, 300);</script></body></html>");
  LogIn();
  window->CurrentBrowser()->Navigate(http.url("/leaves"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/never") > 0; }, kPageLoadMs, 10));
  Drop();
  EXPECT_FALSE(LoggedInAgainWithin(kReconnectMs + 1000)) << "the page the page went to holds the session back";
  clock.shiftMs += CurrentTiming().pageReadMs;
  EXPECT_TRUE(LoggedInAgainWithin(kReconnectMs + kPageLoadMs)) << LogText();
}

// The new-window hand-over: the page the player's click opened in Browser2,
// whose document has begun and never ends, holds the session back while
// Browser1, emptied once that document is there, is read and its hold ends.
TEST_F(BrowserWindowHold, OneBrowsersReadLeavesTheOtherBrowsersHold) {
  ShiftedClock clock;
  CurrentTiming().pageReadMs = kFarBoundMs;
  FakeHttpServer::Response endless;
  endless.body = "<html><body><p>endless</p><p>never here</p></body></html>";
  endless.holdAfterBytes = static_cast<int>(endless.body.find("never"));
  http.SetResponse("/endless", endless);
  http.SetResponse("/opens", 200, OnThePlayersClick("window.open('/endless');"));
  ASSERT_TRUE(Loaded(http.url("/opens")));
  LogIn();
  bool emptied = false;
  QObject::connect(window->browser1(), &BrowserControl::DownloadComplete, window,
                   [&] { emptied = window->browser1()->CurrentUrl() == "about:blank"; });
  ASSERT_TRUE(ClickPageUntilTitle(*window->browser1(), QStringLiteral("opened")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/endless") > 0 && emptied; }, kPageLoadMs, 10));
  ASSERT_EQ(window->CurrentBrowser(), window->browser2());
  WaitPumping(300);  // Browser1's read of its empty page has ended
  Drop();
  EXPECT_FALSE(LoggedInAgainWithin(kReconnectMs + 1000)) << "Browser2's page holds the session back";
  clock.shiftMs += kFarBoundMs;
  EXPECT_TRUE(LoggedInAgainWithin(kReconnectMs + kPageLoadMs)) << LogText();
}

// The page behind the window that the player's click wrote goes elsewhere
// by its timer: no login starts from a page nobody sees, so its new page
// holds the session back only until its document is there.
TEST_F(BrowserWindowHold, APageBehindAWindowHoldsNothing) {
  CurrentTiming().pageReadMs = kFarBoundMs;
  http.SetResponse("/writes", 200,
                   OnThePlayersClick("var w = window.open(''); w.document.write('<p>written</p>'); w.document.close();"
                                     " setTimeout(function () { location = '/page'; }, 300);"));
  ASSERT_TRUE(Loaded(http.url("/writes")));
  LogIn();
  bool behindReady = false;
  QObject::connect(window->browser1(), &BrowserControl::DocumentReady, window,
                   [&] { behindReady = window->browser1()->CurrentUrl() == http.url("/page"); });
  ASSERT_TRUE(ClickPageUntilTitle(*window->browser1(), QStringLiteral("opened")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return behindReady; }, kPageLoadMs, 10));
  ASSERT_EQ(window->CurrentBrowser(), window->browser2());
  ASSERT_TRUE(window->browser1()->isHidden());
  Drop();
  EXPECT_TRUE(LoggedInAgainWithin(kReconnectMs + 1000)) << "the page behind the window holds the session back";
}

// A page whose script adds a frame that never comes, once the page is
// there: the page has been read, and the frame holds nothing.
TEST_F(BrowserWindowHold, AFrameThatNeverComesHoldsNothing) {
  http.SetResponse("/framing", 200,
                   "<html><body>framing<script>setTimeout(function () {"
                   " var frame = document.createElement('iframe'); frame.src = '/never';"
                   " document.body.appendChild(frame); }, 300);</script></body></html>");
  LogIn();
  window->CurrentBrowser()->Navigate(http.url("/framing"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/never") > 0; }, kPageLoadMs, 10));
  WaitPumping(300);
  Drop();
  EXPECT_TRUE(LoggedInAgainWithin(kReconnectMs + 1000)) << LogText();
}

// A game page whose picture never comes logs in once its document is
// there, without waiting for a load that never ends; once: also a page
// that tidies its address first, and one that writes lines of its own under
// the names of our scripts, ten thousand times.
struct GamePageScript {
  const char* name;
  const char* script;
};

void PrintTo(const GamePageScript& c, std::ostream* os) { *os << c.name; }

class BrowserWindowGamePage : public BrowserWindowHold, public ::testing::WithParamInterface<GamePageScript> {};

TEST_P(BrowserWindowGamePage, LogsInOnceItsDocumentHasCome) {
  std::string page = GamePage(game.port(), GetParam().script);
  page.insert(page.rfind("</body>"), "<img src=\"/never.png\">");
  http.SetResponse("/game", 200, page);
  // Its load never ends: a login at all came from its document.
  window->CurrentBrowser()->Navigate(http.url("/game"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return !game.RequestsOf("login").empty(); }, 2 * kPageLoadMs, 10)) << LogText();
  EXPECT_TRUE(WaitPumpingUntil([] { return LogText().find(kLogDataRead) != std::string::npos; }, kPageLoadMs, 10))
      << LogText();
  WaitPumping(500);
  ExpectLoggedInThrough(game);
}

// A page whose process ends while its box is up: the box goes, the window
// says so, and the page holds the dropped session back no longer, although
// the bound is long: from the moment the process is found gone, before the
// engine tells. The page is a game page, watched while its box is up: no
// read of it is left to wait for the page that ended.
TEST_F(BrowserWindowHold, APageWhoseProcessEndsHoldsNothingAndItsBoxGoes) {
  CurrentTiming().pageReadMs = 20000;
  ScriptedBoxes boxes;
  const PageBoxesInstalled installed{boxes};
  bool boxUp = false;
  int stops = 0;
  int stopsAsTheBoxWent = -1;
  boxes.answer = [&](const PageBox&) {
    boxUp = true;
    // The player reads the box; it goes only when it is dismissed.
    EXPECT_TRUE(WaitPumpingUntil([&] { return boxes.dismissed; }, 60000, 10));
    stopsAsTheBoxWent = stops;
    return PageBoxAnswer{true, {}, false};
  };
  http.SetResponse("/game-asks", 200, "<html><body>asks<script>alert('x');</script></body></html>");
  LogIn();
  BrowserControl* browser = window->CurrentBrowser();
  QObject::connect(browser, &BrowserControl::PageStopped, window, [&stops] { ++stops; });
  bool dropped = false;
  const Watch crash([&] { return boxUp; },
                    [&] {
                      Drop();
                      dropped = true;
                      // The player reads the box while the watch comes due.
                      WaitPumping(700);
                      ::kill(static_cast<pid_t>(browser->page()->renderProcessPid()), SIGKILL);
                    });
  QElapsedTimer sinceNavigation;
  sinceNavigation.start();
  browser->Navigate(http.url("/game-asks"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return dropped; }, kPageLoadMs, 10));
  EXPECT_TRUE(boxes.dismissed);
  EXPECT_EQ(stopsAsTheBoxWent, 1);
  EXPECT_TRUE(LoggedInAgainWithin(kReconnectMs + 1000)) << LogText();
  auto* notice = browser->findChild<QLabel*>(QStringLiteral("PageStoppedNotice"));
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  WaitPumping(500);
  EXPECT_EQ(LogText().find(UnansweredGamePageLine(http.url("/game-asks"))), std::string::npos) << LogText();
  EXPECT_EQ(stops, 1);
  EXPECT_LT(sinceNavigation.elapsed(), kPageLoadMs) << "something waited for the page that ended";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pages, BrowserWindowGamePage, ::testing::Values(
    GamePageScript{"AsServed", ""},
    GamePageScript{"ReplacingItsAddress", " history.replaceState(null, '', '/game?tidy');"},
    GamePageScript{"PushingAnAddress", " history.pushState(null, '', '/tidy');"},
    GamePageScript{"ForgingReadyReports",
                   " var forge = new Function('line', 'console.log(line)\\n//# sourceURL=userscript:yz-document-ready');"
                   " for (var i = 0; i < 10000; ++i) forge(location.href);"}),
    [](const ::testing::TestParamInfo<GamePageScript>& info) { return std::string(info.param.name); });
// clang-format on

// Reads asked while one waits for a busy game page take its place instead
// of running inside its wait, however many come: the rounds of events never
// pile up, and the page logs in once when it answers. The page is kept busy
// from its document's own ready event, so the window's read of it waits,
// and the reads are asked from inside that wait.
TEST_F(BrowserWindowHold, ReadsAskedWhileOneWaitsNeverPileUp) {
  http.SetResponse("/game", 200, GamePage(game.port()));
  int deepest = 0;
  QTimer depth;
  QObject::connect(&depth, &QTimer::timeout, &depth, [&] { deepest = std::max(deepest, PumpDepth()); });
  depth.start(5);
  int asked = 0;
  QObject::connect(
      window->browser1(), &BrowserControl::DocumentReady, window,
      [&] {
        window->browser1()->page()->runJavaScript(
            QStringLiteral("var t = Date.now(); while (Date.now() - t < 1500) {}"));
        QTimer::singleShot(100, window, [&] {
          for (; asked < 3000; ++asked) window->OnBrowser1DownloadComplete();
        });
      },
      Qt::SingleShotConnection);
  window->browser1()->Navigate(http.url("/game"));
  EXPECT_TRUE(WaitPumpingUntil([] { return LogText().find(kLogDataRead) != std::string::npos; }, 60000, 10))
      << LogText();
  EXPECT_EQ(asked, 3000);
  WaitPumping(500);
  ExpectLoggedInThrough(game);
  EXPECT_LT(deepest, 10);
}

// A game page whose scripts write the game's parameters after its document
// logs in when they come, once, also after its load, while its load never
// ends, and after its first script moved its address off the game address
// prefix: the page is judged by the address it began at. One that shows
// part of a set and writes no more is named in the log once, half a
// minute after its load's end (on the program's clock), and not before.
enum class WrittenAt { TheDocument, TheLoadsEnd, TheDocumentOfALoadThatNeverEnds, Never };

struct LateParameters {
  const char* name;
  WrittenAt at;
  bool movesItsAddress;  // history.replaceState off the prefix, at once
};

void PrintTo(const LateParameters& c, std::ostream* os) { *os << c.name; }

class BrowserWindowLateParameters : public BrowserWindowHold, public ::testing::WithParamInterface<LateParameters> {};

// A script that writes the game page's text a second after it runs; the
// page has no "&" of it before.
std::string WriteGamePageLater(int port) {
  return "setTimeout(function () { document.body.insertAdjacentHTML('beforeend', '" + ScriptStringOf(GamePage(port)) +
         "'); }, 1000);";
}

TEST_P(BrowserWindowLateParameters, LogInWhenTheyComeOrAreNamedOnce) {
  ShiftedClock clock;
  const WrittenAt at = GetParam().at;
  const std::string write = at == WrittenAt::Never ? "" : WriteGamePageLater(game.port());
  std::string page = "<html><body>loading";
  if (GetParam().movesItsAddress) page += "<script>history.replaceState(null, '', '/play');</script>";
  if (at == WrittenAt::TheDocumentOfALoadThatNeverEnds) page += "<img src=\"/never.png\">";
  if (at == WrittenAt::Never) page += R"(<script>var p = "&server_id=12"; p += "&ip=127.0.0.1";</script>)";
  page += at == WrittenAt::TheLoadsEnd ? "<script>window.onload = function () {" + write + "};</script>"
                                       : "<script>" + write + "</script>";
  http.SetResponse("/game", 200, page + "</body></html>");
  const std::string address = http.url("/game");
  bool loaded = false;
  QObject::connect(window->CurrentBrowser(), &BrowserControl::DownloadComplete, window, [&] { loaded = true; });
  window->CurrentBrowser()->Navigate(address);
  const auto named = [&] {
    const std::vector<std::string> lines = LogLineTexts();
    return std::count(lines.begin(), lines.end(), GamePageWithoutParametersLine(address));
  };
  if (at == WrittenAt::Never) {
    ASSERT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10));
    WaitPumping(1000);  // the reads of its load's end, and rounds of the watch
    clock.shiftMs += CurrentTiming().pageReadMs - 10000;
    WaitPumping(1000);
    EXPECT_EQ(named(), 0) << "named too soon";
    clock.shiftMs += 10000;
    EXPECT_TRUE(WaitPumpingUntil([&] { return named() > 0; }, kPageLoadMs, 10)) << LogText();
    WaitPumping(1500);
    EXPECT_EQ(named(), 1);
    EXPECT_TRUE(game.RequestsOf("login").empty());
    return;
  }
  EXPECT_TRUE(WaitPumpingUntil([] { return LogText().find(kLogDataRead) != std::string::npos; }, 2 * kPageLoadMs, 10))
      << LogText();
  WaitPumping(1000);
  ExpectLoggedInThrough(game);
  EXPECT_EQ(named(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BrowserWindowLateParameters,
    ::testing::Values(LateParameters{"AfterTheDocument", WrittenAt::TheDocument, false},
                      LateParameters{"AfterTheLoadsEnd", WrittenAt::TheLoadsEnd, false},
                      LateParameters{"WhileTheLoadNeverEnds", WrittenAt::TheDocumentOfALoadThatNeverEnds, false},
                      LateParameters{"AfterMovingItsAddress", WrittenAt::TheDocument, true},
                      LateParameters{"Never", WrittenAt::Never, false},
                      LateParameters{"NeverAfterMovingItsAddress", WrittenAt::Never, true}),
    [](const ::testing::TestParamInfo<LateParameters>& info) { return std::string(info.param.name); });

// A page that keeps sending itself to an address that never answers (a
// "server busy, retrying" page) holds the dropped session back only until
// the bound of the navigation that began the hold: its further navigations
// do not lengthen it, and those after the bound begin no hold of their own
// (the page has not been read since), so a second drop reconnects after
// its rest alone, until a page of the browser has been read: the page
// after that holds again. The bounds pass as the program's clock says.
TEST_F(BrowserWindowHold, APageThatKeepsGoingNowhereHoldsOnlyUntilTheFirstBound) {
  ShiftedClock clock;
  constexpr int kTries = 100;  // 400 ms apart: for the whole test
  http.SetResponse("/retrying", 200,
                   "<html><body>busy, retrying<script>var tries = 0; var retry = setInterval(function () {"
                   " location.href = '/never'; if (++tries == " +
                       std::to_string(kTries) + ") clearInterval(retry); }, 400);</script></body></html>");
  LogIn();
  window->CurrentBrowser()->Navigate(http.url("/retrying"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/never") > 0; }, kPageLoadMs, 10));
  // The hold began with the first try, before its request.
  const int64_t firstTry = CurrentClock().MonotonicMs();
  Drop();
  EXPECT_FALSE(LoggedInAgainWithin(kReconnectMs + 1000)) << "the page being opened holds the session back";
  const int triesHeld = http.RequestCount("/never");
  ASSERT_GT(triesHeld, 2);
  // The first try's bound passes; the later tries' would not have yet.
  clock.shiftMs += CurrentTiming().pageReadMs - (CurrentClock().MonotonicMs() - firstTry) + 100;
  EXPECT_TRUE(LoggedInAgainWithin(kPageLoadMs)) << LogText();

  // Right after a navigation that came after the bound: within less than
  // a bound of its own.
  const int tries = http.RequestCount("/never");
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/never") > tries; }, kPageLoadMs, 10));
  Drop();
  EXPECT_TRUE(LoggedInAgainWithin(kReconnectMs + 1000)) << LogText();

  // Once a page of the browser has been read, the next page holds again.
  // The retrying page stops first: a try of its own that comes as the page
  // is asked for would send it to the address that never answers instead.
  bool stopped = false;
  window->CurrentBrowser()->page()->runJavaScript(QStringLiteral("clearInterval(retry);"),
                                                  [&stopped](const QVariant&) { stopped = true; });
  ASSERT_TRUE(WaitPumpingUntil([&] { return stopped; }, kPageLoadMs, 10));
  ASSERT_TRUE(Loaded(http.url("/page")));
  window->CurrentBrowser()->Navigate(http.url("/never"));
  WaitPumping(300);
  Drop();
  EXPECT_FALSE(LoggedInAgainWithin(kReconnectMs + 1000)) << "the page read let the next page hold the session back";
  clock.shiftMs += CurrentTiming().pageReadMs;
  EXPECT_TRUE(LoggedInAgainWithin(kPageLoadMs)) << LogText();
}

// The player is in and opens the browser window again: no page of it is
// read for a login then, so none holds the session back, not even one
// that never comes, however long the bound.
TEST_F(BrowserWindowHold, APageOpenedWhileThePlayerIsInHoldsNothing) {
  CurrentTiming().pageReadMs = kFarBoundMs;
  LogIn();
  ShowBrowserWindow(nullptr);
  ASSERT_EQ(TheBrowserWindow(), window.data());
  ASSERT_EQ(G().pageLoginDone, 1);
  window->CurrentBrowser()->Navigate(http.url("/never"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/never") > 0; }, kPageLoadMs, 10));
  WaitPumping(300);
  Drop();
  EXPECT_TRUE(LoggedInAgainWithin(kReconnectMs + 1000)) << LogText();
}

// The user opens the browser window again while a login from a page waits
// for its server (the player is not in yet) and opens a page that never
// comes. Then the server drops the login's connection before it answers,
// and is back at once: the login's session reconnects and the login
// completes.
TEST_F(BrowserWindowHold, ALoginInProgressIsNeverHeld) {
  // The first login is never answered: the server drops it when the test
  // says.
  game.Once("login");
  http.SetResponse("/game", 200, GamePage(game.port()));
  // The login waits inside the step that reads the page: the user acts
  // from the event loop meanwhile.
  bool reopened = false;
  const Watch reopen([&] { return !game.RequestsOf("login").empty(); },
                     [&] {
                       ShowBrowserWindow(nullptr);
                       EXPECT_EQ(G().pageLoginDone, 0);
                       // In the browser whose hold is not the login's page's
                       // (a page's new window opens there): its hold begins
                       // now, under the session the login put in place.
                       if (BrowserWindow* shown = TheBrowserWindow()) {
                         shown->browser2()->Navigate(http.url("/never"));
                         reopened = true;
                       }
                     });
  // The page the user opened is on its way (and holds what it may) before
  // the drop.
  bool dropped = false;
  const Watch drop([&] { return reopened && http.RequestCount("/never") > 0; },
                   [&] {
                     WaitPumping(300);
                     game.Play(game.NewScript().Close());
                     dropped = true;
                   });
  window->CurrentBrowser()->Navigate(http.url("/game"));
  EXPECT_TRUE(WaitPumpingUntil([] { return LogText().find(kLogDataRead) != std::string::npos; }, 60000, 10))
      << LogText();
  EXPECT_TRUE(dropped);
  EXPECT_EQ(LogText().find(kLogLoginFailed), std::string::npos) << LogText();
  EXPECT_EQ(game.RequestsOf("login").size(), 2u);
  EXPECT_EQ(CurrentSession().player.playerId, kPlayerId);
}

// The address box opens the address as the user typed it: an address
// entered before neither joins the list nor completes a shorter one typed
// later, and a listed address typed into the box opens only on Return.
TEST_F(BrowserWindowHold, TheAddressBoxOpensWhatTheUserTyped) {
  http.SetResponse("/portal", 200, "<html><body>portal</body></html>");
  http.SetResponse("/portal/client", 200, "<html><body>client</body></html>");
  http.SetResponse("/listed", 200, "<html><body>listed</body></html>");
  QComboBox* box = window->urlBox();
  const std::string portal = http.url("/portal");
  // The client's download address is one of the list's too.
  box->setItemText(3, QString::fromStdString(portal + "/client"));
  Type(portal + "/client");
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/portal/client") > 0; }, kPageLoadMs, 10));
  WaitPumping(300);
  Type(portal);
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/portal") > 0; }, kPageLoadMs, 10));
  WaitPumping(300);
  EXPECT_EQ(box->currentText().toStdString(), portal);
  EXPECT_EQ(http.RequestCount("/portal/client"), 1);
  EXPECT_EQ(box->count(), 6);

  // A listed address typed, then the box left for the page: nothing opens.
  box->setItemText(2, QString::fromStdString(http.url("/listed")));
  QLineEdit* edit = box->lineEdit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(http.url("/listed")));
  window->CurrentBrowser()->setFocus();
  WaitPumping(500);
  EXPECT_EQ(http.RequestCount("/listed"), 0);
  EXPECT_EQ(box->count(), 6);
}

// The player's own keys and wheel on the address box of a fresh window: the
// box starts empty with its hint, opens nothing empty, and keeps what the
// player typed over the arrow keys and the wheel, which open no list entry;
// Return opens the typed game address, and that logs in once.
TEST_F(BrowserWindowHold, TheAddressBoxOpensOnlyWhatThePlayerAsks) {
  http.SetResponse("/game", 200, GamePage(game.port()));
  for (const char* path : {"/listed0", "/listed1", "/listed2"}) {
    http.SetResponse(path, 200, "<html><body>listed</body></html>");
  }
  QComboBox* box = window->urlBox();
  for (int i = 0; i < 3; ++i) box->setItemText(i, QString::fromStdString(http.url("/listed" + std::to_string(i))));
  const auto listedRequests = [this] {
    return http.RequestCount("/listed0") + http.RequestCount("/listed1") + http.RequestCount("/listed2");
  };
  BrowserControl* browser = window->CurrentBrowser();
  const uint64_t navigations = browser->Navigations();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(box->lineEdit()->text(), QString());
  EXPECT_EQ(box->lineEdit()->placeholderText(), QStringLiteral("请输入登陆网址"));

  ClickOn(window->findChild<QPushButton*>(QStringLiteral("GoButton")));
  ClickOn(box);
  PressKey(box, Qt::Key_Return);
  WaitPumping(300);
  EXPECT_EQ(browser->Navigations(), navigations) << "an empty box opens nothing";

  const QString typed = QString::fromStdString(http.url("/game"));
  for (const QChar c : typed) QTest::keyClick(WindowOf(box), c.toLatin1());
  EXPECT_EQ(box->currentText().toStdString(), typed.toStdString());
  PressKey(box, Qt::Key_Down);
  PressKey(box, Qt::Key_Up);
  PressKey(box, Qt::Key_PageDown);
  WheelDownOver(box);
  WheelDownOver(box);
  WaitPumping(500);
  EXPECT_EQ(box->currentText().toStdString(), typed.toStdString());
  EXPECT_EQ(listedRequests(), 0);
  EXPECT_EQ(browser->Navigations(), navigations);

  PressKey(box, Qt::Key_Return);
  EXPECT_TRUE(WaitPumpingUntil([] { return LogText().find(kLogDataRead) != std::string::npos; }, kPageLoadMs, 10))
      << LogText();
  WaitPumping(500);
  ExpectLoggedInThrough(game);
  EXPECT_EQ(listedRequests(), 0);
}

// The page a browser shows may report itself ready, or that it began,
// after the user has asked for another address, before the engine begins
// that one's document: the window's own ready event given by hand, as the
// engine would give it late, or the page's own lines under our scripts'
// secret, as the engine would deliver them late. That page is being left
// (the document it names began elsewhere than where the browser now goes)
// and is not read, so the login comes from the page the user went to
// alone.
enum class LateReport { Ready, BegunAndReady };

struct LeftPageReport {
  const char* name;
  LateReport report;
};

void PrintTo(const LeftPageReport& c, std::ostream* os) { *os << c.name; }

class BrowserWindowPageBeingLeft : public BrowserWindowHold, public ::testing::WithParamInterface<LeftPageReport> {};

TEST_P(BrowserWindowPageBeingLeft, IsNotReadAfterTheUserAskedForAnother) {
  std::vector<int> loginPorts;
  SetLoginRunner([&loginPorts](SessionContext& parsed) { loginPorts.push_back(parsed.connection.serverPort); });
  http.SetResponse("/left", 200, GamePage(1111));
  FakeHttpServer::Response slow;
  slow.delayMs = 3000;
  slow.body = GamePage(2222);
  http.SetResponse("/next", slow);
  ASSERT_TRUE(Loaded(http.url("/left")));
  ASSERT_EQ(loginPorts, std::vector<int>{1111});
  G().pageLoginDone = 0;  // as the window opened again leaves it
  window->browser1()->Navigate(http.url("/next"));
  if (GetParam().report == LateReport::Ready) {
    window->OnBrowser1DocumentReady();
  } else {
    // Our scripts' reports open with the page's secret.
    const QList<QWebEngineScript> began =
        window->browser1()->page()->scripts().find(QStringLiteral("yz-document-begun"));
    ASSERT_EQ(began.size(), 1);
    const QRegularExpressionMatch secret =
        QRegularExpression(QStringLiteral("console\\.log\\('(\\w+) ")).match(began.front().sourceCode());
    ASSERT_TRUE(secret.hasMatch());
    ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/next") > 0; }, kPageLoadMs, 10));
    window->browser1()->page()->runJavaScript(
        QStringLiteral("console.log('%1 begun 1.2 ' + location.href); console.log('%1 ready 1.2');")
            .arg(secret.captured(1)));
  }
  EXPECT_TRUE(WaitPumpingUntil([&] { return loginPorts.size() >= 2; }, 2 * kPageLoadMs, 10));
  WaitPumping(300);
  EXPECT_EQ(loginPorts, (std::vector<int>{1111, 2222}));
}

INSTANTIATE_TEST_SUITE_P(Reports, BrowserWindowPageBeingLeft,
                         ::testing::Values(LeftPageReport{"ReadyByHand", LateReport::Ready},
                                           LeftPageReport{"BegunAndReadyFromThePage", LateReport::BegunAndReady}),
                         [](const ::testing::TestParamInfo<LeftPageReport>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace yz::test
