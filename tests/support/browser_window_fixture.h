#pragma once
// The browser window shown, offscreen, with the real web engine and the
// pages of a fake HTTP server, whose pages under /game are the game's.
// Widget tests only.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <string>

#include "platform/browser/browser_view.h"
#include "session/login/browser_window.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/test_state.h"

namespace yz::test {

class BrowserWindowFixture : public ::testing::Test {
 protected:
  TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    UseChineseBrowserLanguage();
    WriteFile(dir.File("Setting/WebSet.ini"),
              "[浏览器]\r\n游戏域名标记=127.0.0.1\r\n游戏网址前缀=" + http.url("/game") + "\r\n");
    window = new BrowserWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }

  void TearDown() override {
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  std::string Box() const { return window->urlBox()->lineEdit()->text().toStdString(); }
  BrowserControl& First() const { return *window->browser1(); }
  BrowserControl& Second() const { return *window->browser2(); }

  TempRunDir dir;
  FakeHttpServer http;
  ScriptedDialogs dialogs;  // a file's save question is cancelled
  QPointer<BrowserWindow> window;
};

}  // namespace yz::test
