// What the user sees once the main window has been created: caption, version
// line, the settings folder and the disclaimer with its remembered choice.
#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>
#include <QWebEnginePage>
#include <QWindow>
#include <cstdio>

#include "platform/files.h"
#include "platform/ini.h"
#include "session/http.h"
#include "session/main_surface.h"
#include "session/player/status_panel.h"
#include "shell/disclaimer_window.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/startup.h"
#include "support/protocol_fixtures.h"

namespace yz {
namespace {

using test::ShellTest;
using test::WriteFile;

// The disclaimer is looked up as a child of the window, so a null result means start-up made none,
// which the tests read as "not shown".
DisclaimerWindow* Disclaimer(const MainWindow& window) { return window.findChild<DisclaimerWindow*>(); }

// A fresh start in the current run directory: does the disclaimer appear?
bool StartShowsDisclaimer() {
  // The window is local, so each call starts from a new window and a disclaimer left from an
  // earlier call cannot be found.
  MainWindow window;
  OnMainWindowCreated(window);
  return Disclaimer(window) != nullptr;
}

// Starts the window and answers its disclaimer as a user would: tick the box
// or not, then press one of the two buttons. False when no disclaimer came.
bool AnswerDisclaimer(MainWindow& window, bool noReminder, const char* button) {
  // OnMainWindowCreated has to run first, because the disclaimer exists as a child only after it.
  OnMainWindowCreated(window);
  DisclaimerWindow* disclaimer = Disclaimer(window);
  if (!disclaimer) return false;
  // The box is set before any button is pressed, because whether the choice is remembered depends
  // on its state at the moment of the press.
  disclaimer->noReminderCheck()->setChecked(noReminder);
  // The button is found by its object name, such as DisclaimerAgreeButton or
  // DisclaimerRefuseButton, not by its visible text.
  disclaimer->findChild<QPushButton*>(QString::fromUtf8(button))->click();
  return true;
}

TEST_F(ShellTest, FirstStartInAnEmptyFolder) {
  // The fake random source gives 7 next, and the user-agent check below expects entry 6; the
  // endpoint test pairs a draw of 3 with entry 2 in the same way.
  random_.next = {7};
  MainWindow window;
  OnMainWindowCreated(window);

  EXPECT_EQ(window.windowTitle().toStdString(), "砚舟浏览器-731K");
  EXPECT_EQ(G().appInfo.title, "砚舟浏览器-731K");
  EXPECT_EQ(G().appInfo.softwareVersion, "1.0.4");
  // The Setting folder is created at start even though, as the last check shows, no WebSet.ini is
  // written into it.
  EXPECT_TRUE(DirectoryExists(dir_.File("Setting")));
  // No game database beside the program: no data version at all.
  EXPECT_EQ(MainStatusPane(7), "当前:v1.0.4  数据:  最新:未知");
  EXPECT_EQ(G().userAgent, kUserAgents[6]);
  DisclaimerWindow* disclaimer = Disclaimer(window);
  ASSERT_NE(disclaimer, nullptr);
  EXPECT_TRUE(disclaimer->isVisible());
  // Not modal, so the main window stays usable while the disclaimer is open.
  EXPECT_FALSE(disclaimer->isModal());
  // Its title bar stays blank: an empty title would have the desktop show
  // the program's name there instead.
  ASSERT_NE(disclaimer->windowHandle(), nullptr);
  const QString title = disclaimer->windowHandle()->title();
  // The title is therefore checked to be non-empty yet made only of whitespace; the stream message
  // prints it when it has visible text.
  EXPECT_FALSE(title.isEmpty());
  EXPECT_TRUE(title.trimmed().isEmpty()) << title.toStdString();
  // The no-reminder box starts unticked on a first start.
  EXPECT_FALSE(disclaimer->noReminderCheck()->isChecked());
  // Nothing was written merely by starting.
  EXPECT_FALSE(FileExists(dir_.File("Setting/WebSet.ini")));
}

TEST_F(ShellTest, VersionLineShowsTheGameDatabasesOwnVersion) {
  // The game database beside the program is zlib-compressed text, and start-up takes the
  // DataBaseVer value from it, so the data field reads 2014020201 instead of staying empty.
  WriteFile(dir_.File("zidevi.dll"), test::ZlibCompress("DataBaseVer = \"2014020201\";\r\n"));
  MainWindow window;
  OnMainWindowCreated(window);
  EXPECT_EQ(MainStatusPane(7), "当前:v1.0.4  数据:2014020201  最新:未知");
}

TEST_F(ShellTest, QtsOwnButtonsSpeakChinese) {
  // The ASSERT stops the test with a package hint when the translations are missing, so that case
  // is not reported as wrong button text.
  ASSERT_TRUE(InstallQtChineseTranslation()) << "qt6-translations-l10n is not installed";
  // A second install must also succeed: installing twice is not an error.
  EXPECT_TRUE(InstallQtChineseTranslation());
  // Only the standard buttons are checked, because their texts come from the translation installed
  // above, not from this code.
  QMessageBox box(QMessageBox::Information, "提示", "x", QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
}

// The web page's own menu (right click on a page) speaks Chinese as the
// rest of the program does.
TEST_F(ShellTest, BrowserPageMenuSpeaksChinese) {
  ASSERT_TRUE(InstallQtChineseTranslation()) << "qt6-translations-l10n is not installed";
  // The page's built-in actions take their texts from the same Qt translation installed on the
  // line above.
  QWebEnginePage page;
  EXPECT_EQ(page.action(QWebEnginePage::Back)->text(), "后退");
  EXPECT_EQ(page.action(QWebEnginePage::Reload)->text(), "重新加载");
  EXPECT_EQ(page.action(QWebEnginePage::SavePage)->text(), "保存页面");
}

// A login fills the status panel and the status bar: the window keeps the
// width it opened with.
TEST_F(ShellTest, TheWindowKeepsItsWidthWhenALoginFillsItsPanels) {
  MainWindow window;
  window.show();
  // Events are processed before the width is read, so the value is the laid-out width the window
  // opened with.
  QCoreApplication::processEvents();
  const int opened = window.width();
  SessionContext session;
  PlayerRecord& p = session.player;
  p.playerId = 5;
  // A long nickname and large numbers give the panel its widest texts, which is the case that
  // could push the window wider.
  p.nickname = "诸葛孔明先生";
  p.level = 120;
  p.health = 1234567;
  p.maxHealth = 2345678;
  p.power = 200;
  p.extraPower = 100;
  p.maxPower = 200;
  p.ingot = 123456789;
  p.coins = 1234567890;
  p.experience = 1234567890;
  // 2147483647 is the largest signed 32-bit value, the widest number this field can show.
  p.maxExperience = 2147483647;
  p.rank = 12345;
  p.combatPower = 9999999;
  p.fame = 8888888;
  p.skillPoints = 77777;
  p.statePoints = 66666;
  p.partnerCount = 20;
  p.partnerMax = 30;
  // The panel is filled from this local session, not from G().session.
  RefreshStatusPanel(session);
  SetMainStatusPane(0, "OnLine");
  SetMainStatusPane(1, "诸葛孔明先生");
  SetMainStatusPane(3, "12345");
  SetMainStatusPane(7, "当前:v1.0.4  数据:2013111701  最新:1.0.5");
  // Pending layout is done before measuring, so a widening would already show up here.
  QCoreApplication::processEvents();
  EXPECT_EQ(window.width(), opened);
  // The minimum size hint must also fit, so a later layout pass has no reason to grow the window.
  EXPECT_LE(window.minimumSizeHint().width(), opened);
}

TEST_F(ShellTest, VersionLineNamesTheLatestVersionWhenKnown) {
  MainWindow window;
  struct Case {
    const char* data;
    const char* latest;
    const char* line;
  } cases[] = {
      {"2013111701", "", "当前:v1.0.4  数据:2013111701  最新:未知"},
      {"", "", "当前:v1.0.4  数据:  最新:未知"},
      {"2014010101", "1.0.5", "当前:v1.0.4  数据:2014010101  最新:1.0.5"},
  };
  // Each case sets all three fields, so nothing carries over from the previous case.
  for (const Case& c : cases) {
    G().appInfo.softwareVersion = "1.0.4";
    G().appInfo.dataVersion = c.data;
    G().appInfo.latestVersion = c.latest;
    // The line is built from the three fields: the software version gets a v prefix, the data
    // version is copied as it is (empty stays empty after 数据:), and an empty latest version
    // becomes 未知.
    ShowVersionStatus();
    EXPECT_EQ(MainStatusPane(7), c.line);
  }
}

// The update server's endpoints and envelope parameters come from
// Setting/WebSet.ini [Update]; a malformed alphabet or key is refused whole.
TEST_F(ShellTest, InitAppInfoReadsTheUpdateSettings) {
  // Both strings hold the same 64 distinct characters in two orders, and the cases below accept
  // either order.
  const std::string alphabet = "ZYXWVUTSRQPONMLKJIHGFEDCBAzyxwvutsrqponmlkjihgfedcba9876543210+/";
  const std::string standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  struct Case {
    const char* name;
    std::string section;  // the [Update] lines; "" = no file
    std::string alphabet;
    std::string key;
    bool logged;
  } cases[] = {
      {"no file", "", "", "", false},
      {"valid", "EnvelopeAlphabet=" + alphabet + "\r\nCipherKey=AB3@QZ09XY12KLMN\r\n", alphabet, "AB3@QZ09XY12KLMN",
       false},
      {"standard order, key with @ first", "envelopealphabet = " + standard + "\r\ncipherkey=@ABCDEFGHIJKLMN0\r\n",
       standard, "@ABCDEFGHIJKLMN0", false},
      {"alphabet one short", "EnvelopeAlphabet=" + alphabet.substr(1) + "\r\n", "", "", true},
      {"alphabet with a repeat", "EnvelopeAlphabet=" + alphabet.substr(1) + "Y\r\n", "", "", true},
      {"alphabet with url-safe characters", "EnvelopeAlphabet=" + alphabet.substr(0, 62) + "-_\r\n", "", "", true},
      {"key without @", "CipherKey=AB3XQZ09XY12KLMN\r\n", "", "", true},
      {"key with two @", "CipherKey=AB3@QZ09XY12KLM@\r\n", "", "", true},
      {"key in lower case", "CipherKey=ab3@qz09xy12klmn\r\n", "", "", true},
      {"key too long", "CipherKey=AB3@QZ09XY12KLMNO\r\n", "", "", true},
      {"key too short", "CipherKey=AB3@QZ09XY12KLM\r\n", "", "", true},
  };
  // Examples: "one short" drops the first character, leaving 63; "a repeat" appends Y again,
  // giving 64 with Y twice; the url-safe case swaps the last two for - and _. A good key is 16
  // upper-case letters or digits with exactly one @, so 17 or 15 characters are refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ini = dir_.File("Setting/WebSet.ini");
    // The file from the previous case is removed first; if no file is there, the failed remove
    // changes nothing.
    std::remove(ini.c_str());
    // The [Update] header is written here, so each case supplies only its lines.
    if (!c.section.empty()) WriteFile(ini, "[Update]\r\n" + c.section);
    ClearLog();
    // appInfo is reset, so a refused value shows up as empty instead of the previous case's value.
    G().appInfo = AppInfoRecord{};
    InitAppInfo();
    // The product id is set whether or not the file exists or is valid.
    EXPECT_EQ(G().appInfo.productId, "vjk");
    EXPECT_EQ(G().appInfo.envelopeAlphabet, c.alphabet);
    EXPECT_EQ(G().appInfo.cipherKey, c.key);
    // Only refused input logs 格式不对; a missing file is silent.
    EXPECT_EQ(LogText().find("格式不对") != std::string::npos, c.logged) << LogText();
  }
}

TEST_F(ShellTest, InitAppInfoTakesTheFourEndpointsInOrder) {
  // Keys are matched by their number, not by their order in the file, and Server2 under [Other] is
  // ignored, so slot two stays empty.
  WriteFile(dir_.File("Setting/WebSet.ini"),
            "[Update]\r\nServer3=http://c.example/login/\r\nServer1=http://a.example/login/\r\n"
            "Server4=http://d.example/login/\r\n[Other]\r\nServer2=http://wrong.example/login/\r\n");
  random_.next = {3};
  InitAppInfo();
  const std::array<std::string, 4> expected = {"http://a.example/login/", "", "http://c.example/login/",
                                               "http://d.example/login/"};
  EXPECT_EQ(G().appInfo.serverUrls, expected);
  // The computer name comes from the host's name.
  EXPECT_EQ(G().appInfo.computerName, QSysInfo::machineHostName().toStdString());
  EXPECT_EQ(G().userAgent, kUserAgents[2]);
}

TEST_F(ShellTest, DisclaimerFollowsWebSetIni) {
  struct Case {
    const char* name;
    std::string content;  // "" = no file, "/" = a folder in its place
    bool shown;
  } cases[] = {
      {"no file", "", true},
      {"true", "[基本]\r\n声明提醒=真\r\n", true},
      {"key missing", "[基本]\r\nother=1\r\n", true},
      {"other section", "[其他]\r\n声明提醒=假\r\n", true},
      {"false", "[基本]\r\n声明提醒=假\r\n", false},
      {"other text", "[基本]\r\n声明提醒=1\r\n", false},
      {"spaces around key and value", "[基本]\r\n 声明提醒 = 假 \r\n", false},
      {"false in GBK", "[\xBB\xF9\xB1\xBE]\r\n\xC9\xF9\xC3\xF7\xCC\xE1\xD0\xD1=\xBC\xD9\r\n", false},
      {"unreadable: a folder in its place", "/", true},
  };
  // The disclaimer is skipped only when the [基本] value is present and is not 真, so any other text,
  // such as 1, turns it off. Spaces around the key and value are trimmed, and the GBK case shows
  // that encoding is read as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ini = dir_.File("Setting/WebSet.ini");
    std::remove(ini.c_str());
    // A folder at the ini path makes the path exist while it cannot be read as a file, and the
    // disclaimer still shows.
    if (c.content == "/") {
      MakeDirectories(ini);
    } else if (!c.content.empty()) {
      WriteFile(ini, c.content);
    }
    EXPECT_EQ(StartShowsDisclaimer(), c.shown);
  }
}

TEST_F(ShellTest, AgreeingWithNoReminderIsRememberedForTheNextStart) {
  {
    // The block destroys this window before the file is read back and the next start builds its
    // own.
    MainWindow window;
    ASSERT_TRUE(AnswerDisclaimer(window, true, "DisclaimerAgreeButton"));
    EXPECT_FALSE(Disclaimer(window)->isVisible());
  }
  EXPECT_EQ(ReadIniString(dir_.File("Setting/WebSet.ini"), "基本", "声明提醒", ""), "假");
  // Agreeing does not end the program.
  EXPECT_TRUE(exitCodes().empty());
  EXPECT_FALSE(StartShowsDisclaimer());
}

TEST_F(ShellTest, AgreeingWithoutNoReminderWritesNothing) {
  MainWindow window;
  ASSERT_TRUE(AnswerDisclaimer(window, false, "DisclaimerAgreeButton"));
  EXPECT_FALSE(Disclaimer(window)->isVisible());
  // Agreeing with the box unticked creates no file, and the disclaimer is still wanted next time.
  EXPECT_FALSE(FileExists(dir_.File("Setting/WebSet.ini")));
  EXPECT_TRUE(DisclaimerWanted());
}

TEST_F(ShellTest, AgreeingKeepsOtherWebSetValues) {
  // A comment line and another key surround the value, so the test sees that only that one value
  // is changed in place, with CRLF endings kept.
  WriteFile(dir_.File("Setting/WebSet.ini"), "; user notes\r\n[基本]\r\n声明提醒=真\r\n主页=http://x/\r\n");
  MainWindow window;
  ASSERT_TRUE(AnswerDisclaimer(window, true, "DisclaimerAgreeButton"));
  EXPECT_EQ(ReadWholeFile(dir_.File("Setting/WebSet.ini")).value_or(""),
            "; user notes\r\n[基本]\r\n声明提醒=假\r\n主页=http://x/\r\n");
}

TEST_F(ShellTest, RefusingEndsTheProgramWithCodeZero) {
  MainWindow window;
  // The box is ticked, yet refusing ends the program through the exit hook and still saves
  // nothing.
  ASSERT_TRUE(AnswerDisclaimer(window, true, "DisclaimerRefuseButton"));
  EXPECT_EQ(exitCodes(), std::vector<int>{0});
  // Refusing is not agreeing: the choice is not remembered.
  EXPECT_FALSE(FileExists(dir_.File("Setting/WebSet.ini")));
}

TEST_F(ShellTest, UnwritableRunDirectoryStartsAndSaysWhyTheChoiceIsLost) {
  WriteFile(dir_.File("plainfile"), "x");
  // The run directory is placed under a plain file, so no folder can be created there.
  SetRunDirectory(dir_.File("plainfile/run"));
  MainWindow window;
  ASSERT_TRUE(AnswerDisclaimer(window, true, "DisclaimerAgreeButton"));
  // Start-up still completes and sets the caption.
  EXPECT_EQ(window.windowTitle().toStdString(), "砚舟浏览器-731K");
  EXPECT_FALSE(DirectoryExists(RunPath("Setting")));
  EXPECT_FALSE(Disclaimer(window)->isVisible());
  EXPECT_NE(LogText().find("[系统]无法保存设置文件"), std::string::npos) << LogText();
  // The run directory is put back to the fixture's folder.
  SetRunDirectory(dir_.path());
}

}  // namespace
}  // namespace yz
