// The update window from the check to the hand-over, against a fake update
// server whose files download for real on the transfer thread.

#include "shell/updater_window.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/pump.h"
#include "session/gamedb/game_database.h"
#include "session/log.h"
#include "session/main_surface.h"
#include "shell/disclaimer_window.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/updater/download_loop.h"
#include "shell/updater/update_check.h"
#include "support/fake_desktop.h"
#include "support/fake_update_server.h"
#include "support/log_lines.h"
#include "support/watch.h"

namespace yz {
namespace {

using test::LogLineTexts;

class UpdaterWindowTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    server_.Configure();
    G().appInfo.title = "砚舟浏览器-731K";
    G().downloadTask.SetRetryDelayCap(5);
    // A window that never closes would hang the test: close it after a while,
    // and let the expectations fail.
    QTimer::singleShot(30000, &guard_, [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<UpdaterWindow*>(widget)) window->OnUpdaterCancelButtonClicked();
      }
    });
  }
  std::string List(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
  std::string Line(const std::string& name, const std::string& version, std::size_t size, const std::string& path,
                   const char* must = "0") const {
    return name + "$" + version + "$" + std::to_string(size) + "$" + server_.http().url(path) + "$" + must;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& shown : dialogs_.shown) texts.push_back(shown.text);
    return texts;
  }
  std::string Saved(const std::string& name) const { return test::ReadFile(dir_.File(name)); }
  const test::Ed25519Signer& signer() const { return server_.signer(); }
  // What RunUpdaterWindow does, keeping the window to look at afterwards.
  static void RunUntilClosed(UpdaterWindow& window) {
    window.OnUpdaterWindowCreated();
    QElapsedTimer waited;
    waited.start();
    while (window.IsOpen() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  test::FakeUpdateServer server_;
  test::RecordingUrlOpener opener_;
  test::RecordingLauncher launcher_;
  QObject guard_;
};

TEST_F(UpdaterWindowTest, CompulsoryUpdateSkipsTheQuestionAndDownloads) {
  server_.reply.mustUpdate = "1";
  server_.ServeFile("/new.dat", "hello");
  server_.reply.updateinfo = List({Line("new.dat", "1", 5, "/new.dat")});
  RunUpdaterWindow(nullptr);
  EXPECT_EQ(Texts(), std::vector<std::string>{"下载完毕!"});
  EXPECT_EQ(Saved("new.dat"), "hello");
  EXPECT_TRUE(launcher_.calls.empty());
  EXPECT_TRUE(exitCodes().empty());
}

TEST_F(UpdaterWindowTest, CancelAtTheQuestionDownloadsNothing) {
  server_.ServeFile("/new.dat", "hello");
  server_.reply.updateinfo = List({Line("new.dat", "1", 5, "/new.dat"), "UpdateInfo:修复UpdateInfo_End"});
  dialogs_.answers = {false};
  RunUpdaterWindow(nullptr);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "发现新版本，是否要更新？\r\n\r\n修复");
  EXPECT_TRUE(dialogs_.shown[0].confirm);
  EXPECT_EQ(server_.http().RequestCount("/new.dat"), 0);
  EXPECT_EQ(Saved("new.dat"), "<missing>");
}

TEST_F(UpdaterWindowTest, CancelMidDownloadStopsTheTransferAndForbidsTheHandOver) {
  server_.reply.mustUpdate = "1";
  const std::string program = "new program";
  server_.ServeFile("/yz.exe", program);
  server_.FileResponse("/yz.exe").stall = true;
  server_.reply.updateinfo = List({Line("yz.exe", "1.0.5", program.size(), "/yz.exe")});
  {
    UpdaterWindow window(nullptr);
    window.OnUpdaterWindowCreated();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("[砚舟浏览器-731K]正在升级"));
    EXPECT_EQ(window.button()->text(), QStringLiteral("取消"));
    ASSERT_TRUE(server_.http().WaitForRequests(2, 10000));
    window.button()->click();
    EXPECT_FALSE(window.IsOpen());
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(launcher_.calls.empty());
  EXPECT_TRUE(exitCodes().empty());
  EXPECT_EQ(Saved("yz_1.0.5.exe"), "<missing>");
  EXPECT_EQ(Saved("yz_1.0.5.exe.part"), "<missing>");
  EXPECT_EQ(G().downloadTask.GetDoneLength(), 0);
}

