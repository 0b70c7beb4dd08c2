// Reading a page's body through the browser control, with the real web
// engine, offscreen: what a read gives when the page answers, when it has no
// body, and when it never answers because its script keeps it busy, also
// when the control goes away or elsewhere during the read.

#include "platform/browser/browser_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/pump.h"
#include "support/fake_http_server.h"
#include "support/test_state.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;

// What happens while the read waits. Going elsewhere is to a page of the
// same site or of another (the engine keeps a page process per site).
enum class DuringTheRead { Nothing, DestroyTheControl, GoToTheSameSite, GoToAnotherSite };

struct BodyRead {
  const char* name;
  const char* body;    // the page's body
  const char* script;  // run once the page has loaded, before the read
  DuringTheRead then;
  std::optional<std::string> expected;
};

void PrintTo(const BodyRead& c, std::ostream* os) { *os << c.name; }

class BrowserControlRead : public ::testing::TestWithParam<BodyRead> {
 protected:
  TestState state_;  // first, so it outlives the fixture's fakes
  FakeHttpServer http;
};

TEST_P(BrowserControlRead, GivesTheBodyOnlyWhenThePageAnswered) {
  const BodyRead& c = GetParam();
  http.SetResponse("/page", 200, std::string("<html><body>") + c.body + "</body></html>");
  http.SetResponse("/next", 200, "<html><body>next</body></html>");
  const std::string next = c.then == DuringTheRead::GoToAnotherSite
                               ? "http://localhost:" + std::to_string(http.port()) + "/next"
                               : http.url("/next");
  const bool goesElsewhere = c.then == DuringTheRead::GoToTheSameSite || c.then == DuringTheRead::GoToAnotherSite;
  QPointer<BrowserControl> control = new BrowserControl();
  control->resize(400, 300);
  control->show();
  bool loaded = false;
  QObject::connect(control, &BrowserControl::DownloadComplete, control, [&loaded] { loaded = true; });
  control->Navigate(http.url("/page"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10));
  // The read's script comes after this one in the page.
  control->page()->runJavaScript(QString::fromUtf8(c.script));

  // Far beyond what the read takes when something ends it.
  constexpr int kTimeoutMs = 30000;
  const int timeoutMs = c.then == DuringTheRead::Nothing && !c.expected ? 300 : kTimeoutMs;
  QTimer::singleShot(200, control, [&control, &c, &next, goesElsewhere] {
    if (c.then == DuringTheRead::DestroyTheControl) delete control.data();
    if (goesElsewhere) control->Navigate(next);
  });
  QElapsedTimer took;
  took.start();
  const std::optional<std::string> body = control->ReadBodyHtml(timeoutMs, nullptr);
  EXPECT_LT(took.elapsed(), kTimeoutMs / 2);
  EXPECT_EQ(body, c.expected);
  if (goesElsewhere) {
    // The address loads at once, although the page left behind is still busy.
    loaded = false;
    EXPECT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10));
    EXPECT_EQ(control->CurrentUrl(), next);
  }
  delete control.data();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reads, BrowserControlRead, ::testing::Values(
    // The engine writes "&" in attribute values as "&amp;"; the read gives it back as the page wrote it.
    BodyRead{"AsThePageHasIt", "<i v=\"&ip=1&port=2\"></i>", "", DuringTheRead::Nothing,
             "<body><i v=\"&ip=1&port=2\"></i></body>"},
    BodyRead{"NoBodyIsAnEmptyText", "x", "document.documentElement.removeChild(document.body);",
             DuringTheRead::Nothing, ""},
    BodyRead{"ABusyPageGivesNothingInTime", "x", "for (;;) {}", DuringTheRead::Nothing, std::nullopt},
    BodyRead{"NothingWhenTheControlIsDestroyed", "x", "for (;;) {}", DuringTheRead::DestroyTheControl, std::nullopt},
    BodyRead{"NothingWhenTheControlGoesToAPageOfTheSameSite", "x", "for (;;) {}", DuringTheRead::GoToTheSameSite,
             std::nullopt},
    BodyRead{"NothingWhenTheControlGoesToAnotherSite", "x", "for (;;) {}", DuringTheRead::GoToAnotherSite,
             std::nullopt}),
    [](const ::testing::TestParamInfo<BodyRead>& info) { return std::string(info.param.name); });
// clang-format on

