// Which downloads are asked about, with the real browser control, offscreen,
// from pages served on 127.0.0.1: every download the player began (a link
// they pressed, however the page offers it and however long the page takes
// to follow it, a form they sent, a save they picked from the page menu,
// also when its server sends it on elsewhere), and none that the page began
// by itself, whatever the player did just before. Presses and keys come
// from the window system, as the player's do.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/browser/browser_download_view.h"
#include "platform/browser/browser_view.h"
#include "platform/browser/download_lines_view.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "support/browser_pages.h"
#include "support/drip_server.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/scripted_page_boxes.h"
#include "support/shifted_clock.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

// What the engine takes to load a page or send a file: its speed decides,
// and a loaded machine may be slow, so only a generous bound.
constexpr int kPageLoadMs = 60'000;

// Places on the served page.
const QPoint kDownloadLink(50, 20);
const QPoint kNewWindowLink(50, 60);
const QPoint kFileLink(50, 100);
const QPoint kRedirectLink(50, 140);
const QPoint kBusyLink(50, 180);
const QPoint kImage(325, 25);
const QPoint kField(75, 235);
const QPoint kSendButton(250, 235);
const QPoint kLoneField(75, 285);
const QPoint kButton(100, 20);
const QPoint kBlank(450, 350);

// Each page here names every press that reaches it in its title.
const std::string kPresses =
    "<script>document.addEventListener('mousedown', function () {"
    " document.title = 'pressed ' + Math.random(); }, true);</script>";

// Links to the client, offered in each way a portal offers it, a link that
// the server sends on to the client, the same link on which the page keeps
// the click a while, an image sent on elsewhere, and a form that the server
// answers with the client.
const std::string kPortal =
    "<html><head><title>portal</title></head><body style='margin:0'>" + kPresses +
    "<a href='/client' download style='position:absolute;left:0;top:0;width:200px;height:40px'>download</a>"
    "<a href='/client' target='_blank' style='position:absolute;left:0;top:40px;width:200px;height:40px'>blank</a>"
    "<a href='/client' style='position:absolute;left:0;top:80px;width:200px;height:40px'>file</a>"
    "<a href='/redirect' style='position:absolute;left:0;top:120px;width:200px;height:40px'>redirect</a>"
    "<a href='/redirect' onclick='var end = Date.now() + 1000; while (Date.now() < end) {}'"
    " style='position:absolute;left:0;top:160px;width:200px;height:40px'>busy</a>"
    "<img src='/image-redirect' style='position:absolute;left:300px;top:0;width:50px;height:50px'>"
    "<form id='form' method='post' action='/client'>"
    "<input id='field' name='q' style='position:absolute;left:0;top:220px;width:150px;height:30px'>"
    "<button id='send' style='position:absolute;left:200px;top:220px;width:100px;height:30px'>send</button>"
    "</form><form method='post' action='/client'>"
    "<input name='q' style='position:absolute;left:0;top:270px;width:150px;height:30px'></form></body></html>";

// A page that sends a form or goes to a file by itself as the player clicks
// on it (onclick), or later (go()), with a script of its load (atLoad).
std::string PageThat(const std::string& onclick, const std::string& later, const std::string& atLoad = "") {
  return "<html><body style='margin:0;height:100%'>" + kPresses +
         "<a id='link' href='/auto' style='position:absolute;left:0;top:80px;width:200px;height:40px'>auto</a>"
         "<form id='form' method='post' action='/auto'>"
         "<input id='field' name='q' style='position:absolute;left:0;top:220px;width:150px;height:30px'>"
         "<button id='send' style='position:absolute;left:200px;top:220px;width:100px;height:30px'>send</button>"
         "</form><script>var form = document.getElementById('form');"
         "var field = document.getElementById('field'), link = document.getElementById('link');"
         "document.addEventListener('click', function (event) {" +
         onclick + "}); window.go = function () {" + later + "};" + atLoad + "</script></body></html>";
}