// Boxes that act while they are open: the first box whose text starts with
// `text` runs `during` before it is answered as the boxes it stands in front
// of answer it.
class ActingDialogs final : public Dialogs {
 public:
  ActingDialogs(std::string text, std::function<void()> during)
      : previous_(&CurrentDialogs()), text_(std::move(text)), during_(std::move(during)) {
    SetDialogs(this);
  }
  ~ActingDialogs() override { SetDialogs(previous_); }
  ActingDialogs(const ActingDialogs&) = delete;
  ActingDialogs& operator=(const ActingDialogs&) = delete;

  void Message(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    previous_->Message(parent, caption, text, icon);
    Act(text);
  }
  bool Confirm(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    const bool answer = previous_->Confirm(parent, caption, text, icon);
    Act(text);
    return answer;
  }
  bool Ask(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    const bool answer = previous_->Ask(parent, caption, text, icon);
    Act(text);
    return answer;
  }

 private:
  void Act(const std::string& shown) {
    if (during_ && shown.rfind(text_, 0) == 0) std::exchange(during_, nullptr)();
  }

  Dialogs* previous_;
  std::string text_;
  std::function<void()> during_;
};

// The user may quit while the check waits for the update server: the check
// then shows no box and writes no line, and the window never shows.
TEST_F(UpdaterWindowTest, QuittingWhileTheCheckWaitsEndsItWithoutABox) {
  server_.SetMode(0, test::FakeUpdateServer::Mode::Silent);
  test::Watch quit([&] { return server_.http().RequestCount("/s1/login/") > 0; }, [] { BeginQuit(); });
  UpdaterWindow window(nullptr);
  window.OnUpdaterWindowCreated();
  EXPECT_EQ(server_.http().RequestCount("/s1/login/"), 1);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(LogLineTexts().empty());
  EXPECT_TRUE(exitCodes().empty());
}

// Closing the window or quitting the program at any wait of an update
// forbids the hand-over: nothing more is shown, logged or started, the
// program file that came stays where it is, and the window goes at once.
// The done box comes once the new program has started: closing the window
// there still ends this one.
TEST_F(UpdaterWindowTest, ClosingOrQuittingAtAnyWaitForbidsTheHandOver) {
  const std::string program = "#!/bin/sh\necho new\n";
  const std::string saved = dir_.File("yz_1.0.5.exe");
  const std::string question = "发现新版本，是否要更新？\r\n\r\n";
  enum class When { Question, Download, DoneBox, SignatureFetch };
  struct Case {
    const char* name;
    When when;
    bool quit;  // else the window is closed
    bool stalledSignature;
    bool downloaded;  // the program file came
    std::vector<std::string> boxes;
  } cases[] = {
      {"quit at the question", When::Question, true, false, false, {question}},
      {"quit during the download", When::Download, true, false, true, {question}},
      {"closed at the done box", When::DoneBox, false, false, true, {question, "下载完毕!"}},
      {"closed during the signature's fetch", When::SignatureFetch, false, false, true, {question}},
      {"closed while the signature never comes", When::SignatureFetch, false, true, true, {question}},
      {"quit during the signature's fetch", When::SignatureFetch, true, false, true, {question}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetQuitting();
    dialogs_.shown.clear();
    launcher_.calls.clear();
    exitCodes().clear();
    ClearLog();
    server_.http().ClearRequests();
    std::remove(saved.c_str());
    server_.ServeFile("/yz.exe", program);
    server_.reply.updateinfo = List({Line("yz.exe", "1.0.5", program.size(), "/yz.exe")});
    UpdaterWindow window(nullptr);
    bool struck = false;
    const auto strike = [&] {
      if (std::exchange(struck, true)) return;
      if (c.quit) {
        BeginQuit();
      } else {
        window.close();
      }
    };
    std::optional<ActingDialogs> acting;
    if (c.when == When::Question) acting.emplace(question, strike);
    if (c.when == When::DoneBox) acting.emplace("下载完毕!", strike);
    if (c.when == When::Download) {
      server_.http().SetHandler("/yz.exe", [&](const test::FakeHttpServer::Request&) {
        strike();
        return server_.FileResponse("/yz.exe");
      });
    }
    int fetches = 0;  // the download's own, then the hand-over's
    std::string statusAtTheFetch;
    server_.http().SetHandler("/yz.exe.sig", [&](const test::FakeHttpServer::Request&) {
      test::FakeHttpServer::Response response;
      response.body = signer().Sign(program);
      if (++fetches == 2) statusAtTheFetch = window.statusLabel()->text().toStdString();
      if (fetches == 2 && c.when == When::SignatureFetch) {
        strike();
        response.stall = c.stalledSignature;
      }
      return response;
    });

    QElapsedTimer took;
    took.start();
    RunUntilClosed(window);
    EXPECT_LT(took.elapsed(), 15000);  // the signature's own deadline is 30 s
    EXPECT_TRUE(struck);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(Texts(), c.boxes);
    // The window does not call the update done before it is.
    EXPECT_NE(window.statusLabel()->text(), QStringLiteral("更新完毕"));
    if (fetches == 2) {
      EXPECT_EQ(statusAtTheFetch, "正在校验新程序文件");
    }
    const bool handedOver = c.when == When::DoneBox;
    EXPECT_EQ(launcher_.calls.size(), handedOver ? 1u : 0u);
    EXPECT_EQ(exitCodes(), handedOver ? std::vector<int>{0} : std::vector<int>{});
    EXPECT_EQ(FileExists(saved), c.downloaded);
    EXPECT_EQ(LogText().find("[更新]"), std::string::npos) << LogText();
    // What went out before the quit reaches the server once events run again.
    ResetQuitting();
    server_.http().WaitForRequests(server_.http().requests().size() + 1, 200);
    EXPECT_EQ(fetches, c.when == When::Download ? 1 : (c.downloaded ? 2 : 0));
  }
  // The handler holds the loop's locals.
  server_.http().SetHandler("/yz.exe.sig",
                            [](const test::FakeHttpServer::Request&) { return test::FakeHttpServer::Response{}; });
}

TEST_F(UpdaterWindowTest, ChangeLogButtonGrowsAndShrinksTheWindow) {
  UpdaterWindow window(nullptr);
  EXPECT_FALSE(window.changeLogButton()->isEnabled());
  EXPECT_TRUE(window.changeLogBox()->isHidden());
  EXPECT_EQ(window.height(), UpdaterWindow::kHeight);
  window.OnChangeLogButtonClicked();
  EXPECT_EQ(window.height(), UpdaterWindow::kHeight + 210);
  EXPECT_EQ(window.changeLogButton()->text(), QStringLiteral("隐藏内容"));
  EXPECT_FALSE(window.changeLogBox()->isHidden());
  window.OnChangeLogButtonClicked();
  EXPECT_EQ(window.height(), UpdaterWindow::kHeight);
  EXPECT_EQ(window.changeLogButton()->text(), QStringLiteral("更新内容"));
  EXPECT_TRUE(window.changeLogBox()->isHidden());
}

TEST_F(UpdaterWindowTest, NothingNewClosesTheWindowUnseen) {
  server_.reply.updateinfo = "-";
  UpdaterWindow window(nullptr);
  window.OnUpdaterWindowCreated();
  EXPECT_FALSE(window.IsOpen());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("当前为最新文件，无需更新!"));
  EXPECT_EQ(window.button()->text(), QStringLiteral("确定"));
}

