#include "session/login/page_read_window.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/browser/browser_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/post_unless_gone.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/login/login_page.h"

namespace yz {
namespace {

// How often a game page without its parameters is read again.
constexpr int kRereadMs = 500;

// How many frames of a page are watched at once, and how many addresses a
// document names at most: a page may frame many game pages, and a frame
// that reloads itself brings a new document each time.
constexpr std::size_t kWatchedMax = 32;

}  // namespace

// The page is read once its main document is there, so that a game page
// whose pictures or frames never come logs in all the same, and again when
// its load ends, for what its scripts wrote by then. The first read that
// finds the game's parameters starts the one login (pageLoginDone).
void BrowserWindow::OnBrowser1DocumentReady() { PostLoginPageRead(browser1_, true); }
void BrowserWindow::OnBrowser2DocumentReady() { PostLoginPageRead(browser2_, true); }
void BrowserWindow::OnBrowser1DownloadComplete() { PostLoginPageRead(browser1_, true); }
void BrowserWindow::OnBrowser2DownloadComplete() { PostLoginPageRead(browser2_, true); }

void BrowserWindow::OnBrowserDocumentBegun(const BrowserControl& browser) {
  // A game page is read from its document's beginning: its parameters may
  // come long before its document is ready (a page that arrives slowly, a
  // script at its end whose server never answers holds the rest back).
  if (G().pageLoginDone == 0 &&
      (IsGamePageAddress(browser.DocumentAddress(), settings_.gameHostMarker, settings_.gameUrlPrefix) ||
       !GamePageThatWrote(browser).empty())) {
    WatchForParameters(browser, false);
  }
}

std::string BrowserWindow::GamePageThatWrote(const BrowserControl& browser) const {
  // A window with an address of its own is judged by it.
  if (IsWebAddress(browser.DocumentAddress())) return {};
  // The document that wrote it, the page or one of its frames: a game
  // page, or a frame of a game page's own origin (one it wrote into, its
  // client's), as a frame is read. The page above a frame of another
  // origin (a portal framing the game, a game page framing an advert) has
  // no say. (A window written by a written window is that one's: the
  // engine gives a written document the address of the one that wrote it.)
  for (const std::string& address : browser.WindowOpenedBy()) {
    if (IsGamePageAddress(address, settings_.gameHostMarker, settings_.gameUrlPrefix)) return address;
  }
  return {};
}

void BrowserWindow::OnWindowOpenerTold(BrowserControl& browser) {
  // Its page was read before anyone knew what wrote it.
  if (GamePageThatWrote(browser).empty()) return;
  OnBrowserDocumentBegun(browser);
  PostLoginPageRead(&browser, true);
}

std::size_t BrowserWindow::FramesWatched(const BrowserControl& browser) const {
  return parameterWatches_[&browser == browser2_ ? 1 : 0].frames.size();
}

void BrowserWindow::OnFrameGone(const BrowserControl& browser, const std::string& frame) {
  // A frame that reloads itself goes with each of its documents.
  std::erase_if(WatchOf(browser).frames, [&frame](const WatchedFrame& one) { return one.frame == frame; });
}

void BrowserWindow::OnFrameReported(BrowserControl& browser, const std::string& frame, const std::string& beganAt,
                                    bool reached) {
  if (G().pageLoginDone == 1) return;
  const auto gamePage = [this](const std::string& address) {
    return IsGamePageAddress(address, settings_.gameHostMarker, settings_.gameUrlPrefix);
  };
  if (reached) {
    // The page's read reaches the frame: the page is read again, and a game
    // page watched with the frame's own time.
    if (gamePage(beganAt)) PostLoginPageRead(&browser, true);
    return;
  }
  const std::vector<BrowserControl::FrameReport>& told = browser.FramesTold();
  const auto report = std::find_if(told.begin(), told.end(),
                                   [&frame](const BrowserControl::FrameReport& one) { return one.frame == frame; });
  if (report == told.end()) return;
  // A game page's frame of another origin, and the frames of its own
  // origin, or those of the game's pages in another frame's.
  const bool game = gamePage(report->beganAt);
  bool read = game;
  bool client = game && ShowsTheGameClient(report->html.body);
  for (const BrowserControl::PageHtml::Frame& inner : report->html.frames) {
    if (!game && !gamePage(inner.beganAt)) continue;
    read = true;
    client = client || ShowsTheGameClient(inner.body);
  }
  if (!read) return;
  ParameterWatch& watch = WatchOfDocument(browser);
  const int64_t now = PageTime();
  auto watched = std::find_if(watch.frames.begin(), watch.frames.end(),
                              [&frame](const WatchedFrame& one) { return one.frame == frame; });
  if (watched == watch.frames.end()) {
    // One whose bound has passed makes room first, else the oldest.
    if (watch.frames.size() >= kWatchedMax) {
      const auto over =
          std::find_if(watch.frames.begin(), watch.frames.end(), [](const WatchedFrame& one) { return one.over; });
      watch.frames.erase(over != watch.frames.end() ? over : watch.frames.begin());
    }
    const int64_t bound = report->arrived ? CurrentTiming().pageReadMs : CurrentTiming().pageArrivalMs;
    watch.frames.push_back({frame, report->beganAt, now + bound, report->arrived, client, false});
  } else {
    // Wholly arrived: its scripts get their time from here.
    if (report->arrived && !watched->arrived) watched->until = now + CurrentTiming().pageReadMs;
    watched->arrived = watched->arrived || report->arrived;
    watched->client = watched->client || client;
  }
  if (!watch.timer->isActive()) watch.timer->start(kRereadMs);
  PostLoginPageRead(&browser, false);
}

void BrowserWindow::PostLoginPageRead(BrowserControl* browser, bool arrival) {
  // Reading the page waits, and so does the login it may start; the login
  // that ends up owning the session closes this window, maybe while an
  // older one still waits. So neither runs inside the page's own load
  // signal, which would return into a page that is gone: both run from the
  // event loop. The browser lives as long as the window.
  const uint64_t navigation = browser->Navigations();
  PostUnlessGone(this, [browser, navigation, arrival](BrowserWindow& window) {
    RunPageReads(&window, browser, navigation, arrival);
  });
}

namespace {

// Page reads begun so far. A read that a newer one overtook ends: the user
// has moved on to another page.
uint64_t g_pageReads = 0;

// The read that waits for its page now, by the depth of the rounds of
// events its wait runs (0: none waits). A read asked from right inside that
// wait ends it and is left for the waiting read's frame, which runs it once
// its own wait has returned, so reads never pile up one inside another
// whatever a page makes us read: a browser's newer read takes the place of
// one of it still left. One asked from deeper (a login's wait inside the
// read's) runs at once.
int g_readWaitDepth = 0;
struct PageReadRequest {
  QPointer<BrowserWindow> window;
  BrowserControl* browser;  // lives as long as its window
  uint64_t navigation;      // the browser's navigations when the read was asked
  bool arrival;             // the read at the document's readiness or its load's end
};
std::deque<PageReadRequest> g_nextReads;

// Runs a wait of a page read.
template <typename Wait>
auto WaitAsPageRead(Wait wait) {
  const int below = std::exchange(g_readWaitDepth, PumpDepth() + 1);
  auto result = wait();
  g_readWaitDepth = below;
  return result;
}

}  // namespace

void BrowserWindow::RunPageReads(BrowserWindow* window, BrowserControl* browser, uint64_t navigation, bool arrival) {
  const PageReadRequest asked{window, browser, navigation, arrival};
  // A newer read of a browser takes the place of one of it still left, and
  // keeps the arrival it was asked for: from there the watch counts.
  const auto arrivalOf = [](const PageReadRequest& newer, uint64_t olderNavigation, bool olderArrival) {
    return newer.arrival || (olderArrival && olderNavigation == newer.navigation);
  };
  // A read inside the loop of a box of ours would hold the box until the
  // read's wait ends: it runs once the box has returned. No login starts
  // from a page behind a window, which nobody sees: its read runs once it
  // is put in front, and holds nothing back meanwhile.
  const auto leaveForQuestions = [&arrivalOf](const PageReadRequest& read) {
    if (!read.window) return false;
    const bool behind = read.browser->Behind();
    if (!behind && !read.window->questions_->Up()) return false;
    if (behind) read.window->EndNavigationHold(*read.browser);
    LeftRead& left = read.window->readsAfterQuestions_[read.browser == read.window->browser2_ ? 1 : 0];
    left = {true, read.navigation, arrivalOf(read, left.navigation, left.due && left.arrival)};
    return true;
  };
  if (leaveForQuestions(asked)) return;
  const auto leftFor = [](const BrowserWindow* owner, const BrowserControl* control) {
    return std::find_if(g_nextReads.begin(), g_nextReads.end(),
                        [&](const PageReadRequest& left) { return left.window == owner && left.browser == control; });
  };
  if (g_readWaitDepth != 0 && PumpDepth() == g_readWaitDepth) {
    const auto same = leftFor(window, browser);
    if (same != g_nextReads.end()) {
      *same = {asked.window, asked.browser, asked.navigation, arrivalOf(asked, same->navigation, same->arrival)};
    } else {
      g_nextReads.push_back(asked);
    }
    ++g_pageReads;
    return;
  }
  for (std::optional<PageReadRequest> next = asked; next;) {
    const PageReadRequest read = *next;
    next.reset();
    if (read.window && !leaveForQuestions(read)) {
      const int which = read.browser == read.window->browser2_ ? 1 : 0;
      ++read.window->readsWaiting_[which];
      const PageReadEnd end = ReadLoginPage(*read.window, *read.browser);
      if (read.window) --read.window->readsWaiting_[which];
      // A read that a newer one of its browser replaced leaves the hold to
      // that one, which may start the login the hold is for.
      if (read.window && (end != PageReadEnd::Ended || leftFor(read.window, read.browser) == g_nextReads.end())) {
        read.window->EndNavigationHold(*read.browser, read.navigation);
        if (end == PageReadEnd::WithoutParameters || end == PageReadEnd::ClientWithoutParameters) {
          read.window->WatchForParameters(*read.browser, read.arrival, end == PageReadEnd::ClientWithoutParameters);
        } else if (end == PageReadEnd::Read) {
          read.window->StopWatchingForParameters(*read.browser);
        }
      }
    }
    if (!g_nextReads.empty()) {
      next = g_nextReads.front();
      g_nextReads.pop_front();
    }
  }
}

BrowserWindow::ParameterWatch& BrowserWindow::WatchOf(const BrowserControl& browser) {
  return parameterWatches_[&browser == browser2_ ? 1 : 0];
}

void BrowserWindow::RunReadsLeftForQuestions(BrowserWindow& window) {
  // Another came up before this ran: its return runs them.
  if (window.questions_->Up()) return;
  const QPointer<BrowserWindow> open = &window;
  for (const int i : {0, 1}) {
    if (!open) return;
    const LeftRead left = std::exchange(open->readsAfterQuestions_[i], LeftRead{});
    if (left.due) RunPageReads(open, i == 0 ? open->browser1_ : open->browser2_, left.navigation, left.arrival);
  }
}

int64_t BrowserWindow::PageTime() const { return CurrentClock().MonotonicMs() - questions_->Ms(); }

BrowserWindow::ParameterWatch& BrowserWindow::WatchOfDocument(const BrowserControl& browser) {
  ParameterWatch& watch = WatchOf(browser);
  if (watch.document != browser.Documents()) {
    QTimer* timer = watch.timer;
    watch = {};
    watch.timer = timer;
    watch.document = browser.Documents();
  }
  return watch;
}

void BrowserWindow::WatchForParameters(const BrowserControl& browser, bool arrival, bool client) {
  ParameterWatch& watch = WatchOfDocument(browser);
  // While the document still arrives it is not named before the longer
  // bound: the parameters may be on their way. Once it has wholly arrived,
  // or its load ended, its scripts get their time from there.
  if (arrival || !watch.timed) {
    watch.until = PageTime() + (arrival ? CurrentTiming().pageReadMs : CurrentTiming().pageArrivalMs);
    watch.timed = true;
  }
  // A sign once seen stays the page's: a page that writes its parameters
  // anew may have taken the first half away.
  watch.client = watch.client || client;
  watch.arrived = watch.arrived || arrival;
  watch.reading = true;
  if (!watch.timer->isActive()) watch.timer->start(kRereadMs);
}

void BrowserWindow::StopWatchingForParameters(const BrowserControl& browser) {
  ParameterWatch& watch = WatchOf(browser);
  watch.reading = false;
  if (std::all_of(watch.frames.begin(), watch.frames.end(), [](const WatchedFrame& frame) { return frame.over; })) {
    watch.timer->stop();
  }
}

void BrowserWindow::OnParameterWatchTick(BrowserControl& browser) {
  ParameterWatch& watch = WatchOf(browser);
  if (browser.Documents() != watch.document || G().pageLoginDone == 1) {
    watch.timer->stop();
    return;
  }
  // A read of the page waits for it: a busy page is named by that read, and
  // a newer read would end it.
  if (readsWaiting_[&browser == browser2_ ? 1 : 0] > 0) return;
  // The page shown is being left: the player has gone on. It is neither
  // read again nor named, and its bounds pass as they come.
  const bool leaving = browser.DocumentPending();
  const int64_t now = PageTime();
  // Only a page that showed a sign of the game's client is the game's: a
  // platform page whose address begins with the prefix's letters is not
  // named. A page still arriving may hold the sign in the text still
  // coming, which the read leaves out (a script cut inside the parameters):
  // it is named. So is a frame of the game's pages that no read of the page
  // reaches, by its own address.
  for (WatchedFrame& frame : watch.frames) {
    if (frame.over || now < frame.until) continue;
    frame.over = true;
    if (!leaving && (frame.client || !frame.arrived)) NameWithoutParameters(watch, frame.address);
  }
  bool read = false;
  if (watch.reading && now >= watch.until) {
    watch.reading = false;
    if (!leaving && (watch.client || !watch.arrived) && !std::exchange(watch.noted, true)) {
      const std::string writer = GamePageThatWrote(browser);
      NameWithoutParameters(watch, writer.empty() ? browser.DocumentAddress() : writer);
    }
  } else if (watch.reading) {
    read = !leaving;
  }
  if (!watch.reading) StopWatchingForParameters(browser);
  if (read) RunPageReads(this, &browser, browser.Navigations(), false);
}

void BrowserWindow::NameWithoutParameters(ParameterWatch& watch, const std::string& address) {
  if (watch.named.size() >= kWatchedMax ||
      std::find(watch.named.begin(), watch.named.end(), address) != watch.named.end()) {
    return;
  }
  watch.named.push_back(address);
  NoteGamePageWithoutParameters(address);
}

namespace {

// A read's end: the window closed, the browser went to another address, a
// newer page read was asked or the user quits: its page is no longer what
// the user wants to play. Asking it is the read's one question about the
// quit.
StepEnded PageReadEnded(BrowserWindow& window, BrowserControl& browser) {
  const uint64_t read = ++g_pageReads;
  const uint64_t navigation = browser.Navigations();
  const QPointer<BrowserWindow> open = &window;
  // The browser lives as long as its window.
  return [open, read, &browser, navigation] {
    return !open || browser.Navigations() != navigation || read != g_pageReads || IsQuitting();
  };
}

}  // namespace

namespace {

// Reads the frames of the game's pages that no read of the page reaches,
// where they stand: each one's body, then those of its own origin below it;
// a frame of another page counts when it is one of the game's pages. True
// when a login may begin no more.
bool ReadFramesTold(const BrowserControl& browser, const std::string& marker, const std::string& prefix) {
  // A copy: a login that begins waits, and the frames change meanwhile.
  const std::vector<BrowserControl::FrameReport> told = browser.FramesTold();
  for (const BrowserControl::FrameReport& frame : told) {
    const bool game = IsGamePageAddress(frame.beganAt, marker, prefix);
    if (game && ReadLoginPageText(frame.html.body, frame.html.arrived)) return true;
    for (const BrowserControl::PageHtml::Frame& inner : frame.html.frames) {
      if ((game || IsGamePageAddress(inner.beganAt, marker, prefix)) && ReadLoginPageText(inner.body, inner.arrived)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

PageReadEnd ReadLoginPage(BrowserWindow& window, BrowserControl& browser) {
  if (G().pageLoginDone == 1) return PageReadEnd::Read;
  // Only the game's own servers may hand us a server address to connect to.
  // A document is judged by the address it began at: its scripts may move
  // the address shown since (within the same server); a window that a game
  // page wrote into, as that page. Copies: reading the page waits, and the
  // window may be gone after.
  const std::string writer = window.GamePageThatWrote(browser);
  const std::string address = writer.empty() ? browser.DocumentAddress() : writer;
  const std::string marker = window.settings().gameHostMarker;
  const std::string prefix = window.settings().gameUrlPrefix;
  const bool gameHost = IsGameHostAddress(address, marker);
  // A page of the game address prefix is the game's page: it alone is
  // watched for late parameters and named when it gives none or does not
  // answer. Another page of the game's host (the platform's, with the
  // game's label in its host) still logs in when it carries them.
  const bool gamePage = IsGamePageAddress(address, marker, prefix);
  // Any other page is read only to tell the user once that it looks like a
  // game page the marker setting leaves out; the frames of the game's pages
  // in it are read where they stand.
  std::optional<BrowserControl::PageHtml> html;
  if (gameHost || (IsWebAddress(address) && !RefusedGamePageNoted(address))) {
    // A page whose scripts keep it busy answers only when they let it, so
    // the read waits as long as a user waits for a page to come up; the
    // window holds the session's reconnects back meanwhile, so the login
    // the page may start comes first.
    const StepEnded ended = PageReadEnded(window, browser);
    html = WaitAsPageRead([&] { return browser.ReadPageHtml(CurrentTiming().pageReadMs, ended); });
    if (ended()) return PageReadEnd::Ended;
  }
  if (!gameHost) {
    if (html) NoteRefusedGamePage(address, marker, html->body, html->arrived);
    ReadFramesTold(browser, marker, prefix);
    return PageReadEnd::Read;
  }
  if (!html) {
    if (gamePage) NoteUnansweredGamePage(address);
    ReadFramesTold(browser, marker, prefix);
    return PageReadEnd::Read;
  }
  // The parameters are the first whole set: in the body, then in the
  // frames where a game page shows its client. A set cut in two (the rest
  // still on its way) counts as none: the watch reads the page again.
  if (ReadLoginPageText(html->body, html->arrived)) return PageReadEnd::Read;
  // A game page that only wraps the game's client in a frame (an iframe, a
  // frameset with a bar over it, one it wrote itself, one of another
  // origin) logs in from that frame; a page of its own origin logs in from
  // those frames that are the game's pages. The page's own parameters come
  // first.
  bool client = ShowsTheGameClient(html->body);
  for (const BrowserControl::PageHtml::Frame& frame : html->frames) {
    if (!gamePage && !IsGamePageAddress(frame.beganAt, marker, prefix)) continue;
    if (ReadLoginPageText(frame.body, frame.arrived)) return PageReadEnd::Read;
    client = client || ShowsTheGameClient(frame.body);
  }
  if (ReadFramesTold(browser, marker, prefix) || !gamePage) return PageReadEnd::Read;
  return client ? PageReadEnd::ClientWithoutParameters : PageReadEnd::WithoutParameters;
}

}  // namespace yz