// The player's click at a place on the page, the pointer coming there
// first unless it is there already. A page that has only just loaded may
// let a click pass on a busy machine: the player clicks again, but only
// once the page has had time enough to tell of the first, which a busy
// machine may take seconds for (a second click that reached the page
// would begin what it begins twice). (The waits are in real time: the
// clock may be a fake one.)
void Press(QWebEngineView& view, QPoint at, bool move = true) {
  const QPoint inWindow = view.mapTo(view.window(), at);
  for (int press = 0; press < 3; ++press) {
    const QString before = view.title();
    if (move) QTest::mouseMove(WindowOf(&view), inWindow);
    QTest::mouseClick(WindowOf(&view), Qt::LeftButton, Qt::NoModifier, inWindow);
    if (QTest::qWaitFor([&] { return view.title() != before; }, 15'000)) return;
  }
}

// Waits until done() holds, within kPageLoadMs of real time, whatever the
// program's clock does meanwhile.
bool InRealTime(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < kPageLoadMs) QTest::qWait(10);
  return done();
}

// Loads url in view, in real time.
bool LoadInRealTime(BrowserControl& view, const std::string& url) {
  bool loaded = false;
  const QMetaObject::Connection watch =
      QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
  view.Navigate(url);
  InRealTime([&] { return loaded; });
  QObject::disconnect(watch);
  return loaded;
}

class BrowserGrantTest : public BrowserDownloadsSuite {
 protected:
  void SetUp() override {
    BrowserDownloadsSuite::SetUp();
    http.SetResponse("/", 200, kPortal);
    http.SetResponse("/client", Attachment("client.exe", "client bytes"));
    http.SetResponse("/auto", Attachment("auto.bin", "auto bytes"));
    http.SetResponse("/redirect", {302, "", {"Location: /client"}});
    http.SetResponse("/image-redirect", {302, "", {"Location: /i.png"}});
    http.SetResponse("/i.png", {200, "image bytes", {"Content-Type: image/png"}});
    window.resize(600, 500);
    window.setCentralWidget(view);
    window.show();
    window.activateWindow();
  }

  std::string Target(const char* name) const { return saves.filePath(QString::fromUtf8(name)).toStdString(); }
  std::string Status() const { return StatusOf(window); }
  std::size_t Asked() const { return dialogs.saveQuestions.size(); }
  // The file the question suggested last.
  std::string Suggested() const {
    return dialogs.saveQuestions.empty()
               ? ""
               : QFileInfo(QString::fromStdString(dialogs.saveQuestions.back())).fileName().toStdString();
  }
  // The page's own download is served under a name of each case's, so
  // that the status bar tells when the case's own has come and been
  // dropped (a dropped download's word stands until the next one's).
  void ServeAuto(int ofCase, int delayMs = 0) {
    autoName = "auto" + std::to_string(ofCase) + ".bin";
    FakeHttpServer::Response response = Attachment(autoName, "auto bytes");
    response.delayMs = delayMs;
    http.SetResponse("/auto", response);
  }
  // Waits until the page's own download has come count times and been
  // dropped (or asked about), and a moment more for a question it would
  // bring.
  void WaitForAuto(int count) {
    EXPECT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/auto") >= count; }, kPageLoadMs, 10));
    EXPECT_TRUE(WaitPumpingUntil(
        [&] { return Status().find(autoName) != std::string::npos || Suggested() == autoName; }, kPageLoadMs, 10))
        << Status();
    WaitPumping(100);
  }
  std::string Dropped() const { return "已阻止网页自行开始的下载：" + autoName; }

  std::string autoName = "auto.bin";
  ScriptedDialogs dialogs;
  FakeHttpServer http;
  QTemporaryDir saves;
  QMainWindow window;
  BrowserControl* view = new BrowserControl(&window);
};

TEST_F(BrowserGrantTest, EveryDownloadThePlayerBeganIsAskedAbout) {
  const struct Case {
    const char* what;
    std::function<bool()> start;
    const char* name;
    const char* bytes;
    std::size_t questions = 1;
  } cases[] = {
      {"a link with download",
       [&] {
         Press(*view, kDownloadLink);
         return true;
       },
       "client.exe", "client bytes"},
      // The page keeps the click a while before it follows the link.
      {"a link whose page holds the click a second",
       [&] {
         Press(*view, kBusyLink);
         return true;
       },
       "client.exe", "client bytes"},
      // The question took the pointer off the page: the engine no longer
      // knows a link under it, and nothing tells it again until it moves.
      {"the same link pressed again",
       [&] {
         dialogs.savePaths = {std::nullopt};
         Press(*view, kFileLink);
         if (!WaitPumpingUntil([&] { return Asked() > 0; }, kPageLoadMs, 10)) return false;
         QEvent leave(QEvent::Leave);
         QCoreApplication::sendEvent(view->focusProxy(), &leave);
         WaitPumping(100);
         dialogs.savePaths = {Target("client.exe")};
         Press(*view, kFileLink, false);
         return true;
       },
       "client.exe", "client bytes", 2},
      {"保存链接 on an address sent on elsewhere",
       [&] { return PickFromMenu(*view, kRedirectLink, QWebEnginePage::DownloadLinkToDisk); }, "client.exe",
       "client bytes"},
      {"保存图片 on an address sent on elsewhere",
       [&] { return PickFromMenu(*view, kImage, QWebEnginePage::DownloadImageToDisk); }, "i.png", "image bytes"},
      {"a form's button the player clicks",
       [&] {
         Press(*view, kSendButton);
         return true;
       },
       "client.exe", "client bytes"},
      {"the player's Return in a form's field",
       [&] {
         Press(*view, kField);
         PressKey(view, Qt::Key_Return);
         return true;
       },
       "client.exe", "client bytes"},
      // A form with no button: the browser sends it on Return in its field.
      {"the player's Return in the one field of a form",
       [&] {
         Press(*view, kLoneField);
         PressKey(view, Qt::Key_Return);
         return true;
       },
       "client.exe", "client bytes"},
      // However long ago: the address box keys its grant by the address.
      {"the address box's address",
       [&] {
         FakeClock clock;
         clock.monotonicMs = CurrentClock().MonotonicMs() + 60'000;
         view->Navigate(http.url("/client"));
         const int served = http.RequestCount("/client");
         return QTest::qWaitFor([&] { return http.RequestCount("/client") > served; }, kPageLoadMs);
       },
       "client.exe", "client bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(*view, http.url("/")));
    dialogs.saveQuestions.clear();
    dialogs.savePaths = {Target(c.name)};
    ASSERT_TRUE(c.start());
    EXPECT_TRUE(WaitPumpingUntil([&] { return Asked() == c.questions && ReadFile(Target(c.name)) == c.bytes; },
                                 kPageLoadMs, 20));
    EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == "已保存：" + Target(c.name); }, kPageLoadMs, 20)) << Status();
    EXPECT_EQ(Suggested(), c.name);
    EXPECT_EQ(Asked(), c.questions);
    QFile::remove(QString::fromStdString(Target(c.name)));
  }
}

