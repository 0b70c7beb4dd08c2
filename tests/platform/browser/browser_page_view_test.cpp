// A page's boxes, its question before it is left, a site's password and its
// permission requests, with the real web engine, offscreen. The boxes are
// answered by a scripted stand-in for the player, except where the program's
// own Chinese boxes are looked at.

#include "platform/browser/browser_page_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/browser/browser_view.h"
#include "platform/browser/page_box_dialog.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_dialog.h"
#include "platform/pump.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/page_click.h"
#include "support/scripted_page_boxes.h"
#include "support/shifted_clock.h"
#include "support/test_state.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;

// A window holding one browser control, as the program's browser window
// does; it is deleted when it closes.
class BrowserPageTest : public ::testing::Test {
 protected:
  BrowserPageTest() {
    SetPageBoxes(&boxes);
    window = new QWidget();
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(window);
    control = new BrowserControl(window);
    column->addWidget(control);
    QObject::connect(control, &BrowserControl::DownloadComplete, control, [this] { ++loads; });
    window->resize(500, 400);
    window->show();
  }
  ~BrowserPageTest() override {
    delete window.data();
    SetPageBoxes(nullptr);
  }

  // Loads a page with this body and script and waits for its load.
  void Load(const std::string& body, const std::string& script = "") {
    http.SetResponse("/page", 200,
                     "<html><head><script>" + script + "</script></head><body>" + body + "</body></html>");
    const int before = loads;
    control->Navigate(http.url("/page"));
    ASSERT_TRUE(WaitPumpingUntil([&] { return loads > before; }, kPageLoadMs, 10));
  }

  // Runs script in the page and waits until the page's title is `title`.
  bool RunUntilTitle(const std::string& script, const std::string& title, int ms = kPageLoadMs) {
    control->page()->runJavaScript(QString::fromStdString(script));
    return WaitPumpingUntil([&] { return control && control->title().toStdString() == title; }, ms, 10);
  }

  std::string Host() const { return "127.0.0.1:" + std::to_string(http.port()); }

  TestState state_;  // first, so it outlives the fixture's fakes
  FakeHttpServer http;
  ScriptedBoxes boxes;
  QPointer<QWidget> window;
  QPointer<BrowserControl> control;
  int loads = 0;  // loads the control completed
};

// What reaches the program's error output from pages' consoles (the engine
// writes a page's lines under the category "js"), caught for a test's
// duration; everything else goes where it went.
class ConsoleOutput {
 public:
  ConsoleOutput() {
    caught_ = &lines;
    previous_ = qInstallMessageHandler(&Catch);
  }
  ~ConsoleOutput() {
    qInstallMessageHandler(previous_);
    caught_ = nullptr;
  }
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  std::vector<std::string> lines;

 private:
  static void Catch(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (caught_ && context.category && std::string_view(context.category) == "js") {
      caught_->push_back(text.toStdString());
    } else if (previous_) {
      previous_(type, context, text);
    }
  }
  static inline std::vector<std::string>* caught_ = nullptr;
  static inline QtMessageHandler previous_ = nullptr;
};

