// Saving from the real browser control, offscreen, from pages served on
// 127.0.0.1: each save of the page menu and each file a server sends asks
// where, writes there and nowhere else, and writes nothing when the question
// is cancelled; the menu's new-window entries go where a page's new window
// goes. Right clicks are real mouse presses on the page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <functional>
#include <string>
#include <vector>

#include "platform/browser_view.h"
#include "platform/files.h"
#include "platform/message_dialog.h"
#include "platform/pump.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 8000;

// Places on the served page: a link to a file, a link to a page, an image,
// and plain page below them.
const QPoint kFileLink(50, 25);
const QPoint kPageLink(50, 75);
const QPoint kImage(325, 25);
const QPoint kPlainPage(400, 300);

const char kPage[] =
    "<html><head><title>portal</title></head><body style='margin:0'>"
    "<a href='/file.bin' style='position:absolute;left:0;top:0;width:200px;height:50px'>file</a>"
    "<a href='/next' style='position:absolute;left:0;top:50px;width:200px;height:50px'>next</a>"
    "<img src='/i.png' style='position:absolute;left:300px;top:0;width:50px;height:50px'>"
    "<p style='position:absolute;top:200px'>portal text</p></body></html>";

const char kUntitledPage[] = "<html><body>no title</body></html>";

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

// A user's right click on the page, then the menu that it brought up.
QMenu* RightClick(QWebEngineView& view, QPoint at) {
  QWidget* target = view.focusProxy();
  const QPointF local(at);
  const QPointF global(target->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
  QMenu* menu = nullptr;
  WaitPumpingUntil(
      [&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
      },
      3000, 20);
  return menu;
}

// Right-clicks and picks the entry, when the menu offers it.
bool PickFromMenu(QWebEngineView& view, QPoint at, QWebEnginePage::WebAction entry) {
  QMenu* menu = RightClick(view, at);
  if (!menu) return false;
  // The entry as the user reads it: the menu may hold an action of its own
  // under the engine's caption.
  const QString caption = view.pageAction(entry)->text();
  QAction* offered = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == caption && action->isEnabled()) offered = action;
  }
  menu->close();
  if (offered) offered->trigger();
  return offered != nullptr;
}

bool Load(BrowserControl& view, const std::string& url) {
  bool loaded = false;
  const QMetaObject::Connection watch =
      QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
  view.Navigate(url);
  const bool done = WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 20);
  QObject::disconnect(watch);
  return done;
}