// A button whose handler downloads: what the page begins while the engine
// counts the player's press is the player's, however the handler gets
// there (a request for the file's address, a form it sends, a frame, the
// browser's callbacks and messages), in the frame the player pressed or in
// the page that frame calls; a box the handler raises continues the press
// from the player's answer, however long they took. The same for a frame
// that shows nothing yet (an empty hidden frame that the player's link or
// form names as its target, or that the handler points at the file, one
// the handler makes), GET and POST alike, saved with what the server
// answered that very request.
//
// The program's clock stands still but between the cases, where it passes
// what a box's answer continues: each case stands on its own press, and
// however slow the machine, a box's answer does not run out in a case.
// The waits are in real time.
TEST_F(BrowserGrantTest, WhatAButtonsHandlerBeginsIsAskedAbout) {
  FakeClock clock;
  clock.monotonicMs = CurrentClock().MonotonicMs();
  ScriptedBoxes boxes;
  boxes.answer = [](const PageBox&) {
    // The player reads longer than the engine counts a press, and answers
    // with Return in the box, a window of its own.
    QTest::qWait(6000);
    QWidget box;
    box.show();
    PressKey(&box, Qt::Key_Return);
    return PageBoxAnswer{true, {}, false};
  };
  PageBoxesInstalled installed(boxes);
  http.SetResponse("/where", 200, "/client");
  http.SetResponse("/client?q=1", Attachment("client.exe", "client bytes"));
  // The server answers a POST with what it was sent, and anything else with
  // another file under the same name.
  http.SetHandler("/posted", [](const FakeHttpServer::Request& request) {
    return Attachment("posted.bin", request.method == "POST" ? "posted " + request.body : "fetched " + request.path);
  });
  // A frame whose button calls the page's download function, and which has
  // one of its own. A press in it names itself in the page's title too.
  http.SetResponse("/inner", 200,
                   "<html><body style='margin:0'><button style='position:absolute;left:0;top:0;width:200px;"
                   "height:40px' onmousedown=\"parent.document.title = 'pressed ' + Math.random();\""
                   " onclick='parent.getFile();'>inner</button>"
                   "<script>window.getFile = function () { location.href = '/client'; };</script></body></html>");
  const QPoint kFrameButton(100, 120);
  // A link and the buttons of a GET and a POST form, each aimed at the
  // empty hidden frame.
  const QPoint kTargetLink(100, 200);
  const QPoint kGetFormButton(100, 250);
  const QPoint kPostFormButton(100, 300);
  const struct Case {
    const char* what;
    const char* onclick;
    const char* name;
    const char* bytes;
    QPoint at = kButton;
  } cases[] = {
      {"a box the page raises, answered 确定", "if (confirm('下载客户端？')) location.href = '/client';", "client.exe",
       "client bytes"},
      {"a box answered, then a timer", "if (confirm('下载客户端？')) setTimeout(function () { getFile(); }, 200);",
       "client.exe", "client bytes"},
      {"a box answered, then a fetch of the file's address",
       "if (confirm('下载客户端？')) fetch('/where').then(function (answer) { return answer.text(); })"
       ".then(function (address) { location.href = address; });",
       "client.exe", "client bytes"},
      {"the page sends a form", "document.getElementById('form').submit();", "client.exe", "client bytes"},
      {"the page sends a GET form", "document.getElementById('get').submit();", "client.exe", "client bytes"},
      {"the page asks a GET form to be sent", "document.getElementById('get').requestSubmit();", "client.exe",
       "client bytes"},
      {"the page fetches the file and saves it as a blob",
       "(async function () { var answer = await fetch('/client'); var blob = await answer.blob();"
       " var a = document.createElement('a'); a.download = 'fetched.bin';"
       " a.href = window.URL.createObjectURL(blob); a.click(); })();",
       "fetched.bin", "client bytes"},
      {"the page asks its server for the file's address, then goes there",
       "var request = new XMLHttpRequest(); request.onload = function () { location.href = request.responseText; };"
       " request.open('GET', '/where'); request.send();",
       "client.exe", "client bytes"},
      {"the page asks its server for the file, then clicks a link to a blob of it",
       "var request = new XMLHttpRequest(); request.responseType = 'blob'; request.onload = function () {"
       " var a = document.createElement('a'); a.download = 'requested.bin';"
       " a.href = window.URL.createObjectURL(request.response); a.click(); };"
       " request.open('GET', '/client'); request.send();",
       "requested.bin", "client bytes"},
      {"a timer of 0 the handler set goes to the file", "setTimeout(function () { location.href = '/client'; }, 0);",
       "client.exe", "client bytes"},
      {"a timer of 500 ms the handler set goes to the file",
       "setTimeout(function () { location.href = '/client'; }, 500);", "client.exe", "client bytes"},
      {"a canvas's blob", "var canvas = document.createElement('canvas'); canvas.toBlob(function () { getFile(); });",
       "client.exe", "client bytes"},
      {"a file reader",
       "var reader = new FileReader(); reader.onload = function () { getFile(); };"
       " reader.readAsText(new Blob(['x']));",
       "client.exe", "client bytes"},
      {"a blob's text", "(async function () { await new Blob(['x']).text(); getFile(); })();", "client.exe",
       "client bytes"},
      {"a digest", "crypto.subtle.digest('SHA-256', new Uint8Array(4)).then(function () { getFile(); });", "client.exe",
       "client bytes"},
      {"a message to the page itself",
       "window.addEventListener('message', function () { getFile(); }, {once: true}); window.postMessage('go', '*');",
       "client.exe", "client bytes"},
      {"a message channel",
       "var channel = new MessageChannel(); channel.port1.onmessage = function () { getFile(); };"
       " channel.port2.postMessage(0);",
       "client.exe", "client bytes"},
      {"the page goes to the file", "location.href = '/client';", "client.exe", "client bytes"},
      {"a frame goes to the file", "document.getElementById('frame').src = '/client';", "client.exe", "client bytes"},
      {"the page calls a frame's download function", "frames[0].getFile();", "client.exe", "client bytes"},
      {"a frame's button calls the page's download function", "", "client.exe", "client bytes", kFrameButton},
      {"a link with download clicked", "document.getElementById('own').click();", "client.exe", "client bytes"},
      {"a link to a blob the page made, clicked",
       "var a = document.createElement('a'); a.download = 'made.bin';"
       "a.href = window.URL.createObjectURL(new Blob(['made bytes'])); a.click();",
       "made.bin", "made bytes"},
      {"a link whose target is the empty frame", "", "client.exe", "client bytes", kTargetLink},
      {"a GET form whose target is the empty frame", "", "client.exe", "client bytes", kGetFormButton},
      {"a POST form whose target is the empty frame", "", "posted.bin", "posted item=sword", kPostFormButton},
      {"the handler points the empty frame at the file", "document.getElementById('hidden').src = '/client';",
       "client.exe", "client bytes"},
      {"the handler makes a hidden frame of the file",
       "var made = document.createElement('iframe'); made.style.display = 'none'; made.src = '/client';"
       " document.body.appendChild(made);",
       "client.exe", "client bytes"},
  };
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "/button" + std::to_string(++page);
    http.SetResponse(path, 200,
                     "<html><body style='margin:0'>" + kPresses +
                         "<button style='position:absolute;left:0;top:0;width:200px;height:40px' onclick=\"" +
                         c.onclick +
                         "\">get</button><a id='own' href='/client' download style='display:none'>own</a>"
                         "<form id='form' method='post' action='/client'></form>"
                         "<form id='get' action='/client'><input type='hidden' name='q' value='1'></form>"
                         "<iframe id='frame' src='/inner' style='position:absolute;left:0;top:100px;width:300px;"
                         "height:60px;border:0'></iframe><iframe name='hidden' id='hidden' style='display:none'>"
                         "</iframe><a href='/client' target='hidden' style='position:absolute;left:0;top:180px;"
                         "width:200px;height:40px'>link</a><form action='/client' target='hidden'>"
                         "<input type='hidden' name='q' value='1'><button style='position:absolute;left:0;"
                         "top:230px;width:200px;height:40px'>get</button></form><form method='post' "
                         "action='/posted' target='hidden'><input type='hidden' name='item' value='sword'><button "
                         "style='position:absolute;left:0;top:280px;width:200px;height:40px'>post</button></form>"
                         "<script>window.getFile = function () { location.href = '/client'; };</script>"
                         "</body></html>");
    clock.Advance(6000);
    ASSERT_TRUE(LoadInRealTime(*view, http.url(path)));
    dialogs.saveQuestions.clear();
    dialogs.savePaths = {Target(c.name)};
    Press(*view, c.at);
    EXPECT_TRUE(InRealTime([&] { return Asked() == 1 && ReadFile(Target(c.name)) == c.bytes; }));
    EXPECT_TRUE(InRealTime([&] { return Status() == "已保存：" + Target(c.name); })) << Status();
    EXPECT_EQ(Asked(), 1u);
    EXPECT_EQ(Suggested(), c.name);
    QFile::remove(QString::fromStdString(Target(c.name)));
  }
}

