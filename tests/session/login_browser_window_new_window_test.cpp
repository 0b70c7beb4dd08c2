// The browser window with the real web engine, offscreen: the windows a
// page opens. One that the page opens by itself leaves the page shown (but
// a portal may open the game page so); one that the player's click opens
// takes the page's place in the other browser, which empties the page it
// came from once it shows a page of its own, and gives the place back when
// it shows none or closes itself. A window the page writes into at once
// shows like any other; closing a window opened from it brings back the
// page that wrote it, and that page keeps quiet while it is behind. The
// address box follows the browser in front.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/browser/browser_page_view.h"
#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "session/login/browser_window.h"
#include "session/login/login_page.h"
#include "support/browser_pages.h"
#include "support/browser_window_fixture.h"
#include "support/download_lines.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/page_click.h"
#include "support/scripted_page_boxes.h"
#include "support/stalled_listener.h"
#include "support/test_state.h"
#include "support/user_input.h"
#include "support/watch.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;
constexpr char kRefused[] = "已阻止网页自行打开的窗口：";
constexpr char kGameParameters[] =
    R"(<i v="&ip=127.0.0.1"></i><i v="&port=4444"></i><i v="&player_name=hero"></i><i v="&hash_code=h4sh"></i>)";

// The page covers its window with one element, so a click anywhere on it
// lands there.
std::string Covering(const std::string& tag, const std::string& attributes) {
  return "<" + tag + " " + attributes +
         " style='position:fixed;left:0;top:0;width:100%;height:100%;display:block'>x</" + tag + ">";
}

std::string Page(const std::string& title, const std::string& body) {
  return "<html><head><title>" + title + "</title></head><body style='margin:0'>" + body + "</body></html>";
}

// The player's click on it opens address in a new window, once: at once,
// or in an empty window that it then sends there.
std::string OpensOnClick(const std::string& title, const std::string& address, bool filledLater = false) {
  const std::string open =
      filledLater ? "var w = window.open(); w.location = '" + address + "';" : "window.open('" + address + "');";
  return Page(title, Covering("button", "onclick=\"if (!window.opened) { window.opened = 1; " + open +
                                            " document.title = 'opened'; }\""));
}

// The player's click on it writes a window (no address of its own) that a
// button covers, whose click runs press (a script in single quotes, its
// own quotes escaped), and then runs then in the page.
std::string WritesAWindow(const std::string& press, const std::string& then = "") {
  return Page("portal",
              "<script>var written = '<title>written</title><body style=\"margin:0\"><button style=\"position:fixed;"
              "left:0;top:0;width:100%;height:100%;display:block\" onclick=\"" +
                  press +
                  "\">x</button></body>';"
                  " function writeWindow() { var w = window.open(''); w.document.write(written);"
                  " w.document.close(); document.title = 'opened'; " +
                  then + " }</script>" +
                  Covering("button", "onclick=\"if (!window.opened) { window.opened = 1; writeWindow(); }\""));
}

// Counts the requests to close its window of the page a browser shows
// now, from before what makes it ask.
class CloseRequests {
 public:
  explicit CloseRequests(BrowserControl& browser)
      : asking_(QObject::connect(browser.page(), &QWebEnginePage::windowCloseRequested, [this] { ++count_; })) {}
  ~CloseRequests() { QObject::disconnect(asking_); }
  CloseRequests(const CloseRequests&) = delete;
  CloseRequests& operator=(const CloseRequests&) = delete;
  // Waits for one, and for what the window does about it: the browser takes
  // the request from the event loop.
  bool Came() const {
    const bool came = WaitPumpingUntil([this] { return count_ > 0; }, kPageLoadMs, 10);
    WaitPumping(0);
    return came;
  }

 private:
  int count_ = 0;
  QMetaObject::Connection asking_;
};

class BrowserWindowNewWindow : public BrowserWindowFixture {
 protected:
  void SetUp() override {
    SetLoginRunner([this](SessionContext&) { ++logins; });
    http.SetResponse("/notice.html", 200, Page("notice", "notice"));
    http.SetResponse("/next", 200, Page("next", "next"));
    BrowserWindowFixture::SetUp();
  }
  // Clicks the page in clicked, as a player does until the page answers,
  // until front is the browser in front.
  void ClickUntilInFront(BrowserControl& clicked, const BrowserControl& front) const {
    for (int i = 0; i < 50 && window->CurrentBrowser() != &front; ++i) {
      ClickOn(clicked.focusProxy() ? clicked.focusProxy() : &clicked);
      WaitPumpingUntil([&] { return window->CurrentBrowser() == &front; }, 100, 10);
    }
  }
  // Presses 打开 on the line of the window refused to go to address.
  void TakeRefused(const std::string& address) const {
    const std::string refused = kRefused + address;
    QToolButton* take = nullptr;
    ASSERT_TRUE(WaitPumpingUntil(
        [&] {
          for (const SeenRefusalLine& line : SeenRefusalLines(*window)) {
            if (line.whole == refused) take = line.takeButton;
          }
          return take != nullptr;
        },
        kPageLoadMs, 10))
        << testing::PrintToString(DownloadLinesOf(*window));
    ClickOn(take);
  }
  // Loads /portal in the first browser, which opens opens by itself at its
  // load, and takes that window with 打开; when that is /window, whose page
  // opens last by itself, takes that one too. The browser the last window
  // taken went to, or nullptr.
  BrowserControl* TakeRefusedWindows(const std::string& opens, const std::string& last) {
    http.SetResponse("/portal", 200, Page("portal", "<script>window.open('" + opens + "')</script>"));
    http.SetResponse("/window", 200, Page("window", "<script>window.open('" + last + "')</script>"));
    EXPECT_TRUE(Load(First(), http.url("/portal")));
    TakeRefused(http.url(opens));
    if (HasFailure()) return nullptr;
    if (opens != "/window") return &Second();
    EXPECT_TRUE(WaitPumpingUntil([&] { return Second().title() == QStringLiteral("window"); }, kPageLoadMs, 10));
    TakeRefused(http.url(last));
    return HasFailure() ? nullptr : &First();
  }
  // A page in one browser opens a window in the other: both ways.
  struct Round {
    BrowserControl* opener;
    BrowserControl* opened;
    const char* name;
  };
  std::vector<Round> BothWays() const {
    return {{&First(), &Second(), "from the first browser"}, {&Second(), &First(), "from the second browser"}};
  }

