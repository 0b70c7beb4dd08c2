// The browser window with the real web engine, offscreen: its toolbar and
// layout, the game's frames read where they stand, and a whole login from a game page served on
// 127.0.0.1 through the fake game server. These waits are real time (page
// loads), so the window's tests are few.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "connection_game_fixture.h"
#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "session/connection/game_connection.h"
#include "session/connection/registration.h"
#include "session/connection/second_clock.h"
#include "session/connection/session_hooks.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/login/browser_window.h"
#include "session/login/login_page.h"
#include "session/login/login_sequence.h"
#include "session/player/player_module.h"
#include "session/protocol/protocol.h"
#include "session/registry.h"
#include "support/fake_game_server.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/log_lines.h"
#include "support/protocol_fixtures.h"
#include "support/signal_frames.h"
#include "support/test_state.h"
#include "support/user_input.h"
#include "support/watch.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;

class BrowserWindowTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    // As the program does before its first browser.
    UseChineseBrowserLanguage();
    InitWireTypeNames();
    InstallProtocolSource();
    // The game's servers are the fake ones on this machine.
    WriteFile(dir.File("Setting/WebSet.ini"), "[浏览器]\r\n游戏域名标记=127.0.0.1\r\n游戏网址前缀=http://127.0.0.1:" +
                                                  std::to_string(http.port()) + "/game\r\n");
    http.SetResponse("/", 200, "<html><body>portal</body></html>");
    window = new BrowserWindow();
    window->show();
  }

  void TearDown() override {
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  QAction* Button(const char* toolTip) const {
    for (QAction* action : window->toolbar()->actions()) {
      if (action->toolTip() == QString::fromUtf8(toolTip)) return action;
    }
    return nullptr;
  }

  bool Requested(const std::string& path) {
    return WaitPumpingUntil([&] { return http.RequestCount(path) > 0; }, kPageLoadMs, 20);
  }

  TempRunDir dir;
  FakeHttpServer http;
  QPointer<BrowserWindow> window;
};

// Only the host of a web address may name a game server: a page anywhere
// else that merely mentions the marker must not receive the player's
// login.
TEST(GameHostAddress, OnlyTheHostOfAWebAddressCounts) {
  const struct Case {
    const char* address;
    bool game;
  } cases[] = {
      {"http://s1.game.example.com/index.html", true},
      {"https://S1.GAME.example.com", true},
      {"HTTP://s1.game.example.com:8080/?x=1", true},
      {"http://user:pw@s1.game.example.com/", true},
      {"http://evil.example/x?.game.", false},
      {"http://evil.example/.game./page", false},
      {"http://evil.example/#.game.", false},
      {"http://s1.game.example.com@evil.example/", false},
      {"http://a.game.x:pw@evil.example/", false},
      {"http://evil.example\\.game.example.com/", false},
      {"http://evil.example:8080.game./", false},
      {"ftp://s1.game.example.com/", false},
      {"file:///tmp/s1.game.example.com/page.html", false},
      {"about:blank", false},
      {"s1.game.example.com", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsGameHostAddress(c.address, ".game."), c.game) << c.address;
  }
  EXPECT_FALSE(IsGameHostAddress("http://s1.game.example.com/", ""));  // no marker, no game host
  EXPECT_TRUE(IsGameHostAddress("http://[::1]:8001/", "::1"));         // the port of a bracketed address goes
}

// The front browser's place in window coordinates.
QRect PlaceInWindow(const BrowserWindow& window, const QWidget* browser) {
  return QRect(browser->mapTo(&window, QPoint(0, 0)), browser->size());
}

TEST_F(BrowserWindowTest, TheBrowsersFillTheWindowBelowTheBars) {
  const auto expectFilled = [this](const char* when) {
    SCOPED_TRACE(when);
    QCoreApplication::processEvents();
    const int top = window->urlBar()->isHidden()
                        ? window->toolbar()->geometry().bottom() + 1
                        : window->urlBar()->mapTo(window, QPoint(0, 0)).y() + window->urlBar()->height();
    const QRect expected(0, top, window->width(), window->statusBar()->y() - top);
    EXPECT_EQ(PlaceInWindow(*window, window->browser1()), expected);
    EXPECT_EQ(window->browser2()->geometry(), window->browser1()->geometry());
    // The address box reaches the go button, which ends at the bar's edge.
    const QRect go = window->findChild<QWidget*>(QStringLiteral("GoButton"))->geometry();
    EXPECT_GT(window->urlBox()->width(), window->width() / 2);
    EXPECT_LE(window->urlBox()->geometry().right(), go.left());
    EXPECT_GT(go.right(), window->urlBar()->width() - 16);
  };
  QAction* toggle = Button("登陆游戏");
  ASSERT_TRUE(toggle);
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_FALSE(window->urlBar()->isHidden());
  expectFilled("as the window opens");
  EXPECT_EQ(G().firstLayoutPending, 0);

  window->OnBrowserToolbarButtonClicked(toggle);
  EXPECT_TRUE(window->urlBar()->isHidden());
  EXPECT_FALSE(toggle->isChecked());
  expectFilled("address bar hidden");
  window->resize(820, 520);
  expectFilled("resized without the address bar");

  window->OnBrowserToolbarButtonClicked(toggle);
  EXPECT_FALSE(window->urlBar()->isHidden());
  EXPECT_TRUE(toggle->isChecked());
  expectFilled("address bar shown again");
  window->resize(1000, 700);
  expectFilled("resized with the address bar");
}