// A new window to a file, from a link or a button's handler: the engine
// opens it in the browser that takes the page's new windows, where the
// download comes. The page menu's saves go on being asked about in both
// browsers, also of an address its server sends on.
TEST_F(BrowserGrantTest, ANewWindowToAFileIsAskedAbout) {
  auto* other = new BrowserControl(&window);
  other->hide();
  view->SetNewWindowTarget([&] {
    other->setGeometry(view->geometry());
    other->show();
    view->hide();
    view->Empty();
    return other;
  });
  http.SetResponse("/opener", 200,
                   "<html><body style='margin:0'>" + kPresses +
                       "<button style='position:absolute;left:0;top:0;width:200px;height:40px'"
                       " onclick=\"window.open('/client')\">get</button></body></html>");
  const struct Case {
    const char* what;
    const char* page;
    QPoint at;
  } cases[] = {
      {"a link with target=_blank", "/", kNewWindowLink},
      {"window.open from a button's handler", "/opener", kButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    other->hide();
    view->show();
    ASSERT_TRUE(Load(*view, http.url(c.page)));
    dialogs.saveQuestions.clear();
    dialogs.savePaths = {Target("client.exe")};
    Press(*view, c.at);
    std::size_t asked = 1;
    const auto saved = [&] {
      const bool done = WaitPumpingUntil(
          [&] { return Asked() == asked && ReadFile(Target("client.exe")) == "client bytes"; }, kPageLoadMs, 20);
      QFile::remove(QString::fromStdString(Target("client.exe")));
      return done;
    };
    EXPECT_TRUE(saved()) << Status();
    for (BrowserControl* browser : {other, view}) {
      browser->show();
      ASSERT_TRUE(Load(*browser, http.url("/")));
      dialogs.savePaths = {Target("client.exe")};
      ++asked;
      ASSERT_TRUE(PickFromMenu(*browser, kRedirectLink, QWebEnginePage::DownloadLinkToDisk));
      EXPECT_TRUE(saved()) << Status();
    }
    WaitPumping(300);
    EXPECT_EQ(Asked(), 3u);
  }
  view->SetNewWindowTarget(nullptr);
}

// A save or a link whose server answers only once its page has gone (the
// browser closed, or its page left for a fresh one) is still asked about,
// also when the player begins something else meanwhile, and when its server
// sends it on elsewhere once the page has gone; with no browser window
// left, over the main window.
TEST_F(BrowserGrantTest, ASaveWhosePageWentIsStillAskedAbout) {
  QMainWindow main;
  ShowDownloadsAwayFromTheirWindowIn(&main);
  // Each server answers only once the page has gone, however slow the
  // machine.
  FakeHttpServer::Response slow = Attachment("slow.exe", "slow bytes");
  slow.held = true;
  http.SetResponse("/slow", slow);
  // Sent on to an address that no page asked for.
  http.SetResponse("/later", Delayed(Attachment("slow.exe", "slow bytes"), 2000));
  FakeHttpServer::Response slowRedirect{302, "", {"Location: /later"}};
  slowRedirect.held = true;
  http.SetResponse("/slow-redirect", slowRedirect);
  http.SetResponse("/other", 200, "<html><body>other</body></html>");
  http.SetResponse("/page", 200,
                   "<html><body style='margin:0'>" + kPresses +
                       "<a href='/slow' style='position:absolute;left:0;top:120px;width:200px;height:40px'>slow</a>"
                       "<a href='/slow-redirect' style='position:absolute;left:0;top:160px;width:200px;height:40px'>"
                       "on</a></body></html>");
  const auto browserGoes = [&] {
    delete view;
    view = new BrowserControl(&window);
    window.setCentralWidget(view);
  };
  // The browser in a window of its own, the only one, which closes; the
  // fixture's browser comes back after.
  QMainWindow* closing = nullptr;
  const auto aWindowOfItsOwn = [&] {
    delete view;
    closing = new QMainWindow;
    view = new BrowserControl(closing);
    closing->setCentralWidget(view);
    closing->resize(600, 500);
    closing->show();
  };
  const auto itsWindowCloses = [&] {
    delete closing;
    closing = nullptr;
    view = nullptr;
  };
  const auto save = [&](QPoint link) {
    return [&, link] { return PickFromMenu(*view, link, QWebEnginePage::DownloadLinkToDisk); };
  };
  const auto click = [&] {
    Press(*view, kRedirectLink);
    return true;
  };
  const struct Case {
    const char* what;
    std::function<void()> leave;
    std::function<bool()> start;
    const char* asked = "/slow";
    std::function<void()> before = [] {};
    bool overTheMainWindow = false;
  } cases[] = {
      {"the browser goes", browserGoes, save(kRedirectLink)},
      {"its page is left for a fresh one", [&] { view->Empty(); }, save(kRedirectLink)},
      {"the browser goes, and the player types an address in the new one",
       [&] {
         browserGoes();
         view->Navigate(http.url("/other"));
       },
       save(kRedirectLink)},
      {"the browser goes before the server sends it on", browserGoes, save(kBusyLink), "/slow-redirect"},
      {"a link the player clicked, then the browser goes", browserGoes, click},
      {"a link the player clicked, then its page is left for a fresh one", [&] { view->Empty(); }, click},
      {"the browser's window closes, the last", itsWindowCloses, save(kRedirectLink), "/slow", aWindowOfItsOwn, true},
      {"a link the player clicked, then the browser's window closes, the last", itsWindowCloses, click, "/slow",
       aWindowOfItsOwn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    ASSERT_TRUE(Load(*view, http.url("/page")));
    dialogs.saveQuestions.clear();
    dialogs.saveParents.clear();
    dialogs.savePaths = {Target("slow.exe")};
    const int served = http.RequestCount(c.asked);
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount(c.asked) > served; }, kPageLoadMs, 10));
    c.leave();
    http.ReleaseHeld();
    EXPECT_TRUE(WaitPumpingUntil([&] { return ReadFile(Target("slow.exe")) == "slow bytes"; }, kPageLoadMs, 20))
        << StatusOf(main) << " / " << Status();
    EXPECT_EQ(Asked(), 1u);
    EXPECT_EQ(Suggested(), "slow.exe");
    EXPECT_EQ(dialogs.saveParents, std::vector<const QWidget*>{c.overTheMainWindow ? &main : &window});
    QFile::remove(QString::fromStdString(Target("slow.exe")));
    if (!view) browserGoes();
  }
  ShowDownloadsAwayFromTheirWindowIn(nullptr);
}

