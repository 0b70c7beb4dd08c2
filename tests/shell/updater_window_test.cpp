// The update window from the check to the hand-over, against a fake update
// server whose files download for real on the transfer thread.

#include "shell/updater_window.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/files.h"
#include "platform/ini.h"
#include "session/gamedb/game_database.h"
#include "session/log.h"
#include "shell/shell_fixture.h"
#include "shell/updater/download_loop.h"
#include "shell/updater/update_check.h"
#include "support/fake_desktop.h"
#include "support/fake_update_server.h"

namespace yz {
namespace {

// An Ed25519 key pair of the test's own.
class Signer {
 public:
  Signer() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &key_);
    EVP_PKEY_CTX_free(ctx);
  }
  ~Signer() { EVP_PKEY_free(key_); }
  std::string PublicKeyBase64() const {
    unsigned char raw[32];
    size_t size = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_, raw, &size);
    return QByteArray(reinterpret_cast<const char*>(raw), static_cast<int>(size)).toBase64().toStdString();
  }
  std::string Sign(const std::string& data) const {
    unsigned char sig[64];
    size_t size = sizeof sig;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
    EVP_DigestSign(ctx, sig, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(ctx);
    return std::string(reinterpret_cast<const char*>(sig), size);
  }

 private:
  EVP_PKEY* key_ = nullptr;
};

class UpdaterWindowTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    server_.Configure();
    G().appInfo.title = "砚舟浏览器-731K";
    G().downloadTask.SetRetryDelayCap(5);
    WriteIniString(RunPath(kWebSetFile), "Update", "PublicKey", signer_.PublicKeyBase64());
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
  // What RunUpdaterWindow does, keeping the window to look at afterwards.
  static void RunUntilClosed(UpdaterWindow& window) {
    window.OnUpdaterWindowCreated();
    QElapsedTimer waited;
    waited.start();
    while (window.IsOpen() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  Signer signer_;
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
  server_.ServeFile("/yz.exe", program, signer_.Sign(program));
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
  EXPECT_EQ(G().downloadTask.GetDoneLength(), 0);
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
  ASSERT_EQ(Texts(), std::vector<std::string>{"下载完毕!"});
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

TEST_F(UpdaterWindowTest, NewProgramRunsOnlyWhenItsSizeAndSignatureHold) {
  const std::string program = "#!/bin/sh\necho new\n";
  const struct {
    const char* name;
    std::size_t listedSize;
    std::string signature;
    std::string publicKey;
    bool starts;
    bool kept;
    bool exits;
  } cases[] = {
      {"good", program.size(), signer_.Sign(program), signer_.PublicKeyBase64(), true, true, true},
      {"wrong size", program.size() + 1, signer_.Sign(program), signer_.PublicKeyBase64(), false, false, false},
      {"bad signature", program.size(), signer_.Sign("other"), signer_.PublicKeyBase64(), false, false, false},
      {"no key", program.size(), signer_.Sign(program), "", false, false, false},
      {"malformed key", program.size(), signer_.Sign(program), "not base64!", false, false, false},
      {"failed start", program.size(), signer_.Sign(program), signer_.PublicKeyBase64(), false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exitCodes().clear();
    launcher_.calls.clear();
    launcher_.answer = std::string(c.name) != "failed start";
    std::remove(dir_.File("yz_1.0.5.exe").c_str());
    WriteIniString(RunPath(kWebSetFile), "Update", "PublicKey", c.publicKey);
    server_.reply.mustUpdate = "1";
    server_.ServeFile("/yz.exe", program, c.signature);
    server_.reply.updateinfo = List({Line("yz.exe", "1.0.5", c.listedSize, "/yz.exe")});
    RunUpdaterWindow(nullptr);
    const std::string saved = dir_.File("yz_1.0.5.exe");
    EXPECT_EQ(FileExists(saved), c.kept);
    EXPECT_EQ(exitCodes(), c.exits ? std::vector<int>{0} : std::vector<int>{});
    EXPECT_EQ(G().update.newExecutableName, c.listedSize == program.size() ? "yz_1.0.5.exe" : "");
    if (c.kept) {
      struct stat st {};
      ASSERT_EQ(stat(saved.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0755u);
      ASSERT_EQ(launcher_.calls.size(), 1u);
      EXPECT_EQ(launcher_.calls[0].program, saved);
      EXPECT_EQ(launcher_.calls[0].arguments,
                (std::vector<std::string>{"copy", QCoreApplication::applicationFilePath().toStdString()}));
    } else {
      EXPECT_TRUE(launcher_.calls.empty());
    }
  }
}

}  // namespace
}  // namespace yz
