// Saving from the real browser control, offscreen, from pages served on
// 127.0.0.1: each save of the page menu and each file a server sends asks
// where, once, writes there and nowhere else, writes nothing when the
// question is cancelled, and ends in a word in the window's status bar; a
// download the page starts by itself is not asked about; the menu's
// new-window entries go where a page's new window goes. Right clicks are
// mouse presses on the page; the player's Return is a key from the window
// system.

#include "platform/browser/browser_download_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/browser/browser_view.h"
#include "platform/clock.h"
#include "platform/data_size.h"
#include "platform/files.h"
#include "platform/pump.h"
#include "support/browser_pages.h"
#include "support/download_lines.h"
#include "support/drip_server.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/scripted_page_boxes.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

// What the engine takes to load a page or send a file: its speed decides,
// and a loaded machine may be slow, so only a generous bound.
constexpr int kPageLoadMs = 60'000;

// Places on the served page: a link to a file, a link to a page, an image,
// an image at an address without a name of its kind, and plain page below
// them.
const QPoint kFileLink(50, 25);
const QPoint kPageLink(50, 75);
const QPoint kImage(325, 25);
const QPoint kNamelessImage(400, 25);
const QPoint kPlainPage(400, 300);

const char kPage[] =
    "<html><head><title>portal</title></head><body style='margin:0'>"
    "<a href='/file.bin' style='position:absolute;left:0;top:0;width:200px;height:50px'>file</a>"
    "<a href='/next' style='position:absolute;left:0;top:50px;width:200px;height:50px'>next</a>"
    "<img src='/i.png' style='position:absolute;left:300px;top:0;width:50px;height:50px'>"
    "<img src='/f?x=1' style='position:absolute;left:375px;top:0;width:50px;height:50px'>"
    "<p style='position:absolute;top:200px'>portal text</p></body></html>";

const char kUntitledPage[] = "<html><body>no title</body></html>";
// Titled "invoice<RLO>fdp.exe", which shows as "invoicelmth.exe.pdf" once
// saved as HTML.
const char kRightToLeftTitledPage[] = "<html><head><title>invoice&#x202E;fdp.exe</title></head><body>x</body></html>";

// A page whose main frame and hidden frame start downloads by themselves,
// in turn, every 200 ms, six in all.
const char kLoopingPage[] =
    "<html><body><iframe id='hidden' style='display:none'></iframe><script>var left = 6;"
    "var loop = setInterval(function () {"
    "  if (left-- == 0) { clearInterval(loop); document.title = 'done'; parent.postMessage('done', '*'); return; }"
    "  if (left % 2) document.getElementById('hidden').src = '/auto'; else location.href = '/auto';"
    "}, 200);</script></body></html>";

// A page that sends a form of its own every 200 ms, six times.
const char kSubmittingPage[] =
    "<html><body><form id='form' method='post' action='/auto'></form><script>var left = 6;"
    "var loop = setInterval(function () {"
    "  if (left-- == 0) { clearInterval(loop); document.title = 'done'; parent.postMessage('done', '*'); return; }"
    "  document.getElementById('form').submit();"
    "}, 200);</script></body></html>";

// A page that shows the page at path of http's in a frame of another origin
// (the same server by another name): the player's press on the page is not
// one of that frame's. It is done when the frame's page is.
std::string InAFrameOfAnotherOrigin(const FakeHttpServer& http, const std::string& path) {
  return "<html><body style='margin:0;height:100%'><script>addEventListener('message', function (event) {"
         " if (event.data === 'done') document.title = 'done'; });</script>"
         "<iframe style='width:10px;height:10px;border:0' src='http://localhost:" +
         std::to_string(http.port()) + path + "'></iframe></body></html>";
}

// Links where the served page has its file and page links, to a slow file
// and to an address that sends the browser on to it, over a hidden frame
// that starts downloads of its own.
const char kLinksPage[] =
    "<html><body style='margin:0'>"
    "<a href='/slow' style='position:absolute;left:0;top:0;width:200px;height:50px'>slow</a>"
    "<a href='/redirect' style='position:absolute;left:0;top:50px;width:200px;height:50px'>redirect</a>"
    "<iframe id='hidden' style='display:none'></iframe><script>var left = 6;"
    "var loop = setInterval(function () {"
    "  if (left-- == 0) { clearInterval(loop); return; }"
    "  document.getElementById('hidden').src = '/auto?' + left;"
    "}, 200);</script></body></html>";

// A page whose script sends it to /auto 300 ms after it began, by timer:
// once (setTimeout) or again and again (setInterval).
std::string GoingToAutoByItself(const char* timer) {
  return std::string("<html><body>by itself<script>") + timer +
         "(function () { location.href = '/auto'; }, 300);</script></body></html>";
}

// Every entry in a folder, as "name" (recursively, with "/" between).
std::vector<std::string> Entries(const QString& folder) {
  std::vector<std::string> names;
  const QDir dir(folder);
  for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    names.push_back(entry.fileName().toStdString());
    if (entry.isDir()) {
      for (const std::string& inner : Entries(entry.filePath())) names.push_back(names.back() + "/" + inner);
    }
  }
  return names;
}

// A user's click on a link at a place on the page: the pointer goes there
// first, and the engine finds the link under it.
// At once: the pointer comes to the link and presses before the engine has
// said what is under it.
bool ClickLinkAtOnce(QWebEngineView& view, QPoint at) {
  const QPoint inWindow = view.mapTo(view.window(), at);
  QTest::mouseMove(WindowOf(&view), inWindow);
  QTest::mouseClick(WindowOf(&view), Qt::LeftButton, Qt::NoModifier, inWindow);
  return true;
}

bool ClickLink(QWebEngineView& view, QPoint at) {
  QString hovered;
  const QMetaObject::Connection watch =
      QObject::connect(view.page(), &QWebEnginePage::linkHovered, [&](const QString& link) { hovered = link; });
  const QPoint inWindow = view.mapTo(view.window(), at);
  QTest::mouseMove(WindowOf(&view), inWindow);
  const bool found = WaitPumpingUntil([&] { return !hovered.isEmpty(); }, kPageLoadMs, 10);
  QObject::disconnect(watch);
  if (found) QTest::mouseClick(WindowOf(&view), Qt::LeftButton, Qt::NoModifier, inWindow);
  return found;
}

// Another window of the program, beside the browser's.
class OtherWindow final : public QMainWindow {
 public:
  OtherWindow() {
    setCentralWidget(new QLabel(QStringLiteral("main")));
    move(700, 0);
    show();
  }
};

class BrowserSaveTest : public BrowserDownloadsSuite {
 protected:
  void SetUp() override {
    BrowserDownloadsSuite::SetUp();
    http.SetResponse("/", 200, kPage);
    http.SetResponse("/next", 200, "<html><body>next</body></html>");
    http.SetResponse("/untitled.html", 200, kUntitledPage);
    http.SetResponse("/file.bin", {200, "file bytes", {"Content-Type: application/octet-stream"}});
    http.SetResponse("/i.png", {200, "image bytes", {"Content-Type: image/png"}});
    http.SetResponse("/f?x=1", {200, "nameless image bytes", {"Content-Type: image/png"}});
    http.SetResponse("/client", Attachment("client.exe", "client bytes"));
    http.SetResponse("/colon", Attachment("pre:release.exe", "colon bytes"));
    http.SetResponse("/dir/", 200, kUntitledPage);
    http.SetResponse("/page.php?id=3", 200, kUntitledPage);
    http.SetResponse("/dotted", Attachment(".bashrc", "dotted bytes"));
    http.SetResponse("/dot", Attachment(".", "dot bytes"));
    http.SetResponse("/dotdot", Attachment("..", "dotdot bytes"));
    http.SetResponse("/long", Attachment(std::string(300, 'n') + ".exe", "long bytes"));
    // "report<RLO>fdp.exe", which shows as "reportexe.pdf".
    http.SetResponse("/rtl", {200,
                              "rtl bytes",
                              {"Content-Type: application/octet-stream",
                               "Content-Disposition: attachment; filename*=UTF-8''report%E2%80%AEfdp.exe"}});
    http.SetResponse("/rtl-title", 200, kRightToLeftTitledPage);
    window.resize(600, 400);
    window.setCentralWidget(view);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(Load(*view, http.url("/")));
  }

