#pragma once
// A browser window with the settings' own shape: the game's domain as the
// marker (*.localhost, which the engine takes for this machine) and a game
// address prefix that is only the start of a host name ("http://s"). The
// logins its pages would start are noted instead: the port, the player and
// the time each would log in with. Widget tests only.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/login/browser_window.h"
#include "session/login/login_page.h"
#include "support/fakes.h"
#include "support/test_state.h"

namespace yz::test {

class GameBrowserWindowTest : public ::testing::Test {
 protected:
  TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    UseChineseBrowserLanguage();
    QTimer::singleShot(120000, &guard_, [] { BeginQuit(); });
    WriteFile(dir_.File("Setting/WebSet.ini"), "[浏览器]\r\n游戏域名标记=.game.localhost\r\n游戏网址前缀=http://s\r\n");
    window = new BrowserWindow();
    window->show();
    SetLoginRunner([this](SessionContext& parsed) {
      logins.push_back(parsed.connection.serverPort);
      players.push_back(parsed.connection.loginParams.playerName);
      times.push_back(parsed.connection.loginParams.time);
    });
  }
  void TearDown() override {
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  bool LoggedInWithin(int ms) const {
    return WaitPumpingUntil([this] { return !logins.empty(); }, ms, 10);
  }

  TempRunDir dir_;
  QPointer<BrowserWindow> window;
  std::vector<int> logins;
  std::vector<std::string> players;
  std::vector<std::string> times;
  QObject guard_;
};

}  // namespace yz::test