// What a page's box gives back to the page, and that the box stands over the
// page's window, which takes no input meanwhile.
struct BoxCase {
  const char* name;
  const char* script;  // sets the title from the box's answer
  PageBoxAnswer answer;
  PageBoxKind kind;
  const char* title;  // what the page saw
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BrowserPageBox : public BrowserPageTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BrowserPageBox, AnswersThePageAndBlocksItsWindowOnly) {
  const BoxCase& c = GetParam();
  Load("x");
  boxes.answer = [&c](const PageBox&) { return c.answer; };
  ASSERT_TRUE(RunUntilTitle(c.script, c.title));
  ASSERT_EQ(boxes.asked.size(), 1u);
  const ScriptedBoxes::Asked& asked = boxes.asked[0];
  EXPECT_EQ(asked.box.kind, c.kind);
  EXPECT_EQ(asked.box.host, Host());
  EXPECT_EQ(asked.box.text, "问题");
  EXPECT_FALSE(asked.box.offerStop);
  EXPECT_EQ(asked.window, window.data());
  EXPECT_FALSE(asked.windowTookInput);
  EXPECT_TRUE(window->isEnabled());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, BrowserPageBox, ::testing::Values(
    BoxCase{"Alert", "alert('问题'); document.title = 'after';", {true, {}, false}, PageBoxKind::Alert, "after"},
    BoxCase{"ConfirmYes", "document.title = String(confirm('问题'));", {true, {}, false}, PageBoxKind::Confirm, "true"},
    BoxCase{"ConfirmNo", "document.title = String(confirm('问题'));", {false, {}, false}, PageBoxKind::Confirm,
            "false"},
    BoxCase{"PromptTyped", "document.title = String(prompt('问题', 'd'));", {true, "typed", false},
            PageBoxKind::Prompt, "typed"},
    BoxCase{"PromptCancelled", "document.title = String(prompt('问题', 'd'));", {false, "typed", false},
            PageBoxKind::Prompt, "null"}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(BrowserPageTest, BrowserPageBoxesStopFromTheSecondWhenThePlayerSaysSo) {
  Load("x");
  boxes.answer = [](const PageBox& box) { return PageBoxAnswer{true, {}, box.offerStop}; };
  ASSERT_TRUE(RunUntilTitle("for (let i = 0; i < 5; ++i) alert(i); document.title = 'done';", "done"));
  ASSERT_EQ(boxes.asked.size(), 2u);
  EXPECT_FALSE(boxes.asked[0].box.offerStop);
  EXPECT_TRUE(boxes.asked[1].box.offerStop);
}

// The player stops an endless run of boxes and types another address, which
// is slow to come: the page being left still runs, and asks, until the next
// document has replaced it. None of its boxes comes back meanwhile, and the
// next page's boxes are asked from its first.
TEST_F(BrowserPageTest, BrowserPageStopHoldsUntilTheNextDocumentReplacesThePage) {
  Load("x");
  boxes.answer = [](const PageBox& box) { return PageBoxAnswer{true, {}, box.offerStop}; };
  control->page()->runJavaScript(QStringLiteral("(function again() { alert('old'); setTimeout(again, 0); })();"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return boxes.asked.size() >= 2; }, kPageLoadMs, 10));
  FakeHttpServer::Response next;
  next.body = "<html><head><script>alert('new'); document.title = 'new';</script></head><body>y</body></html>";
  next.delayMs = 400;
  http.SetResponse("/next", next);
  control->Navigate(http.url("/next"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return control->title() == QStringLiteral("new"); }, kPageLoadMs, 10));
  ASSERT_EQ(boxes.asked.size(), 3u);
  EXPECT_EQ(boxes.asked[1].box.text, "old");
  EXPECT_EQ(boxes.asked[2].box.text, "new");
  EXPECT_FALSE(boxes.asked[2].box.offerStop);
}

// Our scripts' reports cannot come from the page: a stopped page that writes
// well-formed ones to its console under our scripts' source names, opened
// by a secret of every length, stays stopped, and no document of it is
// taken as ready.
TEST_F(BrowserPageTest, BrowserPageCannotForgeOurReports) {
  Load("x");
  int ready = 0;
  QObject::connect(control, &BrowserControl::DocumentReady, control, [&ready] { ++ready; });
  boxes.answer = [](const PageBox& box) { return PageBoxAnswer{true, {}, box.offerStop}; };
  ASSERT_TRUE(
      RunUntilTitle("alert(1); alert(2);"
                    "const say = (script, line) => eval('console.log(' + JSON.stringify(line) + ');'"
                    "  + '//# sourceURL=userscript:' + script);"
                    "for (let n = 1; n <= 80; ++n) {"
                    "  const secret = 'a0'.repeat(n).slice(0, n);"
                    "  say('yz-document-begun', secret + ' begun 7.7 ' + location.href);"
                    "  say('yz-document-ready', secret + ' ready 7.7');"
                    "}"
                    "alert(3); document.title = 'done';",
                    "done"));
  WaitPumping(200);  // room for a report that must not count
  EXPECT_EQ(boxes.asked.size(), 2u);
  EXPECT_EQ(ready, 0);
}

// Our scripts write nothing of their own to the console: not on a page,
// and not on the empty page that every login loads, which the engine runs
// only one of them on.
TEST_F(BrowserPageTest, BrowserPageScriptsOfOursWriteNothing) {
  ConsoleOutput output;
  Load("x");
  int before = loads;
  control->Empty();
  ASSERT_TRUE(WaitPumpingUntil([&] { return loads > before; }, kPageLoadMs, 10));
  before = loads;
  control->Navigate("about:blank");
  ASSERT_TRUE(WaitPumpingUntil([&] { return loads > before; }, kPageLoadMs, 10));
  WaitPumping(300);
  EXPECT_EQ(output.lines, std::vector<std::string>{});
}