  // The player presses Return (after typing an address, say).
  void PlayerPressesReturn() { PressKey(view, Qt::Key_Return); }
  // The player types an address that the server sends as a file.
  void PlayerOpens(const std::string& path) {
    PlayerPressesReturn();
    view->Navigate(http.url(path));
  }

  std::string Target(const char* name) const { return saves.filePath(QString::fromUtf8(name)).toStdString(); }
  // The window's download lines, each as a hover shows it whole.
  std::string Status() const { return StatusOf(window); }
  std::vector<std::string> Home() const { return Entries(HomePath()); }

  ScriptedDialogs dialogs;
  FakeHttpServer http;
  QTemporaryDir saves;
  QMainWindow window;
  BrowserControl* view = new BrowserControl(&window);
};

// How each way to save starts: an entry of the page menu at a place on the
// page, an address the player opens that the server sends as a file, or a
// page the player opens and saves from the page menu.
struct SaveCase {
  const char* what;
  std::function<bool(BrowserControl&)> start;
  const char* suggested;  // the file name the question suggests
  const char* bytes;      // what the saved file holds
};

std::vector<SaveCase> SaveCases(FakeHttpServer& http) {
  // A page that has only just loaded may let its first right click pass,
  // on a busy machine: the user clicks again.
  const auto entry = [](QPoint at, QWebEnginePage::WebAction action) {
    return [at, action](BrowserControl& view) {
      for (int click = 0; click < 3; ++click) {
        if (PickFromMenu(view, at, action)) return true;
      }
      return false;
    };
  };
  const auto typed = [&http](const char* path) {
    return [&http, path](BrowserControl& view) {
      PressKey(&view, Qt::Key_Return);
      view.Navigate(http.url(path));
      return true;
    };
  };
  const auto savedPage = [entry](std::string address) {
    return [address, entry](BrowserControl& view) {
      return Load(view, address) && entry(kPlainPage, QWebEnginePage::SavePage)(view);
    };
  };
  return {
      {"the page", entry(kPlainPage, QWebEnginePage::SavePage), "portal.html", kPage},
      {"a link", entry(kFileLink, QWebEnginePage::DownloadLinkToDisk), "file.bin", "file bytes"},
      {"an image", entry(kImage, QWebEnginePage::DownloadImageToDisk), "i.png", "image bytes"},
      {"an image without a name of its kind", entry(kNamelessImage, QWebEnginePage::DownloadImageToDisk), "f.png",
       "nameless image bytes"},
      {"a typed address sent as a file", typed("/client"), "client.exe", "client bytes"},
      // A name from the server becomes a plain, visible file name in the
      // folder, short enough for the file system, of the same kind.
      {"a name with a colon", typed("/colon"), "pre_release.exe", "colon bytes"},
      {"a name of a hidden file", typed("/dotted"), "bashrc", "dotted bytes"},
      // Not the name of the engine's folder or of the one above it.
      {"a name of \".\"", typed("/dot"), "download", "dot bytes"},
      {"a name of \"..\"", typed("/dotdot"), "download", "dotdot bytes"},
      {"a name of 300 characters", typed("/long"), nullptr, "long bytes"},
      // No mark turns the name's end around.
      {"a name from right to left", typed("/rtl"), "reportfdp.exe", "rtl bytes"},
      // Last, as they leave the served page. A page without a title goes
      // under its address's last part, without the query; the source view
      // saves the page's source.
      {"a page titled from right to left", savedPage(http.url("/rtl-title")), "invoicefdp.exe.html",
       kRightToLeftTitledPage},
      {"a page without a title", savedPage(http.url("/untitled.html")), "untitled.html", kUntitledPage},
      {"a page without a title at a folder", savedPage(http.url("/dir/")), "dir.html", kUntitledPage},
      {"a page without a title with a query", savedPage(http.url("/page.php?id=3")), "page.php.html", kUntitledPage},
      {"the source view", savedPage("view-source:" + http.url("/")), "127.0.0.1.html", kPage},
  };
}

// The name of 300 characters, cut to what the file system takes with room
// for the engine's unfinished file beside it.
const std::string kLongName = std::string(255 - std::strlen(".download") - 4, 'n') + ".exe";

TEST_F(BrowserSaveTest, EverySaveAsksWhereOnceAndWritesThereAlone) {
  for (const SaveCase& c : SaveCases(http)) {
    SCOPED_TRACE(c.what);
    const std::string suggested = c.suggested ? c.suggested : kLongName;
    const std::string target = Target(suggested.c_str());
    dialogs.savePaths = {target};
    const std::size_t asked = dialogs.saveQuestions.size();
    ASSERT_TRUE(c.start(*view));
    ASSERT_TRUE(WaitPumpingUntil([&] { return dialogs.saveQuestions.size() > asked; }, kPageLoadMs, 20));
    ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "已保存：" + target; }, kPageLoadMs, 20)) << Status();
    ASSERT_EQ(dialogs.saveQuestions.size(), asked + 1);
    // The question suggests the download folder, or the home folder while
    // there is none (as in this home).
    const QFileInfo question(QString::fromStdString(dialogs.saveQuestions.back()));
    EXPECT_EQ(question.fileName().toStdString(), suggested);
    EXPECT_EQ(question.absolutePath(), HomePath());
    EXPECT_EQ(ReadFile(target), c.bytes);
    EXPECT_EQ(Entries(saves.path()), std::vector<std::string>{suggested});
    EXPECT_EQ(Home(), std::vector<std::string>{});
    // The dialog opens there next.
    ASSERT_FALSE(dialogs.keptFolders.empty());
    EXPECT_EQ(dialogs.keptFolders.back(), saves.path().toStdString());
    QFile::remove(QString::fromStdString(target));
  }
}

TEST_F(BrowserSaveTest, ACancelledSaveWritesNothing) {
  for (const SaveCase& c : SaveCases(http)) {
    SCOPED_TRACE(c.what);
    const std::size_t asked = dialogs.saveQuestions.size();
    ASSERT_TRUE(c.start(*view));
    // The question is asked from inside the engine's call: once it is
    // answered the engine has dropped the download.
    ASSERT_TRUE(WaitPumpingUntil([&] { return dialogs.saveQuestions.size() > asked; }, kPageLoadMs, 20));
    WaitPumping(200);
    EXPECT_EQ(Entries(saves.path()), std::vector<std::string>{});
    EXPECT_EQ(Home(), std::vector<std::string>{});
    EXPECT_EQ(Status(), "");
  }
}

// A place that cannot take the file is told at once, and nothing is made:
// a folder where a file stands, a folder that is not there (the engine
// would make it), a folder no one may write to.
TEST_F(BrowserSaveTest, TheWindowSaysAtOnceWhenTheFolderCannotTakeTheFile) {
  WriteFile(Target("taken"), "a file");
  const struct Case {
    std::string chosen;
    const char* address;
    std::string word;
  } cases[] = {
      {Target("taken/client.exe"), "/client", "下载失败：client.exe"},
      {Target("missing/pre_release.exe"), "/colon", "下载失败：pre_release.exe"},
      {"/proc/self/bashrc", "/dotted", "下载失败：bashrc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    dialogs.savePaths = {c.chosen};
    PlayerOpens(c.address);
    EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == c.word; }, kPageLoadMs, 20)) << Status();
    EXPECT_EQ(Entries(saves.path()), std::vector<std::string>{"taken"});
    EXPECT_EQ(ReadFile(Target("taken")), "a file");
  }
}