// A page kept for the player's link to a server that never answers goes
// before the engine's profile, which must outlive every page of it, however
// the program ends: here, as when the main window closes with the browser
// open in it, the browser goes once the event loop has ended. The program's
// end is the process's: this test runs itself in a process of its own,
// which ends as every program does, and the engine says on its error output
// when a page is left over.
TEST_F(BrowserGrantTest, APageKeptForThePlayersLinkGoesBeforeTheEnginesProfile) {
  constexpr char kChild[] = "YZ_TEST_KEEPS_A_PAGE_TO_THE_END";
  if (qEnvironmentVariableIsSet(kChild)) {
    FakeHttpServer::Response never = Attachment("never.exe", "never bytes");
    never.delayMs = 600'000;
    http.SetResponse("/never", never);
    http.SetResponse("/page", 200,
                     "<html><body style='margin:0'>" + kPresses +
                         "<a href='/never' style='position:absolute;left:0;top:120px;width:200px;height:40px'>never</a>"
                         "</body></html>");
    ASSERT_TRUE(Load(*view, http.url("/page")));
    const int served = http.RequestCount("/never");
    Press(*view, QPoint(50, 140));
    ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/never") > served; }, kPageLoadMs, 10));
    const QPointer<QWebEnginePage> page = view->page();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    delete view;
    view = nullptr;
    std::fprintf(stderr, "kept %d\n", page.isNull() ? 0 : 1);
    return;
  }
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
  child.setProcessEnvironment(environment);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2")
                   .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
  ASSERT_TRUE(child.waitForFinished(300'000));
  const std::string errors = child.readAllStandardError().toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << errors;
  EXPECT_NE(errors.find("kept 1"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("still not deleted"), std::string::npos) << errors;
}

// One press grants its file once: the same file that the page then fetches
// by itself (from a frame of another origin, which the player's press
// leaves without it) is the page's own.
TEST_F(BrowserGrantTest, OnePressGrantsItsFileOnce) {
  const std::string port = http.url("/").substr(std::string("http://127.0.0.1:").size());
  http.SetResponse("/again", 200,
                   "<html><body><script>addEventListener('message', function () { location.href = '" +
                       http.url("/auto") + "'; });</script></body></html>");
  http.SetResponse("/once", 200,
                   "<html><body style='margin:0'>" + kPresses +
                       "<a href='/auto' style='position:absolute;left:0;top:80px;width:200px;height:40px'>auto</a>"
                       "<iframe src='http://localhost:" +
                       port + "again' style='position:absolute;left:300px;top:300px'></iframe></body></html>");
  ASSERT_TRUE(Load(*view, http.url("/once")));
  ServeAuto(1);
  dialogs.savePaths = {Target(autoName.c_str())};
  Press(*view, kFileLink);
  EXPECT_TRUE(WaitPumpingUntil([&] { return Asked() == 1 && ReadFile(Target(autoName.c_str())) == "auto bytes"; },
                               kPageLoadMs, 20))
      << Status();
  EXPECT_TRUE(WaitPumpingUntil([&] { return Status().find("已保存") != std::string::npos; }, kPageLoadMs, 20))
      << Status();
  ServeAuto(2);
  const int started = http.RequestCount("/auto");
  view->page()->runJavaScript(QStringLiteral("frames[0].postMessage('go', '*');"));
  WaitForAuto(started + 1);
  EXPECT_EQ(Asked(), 1u);
  EXPECT_NE(Status().find(Dropped()), std::string::npos) << Status();
}

// A page kept for the player's link plays no sound; it goes as soon as
// that link ended in a page, and after its ten minutes on the program's
// clock when its server never answers. A page whose link its server sent
// on to a page that has loaded waits for nothing: it is not kept.
TEST_F(BrowserGrantTest, APageKeptForThePlayersLinkIsQuietAndGoes) {
  ShiftedClock clock;
  const int savedSecondMs = CurrentTiming().secondMs;
  struct Restore {
    int ms;
    ~Restore() { CurrentTiming().secondMs = ms; }
  } restore{savedSecondMs};
  FakeHttpServer::Response latePage{200, "<html><body>late</body></html>", {"Content-Type: text/html"}};
  latePage.held = true;
  http.SetResponse("/late-page", latePage);
  http.SetResponse("/never", Delayed(Attachment("never.exe", "never bytes"), 600'000));
  http.SetResponse("/links", 200,
                   "<html><body style='margin:0'>" + kPresses +
                       "<a href='/late-page' style='position:absolute;left:0;top:80px;width:200px;height:40px'>late</a>"
                       "<a href='/never' style='position:absolute;left:0;top:120px;width:200px;height:40px'>never</a>"
                       "<a href='/sent-on' style='position:absolute;left:0;top:160px;width:200px;height:40px'>on</a>"
                       "</body></html>");
  http.SetResponse("/sent-on", {302, "", {"Location: /shown"}});
  http.SetResponse("/shown", 200, "<html><body>shown</body></html>");
  const struct Case {
    const char* what;
    const char* path;
    QPoint at;
    int watchMs;  // how often the kept page's watch looks
    std::function<void(const QPointer<QWebEnginePage>&)> then;
  } cases[] = {
      // The watch does not look meanwhile: the page's end of its load alone
      // lets it go.
      {"its link ends in a page", "/late-page", kFileLink, 600'000,
       [&](const QPointer<QWebEnginePage>&) { http.ReleaseHeld(); }},
      // Not before.
      {"its server never answers", "/never", kRedirectLink, 20,
       [&](const QPointer<QWebEnginePage>& page) {
         WaitPumping(500);
         EXPECT_FALSE(page.isNull());
         clock.shiftMs += 600'000;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentTiming().secondMs = c.watchMs;
    ASSERT_TRUE(Load(*view, http.url("/links")));
    const int served = http.RequestCount(c.path);
    Press(*view, c.at);
    ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount(c.path) > served; }, kPageLoadMs, 10));
    const QPointer<QWebEnginePage> page = view->page();
    delete view;
    view = new BrowserControl(&window);
    window.setCentralWidget(view);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page->isAudioMuted());
    c.then(page);
    EXPECT_TRUE(WaitPumpingUntil([&] { return page.isNull(); }, kPageLoadMs, 10));
  }
  // The link its server sent on to a page, which has loaded.
  bool shown = false;
  ASSERT_TRUE(Load(*view, http.url("/links")));
  const QPointer<QWebEnginePage> page = view->page();
  QObject::connect(page, &QWebEnginePage::loadFinished, view,
                   [&](bool ok) { shown = ok && page->url().path() == QLatin1String("/shown"); });
  Press(*view, kBusyLink);
  ASSERT_TRUE(WaitPumpingUntil([&] { return shown; }, kPageLoadMs, 10));
  delete view;
  view = new BrowserControl(&window);
  window.setCentralWidget(view);
  EXPECT_TRUE(page.isNull());
}

// The page sends a form or goes to a file by itself, with no press of the
// player's that the engine still counts: a script's form.submit() or
// requestSubmit() on its own schedule, after a click on the toolbar (not
// the page), or once the engine's count of the player's click has run out;
// events made up by the page; a frame of another origin, which the
// player's click on the page leaves without their press; an empty or new
// frame the page sends to a file, with no press or once the press has
// lasted; a box the player
// answered while the press that answer continues has lasted (on the
// program's clock); the program's own navigation after a key. A navigation
// of the page ends what the player began before it.
TEST_F(BrowserGrantTest, NoDownloadThePageBeganIsAskedAbout) {
  auto* tool = new QToolButton;
  tool->setText(QStringLiteral("工具"));
  window.addToolBar(QStringLiteral("tools"))->addWidget(tool);
  ScriptedBoxes boxes;
  PageBoxesInstalled installed(boxes);
  const auto click = [&](QPoint at) { return [&, at] { Press(*view, at); }; };
  const auto nothing = [] {};
  // How long the engine counts a press, and a little more: only its own
  // clock decides.
  constexpr int kPressOverMs = 6000;
  // A frame of another origin (the same server by another name) that goes
  // to a file when the page asks it to.
  const std::string otherOrigin = "http://localhost:" + http.url("/").substr(std::string("http://127.0.0.1:").size());
  http.SetResponse("/own-frame", 200,
                   "<html><body><script>addEventListener('message', function () {"
                   " location.href = '/auto'; });</script></body></html>");
  // An empty hidden frame the page makes as it loads, and its script that
  // sends it to the file.
  const std::string emptyFrame =
      "var hidden = document.createElement('iframe'); hidden.id = 'hidden'; hidden.style.display = 'none';"
      " document.body.appendChild(hidden);";
  const std::string intoTheEmptyFrame = "document.getElementById('hidden').src = '/auto';";
  const struct Case {
    const char* what;
    std::string page;
    std::function<void()> player;
  } cases[] = {
      // The player's link, whose server does not answer while the player
      // is there, and another page the player goes to: that page goes to
      // the link's address by itself. (First, while the status bar names
      // no download yet.)
      {"a slow link, then the player goes to another page", PageThat("", "location.href = '/auto';"),
       [&] {
         ServeAuto(0, 600'000);
         const int served = http.RequestCount("/auto");
         Press(*view, kFileLink);
         ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/auto") > served; }, kPageLoadMs, 10));
         ServeAuto(0);
         ASSERT_TRUE(Load(*view, view->url().toString().toStdString()));
       }},
      {"a timer's form.submit() after a click on the toolbar", PageThat("", "form.submit();"), [&] { ClickOn(tool); }},
      {"a timer's form.submit() once the player's click has lasted", PageThat("", "form.submit();"),
       [&] {
         Press(*view, kBlank);
         WaitPumping(kPressOverMs);
       }},
      {"a form the page sends once the player's send has lasted",
       PageThat("form.onsubmit = function (event) { event.preventDefault(); };", "form.submit();"),
       [&] {
         Press(*view, kSendButton);
         WaitPumping(kPressOverMs);
       }},
      {"a made-up Return in the form's field, then requestSubmit()",
       PageThat("",
                "field.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));"
                "field.dispatchEvent(new KeyboardEvent('keypress', {key: 'Enter', bubbles: true}));"
                "form.requestSubmit();"),
       nothing},
      {"a made-up press on a link, then the page goes there",
       PageThat("", "link.dispatchEvent(new MouseEvent('mousedown', {bubbles: true})); location.href = link.href;"),
       nothing},
      {"a frame of another origin goes to a file just after a click on the page",
       PageThat("", "frames[0].postMessage('go', '*');",
                "var frame = document.createElement('iframe'); frame.src = '" + otherOrigin +
                    "own-frame'; document.body.appendChild(frame);"),
       click(kBlank)},
      {"the page sends an empty frame to a file", PageThat("", intoTheEmptyFrame, emptyFrame), nothing},
      {"the page makes a frame of a file",
       PageThat("",
                "var made = document.createElement('iframe'); made.style.display = 'none'; made.src = '/auto';"
                " document.body.appendChild(made);"),
       nothing},
      {"the page sends an empty frame to a file once the player's click has lasted",
       PageThat("", intoTheEmptyFrame, emptyFrame),
       [&] {
         Press(*view, kBlank);
         WaitPumping(kPressOverMs);
       }},
      {"a box answered, then a timer once the press it continues has lasted", PageThat("", "location.href = '/auto';"),
       [&] {
         // The player answers the box as it comes, that long ago on the
         // program's clock.
         const int64_t now = CurrentClock().MonotonicMs();
         FakeClock clock;
         clock.monotonicMs = now - kPressOverMs;
         view->page()->runJavaScript(QStringLiteral("alert('公告');"));
         ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.asked.empty(); }, kPageLoadMs));
       }},
      {"the program's own navigation right after the player's Return", PageThat("", ""),
       [&] {
         PressKey(view, Qt::Key_Return);
         view->Replace(http.url("/auto"));
       }},
      {"a key other than Return, then the program's own navigation", PageThat("", ""),
       [&] {
         Press(*view, kField);
         PressKey(view, Qt::Key_Down);
         view->Replace(http.url("/auto"));
       }},
  };
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "/page" + std::to_string(++page);
    http.SetResponse(path, 200, c.page);
    ASSERT_TRUE(Load(*view, http.url(path)));
    const std::size_t asked = Asked();
    ServeAuto(page);
    const int started = http.RequestCount("/auto");
    c.player();
    // Once what the player did has reached the page.
    WaitPumping(300);
    view->page()->runJavaScript(QStringLiteral("go();"));
    WaitForAuto(started + 1);
    EXPECT_EQ(Asked(), asked);
    EXPECT_TRUE(Status().starts_with(Dropped())) << Status();
  }
}