// A page that floods its console: a few of its lines go on to the error
// output, each cut short on a whole character, and more of them only once a
// while has passed.
TEST_F(BrowserPageTest, BrowserPageConsoleFloodGoesOnInABoundedAmount) {
  ShiftedClock clock;
  ConsoleOutput output;
  Load("x");
  ASSERT_TRUE(
      RunUntilTitle("console.error('x'.repeat(1000000));"
                    "console.error('x'.repeat(499) + '\\u{1F600}'.repeat(1000));"
                    "for (let i = 0; i < 5000; ++i) console.error('line ' + i);"
                    "document.title = 'flooded';",
                    "flooded"));
  WaitPumping(300);
  ASSERT_FALSE(output.lines.empty());
  EXPECT_LE(output.lines.size(), 21u);
  EXPECT_EQ(output.lines[0].rfind("xxx", 0), 0u);
  for (const std::string& line : output.lines) EXPECT_LT(line.size(), 1000u);
  // Not inside the character that would take the line past its length.
  ASSERT_GE(output.lines.size(), 2u);
  EXPECT_EQ(output.lines[1], std::string(499, 'x') + "…");
  clock.shiftMs += 10'000;
  const std::size_t passed = output.lines.size();
  control->page()->runJavaScript(QStringLiteral("console.error('later');"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return output.lines.size() > passed && output.lines.back() == "later"; },
                               kPageLoadMs, 10));
}

TEST_F(BrowserPageTest, BrowserPageBoxesEndWhenTheWindowIsClosed) {
  Load("x");
  // On the third box the player clicks the window's close button, as the
  // window system delivers it, and reads the box until it goes.
  boxes.answer = [this](const PageBox&) {
    if (boxes.asked.size() == 3) {
      QCloseEvent close;
      QGuiApplication::sendEvent(window->windowHandle(), &close);
      WaitPumpingUntil([this] { return boxes.dismissed; }, 5000, 10);
    }
    return PageBoxAnswer{true, {}, false};
  };
  control->page()->runJavaScript(QStringLiteral("for (;;) alert('again');"));
  EXPECT_TRUE(WaitPumpingUntil([this] { return !window; }, kPageLoadMs, 10));
  EXPECT_TRUE(boxes.dismissed);
  EXPECT_EQ(boxes.asked.size(), 3u);
  // The program goes on: another page loads.
  QPointer<BrowserControl> other = new BrowserControl();
  bool loaded = false;
  QObject::connect(other, &BrowserControl::DownloadComplete, other, [&loaded] { loaded = true; });
  other->Navigate(http.url("/page"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10));
  delete other.data();
}

// The program empties the control while a box of its page is up: the box
// goes, the page asks nothing more, and it is deleted only once the box's
// frame has returned into it.
TEST_F(BrowserPageTest, BrowserPageLeftUnderItsBoxGoesAfterTheBox) {
  Load("x");
  const QPointer<QWebEnginePage> old = control->page();
  bool aliveUnderTheBox = false;
  boxes.answer = [&](const PageBox&) {
    // As the login's emptying does: from an event while the box is up.
    QTimer::singleShot(0, control, [this] { control->Empty(); });
    WaitPumpingUntil([&] { return boxes.dismissed; }, 5000, 10);
    WaitPumping(100);  // room for a deletion that must not come yet
    aliveUnderTheBox = !old.isNull();
    return PageBoxAnswer{true, {}, false};
  };
  old->runJavaScript(QStringLiteral("alert('one'); alert('two');"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return old.isNull(); }, kPageLoadMs, 10));
  EXPECT_TRUE(aliveUnderTheBox);
  EXPECT_TRUE(boxes.dismissed);
  EXPECT_EQ(boxes.asked.size(), 1u);
  EXPECT_TRUE(WaitPumpingUntil([&] { return control->CurrentUrl() == "about:blank"; }, kPageLoadMs, 10));
}

