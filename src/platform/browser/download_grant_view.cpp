#include "platform/browser/download_grant_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace yz {
namespace {

constexpr char kFollowed[] = "yzFollowsNavigations";
constexpr char kPageNumber[] = "yzPageNumber";
constexpr char kOpenedBy[] = "yzOpenedBy";
constexpr char kNavigatingTo[] = "yzNavigatingTo";

// Grants kept at most: the oldest goes first.
constexpr std::size_t kMostGrants = 16;

// A download is asked about only when it comes from something the player
// began: a navigation that followed their press on a link or their
// sending of a form, their Return or their click on => (typed), a link
// they pressed that the page downloads, or the page menu's save entries.
// Such a download is granted however long its server takes and whatever
// the player does meanwhile; every other download is the page's own, and
// is dropped.
//
// The engine calls a page's script navigation (location.href from a timer,
// a frame sent elsewhere) a link click too, and a form its script sends
// (form.submit()) a form's submission. So a link click is the player's
// only when it goes to the very link they pressed, however long the page
// took to follow it; and a form's submission only when a script of ours
// saw the player send that form: a submit event the browser marks as the
// user's, during the user's own click on the form's button or their
// Return in one of its fields. An address the player typed the engine
// marks as typed, which no page can. A download then matches a grant by
// its address and its page, so a page cannot take a grant of another
// page, nor one for another address.

QUrl Address(const QUrl& url) { return url.adjusted(QUrl::RemoveFragment); }

// Pages are told apart by a number of their own, which no later page gets.
quint64 PageNumber(QWebEnginePage& page) {
  static quint64 last = 0;
  quint64 number = page.property(kPageNumber).toULongLong();
  if (number == 0) {
    number = ++last;
    page.setProperty(kPageNumber, number);
  }
  return number;
}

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

// The player's last click or key, until what it began takes it.
struct PlayersInput {
  enum Kind { kNone, kClick, kReturn };
  Kind kind = kNone;
  QPointer<QWidget> window;
  QPointer<QWebEnginePage> page;  // the page clicked on or typed into
  quint64 pageNumber = 0;
  QUrl link;              // the link pressed there, as our script saw it
  bool formSent = false;  // our script saw the player send a form there
  int64_t atMs = 0;       // when it came (for a form, when it was sent)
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
    } else {
      const int key = static_cast<QKeyEvent*>(event)->key();
      input.kind = key == Qt::Key_Return || key == Qt::Key_Enter ? PlayersInput::kReturn : PlayersInput::kNone;
    }
    if (QWebEngineView* view = ViewAround(watched); view && view->page()) {
      input.page = view->page();
      input.pageNumber = PageNumber(*view->page());
    }
    if (!HoldsABrowser(input.window)) input.kind = PlayersInput::kNone;
    g_lastInput = input;
    return false;
  }
};

// Whether the player's last input went to page, or to the page that opened
// it as a new window.
bool InputWentTo(const PlayersInput& input, QWebEnginePage& page) {
  return input.pageNumber == PageNumber(page) || input.pageNumber == page.property(kOpenedBy).toULongLong();
}

// Whether the player's last input began this navigation of page, shown in
// window; it begins one at most.
bool BeganByThePlayer(QWebEnginePage& page, const QWidget* window, const QUrl& address,
                      QWebEngineNavigationRequest::NavigationType type) {
  using Request = QWebEngineNavigationRequest;
  PlayersInput& input = g_lastInput;
  if (input.kind == PlayersInput::kNone || !input.window || input.window != window) return false;
  const bool recent = CurrentClock().MonotonicMs() - input.atMs < CurrentTiming().downloadClickMs;
  bool began = false;
  if (type == Request::TypedNavigation) {
    // The address box's Return, =>, a pick from its list.
    began = recent;
  } else if (InputWentTo(input, page)) {
    // The link pressed, however long the page took to follow it; a form
    // right after the player sent it.
    began = (type == Request::LinkClickedNavigation && !input.link.isEmpty() && input.link == address) ||
            (type == Request::FormSubmittedNavigation && input.formSent && recent);
  }
  if (began) input.kind = PlayersInput::kNone;
  return began;
}

