// The hand-over between the browser window's two browsers: a page's new
// window shows in the other browser, which empties the page it came from
// once it shows a document of its own; the way back when the window closes
// itself or shows none; and the windows refused to a page that the player
// takes with 打开.

#include <QPointer>
#include <QStackedWidget>
#include <QUrl>
#include <functional>
#include <string>
#include <utility>

#include "platform/browser/browser_download_view.h"
#include "platform/browser/browser_view.h"
#include "platform/browser/download_lines_view.h"
#include "platform/browser/download_refusal_view.h"
#include "platform/post_unless_gone.h"
#include "session/login/browser_window.h"
#include "session/login/login_page.h"

namespace yz {

BrowserControl* BrowserWindow::HandOver(BrowserControl* from, BrowserControl* to, const NewWindowRequest& request) {
  // A page behind a window opens none: nobody sees it, and its window
  // would take the place of the one the player is on.
  if (from->Behind()) return nullptr;
  // A window that a page opens by itself (an announcement at its load, an
  // advert from a timer) does not take the place of the page the player is
  // on. What the player's click or key opened does, and so does a game
  // page that a portal opens by script once its own login is done (not a
  // page of the game's servers that a game page opens: its notice).
  const auto gamePage = [this](const std::string& address) {
    return IsGamePageAddress(address, settings_.gameHostMarker, settings_.gameUrlPrefix);
  };
  // A window that the page fills later has no address yet: the engine
  // names it about:blank, with a mark of its own after a "#".
  const QUrl asked = request.address.scheme() == QLatin1String("about") ? request.address.adjusted(QUrl::RemoveFragment)
                                                                        : request.address;
  const std::string address = asked.toString().toStdString();
  const bool portalOpensTheGame = gamePage(address) && !gamePage(from->DocumentAddress());
  if (!request.playersPress && !portalOpensTheGame) {
    // The player may open it still, as a window of theirs. A window the
    // page would fill later has nothing to show but the empty page, and
    // one that a form of the page sent its data to could be opened only
    // with another request than the form's.
    const QPointer<BrowserWindow> self = this;
    const bool empty = asked.isEmpty() || asked.toString() == QLatin1String("about:blank");
    const bool withBody = !empty && WindowSentWithABody(*from->page(), asked);
    DownloadLineWords words{QStringLiteral("已阻止网页自行打开的窗口："), QString::fromStdString(address)};
    if (withBody) words.tail = QStringLiteral("（含网页提交的数据，无法重新打开）");
    const bool opens = !empty && !withBody;
    NameRefusal(*from, words, opens ? QStringLiteral("打开") : QString(),
                opens ? [self, from, to, asked] {
                  if (self) self->OpenRefusedWindow(*from, *to, asked);
                } : std::function<void()>());
    return nullptr;
  }
  // The page that opened the window stays, hidden, until the window shows
  // a document of its own: a window that turns out to be a download gives
  // it its place back as it was.
  const WayBack back = WayBackFrom(*from);
  handedOver_ = {from, to, to->Navigations(), asked, false, back.address, back.history};
  PutInFront(*to, *from);
  return to;
}

void BrowserWindow::PutInFront(BrowserControl& front, BrowserControl& behind) {
  pages_->setCurrentWidget(&front);
  front.show();
  behind.hide();
  ShowAddressOfBrowserShown();
  PostUnlessGone(this, [](BrowserWindow& window) { RunReadsLeftForQuestions(window); });
}

BrowserWindow::WayBack BrowserWindow::WayBackFrom(const BrowserControl& browser) const {
  if (OwnAddress(browser.url())) return {browser.url(), browser.SavedHistory()};
  // The opener behind a written window may be gone by the time the way
  // back is needed: a window the written one opens goes into its browser.
  if (handedOver_.to == &browser) return {handedOver_.wayBack, handedOver_.wayBackHistory};
  if (openedWindow_.window == &browser) return {openedWindow_.openerAddress, openedWindow_.openerHistory};
  return {};
}

void BrowserWindow::KeepWayBack(const HandedOver& ended) {
  if (OwnAddress(ended.from->url()) || !OwnAddress(ended.wayBack)) return;
  // Kept already when it was given its place back before.
  if (openedWindow_.window == ended.from) return;
  OpenWindow({ended.from, ended.to, ended.wayBack, ended.wayBackHistory});
}

void BrowserWindow::OpenWindow(const OpenedWindow& window) {
  if (openedWindow_.window) {
    earlierWindows_.push_back(openedWindow_);
    if (earlierWindows_.size() > kMostWindowsKept) earlierWindows_.erase(earlierWindows_.begin());
  }
  openedWindow_ = window;
}

void BrowserWindow::OpenRefusedWindow(BrowserControl& from, BrowserControl& to, const QUrl& address) {
  // Its line goes with its page, and as the page goes behind a window: the
  // page is in front. As a window the player opened, the page stays hidden
  // behind it until it shows a document of its own.
  const WayBack back = WayBackFrom(from);
  handedOver_ = {&from, &to, to.Navigations(), address, false, back.address, back.history};
  PutInFront(to, from);
  to.OpenAsNewWindow(address.toString().toStdString());
}

void BrowserWindow::OnBrowserShowsNewDocument(const BrowserControl& browser) {
  if (handedOver_.to != &browser) return;
  const HandedOver shown = std::exchange(handedOver_, {});
  BrowserControl* opener = shown.from;
  // It is loaded again should the window close itself, as it was: where
  // the opener has no address of its own (a window that its opener wrote
  // into), the page that the way back from it went to.
  OpenedWindow window{shown.to, opener, shown.wayBack, shown.wayBackHistory};
  if (OwnAddress(opener->url())) {
    window.openerAddress = opener->url();
    window.openerHistory = opener->SavedHistory();
  } else if (openedWindow_.window == opener) {
    // The written window, given its place back before, cannot be shown
    // again: its way back is the new window's.
    openedWindow_ = {};
  }
  OpenWindow(window);
  opener->Empty();
}

void BrowserWindow::OnWindowCloseRequested(BrowserControl& window) {
  // A page behind the one in front closes nothing it shows.
  if (&window != CurrentBrowser()) return;
  BrowserControl* opener = nullptr;
  if (handedOver_.to == &window) {
    // It showed no document of its own (one its opener wrote into): the
    // opener is as it was.
    const HandedOver ended = std::exchange(handedOver_, {});
    opener = ended.from;
    KeepWayBack(ended);
  } else if (openedWindow_.window == &window) {
    const OpenedWindow opened = std::exchange(openedWindow_, {});
    opener = opened.opener;
    // The page given back is the window before, when there was one, now
    // in the opener's browser: it may close in turn.
    const bool earlier = !earlierWindows_.empty();
    if (earlier) {
      openedWindow_ = earlierWindows_.back();
      earlierWindows_.pop_back();
      openedWindow_.window = opener;
      openedWindow_.opener = &window;
    }
    if (OwnAddress(opened.openerAddress))
      opener->Restore(opened.openerHistory, opened.openerAddress.toString().toStdString(), earlier);
  } else {
    return;
  }
  PutInFront(*opener, window);
  window.Empty();
}

void BrowserWindow::OnHandedOverLoaded(BrowserControl& to) {
  // The empty document a new window starts with (one that the page fills
  // later) loads before the window's first navigation begins.
  if (handedOver_.to != &to || to.Navigations() == handedOver_.navigations) return;
  // The new window's browser stays as it is behind the page, for the
  // download that may come of it.
  const HandedOver ended = std::exchange(handedOver_, {});
  KeepWayBack(ended);
  PutInFront(*ended.from, to);
}

}  // namespace yz