class BrowserSaveTest : public ::testing::Test {
 protected:
  // The home folder is a fresh one for the whole run, set before the
  // engine's first profile reads it.
  static void SetUpTestSuite() {
    home_ = new QTemporaryDir();
    savedHome_ = qgetenv("HOME");
    qputenv("HOME", home_->path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
  }
  static void TearDownTestSuite() {
    qputenv("HOME", savedHome_);
    delete home_;
    home_ = nullptr;
  }

  void SetUp() override {
    http.SetResponse("/", 200, kPage);
    http.SetResponse("/next", 200, "<html><body>next</body></html>");
    http.SetResponse("/untitled.html", 200, kUntitledPage);
    http.SetResponse("/file.bin", {200, "file bytes", {"Content-Type: application/octet-stream"}});
    http.SetResponse("/i.png", {200, "image bytes", {"Content-Type: image/png"}});
    http.SetResponse("/client", {200,
                                 "client bytes",
                                 {"Content-Type: application/octet-stream",
                                  "Content-Disposition: attachment; filename=\"client.exe\""}});
    http.SetResponse("/colon", {200,
                                "colon bytes",
                                {"Content-Type: application/octet-stream",
                                 "Content-Disposition: attachment; filename=\"pre:release.exe\""}});
    window.resize(600, 400);
    window.setCentralWidget(view);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(Load(*view, http.url("/")));
  }

  std::string Target(const char* name) const { return saves.filePath(QString::fromUtf8(name)).toStdString(); }
  std::string Status() const {
    const auto* label = window.statusBar()->findChild<QLabel*>(QStringLiteral("DownloadStatus"));
    return label ? label->text().toStdString() : "";
  }
  std::vector<std::string> Home() const { return Entries(home_->path()); }

  static QTemporaryDir* home_;
  static QByteArray savedHome_;
  ScriptedDialogs dialogs;
  FakeHttpServer http;
  QTemporaryDir saves;
  QMainWindow window;
  BrowserControl* view = new BrowserControl(&window);
};

QTemporaryDir* BrowserSaveTest::home_ = nullptr;
QByteArray BrowserSaveTest::savedHome_;

// How each way to save starts: an entry of the page menu at a place on the
// page, or an address that the server sends as a file.
struct SaveCase {
  const char* what;
  std::function<bool(BrowserControl&)> start;
  const char* suggested;  // the file name the question suggests
  const char* bytes;      // what the saved file holds
};

std::vector<SaveCase> SaveCases(FakeHttpServer& http) {
  const auto entry = [](QPoint at, QWebEnginePage::WebAction action) {
    return [at, action](BrowserControl& view) { return PickFromMenu(view, at, action); };
  };
  return {
      {"the page", entry(kPlainPage, QWebEnginePage::SavePage), "portal.html", kPage},
      {"a link", entry(kFileLink, QWebEnginePage::DownloadLinkToDisk), "file.bin", "file bytes"},
      {"an image", entry(kImage, QWebEnginePage::DownloadImageToDisk), "i.png", "image bytes"},
      {"a typed address sent as a file",
       [&http](BrowserControl& view) {
         view.Navigate(http.url("/client"));
         return true;
       },
       "client.exe", "client bytes"},
      // A name from the server becomes a plain file name in the folder.
      {"an address sent as a file under a name with a colon",
       [&http](BrowserControl& view) {
         view.Navigate(http.url("/colon"));
         return true;
       },
       "pre_release.exe", "colon bytes"},
      // Last, as it leaves the served page. Its address stands for the
      // title it lacks, and already names HTML.
      {"a page without a title",
       [&http](BrowserControl& view) {
         if (!Load(view, http.url("/untitled.html"))) return false;
         // A page that has only just loaded may let its first right click
         // pass, on a busy machine: the user clicks again.
         for (int click = 0; click < 3; ++click) {
           if (PickFromMenu(view, kPlainPage, QWebEnginePage::SavePage)) return true;
         }
         return false;
       },
       "untitled.html", kUntitledPage},
  };
}

TEST_F(BrowserSaveTest, EverySaveAsksWhereAndWritesThereAlone) {
  for (const SaveCase& c : SaveCases(http)) {
    SCOPED_TRACE(c.what);
    const std::string target = Target(c.suggested);
    dialogs.savePaths = {target};
    const std::size_t asked = dialogs.saveQuestions.size();
    ASSERT_TRUE(c.start(*view));
    ASSERT_TRUE(WaitPumpingUntil([&] { return dialogs.saveQuestions.size() > asked; }, kPageLoadMs, 20));
    ASSERT_TRUE(WaitPumpingUntil([&] { return Status() == "已保存：" + target; }, kPageLoadMs, 20)) << Status();
    ASSERT_EQ(dialogs.saveQuestions.size(), asked + 1);
    EXPECT_EQ(QFileInfo(QString::fromStdString(dialogs.saveQuestions.back())).fileName().toStdString(), c.suggested);
    EXPECT_EQ(ReadFile(target), c.bytes);
    EXPECT_EQ(Entries(saves.path()), std::vector<std::string>{c.suggested});
    EXPECT_EQ(Home(), std::vector<std::string>{});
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

// A place that cannot take the file (here, a folder where a file stands).
TEST_F(BrowserSaveTest, TheWindowSaysWhenADownloadFails) {
  WriteFile(Target("taken"), "a file");
  dialogs.savePaths = {Target("taken/client.exe")};
  view->Navigate(http.url("/client"));
  EXPECT_TRUE(WaitPumpingUntil([&] { return Status() == "下载失败：client.exe"; }, kPageLoadMs, 20)) << Status();
  EXPECT_EQ(Entries(saves.path()), std::vector<std::string>{"taken"});
  EXPECT_EQ(ReadFile(Target("taken")), "a file");
}

// A download whose answer comes after the user moved to another window
// tells nothing there: only a window with a browser has our line.
TEST_F(BrowserSaveTest, ADownloadTellsOnlyABrowsersWindow) {
  http.SetResponse(
      "/slow", {200,
                "slow bytes",
                {"Content-Type: application/octet-stream", "Content-Disposition: attachment; filename=\"slow.exe\""},
                500});
  QMainWindow other;
  other.show();
  dialogs.savePaths = {Target("slow.exe")};
  view->Navigate(http.url("/slow"));
  other.activateWindow();
  ASSERT_TRUE(WaitPumpingUntil([&] { return QApplication::activeWindow() == &other; }, kPageLoadMs, 20));
  ASSERT_TRUE(WaitPumpingUntil([&] { return ReadFile(Target("slow.exe")) == "slow bytes"; }, kPageLoadMs, 20));
  EXPECT_EQ(other.statusBar()->findChild<QLabel*>(QStringLiteral("DownloadStatus")), nullptr);
}

// The link menu's new-tab and new-window entries, and the page menu's
// source view, open in the browser that takes a page's new windows: the
// one that asked keeps its page and the other loads the address.
TEST_F(BrowserSaveTest, TheMenusNewWindowsGoWhereAPagesNewWindowGoes) {
  const struct Case {
    QWebEnginePage::WebAction entry;
    QPoint at;
    std::string opens;
  } cases[] = {
      {QWebEnginePage::OpenLinkInNewTab, kPageLink, http.url("/next")},
      {QWebEnginePage::OpenLinkInNewWindow, kPageLink, http.url("/next")},
      {QWebEnginePage::ViewSource, kPlainPage, "view-source:" + http.url("/")},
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

// The program's own save question: the dialog opens at the suggested file
// and gives the path chosen, or nothing when cancelled.
TEST(SaveQuestion, TheRealDialogGivesThePathChosenOrNothing) {
  TempRunDir run;
  // The dialog's own settings go with the program's, not into the home.
  QTemporaryDir home;
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", home.path().toUtf8());
  qunsetenv("XDG_CONFIG_HOME");
  QTemporaryDir dir;
  const std::string suggested = dir.filePath(QStringLiteral("client.exe")).toStdString();
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    QString title;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      title = dialog->windowTitle();
      if (accept) {
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's 保存 button does
      } else {
        dialog->reject();
      }
    });
    answer.start(20);
    const std::optional<std::string> chosen = MessageBoxDialogs().AskSavePath(nullptr, "另存为", suggested);
    EXPECT_EQ(title, QStringLiteral("另存为"));
    EXPECT_EQ(chosen, accept ? std::optional<std::string>(suggested) : std::nullopt);
  }
  qputenv("HOME", savedHome);
  EXPECT_EQ(Entries(home.path()), std::vector<std::string>{});
  EXPECT_TRUE(FileExists(run.File("Setting/QtProject.conf")));
}

}  // namespace
}  // namespace yz::test