// The toolbar's navigation buttons and the address list act on the browser
// in front, as a user clicks them.
TEST_F(BrowserWindowTest, ToolbarButtonsAndTheAddressListDriveTheBrowserInFront) {
  const auto url = [this](const char* path) { return QString::fromStdString(http.url(path)); };
  // Every page load that ended, with where the browser then stood.
  std::vector<QString> loads;
  QObject::connect(window->CurrentBrowser(), &QWebEngineView::loadFinished, window, [&](bool ok) {
    loads.push_back((ok ? "" : "failed ") + window->CurrentBrowser()->url().toString());
  });
  // Runs a step and waits for the load it starts. The count is taken before
  // the step, so a load that ends while the test is still busy elsewhere
  // (waiting for the request, say) is not missed.
  const auto loadsTo = [&](const QString& address, const std::function<void()>& step) {
    const std::size_t before = loads.size();
    step();
    const bool done = WaitPumpingUntil([&] { return loads.size() > before; }, kPageLoadMs, 20);
    EXPECT_EQ(loads.empty() ? QString() : loads.back(), address);
    return done && loads.back() == address;
  };
  const auto click = [this](const char* toolTip) { return [this, toolTip] { Button(toolTip)->trigger(); }; };
  const auto navigate = [this](const char* path) {
    return [this, path] { window->CurrentBrowser()->Navigate(http.url(path)); };
  };
  http.SetResponse("/one", 200, "<html><body>one</body></html>");
  http.SetResponse("/two", 200, "<html><body>two</body></html>");
  ASSERT_TRUE(loadsTo(url("/one"), navigate("/one")));
  ASSERT_TRUE(loadsTo(url("/two"), navigate("/two")));

  EXPECT_TRUE(loadsTo(url("/one"), click("后退")));
  EXPECT_TRUE(loadsTo(url("/two"), click("前进")));
  const int requestsBefore = http.RequestCount("/two");
  EXPECT_TRUE(loadsTo(url("/two"), click("刷新")));
  // The page finished loading, so its request reached the server first.
  EXPECT_GT(http.RequestCount("/two"), requestsBefore);

  // A page that never answers: stop gives the load up.
  FakeHttpServer::Response stall;
  stall.stall = true;
  http.SetResponse("/slow", stall);
  const std::size_t loadsBefore = loads.size();
  window->CurrentBrowser()->Navigate(http.url("/slow"));
  ASSERT_TRUE(Requested("/slow"));
  Button("停止")->trigger();
  ASSERT_TRUE(WaitPumpingUntil([&] { return loads.size() > loadsBefore; }, kPageLoadMs, 20));
  EXPECT_TRUE(loads.back().startsWith("failed ")) << loads.back().toStdString();

  // Picking a portal from the address list goes there at once.
  QComboBox* box = window->urlBox();
  ASSERT_EQ(box->count(), 6);
  box->setItemText(2, url("/portal3"));
  http.SetResponse("/portal3", 200, "<html><body>portal</body></html>");
  EXPECT_TRUE(loadsTo(url("/portal3"), [box] {
    box->setCurrentIndex(2);
    Q_EMIT box->activated(2);
  }));
  EXPECT_EQ(http.RequestCount("/portal3"), 1);
}

// An address pasted into the box with line breaks and tabs in it, as a
// player copies one from a chat or a mail, is the address without them:
// the box shows it so, and Return fetches it so. Pasted into the text
// there, the cursor stays after what was pasted.
TEST_F(BrowserWindowTest, APastedAddressLosesItsLineBreaksAndTabs) {
  const std::string host = "127.0.0.1:" + std::to_string(http.port());
  const struct Case {
    std::string there;  // in the box, the cursor before its last character
    std::string pasted;
    const char* path;
  } cases[] = {
      {"", "http://" + host + "/pas\nted1", "/pasted1"},
      {"", "\thttp://" + host + "/pasted2\r\n", "/pasted2"},
      {"", "http://127.0.\r\n0.1:" + std::to_string(http.port()) + "/past\ted3", "/pasted3"},
      {"http://" + host + "/X", "pas\r\n\tted4", "/pasted4"},
  };
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QLineEdit* edit = window->urlBox()->lineEdit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    http.SetResponse(c.path, 200, "<html><body>pasted</body></html>");
    QGuiApplication::clipboard()->setText(QString::fromStdString(c.pasted));
    ClickOn(edit);
    edit->setText(QString::fromStdString(c.there));
    PressKey(edit, Qt::Key_End);
    if (!c.there.empty()) PressKey(edit, Qt::Key_Left);
    PressKey(edit, Qt::Key_V, Qt::ControlModifier);
    PressKey(edit, Qt::Key_Delete);  // the "X" after the cursor
    EXPECT_EQ(edit->text().toStdString(), http.url(c.path));
    // The box shows where the browser goes from the Return on: the next
    // paste goes into a box that has settled.
    bool loaded = false;
    const QMetaObject::Connection loading =
        QObject::connect(window->CurrentBrowser(), &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
    PressKey(edit, Qt::Key_Return);
    EXPECT_TRUE(Requested(c.path));
    EXPECT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 20));
    QObject::disconnect(loading);
  }
  for (const auto& request : http.requests()) {
    EXPECT_EQ(request.path.find('%'), std::string::npos) << request.path;
  }
}

// Whatever the desktop's language, the browser asks for Chinese pages and
// its own pages are Chinese.
TEST_F(BrowserWindowTest, TheBrowserSpeaksChinese) {
  http.SetResponse("/lang", 200, "<html><body>lang</body></html>");
  window->CurrentBrowser()->Navigate(http.url("/lang"));
  ASSERT_TRUE(Requested("/lang"));
  for (const auto& request : http.requests()) {
    if (request.path == "/lang") {
      EXPECT_EQ(request.Header("Accept-Language").rfind("zh-CN", 0), 0u);
    }
  }
  // The page may still be loading: ask until it answers. Each answer lands
  // in a block the callbacks share, so a late one outlives the test safely.
  const auto language = std::make_shared<QString>();
  ASSERT_TRUE(WaitPumpingUntil(
      [&] {
        if (language->isEmpty()) {
          window->CurrentBrowser()->page()->runJavaScript(QStringLiteral("navigator.language"),
                                                          [language](const QVariant& v) { *language = v.toString(); });
        }
        return !language->isEmpty();
      },
      kPageLoadMs, 200));
  EXPECT_EQ(*language, QStringLiteral("zh-CN"));
}

// A whole set of the game's parameters, as a page gives it.
constexpr char kGameParameters[] =
    R"(<i v="&ip=127.0.0.1"></i><i v="&port=4444"></i><i v="&player_name=hero"></i><i v="&hash_code=h4sh"></i>)";