  int logins = 0;
};

struct ByItself {
  const char* name;
  const char* path;               // of the page that opens the window
  std::string script;             // the page's, that opens it
  std::string opened;             // the window's path
  bool mouseMove = false;         // the player moves the mouse over the page
  bool gamePage = false;          // the page carries the game's start
  const char* movedTo = nullptr;  // where the page's script moves its address
};

void PrintTo(const ByItself& c, std::ostream* os) { *os << c.name; }

class BrowserWindowByItself : public BrowserWindowNewWindow, public ::testing::WithParamInterface<ByItself> {};

TEST_P(BrowserWindowByItself, LeavesThePageShownAndSaysSo) {
  const ByItself& c = GetParam();
  http.SetResponse(c.path, 200,
                   Page("opener", (c.gamePage ? std::string(kGameParameters) : "") + "<script>" + c.script +
                                      "</script>" + Covering("div", "")));
  const std::string shown = http.url(c.movedTo ? c.movedTo : c.path);
  const std::string opened = c.opened.rfind("/", 0) == 0 ? http.url(c.opened) : c.opened;
  const std::string refused = kRefused + opened;
  const auto saidRefused = [&] { return DownloadLinesOf(*window) == std::vector<std::string>{refused}; };
  const auto openPage = [&] {
    First().Navigate(http.url(c.path));
    if (c.mouseMove) {
      ASSERT_TRUE(WaitPumpingUntil([&] { return First().title() == QStringLiteral("opener"); }, kPageLoadMs, 10));
      for (int move = 0; move < 100 && !saidRefused(); ++move) {
        QTest::mouseMove(WindowOf(&First()), First().mapTo(window, QPoint(40 + move % 2 * 20, 40)));
        WaitPumpingUntil(saidRefused, 100, 10);
      }
    }
    ASSERT_TRUE(WaitPumpingUntil(saidRefused, kPageLoadMs, 10));
  };
  openPage();
  if (HasFatalFailure()) return;
  if (c.gamePage) {
    EXPECT_TRUE(WaitPumpingUntil([&] { return logins > 0; }, kPageLoadMs, 10));
    WaitPumping(500);  // room for a second login that must not come
    EXPECT_EQ(logins, 1);
  }
  EXPECT_EQ(window->CurrentBrowser(), &First());
  EXPECT_FALSE(First().isHidden());
  EXPECT_EQ(First().CurrentUrl(), shown);
  EXPECT_EQ(First().title(), QStringLiteral("opener"));
  EXPECT_EQ(Box(), shown);
  // The player may open it, unless it has no address of its own yet: a
  // long address is cut, whole on hover, the buttons beside it.
  const bool opens = opened != "about:blank";
  WaitPumpingUntil(
      [&] {
        const std::vector<SeenRefusalLine> seen = SeenRefusalLines(*window);
        return seen.size() == 1 && seen[0].inPlace;
      },
      2000, 20);
  std::vector<SeenRefusalLine> seen = SeenRefusalLines(*window);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].whole, refused);
  EXPECT_EQ(seen[0].take, opens ? "打开" : "");
  EXPECT_TRUE(seen[0].inPlace);

  // The word goes with the page.
  First().Navigate(http.url("/next"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(*window).empty(); }, kPageLoadMs, 10));
  if (!opens) return;

  // Back on the page, the player's 打开 shows the window in the other
  // browser, as a window the player opened; the word goes.
  openPage();
  if (HasFatalFailure()) return;
  seen = SeenRefusalLines(*window);
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_NE(seen[0].takeButton, nullptr);
  ClickOn(seen[0].takeButton);
  EXPECT_TRUE(WaitPumpingUntil([&] { return window->CurrentBrowser() == &Second(); }, kPageLoadMs, 10));
  EXPECT_TRUE(WaitPumpingUntil([&] { return Second().CurrentUrl() == opened; }, kPageLoadMs, 10))
      << Second().CurrentUrl();
  EXPECT_TRUE(First().isHidden());
  EXPECT_EQ(Box(), opened);
  EXPECT_TRUE(DownloadLinesOf(*window).empty());
}

const std::string kLongQuery = "?" + std::string(600, 'q');