TEST(UpdaterProgressTest, PositionScalesInSixtyFourBitsAndStaysInRange) {
  const struct {
    int64_t done;
    int32_t maximum, total, position;
  } cases[] = {
      {0, 100, 100, 0},
      {50, 100, 100, 50},
      {70000, 100000, 100000, 70000},  // past 64 KiB: the product needs 64 bits
      {2000000000, 2000000000, 2000000000, 2000000000},
      {50, 100, 200, 25},    // the reported total changes only the scale
      {300, 100, 200, 100},  // more than the total stays at the maximum
      {50, 100, 0, 0},       // no total yet
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdaterProgressPosition(c.done, c.maximum, c.total), c.position) << c.done << "/" << c.total;
  }
  EXPECT_EQ(UpdaterSpeedText(0), "0kb/s");
  EXPECT_EQ(UpdaterSpeedText(1536), "1.5kb/s");
  EXPECT_EQ(UpdaterSpeedText(123456), "120.56kb/s");
}

TEST_F(UpdaterWindowTest, TimerTickShowsProgressAndSpeedOfTheSharedTask) {
  UpdaterWindow window(nullptr);
  window.progressBar()->setMaximum(1000);
  G().update.transfer->currentFileByteTotal = 1000;
  window.OnUpdaterTimerTick();
  EXPECT_EQ(window.progressBar()->value(), 0);
  EXPECT_EQ(window.speedLabel()->text(), QStringLiteral("0kb/s"));
  // No byte yet and no transfer started: the file is not given up.
  EXPECT_FALSE(G().update.transfer->downloadFinished);
  G().update.transfer->transferStarted = true;
  window.OnUpdaterTimerTick();
  EXPECT_TRUE(G().update.transfer->downloadFinished);
}