// A game page that shows a notice from its own server in a frame stays the
// browser's document and logs in once.
TEST_F(BrowserWindowTest, AGamePageWithANoticeFrameStaysAndLogsIn) {
  int logins = 0;
  SetLoginRunner([&logins](SessionContext&) { ++logins; });
  const std::string notice = http.url("/game-notice.html");
  http.SetResponse(
      "/game", 200,
      "<html><body>" + std::string(kGameParameters) + "<iframe src=\"" + notice + "\"></iframe></body></html>");
  http.SetResponse("/game-notice.html", 200, "<html><body>公告</body></html>");
  bool loaded = false;
  QObject::connect(window->browser1(), &QWebEngineView::loadFinished, window, [&loaded] { loaded = true; });
  window->browser1()->Navigate(http.url("/game"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return loaded && logins > 0; }, kPageLoadMs, 20));
  WaitPumping(500);  // room for a page that must not replace the game page
  EXPECT_EQ(window->browser1()->CurrentUrl(), http.url("/game"));
  EXPECT_EQ(http.RequestCount("/game-notice.html"), 1);
  EXPECT_EQ(logins, 1);
}

// A game page whose own body gives no parameters but shows the game's
// client in a frame of its own logs in once from that frame and stays the
// page shown: an iframe, a frameset with a bar over the client, a frame in
// a frame, beside a help link whose address holds "&ip=", a frame the page
// wrote itself (by script into an empty frame, or as srcdoc; the writing
// script's escaped copy of the parameters is none), a frame whose script
// moved its address off the prefix (judged by where it began, also in a
// page of the game's host off the prefix), a frame of its own origin outside
// the prefix; and a page whose script writes its parameters beside its
// escaped copy of them.
struct WrappedClient {
  const char* name;
  std::string page;
  bool logsIn;
  const char* path = "/game";  // where the page is served
};

void PrintTo(const WrappedClient& c, std::ostream* os) { *os << c.name; }

