#include "platform/download_grant_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace yz {
namespace {

constexpr char kFollowed[] = "yzFollowsNavigations";
constexpr char kHoveredLink[] = "yzHoveredLink";

// Grants kept at most: the oldest goes first.
constexpr std::size_t kMostGrants = 16;

// A download is asked about only when it comes from something the player
// began: a navigation that followed their click on a link or a form's
// button, their Return (an address, a form) or their click on =>, or the
// page menu's save entries. Such a navigation is granted its download
// however long its server takes and whatever the player does meanwhile;
// every other download is the page's own, and is dropped.
//
// The engine calls a page's script navigation (location.href from a timer,
// a frame sent elsewhere) a link click too, so a link click is the
// player's only when it goes to the very link the pointer was on when they
// clicked, and comes right after the click; an address the player typed
// the engine marks as typed, which no page can. A download then matches a
// grant by its address and its page, so a page cannot take a grant of
// another page, nor one for another address.

QUrl Address(const QUrl& url) { return url.adjusted(QUrl::RemoveFragment); }

struct Grant {
  QUrl address;                   // where the download comes from
  QPointer<QWebEnginePage> page;  // the page it was granted in
  const QWebEnginePage* pageKey;  // the same, compared only, never followed
  QPointer<QWidget> window;       // the browser's window, where it is asked about
  bool navigation = false;        // a navigation's (else a save of the page menu)
  bool mainFrame = false;         // of the page's main frame
};

std::vector<Grant> g_grants;

void AddGrant(Grant grant) {
  std::erase_if(g_grants, [](const Grant& known) { return known.page.isNull(); });
  if (g_grants.size() >= kMostGrants) g_grants.erase(g_grants.begin());
  g_grants.push_back(std::move(grant));
}

// The player's last click or key, until a navigation takes it.
struct PlayersInput {
  enum Kind { kNone, kClick, kReturn };
  Kind kind = kNone;
  QPointer<QWidget> window;
  QPointer<QWebEnginePage> page;  // the page clicked on
  QUrl link;                      // the link the pointer was on there
  int64_t atMs = 0;
};

PlayersInput g_lastInput;
std::vector<QPointer<QWebEngineView>> g_views;  // every view that asks where to save

bool HoldsABrowser(const QWidget* window) {
  return window && std::any_of(g_views.begin(), g_views.end(), [window](const QPointer<QWebEngineView>& view) {
           return view && view->window() == window;
         });
}

// The window a widget shows in; for a popup (a box's list, a menu), the
// window it pops up from.
QWidget* OwningWindow(QWidget* widget) {
  QWidget* window = widget->window();
  while (window->windowType() == Qt::Popup && window->parentWidget()) window = window->parentWidget()->window();
  return window;
}

QWebEngineView* ViewAround(QObject* object) {
  for (; object; object = object->parent()) {
    if (auto* view = qobject_cast<QWebEngineView*>(object)) return view;
  }
  return nullptr;
}

class PlayersInputWatch final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only a press the window system delivers is the player's. The engine
    // passes presses on to objects of its own, whose types the program
    // cannot see: those are not looked at.
    const QEvent::Type type = event->type();
    if (!event->spontaneous() || (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)) return false;
    if (!watched->isWidgetType()) return false;
    PlayersInput input;
    input.window = OwningWindow(static_cast<QWidget*>(watched));
    input.atMs = CurrentClock().MonotonicMs();
    if (type == QEvent::MouseButtonPress) {
      // A click into a text box (the address box) is for typing, not for
      // going anywhere yet: its Return is.
      input.kind = qobject_cast<QLineEdit*>(watched) ? PlayersInput::kNone : PlayersInput::kClick;
      if (QWebEngineView* view = ViewAround(watched); view && view->page()) {
        input.page = view->page();
        input.link = view->page()->property(kHoveredLink).toUrl();
      }
    } else {
      const int key = static_cast<QKeyEvent*>(event)->key();
      input.kind = key == Qt::Key_Return || key == Qt::Key_Enter ? PlayersInput::kReturn : PlayersInput::kNone;
    }
    if (!HoldsABrowser(input.window)) input.kind = PlayersInput::kNone;
    g_lastInput = input;
    return false;
  }
};

