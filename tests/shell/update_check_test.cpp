// The start-up update check against a fake update server.

#include "shell/updater/update_check.h"

#include <gtest/gtest.h>

#include "platform/desktop_services.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "shell/shell_fixture.h"
#include "shell/updater/envelope.h"
#include "support/fake_desktop.h"
#include "support/fake_update_server.h"

namespace yz {
namespace {

using Mode = test::FakeUpdateServer::Mode;

class UpdateCheckTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    server_.Configure();
    G().appInfo.computerName = "砚舟";
    G().update.statusHook = [this](const std::string& text) { statuses_.push_back(text); };
    G().update.changeLogHook = [this](const std::string& text) { changeLogs_.push_back(text); };
  }
  // Virtual time and timing are reset before the base tear-down so that a clock, pump or poll
  // interval set by one test does not carry into the next.
  void TearDown() override {
    SetPump(nullptr);
    SetClock(nullptr);
    CurrentTiming() = Timing{};
    ShellTest::TearDown();
  }
  // Silent endpoints wait out their time-outs in virtual time.
  void UseVirtualTime() {
    SetClock(&clock_);
    SetPump(&pump_);
    CurrentTiming().httpPollMs = 500;
  }
  // There are four endpoints, indexes 0 to 3, matching the /s1 to /s4 paths the server answers on.
  void AllEndpoints(Mode mode) {
    for (int i = 0; i < 4; ++i) server_.SetMode(i, mode);
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> texts;
    for (const auto& shown : dialogs_.shown) texts.push_back(shown.text);
    return texts;
  }

  test::FakeClock clock_;
  // The pump is built on clock_, which works only because clock_ is declared first and so is
  // constructed before it.
  test::VirtualPump pump_{clock_};
  test::FakeUpdateServer server_;
  test::RecordingUrlOpener opener_;
  std::vector<std::string> statuses_;
  std::vector<std::string> changeLogs_;
};