// Text as a script's double-quoted string holds it.
std::string EscapedInScript(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '"' || c == '/') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Text as an attribute's double-quoted value holds it.
std::string EscapedInAttribute(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '"') {
      escaped += "&quot;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The text of a page's first script.
std::string ScriptTextOf(const std::string& page) {
  const std::size_t from = page.find("<script>") + 8;
  return page.substr(from, page.find("</script>") - from);
}

class BrowserWindowWrappedClient : public BrowserWindowTest, public ::testing::WithParamInterface<WrappedClient> {};

TEST_P(BrowserWindowWrappedClient, LogsInOnceFromItsFrame) {
  std::vector<std::string> logins;
  SetLoginRunner([&logins](SessionContext& parsed) {
    logins.push_back(parsed.connection.serverIp + ":" + std::to_string(parsed.connection.serverPort));
  });
  http.SetResponse(GetParam().path, 200, GetParam().page);
  http.SetResponse("/game/bar.html", 200, "<html><body>bar</body></html>");
  http.SetResponse("/game/outer.html", 200, "<html><body><iframe src=\"/game/client.html\"></iframe></body></html>");
  http.SetResponse("/game/client.html", 200, "<html>" + GamePage(1111) + "</html>");
  http.SetResponse("/game/moving.html", 200,
                   "<html><head><script>history.replaceState(null, '', '/elsewhere/client');</script></head>" +
                       GamePage(1111) + "</html>");
  http.SetResponse("/other/client.html", 200, "<html>" + GamePage(1111) + "</html>");
  bool loaded = false;
  QObject::connect(window->browser1(), &QWebEngineView::loadFinished, window, [&loaded] { loaded = true; });
  window->browser1()->Navigate(http.url(GetParam().path));
  if (GetParam().logsIn) {
    EXPECT_TRUE(WaitPumpingUntil([&] { return !logins.empty(); }, 2 * kPageLoadMs, 20)) << LogText();
  } else {
    EXPECT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 20));
  }
  WaitPumping(1500);  // rounds of the watch, which must not log in again
  EXPECT_EQ(window->browser1()->CurrentUrl(), http.url(GetParam().path));
  EXPECT_EQ(logins, GetParam().logsIn ? std::vector<std::string>{"127.0.0.1:1111"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BrowserWindowWrappedClient,
    ::testing::Values(
        WrappedClient{"InAnIframe", "<html><body><iframe src=\"/game/client.html\"></iframe></body></html>", true},
        WrappedClient{"InAFrameset",
                      "<html><frameset rows=\"40,*\"><frame src=\"/game/bar.html\">"
                      "<frame src=\"/game/client.html\"></frameset></html>",
                      true},
        WrappedClient{"InAFrameInAFrame", "<html><body><iframe src=\"/game/outer.html\"></iframe></body></html>", true},
        WrappedClient{"BesideAHelpLink",
                      "<html><body><a href=\"/help?topic=net&ip=check\">帮助</a>"
                      "<iframe src=\"/game/client.html\"></iframe></body></html>",
                      true},
        WrappedClient{"WrittenIntoAnEmptyFrame",
                      "<html><body><iframe id=\"client\"></iframe><script>"
                      "var d = document.getElementById('client').contentDocument; d.open(); d.write(\"<html>" +
                          EscapedInScript(GamePage(1111)) + "</html>\"); d.close();</script></body></html>",
                      true},
        WrappedClient{"InASrcdocFrame",
                      "<html><body><iframe srcdoc=\"<html>" + EscapedInAttribute(GamePage(1111)) +
                          "</html>\"></iframe></body></html>",
                      true},
        WrappedClient{"InAFrameThatMovesItsAddress",
                      "<html><body><iframe src=\"/game/moving.html\"></iframe></body></html>", true},
        WrappedClient{"InAFrameThatMovesItsAddressOfAPageOffThePrefix",
                      "<html><body><iframe src=\"/game/moving.html\"></iframe></body></html>", true, "/portal"},
        WrappedClient{"WrittenBesideItsEscapedCopy",
                      "<html><body>loading<script>setTimeout(function () {"
                      " var s = document.createElement('script'); s.text = \"" +
                          EscapedInScript(ScriptTextOf(GamePage(1111))) +
                          "\"; document.body.appendChild(s); }, 300);</script></body></html>",
                      true},
        WrappedClient{"OfItsOwnOriginOutsideThePrefix",
                      "<html><body><iframe src=\"/other/client.html\"></iframe></body></html>", true}),
    [](const ::testing::TestParamInfo<WrappedClient>& info) { return std::string(info.param.name); });

TEST_F(BrowserWindowTest, AGamePageIsReadOnlyFromTheGameHostAndOnlyOnce) {
  int logins = 0;
  SetLoginRunner([&logins](SessionContext&) { ++logins; });
  const std::string page = "<html><body>" + std::string(kGameParameters) + "</body></html>";
  http.SetResponse("/game", 200, page);
  const std::string refused = "http://localhost:" + std::to_string(http.port()) + "/game";
  window->browser1()->Navigate(refused);
  // Same page, but not from the configured game host: no login, and the log
  // says why, once, naming the setting.
  EXPECT_TRUE(WaitPumpingUntil([&] { return LogText().find(refused) != std::string::npos; }, kPageLoadMs, 20));
  EXPECT_EQ(logins, 0);
  EXPECT_NE(LogText().find("Setting/WebSet.ini"), std::string::npos);
  EXPECT_NE(LogText().find("游戏域名标记"), std::string::npos);
  int loads = 0;
  QObject::connect(window->browser1(), &QWebEngineView::loadFinished, window, [&loads] { ++loads; });
  window->browser1()->Refresh();
  EXPECT_TRUE(WaitPumpingUntil([&] { return loads > 0; }, kPageLoadMs, 20));
  WaitPumping(500);  // the page is read from the event loop, also after its load
  const std::string log = LogText();
  EXPECT_EQ(log.find(refused), log.rfind(refused));

  http.ClearRequests();
  window->browser1()->Navigate("http://127.0.0.1:" + std::to_string(http.port()) + "/game");
  EXPECT_TRUE(WaitPumpingUntil([&] { return logins == 1; }, kPageLoadMs, 20));
  window->browser1()->Refresh();
  EXPECT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/game") >= 2; }, kPageLoadMs, 20));
  WaitPumping(500);
  EXPECT_EQ(logins, 1);
}

TEST_F(BrowserWindowTest, LoggingInFromAServedGamePage) {
  FakeGameServer game;
  game.On("login").Reply("Mod_Player_Base", "login", "[0,4321,0,0,0,0,0]");
  game.On("server_time").Reply("Mod_Player_Base", "server_time", "[1384852736]");
  RegisterConnection();
  RegisterPlayerModule();
  RegisterLogin();
  // The one-second clock, fast: unanswered requests end by their budgets.
  QTimer seconds;
  QObject::connect(&seconds, &QTimer::timeout, [] { OnSecondTimerTick(); });
  seconds.start(20);

  std::string page = "<html><body><script>var p = '';";
  for (const std::string& pair :
       std::initializer_list<std::string>{"server_id=7", "ip=127.0.0.1", "port=" + std::to_string(game.port()),
                                          "player_name=hero", "hash_code=h", "time=1", "cur_ver=2013111701"}) {
    page += " p += \"&" + pair + "\";";
  }
  http.SetResponse("/game", 200, page + "</script></body></html>");
  window->urlBox()->setEditText(QString::fromStdString("http://127.0.0.1:" + std::to_string(http.port()) + "/game"));
  window->OnGoButtonClicked();

  EXPECT_TRUE(WaitPumpingUntil([] { return LogText().find("[系统]读入数据完成") != std::string::npos; },
                               kPageLoadMs + 5000, 20))
      << LogText();
  EXPECT_EQ(CurrentSession().player.playerId, 4321);
  EXPECT_EQ(CurrentSession().connection.serverTime >= 1384852736, true);
  EXPECT_TRUE(WaitPumpingUntil([&] { return window.isNull(); }, 1000, 10));  // destroyed after the login
  EXPECT_EQ(game.RequestsOf("login").size(), 1u);
}

// The user gives up on a server that drops every login, opens the browser
// window again from the toolbar and tries once more, right after a drop,
// and then once more at another server. Each login from the window takes
// over from the one before, which still rests between its rounds: a login
// that runs is never held by the window's pages, so it goes on trying while
// the next page loads, and logs in no more once the next page's login has
// begun. The last one ends by closing the window: when the rests of the
// older logins end, none may return into a window or page that is gone.
// Runs look before every round of the program's waits, then the round as
// the pump in place runs it: a test acts inside a wait that the event loop
// may give none of its timers' ticks on a loaded machine.
class LookingPump final : public Pump {
 public:
  explicit LookingPump(std::function<void()> look) : look_(std::move(look)), inner_(CurrentPump()) { SetPump(this); }
  ~LookingPump() override { SetPump(&inner_); }
  LookingPump(const LookingPump&) = delete;
  LookingPump& operator=(const LookingPump&) = delete;
  void Run(int ms) override {
    look_();
    inner_.Run(ms);
  }
  void Wake() override { inner_.Wake(); }

 private:
  std::function<void()> look_;
  Pump& inner_;
};

TEST_F(BrowserWindowTest, TakeoversFromTheWindowRightAfterDropsLeaveTheProgramRunning) {
  constexpr int kRestMs = 200;
  const Timing saved = CurrentTiming();
  CurrentTiming().reconnectRestMs = kRestMs;
  // However the program's loops end, the test ends: quitting ends every wait.
  QObject guard;
  QTimer::singleShot(120000, &guard, [] { BeginQuit(); });
  FakeGameServer dropping;
  dropping.On("login").Reply("Mod_Player_Base", "login", LoginReply());
  dropping.CloseAfter(1);
  FakeGameServer healthy;
  AnswerWholeLogin(healthy);
  RegisterConnection();
  RegisterPlayerModule();
  RegisterLogin();
  http.SetResponse("/game/dropping", 200, GamePage(dropping.port()));
  // The pages opened later come slower than a rest: the older login's
  // rounds go on meanwhile, and end once the next page's login begins.
  FakeHttpServer::Response slow;
  slow.delayMs = 3 * kRestMs;
  slow.body = GamePage(dropping.port());
  http.SetResponse("/game/again", slow);
  slow.body = GamePage(healthy.port());
  http.SetResponse("/game/healthy", slow);
  const std::vector<std::string> pages = {"/game/dropping", "/game/again", "/game/healthy"};
  const auto droppedLogins = [&dropping] { return dropping.RequestsOf("login").size(); };

  // Each next page opens during the rest after the second drop of the
  // login that the page before it started.
  std::size_t opened = 1;
  std::size_t droppedAtTheLastPage = 0;
  uint64_t generationAtTheLastPage = G().sessionGeneration;
  const auto openNextPage = [&] {
    // 登陆游戏 opens the window only while the player is not in: between a
    // reconnect's login and its drop the button does nothing.
    // The page opened last has started its login: its session is in place.
    if (opened == pages.size() || G().sessionGeneration == generationAtTheLastPage ||
        droppedLogins() < droppedAtTheLastPage + 2 || CurrentSession().flags.reconnecting != 0 ||
        GameSessionOnline(CurrentSession())) {
      return;
    }
    droppedAtTheLastPage = droppedLogins();
    generationAtTheLastPage = G().sessionGeneration;
    ShowBrowserWindow(nullptr);
    if (BrowserWindow* shown = TheBrowserWindow()) shown->CurrentBrowser()->Navigate(http.url(pages[opened]));
    ++opened;
  };
  // A rest is one round of the program's events: the page opens from the
  // loop of that round, whatever the machine's load lets through of it.
  QObject looking;
  const LookingPump inRests([&] { QTimer::singleShot(0, &looking, openNextPage); });
  // The healthy server's first request comes from the last login, which
  // began before it: the older ones have tried for the last time by then.
  std::size_t droppedWhenTheLastLoginBegan = 0;
  const Watch lastLogin([&healthy] { return !healthy.requests().empty(); },
                        [&] { droppedWhenTheLastLoginBegan = droppedLogins(); });
  const WindowSignalWatch signals(window);
  window->CurrentBrowser()->Navigate(http.url(pages.front()));
  ASSERT_TRUE(WaitPumpingUntil([&] { return !healthy.RequestsOf("login").empty() && window.isNull(); }, 60000, 20))
      << LogText();
  // The older logins' rests end, and several more go by.
  WaitPumping(5 * kRestMs);

  EXPECT_FALSE(IsQuitting()) << LogText();
  EXPECT_EQ(WindowSignalWatch::waitsInside(), 0);
  EXPECT_FALSE(WindowSignalWatch::destroyedInside());
  EXPECT_EQ(opened, pages.size());
  EXPECT_GE(droppedWhenTheLastLoginBegan, droppedAtTheLastPage);
  EXPECT_EQ(droppedLogins(), droppedWhenTheLastLoginBegan);
  ExpectLoggedInThrough(healthy);
  CurrentTiming() = saved;
  TestState::Reset();  // the session lets go of its client while the servers are there
}

// Once a login from the window has begun, the window's pages hold back no
// reconnect: the pages that login empties may load only after it has put
// its own session in place, whose drops are handled as any login's.
TEST_F(BrowserWindowTest, PagesLoadingOnceItsLoginBeganHoldNoReconnect) {
  const Timing saved = CurrentTiming();
  CurrentTiming().reconnectRestMs = 200;
  QObject guard;
  QTimer::singleShot(120000, &guard, [] { BeginQuit(); });
  FakeGameServer game;
  game.On("login").Reply("Mod_Player_Base", "login", LoginReply());
  RegisterConnection();
  RegisterPlayerModule();
  LogInThrough(game);
  G().pageLoginDone = 1;  // as the login from the page leaves it
  FakeHttpServer::Response stall;
  stall.stall = true;
  http.SetResponse("/slow", stall);
  window->CurrentBrowser()->Navigate(http.url("/slow"));  // a load that does not end
  ASSERT_TRUE(Requested("/slow"));
  game.Play(game.NewScript().Close());
  EXPECT_TRUE(WaitPumpingUntil(
      [&] { return game.RequestsOf("login").size() == 2 && GameSessionOnline(CurrentSession()); }, 60000, 10))
      << LogText();
  CurrentTiming() = saved;
  TestState::Reset();  // the session lets go of its client while the server is there
}

// The test's own wait: events run, but not through the program's waiting
// primitive, so an event-pass hook sees only the program's own waits.
bool RunEventsUntil(const std::function<bool()>& done, int ms) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

// The page is read from the event loop once its document is there. A
// window closed in between reads nothing, and nothing touches it any more.
TEST_F(BrowserWindowTest, AWindowClosedBeforeItsPageIsReadReadsNothing) {
  int logins = 0;
  SetLoginRunner([&logins](SessionContext&) { ++logins; });
  http.SetResponse("/game", 200, GamePage(1));
  // Destroys the window at the application's next queued call after the
  // page's document is there: the read's, or one before it.
  class CloseFirst : public QObject {
   public:
    explicit CloseFirst(QPointer<BrowserWindow>& window) : window_(window) {}
    bool armed = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (armed && watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) {
        armed = false;
        delete window_.data();
      }
      return false;
    }

   private:
    QPointer<BrowserWindow>& window_;
  } closeFirst(window);
  QObject::connect(window->browser1(), &BrowserControl::DocumentReady, &closeFirst,
                   [&closeFirst] { closeFirst.armed = true; });
  QCoreApplication::instance()->installEventFilter(&closeFirst);
  window->browser1()->Navigate(http.url("/game"));
  EXPECT_TRUE(RunEventsUntil([this] { return window.isNull(); }, kPageLoadMs));
  RunEventsUntil([] { return false; }, 200);
  QCoreApplication::instance()->removeEventFilter(&closeFirst);
  EXPECT_EQ(logins, 0);
}