// A connection that drops partway, each time the engine tries again: the
// engine's tries go on to the place chosen unasked, and its giving up ends
// in a word, with no unfinished file left.
TEST_F(BrowserSaveTest, ADroppedDownloadIsAskedOnceAndEndsInAWord) {
  FakeHttpServer::Response drop = Attachment("drop.bin", std::string(64 * 1024, 'd'));
  drop.ignoreRange = true;
  drop.dropAfterBytes = 1000;
  drop.dropTimes = 1000;
  http.SetResponse("/drop", drop);
  dialogs.savePaths = {Target("drop.bin"), Target("again.bin")};
  const std::size_t asked = dialogs.saveQuestions.size();
  PlayerOpens("/drop");
  EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == "下载失败：drop.bin"; }, 4 * kPageLoadMs, 20)) << Status();
  // The engine removes its unfinished file in the background.
  EXPECT_TRUE(WaitPumpingUntil([&] { return Entries(saves.path()).empty(); }, kPageLoadMs, 20));
  EXPECT_EQ(dialogs.saveQuestions.size(), asked + 1);
  EXPECT_GE(http.RequestCount("/drop"), 1);
  EXPECT_EQ(Entries(saves.path()), std::vector<std::string>{});
  EXPECT_EQ(Home(), std::vector<std::string>{});
}

// A server that sends no length (the engine gives -1 as the size): the bar
// shows the bytes that have come.
TEST_F(BrowserSaveTest, ADownloadOfUnknownSizeShowsTheBytesThatCame) {
  FakeHttpServer::Response open = Attachment("open.bin", std::string(5000, 'u'));
  open.withoutLength = true;
  open.holdAfterBytes = 2048;
  http.SetResponse("/open", open);
  dialogs.savePaths = {Target("open.bin")};
  PlayerOpens("/open");
  EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == "正在下载：open.bin（已收到 2.0 kB）"; }, kPageLoadMs, 20))
      << Status();
}

// Two downloads at once: the end of the one is still told while the other
// goes on.
TEST_F(BrowserSaveTest, TwoDownloadsAtOnceEachTellTheirOwn) {
  FakeHttpServer::Response held = Attachment("held.bin", std::string(100, 'h'));
  held.holdAfterBytes = 10;
  http.SetResponse("/held", held);
  dialogs.savePaths = {Target("held.bin"), Target("client.exe")};
  PlayerOpens("/held");
  ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "正在下载：held.bin（10%）"; }, kPageLoadMs, 20)) << Status();
  PlayerOpens("/client");
  EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == "正在下载：held.bin（10%）；已保存：" + Target("client.exe"); },
                               kPageLoadMs, 20))
      << Status();
}

// An address the player sends while a download of theirs runs: the status
// bar says it waits until the engine answers, with the question (a file)
// or the page. With no download running, nothing holds it back: no word.
TEST_F(BrowserSaveTest, AnAddressSentWhileADownloadRunsIsNamedUntilAnswered) {
  http.SetResponse("/held", HeldFile("held.bin"));
  http.SetResponse("/slow", Delayed(Attachment("slow.exe", "slow bytes"), 2000));
  http.SetResponse("/slow-page",
                   Delayed({200, "<html><body>slow page</body></html>", {"Content-Type: text/html"}}, 2000));
  dialogs.savePaths = {Target("held.bin")};
  PlayerOpens("/held");
  ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "正在下载：held.bin（10%）"; }, kPageLoadMs, 20)) << Status();
  const struct Case {
    const char* what;
    const char* path;
    std::string before;    // the lines before it
    std::string answered;  // the status once the engine answered
    bool downloadRuns = true;
  } cases[] = {
      {"a file", "/slow", "正在下载：held.bin（10%）", "正在下载：held.bin（10%）；已保存：" + Target("slow.exe")},
      {"a page", "/slow-page", "正在下载：held.bin（10%）；已保存：" + Target("slow.exe"),
       "正在下载：held.bin（10%）；已保存：" + Target("slow.exe")},
      {"a page once the download has ended", "/slow-page", "下载失败：held.bin；已保存：" + Target("slow.exe"),
       "下载失败：held.bin；已保存：" + Target("slow.exe"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.downloadRuns) {
      CancelRunningDownloads();
      ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == c.before; }, kPageLoadMs, 20)) << Status();
    }
    dialogs.savePaths = {Target("slow.exe")};
    PlayerOpens(c.path);
    EXPECT_EQ(Status(), c.downloadRuns ? c.before + "；等待中…：" + http.url(c.path) : c.before);
    EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == c.answered; }, kPageLoadMs, 20)) << Status();
  }
}

// A page whose main frame and hidden frame start a download every 200 ms by
// themselves, six times in all. Whatever the player does meanwhile that
// begins no navigation of theirs (a click on the page's blank part or on
// the window's toolbar, a Return, work in another window), none is asked
// about: each is dropped with a word.
TEST_F(BrowserSaveTest, APagesOwnDownloadsAreNeverAskedAbout) {
  http.SetResponse("/looping", 200, kLoopingPage);
  http.SetResponse("/submitting", 200, kSubmittingPage);
  http.SetResponse("/framed-looping", 200, InAFrameOfAnotherOrigin(http, "/looping"));
  http.SetResponse("/framed-submitting", 200, InAFrameOfAnotherOrigin(http, "/submitting"));
  http.SetResponse("/auto", Attachment("auto.bin", "auto bytes"));
  auto* tool = new QToolButton;
  tool->setText(QStringLiteral("工具"));
  window.addToolBar(QStringLiteral("tools"))->addWidget(tool);
  OtherWindow other;
  const struct Case {
    const char* what;
    const char* page;
    std::function<void()> player;
    std::string tail = "";  // of the refusal's word
  } cases[] = {
      {"the player clicks on the window's toolbar", "/looping", [&] { ClickOn(tool); }},
      {"the player works in another window", "/looping", [&] { ClickOn(other.centralWidget()); }},
      // The engine counts a press for the frame pressed and those above it.
      {"the player clicks on the page's blank part, around a frame's downloads", "/framed-looping",
       [&] { ClickOn(view); }},
      {"the player presses Return, around a frame's downloads", "/framed-looping", [&] { PlayerPressesReturn(); }},
      // The page's form goes with its data, which only the page can send.
      {"the player presses Return, around a frame's forms", "/framed-submitting", [&] { PlayerPressesReturn(); },
       "（含网页提交的数据，无法重新下载）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(*view, http.url(c.page)));
    const std::size_t asked = dialogs.saveQuestions.size();
    const int started = http.RequestCount("/auto");
    // The player acts between the page's downloads until the page has begun
    // its last. On a slow machine one may replace the one before it before
    // its request goes out, so the page's own end is what counts; the last
    // one's answer comes after.
    const QDeadlineTimer looping(kPageLoadMs);
    const auto pageDone = [&] { return view->title() == QStringLiteral("done"); };
    for (int step = 0; !pageDone() && !looping.hasExpired(); ++step) {
      c.player();
      WaitPumpingUntil([&] { return pageDone() || http.RequestCount("/auto") > started + step; }, 1000, 10);
    }
    ASSERT_TRUE(pageDone());
    ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/auto") > started; }, kPageLoadMs, 20));
    const std::string refused = "已阻止网页自行开始的下载：auto.bin" + c.tail;
    ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == refused; }, kPageLoadMs, 20)) << Status();
    WaitPumping(500);
    EXPECT_EQ(dialogs.saveQuestions.size(), asked);
    EXPECT_EQ(Status(), refused);
    EXPECT_EQ(Entries(saves.path()), std::vector<std::string>{});
  }
}