TEST_F(BrowserPageTest, BrowserPageReadWaitsOutThePlayersTimeOverTheBox) {
  Load("<p>game</p>");
  // The box stays up three times as long as the read waits for the page.
  constexpr int kReadMs = 300;
  boxes.answer = [](const PageBox&) {
    WaitPumping(3 * kReadMs);
    return PageBoxAnswer{true, {}, false};
  };
  control->page()->runJavaScript(QStringLiteral("alert('公告');"));
  EXPECT_EQ(control->ReadBodyHtml(kReadMs, nullptr), "<body><p>game</p></body>");
  EXPECT_EQ(boxes.asked.size(), 1u);
}

// The page's leave handler, armed by the player's click: the program's own
// emptying asks nothing, while the player's own going elsewhere is asked.
struct LeaveCase {
  const char* name;
  bool byTheProgram;
  std::size_t leaveQuestions;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class BrowserPageLeave : public BrowserPageTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(BrowserPageLeave, OnlyThePlayersOwnStepsAsk) {
  const LeaveCase& c = GetParam();
  Load("<div style='height:100%'>x</div>", kAsksBeforeItIsLeft);
  ASSERT_TRUE(ClickPageUntilTitle(*control, QStringLiteral("clicked")));
  const int before = loads;
  if (c.byTheProgram) {
    control->Empty();
  } else {
    control->Navigate("about:blank");
  }
  ASSERT_TRUE(
      WaitPumpingUntil([&] { return loads > before && control->CurrentUrl() == "about:blank"; }, kPageLoadMs, 10));
  EXPECT_EQ(boxes.LeaveQuestions(), c.leaveQuestions);
}

INSTANTIATE_TEST_SUITE_P(Steps, BrowserPageLeave,
                         ::testing::Values(LeaveCase{"TheProgramEmpties", true, 0},
                                           LeaveCase{"ThePlayerGoesElsewhere", false, 1}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// A page behind a password.
FakeHttpServer::Response LockedPage(const FakeHttpServer::Request& request) {
  FakeHttpServer::Response response;
  if (request.Header("Authorization").empty()) {
    response.status = 401;
    response.headers = {"WWW-Authenticate: Basic realm=\"vip\""};
    response.body = "<html><body>locked</body></html>";
  } else {
    response.body = "<html><body>open</body></html>";
  }
  return response;
}

// A page behind a password: the player's name and password go to the
// server; a cancel sends nothing more.
struct AuthCase {
  const char* name;
  std::optional<PageCredentials> given;
  int requests;      // that reach the server
  const char* sent;  // the last request's Authorization
};

void PrintTo(const AuthCase& c, std::ostream* os) { *os << c.name; }

class BrowserPageAuth : public BrowserPageTest, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(BrowserPageAuth, AsksThePlayerOnce) {
  const AuthCase& c = GetParam();
  http.SetHandler("/locked", LockedPage);
  boxes.credentials = c.given;
  const int before = loads;
  control->Navigate(http.url("/locked"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return loads > before; }, kPageLoadMs, 10));
  WaitPumping(300);  // room for the retries the engine must not make
  EXPECT_EQ(boxes.credentialHosts, std::vector<std::string>{Host()});
  EXPECT_EQ(http.RequestCount("/locked"), c.requests);
  ASSERT_FALSE(http.requests().empty());
  EXPECT_EQ(http.requests().back().Header("Authorization"), c.sent);
}

INSTANTIATE_TEST_SUITE_P(Answers, BrowserPageAuth,
                         ::testing::Values(AuthCase{"Given", PageCredentials{"u", "p"}, 2, "Basic dTpw"},
                                           AuthCase{"Cancelled", std::nullopt, 1, ""}),
                         [](const ::testing::TestParamInfo<AuthCase>& info) { return std::string(info.param.name); });

// A stopped document asks nothing more, also not for a password; the next
// page the player goes to, before it has replaced the stopped document,
// asks for its own, also through a redirect.
enum class AfterTheStop { GoesElsewhere, IsRedirected, TheStoppedPageAsks };

struct StoppedCase {
  const char* name;
  AfterTheStop step;
  bool asked;
};

void PrintTo(const StoppedCase& c, std::ostream* os) { *os << c.name; }

class BrowserPageStopped : public BrowserPageTest, public ::testing::WithParamInterface<StoppedCase> {};

TEST_P(BrowserPageStopped, ThePasswordQuestionBelongsToTheNextPage) {
  const StoppedCase& c = GetParam();
  http.SetHandler("/locked", LockedPage);
  // Another site than the stopped page's.
  const std::string locked = "http://localhost:" + std::to_string(http.port()) + "/locked";
  FakeHttpServer::Response redirect;
  redirect.status = 302;
  redirect.headers = {"Location: " + locked};
  http.SetResponse("/go", redirect);
  // The stopped page's own requests of its own address ask for a password.
  http.SetHandler("/own", [](const FakeHttpServer::Request& request) {
    if (request.Header("Sec-Fetch-Mode") != "navigate") return LockedPage(request);
    FakeHttpServer::Response page;
    page.body = "<html><body>own</body></html>";
    return page;
  });
  control->Navigate(http.url("/own"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return loads > 0; }, kPageLoadMs, 10));
  boxes.answer = [](const PageBox& box) { return PageBoxAnswer{true, {}, box.offerStop}; };
  control->page()->runJavaScript(QStringLiteral("(function again() { alert('old'); setTimeout(again, 0); })();"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return boxes.asked.size() >= 2; }, kPageLoadMs, 10));
  boxes.credentials = PageCredentials{"u", "p"};
  const int before = loads;
  switch (c.step) {
    case AfterTheStop::GoesElsewhere:
      control->Navigate(locked);
      break;
    case AfterTheStop::IsRedirected:
      control->Navigate(http.url("/go"));
      break;
    case AfterTheStop::TheStoppedPageAsks:
      control->page()->runJavaScript(
          QStringLiteral("fetch(location.href).then(r => { document.title = 'fetched ' + r.status; });"));
      break;
  }
  if (c.step == AfterTheStop::TheStoppedPageAsks) {
    ASSERT_TRUE(WaitPumpingUntil([&] { return control->title() == QStringLiteral("fetched 401"); }, kPageLoadMs, 10));
  } else {
    ASSERT_TRUE(WaitPumpingUntil([&] { return loads > before && control->CurrentUrl() == locked; }, kPageLoadMs, 10));
  }
  WaitPumping(200);
  EXPECT_EQ(boxes.credentialHosts.size(), c.asked ? 1u : 0u);
  ASSERT_FALSE(http.requests().empty());
  EXPECT_EQ(http.requests().back().Header("Authorization"), c.asked ? "Basic dTpw" : "");
  EXPECT_EQ(boxes.asked.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Steps, BrowserPageStopped,
                         ::testing::Values(StoppedCase{"GoesElsewhere", AfterTheStop::GoesElsewhere, true},
                                           StoppedCase{"IsRedirected", AfterTheStop::IsRedirected, true},
                                           StoppedCase{"TheStoppedPageAsks", AfterTheStop::TheStoppedPageAsks, false}),
                         [](const ::testing::TestParamInfo<StoppedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(BrowserPageTest, BrowserPagePermissionRequestsAreRefused) {
  Load("x");
  EXPECT_TRUE(
      RunUntilTitle("navigator.geolocation.getCurrentPosition(() => { document.title = 'geo:given'; },"
                    " e => { document.title = 'geo:' + e.code; });",
                    "geo:1"));
  EXPECT_TRUE(
      RunUntilTitle("Notification.requestPermission().then(p => { document.title = 'note:' + p; });", "note:denied"));
}

// A page's request for a new window comes with its address and whether
// the player's press began it, as the engine counts the press: the handler
// of their click, or a timer that handler set, or the page's own interval
// just after the click; a box the handler raised that the player answered
// long after continues the press. Not the page's load. The rule refuses it
// or names the control whose page shows it.
TEST_F(BrowserPageTest, BrowserPageNewWindowSaysWhetherThePlayerOpenedIt) {
  auto* other = new BrowserControl(window);
  window->layout()->addWidget(other);
  std::vector<NewWindowRequest> requests;
  control->SetNewWindowRule([&](const NewWindowRequest& request) {
    requests.push_back(request);
    return request.playersPress ? other : nullptr;
  });
  // A page that is one button, whose handler runs once.
  const auto button = [](const std::string& onclick) {
    return "<button style='position:fixed;left:0;top:0;width:100%;height:100%' onclick=\"if (!window.clicked) {"
           " window.clicked = 1; " +
           onclick + " document.title = 'clicked'; }\">open</button>";
  };
  const struct Case {
    const char* what;
    std::string body;
    std::string script;
    bool players;
  } cases[] = {
      {"at the load", "", "window.open('/next');", false},
      {"in the handler of the player's click", button("window.open('/next');"), "", true},
      {"from a timer of the handler", button("setTimeout(function () { window.open('/next'); }, 500);"), "", true},
      {"from the page's interval, just after the click", button(""),
       "setInterval(function () { if (document.title === 'clicked' && !window.opened) {"
       " window.opened = 1; window.open('/next'); } }, 50);",
       true},
      {"from a timer of the handler, once the player answered its box",
       button("if (confirm('打开？')) setTimeout(function () { window.open('/next'); }, 100);"), "", true},
  };
  // The player reads the box longer than the engine counts their click.
  boxes.answer = [](const PageBox&) {
    WaitPumping(6000);
    return PageBoxAnswer{true, {}, false};
  };
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string title = "next " + std::to_string(++page);
    http.SetResponse("/next", 200, "<html><head><title>" + title + "</title></head><body>next</body></html>");
    requests.clear();
    Load(c.body, c.script);
    if (!c.body.empty()) {
      ASSERT_TRUE(ClickPageUntilTitle(*control, QStringLiteral("clicked")));
    }
    ASSERT_TRUE(WaitPumpingUntil([&] { return !requests.empty(); }, kPageLoadMs, 10));
    EXPECT_EQ(requests[0].address.toString().toStdString(), http.url("/next"));
    EXPECT_EQ(requests[0].playersPress, c.players);
    if (c.players) {
      EXPECT_TRUE(WaitPumpingUntil([&] { return other->title() == QString::fromStdString(title); }, kPageLoadMs, 10));
    }
    WaitPumping(200);
    EXPECT_EQ(requests.size(), 1u);
  }
  control->SetNewWindowTarget(nullptr);
}

// The program's own boxes: Chinese, naming the page's host, over the page's
// window while every other window takes input.
TEST_F(BrowserPageTest, BrowserPageChineseBoxStandsOverItsWindowOnly) {
  SetPageBoxes(nullptr);
  QWidget mainWindow;
  mainWindow.show();
  Load("x");
  QString title;
  bool otherWindowUsable = false;
  bool pageWindowBlocked = false;
  QString fieldStartedWith;
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QDialog*>(top);
      if (!box || box->objectName() != QStringLiteral("PageBox") || !box->isVisible()) continue;
      title = box->windowTitle();
      otherWindowUsable =
          mainWindow.isEnabled() && !QApplication::activeModalWidget() && !QGuiApplication::modalWindow();
      pageWindowBlocked = !window->isEnabled();
      if (auto* field = box->findChild<QLineEdit*>(QStringLiteral("PageBoxText"))) {
        fieldStartedWith = field->text();
        QTest::keyClicks(field, "typed");
      }
      box->findChild<QPushButton*>(QStringLiteral("PageBoxOk"))->click();
    }
  });
  clicker.start(20);
  EXPECT_TRUE(RunUntilTitle("document.title = String(confirm('问题'));", "true"));
  EXPECT_EQ(title, QString::fromStdString(Host()) + QStringLiteral(" 上的网页显示"));
  EXPECT_TRUE(otherWindowUsable);
  EXPECT_TRUE(pageWindowBlocked);
  // A prompt's field starts with the page's text, chosen so the player's
  // typing replaces it, and gives back what the player typed.
  EXPECT_TRUE(RunUntilTitle("document.title = String(prompt('问题', 'd'));", "typed"));
  EXPECT_EQ(fieldStartedWith, QStringLiteral("d"));
}