// Runs a step at the first round of events of the program's next wait: the
// test's own waits (RunEventsUntil) do not go through the program's pump.
class InsideTheNextWait {
 public:
  explicit InsideTheNextWait(std::function<void()> step) {
    step_ = std::move(step);
    SetEventPassHook(&OnEventPass);
  }
  ~InsideTheNextWait() {
    SetEventPassHook(nullptr);
    step_ = nullptr;
  }
  InsideTheNextWait(const InsideTheNextWait&) = delete;
  InsideTheNextWait& operator=(const InsideTheNextWait&) = delete;

 private:
  static void OnEventPass() {
    if (step_) std::exchange(step_, nullptr)();
  }
  static inline std::function<void()> step_;
};

// Lines that name the page as one that did not answer.
int UnansweredLines(const std::string& address) {
  const std::vector<std::string> lines = LogLineTexts();
  return static_cast<int>(std::count(lines.begin(), lines.end(), UnansweredGamePageLine(address)));
}

// A game page whose script keeps it busy once its document is there answers
// the read only once the script is done. The test runs the script from the
// document's own ready event, so it surely reaches the page before the read
// does, and
// only its end writes the game's start parameters into the page: a login
// shows that the read waited for it. A page whose script never ends is
// named in the log once the read's limit has passed, unless the read ended
// first because the window closed, a newer page was read, the page's
// process ended or the user quit; each of these ends the read at once, long
// before the limit, by itself.
enum class DuringTheRead { Nothing, CloseTheWindow, ReadANewerGamePage, ReadANewerPageOfNoGame, PageProcessEnds, Quit };

