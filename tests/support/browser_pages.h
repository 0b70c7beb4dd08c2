#pragma once
// What the browser tests do with a page as the player would: load it, pick
// an entry of its menu, read the download lines of its window; and a
// server's answer that the browser takes as a file to keep. Widget tests
// only; the window must be shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <string>
#include <utility>

#include "platform/browser/browser_view.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "support/fake_http_server.h"

namespace yz::test {

// A suite of download tests: a fresh home folder for the whole run, set
// before the engine's first profile reads it, and, however slow the
// machine, the player's input never gone stale (a test that needs it stale
// says so).
class BrowserDownloadsSuite : public ::testing::Test {
 protected:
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
  static QString HomePath() { return home_->path(); }

 private:
  inline static QTemporaryDir* home_ = nullptr;
  inline static QByteArray savedHome_;
};

// A user's right click on the page, then the menu that it brought up.
inline QMenu* RightClick(QWebEngineView& view, QPoint at) {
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
      10'000, 20);
  return menu;
}

// Right-clicks and picks the entry, when the menu offers it. A page that
// has only just loaded may let a right click pass on a busy machine, or
// take it before it has laid out what lies under it (a menu without the
// entry): the user closes that menu and clicks again.
inline bool PickFromMenu(QWebEngineView& view, QPoint at, QWebEnginePage::WebAction entry) {
  // The entry as the user reads it: the menu may hold an action of its own
  // under the engine's caption.
  const QString caption = view.pageAction(entry)->text();
  for (int click = 0; click < 5; ++click) {
    QMenu* menu = RightClick(view, at);
    if (!menu) continue;
    QAction* offered = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == caption && action->isEnabled()) offered = action;
    }
    menu->close();
    if (offered) {
      offered->trigger();
      return true;
    }
    WaitPumping(500);
  }
  return false;
}

// A response that the browser takes as a file to keep, under name.
inline FakeHttpServer::Response Attachment(const std::string& name, std::string bytes) {
  return {200,
          std::move(bytes),
          {"Content-Type: application/octet-stream", "Content-Disposition: attachment; filename=\"" + name + "\""}};
}

// The response, given only after ms (real time).
inline FakeHttpServer::Response Delayed(FakeHttpServer::Response response, int ms) {
  response.delayMs = ms;
  return response;
}

// A window's download lines, each as a hover shows it whole, with "；"
// between them.
inline std::string StatusOf(const QMainWindow& window) {
  QStringList lines;
  for (const QLabel* line : window.statusBar()->findChildren<QLabel*>(QStringLiteral("DownloadLine")))
    lines << (line->toolTip().isEmpty() ? line->text() : line->toolTip());
  return lines.join(QStringLiteral("；")).toStdString();
}

// Loads url in view; false when it has not loaded within withinMs (the
// engine's speed decides: a loaded machine may be slow).
inline bool Load(BrowserControl& view, const std::string& url, int withinMs = 60'000) {
  bool loaded = false;
  const QMetaObject::Connection watch =
      QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
  view.Navigate(url);
  const bool done = WaitPumpingUntil([&] { return loaded; }, withinMs, 20);
  QObject::disconnect(watch);
  return done;
}

}  // namespace yz::test