// A page's own download, refused with its word, is the player's to take:
// the line's 下载 brings the save question over the page's window (the
// file as the page asked for it), its 关闭 ends the word, and the word
// goes once the page is left. A newer refusal takes the last one's place.
TEST_F(BrowserSaveTest, ARefusedDownloadIsThePlayersToTake) {
  http.SetResponse("/by-itself", 200, GoingToAutoByItself("setTimeout"));
  http.SetResponse("/auto", Attachment("auto.bin", "auto bytes"));
  const std::string refused = "已阻止网页自行开始的下载：auto.bin";
  const struct Case {
    const char* what;
    std::function<void(const SeenRefusalLine&)> player;
    std::string after;  // the status once the player acted
    bool asked;         // the save question came
  } cases[] = {
      {"the player presses 关闭", [](const SeenRefusalLine& line) { ClickOn(line.closeButton); }, "", false},
      {"the player leaves the page", [&](const SeenRefusalLine&) { ASSERT_TRUE(Load(*view, http.url("/next"))); }, "",
       false},
      // As a login empties the browsers.
      {"the page is emptied", [&](const SeenRefusalLine&) { view->Empty(); }, "", false},
      {"the page's process ends",
       [&](const SeenRefusalLine&) { kill(static_cast<pid_t>(view->page()->renderProcessPid()), SIGKILL); }, "", false},
      // Last: the line of the save stays.
      {"the player presses 下载", [](const SeenRefusalLine& line) { ClickOn(line.takeButton); },
       "已保存：" + Target("auto.bin"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int started = http.RequestCount("/auto");
    ASSERT_TRUE(Load(*view, http.url("/by-itself")));
    ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == refused; }, kPageLoadMs, 20)) << Status();
    EXPECT_EQ(http.RequestCount("/auto"), started + 1);
    // Once the status bar has laid the line out.
    WaitPumpingUntil(
        [&] {
          const std::vector<SeenRefusalLine> seen = SeenRefusalLines(window);
          return seen.size() == 1 && seen[0].inPlace;
        },
        2000, 20);
    const std::vector<SeenRefusalLine> seen = SeenRefusalLines(window);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].whole, refused);
    EXPECT_EQ(seen[0].take, "下载");
    EXPECT_EQ(seen[0].closeButton->text(), QStringLiteral("关闭"));
    EXPECT_TRUE(seen[0].inPlace);
    const std::size_t asked = dialogs.saveQuestions.size();
    dialogs.savePaths = {Target("auto.bin")};
    c.player(seen[0]);
    EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == c.after; }, kPageLoadMs, 20)) << Status();
    EXPECT_EQ(dialogs.saveQuestions.size(), asked + (c.asked ? 1 : 0));
    if (c.asked) {
      EXPECT_EQ(dialogs.saveParents.back(), &window);
      EXPECT_EQ(ReadFile(Target("auto.bin")), "auto bytes");
      QFile::remove(QString::fromStdString(Target("auto.bin")));
    }
    EXPECT_TRUE(SeenRefusalLines(window).empty());
  }
}

// A page hidden behind a window (as the browser's window hides the page
// that opened one) names none of its refused downloads: the line it had
// goes as it is hidden, and those it begins meanwhile are refused without
// a word and without a question. Shown again, it names the next.
TEST_F(BrowserSaveTest, APageHiddenBehindAWindowNamesNoneOfItsRefusedDownloads) {
  http.SetResponse("/again-and-again", 200, GoingToAutoByItself("setInterval"));
  http.SetResponse("/auto", Attachment("auto.bin", "auto bytes"));
  const std::string refused = "已阻止网页自行开始的下载：auto.bin";
  ASSERT_TRUE(Load(*view, http.url("/again-and-again")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == refused; }, kPageLoadMs, 20)) << Status();
  view->hide();
  EXPECT_EQ(Status(), "");
  const int begun = http.RequestCount("/auto");
  // The engine asks about each download once its answer has come.
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/auto") >= begun + 3; }, kPageLoadMs, 20));
  WaitPumping(500);
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(dialogs.saveQuestions.empty());
  view->show();
  EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == refused; }, kPageLoadMs, 20)) << Status();
  EXPECT_TRUE(dialogs.saveQuestions.empty());
  EXPECT_EQ(Entries(saves.path()), std::vector<std::string>{});
}

// A page that sends its own form (method, to action) a moment after it
// loaded.
std::string SendingItsForm(const char* method, const char* action) {
  return std::string("<html><body><form id='form' method='") + method + "' action='" + action +
         "'><input name='item' value='sword'></form><script>setTimeout(function () {"
         " document.getElementById('form').submit(); }, 300);</script></body></html>";
}

