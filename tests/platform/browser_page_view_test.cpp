// A page's boxes, its question before it is left, a site's password and its
// permission requests, with the real web engine, offscreen. The boxes are
// answered by a scripted stand-in for the player, except where the program's
// own Chinese boxes are looked at.

#include "platform/browser_page_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/browser_view.h"
#include "platform/files.h"
#include "platform/message_dialog.h"
#include "platform/page_box_dialog.h"
#include "platform/pump.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/page_click.h"
#include "support/scripted_page_boxes.h"
#include "support/test_state.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 8000;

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

// The report of a new document cannot come from the page: a stopped page
// that writes it to the console in our script's name stays stopped.
TEST_F(BrowserPageTest, BrowserPageCannotForgeANewDocument) {
  Load("x");
  boxes.answer = [](const PageBox& box) { return PageBoxAnswer{true, {}, box.offerStop}; };
  ASSERT_TRUE(
      RunUntilTitle("alert(1); alert(2);"
                    "for (const what of ['', 'x', location.href])"
                    "  eval(\"console.log('\" + what + \"');//# sourceURL=userscript:yz-document-created\");"
                    "alert(3); document.title = 'done';",
                    "done"));
  EXPECT_EQ(boxes.asked.size(), 2u);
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
  http.SetHandler("/locked", [](const FakeHttpServer::Request& request) {
    FakeHttpServer::Response response;
    if (request.Header("Authorization").empty()) {
      response.status = 401;
      response.headers = {"WWW-Authenticate: Basic realm=\"vip\""};
      response.body = "<html><body>locked</body></html>";
    } else {
      response.body = "<html><body>open</body></html>";
    }
    return response;
  });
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

TEST_F(BrowserPageTest, BrowserPagePermissionRequestsAreRefused) {
  Load("x");
  EXPECT_TRUE(
      RunUntilTitle("navigator.geolocation.getCurrentPosition(() => { document.title = 'geo:given'; },"
                    " e => { document.title = 'geo:' + e.code; });",
                    "geo:1"));
  EXPECT_TRUE(
      RunUntilTitle("Notification.requestPermission().then(p => { document.title = 'note:' + p; });", "note:denied"));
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

// A page's file input over the whole page; the page's title lists the names
// of the files it was given.
std::string FileInputPage(const char* attributes) {
  return std::string("<input type='file' ") + attributes +
         " style='position:absolute;left:0;top:0;width:100%;height:100%'"
         " onchange=\"document.title = [...this.files].map(f => f.name).join(',')\">";
}

// Clicks the page's file input until its question is asked; false when it
// never is.
bool ClickUntilAsked(BrowserControl& control, const std::function<bool()>& asked) {
  for (int i = 0; i < 50; ++i) {
    ClickOn(control.focusProxy() ? control.focusProxy() : &control);
    if (WaitPumpingUntil(asked, 100, 10)) return true;
  }
  return false;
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
      {"", Dialogs::OpenKind::File, "打开", {}, "ready"},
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