INSTANTIATE_TEST_SUITE_P(
    Pages, BrowserWindowByItself,
    ::testing::Values(
        ByItself{"AtItsLoad", "/portal", "window.open('/notice.html')", "/notice.html"},
        ByItself{"FromATimer", "/portal", "setTimeout(function () { window.open('/notice.html'); }, 300)",
                 "/notice.html"},
        // Its address comes later: the window has none yet.
        ByItself{"AnEmptyWindowFilledLater", "/portal", "var w = window.open(); w.location = '/notice.html';",
                 "about:blank"},
        ByItself{"AnEmptyWindowItWritesInto", "/portal",
                 "var w = window.open(''); w.document.write('<p>notice</p>'); w.document.close();", "about:blank"},
        ByItself{"ToALongAddress", "/portal", "window.open('/notice.html" + kLongQuery + "')",
                 "/notice.html" + kLongQuery},
        ByItself{"FromAListenerOfThePlayersMouse", "/portal",
                 "addEventListener('mousemove', function () { window.open('/notice.html'); })", "/notice.html", true},
        // The game's own notice, from its own server: the game
        // page stays and logs in.
        ByItself{"AGamePageToItsNotice", "/game", "window.open('/game-notice.html')", "/game-notice.html", false, true},
        // A game page stays one when its script moves its
        // address off the game's: its notice is still its own.
        ByItself{"AGamePageMovedOffItsAddressToItsNotice", "/game",
                 "history.replaceState(null, '', '/play'); window.open('/game-notice.html')", "/game-notice.html",
                 false, true, "/play"}),
    [](const ::testing::TestParamInfo<ByItself>& info) { return std::string(info.param.name); });

// A portal that opens the game by script once its own login is done: the
// game page takes the portal's place, and logs in.
TEST_F(BrowserWindowNewWindow, AGamePageThatAPortalOpensByItselfTakesItsPlace) {
  http.SetResponse("/game", 200, Page("game", kGameParameters));
  http.SetResponse("/portal", 200, Page("portal", "<script>window.open('/game')</script>"));
  First().Navigate(http.url("/portal"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return logins > 0 && First().CurrentUrl() == "about:blank"; }, kPageLoadMs, 10));
  EXPECT_EQ(window->CurrentBrowser(), &Second());
  EXPECT_TRUE(First().isHidden());
  EXPECT_EQ(Second().CurrentUrl(), http.url("/game"));
  EXPECT_EQ(Box(), http.url("/game"));
  EXPECT_TRUE(DownloadLinesOf(*window).empty());
  EXPECT_EQ(logins, 1);
}

struct ByThePlayer {
  const char* name;
  enum { kLink, kButton, kButtonFillsLater } opens;
};

void PrintTo(const ByThePlayer& c, std::ostream* os) { *os << c.name; }

class BrowserWindowByThePlayer : public BrowserWindowNewWindow, public ::testing::WithParamInterface<ByThePlayer> {
 protected:
  std::string Opener(const std::string& title, const std::string& address) const {
    if (GetParam().opens != ByThePlayer::kLink)
      return OpensOnClick(title, address, GetParam().opens == ByThePlayer::kButtonFillsLater);
    return Page(title, Covering("a", "href='" + address + "' target='_blank' onclick=\"document.title = 'opened'\""));
  }
};