// A page's own download of a form it sent: the data it sent went with the
// request, and the engine names a download only by its address. Sent with
// POST (also to an address with a "#", or on to another address that its
// server passes it to whole, 307), the line says that it cannot be taken
// again and offers only 关闭, which ends it and fetches nothing; the
// server is not asked again. Sent with GET (the data in the address), or
// passed on by its server as a plain GET (303), 下载 saves what the page
// was answered, also where the page posted something else to that address
// meanwhile (a beacon), which brought no download.
TEST_F(BrowserSaveTest, ARefusedFormIsTakenOnlyAsItWasSent) {
  // The server answers a POST with what it was sent, and anything else
  // with another file under the same name.
  const auto answer = [](const FakeHttpServer::Request& request) {
    return Attachment("form.bin", request.method == "POST" ? "posted " + request.body : "fetched " + request.path);
  };
  http.SetHandler("/form", answer);
  http.SetHandler("/form?item=sword", answer);
  http.SetResponse("/passes", {307, "", {"Location: /form"}});
  http.SetResponse("/sends-on", {303, "", {"Location: /form?item=sword"}});
  http.SetResponse("/post", 200, SendingItsForm("post", "/form"));
  http.SetResponse("/post-passed", 200, SendingItsForm("post", "/passes"));
  http.SetResponse("/get", 200, SendingItsForm("get", "/form"));
  http.SetResponse("/post-sent-on", 200, SendingItsForm("post", "/sends-on"));
  http.SetResponse("/post-to-a-place", 200, SendingItsForm("post", "/form#top"));
  // Its file comes late: the beacon goes out first.
  http.SetHandler("/beaconed", [](const FakeHttpServer::Request& request) {
    if (request.method == "POST") return FakeHttpServer::Response{204, "", {}};
    return Delayed(Attachment("form.bin", "fetched " + request.path), 4000);
  });
  http.SetResponse("/get-and-beacon", 200,
                   "<html><body><script>setTimeout(function () { location.href = '/beaconed';"
                   " setTimeout(function () { navigator.sendBeacon('/beaconed', 'item=sword'); }, 200); }, 300);"
                   "</script></body></html>");
  const std::string cannot = "已阻止网页自行开始的下载：form.bin（含网页提交的数据，无法重新下载）";
  const std::string can = "已阻止网页自行开始的下载：form.bin";
  const struct Case {
    const char* what;
    const char* page;
    std::string line;
    const char* saved;  // what 下载 saves; none: the line has no 下载
  } cases[] = {
      {"a form sent with POST", "/post", cannot, nullptr},
      {"a form sent with POST, passed on whole", "/post-passed", cannot, nullptr},
      {"a form sent with GET", "/get", can, "fetched /form?item=sword"},
      {"a form sent with POST, sent on as a GET", "/post-sent-on", can, "fetched /form?item=sword"},
      {"a form sent with POST to a place in the page it answers", "/post-to-a-place", cannot, nullptr},
      {"a GET, and a beacon posted to its address meanwhile", "/get-and-beacon", can, "fetched /beaconed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(*view, http.url(c.page)));
    // Beside the line of the last case's save, once the status bar has laid
    // it out.
    ASSERT_TRUE(WaitPumpingUntil(
        [&] {
          const std::vector<SeenRefusalLine> seen = SeenRefusalLines(window);
          return seen.size() == 1 && seen[0].whole == c.line && seen[0].inPlace;
        },
        kPageLoadMs, 20))
        << Status();
    const std::vector<SeenRefusalLine> seen = SeenRefusalLines(window);
    ASSERT_EQ(seen.size(), 1u);
    const std::size_t requests = http.requests().size();
    const std::size_t asked = dialogs.saveQuestions.size();
    dialogs.savePaths = {Target("form.bin")};
    if (c.saved) {
      ASSERT_NE(seen[0].takeButton, nullptr);
      EXPECT_EQ(seen[0].take, "下载");
      ClickOn(seen[0].takeButton);
      // The line of the last case's save stands until this one's begins.
      EXPECT_TRUE(WaitPumpingUntil(
          [&] {
            return dialogs.saveQuestions.size() > asked && ReadFile(Target("form.bin")) == c.saved &&
                   Status() == "已保存：" + Target("form.bin");
          },
          kPageLoadMs, 20))
          << Status();
      EXPECT_TRUE(SeenRefusalLines(window).empty());
      EXPECT_EQ(ReadFile(Target("form.bin")), c.saved);
      EXPECT_EQ(dialogs.saveQuestions.size(), asked + 1);
      QFile::remove(QString::fromStdString(Target("form.bin")));
      continue;
    }
    EXPECT_EQ(seen[0].takeButton, nullptr);
    ClickOn(seen[0].closeButton);
    EXPECT_TRUE(WaitPumpingUntil([&] { return SeenRefusalLines(window).empty(); }, kPageLoadMs, 20)) << Status();
    WaitPumping(300);
    EXPECT_EQ(http.requests().size(), requests);
    EXPECT_EQ(dialogs.saveQuestions.size(), asked);
    EXPECT_EQ(Entries(saves.path()), std::vector<std::string>{});
  }
}

// The player's own download is asked about however long its server takes
// and whatever they do meanwhile (work in another window, a key, a click on
// the page), also while the page starts downloads of its own: a typed
// address, a link they click, a link whose server sends them on elsewhere.
TEST_F(BrowserSaveTest, ThePlayersOwnDownloadIsAskedAboutHoweverLongItsServerTakes) {
  FakeHttpServer::Response slow = Attachment("slow.exe", "slow bytes");
  slow.delayMs = 900;
  http.SetResponse("/slow", slow);
  http.SetResponse("/redirect", {302, "", {"Location: /slow"}});
  http.SetResponse("/links", 200, kLinksPage);
  http.SetResponse("/auto", Attachment("auto.bin", "auto bytes"));
  OtherWindow other;
  const struct Case {
    const char* what;
    std::function<bool()> start;
  } cases[] = {
      {"a typed address",
       [&] {
         PlayerOpens("/slow");
         return true;
       }},
      {"a link", [&] { return Load(*view, http.url("/links")) && ClickLink(*view, kFileLink); }},
      {"a link clicked at once",
       [&] {
         if (!Load(*view, http.url("/links"))) return false;
         // A page that has only just loaded may let a click pass on a busy
         // machine: the player clicks again.
         const int before = http.RequestCount("/slow");
         const QDeadlineTimer clicking(kPageLoadMs);
         do {
           ClickLinkAtOnce(*view, kFileLink);
         } while (!WaitPumpingUntil([&] { return http.RequestCount("/slow") > before; }, 3000, 10) &&
                  !clicking.hasExpired());
         return true;
       }},
      {"a link sent on", [&] { return Load(*view, http.url("/links")) && ClickLink(*view, kPageLink); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = Target("slow.exe");
    dialogs.savePaths = {target};
    const std::size_t asked = dialogs.saveQuestions.size();
    const int served = http.RequestCount("/slow");
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/slow") > served; }, kPageLoadMs, 10));
    // While the server thinks.
    ClickOn(other.centralWidget());
    PressKey(view, Qt::Key_Down);
    ClickOn(view);
    // The file is in place a moment before the engine reports the end.
    EXPECT_TRUE(WaitPumpingUntil(
        [&] { return dialogs.saveQuestions.size() > asked && Status().find("已保存：") != std::string::npos; },
        kPageLoadMs, 20))
        << Status();
    EXPECT_EQ(ReadFile(target), "slow bytes");
    EXPECT_EQ(dialogs.saveQuestions.size(), asked + 1);
    EXPECT_NE(Status().find("已保存：" + target), std::string::npos) << Status();
    QFile::remove(QString::fromStdString(target));
  }
}

// The end of every download the player saved is heard (the program writes
// it to the main window's log), also while its window is hidden; on the
// line, a page's own download dropped later leaves those ends in place.
TEST_F(BrowserSaveTest, EveryEndThePlayerAskedForIsHeardAndStaysOnTheLine) {
  std::vector<std::string> heard;
  SetDownloadEndHook([&](const QString& line) { heard.push_back(line.toStdString()); });
  FakeHttpServer::Response slow = Attachment("slow.exe", "slow bytes");
  slow.delayMs = 300;
  http.SetResponse("/slow", slow);
  http.SetResponse("/looping", 200, kLoopingPage);
  http.SetResponse("/auto", Attachment("auto.bin", "auto bytes"));
  dialogs.savePaths = {Target("slow.exe"), Target("missing/client.exe")};
  PlayerOpens("/slow");
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/slow") == 1; }, kPageLoadMs, 10));
  window.hide();  // as a login hides it
  ASSERT_TRUE(WaitPumpingUntil([&] { return heard.size() == 1; }, kPageLoadMs, 20));
  window.show();
  PlayerOpens("/client");
  ASSERT_TRUE(WaitPumpingUntil([&] { return heard.size() == 2; }, kPageLoadMs, 20));
  EXPECT_EQ(heard, (std::vector<std::string>{"已保存：" + Target("slow.exe"), "下载失败：client.exe"}));

  ASSERT_TRUE(Load(*view, http.url("/looping")));
  ASSERT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/auto") == 6; }, kPageLoadMs, 20));
  // The engine asks about each download once its answer has come.
  EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == "下载失败：client.exe；已阻止网页自行开始的下载：auto.bin"; },
                               kPageLoadMs, 20))
      << Status();
  EXPECT_EQ(heard.size(), 2u);
  SetDownloadEndHook(nullptr);
}