// Each case takes away one setting the check needs: it must then return false without any request
// and without any box.
TEST_F(UpdateCheckTest, NothingConfiguredMeansNoRequestAndNoBox) {
  const struct {
    const char* name;
    void (*unset)(AppInfoRecord&);
  } cases[] = {
      {"no endpoint", [](AppInfoRecord& app) { app.serverUrls = {}; }},
      {"no key", [](AppInfoRecord& app) { app.cipherKey.clear(); }},
      {"no alphabet", [](AppInfoRecord& app) { app.envelopeAlphabet.clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Configure restores every setting, so each case lacks only the one it removes.
    server_.Configure();
    c.unset(G().appInfo);
    EXPECT_FALSE(CheckForUpdates());
    EXPECT_TRUE(server_.http().requests().empty());
    EXPECT_TRUE(dialogs_.shown.empty());
  }
}

// Endpoint 0 closes, endpoint 1 is empty and is skipped without a request, and endpoint 2 closes,
// so the fourth answers after three bodies were sent.
TEST_F(UpdateCheckTest, EndpointsAreTriedInOrderAndEmptyOnesSkipped) {
  server_.SetMode(0, Mode::Close);
  G().appInfo.serverUrls[1].clear();
  server_.SetMode(2, Mode::Close);
  // List lines are name$version$size$url$must.
  server_.reply.updateinfo = "data.bin$1.0$3$http://127.0.0.1:1/data.bin$0";
  server_.reply.msg = "欢迎使用";
  EXPECT_TRUE(CheckForUpdates());
  ASSERT_EQ(server_.RawBodies().size(), 3u);
  EXPECT_EQ(server_.http().RequestCount("/s2/login/"), 0);
  EXPECT_EQ(server_.http().RequestCount("/s4/login/"), 1);
  // The body is the envelope as it is, not URL-encoded, and carries the
  // versions, the nonce and the host name in their order.
  const std::string body = server_.RawBodies().back();
  // rfind at position 0 tests only whether the body starts with "content=".
  EXPECT_EQ(body.rfind("content=", 0), 0u);
  EXPECT_EQ(body.find('%'), std::string::npos);
  EXPECT_EQ(server_.lastAction, "opencheck");
  using Pair = std::pair<std::string, std::string>;
  ASSERT_EQ(server_.lastPairs.size(), 4u);
  EXPECT_EQ(server_.lastPairs[0], Pair("softver", "1.0.4"));
  EXPECT_EQ(server_.lastPairs[1], Pair("dbver", "2013111701"));
  EXPECT_EQ(server_.lastPairs[2].first, "r");
  EXPECT_FALSE(server_.lastPairs[2].second.empty());
  // The host name set in SetUp arrives percent-encoded.
  EXPECT_EQ(server_.lastPairs[3], Pair("pcname", "%D1%E2%D6%DB"));
  EXPECT_EQ(G().appInfo.officialSiteUrl, "http://site.example/");
  // The server's message is logged as one line ending in CRLF.
  EXPECT_EQ(LogText(), "欢迎使用\r\n");
  ASSERT_EQ(G().update.updateList.size(), 1u);
  EXPECT_EQ(G().update.updateList[0].fileName, "data.bin");
  EXPECT_TRUE(dialogs_.shown.empty());
}

// Every endpoint keeps silent. The first waits 10 s and each of the other three 8 s, so 10 + 3 × 8
// = 34 s; the 36 s bound leaves room for the 500 ms polling.
TEST_F(UpdateCheckTest, EverySilentEndpointWaitsItsTimeThenAsks) {
  UseVirtualTime();
  AllEndpoints(Mode::Silent);
  // Answering yes to "go on" means no exit code is recorded.
  dialogs_.answers = {true};
  const int64_t start = clock_.MonotonicMs();
  EXPECT_FALSE(CheckForUpdates());
  // 10 s for the first endpoint and 8 s for each other: all four waited.
  EXPECT_GE(clock_.MonotonicMs() - start, 34000);
  EXPECT_LT(clock_.MonotonicMs() - start, 36000);
  EXPECT_EQ(Captions(), std::vector<std::string>{"初始化文件失败!是否继续挂机？"});
  EXPECT_TRUE(exitCodes().empty());
}

// Each row makes every endpoint fail the same way and answers the single box. Answering no ends
// the program with code 0, and no row opens the site.
TEST_F(UpdateCheckTest, FailureRowsShowTheirBoxAndEndOrGoOn) {
  const struct {
    const char* name;
    Mode mode;
    bool answer;
    std::string text;
    DialogIcon icon;
    bool yesNo;
    bool exits;
    bool opensSite;
  } cases[] = {
      {"unknown product", Mode::ErrCode, true, "未知软件", DialogIcon::Warning, false, false, false},
      {"error page, go on", Mode::ErrorPage, true, "程序初始化出错了，可能会影响正常使用！\r\n是否继续使用！",
       DialogIcon::Question, true, false, false},
      {"error page, leave", Mode::ErrorPage, false, "程序初始化出错了，可能会影响正常使用！\r\n是否继续使用！",
       DialogIcon::Question, true, true, false},
      {"no envelope, go on", Mode::Garbage, true, "初始化文件失败!是否继续挂机？", DialogIcon::Information, true, false,
       false},
      // The site is not known yet at that point: nothing opens.
      {"no envelope, leave", Mode::Garbage, false, "初始化文件失败!是否继续挂机？", DialogIcon::Information, true, true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recordings are cleared per row because the fixture's SetUp runs once for the whole loop.
    dialogs_.shown.clear();
    exitCodes().clear();
    opener_.opened.clear();
    AllEndpoints(c.mode);
    dialogs_.answers = {c.answer};
    EXPECT_FALSE(CheckForUpdates());
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, c.text);
    EXPECT_EQ(dialogs_.shown[0].caption, "提示");
    EXPECT_EQ(dialogs_.shown[0].icon, c.icon);
    EXPECT_EQ(dialogs_.shown[0].yesNo, c.yesNo);
    EXPECT_EQ(exitCodes(), c.exits ? std::vector<int>{0} : std::vector<int>{});
    EXPECT_EQ(opener_.opened.empty(), !c.opensSite);
  }
}

// A nonce that is wrong or missing makes the check fail with a status line only, even though the
// reply carries a valid list.
TEST_F(UpdateCheckTest, NonceMustComeBack) {
  for (const bool omit : {false, true}) {
    SCOPED_TRACE(omit ? "absent" : "wrong");
    statuses_.clear();
    server_.reply.wrongNonce = !omit;
    server_.reply.omitNonce = omit;
    server_.reply.updateinfo = "data.bin$1.0$3$http://127.0.0.1:1/data.bin$0";
    EXPECT_FALSE(CheckForUpdates());
    EXPECT_EQ(statuses_, std::vector<std::string>{"初始化文件失败，无法更新!"});
    EXPECT_TRUE(dialogs_.shown.empty());
  }
}

// A list with no parsable line offers the site. Answering yes opens it and ends with code 0.
TEST_F(UpdateCheckTest, EmptyListOffersTheSiteAndDashMeansNothingToDo) {
  server_.reply.updateinfo = "no fields here";
  server_.reply.weburl = "https://site.example/download";
  dialogs_.answers = {true};
  EXPECT_FALSE(CheckForUpdates());
  EXPECT_EQ(statuses_, std::vector<std::string>{"未找到文件信息，无法更新!"});
  EXPECT_EQ(Captions(), std::vector<std::string>{"检查更新失败!是否进入网站手动检查更新？"});
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://site.example/download"});
  EXPECT_EQ(exitCodes(), std::vector<int>{0});

  // A site that is not a web address opens nothing, but the program still ends.
  statuses_.clear();
  dialogs_.shown.clear();
  opener_.opened.clear();
  // Only web addresses are opened, so the program still ends but nothing is opened.
  server_.reply.weburl = "file:///etc/passwd";
  dialogs_.answers = {true};
  EXPECT_FALSE(CheckForUpdates());
  EXPECT_TRUE(opener_.opened.empty());

  statuses_.clear();
  dialogs_.shown.clear();
  // "-" means no newer file: a status line only, and no box.
  server_.reply.updateinfo = "-";
  EXPECT_FALSE(CheckForUpdates());
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(statuses_, std::vector<std::string>{"当前为最新文件，无需更新!"});
}

// The server's must flag is "0", yet the kept yz.exe line carries must 1, which sets mustUpdate.
// "short$line" has too few fields and is dropped, leaving two entries. The sixth field, 7, becomes
// "build 7".
TEST_F(UpdateCheckTest, ListFillsLatestVersionChangeLogAndMustFlag) {
  server_.reply.mustUpdate = "0";
  server_.reply.updateinfo =
      "yz.exe$1.0.5$100$http://h/yz.exe$1$7\r\n"
      "zidevi.dll$201311.17.02$20$http://h/zidevi.dll$0\r\n"
      "short$line\r\n"
      "updateinfo:修复若干问题\r\n新增功能UPDATEINFO_END\r\nUpdateInfo:";
  EXPECT_TRUE(CheckForUpdates());
  EXPECT_EQ(G().appInfo.latestVersion, "v1.0.5 build 7");
  EXPECT_TRUE(G().appInfo.mustUpdate);
  // The change log is the text between the first start marker and the end marker, with case
  // ignored. The trailing marker that has no end adds nothing.
  EXPECT_EQ(G().update.changeLog, "修复若干问题\r\n新增功能");
  EXPECT_EQ(changeLogs_, std::vector<std::string>{"修复若干问题\r\n新增功能"});
  ASSERT_EQ(G().update.updateList.size(), 2u);
  EXPECT_EQ(G().update.updateList[0].size, 100);
  EXPECT_EQ(G().update.localFileVersions[0].fileName, OwnProgramName());
}

// The parts weigh 10000, 100 and 1, and a fourth part is ignored. Spaces are trimmed and an empty
// part counts 0, so "1..5" gives 10000 + 0 + 5.
TEST(VersionNumberTest, PartsWeighAndWrap) {
  const struct {
    std::string text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"1", 10000},
      {"1.0.4", 10004},
      {"1.2.3.4", 10203},
      {"x.2", 200},
      // A part that is not a number counts 0, even with digits in front.
      {"5a", 0},
      {"1.0.5a", 10000},
      {"1.2b.3", 10003},
      {" 1 . 0 . 5 ", 10005},
      {"1..5", 10005},
      {"201311.17.01", 2013111701},
      {"2013111701", 605293648},
      {"99999999999", -1530504976},
  };
  // "201311.17.01" gives 201311 × 10000 + 1700 + 1 = 2013111701, which fits in int32. "2013111701"
  // gives 2013111701 × 10000 = 20131117010000, which wraps modulo 2^32 to 605293648.
  for (const auto& c : cases) EXPECT_EQ(ParseVersionNumber(c.text), c.value) << c.text;
}

// Names match without regard to case. Any .exe is compared with the program's local version,
// 10004, and is kept only when strictly newer.
TEST(UpdateFilterTest, KeepsWhatIsNewerThanItsLocalFile) {
  test::TestState state;
  const std::vector<UpdateEntry> locals = {{"yanzhou", ParseVersionNumber("1.0.4")}, {"zidevi.dll", 2013111701}};
  const struct {
    const char* name;
    std::string list;
    std::vector<std::string> kept;
    bool must;
  } cases[] = {
      {"equal program version", "a.exe$1.0.4$1$u$0", {}, false},
      {"newer data version", "ZIDEVI.DLL$201311.17.02$1$u$0", {"ZIDEVI.DLL"}, false},
      {"data version as one number wraps", "zidevi.dll$2013111701$1$u$1", {}, false},
      {"unmatched file's must flag is not looked at", "new.dat$0.1$1$u$1", {"new.dat"}, false},
      {"kept program's must flag", "b.EXE$1.0.5$1$u$1\r\nnew.dat$1$1$u$0", {"b.EXE", "new.dat"}, true},
      {"order kept", "c.dat$1$1$u$0\r\nd.exe$1.0.3$1$u$1\r\ne.dat$1$1$u$0", {"c.dat", "e.dat"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The filter only ever sets mustUpdate in these cases, so each case starts from false.
    G().appInfo.mustUpdate = false;
    std::vector<UpdateEntry> list;
    ParseUpdateList(c.list, list);
    FilterNewerEntries(list, locals);
    std::vector<std::string> names;
    for (const UpdateEntry& entry : list) names.push_back(entry.fileName);
    EXPECT_EQ(names, c.kept);
    EXPECT_EQ(G().appInfo.mustUpdate, c.must);
  }
  std::vector<UpdateEntry> list;
  // A list of just "-" parses to nothing.
  ParseUpdateList("-", list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace yz