// The new window takes the place of the page it came from, which goes once
// the new one is there; and back again from the second browser.
TEST_P(BrowserWindowByThePlayer, TakesThePlaceInTheOtherBrowser) {
  http.SetResponse("/portal", 200, Opener("portal", "/next"));
  http.SetResponse("/next", 200, Opener("next", "/last"));
  http.SetResponse("/last", 200, Page("last", "last"));
  ASSERT_TRUE(Load(First(), http.url("/portal")));
  ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
  EXPECT_TRUE(WaitPumpingUntil([&] { return Second().title() == QStringLiteral("next"); }, kPageLoadMs, 10));
  EXPECT_TRUE(WaitPumpingUntil([&] { return First().CurrentUrl() == "about:blank"; }, kPageLoadMs, 10));
  EXPECT_EQ(window->CurrentBrowser(), &Second());
  EXPECT_TRUE(First().isHidden());
  EXPECT_EQ(Box(), http.url("/next"));

  ASSERT_TRUE(ClickPageUntilTitle(Second(), QStringLiteral("opened")));
  EXPECT_TRUE(WaitPumpingUntil([&] { return First().title() == QStringLiteral("last"); }, kPageLoadMs, 10));
  EXPECT_TRUE(WaitPumpingUntil([&] { return Second().CurrentUrl() == "about:blank"; }, kPageLoadMs, 10));
  EXPECT_EQ(window->CurrentBrowser(), &First());
  EXPECT_TRUE(Second().isHidden());
  EXPECT_EQ(Box(), http.url("/last"));
  EXPECT_TRUE(DownloadLinesOf(*window).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, BrowserWindowByThePlayer,
    ::testing::Values(ByThePlayer{"ALinkWithATarget", ByThePlayer::kLink},
                      ByThePlayer{"AButtonThatOpensAWindow", ByThePlayer::kButton},
                      ByThePlayer{"AButtonThatFillsAnEmptyWindow", ByThePlayer::kButtonFillsLater}),
    [](const ::testing::TestParamInfo<ByThePlayer>& info) { return std::string(info.param.name); });

// A window that the player's click opens empty and the page writes into
// (a printable page, a notice) shows in the other browser, at about:blank,
// whichever browser opened it: the engine falls over showing such a window
// unless the page that takes it is ready for it. The page stays behind it,
// hidden, and names nothing there: the windows it keeps opening by itself
// are refused without a word, and the word on those it opened before goes.
TEST_F(BrowserWindowNewWindow, AWindowThePageWritesIntoShowsInThePlaceOfThePage) {
  const std::string writes =
      Page("portal", Covering("button",
                              "onclick=\"if (!window.opened) { window.opened = 1; var w = window.open('');"
                              " w.document.write('<title>written</title><body><p>written</p></body>');"
                              " w.document.close(); document.title = 'opened'; }\"") +
                         "<script>setInterval(function () { window.open('/notice.html'); }, 300);</script>");
  http.SetResponse("/portal", 200, writes);
  for (const Round& round : BothWays()) {
    SCOPED_TRACE(round.name);
    ASSERT_TRUE(Load(*round.opener, http.url("/portal")));
    ASSERT_TRUE(WaitPumpingUntil(
        [&] { return DownloadLinesOf(*window) == std::vector<std::string>{kRefused + http.url("/notice.html")}; },
        kPageLoadMs, 10));
    ASSERT_TRUE(ClickPageUntilTitle(*round.opener, QStringLiteral("opened")));
    EXPECT_TRUE(WaitPumpingUntil([&] { return round.opened->title() == QStringLiteral("written"); }, kPageLoadMs, 10));
    EXPECT_EQ(window->CurrentBrowser(), round.opened);
    EXPECT_FALSE(round.opened->isHidden());
    EXPECT_TRUE(round.opener->isHidden());
    // The page behind asks for windows of its own meanwhile.
    int asks = 0;
    const QMetaObject::Connection counting =
        QObject::connect(round.opener, &BrowserControl::NewWindowRequested, [&] { ++asks; });
    EXPECT_TRUE(WaitPumpingUntil([&] { return asks >= 2; }, kPageLoadMs, 10));
    QObject::disconnect(counting);
    // Drawn and shown a while: the engine has had every chance to fall over.
    WaitPumping(1000);
    // The empty document the window began with: about:blank, or no address
    // yet; the box gives its hint.
    EXPECT_TRUE(round.opened->url().isEmpty() || round.opened->CurrentUrl() == "about:blank")
        << round.opened->CurrentUrl();
    EXPECT_EQ(Box(), "");
    EXPECT_TRUE(DownloadLinesOf(*window).empty());
  }
}

// A window that the player opens from a written window, whose page closes
// it: the page that wrote the window comes back in front at its address,
// in the browser of the written window, whichever browser it began in. The
// window went into the browser that held the page behind the written one,
// and the written window, emptied then, has no address to go back to.
TEST_F(BrowserWindowNewWindow, AWindowOpenedFromAWrittenWindowThatClosesItselfBringsThePageBack) {
  http.SetResponse("/portal", 200,
                   WritesAWindow("if (!window.opened) { window.opened = 1; window.open(\\'/closing\\');"
                                 " document.title = \\'opened\\'; }"));
  http.SetResponse("/closing", 200,
                   Page("closing", "<script>setTimeout(function () { window.close(); }, 300)</script>"));
  for (const Round& round : BothWays()) {
    SCOPED_TRACE(round.name);
    ASSERT_TRUE(Load(*round.opener, http.url("/portal")));
    ASSERT_TRUE(ClickPageUntilTitle(*round.opener, QStringLiteral("opened")));
    ASSERT_TRUE(WaitPumpingUntil([&] { return round.opened->title() == QStringLiteral("written"); }, kPageLoadMs, 10));
    ASSERT_TRUE(ClickPageUntilTitle(*round.opened, QStringLiteral("opened")));
    // The title the page had may show before its address comes back.
    EXPECT_TRUE(WaitPumpingUntil(
        [&] {
          return window->CurrentBrowser() == round.opened && round.opened->title() == QStringLiteral("portal") &&
                 round.opened->CurrentUrl() == http.url("/portal");
        },
        kPageLoadMs, 10))
        << round.opened->CurrentUrl() << " " << round.opened->title().toStdString();
    EXPECT_FALSE(round.opened->isHidden());
    EXPECT_TRUE(round.opener->isHidden());
    EXPECT_EQ(round.opened->CurrentUrl(), http.url("/portal"));
    EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == http.url("/portal"); }, kPageLoadMs, 10)) << Box();
  }
}

// A written window whose own window showed no page (an address that
// fails) has the place back, and the way back from it stays: it closes
// itself, or a window it opens then closes itself, and the page that wrote
// it comes back in front.
TEST_F(BrowserWindowNewWindow, AWrittenWindowGivenThePlaceBackStillLeadsBackToThePage) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const std::string failing = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/x";
  closed.close();
  http.SetResponse("/closing", 200,
                   Page("closing", "<script>setTimeout(function () { window.close(); }, 300)</script>"));
  const struct Case {
    const char* name;
    const char* then;         // the written window's script at the player's next click
    bool portalInTheWritten;  // the page comes back in the written window's browser
  } cases[] = {
      // In this order: the next case loads the page in the first browser, which the first leaves in front.
      {"it closes itself", "window.close();", false},
      {"a window it opens closes itself", "window.open(\\'/closing\\');", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.SetResponse("/portal", 200,
                     WritesAWindow("if (!window.opened) { window.opened = 1; window.open(\\'" + failing +
                                   "\\'); document.title = \\'opened\\'; } else if (window.armed && !window.next) {"
                                   " window.next = 1; " +
                                   c.then + " }"));
    ASSERT_TRUE(Load(First(), http.url("/portal")));
    ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
    ASSERT_TRUE(WaitPumpingUntil([&] { return Second().title() == QStringLiteral("written"); }, kPageLoadMs, 10));
    int firstLoads = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&First(), &QWebEngineView::loadFinished, [&firstLoads] { ++firstLoads; });
    ASSERT_TRUE(ClickPageUntilTitle(Second(), QStringLiteral("opened")));
    ASSERT_TRUE(
        WaitPumpingUntil([&] { return firstLoads > 0 && window->CurrentBrowser() == &Second(); }, kPageLoadMs, 10));
    QObject::disconnect(counting);
    // Clicks that the written window had while it waited for the first do
    // nothing: only those from here on.
    bool armed = false;
    Second().page()->runJavaScript(QStringLiteral("window.armed = true;"), [&armed](const QVariant&) { armed = true; });
    ASSERT_TRUE(WaitPumpingUntil([&] { return armed; }, kPageLoadMs, 10));
    ClickUntilInFront(Second(), First());
    BrowserControl& portal = c.portalInTheWritten ? Second() : First();
    BrowserControl& other = c.portalInTheWritten ? First() : Second();
    EXPECT_TRUE(WaitPumpingUntil(
        [&] { return window->CurrentBrowser() == &portal && portal.title() == QStringLiteral("portal"); }, kPageLoadMs,
        10))
        << portal.title().toStdString();
    EXPECT_TRUE(other.isHidden());
    EXPECT_EQ(portal.CurrentUrl(), http.url("/portal"));
    EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == http.url("/portal"); }, kPageLoadMs, 10)) << Box();
  }
}