// A page the player opened (typed, clicked to, or reloaded with 刷新)
// that sends itself to a file while it is parsed, at its load, or from a
// timer while a slow picture still loads: the engine calls that a redirect
// too, but only a server sends on what the player began. A link of the
// player's whose server sends it on to a file on another site is theirs.
TEST_F(BrowserGrantTest, OnlyItsServerSendsThePlayersNavigationOn) {
  // Not answered while a case runs: the page it is on still loads.
  http.SetResponse("/slow.png", Delayed({200, "image bytes", {"Content-Type: image/png"}}, 600'000));
  const std::string port = http.url("/").substr(std::string("http://127.0.0.1:").size());
  http.SetResponse("/elsewhere", {302, "", {"Location: http://files.localhost:" + port + "far"}});
  http.SetResponse("/far", Attachment("far.exe", "far bytes"));
  http.SetResponse("/links", 200,
                   "<html><body style='margin:0'>" + kPresses +
                       "<a href='/opened' style='position:absolute;left:0;top:80px;width:200px;height:40px'>page</a>"
                       "<a href='/elsewhere' style='position:absolute;left:0;top:120px;width:200px;height:40px'>far</a>"
                       "</body></html>");
  auto* refresh = new QToolButton;
  refresh->setText(QStringLiteral("刷新"));
  QObject::connect(refresh, &QToolButton::clicked, view, [this] { view->Refresh(); });
  window.addToolBar(QStringLiteral("tools"))->addWidget(refresh);
  const std::string opened = http.url("/opened");
  // Each way the player opens the page: what comes before, then the
  // player's step, from which the page's own download is counted.
  const struct Way {
    const char* what;
    std::function<void()> before;
    std::function<void()> open;
  } ways[] = {
      {"typed", [] {}, [&] { view->Navigate(opened); }},
      {"a link the player clicked", [&] { ASSERT_TRUE(Load(*view, http.url("/links"))); },
       [&] { Press(*view, kFileLink); }},
      // There first by the address box, and the page's download of then
      // over, whatever came of it.
      {"reloaded with 刷新",
       [&] {
         const int served = http.RequestCount("/auto");
         view->Navigate(opened);
         WaitForAuto(served + 1);
         ServeAuto(100 + served);
       },
       [&] { ClickOn(refresh); }},
  };
  const struct When {
    const char* what;
    std::string page;
  } whens[] = {
      {"while it is parsed", "<script>location.href = '/auto';</script>"},
      {"at its load", "<script>addEventListener('load', function () { location.href = '/auto'; });</script>"},
      {"from a timer while a slow picture loads",
       "<img src='/slow.png'><script>setTimeout(function () { location.href = '/auto'; }, 300);</script>"},
  };
  int page = 0;
  for (const Way& way : ways) {
    for (const When& when : whens) {
      SCOPED_TRACE(std::string(way.what) + ", " + when.what);
      http.SetResponse("/opened", 200, "<html><body>" + when.page + "</body></html>");
      ServeAuto(++page);
      way.before();
      const std::size_t asked = Asked();
      const int started = http.RequestCount("/auto");
      way.open();
      WaitForAuto(started + 1);
      EXPECT_EQ(Asked(), asked);
      EXPECT_EQ(Status(), Dropped());
    }
  }
  // The server's redirect of the player's link.
  ASSERT_TRUE(Load(*view, http.url("/links")));
  dialogs.saveQuestions.clear();
  dialogs.savePaths = {Target("far.exe")};
  Press(*view, kRedirectLink);
  EXPECT_TRUE(
      WaitPumpingUntil([&] { return Asked() == 1 && ReadFile(Target("far.exe")) == "far bytes"; }, kPageLoadMs, 20))
      << Status();
  EXPECT_EQ(Suggested(), "far.exe");
  // The page sent itself to a file, refused; then the player types an
  // address that its server sends on to that same file.
  http.SetResponse("/opened", 200, "<html><body><script>location.href = '/auto';</script></body></html>");
  http.SetResponse("/to-auto", {302, "", {"Location: /auto"}});
  ServeAuto(++page);
  const int started = http.RequestCount("/auto");
  view->Navigate(opened);
  WaitForAuto(started + 1);
  EXPECT_NE(Status().find(Dropped()), std::string::npos) << Status();
  dialogs.savePaths = {Target(autoName.c_str())};
  view->Navigate(http.url("/to-auto"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return Asked() == 2 && ReadFile(Target(autoName.c_str())) == "auto bytes"; },
                               kPageLoadMs, 20))
      << Status();
  EXPECT_EQ(Suggested(), autoName);
}

// While the player's download is on its way (its server is slow), the page
// starts its own: a hidden frame sent to an address that the server sends
// on to a file, a download link that the page's script clicks, a sandboxed
// frame that goes to a file, the program's own navigation. The grant stays with the player's.
TEST_F(BrowserGrantTest, ADownloadOnItsWayKeepsItsGrant) {
  // Held until the page's own has come, however slow the machine.
  FakeHttpServer::Response slow = Attachment("slow.exe", "slow bytes");
  slow.held = true;
  http.SetResponse("/slow", slow);
  FakeHttpServer::Response slowRedirect{302, "", {"Location: /slow"}};
  slowRedirect.held = true;
  http.SetResponse("/slow-redirect", slowRedirect);
  http.SetResponse("/auto-redirect", {302, "", {"Location: /auto"}});
  http.SetResponse(
      "/page", 200,
      "<html><body style='margin:0'>" + kPresses +
          "<a href='/slow' style='position:absolute;left:0;top:80px;width:200px;height:40px'>slow</a>"
          "<a href='/slow-redirect' style='position:absolute;left:0;top:120px;width:200px;height:40px'>redirect</a>"
          "<a id='own' href='/auto' download style='position:absolute;left:300px;top:300px'>own</a>"
          "<iframe id='hidden' style='display:none'></iframe>"
          "<iframe id='sandboxed' sandbox='allow-scripts allow-downloads' src='/sandboxed' "
          "style='display:none'></iframe>"
          "</body></html>");
  // A frame of no origin: what it asks for names none.
  http.SetResponse("/sandboxed", 200,
                   "<html><body><script>addEventListener('message', function () {"
                   " location.href = '/auto'; });</script></body></html>");
  const struct Case {
    const char* what;
    std::function<bool()> player;
    std::function<void()> page;
  } cases[] = {
      {"a link; a hidden frame sent on to a file",
       [&] {
         Press(*view, kFileLink);
         return true;
       },
       [&] {
         view->page()->runJavaScript(QStringLiteral("document.getElementById('hidden').src = '/auto-redirect';"));
       }},
      // Once the engine no longer counts the right click as a press (its
      // own clock): what the page began just after it would be the
      // player's.
      {"保存链接; the page's script clicks its download link",
       [&] { return PickFromMenu(*view, kRedirectLink, QWebEnginePage::DownloadLinkToDisk); },
       [&] {
         WaitPumping(6000);
         view->page()->runJavaScript(QStringLiteral("document.getElementById('own').click();"));
       }},
      {"保存链接; a frame of no origin goes to a file",
       [&] { return PickFromMenu(*view, kRedirectLink, QWebEnginePage::DownloadLinkToDisk); },
       [&] {
         view->page()->runJavaScript(
             QStringLiteral("document.getElementById('sandboxed').contentWindow.postMessage('go', '*');"));
       }},
      {"保存链接; the program goes to a file",
       [&] { return PickFromMenu(*view, kRedirectLink, QWebEnginePage::DownloadLinkToDisk); },
       [&] { view->Replace(http.url("/auto")); }},
  };
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(*view, http.url("/page")));
    dialogs.saveQuestions.clear();
    dialogs.savePaths = {Target("slow.exe")};
    const int served = http.RequestCount("/slow") + http.RequestCount("/slow-redirect");
    ServeAuto(++page);
    const int started = http.RequestCount("/auto");
    ASSERT_TRUE(c.player());
    ASSERT_TRUE(WaitPumpingUntil(
        [&] { return http.RequestCount("/slow") + http.RequestCount("/slow-redirect") > served; }, kPageLoadMs, 10));
    c.page();
    WaitForAuto(started + 1);
    // The player's comes now, also where its server sends it on.
    EXPECT_TRUE(WaitPumpingUntil(
        [&] {
          http.ReleaseHeld();
          return ReadFile(Target("slow.exe")) == "slow bytes";
        },
        kPageLoadMs, 20))
        << Status();
    EXPECT_EQ(Asked(), 1u);
    EXPECT_EQ(Suggested(), "slow.exe");
    QFile::remove(QString::fromStdString(Target("slow.exe")));
  }
}