struct BusyPage {
  const char* name;
  bool answers;  // its script ends after three seconds; otherwise never
  DuringTheRead then;
};

void PrintTo(const BusyPage& busy, std::ostream* os) { *os << busy.name; }

class BrowserReadOfABusyGamePage : public BrowserWindowTest, public ::testing::WithParamInterface<BusyPage> {};

TEST_P(BrowserReadOfABusyGamePage, IsWaitedForUntilItAnswersOrTheReadEnds) {
  const BusyPage& busy = GetParam();
  const Timing saved = CurrentTiming();
  // A page that never answers is given up on sooner here. Elsewhere the
  // read's own limit is put out of reach: only the page's answer or the
  // event can have ended it, however slowly a loaded machine gets there.
  CurrentTiming().pageReadMs = !busy.answers && busy.then == DuringTheRead::Nothing ? 500 : 3'600'000;
  QObject guard;
  QTimer::singleShot(120000, &guard, [] { BeginQuit(); });
  FakeGameServer game;
  AnswerWholeLogin(game);
  FakeGameServer newer;
  AnswerWholeLogin(newer);
  RegisterConnection();
  RegisterPlayerModule();
  RegisterLogin();
  http.SetResponse("/game", 200, "<html><body>loading</body></html>");
  http.SetResponse("/newer", 200, GamePage(newer.port()));
  http.SetResponse("/news", 200, "<html><body>news</body></html>");
  const std::string address = http.url("/game");
  const std::string script = busy.answers ? "var t = Date.now(); while (Date.now() - t < 3000) {}"
                                            " document.body.insertAdjacentHTML('beforeend', '" +
                                                GamePage(game.port()) + "');"
                                          : "for (;;) {}";
  QObject::connect(
      window->browser1(), &BrowserControl::DocumentReady, window,
      [this, script] { window->browser1()->page()->runJavaScript(QString::fromStdString(script)); },
      Qt::SingleShotConnection);

  // The page load is the first thing that waits from here on: the step's
  // round is inside the read. What the user does then comes as an event
  // inside the read's wait, as a click does.
  bool readBegan = false;
  const InsideTheNextWait inside([&] {
    readBegan = true;
    QTimer::singleShot(0, window, [this, &busy] {
      switch (busy.then) {
        case DuringTheRead::Nothing:
          break;
        case DuringTheRead::CloseTheWindow:
          window->close();
          break;
        case DuringTheRead::ReadANewerGamePage:
          window->browser2()->Navigate(http.url("/newer"));
          break;
        case DuringTheRead::ReadANewerPageOfNoGame:
          // Not on the game's host: read only for what it may say about
          // the marker setting.
          window->browser2()->Navigate("http://localhost:" + std::to_string(http.port()) + "/news");
          break;
        case DuringTheRead::PageProcessEnds:
          ::kill(static_cast<pid_t>(window->browser1()->page()->renderProcessPid()), SIGKILL);
          break;
        case DuringTheRead::Quit:
          BeginQuit();
          break;
      }
    });
  });
  // The test's own loop is the one at this level: when its poll runs there,
  // every wait of the program has returned.
  const int testLoopLevel = QThread::currentThread()->loopLevel() + 1;
  window->browser1()->Navigate(address);
  bool settled = false;
  const int settleMs = 60000;
  EXPECT_TRUE(RunEventsUntil(
      [&] {
        settled = settled || (readBegan && QThread::currentThread()->loopLevel() == testLoopLevel &&
                              (!busy.answers || window.isNull()));
        return settled;
      },
      settleMs))
      << LogText();

  switch (busy.then) {
    case DuringTheRead::Nothing:
      if (busy.answers) {
        ExpectLoggedInThrough(game);
        EXPECT_EQ(UnansweredLines(address), 0);
      } else {
        EXPECT_EQ(LogLineTexts(), std::vector<std::string>{UnansweredGamePageLine(address)});
        EXPECT_FALSE(window.isNull());
      }
      break;
    case DuringTheRead::CloseTheWindow:
      EXPECT_TRUE(window.isNull());
      EXPECT_EQ(LogLineTexts(), std::vector<std::string>{});
      break;
    case DuringTheRead::ReadANewerGamePage:
      EXPECT_TRUE(window.isNull());
      ExpectLoggedInThrough(newer);
      EXPECT_EQ(UnansweredLines(address), 0);
      break;
    case DuringTheRead::ReadANewerPageOfNoGame:
      EXPECT_FALSE(window.isNull());
      EXPECT_EQ(LogLineTexts(), std::vector<std::string>{});
      break;
    case DuringTheRead::PageProcessEnds: {
      EXPECT_FALSE(window.isNull());
      EXPECT_EQ(LogLineTexts(), std::vector<std::string>{});
      // The window says what happened, where the page was.
      auto* notice = window->browser1()->findChild<QLabel*>(QStringLiteral("PageStoppedNotice"));
      ASSERT_NE(notice, nullptr);
      EXPECT_TRUE(notice->isVisible());
      EXPECT_TRUE(notice->text().contains(QStringLiteral("停止运行"))) << notice->text().toStdString();
      // The next page loads, and takes the notice away.
      http.SetResponse("/again", 200, "<html><body>again</body></html>");
      bool loaded = false;
      QObject::connect(
          window->browser1(), &QWebEngineView::loadFinished, window, [&loaded](bool ok) { loaded = ok; },
          Qt::SingleShotConnection);
      window->browser1()->Navigate(http.url("/again"));
      EXPECT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10));
      EXPECT_FALSE(notice->isVisible());
      break;
    }
    case DuringTheRead::Quit:
      EXPECT_TRUE(IsQuitting());
      EXPECT_EQ(LogLineTexts(), std::vector<std::string>{});
      break;
  }
  if (!busy.answers) {
    EXPECT_EQ(game.connections(), 0);
  }
  EXPECT_EQ(IsQuitting(), busy.then == DuringTheRead::Quit) << LogText();
  CurrentTiming() = saved;
  TestState::Reset();  // the session lets go of its client while the servers are there
}