// The page behind the window it wrote keeps quiet while the written window
// is in front: its sound is off, its box ends unanswered (no box stands
// over the window in front), a frame of it behind a password asks nothing,
// the game page it opens by script does not take the written window's
// place, and its timer takes it to the game page without a login. Once the
// written window closes, the game page is in front again, and logs in.
TEST_F(BrowserWindowNewWindow, APageBehindTheWindowItWroteIsQuiet) {
  ScriptedBoxes boxes;
  const PageBoxesInstalled installed(boxes);
  http.SetResponse("/game", 200, Page("game", kGameParameters));
  http.SetHandler("/locked", [](const FakeHttpServer::Request&) {
    FakeHttpServer::Response response;
    response.status = 401;
    response.headers = {"WWW-Authenticate: Basic realm=\"vip\""};
    response.body = "<html><body>locked</body></html>";
    return response;
  });
  http.SetResponse("/portal", 200,
                   WritesAWindow("if (window.armed) window.close()",
                                 "setTimeout(function () { alert('from behind'); window.open('/game');"
                                 " var f = document.createElement('iframe');"
                                 " f.onload = function () { location = '/game'; };"
                                 " f.src = '/locked'; document.body.appendChild(f); }, 300);"));
  // Counted from before the click: on a busy machine the portal's timer
  // may take it to the game page before the written window is seen.
  bool gameLoaded = false;
  QObject::connect(&First(), &QWebEngineView::loadFinished, window,
                   [&] { gameLoaded = gameLoaded || First().CurrentUrl() == http.url("/game"); });
  ASSERT_TRUE(Load(First(), http.url("/portal")));
  ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return Second().title() == QStringLiteral("written"); }, kPageLoadMs, 10));
  EXPECT_TRUE(First().page()->isAudioMuted());
  // The game page behind has been read at its document's readiness and at
  // its load's end by now, had anything read it.
  ASSERT_TRUE(WaitPumpingUntil([&] { return gameLoaded; }, kPageLoadMs, 10)) << First().CurrentUrl();
  WaitPumping(1000);
  EXPECT_EQ(logins, 0);
  EXPECT_TRUE(boxes.asked.empty());
  EXPECT_TRUE(boxes.credentialHosts.empty());
  EXPECT_EQ(http.RequestCount("/locked"), 1);
  EXPECT_EQ(window->CurrentBrowser(), &Second());
  EXPECT_TRUE(First().isHidden());
  EXPECT_EQ(Second().title(), QStringLiteral("written"));
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(window->StatusPane(0), "");
  EXPECT_TRUE(First().page()->isAudioMuted());

  // A click of the player's on the portal that a busy machine handles
  // late lands on the written window in front: only the click from here on
  // closes it.
  bool armed = false;
  Second().page()->runJavaScript(QStringLiteral("window.armed = true;"), [&armed](const QVariant&) { armed = true; });
  ASSERT_TRUE(WaitPumpingUntil([&] { return armed; }, kPageLoadMs, 10));
  ClickUntilInFront(Second(), First());
  EXPECT_TRUE(WaitPumpingUntil([&] { return logins > 0; }, kPageLoadMs, 10));
  EXPECT_EQ(window->CurrentBrowser(), &First());
  EXPECT_FALSE(First().isHidden());
  EXPECT_FALSE(First().page()->isAudioMuted());
  EXPECT_EQ(Box(), http.url("/game"));
  WaitPumping(500);  // room for a second login that must not come
  EXPECT_EQ(logins, 1);
}

