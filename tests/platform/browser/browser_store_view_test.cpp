// The browser's store in the run directory: cookies and local storage last
// from one start to the next, stay with their run directory, and a store
// that another program holds or that cannot be written leaves a working
// browser that keeps nothing, said in one line, and the store as it was.
// Each start is a browser made anew over the folder, as the program's next
// start makes it: the real web engine, offscreen, pages on 127.0.0.1.

#include "platform/browser/browser_store_view.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "support/browser_pages.h"
#include "support/fake_http_server.h"
#include "support/test_state.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;

// A platform's page that logs the player in for a day, and keeps a note in
// the page's local storage.
FakeHttpServer::Response LoginPage(const std::string& note) {
  return {200,
          "<html><body>in<script>localStorage.setItem('note', '" + note + "');</script></body></html>",
          {"Set-Cookie: player=" + note + "; Max-Age=86400; Path=/"}};
}
// A page that shows the note.
constexpr char kNotePage[] =
    "<html><body><script>document.body.textContent = 'note:' + localStorage.getItem('note');</script></body></html>";

// What a page of the platform got from the browser on one start.
struct Visit {
  bool loaded = false;
  std::string cookie;    // the Cookie header the server received
  std::string language;  // its Accept-Language
  std::string note;      // the body of the note page
};

// While it lives, this thread cannot write where the file modes forbid it,
// as a user's program cannot, also when the tests run as root.
class WithoutOverridingFileModes {
 public:
  WithoutOverridingFileModes() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutOverridingFileModes() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
  }
  WithoutOverridingFileModes(const WithoutOverridingFileModes&) = delete;
  WithoutOverridingFileModes& operator=(const WithoutOverridingFileModes&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

class BrowserStoreTest : public BrowserDownloadsSuite {
 protected:
  void SetUp() override {
    http.SetResponse("/notes", 200, kNotePage);
    // A page its server lets the browser keep for a day.
    http.SetResponse("/news", {200, "<html><body>news</body></html>", {"Cache-Control: max-age=86400"}});
  }
  static void SetUpTestSuite() {
    BrowserDownloadsSuite::SetUpTestSuite();
    runs_ = new QTemporaryDir();
  }
  static void TearDownTestSuite() {
    // The engine writes the last of a store it let go on threads of its
    // own: the folders go once it is done.
    WaitPumping(1000);
    delete runs_;
    runs_ = nullptr;
    BrowserDownloadsSuite::TearDownTestSuite();
  }
  void TearDown() override {
    KeepBrowserStoreIn({}, {});
    End();
  }
  // A folder of this test's own in the suite's.
  QString Folder(const QString& name) const {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return runs_->filePath(QString::fromLatin1(test->name()) + QLatin1Char('/') + name);
  }

  // The engine writes the last of a store that went, and lets its files go,
  // on threads of its own.
  static void LetGo(const QString& folder) {
    const QString inside = QDir(folder).canonicalPath() + QLatin1Char('/');
    EXPECT_TRUE(WaitPumpingUntil(
        [&inside] {
          const QDir fds(QStringLiteral("/proc/self/fd"));
          for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds.filePath(fd)).startsWith(inside)) return false;
          }
          return true;
        },
        kPageLoadMs, 20))
        << folder.toStdString();
  }
  // The program ends, and its store with it.
  void End() {
    CloseBrowserStore();
    if (!started_.isEmpty()) LetGo(started_);
    started_.clear();
  }
  // The program starts with its store in folder: the store opens with the
  // browser's first page.
  void Start(const QString& folder) {
    End();
    started_ = folder;
    KeepBrowserStoreIn(folder, [this](const QString& line) { lines.push_back(line.toStdString()); });
  }

  // The player logs into the platform as note, then looks at the notes
  // page, in a browser window of this start.
  Visit LogIn(const std::string& note) {
    Visit visit = Look();
    if (!visit.loaded) return visit;
    http.SetResponse("/login/" + note, LoginPage(note));
    Visit login = Open("/login/" + note);
    login.note = Open("/notes").note;
    return login;
  }
  // The player looks at the notes page.
  Visit Look() { return Open("/notes"); }

  Visit Open(const std::string& path) {
    Visit visit;
    QMainWindow window;
    auto* view = new BrowserControl(&window);
    window.setCentralWidget(view);
    window.resize(500, 300);
    window.show();
    const std::size_t before = http.requests().size();
    visit.loaded = Load(*view, http.url(path), kPageLoadMs);
    if (!visit.loaded) return visit;
    for (std::size_t i = before; i < http.requests().size(); ++i) {
      const FakeHttpServer::Request& request = http.requests()[i];
      if (request.path != path) continue;
      visit.cookie = request.Header("Cookie");
      visit.language = request.Header("Accept-Language");
    }
    if (path == "/notes") visit.note = view->ReadBodyHtml(kPageLoadMs, {}).value_or("<no answer>");
    return visit;
  }

  TestState state_;
  FakeHttpServer http;
  inline static QTemporaryDir* runs_ = nullptr;
  QString started_;                // the folder of the store the program started with
  std::vector<std::string> lines;  // the log's lines on the store
};