// When the last file is in place the bar stays full and the speed keeps
// the file's last reading, also when a tick comes after the task's counts
// fell back to 0.
TEST_F(UpdaterWindowTest, TheBarEndsFullWhenTheLastFileIsComplete) {
  server_.reply.mustUpdate = "1";
  const std::string body(3000, 'x');
  server_.ServeFile("/a.dat", "first");
  server_.ServeFile("/b.dat", body);
  server_.reply.updateinfo = List({Line("a.dat", "1", 5, "/a.dat"), Line("b.dat", "1", body.size(), "/b.dat")});
  UpdaterWindow window(nullptr);
  RunUntilClosed(window);
  ASSERT_EQ(Texts(), std::vector<std::string>{"下载完毕!"});
  EXPECT_EQ(Saved("b.dat"), body);
  EXPECT_EQ(window.progressBar()->maximum(), 3000);
  EXPECT_EQ(window.progressBar()->value(), 3000);

  window.speedLabel()->setText(QStringLiteral("12.5kb/s"));
  window.OnUpdaterTimerTick();
  EXPECT_EQ(window.progressBar()->value(), 3000);
  EXPECT_EQ(window.speedLabel()->text(), QStringLiteral("12.5kb/s"));
}

// A file that could not be fetched does not show as complete.
TEST_F(UpdaterWindowTest, AFailedLastFileLeavesTheBarWhereItWas) {
  server_.reply.mustUpdate = "1";
  server_.ServeFile("/a.dat", "first");
  server_.FileResponse("/a.dat").status = 404;
  server_.reply.updateinfo = List({Line("a.dat", "1", 5, "/a.dat")});
  UpdaterWindow window(nullptr);
  RunUntilClosed(window);
  ASSERT_EQ(Texts(), std::vector<std::string>{"更新失败：1 个文件下载失败，未安装。"});
  EXPECT_EQ(Saved("a.dat"), "<missing>");
  EXPECT_EQ(window.progressBar()->value(), 0);
}

TEST_F(UpdaterWindowTest, UnsafeNamesAreSkippedWhileTheRestDownload) {
  server_.reply.mustUpdate = "1";
  server_.ServeFile("/good.dat", "good");
  server_.ServeFile("/bad", "bad");
  server_.reply.updateinfo = List({
      Line("../x", "1", 3, "/bad"),
      Line("a\\b", "1", 3, "/bad"),
      Line("..", "1", 3, "/bad"),
      Line(".", "1", 3, "/bad"),
      Line("yz.exe", "1/2", 3, "/bad"),
      Line(OwnProgramName(), "1", 3, "/bad"),
      Line("good.dat", "1", 4, "/good.dat"),
  });
  RunUpdaterWindow(nullptr);
  EXPECT_EQ(server_.http().RequestCount("/bad"), 0);
  EXPECT_EQ(Saved("good.dat"), "good");
  EXPECT_EQ(Saved("a\\b"), "<missing>");
  EXPECT_TRUE(launcher_.calls.empty());
}

// The public key of the neutral point: with it, a "signature" made without
// any private key (R the neutral point, S = 0) verifies for every file.
const char* const kNeutralPointKey = "AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
std::string ForgedSignature() {
  std::string signature(64, '\0');
  signature[0] = 1;
  return signature;
}