// A window the player opened whose page closes it gives the place back to
// the page it came from: loaded again at its address when the window's own
// document had emptied it, as it was when the window showed none (one the
// page wrote into). A page of the browser the player opened first closes
// nothing.
TEST_F(BrowserWindowNewWindow, AWindowThatClosesItselfGivesThePlaceBack) {
  const char* closes = "<script>setTimeout(function () { window.close(); }, 300)</script>";
  http.SetResponse("/closing", 200, Page("closing", closes));
  // The page the player opened first asks in vain (the engine lets a page
  // alone in its history ask).
  http.SetResponse("/own", 200, Page("own", closes));
  const CloseRequests ownCloses(First());
  ASSERT_TRUE(Load(First(), http.url("/own")));
  EXPECT_TRUE(ownCloses.Came());
  EXPECT_EQ(window->CurrentBrowser(), &First());
  EXPECT_FALSE(First().isHidden());
  EXPECT_EQ(First().CurrentUrl(), http.url("/own"));
  EXPECT_EQ(First().title(), QStringLiteral("own"));

  const struct Case {
    const char* name;
    std::string portal;
    const char* openerTitle;  // the page it came from, once back
    int portalLoads;
  } cases[] = {
      {"a window with a page of its own", OpensOnClick("portal", "/closing"), "portal", 2},
      {"a window the page wrote into",
       Page("portal",
            Covering("button", std::string("onclick=\"if (!window.opened) { window.opened = 1;"
                                           " var w = window.open(''); w.document.write('<title>closing</title>") +
                                   "<script>setTimeout(function () { window.close(); }, 300)<\\/script>');"
                                   " w.document.close(); document.title = 'opened'; }\"")),
       "opened", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.SetResponse("/portal", 200, c.portal);
    http.ClearRequests();
    ASSERT_TRUE(Load(First(), http.url("/portal")));
    // The window may have shown and closed already when it is looked at.
    bool closingShown = false;
    const QMetaObject::Connection shown = QObject::connect(
        &Second(), &QWebEngineView::titleChanged,
        [&closingShown](const QString& title) { closingShown = closingShown || title == QStringLiteral("closing"); });
    ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
    EXPECT_TRUE(WaitPumpingUntil(
        [&] { return window->CurrentBrowser() == &First() && First().title() == QLatin1String(c.openerTitle); },
        kPageLoadMs, 10))
        << First().title().toStdString();
    QObject::disconnect(shown);
    EXPECT_TRUE(closingShown);
    EXPECT_FALSE(First().isHidden());
    EXPECT_TRUE(Second().isHidden());
    EXPECT_EQ(First().CurrentUrl(), http.url("/portal"));
    EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == http.url("/portal"); }, kPageLoadMs, 10)) << Box();
    EXPECT_EQ(http.RequestCount("/portal"), c.portalLoads);
  }
}

// Only the page that took the window's contents closes the window: the
// player types an address into the window while a read of ours waits for
// its busy page, so the address loads in a fresh page of the same browser,
// which the engine lets close itself (it is alone in its history). It
// stays in front, and the page the window came from stays away.
TEST_F(BrowserWindowNewWindow, APageTypedIntoTheWindowInAFreshPageClosesNothing) {
  http.SetResponse("/portal", 200, OpensOnClick("portal", "/busy"));
  http.SetResponse("/busy", 200, Page("busy", "busy"));
  http.SetResponse("/typed", 200, Page("typed", "<script>setTimeout(function () { window.close(); }, 300)</script>"));
  ASSERT_TRUE(Load(First(), http.url("/portal")));
  // The window's page is kept busy from its document's readiness, before
  // the browser window's read of it is sent.
  QObject::connect(
      &Second(), &BrowserControl::DocumentReady, window,
      [this] { Second().page()->runJavaScript(QStringLiteral("for (;;) {}")); }, Qt::SingleShotConnection);
  // The player types while the read waits.
  const QWebEnginePage* busy = nullptr;
  std::unique_ptr<CloseRequests> closes;
  const Watch typing([&] { return *static_cast<BrowserPage*>(Second().page())->unanswered > 0; },
                     [&] {
                       busy = Second().page();
                       QLineEdit* edit = window->urlBox()->lineEdit();
                       ClickOn(edit);
                       PressKey(edit, Qt::Key_A, Qt::ControlModifier);
                       for (const char c : http.url("/typed")) QTest::keyClick(WindowOf(edit), c);
                       PressKey(edit, Qt::Key_Return);
                       closes = std::make_unique<CloseRequests>(Second());
                     });
  ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return closes != nullptr; }, kPageLoadMs, 10));
  EXPECT_NE(Second().page(), busy);
  EXPECT_TRUE(closes->Came());
  EXPECT_EQ(window->CurrentBrowser(), &Second());
  EXPECT_FALSE(Second().isHidden());
  EXPECT_TRUE(First().isHidden());
  EXPECT_EQ(Second().CurrentUrl(), http.url("/typed"));
  EXPECT_EQ(Second().title(), QStringLiteral("typed"));
  EXPECT_EQ(First().CurrentUrl(), "about:blank");
  EXPECT_EQ(http.RequestCount("/portal"), 1);
}

// A window behind the one in front that asks to close closes nothing: the
// window it opened stays in front.
TEST_F(BrowserWindowNewWindow, AWindowBehindTheOneInFrontClosesNothing) {
  http.SetResponse("/portal", 200, OpensOnClick("portal", "/closes-later"));
  http.SetResponse("/closes-later", 200,
                   Page("closes-later",
                        Covering("button",
                                 "onclick=\"if (!window.opened) { window.opened = 1; var w = window.open('');"
                                 " w.document.write('<title>written</title><p>written</p>'); w.document.close();"
                                 " document.title = 'opened'; setTimeout(function () { window.close(); }, 300); }\"")));
  ASSERT_TRUE(Load(First(), http.url("/portal")));
  ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return Second().title() == QStringLiteral("closes-later"); }, kPageLoadMs, 10));
  ASSERT_TRUE(ClickPageUntilTitle(Second(), QStringLiteral("opened")));
  EXPECT_TRUE(WaitPumpingUntil([&] { return First().title() == QStringLiteral("written"); }, kPageLoadMs, 10));
  WaitPumping(1500);  // the page behind asks to close meanwhile
  EXPECT_EQ(window->CurrentBrowser(), &First());
  EXPECT_EQ(First().title(), QStringLiteral("written"));
  EXPECT_EQ(http.RequestCount("/portal"), 1);
}