// A control as the browser window has it, with what it reports counted.
class BrowserControlEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    http.SetResponse("/page", 200, "<html><body><a id=\"top\">top</a><p>page</p></body></html>");
    http.SetResponse("/other", 200, "<html><body>other</body></html>");
    FakeHttpServer::Response stall;
    stall.stall = true;
    http.SetResponse("/never.png", stall);
    http.SetResponse("/never", stall);
    control = new BrowserControl();
    control->resize(400, 300);
    control->show();
    QObject::connect(control, &BrowserControl::NavigationStarted, control, [this] { ++started; });
    QObject::connect(control, &BrowserControl::DocumentReady, control, [this] { ++ready; });
    QObject::connect(control, &BrowserControl::DownloadComplete, control, [this] { ++complete; });
  }
  void TearDown() override { delete control.data(); }

  // Runs a step and waits for the load it starts to end.
  bool Loads(const std::function<void()>& step) {
    const int before = complete;
    step();
    return WaitPumpingUntil([&] { return complete > before; }, kPageLoadMs, 10);
  }
  // The page's answer to a script, waited for.
  QVariant Evaluate(const QString& script) {
    auto answer = std::make_shared<std::optional<QVariant>>();
    control->page()->runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
    WaitPumpingUntil([&] { return answer->has_value(); }, kPageLoadMs, 10);
    return answer->value_or(QVariant());
  }
  // Long enough for the engine to report a load it would start.
  static void Settle() { WaitPumping(700); }

  TestState state_;  // first, so it outlives the fixture's fakes
  FakeHttpServer http;
  QPointer<BrowserControl> control;
  int started = 0, ready = 0, complete = 0;
};

// A navigation asked of the control counts before anything of its load has
// run, so a read of the page it leaves ends at once, whenever the engine
// gets to report the load: the count moves inside the call itself.
TEST_F(BrowserControlEvents, ANavigationAskedOfTheControlCountsBeforeItsLoadStarts) {
  uint64_t before = control->Navigations();
  control->Navigate(http.url("/page"));
  EXPECT_GT(control->Navigations(), before);
  ASSERT_TRUE(WaitPumpingUntil([&] { return complete > 0; }, kPageLoadMs, 10));
  ASSERT_TRUE(Loads([&] { control->Navigate(http.url("/other")); }));
  before = control->Navigations();
  control->Back();
  EXPECT_GT(control->Navigations(), before);
  ASSERT_TRUE(WaitPumpingUntil([&] { return control->CurrentUrl() == http.url("/page"); }, kPageLoadMs, 10));
  Settle();
  before = control->Navigations();
  control->Forward();
  EXPECT_GT(control->Navigations(), before);
  Settle();
  before = control->Navigations();
  control->Refresh();
  EXPECT_GT(control->Navigations(), before);
}

// 后退 and 前进 with nothing to go to start nothing: no count that would end
// the page's read, no load, and the page, busy or not, stays the one shown.
TEST_F(BrowserControlEvents, BackOrForwardWithNothingToGoToStartsNothing) {
  ASSERT_TRUE(Loads([&] { control->Navigate(http.url("/page")); }));
  Settle();
  // A read the page owes an answer makes the control leave the page for a
  // fresh one at its next navigation.
  control->page()->runJavaScript(QStringLiteral("for (;;) {}"));
  bool readEnded = false;
  QTimer::singleShot(100, control, [&] {
    const uint64_t navigations = control->Navigations();
    const int startedBefore = started;
    QWebEnginePage* page = control->page();
    control->Back();
    control->Forward();
    EXPECT_EQ(control->Navigations(), navigations);
    EXPECT_EQ(control->page(), page);
    WaitPumping(500);
    EXPECT_EQ(started, startedBefore);
    EXPECT_EQ(control->page(), page);
    readEnded = true;
  });
  const std::optional<std::string> body = control->ReadBodyHtml(1500, [&] { return readEnded; });
  EXPECT_TRUE(readEnded);
  EXPECT_FALSE(body);
  EXPECT_EQ(control->CurrentUrl(), http.url("/page"));
}

// A navigation that loads no new document reports no start: an anchor of
// the page typed after its address, 后退 and 前进 over it, a "#" route a
// script sets, a javascript: address, and 刷新 before any page.
TEST_F(BrowserControlEvents, ANavigationThatLoadsNoNewDocumentStartsNothing) {
  control->Refresh();
  Settle();
  EXPECT_EQ(started, 0);
  ASSERT_TRUE(Loads([&] { control->Navigate(http.url("/page")); }));
  Settle();
  const int afterLoad = started;
  EXPECT_GE(afterLoad, 1);
  const int requests = http.RequestCount("/page");
  control->Navigate(http.url("/page") + "#top");
  Settle();
  control->Back();
  Settle();
  control->Forward();
  Settle();
  control->page()->runJavaScript(QStringLiteral("location.hash = '#route';"));
  Settle();
  control->Navigate("javascript:void(0)");
  Settle();
  EXPECT_EQ(started, afterLoad);
  EXPECT_EQ(http.RequestCount("/page"), requests);
  EXPECT_EQ(Evaluate(QStringLiteral("document.body.innerText.indexOf('page') >= 0")).toBool(), true);
}