// A running download ends on the player's 取消, or once it has received
// nothing for a minute (on the fake clock), and leaves no file of its own
// behind; the player's file under its unfinished name stays (the engine
// writes beside it under a numbered name). Its end is heard.
TEST_F(BrowserSaveTest, ARunningDownloadEndsOnCancelOrWhenItStalls) {
  const int savedSecondMs = CurrentTiming().secondMs;
  CurrentTiming().secondMs = 20;
  std::vector<std::string> heard;
  SetDownloadEndHook([&](const QString& line) { heard.push_back(line.toStdString()); });
  FakeHttpServer::Response held = Attachment("held.bin", std::string(100, 'h'));
  held.holdAfterBytes = 10;
  http.SetResponse("/held", held);
  const struct Case {
    const char* what;
    std::function<void()> end;
  } cases[] = {
      {"the player's 取消",
       [&] { ClickOn(window.statusBar()->findChild<QToolButton*>(QStringLiteral("CancelDownload"))); }},
      {"a minute without a byte",
       [&] {
         // The fake clock goes on from now; the waits on it use real time.
         const int64_t now = CurrentClock().MonotonicMs();
         FakeClock clock;
         clock.monotonicMs = now;
         clock.Advance(CurrentTiming().downloadStallMs - 1000);
         QTest::qWait(200);
         EXPECT_EQ(Status(), "正在下载：held.bin（10%）");
         clock.Advance(1000);
         EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == "下载失败：held.bin"; }, kPageLoadMs));
       }},
  };
  const std::vector<std::string> players{"held.bin.download"};
  WriteFile(Target("held.bin.download"), "the player's");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heard.clear();
    dialogs.savePaths = {Target("held.bin")};
    PlayerOpens("/held");
    ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "正在下载：held.bin（10%）"; }, kPageLoadMs, 20)) << Status();
    c.end();
    EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == "下载失败：held.bin"; }, kPageLoadMs, 20)) << Status();
    EXPECT_TRUE(WaitPumpingUntil([&] { return Entries(saves.path()) == players; }, kPageLoadMs, 20));
    EXPECT_EQ(ReadFile(Target("held.bin.download")), "the player's");
    EXPECT_EQ(heard, std::vector<std::string>{"下载失败：held.bin"});
    EXPECT_EQ(window.statusBar()->findChild<QToolButton*>(QStringLiteral("CancelDownload")), nullptr);
  }
  EXPECT_EQ(dialogs.keptFolders, std::vector<std::string>{});
  SetDownloadEndHook(nullptr);
  CurrentTiming().secondMs = savedSecondMs;
}

// A download that receives while a box of the page stands up for longer
// than the stall's minute goes on: the engine reports nothing while the box
// runs inside its call, but the download's file on the disk grows (under a
// numbered name beside the player's own file of its unfinished name). Its
// line catches up once the box has gone, and it completes.
TEST_F(BrowserSaveTest, ADownloadReceivingUnderAPagesBoxGoesOn) {
  const int savedSecondMs = CurrentTiming().secondMs;
  CurrentTiming().secondMs = 20;
  DripServer drip("drip.bin", 100 * 1024, 10 * 1024);
  WriteFile(Target("drip.bin.download"), "the player's");
  const QString unfinished = QString::fromStdString(Target("drip.bin (1).download"));
  dialogs.savePaths = {Target("drip.bin")};
  PlayerPressesReturn();
  view->Navigate(drip.url());
  ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "正在下载：drip.bin（10%）"; }, kPageLoadMs, 20)) << Status();
  // The fake clock goes on from now; the waits on it use real time.
  const int64_t now = CurrentClock().MonotonicMs();
  FakeClock clock;
  clock.monotonicMs = now;
  ScriptedBoxes boxes;
  const PageBoxesInstalled installed(boxes);
  std::string underTheBox;
  bool grew = true;
  boxes.answer = [&](const PageBox&) {
    // Seventy seconds, each ten with a few more bytes on the disk, and a
    // look of the stall watch at them.
    for (int step = 0; step < 7 && grew; ++step) {
      drip.Send(10 * 1024);
      grew = QTest::qWaitFor([&] { return QFileInfo(unfinished).size() == drip.sent(); }, kPageLoadMs);
      QTest::qWait(5 * CurrentTiming().secondMs);
      clock.Advance(10'000);
    }
    QTest::qWait(5 * CurrentTiming().secondMs);
    underTheBox = Status();
    return PageBoxAnswer{true, {}, false};
  };
  view->page()->runJavaScript(QStringLiteral("alert('a box'); 'answered';"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !underTheBox.empty(); }, 4 * kPageLoadMs));
  EXPECT_TRUE(grew);
  EXPECT_EQ(underTheBox.find("下载失败"), std::string::npos) << underTheBox;
  EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == "正在下载：drip.bin（80%）"; }, kPageLoadMs)) << Status();
  drip.Send(drip.size());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == "已保存：" + Target("drip.bin"); }, kPageLoadMs)) << Status();
  EXPECT_EQ(ReadFile(Target("drip.bin")).size(), 100u * 1024);
  EXPECT_EQ(ReadFile(Target("drip.bin.download")), "the player's");
  CurrentTiming().secondMs = savedSecondMs;
}

// A failed download removes what it made, known by identity, and nothing
// else: a file the player agreed to replace stays, and so does a file of
// theirs under its unfinished name (the engine writes beside it under a
// numbered one) or a file that another program put under its name
// meanwhile, also in a folder the player reached through a link. The
// dialog's folder is remembered only once a file has been saved there. The
// connection drops for good partway (the engine keeps its unfinished file
// then, at least from a server that can resume it), or the player cancels;
// the engine makes a folder removed meanwhile again, also to move a whole
// file into it.
TEST_F(BrowserSaveTest, AFailedDownloadLeavesNothingItMade) {
  const std::string folder = Target("sub");
  const std::string target = folder + "/held.bin";
  const std::string unfinished = target + ".download";
  const auto removeFolder = [&] { ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively()); };
  // The engine gives its file the unfinished name a moment after the first
  // bytes.
  const auto move = [](const std::string& from, const std::string& to) {
    ASSERT_TRUE(WaitPumpingUntil([&] { return FileExists(from); }, kPageLoadMs, 10));
    ASSERT_TRUE(QFile::rename(QString::fromStdString(from), QString::fromStdString(to)));
  };
  const auto nothing = [] {};
  // The engine writes beside the player's file of its unfinished name; the
  // stall watch looks at the download's files (each tick) before the end.
  const int savedSecondMs = CurrentTiming().secondMs;
  CurrentTiming().secondMs = 20;
  const auto numbered = [&] {
    ASSERT_TRUE(WaitPumpingUntil([&] { return FileExists(folder + "/held.bin (1).download"); }, kPageLoadMs, 10));
    WaitPumping(10 * CurrentTiming().secondMs);
  };
  QTemporaryDir elsewhere;
  const std::string linked = elsewhere.filePath(QStringLiteral("linked")).toStdString();
  ASSERT_TRUE(QFile::link(QString::fromStdString(folder), QString::fromStdString(linked)));
  std::unique_ptr<DripServer> server;
  const auto dropsForGood = [&] { server.reset(); };
  const auto cancel = [&] { ClickOn(window.statusBar()->findChild<QToolButton*>(QStringLiteral("CancelDownload"))); };
  const auto completes = [&] { server->Send(server->size()); };
  const struct Case {
    const char* what;
    std::function<void()> before;
    std::function<void()> meanwhile;
    std::function<void()> end;
    std::vector<std::string> left;
    std::string keptFile;  // what stays, with its bytes
    std::string keptBytes;
    bool throughALink = false;  // the player chose the folder through a link to it
    // The server names the file as one that can be resumed: the engine
    // keeps its unfinished file when the connection drops for good.
    bool resumable = false;
  } cases[] = {
      {"a file the player agreed to replace",
       [&] { WriteFile(target, "kept"); },
       nothing,
       dropsForGood,
       {"sub", "sub/held.bin"},
       target,
       "kept"},
      {"a file of the player's under its unfinished name",
       [&] { WriteFile(unfinished, "the player's"); },
       numbered,
       dropsForGood,
       {"sub", "sub/held.bin.download"},
       unfinished,
       "the player's",
       false,
       true},
      {"a file the player agreed to replace, through a link",
       [&] { WriteFile(target, "kept"); },
       nothing,
       dropsForGood,
       {"sub", "sub/held.bin"},
       target,
       "kept",
       true},
      {"a file of the player's under its unfinished name, through a link",
       [&] { WriteFile(unfinished, "the player's"); },
       numbered,
       dropsForGood,
       {"sub", "sub/held.bin.download"},
       unfinished,
       "the player's",
       true,
       true},
      {"its folder removed meanwhile", nothing, removeFolder, dropsForGood, {}},
      {"its folder removed meanwhile, then 取消", nothing, removeFolder, cancel, {}},
      {"its folder removed before its file is whole", nothing, removeFolder, completes, {}},
      // What the engine may leave when it cannot go on: the file it wrote,
      // under the chosen name, in the folder chosen or in one made again.
      {"its own file under its name", nothing, [&] { move(unfinished, target); }, cancel, {"sub"}},
      {"its folder made again with its own file",
       nothing,
       [&] {
         move(unfinished, Target("moved"));
         removeFolder();
         ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
         move(Target("moved"), target);
       },
       cancel,
       {}},
      {"a file put under its name meanwhile",
       nothing,
       [&] { WriteFile(target, "another program's"); },
       cancel,
       {"sub", "sub/held.bin"},
       target,
       "another program's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    c.before();
    server = std::make_unique<DripServer>("held.bin", 100, 10, c.resumable);
    dialogs.savePaths = {c.throughALink ? linked + "/held.bin" : target};
    PlayerPressesReturn();
    view->Navigate(server->url());
    ASSERT_TRUE(WaitPumpingUntil([&] { return Status().starts_with("正在下载：held.bin（"); }, kPageLoadMs, 20))
        << Status();
    c.meanwhile();
    c.end();
    EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == "下载失败：held.bin"; }, 4 * kPageLoadMs, 20)) << Status();
    EXPECT_TRUE(WaitPumpingUntil([&] { return Entries(saves.path()) == c.left; }, kPageLoadMs, 20));
    EXPECT_EQ(Entries(saves.path()), c.left);
    if (!c.keptFile.empty()) {
      EXPECT_EQ(ReadFile(c.keptFile), c.keptBytes);
    }
    QDir(QString::fromStdString(folder)).removeRecursively();
    server.reset();
  }
  EXPECT_EQ(dialogs.keptFolders, std::vector<std::string>{});
  CurrentTiming().secondMs = savedSecondMs;
}