TEST_F(UpdaterWindowTest, NewProgramRunsOnlyWhenItsSizeAndSignatureHold) {
  const std::string program = "#!/bin/sh\necho new\n";
  const struct {
    const char* name;
    std::size_t listedSize;
    std::string signature;
    std::string publicKey;
    bool requested;
    bool launched;
    bool kept;
    bool exits;
    const char* logged;
  } cases[] = {
      {"good", program.size(), signer().Sign(program), signer().PublicKeyBase64(), true, true, true, true, ""},
      {"wrong size", program.size() + 1, signer().Sign(program), signer().PublicKeyBase64(), true, false, false, false,
       "[更新]升级文件yz.exe的大小与列出的不符，已删除"},
      {"bad signature", program.size(), signer().Sign("other"), signer().PublicKeyBase64(), true, false, false, false,
       "[更新]升级文件yz.exe签名校验失败，已删除"},
      // Executable by then: it does not stay.
      {"failed start", program.size(), signer().Sign(program), signer().PublicKeyBase64(), true, true, false, false,
       "[更新]无法启动新程序 yz_1.0.5.exe，已删除"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exitCodes().clear();
    launcher_.calls.clear();
    launcher_.answer = std::string(c.name) != "failed start";
    server_.http().ClearRequests();
    ClearLog();
    std::remove(dir_.File("yz_1.0.5.exe").c_str());
    WriteIniString(RunPath(kWebSetFile), "Update", "PublicKey", c.publicKey);
    server_.reply.mustUpdate = "1";
    server_.ServeFile("/yz.exe", program, c.signature);
    server_.reply.updateinfo = List({Line("yz.exe", "1.0.5", c.listedSize, "/yz.exe")});
    RunUpdaterWindow(nullptr);
    const std::string saved = dir_.File("yz_1.0.5.exe");
    EXPECT_EQ(server_.http().RequestCount("/yz.exe") > 0, c.requested);
    EXPECT_EQ(FileExists(saved), c.kept);
    EXPECT_FALSE(FileExists(saved + ".part"));
    EXPECT_EQ(exitCodes(), c.exits ? std::vector<int>{0} : std::vector<int>{});
    EXPECT_EQ(G().update.newExecutableName, c.launched ? "yz_1.0.5.exe" : "");
    EXPECT_NE(LogText().find(c.logged), std::string::npos) << LogText();
    if (c.launched) {
      ASSERT_EQ(launcher_.calls.size(), 1u);
      EXPECT_EQ(launcher_.calls[0].program, saved);
      EXPECT_EQ(launcher_.calls[0].arguments,
                (std::vector<std::string>{"copy", QCoreApplication::applicationFilePath().toStdString()}));
      EXPECT_EQ(launcher_.calls[0].bytes, program);
      EXPECT_EQ(launcher_.calls[0].mode, 0755u);
    } else {
      EXPECT_TRUE(launcher_.calls.empty());
    }
  }
}

const char* const kNoKeyLine = "未配置程序签名公钥：Setting/WebSet.ini [Update] PublicKey，无法更新!";
const char* const kRefusedKeyLine = "程序签名公钥无效：Setting/WebSet.ini [Update] PublicKey，无法更新!";

// Without a usable key nothing that came could be put in place: instead of
// the question the window shows why, naming the key, and so does the log;
// nothing is fetched, and closing the window lets start-up go on.
TEST_F(UpdaterWindowTest, WithoutAUsableKeyTheWindowSaysSoInsteadOfAsking) {
  const std::string program = "#!/bin/sh\necho new\n";
  const struct {
    const char* name;
    std::string publicKey;
    const char* must;
    const char* line;
  } cases[] = {
      {"no key", "", "0", kNoKeyLine},
      {"no key, compulsory", "", "1", kNoKeyLine},
      {"malformed key", "not base64!", "0", kRefusedKeyLine},
      {"key of 31 bytes", std::string(QByteArray(31, 'k').toBase64().constData()), "0", kRefusedKeyLine},
      {"neutral point as key", kNeutralPointKey, "1", kRefusedKeyLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.shown.clear();
    server_.http().ClearRequests();
    ClearLog();
    WriteIniString(RunPath(kWebSetFile), "Update", "PublicKey", c.publicKey);
    server_.reply.mustUpdate = c.must;
    server_.ServeFile("/yz.exe", program, ForgedSignature());
    server_.ServeFile("/new.dat", "hello");
    server_.reply.updateinfo =
        List({Line("yz.exe", "1.0.5", program.size(), "/yz.exe"), Line("new.dat", "1", 5, "/new.dat")});
    UpdaterWindow window(nullptr);
    window.OnUpdaterWindowCreated();
    EXPECT_TRUE(window.IsOpen());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("[砚舟浏览器-731K]在线升级"));
    EXPECT_EQ(window.statusLabel()->text().toStdString(), c.line);
    EXPECT_EQ(window.button()->text(), QStringLiteral("确定"));
    EXPECT_TRUE(dialogs_.shown.empty());  // neither the question nor "下载完毕!"
    // The server's message, empty here, and the line.
    EXPECT_EQ(LogLineTexts(), (std::vector<std::string>{"", std::string("[更新]") + c.line}));
    window.button()->click();
    EXPECT_FALSE(window.IsOpen());
    QCoreApplication::processEvents();
    EXPECT_EQ(server_.http().RequestCount("/yz.exe"), 0);
    EXPECT_EQ(server_.http().RequestCount("/new.dat"), 0);
    EXPECT_EQ(Saved("new.dat"), "<missing>");
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_TRUE(launcher_.calls.empty());
    EXPECT_TRUE(exitCodes().empty());
  }
}

// The whole start: the update window shows the line, and once the user has
// read it and closed the window the disclaimer follows. The main window's
// version line names the program's own version from the start, and the
// newest once the check has read it.
TEST_F(UpdaterWindowTest, StartUpGoesOnPastAnUpdateWithoutAKey) {
  const std::string ini = RunPath(kWebSetFile);
  for (int i = 0; i < 4; ++i) {
    WriteIniString(ini, "Update", "Server" + std::to_string(i + 1), server_.endpoint(i));
  }
  WriteIniString(ini, "Update", "EnvelopeAlphabet", test::FakeUpdateServer::kAlphabet);
  WriteIniString(ini, "Update", "CipherKey", test::FakeUpdateServer::kKey);
  WriteIniString(ini, "Update", "PublicKey", "");
  server_.ServeFile("/yz.exe", "new program");
  server_.reply.updateinfo = List({Line("yz.exe", "1.0.5", 11, "/yz.exe")});
  std::string versionAtTheCheck;
  server_.http().SetHandler("/s1/login/", [&](const test::FakeHttpServer::Request&) {
    versionAtTheCheck = MainStatusPane(7);
    return test::FakeHttpServer::Response{};  // empty: the check asks the next server
  });
  std::string shown;
  std::string versionBesideTheWindow;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<UpdaterWindow*>(widget);
      if (!window || !window->isVisible()) continue;
      shown = window->statusLabel()->text().toStdString();
      versionBesideTheWindow = MainStatusPane(7);
      window->button()->click();
    }
  });
  poll.start(10);
  MainWindow main;
  OnMainWindowCreated(main);
  poll.stop();
  EXPECT_EQ(versionAtTheCheck, "当前:v1.0.4  数据:  最新:未知");
  EXPECT_EQ(versionBesideTheWindow, "当前:v1.0.4  数据:  最新:v1.0.5");
  EXPECT_EQ(shown, kNoKeyLine);
  EXPECT_NE(LogText().find(std::string("[更新]") + kNoKeyLine), std::string::npos) << LogText();
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(server_.http().RequestCount("/yz.exe"), 0);
  EXPECT_TRUE(exitCodes().empty());
  EXPECT_EQ(MainStatusPane(7), "当前:v1.0.4  数据:  最新:v1.0.5");
  EXPECT_NE(main.findChild<DisclaimerWindow*>(), nullptr);
}