// A cookie set for a day and the page's local storage are there at the next
// start on the same run directory, and only there: a second run directory
// (a second account) has its own, and the first keeps its own meanwhile.
// The kept store asks for Chinese pages as the browser always did.
TEST_F(BrowserStoreTest, CookiesAndLocalStorageLastAcrossStartsInTheirOwnRunDirectory) {
  const QString first = Folder(QStringLiteral("first/Browser"));
  const QString second = Folder(QStringLiteral("second/Browser"));
  Start(first);
  const Visit loggedIn = LogIn("hero");
  ASSERT_TRUE(loggedIn.loaded);
  EXPECT_EQ(loggedIn.note, "<body>note:hero</body>");

  ASSERT_TRUE(Open("/news").loaded);

  Start(first);
  Visit again = Look();
  ASSERT_TRUE(again.loaded);
  // No page is served from an earlier start: the server is asked again.
  ASSERT_TRUE(Open("/news").loaded);
  EXPECT_EQ(http.RequestCount("/news"), 2);
  EXPECT_EQ(again.cookie, "player=hero");
  EXPECT_EQ(again.note, "<body>note:hero</body>");
  EXPECT_EQ(again.language.rfind("zh-CN", 0), 0u) << again.language;

  Start(second);
  const Visit elsewhere = Look();
  ASSERT_TRUE(elsewhere.loaded);
  EXPECT_EQ(elsewhere.cookie, "");
  EXPECT_EQ(elsewhere.note, "<body>note:null</body>");
  ASSERT_TRUE(LogIn("villain").loaded);

  Start(first);
  again = Look();
  EXPECT_EQ(again.cookie, "player=hero");
  EXPECT_EQ(again.note, "<body>note:hero</body>");
  EXPECT_TRUE(lines.empty()) << lines.front();
}

// A store the program cannot keep this time: the browser works all the same
// (the platform's login holds for this start), one line says why, and the
// store keeps what it held for the start after.
TEST_F(BrowserStoreTest, AStoreItCannotKeepGivesAWorkingBrowserOneLineAndStaysAsItWas) {
  const struct Case {
    const char* what;
    const char* says;
    // Takes the folder away from this start; gives back what holds it.
    std::function<std::shared_ptr<void>(const QString& folder)> takeAway;
  } cases[] = {
      {"held by a second program for an hour", "正由另一个程序使用",
       [](const QString& folder) {
         auto first = std::make_shared<BrowserStore>(folder);
         QFile lock(QDir(folder).filePath(QStringLiteral("yanzhou.lock")));
         lock.open(QIODevice::ReadWrite);
         lock.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
         return first;
       }},
      {"a folder that cannot be written", "无法写入",
       [](const QString& folder) {
         QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
         auto modes = std::make_shared<WithoutOverridingFileModes>();
         return std::shared_ptr<void>(modes.get(), [modes, folder](void*) {
           QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         });
       }},
      {"a file where the folder goes", "无法写入",
       [](const QString& folder) {
         const QString moved = folder + QStringLiteral(".moved");
         QDir().rename(folder, moved);
         QFile file(folder);
         file.open(QIODevice::WriteOnly);
         return std::shared_ptr<void>(nullptr, [folder, moved](void*) {
           QFile::remove(folder);
           QDir().rename(moved, folder);
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = Folder(QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-')));
    Start(folder);
    ASSERT_TRUE(LogIn("hero").loaded);
    End();
    lines.clear();
    {
      const std::shared_ptr<void> away = c.takeAway(folder);
      Start(folder);
      const Visit before = Look();
      ASSERT_TRUE(before.loaded);
      EXPECT_EQ(before.cookie, "");
      const Visit loggedIn = LogIn("stranger");
      ASSERT_TRUE(loggedIn.loaded);
      EXPECT_EQ(loggedIn.note, "<body>note:stranger</body>");
      EXPECT_EQ(Look().cookie, "player=stranger");
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(QDir::toNativeSeparators(folder).toStdString()), std::string::npos) << lines[0];
      End();
    }
    LetGo(folder);
    Start(folder);
    const Visit after = Look();
    EXPECT_EQ(after.cookie, "player=hero");
    EXPECT_EQ(after.note, "<body>note:hero</body>");
    EXPECT_EQ(lines.size(), 1u);
  }
}

}  // namespace
}  // namespace yz::test