// A page that goes elsewhere by itself while it is still loading (a
// picture that never comes) starts a new document all the same, which the
// engine reports with no second load start: it counts, as a typed address
// does.
TEST_F(BrowserControlEvents, APageGoingElsewhereWhileStillLoadingStartsANewDocument) {
  http.SetResponse("/loading", 200, "<html><body>loading<img src=\"/never.png\"></body></html>");
  control->Navigate(http.url("/loading"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return ready > 0; }, kPageLoadMs, 10));
  EXPECT_EQ(complete, 0);  // the picture never comes
  const uint64_t before = control->Navigations();
  const int startedBefore = started;
  control->page()->runJavaScript(QStringLiteral("location.href = '/other';"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return started > startedBefore; }, kPageLoadMs, 10));
  EXPECT_GT(control->Navigations(), before);
  EXPECT_TRUE(WaitPumpingUntil([&] { return control->CurrentUrl() == http.url("/other"); }, kPageLoadMs, 10));
}

// The main document's readiness comes when its HTML is there, although a
// picture of the page never comes and its load never ends; once per
// document, never for a frame's, and never for what the page itself writes
// on the console.
TEST_F(BrowserControlEvents, TheDocumentIsReadyBeforeItsLoadEnds) {
  // The page writes on the console too.
  http.SetResponse("/framed", 200,
                   "<html><body>framed<iframe src=\"/other\"></iframe><img src=\"/never.png\">"
                   "<script>console.log(location.href); document.addEventListener('DOMContentLoaded', "
                   "function () { console.log(location.href); });</script></body></html>");
  control->Navigate(http.url("/framed"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return ready > 0; }, kPageLoadMs, 10));
  EXPECT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/other") > 0; }, kPageLoadMs, 10));
  Settle();
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(complete, 0);
  const std::optional<std::string> body = control->ReadBodyHtml(kPageLoadMs, nullptr);
  ASSERT_TRUE(body);
  EXPECT_NE(body->find("framed"), std::string::npos);
}

// Visible menus open now.
int OpenMenus() {
  int open = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMenu*>(widget) && widget->isVisible()) ++open;
  }
  return open;
}

// A right click on the page, and the menus it brought up.
int MenusOfARightClick(BrowserControl& control) {
  QWidget* target = control.focusProxy();
  const QPointF local(20, 20);
  const QPointF global(target->mapToGlobal(local));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
  WaitPumpingUntil([] { return OpenMenus() > 0; }, 3000, 20);
  WaitPumping(300);  // any further copy
  const int menus = OpenMenus();
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  WaitPumping(50);
  return menus;
}

// A page left behind busy gives its place to a fresh one, which the user
// sees as the same browser: one menu per right click however many pages
// were replaced, and the zoom and the sound the user set stay.
TEST_F(BrowserControlEvents, AFreshPageInPlaceOfABusyOneKeepsTheViewAsItWas) {
  ASSERT_TRUE(Loads([&] { control->Navigate(http.url("/page")); }));
  control->setZoomFactor(1.5);
  control->page()->setAudioMuted(true);
  for (int left = 1; left <= 2; ++left) {
    SCOPED_TRACE(left);
    QWebEnginePage* busy = control->page();
    busy->runJavaScript(QStringLiteral("for (;;) {}"));
    std::optional<std::string> body;
    QTimer::singleShot(100, control, [&] { control->Navigate(http.url(left == 1 ? "/other" : "/page")); });
    body = control->ReadBodyHtml(kPageLoadMs, nullptr);
    EXPECT_FALSE(body);
    ASSERT_TRUE(WaitPumpingUntil([&] { return complete > left; }, kPageLoadMs, 10));
    EXPECT_NE(control->page(), busy);
    EXPECT_DOUBLE_EQ(control->zoomFactor(), 1.5);
    EXPECT_TRUE(control->page()->isAudioMuted());
    // A page just loaded may take its first right click before it can
    // answer it: click until a menu comes.
    int menus = 0;
    for (int tries = 0; tries < 5 && menus == 0; ++tries) menus = MenusOfARightClick(*control);
    EXPECT_EQ(menus, 1);
  }
}

// The page being left stays until the next document begins, and may be
// parsed meanwhile: that document is not the next one, and its readiness
// is not reported, whoever began the navigation (the player, a link, the
// page's script). The page left is held back (a script that never comes)
// and the next document never comes, and the ready report is given by
// hand, by our own ready script run in the page being left: the report
// surely comes between the two, whatever the engine's timing.
enum class LeftBy { ThePlayer, ALink, AScript };