// Whether the player's last input began this navigation of page, shown in
// window; it begins one at most.
bool BeganByThePlayer(const QWebEnginePage* page, const QWidget* window, const QUrl& address,
                      QWebEngineNavigationRequest::NavigationType type) {
  using Request = QWebEngineNavigationRequest;
  const PlayersInput& input = g_lastInput;
  if (input.kind == PlayersInput::kNone || !input.window || input.window != window) return false;
  if (CurrentClock().MonotonicMs() - input.atMs >= CurrentTiming().downloadClickMs) return false;
  bool began = false;
  if (type == Request::TypedNavigation) {
    // The address box's Return, =>, a pick from its list.
    began = true;
  } else if (input.kind == PlayersInput::kClick) {
    const bool onThisPage = input.page && input.page == page;
    // The engine may report the link under the pointer only after the
    // press has reached us (the pointer came to the link and pressed at
    // once), but always before the navigation the click begins.
    const auto clickedLink = [&](const QUrl& link) { return !link.isEmpty() && Address(link) == Address(address); };
    began = onThisPage && (type == Request::FormSubmittedNavigation ||
                           (type == Request::LinkClickedNavigation &&
                            (clickedLink(input.link) || clickedLink(page->property(kHoveredLink).toUrl()))));
  } else {
    began = type == Request::FormSubmittedNavigation;
  }
  if (began) g_lastInput.kind = PlayersInput::kNone;
  return began;
}

void OnNavigation(QWebEnginePage* page, QWidget* window, const QWebEngineNavigationRequest& request) {
  using Request = QWebEngineNavigationRequest;
  const QUrl address = Address(request.url());
  const bool main = request.isMainFrame();
  if (request.navigationType() == Request::RedirectNavigation) {
    // The server sends the player's navigation on: the grant goes along.
    // A frame's navigation is not followed: a page's script that sends a
    // frame elsewhere is reported the same way.
    if (!main) return;
    for (auto grant = g_grants.rbegin(); grant != g_grants.rend(); ++grant) {
      if (grant->page != page || !grant->navigation || !grant->mainFrame) continue;
      Grant next = *grant;
      next.address = address;
      AddGrant(std::move(next));
      return;
    }
    return;
  }
  // A new navigation of the main frame ends every one the page had waiting.
  if (main) std::erase_if(g_grants, [page](const Grant& grant) { return grant.page == page && grant.navigation; });
  if (!BeganByThePlayer(page, window, address, request.navigationType())) return;
  AddGrant({address, page, page, window, true, main});
}

// A navigation that ended in a page, not a download, has nothing more to
// grant.
void OnLoaded(QWebEnginePage* page) {
  const QUrl shown = Address(page->url());
  std::erase_if(g_grants, [page, &shown](const Grant& grant) {
    return grant.page == page && grant.navigation && grant.mainFrame && grant.address == shown;
  });
}

}  // namespace

void GrantSave(QWebEnginePage* page, QWidget* window, const QUrl& address) {
  if (page && address.isValid()) AddGrant({Address(address), page, page, window, false, false});
}

std::optional<QPointer<QWidget>> TakeGrant(const QWebEngineDownloadRequest& download) {
  const QUrl address = Address(download.url());
  // The request's page is compared, never followed: it may be gone.
  const QWebEnginePage* page = download.page();
  for (auto grant = g_grants.rbegin(); grant != g_grants.rend(); ++grant) {
    if (grant->address != address || grant->page.isNull() || grant->pageKey != page) continue;
    QPointer<QWidget> window = grant->window;
    g_grants.erase(std::next(grant).base());
    return window;
  }
  return std::nullopt;
}

void WatchPlayersInput() {
  static QPointer<PlayersInputWatch> watch;
  if (watch || !qApp) return;
  watch = new PlayersInputWatch(qApp);
  qApp->installEventFilter(watch);
}

QPointer<QWidget> BrowsersWindow() {
  if (HoldsABrowser(g_lastInput.window)) return g_lastInput.window;
  for (const QPointer<QWebEngineView>& view : g_views) {
    if (view) return view->window();
  }
  return nullptr;
}

void NoteBrowserView(QWebEngineView& view) {
  std::erase_if(g_views, [](const QPointer<QWebEngineView>& known) { return known.isNull(); });
  if (std::find(g_views.begin(), g_views.end(), &view) == g_views.end()) g_views.emplace_back(&view);
}

void FollowPlayersNavigations(QWebEngineView& view, QWebEnginePage& page) {
  if (page.property(kFollowed).toBool()) return;
  page.setProperty(kFollowed, true);
  QWebEnginePage* watched = &page;
  const QPointer<QWebEngineView> shownIn = &view;
  // The link under the pointer, as the engine finds it: what a click there
  // follows.
  QObject::connect(watched, &QWebEnginePage::linkHovered, watched,
                   [watched](const QString& link) { watched->setProperty(kHoveredLink, QUrl(link)); });
  QObject::connect(watched, &QWebEnginePage::navigationRequested, watched,
                   [watched, shownIn](QWebEngineNavigationRequest& request) {
                     if (shownIn) OnNavigation(watched, shownIn->window(), request);
                   });
  QObject::connect(watched, &QWebEnginePage::loadFinished, watched, [watched](bool ok) {
    if (ok) OnLoaded(watched);
  });
}

}  // namespace yz