// A file name that holds "<" stays on its own log line.
TEST_F(UpdaterWindowTest, AListedNameCannotWriteLinesOfItsOwn) {
  server_.reply.mustUpdate = "1";
  server_.ServeFile("/bad", "bad");
  server_.reply.updateinfo = List({"a<09:00:00->[系统]x.dat$1$-1$" + server_.http().url("/bad") + "$0"});
  RunUpdaterWindow(nullptr);
  EXPECT_EQ(LogLineTexts(),
            (std::vector<std::string>{"", "[更新]升级文件a＜09:00:00->[系统]x.dat列出的大小-1不可下载，已跳过"}));
}

TEST_F(UpdaterWindowTest, ProgramReplacedWhileItsSignatureIsFetchedRunsAsVerified) {
  const std::string program = "#!/bin/sh\necho signed\n";
  const std::string replacement = "#!/bin/sh\necho FORGED\n";
  ASSERT_EQ(program.size(), replacement.size());
  const std::string saved = dir_.File("yz_1.0.5.exe");
  server_.reply.mustUpdate = "1";
  server_.ServeFile("/yz.exe", program);
  server_.reply.updateinfo = List({Line("yz.exe", "1.0.5", program.size(), "/yz.exe")});
  // The download checks the signature first, the hand-over again: while the
  // hand-over waits for it, another file of the same size takes the
  // program's place.
  int fetches = 0;
  server_.http().SetHandler("/yz.exe.sig", [&](const test::FakeHttpServer::Request&) {
    if (++fetches == 2) {
      test::WriteFile(saved + ".swap", replacement);
      std::rename((saved + ".swap").c_str(), saved.c_str());
    }
    test::FakeHttpServer::Response response;
    response.body = signer().Sign(program);
    return response;
  });
  RunUpdaterWindow(nullptr);
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(Saved("yz_1.0.5.exe"), replacement);
  ASSERT_EQ(launcher_.calls.size(), 1u);
  EXPECT_EQ(launcher_.calls[0].bytes, program);
  EXPECT_EQ(exitCodes(), std::vector<int>{0});
}