struct Leaving {
  const char* name;
  LeftBy by;
};

void PrintTo(const Leaving& c, std::ostream* os) { *os << c.name; }

class BrowserControlLeaving : public BrowserControlEvents, public ::testing::WithParamInterface<Leaving> {};

TEST_P(BrowserControlLeaving, TheDocumentBeingLeftIsNotReportedReady) {
  http.SetResponse(
      "/left", 200,
      "<html><body><a id=\"next\" href=\"/never\">next</a><script src=\"/never.js\"></script></body></html>");
  FakeHttpServer::Response stall;
  stall.stall = true;
  http.SetResponse("/never.js", stall);
  int begun = 0;
  QObject::connect(control, &BrowserControl::DocumentBegun, control, [&begun] { ++begun; });
  control->Navigate(http.url("/left"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return begun > 0 && http.RequestCount("/never.js") > 0; }, kPageLoadMs, 10));
  const int startedBefore = started;
  switch (GetParam().by) {
    case LeftBy::ThePlayer:
      control->Navigate(http.url("/never"));
      break;
    // From the page's own timer: a script of ours still unanswered when
    // the navigation begins would have the control leave the page behind
    // for a fresh one, as for a busy page.
    case LeftBy::ALink:
      control->page()->runJavaScript(
          QStringLiteral("setTimeout(function () { document.getElementById('next').click(); }, 300);"));
      break;
    case LeftBy::AScript:
      control->page()->runJavaScript(QStringLiteral("setTimeout(function () { location.href = '/never'; }, 300);"));
      break;
  }
  ASSERT_TRUE(WaitPumpingUntil([&] { return started > startedBefore; }, kPageLoadMs, 10));
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/never") > 0; }, kPageLoadMs, 10));
  const QList<QWebEngineScript> ours = control->page()->scripts().find(QStringLiteral("yz-document-ready"));
  ASSERT_EQ(ours.size(), 1);
  // The title comes after the report, the same way from the page.
  QStringList titles;
  QObject::connect(control, &QWebEngineView::titleChanged, control, [&](const QString& title) { titles << title; });
  control->page()->runJavaScript(ours.front().sourceCode() + QStringLiteral(" document.title = 'reported';"),
                                 QWebEngineScript::ApplicationWorld);
  ASSERT_TRUE(WaitPumpingUntil([&] { return titles.contains(QStringLiteral("reported")); }, kPageLoadMs, 10));
  Settle();
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(begun, 1);
}

INSTANTIATE_TEST_SUITE_P(Navigations, BrowserControlLeaving,
                         ::testing::Values(Leaving{"ByThePlayer", LeftBy::ThePlayer}, Leaving{"ByALink", LeftBy::ALink},
                                           Leaving{"ByAScript", LeftBy::AScript}),
                         [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

// A document is reported ready once, whatever its scripts do: a page that
// tidies its address, and a page that writes lines of its own under the
// names of our scripts, with the words they would use. Its picture never
// comes, so the load never ends.
struct PageScript {
  const char* name;
  const char* script;
};

void PrintTo(const PageScript& c, std::ostream* os) { *os << c.name; }

class BrowserControlReadyReport : public BrowserControlEvents, public ::testing::WithParamInterface<PageScript> {};

TEST_P(BrowserControlReadyReport, ComesOncePerDocument) {
  http.SetResponse("/scripted", 200,
                   std::string("<html><body>scripted<img src=\"/never.png\"><script>") + GetParam().script +
                       "</script></body></html>");
  control->Navigate(http.url("/scripted"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return ready > 0; }, kPageLoadMs, 10));
  Settle();
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(complete, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pages, BrowserControlReadyReport, ::testing::Values(
    PageScript{"ReplacesItsAddress", "history.replaceState(null, '', '/tidy');"},
    PageScript{"PushesAnAddress", "history.pushState(null, '', '/tidy?x=1#y');"},
    PageScript{"ForgesReports",
               "function forge(line, name) { eval('console.log(' + JSON.stringify(line) + ')\\n//# sourceURL=' + name); }"
               "var names = ['userscript:yz-document-ready', 'userscript:yz-document-begun',"
               " 'userscript:yz-document', location.href];"
               "function burst() { for (var i = 0; i < 200; ++i) names.forEach(function (name) {"
               " forge(location.href, name); forge('ready ' + i, name); forge(i + ' ready ' + i, name); }); }"
               "burst(); document.addEventListener('DOMContentLoaded', burst); setTimeout(burst, 100);"}),
    [](const ::testing::TestParamInfo<PageScript>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace yz::test