void OnNavigation(QWebEnginePage& page, QWidget* window, const QWebEngineNavigationRequest& request) {
  using Request = QWebEngineNavigationRequest;
  const QUrl address = Address(request.url());
  const bool main = request.isMainFrame();
  // Its request follows: a navigation's, not a save's.
  page.setProperty(kNavigatingTo, address);
  if (request.navigationType() == Request::RedirectNavigation) {
    // The server sends the player's navigation on: the grant goes along.
    // A frame's navigation is not followed: a page's script that sends a
    // frame elsewhere is reported the same way.
    if (!main) return;
    for (auto grant = g_grants.rbegin(); grant != g_grants.rend(); ++grant) {
      if (grant->page != &page || !grant->navigation || !grant->mainFrame) continue;
      Grant next = *grant;
      next.address = address;
      AddGrant(std::move(next));
      return;
    }
    return;
  }
  // A new navigation of the main frame ends every one the page had waiting.
  if (main) std::erase_if(g_grants, [&page](const Grant& grant) { return grant.page == &page && grant.navigation; });
  if (!BeganByThePlayer(page, window, address, request.navigationType())) return;
  AddGrant({address, &page, &page, window, true, main});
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

QWebEngineScript PlayersInputScript(const QString& secret) {
  // The element the player's click or Return is on stays known for the rest
  // of that task: a form the browser sends in it is sent by the player when
  // it is the form of the field they pressed Return in, or its button is
  // what they clicked (a submit event marked as the user's also comes of a
  // page's requestSubmit(), during the player's click elsewhere). A
  // form.submit() raises no submit event at all.
  const QString code =
      QStringLiteral(
          "(function () {"
          "  var say = function (what) { console.log('%1 ' + what); };"
          "  var player = null;"
          "  var hold = function (event) {"
          "    if (!event.isTrusted) return;"
          "    player = event.target;"
          "    setTimeout(function () { player = null; }, 0);"
          "  };"
          "  var linkOf = function (element) {"
          "    var link = element && element.closest ? element.closest('a[href], area[href]') : null;"
          "    return link && typeof link.href === 'string' ? link.href : '';"
          "  };"
          "  var pressed = function (event) {"
          "    var link = linkOf(event.target);"
          "    if (event.isTrusted && link) say('pressed ' + link);"
          "  };"
          "  addEventListener('mousedown', pressed, true);"
          "  addEventListener('keydown', function (event) {"
          "    if (event.key !== 'Enter') return;"
          "    pressed(event);"
          "    hold(event);"
          "  }, true);"
          "  addEventListener('keypress', function (event) { if (event.key === 'Enter') hold(event); }, "
          "true);"
          "  addEventListener('click', hold, true);"
          "  addEventListener('submit', function (event) {"
          "    if (!event.isTrusted || !player) return;"
          "    var form = event.target, button = event.submitter;"
          "    if (button ? button.contains(player) : player.form === form) say('sent');"
          "  }, true);"
          "})();")
          .arg(secret);
  QWebEngineScript script;
  script.setName(QStringLiteral("yz-players-input"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  // A portal's links and forms may stand in its frames.
  script.setRunsOnSubFrames(true);
  script.setSourceCode(code);
  return script;
}

bool PlayersInputReported(QWebEnginePage& page, const QString& report) {
  const QString pressed = QStringLiteral("pressed ");
  const bool link = report.startsWith(pressed);
  if (!link && report != QStringLiteral("sent")) return false;
  // Only to the player's last input, in this page: what it pressed or sent.
  PlayersInput& input = g_lastInput;
  if (input.kind == PlayersInput::kNone || !input.page || input.page != &page) return true;
  if (link) {
    input.link = Address(QUrl(report.mid(pressed.size())));
  } else {
    input.formSent = true;
    input.atMs = CurrentClock().MonotonicMs();
  }
  return true;
}

void NoteOpenedBy(QWebEnginePage& opened, QWebEnginePage& opener) { opened.setProperty(kOpenedBy, PageNumber(opener)); }

void NoteRequest(QWebEnginePage& page, const QWebEngineUrlRequestInfo& request) {
  // The page menu's save is fetched like a link, by the browser itself: no
  // page began it, so it has no initiator, while the page's own requests
  // have one, unless they come from a sandboxed frame, which has no origin.
  // Every navigation, of the page or a frame, and each of its redirects, the
  // page announces before its request goes out; a save it never does. Such
  // a request is the save's own, or its server's redirect, which the grant
  // of the save waiting follows.
  const QUrl address = Address(request.requestUrl());
  if (address == page.property(kNavigatingTo).toUrl()) {
    page.setProperty(kNavigatingTo, QVariant());
    return;
  }
  if (!request.initiator().isEmpty()) return;
  const auto save = [&page](const Grant& grant) { return grant.page == &page && !grant.navigation; };
  const auto waiting = std::find_if(g_grants.rbegin(), g_grants.rend(), save);
  if (waiting == g_grants.rend()) return;
  Grant next = *waiting;
  next.address = address;
  g_grants.erase(std::next(waiting).base());
  AddGrant(std::move(next));
}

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
  // A link the page downloads (one with `download`) begins no navigation:
  // the download itself comes of the player's press on it.
  PlayersInput& input = g_lastInput;
  if (input.kind != PlayersInput::kNone && input.page && input.page == page && !input.link.isEmpty() &&
      input.link == address) {
    input.kind = PlayersInput::kNone;
    return input.window;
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
  QObject::connect(watched, &QWebEnginePage::navigationRequested, watched,
                   [watched, shownIn](QWebEngineNavigationRequest& request) {
                     if (shownIn) OnNavigation(*watched, shownIn->window(), request);
                   });
  QObject::connect(watched, &QWebEnginePage::loadFinished, watched, [watched](bool ok) {
    if (ok) OnLoaded(watched);
  });
}

}  // namespace yz