// A page's file input over the whole page; the page's title says that a
// click reached it, then lists the names of the files it was given. It
// asks on its first click only: a click sent again while the first was on
// its way asks nothing more.
std::string FileInputPage(const char* attributes) {
  return std::string("<input type='file' ") + attributes +
         " style='position:absolute;left:0;top:0;width:100%;height:100%'"
         " onclick=\"if (window.seen) return false; window.seen = true; document.title = 'clicked';\""
         " onchange=\"document.title = [...this.files].map(f => f.name).join(',')\">";
}

// Clicks the page's file input until the page has seen a click (a page
// just loaded may lose the first), then waits for its question; false when
// it never comes. The question may close the page's window, and the
// control with it.
bool ClickUntilAsked(BrowserControl& control, const std::function<bool()>& asked) {
  const QPointer<BrowserControl> alive = &control;
  const QString before = control.title();
  const auto answered = [&] { return !alive || alive->title() != before || asked(); };
  for (int i = 0; i < 50 && !answered(); ++i) {
    ClickOn(alive->focusProxy() ? alive->focusProxy() : alive.data());
    WaitPumpingUntil(answered, 100, 10);
  }
  return WaitPumpingUntil(asked, kPageLoadMs, 10);
}

// The player's click on a file input asks the program's question over the
// page's window, for one file, several or a folder; the page gets what the
// player chose, and nothing when the player cancels.
TEST_F(BrowserPageTest, BrowserPageFileQuestionGivesThePageWhatThePlayerChose) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  const std::string a = dir.filePath(QStringLiteral("a.txt")).toStdString();
  const std::string b = dir.filePath(QStringLiteral("folder/b.txt")).toStdString();
  WriteFile(a, "a");
  WriteFile(b, "b");
  const struct Case {
    const char* attributes;
    Dialogs::OpenKind kind;
    const char* caption;
    std::vector<std::string> chosen;
    const char* title;  // what the page saw
  } cases[] = {
      {"", Dialogs::OpenKind::File, "打开", {a}, "a.txt"},
      {"multiple", Dialogs::OpenKind::Files, "打开", {a, b}, "a.txt,b.txt"},
      {"webkitdirectory",
       Dialogs::OpenKind::Folder,
       "选择文件夹",
       {dir.filePath(QStringLiteral("folder")).toStdString()},
       "b.txt"},
      {"", Dialogs::OpenKind::File, "打开", {}, "clicked"},
  };
  ScriptedDialogs dialogs;
  // A dialog that is not the program's question (the engine's own, modal to
  // the whole program) is closed and counted, so that it cannot hold the
  // test.
  int otherDialogs = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++otherDialogs;
      other->reject();
    }
  });
  closer.start(50);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attributes) + " " + c.title);
    Load(FileInputPage(c.attributes), "document.title = 'ready';");
    dialogs.openQuestions.clear();
    dialogs.openAnswers = {c.chosen};
    ASSERT_TRUE(ClickUntilAsked(*control, [&] { return !dialogs.openQuestions.empty(); }));
    EXPECT_TRUE(WaitPumpingUntil([&] { return control->title() == QString::fromUtf8(c.title); }, kPageLoadMs, 10))
        << control->title().toStdString();
    WaitPumping(100);
    ASSERT_EQ(dialogs.openQuestions.size(), 1u);
    EXPECT_EQ(dialogs.openQuestions[0].parent, window.data());
    EXPECT_EQ(dialogs.openQuestions[0].kind, c.kind);
    EXPECT_EQ(dialogs.openQuestions[0].caption, c.caption);
  }
  EXPECT_EQ(otherDialogs, 0);
}