INSTANTIATE_TEST_SUITE_P(Reads, BrowserReadOfABusyGamePage,
                         ::testing::Values(BusyPage{"ForThreeSecondsStillLogsIn", true, DuringTheRead::Nothing},
                                           BusyPage{"NeverAnswersAndIsNamed", false, DuringTheRead::Nothing},
                                           BusyPage{"WindowClosed", false, DuringTheRead::CloseTheWindow},
                                           BusyPage{"NewerPageRead", false, DuringTheRead::ReadANewerGamePage},
                                           BusyPage{"NewerPageOfNoGameRead", false,
                                                    DuringTheRead::ReadANewerPageOfNoGame},
                                           BusyPage{"PageProcessEnds", false, DuringTheRead::PageProcessEnds},
                                           BusyPage{"UserQuits", false, DuringTheRead::Quit}),
                         [](const ::testing::TestParamInfo<BusyPage>& info) { return std::string(info.param.name); });

// The user leaves a game page whose script keeps it busy for good, in the
// same browser and while its read still waits: typing another address,
// reloading it (as the line about a page that did not answer asks) or going
// back to the page before. The read ends at once, without a line, and the
// page the user went to loads and logs in at once, although the script of
// the page left behind never ends: it shares no page process with it. The
// session in place, offline, reconnects neither while the page left behind
// is read nor while the next one loads.
enum class LeaveBy { TypingAnAddress, Reloading, GoingBack };

struct LeftPage {
  const char* name;
  LeaveBy by;
};

void PrintTo(const LeftPage& left, std::ostream* os) { *os << left.name; }

class BrowserLeavingABusyGamePage : public BrowserWindowTest, public ::testing::WithParamInterface<LeftPage> {};

TEST_P(BrowserLeavingABusyGamePage, EndsItsReadAndThePageGoneToLogsIn) {
  const LeaveBy by = GetParam().by;
  constexpr int kRestMs = 200;
  const Timing saved = CurrentTiming();
  CurrentTiming().reconnectRestMs = kRestMs;
  // The read's own limit out of reach: only leaving the page can end it,
  // however slowly a loaded machine gets there.
  CurrentTiming().pageReadMs = 3'600'000;
  QObject guard;
  QTimer::singleShot(120000, &guard, [] { BeginQuit(); });
  FakeGameServer old;
  old.On("login").Reply("Mod_Player_Base", "login", LoginReply());
  FakeGameServer left;
  AnswerWholeLogin(left);
  FakeGameServer newer;
  AnswerWholeLogin(newer);
  RegisterConnection();
  RegisterPlayerModule();
  RegisterLogin();
  // The session in place: its last reconnect could not connect, so it is
  // offline with none running, and the heartbeat's next try would reach
  // its server.
  LogInThrough(old);
  const int oldPort = old.port();
  CurrentSession().connection.serverPort = 1;
  old.Play(old.NewScript().Close());
  ASSERT_TRUE(WaitPumpingUntil([] { return LogText().find(kLogReconnectFailed) != std::string::npos; }, 60000, 10));
  CurrentSession().connection.serverPort = oldPort;
  const std::string address = http.url("/game");
  http.SetResponse("/game", 200, GamePage(left.port()));
  http.SetResponse("/before", 200, "<html><body>portal</body></html>");
  // The page gone to comes slower than a rest.
  FakeHttpServer::Response slow;
  slow.delayMs = 3 * kRestMs;
  slow.body = GamePage(newer.port());
  http.SetResponse("/newer", slow);
  // The test's own loop is the one at this level: when its poll runs there,
  // every wait of the program has returned.
  // Once the step has run and every wait has returned after it, the state
  // stays as it is, also once the test's loop has ended.
  const int testLoopLevel = QThread::currentThread()->loopLevel() + 1;
  const auto settledAfter = [testLoopLevel](const bool& stepRan, const std::function<bool()>& then) {
    return [testLoopLevel, &stepRan, then, settled = false]() mutable {
      settled = settled || (stepRan && QThread::currentThread()->loopLevel() == testLoopLevel && then());
      return settled;
    };
  };
  if (by == LeaveBy::GoingBack) {
    bool read = false;
    const InsideTheNextWait inside([&read] { read = true; });
    window->browser1()->Navigate(http.url("/before"));
    ASSERT_TRUE(RunEventsUntil(settledAfter(read, [] { return true; }), kPageLoadMs));
  }
  QObject::connect(
      window->browser1(), &BrowserControl::DocumentReady, window,
      [this] { window->browser1()->page()->runJavaScript(QStringLiteral("for (;;) {}")); }, Qt::SingleShotConnection);

  bool readBegan = false;
  const int oldConnections = old.connections();
  const InsideTheNextWait inside([&] {
    readBegan = true;
    QTimer::singleShot(0, window, [&] {
      OnPulseTimerTick();  // comes due while the page is read
      switch (by) {
        case LeaveBy::TypingAnAddress:
          window->urlBox()->setEditText(QString::fromStdString(http.url("/newer")));
          window->findChild<QPushButton*>(QStringLiteral("GoButton"))->click();
          break;
        case LeaveBy::Reloading:
          http.SetResponse("/game", slow);
          Button("刷新")->trigger();
          break;
        case LeaveBy::GoingBack:
          http.SetResponse("/before", slow);
          Button("后退")->trigger();
          break;
      }
    });
  });
  window->browser1()->Navigate(address);
  EXPECT_TRUE(RunEventsUntil(
      settledAfter(readBegan, [&] { return !newer.RequestsOf("research_list").empty() && window.isNull(); }), 60000))
      << LogText();

  EXPECT_FALSE(IsQuitting()) << LogText();
  EXPECT_EQ(UnansweredLines(address), 0);
  EXPECT_EQ(left.connections(), 0);
  EXPECT_EQ(old.connections(), oldConnections);
  ExpectLoggedInThrough(newer);
  CurrentTiming() = saved;
  TestState::Reset();  // the session lets go of its client while the servers are there
}