TEST_F(UpdaterWindowTest, DataFilesLandOnlyWhenSigned) {
  server_.reply.mustUpdate = "1";
  // Beside the program, a qt.conf would be read by every later start.
  server_.ServeFile("/qt.conf", "[Paths]\nPrefix=/nowhere\n", std::nullopt);
  server_.ServeFile("/forged.dat", "forged", signer().Sign("other"));
  server_.ServeFile("/good.dat", "good");
  test::WriteFile(dir_.File("forged.dat"), "old");
  server_.reply.updateinfo = List({Line("qt.conf", "1", 24, "/qt.conf"), Line("forged.dat", "1", 6, "/forged.dat"),
                                   Line("good.dat", "1", 4, "/good.dat")});
  RunUpdaterWindow(nullptr);
  EXPECT_EQ(Saved("qt.conf"), "<missing>");
  EXPECT_EQ(Saved("qt.conf.part"), "<missing>");
  EXPECT_EQ(Saved("forged.dat"), "old");
  EXPECT_EQ(Saved("forged.dat.part"), "<missing>");
  EXPECT_EQ(Saved("good.dat"), "good");
  EXPECT_NE(LogText().find("[更新]升级文件qt.conf签名校验失败，已删除"), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("[更新]升级文件forged.dat签名校验失败，已删除"), std::string::npos);
  // Start-up goes on.
  EXPECT_EQ(Texts(), std::vector<std::string>{"更新失败：2 个文件未通过签名校验，未安装。其余 1 个文件已安装。"});
  EXPECT_TRUE(exitCodes().empty());
  EXPECT_TRUE(launcher_.calls.empty());
}