// Two downloads of ours whose engine's names are alike: "held.bin (1)"
// writes "held.bin (1).download", which is also the engine's first numbered
// name for "held.bin" beside the player's "held.bin.download". The end of
// "held.bin" (the player's 取消) leaves the other one's file alone: it
// completes whole, and the player's file stays.
TEST_F(BrowserSaveTest, AFailedDownloadLeavesAnotherOnesFileWithALikeName) {
  http.SetResponse("/held", HeldFile("held.bin"));
  WriteFile(Target("held.bin.download"), "the player's");
  DripServer other("held.bin (1)", 100, 10);
  dialogs.savePaths = {Target("held.bin (1)"), Target("held.bin")};
  PlayerPressesReturn();
  view->Navigate(other.url());
  ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "正在下载：held.bin (1)（10%）"; }, kPageLoadMs, 20))
      << Status();
  PlayerOpens("/held");
  ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "正在下载：held.bin (1)（10%）；正在下载：held.bin（10%）"; },
                               kPageLoadMs, 20))
      << Status();
  const QList<QToolButton*> cancels = window.statusBar()->findChildren<QToolButton*>(QStringLiteral("CancelDownload"));
  ASSERT_EQ(cancels.size(), 2);
  ClickOn(cancels.back());
  ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "正在下载：held.bin (1)（10%）；下载失败：held.bin"; },
                               kPageLoadMs, 20))
      << Status();
  other.Send(other.size());
  EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == "已保存：" + Target("held.bin (1)") + "；下载失败：held.bin"; },
                               kPageLoadMs, 20))
      << Status();
  EXPECT_EQ(ReadFile(Target("held.bin (1)")).size(), 100u);
  EXPECT_EQ(ReadFile(Target("held.bin.download")), "the player's");
}

// A second download of the file a running download is saving: the file is
// not there yet, so the dialog would not ask to replace it. It is taken,
// also when the player reaches it through a linked folder: the question
// offers a free name, and a player who picks the running one's file anyway
// is told and asked again. The first one's end (the player's 取消) leaves
// the second one's file whole.
TEST_F(BrowserSaveTest, TheFileOfARunningDownloadIsTakenAndStaysWholeWhenItEnds) {
  FakeHttpServer::Response held = Attachment("held.bin", std::string(100, 'h'));
  held.holdAfterBytes = 10;
  http.SetResponse("/held", held);
  http.SetResponse("/again", Attachment("held.bin", "the whole file"));
  QTemporaryDir elsewhere;
  const QString linked = elsewhere.filePath(QStringLiteral("linked"));
  ASSERT_TRUE(QFile::link(saves.path(), linked));
  const struct Case {
    const char* what;
    std::string picked;  // the second time, at first
  } cases[] = {
      {"the same path", Target("held.bin")},
      {"through a linked folder", QDir(linked).filePath(QStringLiteral("held.bin")).toStdString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.savePaths = {Target("held.bin")};
    dialogs.shown.clear();
    PlayerOpens("/held");
    ASSERT_TRUE(WaitPumpingUntil([&] { return Status().starts_with("正在下载：held.bin（10%）"); }, kPageLoadMs, 20))
        << Status();

    const std::string second = Target("held (1).bin");
    dialogs.savePaths = {c.picked, second};
    const std::size_t asked = dialogs.saveQuestions.size();
    PlayerOpens("/again");
    ASSERT_TRUE(
        WaitPumpingUntil([&] { return Status() == "正在下载：held.bin（10%）；已保存：" + second; }, kPageLoadMs, 20))
        << Status();
    ASSERT_EQ(dialogs.saveQuestions.size(), asked + 2);
    EXPECT_EQ(QFileInfo(QString::fromStdString(dialogs.saveQuestions[asked])).fileName(),
              QStringLiteral("held (1).bin"));
    // Asked again in the folder picked.
    EXPECT_EQ(dialogs.saveQuestions[asked + 1],
              QFileInfo(QString::fromStdString(c.picked)).dir().filePath(QStringLiteral("held (1).bin")).toStdString());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "另一个下载正在保存到“" + c.picked + "”，请另选一个文件名。");

    ClickOn(window.statusBar()->findChild<QToolButton*>(QStringLiteral("CancelDownload")));
    ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "下载失败：held.bin；已保存：" + second; }, kPageLoadMs, 20))
        << Status();
    // The engine removes the first one's unfinished file in the background.
    EXPECT_TRUE(WaitPumpingUntil([&] { return Entries(saves.path()).size() == 1; }, kPageLoadMs, 20));
    EXPECT_EQ(Entries(saves.path()), std::vector<std::string>{"held (1).bin"});
    EXPECT_EQ(ReadFile(second), "the whole file");
    QFile::remove(QString::fromStdString(second));
  }
}