INSTANTIATE_TEST_SUITE_P(Leaving, BrowserLeavingABusyGamePage,
                         ::testing::Values(LeftPage{"ByTypingAnAddress", LeaveBy::TypingAnAddress},
                                           LeftPage{"ByReloading", LeaveBy::Reloading},
                                           LeftPage{"ByGoingBack", LeaveBy::GoingBack}),
                         [](const ::testing::TestParamInfo<LeftPage>& info) { return std::string(info.param.name); });

// A reconnect of the session in place comes due while a game page is read:
// a heartbeat tick while the session is offline, or its connection's close.
// It does not run inside the read. When the page starts a login, that login
// takes over as always, and the old session, whose server would drop every
// reconnect's login, never reconnects; when the page starts none, the
// reconnect runs once the read has ended.
struct DueDuringTheRead {
  const char* name;
  bool heartbeat;  // otherwise the close of the session's connection
  bool gamePage;   // the page names the healthy server; otherwise it holds no game
};

class BrowserReadWhileAReconnectComesDue : public BrowserWindowTest,
                                           public ::testing::WithParamInterface<DueDuringTheRead> {};

TEST_P(BrowserReadWhileAReconnectComesDue, TheReadEndsFirst) {
  const DueDuringTheRead& due = GetParam();
  constexpr int kRestMs = 200;
  const Timing saved = CurrentTiming();
  CurrentTiming().reconnectRestMs = kRestMs;
  QObject guard;
  QTimer::singleShot(120000, &guard, [] { BeginQuit(); });
  FakeGameServer old;
  old.On("login").Reply("Mod_Player_Base", "login", LoginReply());
  FakeGameServer healthy;
  AnswerWholeLogin(healthy);
  RegisterConnection();
  RegisterPlayerModule();
  RegisterLogin();
  LogInThrough(old);
  if (due.heartbeat) {
    // The last reconnect could not connect: offline, with none running.
    const int port = old.port();
    CurrentSession().connection.serverPort = 1;
    old.Play(old.NewScript().Close());
    ASSERT_TRUE(WaitPumpingUntil([] { return LogText().find(kLogReconnectFailed) != std::string::npos; }, 60000, 10));
    CurrentSession().connection.serverPort = port;
  }
  if (due.gamePage) old.CloseAfter(1);
  // The account's reconnect settings, with a limit, so that a policy's
  // reconnect opens a counting window and the heartbeat's try does not.
  AutoPlaySettings& settings = CurrentSession().settings;
  settings.iniPath = dir.File("Setting/JB_12_hero.ini");
  settings.autoReconnect = true;
  settings.reconnectLimit = 5;
  http.SetResponse("/game", 200, due.gamePage ? GamePage(healthy.port()) : "<html><body>news</body></html>");
  const int connections = old.connections();
  const std::size_t logins = old.RequestsOf("login").size();

  // The page load is the first thing that waits from here on: the step's
  // round is inside the read.
  bool dueInsideTheRead = false;
  std::optional<InsideTheNextWait> inside;
  inside.emplace([&] {
    dueInsideTheRead = true;
    if (due.heartbeat) {
      OnPulseTimerTick();
    } else {
      CurrentSession().connection.gameClient->Close();
    }
  });
  window->CurrentBrowser()->Navigate(http.url("/game"));
  if (due.gamePage) {
    EXPECT_TRUE(RunEventsUntil([&] { return !healthy.RequestsOf("research_list").empty() && window.isNull(); }, 60000))
        << LogText();
  } else {
    EXPECT_TRUE(RunEventsUntil([&] { return dueInsideTheRead && GameSessionOnline(CurrentSession()); }, 60000))
        << LogText();
  }
  RunEventsUntil([] { return false; }, 3 * kRestMs);  // any late round of the old session
  inside.reset();

  EXPECT_TRUE(dueInsideTheRead);
  EXPECT_FALSE(IsQuitting()) << LogText();
  if (due.gamePage) {
    EXPECT_EQ(old.connections(), connections);
    ExpectLoggedInThrough(healthy);
  } else {
    EXPECT_EQ(old.connections(), connections + 1);
    EXPECT_EQ(old.RequestsOf("login").size(), logins + 1);
    EXPECT_EQ(CurrentSession().connection.serverPort, old.port());
    // A close's policy ran after the read, and a heartbeat's try.
    EXPECT_EQ(CurrentSession().runState.reconnectWindowStart != 0, !due.heartbeat);
  }
  CurrentTiming() = saved;
  TestState::Reset();  // the session lets go of its client while the servers are there
}

INSTANTIATE_TEST_SUITE_P(Reconnects, BrowserReadWhileAReconnectComesDue,
                         ::testing::Values(DueDuringTheRead{"HeartbeatThenALogin", true, true},
                                           DueDuringTheRead{"CloseThenALogin", false, true},
                                           DueDuringTheRead{"HeartbeatAndNoGame", true, false},
                                           DueDuringTheRead{"CloseAndNoGame", false, false}),
                         [](const ::testing::TestParamInfo<DueDuringTheRead>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace yz::test