// An update is called done only when every listed file was put in place.
// Otherwise the box, with a warning, and the window say how many were not
// and why; the window then closes with 确定 and start-up goes on, with a
// new program file that came whole handed over as usual.
TEST_F(UpdaterWindowTest, AnUpdateIsDoneOnlyWhenEveryFileWasPutInPlace) {
  const std::string program = "#!/bin/sh\necho new\n";
  server_.reply.mustUpdate = "1";
  server_.ServeFile("/good.dat", "good");
  server_.ServeFile("/unsigned.dat", "unsigned", std::nullopt);
  server_.ServeFile("/forged.dat", "forged", signer().Sign("other"));
  server_.ServeFile("/long.dat", "longer than listed");
  server_.ServeFile("/gone.dat", "gone");
  server_.FileResponse("/gone.dat").status = 404;
  server_.ServeFile("/yz.exe", program);
  const std::string good = Line("good.dat", "1", 4, "/good.dat");
  const std::string programLine = Line("yz.exe", "1.0.5", program.size(), "/yz.exe");
  const struct {
    const char* name;
    std::vector<std::string> list;
    std::string word;  // in the box and the window
    bool warns;
    bool handsOver;
  } cases[] = {
      {"all good", {good, programLine}, "下载完毕!", false, true},
      {"every file unsigned",
       {Line("unsigned.dat", "1", 8, "/unsigned.dat"), Line("forged.dat", "1", 6, "/forged.dat")},
       "更新失败：2 个文件未通过签名校验，未安装。",
       true,
       false},
      {"one of each cause beside a good file and a good program",
       {Line("forged.dat", "1", 6, "/forged.dat"), Line("long.dat", "1", 6, "/long.dat"),
        Line("gone.dat", "1", 4, "/gone.dat"), Line("../x.dat", "1", 4, "/good.dat"), good, programLine},
       "更新失败：1 个文件未通过签名校验，1 个文件的大小与列出的不符，1 个文件下载失败，1 "
       "个文件的名称或大小不可下载，未安装。其余 2 个文件已安装。",
       true,
       true},
      {"a skipped listed size",
       {"huge.dat$1$10737418240$" + server_.http().url("/good.dat") + "$0"},
       "更新失败：1 个文件的名称或大小不可下载，未安装。",
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.shown.clear();
    launcher_.calls.clear();
    exitCodes().clear();
    server_.reply.updateinfo = List(c.list);
    UpdaterWindow window(nullptr);
    std::string statusAtTheBox;
    std::size_t startedAtTheBox = 0;
    const ActingDialogs acting(c.word, [&] {
      statusAtTheBox = window.statusLabel()->text().toStdString();
      startedAtTheBox = launcher_.calls.size();
    });
    RunUntilClosed(window);
    ASSERT_EQ(Texts(), std::vector<std::string>{c.word});
    EXPECT_EQ(dialogs_.shown[0].icon, c.warns ? DialogIcon::Warning : DialogIcon::Information);
    EXPECT_EQ(statusAtTheBox, c.word);
    // The word is said once the new program has started.
    EXPECT_EQ(startedAtTheBox, c.handsOver ? 1u : 0u);
    EXPECT_EQ(window.statusLabel()->text().toStdString(), c.warns ? c.word : "更新完毕");
    EXPECT_EQ(window.button()->text(), c.warns ? QStringLiteral("确定") : QStringLiteral("完成"));
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(launcher_.calls.size(), c.handsOver ? 1u : 0u);
    EXPECT_EQ(exitCodes(), c.handsOver ? std::vector<int>{0} : std::vector<int>{});
  }
}

// A program file that came whole but is refused or cannot be started at
// the hand-over is not called done either: the window and the one box say
// why and that the data file of the update was installed, the program file
// is gone, and start-up goes on with this program.
TEST_F(UpdaterWindowTest, AProgramThatIsNotHandedOverIsNotCalledDone) {
  const std::string program = "#!/bin/sh\necho new\n";
  const struct {
    const char* name;
    bool signedAtTheHandOver;
    bool starts;
    std::string word;
  } cases[] = {
      {"its signature fails at the hand-over", false, true,
       "更新失败：新程序文件未通过校验，未安装。其余 1 个文件已安装。"},
      {"it cannot be started", true, false, "更新失败：新程序无法启动，未安装。其余 1 个文件已安装。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.shown.clear();
    launcher_.calls.clear();
    launcher_.answer = c.starts;
    exitCodes().clear();
    std::remove(dir_.File("yz_1.0.5.exe").c_str());
    std::remove(dir_.File("new.dat").c_str());
    server_.reply.mustUpdate = "1";
    server_.ServeFile("/yz.exe", program);
    server_.ServeFile("/new.dat", "hello");
    int fetches = 0;  // the download's own, then the hand-over's
    server_.http().SetHandler("/yz.exe.sig", [&](const test::FakeHttpServer::Request&) {
      test::FakeHttpServer::Response response;
      response.body = signer().Sign(++fetches == 2 && !c.signedAtTheHandOver ? "other" : program);
      return response;
    });
    server_.reply.updateinfo =
        List({Line("new.dat", "1", 5, "/new.dat"), Line("yz.exe", "1.0.5", program.size(), "/yz.exe")});
    UpdaterWindow window(nullptr);
    RunUntilClosed(window);
    EXPECT_EQ(fetches, 2);
    ASSERT_EQ(Texts(), std::vector<std::string>{c.word});
    EXPECT_EQ(dialogs_.shown[0].icon, DialogIcon::Warning);
    EXPECT_EQ(Saved("new.dat"), "hello");
    EXPECT_FALSE(FileExists(dir_.File("yz_1.0.5.exe")));
    EXPECT_EQ(window.statusLabel()->text().toStdString(), c.word);
    EXPECT_EQ(window.button()->text(), QStringLiteral("确定"));
    EXPECT_FALSE(window.IsOpen());
    EXPECT_TRUE(exitCodes().empty());
  }
  // The handler holds the loop's locals.
  server_.http().SetHandler("/yz.exe.sig",
                            [](const test::FakeHttpServer::Request&) { return test::FakeHttpServer::Response{}; });
}

TEST_F(UpdaterWindowTest, ListedSizesOutOfRangeAreNeverAskedFor) {
  server_.reply.mustUpdate = "1";
  server_.ServeFile("/bad", "bad");
  server_.ServeFile("/good.dat", "good");
  const std::string bad = server_.http().url("/bad");
  server_.reply.updateinfo = List({
      "negative.dat$1$-1$" + bad + "$0",
      "empty.exe$1.0.5$0$" + bad + "$0",
      "large.dat$1$629145600$" + bad + "$0",   // 600 MiB
      "huge.dat$1$10737418240$" + bad + "$0",  // 10 GiB
      Line("good.dat", "1", 4, "/good.dat"),
  });
  RunUpdaterWindow(nullptr);
  EXPECT_EQ(server_.http().RequestCount("/bad"), 0);
  EXPECT_EQ(Saved("good.dat"), "good");
  for (const char* line :
       {"[更新]升级文件negative.dat列出的大小-1不可下载，已跳过", "[更新]升级文件empty.exe列出的大小0不可下载，已跳过",
        "[更新]升级文件large.dat列出的大小629145600不可下载，已跳过",
        "[更新]升级文件huge.dat列出的大小-2147483648不可下载，已跳过"}) {
    EXPECT_NE(LogText().find(line), std::string::npos) << line;
  }
  EXPECT_TRUE(launcher_.calls.empty());
}

}  // namespace
}  // namespace yz