// The line says what is known, as each report of the bytes or of the size
// comes: the share once a length is known, else the bytes, in the dialog's
// unit. The engine may report the bytes before the size; of a body with no
// length it gives the size as unknown (−1, or 0, whichever report comes
// first) until all has come.
TEST_F(BrowserSaveTest, TheLineShowsWhatIsKnown) {
  struct Report {
    qint64 total;
    qint64 received;
    std::string line;
  };
  std::vector<Report> shown;
  const auto record = [&](QWebEngineDownloadRequest* download) {
    return [&, download] { shown.push_back({download->totalBytes(), download->receivedBytes(), Status()}); };
  };
  QObject::connect(
      view->page()->profile(), &QWebEngineProfile::downloadRequested, &window,
      [&](QWebEngineDownloadRequest* download) {
        QObject::connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, &window, record(download));
        QObject::connect(download, &QWebEngineDownloadRequest::totalBytesChanged, &window, record(download));
      });
  FakeHttpServer::Response open = Attachment("open.bin", std::string(5000, 'u'));
  open.withoutLength = true;
  const struct Case {
    const char* path;
    FakeHttpServer::Response response;
    const char* name;
    bool sized;
  } cases[] = {
      {"/sized", Attachment("sized.bin", std::string(5000, 's')), "sized.bin", true},
      {"/open", open, "open.bin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    shown.clear();
    http.SetResponse(c.path, c.response);
    dialogs.savePaths = {Target(c.name)};
    PlayerOpens(c.path);
    ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "已保存：" + Target(c.name); }, kPageLoadMs, 20)) << Status();
    // The saved line is longer than the running one was: the status bar
    // gives it the room, which the window has, and it shows whole.
    const auto* line = window.statusBar()->findChild<QLabel*>(QStringLiteral("DownloadLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(WaitPumpingUntil(
        [&] { return line->text().toStdString() == "已保存：" + Target(c.name) && line->toolTip().isEmpty(); }, 2000,
        20))
        << line->text().toStdString();
    EXPECT_EQ(ReadFile(Target(c.name)).size(), 5000u);
    ASSERT_FALSE(shown.empty());
    if (!c.sized) {
      EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Report& report) { return report.total <= 0; }));
    }
    EXPECT_GT(shown.back().total, 0);  // the engine knows the size once all has come
    for (const Report& report : shown) {
      SCOPED_TRACE(report.total);
      const QString known = report.total > 0 ? QStringLiteral("%1%").arg(report.received * 100 / report.total)
                                             : QStringLiteral("已收到 ") + DataSizeText(report.received);
      EXPECT_EQ(report.line, "正在下载：" + std::string(c.name) + "（" + known.toStdString() + "）");
    }
  }
}

// A long path is cut in the middle on the line, and shows whole on hover.
TEST_F(BrowserSaveTest, ALongSavedPathIsCutInTheMiddle) {
  const std::string folder = Target(std::string(120, 'f').c_str());
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  const std::string target = folder + "/client.exe";
  dialogs.savePaths = {target};
  PlayerOpens("/client");
  ASSERT_TRUE(WaitPumpingUntil([&] { return ReadFile(target) == "client bytes"; }, kPageLoadMs, 20));
  const auto* line = window.statusBar()->findChild<QLabel*>(QStringLiteral("DownloadLine"));
  ASSERT_TRUE(line);
  ASSERT_TRUE(WaitPumpingUntil([&] { return line->toolTip().toStdString() == "已保存：" + target; }, kPageLoadMs, 20));
  // As the window shows it: once the status bar has laid out the line's
  // new words.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_TRUE(line->text().startsWith(QStringLiteral("已保存：")));
  EXPECT_TRUE(line->text().endsWith(QStringLiteral("client.exe")));
  EXPECT_TRUE(line->text().contains(QChar(0x2026)));
  EXPECT_LT(line->fontMetrics().horizontalAdvance(line->text()), window.width());
}

// A menu for each right click goes once it has closed.
TEST_F(BrowserSaveTest, AClosedPageMenuIsDeleted) {
  QPointer<QMenu> menu;
  for (int click = 0; click < 3 && !menu; ++click) menu = RightClick(*view, kPlainPage);
  ASSERT_TRUE(menu);
  PressKey(menu, Qt::Key_Escape);
  EXPECT_TRUE(WaitPumpingUntil([&] { return menu.isNull(); }, kPageLoadMs, 20));
}

// A download whose answer comes after the user moved to another window
// tells nothing there: only a window with a browser has our line.
TEST_F(BrowserSaveTest, ADownloadTellsOnlyABrowsersWindow) {
  FakeHttpServer::Response slow = Attachment("slow.exe", "slow bytes");
  slow.delayMs = 500;
  http.SetResponse("/slow", slow);
  QMainWindow other;
  other.show();
  dialogs.savePaths = {Target("slow.exe")};
  PlayerOpens("/slow");
  other.activateWindow();
  ASSERT_TRUE(WaitPumpingUntil([&] { return QApplication::activeWindow() == &other; }, kPageLoadMs, 20));
  ASSERT_TRUE(WaitPumpingUntil([&] { return ReadFile(Target("slow.exe")) == "slow bytes"; }, kPageLoadMs, 20));
  EXPECT_EQ(other.statusBar()->findChild<QLabel*>(QStringLiteral("DownloadStatus")), nullptr);
}

// The link menu's new-tab and new-window entries open in the browser that
// takes a page's new windows: the one that asked keeps its page and the
// other loads the address.
TEST_F(BrowserSaveTest, TheMenusNewWindowsGoWhereAPagesNewWindowGoes) {
  const struct Case {
    QWebEnginePage::WebAction entry;
    QPoint at;
    std::string opens;
  } cases[] = {
      {QWebEnginePage::OpenLinkInNewTab, kPageLink, http.url("/next")},
      {QWebEnginePage::OpenLinkInNewWindow, kPageLink, http.url("/next")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opens);
    auto* other = new BrowserControl(&window);
    int handed = 0;
    view->SetNewWindowTarget([&] {
      ++handed;
      return other;
    });
    ASSERT_TRUE(PickFromMenu(*view, c.at, c.entry));
    EXPECT_TRUE(WaitPumpingUntil([&] { return other->CurrentUrl() == c.opens; }, kPageLoadMs, 20))
        << other->CurrentUrl();
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(view->CurrentUrl(), http.url("/"));
    view->SetNewWindowTarget(nullptr);
    delete other;
  }
}

// The page menu's source view shows in the same browser, in the page's
// place: 后退, from the toolbar or from the page menu, leads back to the
// page, and the page's new-window browser is left alone.
TEST_F(BrowserSaveTest, BackFromTheSourceViewLeadsToThePage) {
  auto* other = new BrowserControl(&window);
  int handed = 0;
  view->SetNewWindowTarget([&] {
    ++handed;
    return other;
  });
  const struct Case {
    const char* what;
    std::function<bool()> back;
  } cases[] = {
      {"the toolbar's 后退",
       [&] {
         view->Back();
         return true;
       }},
      {"the page menu's 后退", [&] { return PickFromMenu(*view, kPlainPage, QWebEnginePage::Back); }},
  };
  const std::string source = "view-source:" + http.url("/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int loads = 0;
    const QMetaObject::Connection watch =
        QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) { loads += ok ? 1 : 0; });
    // A page that has only just loaded may let its first right clicks pass.
    bool shown = false;
    for (int click = 0; click < 5 && !shown; ++click)
      shown = PickFromMenu(*view, kPlainPage, QWebEnginePage::ViewSource);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(WaitPumpingUntil([&] { return loads > 0 && view->CurrentUrl() == source; }, kPageLoadMs, 20))
        << view->CurrentUrl();
    QObject::disconnect(watch);
    bool back = false;
    for (int click = 0; click < 5 && !back; ++click) back = c.back();
    ASSERT_TRUE(back);
    EXPECT_TRUE(WaitPumpingUntil([&] { return view->CurrentUrl() == http.url("/"); }, kPageLoadMs, 20))
        << view->CurrentUrl();
    EXPECT_TRUE(WaitPumpingUntil([&] { return view->title() == QStringLiteral("portal"); }, kPageLoadMs, 20));
  }
  EXPECT_EQ(handed, 0);
  EXPECT_EQ(other->CurrentUrl(), "");
  view->SetNewWindowTarget(nullptr);
}

}  // namespace
}  // namespace yz::test