// A window the player opened that shows no page (a file, asked about or
// not, or an address that fails): the player is back on the page they
// clicked, as it was, without a reload, and with its address in the box.
TEST_F(BrowserWindowNewWindow, AWindowThatShowsNoPageGivesThePlaceBack) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const std::string failing = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/x";
  closed.close();
  http.SetResponse("/file", Attachment("client.exe", "client bytes"));
  const struct Case {
    const char* name;
    std::string page;
  } cases[] = {
      {"a link with a target to a file",
       Page("portal", Covering("a", "href='/file' target='_blank' onclick=\"document.title = 'opened'\""))},
      {"a button that opens a file", OpensOnClick("portal", "/file")},
      {"a button that opens an address that fails", OpensOnClick("portal", failing)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.SetResponse("/portal", 200, c.page);
    http.ClearRequests();
    ASSERT_TRUE(Load(First(), http.url("/portal")));
    int secondLoads = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&Second(), &QWebEngineView::loadFinished, [&secondLoads] { ++secondLoads; });
    ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
    EXPECT_TRUE(
        WaitPumpingUntil([&] { return secondLoads > 0 && window->CurrentBrowser() == &First(); }, kPageLoadMs, 10));
    QObject::disconnect(counting);
    EXPECT_FALSE(First().isHidden());
    EXPECT_TRUE(Second().isHidden());
    EXPECT_EQ(First().CurrentUrl(), http.url("/portal"));
    EXPECT_EQ(First().title(), QStringLiteral("opened"));
    EXPECT_EQ(http.RequestCount("/portal"), 1);
    EXPECT_EQ(Box(), http.url("/portal"));
  }
}

// A window the player takes from its refusal line is theirs as one their
// click opened: its page's close button gives the place back to the page it
// was refused to, at that page's address; so does the close button of a
// window taken from that window's own refusal line, which goes into the
// browser that showed the first page (the engine lets a page close only a
// window a script opened or one alone in its history).
TEST_F(BrowserWindowNewWindow, ARefusedWindowThePlayerTakesClosesItselfAsTheirs) {
  http.SetResponse("/closes", 200, Page("closes", Covering("button", "onclick=\"window.close()\"")));
  const struct Case {
    const char* name;
    std::string portalOpens;  // by itself, at its load
    const char* backTitle;    // the page in front again once the window closes
    const char* backPath;
  } cases[] = {
      {"a window of the page", "/closes", "portal", "/portal"},
      {"a window of a window the player took", "/window", "window", "/window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserControl* closing = TakeRefusedWindows(c.portalOpens, "/closes");
    ASSERT_NE(closing, nullptr);
    ASSERT_TRUE(WaitPumpingUntil(
        [&] { return window->CurrentBrowser() == closing && closing->title() == QStringLiteral("closes"); },
        kPageLoadMs, 10))
        << closing->title().toStdString();
    BrowserControl& back = closing == &First() ? Second() : First();
    ClickUntilInFront(*closing, back);
    // The page given back may show its title before its address returns.
    EXPECT_TRUE(WaitPumpingUntil(
        [&] {
          return window->CurrentBrowser() == &back && back.title() == QLatin1String(c.backTitle) &&
                 back.CurrentUrl() == http.url(c.backPath);
        },
        kPageLoadMs, 10))
        << back.title().toStdString() << " at " << back.CurrentUrl();
    EXPECT_FALSE(back.isHidden());
    EXPECT_TRUE(closing->isHidden());
    EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == http.url(c.backPath); }, kPageLoadMs, 10)) << Box();
  }
}

// A refused window whose address is a file: 打开 asks where to save it, as
// for a file the player's click opened, and the page it was refused to is
// in front again as it was, without a reload; also when that page is
// itself a window the player took.
TEST_F(BrowserWindowNewWindow, ARefusedWindowToAFileThePlayerTakesIsAskedAboutAndGivesThePlaceBack) {
  http.SetResponse("/file", Attachment("client.exe", "client bytes"));
  const struct Case {
    const char* name;
    std::string portalOpens;
    const char* backTitle;
    const char* backPath;
  } cases[] = {
      {"a window of the page", "/file", "portal", "/portal"},
      {"a window of a window the player took", "/window", "window", "/window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.ClearRequests();
    dialogs.saveQuestions.clear();
    BrowserControl* asking = TakeRefusedWindows(c.portalOpens, "/file");
    ASSERT_NE(asking, nullptr);
    BrowserControl& other = *asking;
    BrowserControl* back = asking == &First() ? &Second() : &First();
    EXPECT_TRUE(WaitPumpingUntil([&] { return dialogs.saveQuestions.size() == 1 && window->CurrentBrowser() == back; },
                                 kPageLoadMs, 10))
        << dialogs.saveQuestions.size();
    EXPECT_FALSE(back->isHidden());
    EXPECT_TRUE(other.isHidden());
    EXPECT_EQ(back->CurrentUrl(), http.url(c.backPath));
    EXPECT_EQ(back->title().toStdString(), c.backTitle);
    EXPECT_EQ(http.RequestCount(c.backPath), 1);
    EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == http.url(c.backPath); }, kPageLoadMs, 10)) << Box();
    WaitPumping(500);  // room for a second question that must not come
    EXPECT_EQ(dialogs.saveQuestions.size(), 1u);
  }
}