// The player presses a link in one page that does not follow it; another
// page of the window then goes to that very address by itself.
TEST_F(BrowserGrantTest, APressOnAnotherPageGrantsNothing) {
  auto* other = new BrowserControl(&window);
  other->setGeometry(0, 0, 600, 400);
  window.resize(1200, 400);
  view->setMinimumWidth(600);
  other->move(600, 0);
  other->show();
  http.SetResponse("/held", 200,
                   "<html><body style='margin:0'>" + kPresses +
                       "<a href='/auto' onclick='return false'"
                       " style='position:absolute;left:0;top:80px;width:200px;height:40px'>auto</a></body></html>");
  http.SetResponse("/going", 200,
                   "<html><body style='margin:0;height:100%'>" + kPresses +
                       "<script>document.title = 'waiting';"
                       "window.go = function () { location.href = '/auto'; };</script></body></html>");
  http.SetResponse("/slow-link", 200,
                   "<html><body style='margin:0'>" + kPresses +
                       "<a href='/auto' style='position:absolute;left:0;top:80px;width:200px;height:40px'>auto</a>"
                       "</body></html>");
  const struct Case {
    const char* what;
    std::function<void()> player;
    const char* held = "/held";
  } cases[] = {
      {"a press on the link there", [&] { Press(*view, kFileLink); }},
      // The player's download of the address is on its way (its server
      // holds it) when the page here downloads that address by itself.
      {"a press on a slow link there, then its address here",
       [&] {
         const std::string name = autoName;
         ServeAuto(0, 60'000);
         const int served = http.RequestCount("/auto");
         Press(*view, kFileLink);
         ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/auto") > served; }, kPageLoadMs, 10));
         autoName = name;
         http.SetResponse("/auto", Attachment(autoName, "auto bytes"));
       },
       "/slow-link"},
  };
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(*view, http.url(c.held)));
    ASSERT_TRUE(Load(*other, http.url("/going")));
    ServeAuto(++page);
    const int started = http.RequestCount("/auto");
    c.player();
    WaitPumping(300);
    other->page()->runJavaScript(QStringLiteral("go();"));
    WaitForAuto(started + 1);
    EXPECT_EQ(Asked(), 0u);
    EXPECT_TRUE(Status().starts_with(Dropped())) << Status();
  }
}