// The real question of a browser's window beside the main window: the main
// window takes the player's clicks while it is up, and closing the browser's
// window ends it; the window goes once the question has returned into the
// page.
TEST_F(BrowserPageTest, BrowserPageFileQuestionLeavesTheMainWindowUsableAndGoesWithItsWindow) {
  TempRunDir run;
  SetDialogs(&MessageBoxDialogs());
  QWidget mainWindow;
  auto* settings = new QPushButton(QStringLiteral("设置"), &mainWindow);
  int settingsClicks = 0;
  QObject::connect(settings, &QPushButton::clicked, [&] { ++settingsClicks; });
  mainWindow.setGeometry(600, 0, 200, 100);
  mainWindow.show();
  window->setParent(&mainWindow, Qt::Window);
  window->show();
  Load(FileInputPage(""));
  QPointer<QFileDialog> question;
  QString title;
  QString openedIn;
  bool nothingModal = false;
  bool questionTakesInput = false;
  int ticksAfterClose = 0;
  bool outlivedTheClose = false;
  QTimer player;
  QObject::connect(&player, &QTimer::timeout, [&] {
    // A question still up a second after its window was closed is ended
    // here, so that the test does not hang on it.
    if (question && ++ticksAfterClose == 50) {
      outlivedTheClose = true;
      question->reject();
    }
    if (question || !window) return;
    question = window->findChild<QFileDialog*>();
    if (!question || !question->isVisible()) return;
    title = question->windowTitle();
    openedIn = question->directory().absolutePath();
    nothingModal = !QGuiApplication::modalWindow() && !QApplication::activeModalWidget();
    questionTakesInput = question->isEnabled();
    ClickOn(settings);
    QCloseEvent close;
    QGuiApplication::sendEvent(window->windowHandle(), &close);
  });
  player.start(20);
  ClickUntilAsked(*control, [&] { return !question.isNull() || !window; });
  EXPECT_TRUE(WaitPumpingUntil([&] { return !window && !question; }, kPageLoadMs, 10));
  EXPECT_EQ(title, QStringLiteral("打开"));
  EXPECT_EQ(openedIn, QDir::homePath());
  EXPECT_TRUE(nothingModal);
  EXPECT_TRUE(questionTakesInput);
  EXPECT_EQ(settingsClicks, 1);
  EXPECT_FALSE(outlivedTheClose);
  SetDialogs(nullptr);
}

