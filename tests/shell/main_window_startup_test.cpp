// What the user sees once the main window has been created: caption, version
// line, the settings folder and the disclaimer with its remembered choice.
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "platform/files.h"
#include "platform/ini.h"
#include "session/http.h"
#include "session/main_surface.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/startup.h"
#include "support/protocol_fixtures.h"

namespace yz {
namespace {

using test::ShellTest;
using test::WriteFile;

DisclaimerWindow* Disclaimer(const MainWindow& window) { return window.findChild<DisclaimerWindow*>(); }

// A fresh start in the current run directory: does the disclaimer appear?
bool StartShowsDisclaimer() {
  MainWindow window;
  OnMainWindowCreated(window);
  return Disclaimer(window) != nullptr;
}

// Starts the window and answers its disclaimer as a user would: tick the box
// or not, then press one of the two buttons. False when no disclaimer came.
bool AnswerDisclaimer(MainWindow& window, bool noReminder, const char* button) {
  OnMainWindowCreated(window);
  DisclaimerWindow* disclaimer = Disclaimer(window);
  if (!disclaimer) return false;
  disclaimer->noReminderCheck()->setChecked(noReminder);
  disclaimer->findChild<QPushButton*>(QString::fromUtf8(button))->click();
  return true;
}

TEST_F(ShellTest, FirstStartInAnEmptyFolder) {
  random_.next = {7};
  MainWindow window;
  OnMainWindowCreated(window);

  EXPECT_EQ(window.windowTitle().toStdString(), "砚舟浏览器-731K");
  EXPECT_EQ(G().appInfo.title, "砚舟浏览器-731K");
  EXPECT_EQ(G().appInfo.softwareVersion, "1.0.4");
  EXPECT_TRUE(DirectoryExists(dir_.File("Setting")));
  // No game database beside the program: no data version at all.
  EXPECT_EQ(MainStatusPane(7), "当前:v1.0.4  数据:  最新:未知");
  EXPECT_EQ(G().userAgent, kUserAgents[6]);
  DisclaimerWindow* disclaimer = Disclaimer(window);
  ASSERT_NE(disclaimer, nullptr);
  EXPECT_TRUE(disclaimer->isVisible());
  EXPECT_FALSE(disclaimer->isModal());
  EXPECT_FALSE(disclaimer->noReminderCheck()->isChecked());
  // Nothing was written merely by starting.
  EXPECT_FALSE(FileExists(dir_.File("Setting/WebSet.ini")));
}

TEST_F(ShellTest, VersionLineShowsTheGameDatabasesOwnVersion) {
  WriteFile(dir_.File("zidevi.dll"), test::ZlibCompress("DataBaseVer = \"2014020201\";\r\n"));
  MainWindow window;
  OnMainWindowCreated(window);
  EXPECT_EQ(MainStatusPane(7), "当前:v1.0.4  数据:2014020201  最新:未知");
}

TEST_F(ShellTest, QtsOwnButtonsSpeakChinese) {
  ASSERT_TRUE(InstallQtChineseTranslation()) << "qt6-translations-l10n is not installed";
  EXPECT_TRUE(InstallQtChineseTranslation());
  QMessageBox box(QMessageBox::Information, "提示", "x", QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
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
  for (const Case& c : cases) {
    G().appInfo.softwareVersion = "1.0.4";
    G().appInfo.dataVersion = c.data;
    G().appInfo.latestVersion = c.latest;
    ShowVersionStatus();
    EXPECT_EQ(MainStatusPane(7), c.line);
  }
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ini = dir_.File("Setting/WebSet.ini");
    std::remove(ini.c_str());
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
    MainWindow window;
    ASSERT_TRUE(AnswerDisclaimer(window, true, "DisclaimerAgreeButton"));
    EXPECT_FALSE(Disclaimer(window)->isVisible());
  }
  EXPECT_EQ(ReadIniString(dir_.File("Setting/WebSet.ini"), "基本", "声明提醒", ""), "假");
  EXPECT_TRUE(exitCodes().empty());
  EXPECT_FALSE(StartShowsDisclaimer());
}

TEST_F(ShellTest, AgreeingWithoutNoReminderWritesNothing) {
  MainWindow window;
  ASSERT_TRUE(AnswerDisclaimer(window, false, "DisclaimerAgreeButton"));
  EXPECT_FALSE(Disclaimer(window)->isVisible());
  EXPECT_FALSE(FileExists(dir_.File("Setting/WebSet.ini")));
  EXPECT_TRUE(DisclaimerWanted());
}

TEST_F(ShellTest, AgreeingKeepsOtherWebSetValues) {
  WriteFile(dir_.File("Setting/WebSet.ini"), "; user notes\r\n[基本]\r\n声明提醒=真\r\n主页=http://x/\r\n");
  MainWindow window;
  ASSERT_TRUE(AnswerDisclaimer(window, true, "DisclaimerAgreeButton"));
  EXPECT_EQ(ReadWholeFile(dir_.File("Setting/WebSet.ini")).value_or(""),
            "; user notes\r\n[基本]\r\n声明提醒=假\r\n主页=http://x/\r\n");
}

TEST_F(ShellTest, RefusingEndsTheProgramWithCodeZero) {
  MainWindow window;
  ASSERT_TRUE(AnswerDisclaimer(window, true, "DisclaimerRefuseButton"));
  EXPECT_EQ(exitCodes(), std::vector<int>{0});
  // Refusing is not agreeing: the choice is not remembered.
  EXPECT_FALSE(FileExists(dir_.File("Setting/WebSet.ini")));
}

TEST_F(ShellTest, UnwritableRunDirectoryStartsAndSaysWhyTheChoiceIsLost) {
  WriteFile(dir_.File("plainfile"), "x");
  SetRunDirectory(dir_.File("plainfile/run"));
  MainWindow window;
  ASSERT_TRUE(AnswerDisclaimer(window, true, "DisclaimerAgreeButton"));
  EXPECT_EQ(window.windowTitle().toStdString(), "砚舟浏览器-731K");
  EXPECT_FALSE(DirectoryExists(RunPath("Setting")));
  EXPECT_FALSE(Disclaimer(window)->isVisible());
  EXPECT_NE(LogText().find("[系统]无法保存设置文件"), std::string::npos) << LogText();
  SetRunDirectory(dir_.path());
}

}  // namespace
}  // namespace yz