// A download whose bytes keep coming, however slowly, runs on for as long
// as it takes: only a minute without a byte ends it (on the fake clock).
TEST_F(BrowserGrantTest, ArrivingBytesKeepADownloadGoing) {
  const int savedSecondMs = CurrentTiming().secondMs;
  CurrentTiming().secondMs = 20;
  DripServer drip("drip.bin", 100, 25);  // a quarter at once
  dialogs.savePaths = {Target("drip.bin")};
  ASSERT_TRUE(Load(*view, http.url("/")));
  // The fake clock goes on from now; the waits on it use real time.
  FakeClock clock;
  PressKey(view, Qt::Key_Return);
  view->Navigate(drip.url());
  for (int part = 1; part <= 3; ++part) {
    if (part > 1) drip.Send(25);
    const std::string line = "正在下载：drip.bin（" + std::to_string(part * 25) + "%）";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == line; }, kPageLoadMs)) << Status();
    clock.Advance(CurrentTiming().downloadStallMs - 10'000);
    QTest::qWait(200);
    EXPECT_EQ(Status(), line);
  }
  drip.Send(25);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == "已保存：" + Target("drip.bin"); }, kPageLoadMs)) << Status();
  CurrentTiming().secondMs = savedSecondMs;
}

}  // namespace
}  // namespace yz::test
