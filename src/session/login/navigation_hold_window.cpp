// The browser window's hold on reconnects while a browser navigates: a page
// being loaded may start a login that replaces the session in place.

#include <QTimer>
#include <algorithm>
#include <memory>

#include "platform/browser/browser_view.h"
#include "platform/clock.h"
#include "session/connection/game_connection.h"
#include "session/globals.h"
#include "session/login/browser_window.h"

namespace yz {
namespace {

// How often a navigation's hold looks whether its bound has passed.
constexpr int kHoldBoundCheckMs = 100;

}  // namespace

BrowserWindow::NavigationHold& BrowserWindow::HoldOf(const BrowserControl& browser) {
  return navigationHolds_[&browser == browser2_ ? 1 : 0];
}

void BrowserWindow::HoldReconnectsWhileNavigating(const BrowserControl& browser) {
  // No page is read while a login from this window runs or after it ran
  // (until the window is opened again), and the pages that login empties
  // load after it has put its own session in place: that session handles
  // its drops as any login does.
  if (G().pageLoginDone == 1) return;
  NavigationHold& held = HoldOf(browser);
  // A hold that lives goes on for the new page, without letting a
  // reconnect through in between, and within its first bound.
  if (held.hold || held.ranOut) return;
  held.hold = std::make_unique<ReconnectHold>();
  held.until = CurrentClock().MonotonicMs() + std::max(CurrentTiming().pageReadMs, 0);
  held.bound->start(kHoldBoundCheckMs);
}

void BrowserWindow::OnPageStopped(const BrowserControl& browser) {
  // The page's process ended: no login comes from it any more. Its read
  // ends with the navigation the control counted for it.
  EndNavigationHold(browser);
  StopWatchingForParameters(browser);
  // A read left for a box of the page would wait for a page that is gone.
  readsAfterQuestions_[&browser == browser2_ ? 1 : 0] = {};
}

void BrowserWindow::EndNavigationHold(const BrowserControl& browser, uint64_t navigation) {
  // A browser that went elsewhere meanwhile keeps the hold for that page.
  if (browser.Navigations() == navigation) EndNavigationHold(browser);
}

void BrowserWindow::EndNavigationHold(const BrowserControl& browser) {
  NavigationHold& held = HoldOf(browser);
  held.bound->stop();
  held.hold.reset();
  held.ranOut = false;
}

void BrowserWindow::OnNavigationHoldBound(const BrowserControl& browser) {
  NavigationHold& held = HoldOf(browser);
  if (CurrentClock().MonotonicMs() < held.until) return;
  held.bound->stop();
  held.hold.reset();
  held.ranOut = true;
}

}  // namespace yz