// A download's 另存为 over the page's window is not the page's question:
// when the page's boxes end under it (the page is left, its process ends)
// it stays, and gives what the player chose.
TEST_F(BrowserPageTest, BrowserPageBoxesEndingLeaveADownloadsSaveQuestion) {
  TempRunDir run;
  SetDialogs(&MessageBoxDialogs());
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("client.exe")).toStdString();
  const struct Case {
    const char* what;
    std::function<void()> endTheBoxes;
  } cases[] = {
      {"the page is left", [this] { control->Empty(); }},
      {"its process ends", [this] { kill(static_cast<pid_t>(control->page()->renderProcessPid()), SIGKILL); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load("x");
    bool boxReturned = false;
    boxes.answer = [&](const PageBox&) {
      QTimer::singleShot(0, control, c.endTheBoxes);
      WaitPumpingUntil([&] { return boxes.dismissed; }, 5000, 10);
      boxReturned = true;
      return PageBoxAnswer{true, {}, false};
    };
    // The page asks while the question is up; the player answers the
    // question once the page's box has gone, or gives up after a while.
    QTimer::singleShot(0, control, [this] { control->page()->runJavaScript(QStringLiteral("alert('x');")); });
    QElapsedTimer asked;
    asked.start();
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [&] {
      auto* question = window ? window->findChild<QFileDialog*>() : nullptr;
      if (!question || !question->isVisible()) return;
      if (asked.elapsed() > kPageLoadMs) {
        question->reject();
      } else if (boxReturned) {
        QMetaObject::invokeMethod(
            question, [question] { static_cast<QDialog*>(question)->accept(); }, Qt::QueuedConnection);
        player.stop();
      }
    });
    player.start(20);
    const std::optional<std::string> chosen = CurrentDialogs().AskSavePath(window, "另存为", path);
    EXPECT_TRUE(boxes.dismissed);
    EXPECT_EQ(chosen, path);
  }
  SetDialogs(nullptr);
}

// Whether a page's process has ended, by its /proc entry: only an entry
// that is gone or a zombie says so; one that cannot be read says nothing,
// and the page's boxes stay.
TEST(PageProcessStat, OnlyAGoneOrZombieProcessHasEnded) {
  QTemporaryDir dir;
  const auto stat = [&dir](const char* name, const std::string& line) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(line.data(), static_cast<qint64>(line.size()));
    return path.toStdString();
  };
  const struct Case {
    const char* name;
    std::string path;
    bool ended;
  } cases[] = {
      {"running", stat("running", "4242 (QtWebEngineProc) S 1 2 3"), false},
      {"a name with ') Z'", stat("named", "4242 (a) Z (b) R 1 2 3"), false},
      {"zombie", stat("zombie", "4242 (QtWebEngineProc) Z 1 2 3"), true},
      {"dead", stat("dead", "4242 (QtWebEngineProc) X 1 2 3"), true},
      {"gone", dir.filePath(QStringLiteral("gone")).toStdString(), true},
      {"unreadable", dir.path().toStdString(), false},
      {"empty", stat("empty", ""), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessStatSaysEnded(c.path), c.ended) << c.name;
}

}  // namespace
}  // namespace yz::test