// A written window opened from a written window closes, then the first one
// closes: the page that wrote the first comes back at its address. The
// second went into the browser that held that page, so only the way back
// kept from the first window leads there.
TEST_F(BrowserWindowNewWindow, WrittenWindowsOfWrittenWindowsLeadBackToThePage) {
  // The first written window writes the second (its opener's text) at the
  // player's first click, and closes itself at the first click once armed;
  // the second is a close button.
  http.SetResponse(
      "/portal", 200,
      WritesAWindow("if (!window.opened) { window.opened = 1; var w = window.open(\\'\\');"
                    " w.document.write(opener.inner); w.document.close(); document.title = \\'opened\\'; }"
                    " else if (window.armed) { window.close(); }",
                    "window.inner = '<title>inner</title><body style=\"margin:0\"><button style=\"position:fixed;"
                    "left:0;top:0;width:100%;height:100%;display:block\" onclick=\"window.close()\">x</button>"
                    "</body>';"));
  ASSERT_TRUE(Load(First(), http.url("/portal")));
  // Each click goes to the page in front when it comes: one more after the
  // page took its click, but before its title said so, would land on the
  // window that click opened. Clicks until the window is in front land
  // only on the page, which opens its window once.
  ClickUntilInFront(First(), Second());
  ASSERT_EQ(window->CurrentBrowser(), &Second());
  ASSERT_TRUE(WaitPumpingUntil(
      [&] { return First().title() == QStringLiteral("opened") && Second().title() == QStringLiteral("written"); },
      kPageLoadMs, 10));
  ClickUntilInFront(Second(), First());
  ASSERT_TRUE(WaitPumpingUntil(
      [&] { return window->CurrentBrowser() == &First() && First().title() == QStringLiteral("inner"); }, kPageLoadMs,
      10))
      << First().title().toStdString();
  ClickUntilInFront(First(), Second());
  ASSERT_EQ(window->CurrentBrowser(), &Second());
  EXPECT_EQ(Second().title(), QStringLiteral("opened"));
  // Clicks that the first written window had while the second was in front
  // do nothing: only those from here on.
  bool armed = false;
  Second().page()->runJavaScript(QStringLiteral("window.armed = true;"), [&armed](const QVariant&) { armed = true; });
  ASSERT_TRUE(WaitPumpingUntil([&] { return armed; }, kPageLoadMs, 10));
  ClickUntilInFront(Second(), First());
  EXPECT_TRUE(WaitPumpingUntil(
      [&] { return window->CurrentBrowser() == &First() && First().title() == QStringLiteral("portal"); }, kPageLoadMs,
      10))
      << First().title().toStdString() << " " << First().CurrentUrl();
  EXPECT_FALSE(First().isHidden());
  EXPECT_TRUE(Second().isHidden());
  EXPECT_EQ(First().CurrentUrl(), http.url("/portal"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == http.url("/portal"); }, kPageLoadMs, 10)) << Box();
}

// A new window whose server never answers: the box shows where the window
// goes from the moment it takes the place, so "=>" goes there too, not to
// the page it came from.
TEST_F(BrowserWindowNewWindow, TheAddressBoxShowsWhereANewWindowGoesWhileItWaits) {
  const StalledListener stalled;
  ASSERT_NE(stalled.port(), 0);
  const std::string waiting = "http://127.0.0.1:" + std::to_string(stalled.port()) + "/slow";
  http.SetResponse(
      "/portal", 200,
      Page("portal", Covering("a", "href='" + waiting + "' target='_blank' onclick=\"document.title = 'opened'\"")));
  ASSERT_TRUE(Load(First(), http.url("/portal")));
  ASSERT_TRUE(ClickPageUntilTitle(First(), QStringLiteral("opened")));
  EXPECT_TRUE(WaitPumpingUntil([&] { return window->CurrentBrowser() == &Second(); }, kPageLoadMs, 10));
  EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == waiting; }, kPageLoadMs, 10)) << Box();
  WaitPumping(500);  // the page it came from does not take the box back
  EXPECT_EQ(Box(), waiting);
}

// The box shows where the browser in front is, also where its page moves
// itself, but what the player types there stays until they send it (then
// it shows where that went) or go elsewhere. An emptied browser leaves the
// box to its hint.
TEST_F(BrowserWindowNewWindow, TheAddressBoxFollowsTheBrowserInFrontUnlessThePlayerTypes) {
  http.SetResponse(
      "/moving", 200,
      Page("moving", "<script>var n = 0; setInterval(function () { location.hash = ++n; }, 50);</script>"));
  int moves = 0;
  QObject::connect(&First(), &QWebEngineView::urlChanged, window, [&moves] { ++moves; });
  const auto followsTheMovingPage = [&] {
    const int before = moves;
    return WaitPumpingUntil([&] { return moves > before + 2 && Box().find("/moving#") != std::string::npos; },
                            kPageLoadMs, 10);
  };
  ASSERT_TRUE(Load(First(), http.url("/moving")));
  EXPECT_TRUE(followsTheMovingPage()) << Box();

  QLineEdit* edit = window->urlBox()->lineEdit();
  // Without its scheme, which the browser puts in front.
  const std::string typed = "127.0.0.1:" + std::to_string(http.port()) + "/next";
  const auto type = [&] {
    ClickOn(edit);
    PressKey(edit, Qt::Key_A, Qt::ControlModifier);
    for (const char c : typed) QTest::keyClick(WindowOf(edit), c);
    const int before = moves;
    EXPECT_TRUE(WaitPumpingUntil([&] { return moves > before + 3; }, kPageLoadMs, 10));
    EXPECT_EQ(Box(), typed);
  };
  type();
  ClickOn(First().focusProxy());
  EXPECT_TRUE(followsTheMovingPage()) << Box();

  type();
  PressKey(edit, Qt::Key_Return);
  EXPECT_TRUE(WaitPumpingUntil([&] { return First().title() == QStringLiteral("next"); }, kPageLoadMs, 10));
  EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == http.url("/next"); }, kPageLoadMs, 10)) << Box();

  window->BlankPages();
  EXPECT_TRUE(WaitPumpingUntil([&] { return First().CurrentUrl() == "about:blank"; }, kPageLoadMs, 10));
  EXPECT_EQ(Box(), "");
}

}  // namespace
}  // namespace yz::test
