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
#include <deque>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace yz {
namespace {

constexpr char kFollowed[] = "yzFollowsNavigations";
constexpr char kPageNumber[] = "yzPageNumber";
constexpr char kOpenedBy[] = "yzOpenedBy";
constexpr char kNavigatingTo[] = "yzNavigatingTo";
constexpr char kTypedTo[] = "yzTypedTo";
constexpr char kOpenedInPress[] = "yzOpenedInPress";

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
//
// Besides, what a page begins in the very task in which it handles the
// player's press (a button whose handler sends the page or a frame to a
// file, opens a window, or clicks a download link) is the player's, as a
// browser counts the user's activation; what it begins in a later task
// (its timers, even one the handler set, a form it sends) is its own.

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
  quint64 pageNumber = 0;         // the page it was granted in, which may go before its download comes
  QPointer<QWebEnginePage> page;  // the same, while it lives
  QPointer<QWidget> window;       // the browser's window, where it is asked about
  bool navigation = false;        // a navigation's (else a download the page asked for itself, or a save)
  bool mainFrame = false;         // of the page's main frame
};

std::vector<Grant> g_grants;

Grant GrantIn(QWebEnginePage& page, QWidget* window, const QUrl& address, bool navigation, bool mainFrame) {
  return {Address(address), PageNumber(page), &page, window, navigation, mainFrame};
}

void AddGrant(Grant grant) {
  // A gone page's navigations went with it; what it asked the engine to
  // download (a save, a link it downloads) still comes.
  std::erase_if(g_grants, [](const Grant& known) { return known.page.isNull() && known.navigation; });
  if (g_grants.size() >= kMostGrants) g_grants.erase(g_grants.begin());
  g_grants.push_back(std::move(grant));
}

// The addresses each page asked for lately, as its navigations and its
// requests showed them: a download names its page only through the
// engine, which reads a gone page without looking (and falls over), so its
// page is known from here first.
struct Asked {
  QUrl address;
  quint64 pageNumber = 0;
  QPointer<QWebEnginePage> page;
};

constexpr std::size_t kMostAsked = 512;
std::deque<Asked> g_asked;

void NoteAsked(QWebEnginePage& page, const QUrl& address) {
  const quint64 number = PageNumber(page);
  const QUrl asked = Address(address);
  std::erase_if(g_asked, [&](const Asked& known) { return known.pageNumber == number && known.address == asked; });
  if (g_asked.size() >= kMostAsked) g_asked.pop_front();
  g_asked.push_back({asked, number, &page});
}

// Where a download comes from: its page while that lives, or else the
// numbers of the pages that asked for its address (none known: any page).
struct Origin {
  QWebEnginePage* page = nullptr;
  std::vector<quint64> pageNumbers;
  bool askedByALivePage = false;
};

Origin OriginOf(const QWebEngineDownloadRequest& download) {
  Origin origin;
  const QUrl address = Address(download.url());
  bool allLive = true;
  for (const Asked& asked : g_asked) {
    if (asked.address != address) continue;
    if (std::find(origin.pageNumbers.begin(), origin.pageNumbers.end(), asked.pageNumber) == origin.pageNumbers.end())
      origin.pageNumbers.push_back(asked.pageNumber);
    allLive = allLive && !asked.page.isNull();
    origin.askedByALivePage = origin.askedByALivePage || !asked.page.isNull();
  }
  // The engine's page of a download is asked for only while every page
  // that asked for its address lives: one that went may be its page.
  if (origin.pageNumbers.empty() || !allLive) return origin;
  if (origin.pageNumbers.size() == 1) {
    const auto asked = std::find_if(g_asked.begin(), g_asked.end(),
                                    [&](const Asked& known) { return known.pageNumber == origin.pageNumbers.front(); });
    origin.page = asked->page;
  } else {
    origin.page = download.page();
  }
  return origin;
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

// The page that is handling the player's press now, from the start of the
// press's task in the page to its end, as our script there tells: what
// the page begins meanwhile (a navigation, a new window, a download) it
// begins for the player, as a browser counts the user's activation.
struct Press {
  QPointer<QWebEnginePage> page;
  QPointer<QWidget> window;
};

Press g_press;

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
    if (!HoldsABrowser(input.window)) {
      input.kind = PlayersInput::kNone;
      input.page = nullptr;
      input.pageNumber = 0;
    }
    g_lastInput = input;
    // The press before has ended whatever its page said.
    g_press = {};
    return false;
  }
};

// Whether the player's last input went to page, or to the page that opened
// it as a new window.
bool InputWentTo(const PlayersInput& input, QWebEnginePage& page) {
  return input.pageNumber == PageNumber(page) || input.pageNumber == page.property(kOpenedBy).toULongLong();
}

// Whether the player began this navigation of page, shown in window; their
// input begins one at most, their press in the page whatever the page
// begins while it handles the press.
bool BeganByThePlayer(QWebEnginePage& page, const QWidget* window, const QUrl& address, bool main,
                      QWebEngineNavigationRequest::NavigationType type) {
  using Request = QWebEngineNavigationRequest;
  if (main && page.property(kOpenedInPress).toBool()) {
    // A new window the page opened while it handled the player's press.
    page.setProperty(kOpenedInPress, QVariant());
    return true;
  }
  if (type == Request::TypedNavigation) {
    // The address box's Return, =>, a pick from its list: that address,
    // however long ago (the program's other navigations are typed too).
    const QUrl typed = page.property(kTypedTo).toUrl();
    if (!main || typed.isEmpty()) return false;
    page.setProperty(kTypedTo, QVariant());
    return typed.matches(address, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
  }
  if (type == Request::BackForwardNavigation || type == Request::ReloadNavigation) return false;
  if (g_press.page == &page && g_press.window == window) return true;
  PlayersInput& input = g_lastInput;
  if (input.kind == PlayersInput::kNone || !input.window || input.window != window || !InputWentTo(input, page))
    return false;
  // The link pressed, however long the page took to follow it; a form
  // right after the player sent it.
  const bool recent = CurrentClock().MonotonicMs() - input.atMs < CurrentTiming().downloadClickMs;
  const bool began = (type == Request::LinkClickedNavigation && !input.link.isEmpty() && input.link == address) ||
                     (type == Request::FormSubmittedNavigation && input.formSent && recent);
  if (began) input.kind = PlayersInput::kNone;
  return began;
}

void OnNavigation(QWebEnginePage& page, QWidget* window, const QWebEngineNavigationRequest& request) {
  using Request = QWebEngineNavigationRequest;
  const QUrl address = Address(request.url());
  const bool main = request.isMainFrame();
  // Its request follows: a navigation's, not a save's.
  page.setProperty(kNavigatingTo, address);
  NoteAsked(page, address);
  if (request.navigationType() == Request::RedirectNavigation) {
    // The server sends the player's navigation on: the grant goes along.
    // A frame's navigation is not followed: a page's script that sends a
    // frame elsewhere is reported the same way. (While the page handles
    // the player's press, that is the player's.)
    if (!main) {
      if (g_press.page == &page && g_press.window == window) AddGrant(GrantIn(page, window, address, true, false));
      return;
    }
    const quint64 number = PageNumber(page);
    for (auto grant = g_grants.rbegin(); grant != g_grants.rend(); ++grant) {
      if (grant->pageNumber != number || !grant->navigation || !grant->mainFrame) continue;
      Grant next = *grant;
      next.address = address;
      AddGrant(std::move(next));
      return;
    }
    return;
  }
  // A new navigation of the main frame ends every one the page had waiting.
  if (main) {
    std::erase_if(g_grants, [number = PageNumber(page)](const Grant& grant) {
      return grant.pageNumber == number && grant.navigation;
    });
  }
  if (!BeganByThePlayer(page, window, address, main, request.navigationType())) return;
  AddGrant(GrantIn(page, window, address, true, main));
}

// A navigation that ended in a page, not a download, has nothing more to
// grant.
void OnLoaded(QWebEnginePage* page) {
  const QUrl shown = Address(page->url());
  std::erase_if(g_grants, [number = PageNumber(*page), &shown](const Grant& grant) {
    return grant.pageNumber == number && grant.navigation && grant.mainFrame && grant.address == shown;
  });
}

}  // namespace

QWebEngineScript PlayersInputScript(const QString& secret) {
  // The player's press is handled in a task of its own in the page: from
  // the first of its events to reach the page until the last listener of
  // the last one has run (a listener of ours put behind every other, or,
  // when the page stops the event on its way, the next task). The page is
  // told to be handling it meanwhile, and which downloads it asks for then.
  //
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
          "  var player = null, pressing = false;"
          "  var release = function () {"
          "    if (!pressing) return;"
          "    pressing = false;"
          "    say('released');"
          "  };"
          "  var press = function (event) {"
          "    if (!event.isTrusted) return;"
          "    if (!pressing) say('pressing');"
          "    pressing = true;"
          "    var last = function () { removeEventListener(event.type, last, false); release(); };"
          "    addEventListener(event.type, last, false);"
          "    setTimeout(release, 0);"
          "  };"
          "  ['mousedown', 'mouseup', 'click', 'auxclick', 'dblclick', 'keydown', 'keypress', 'keyup',"
          "   'pointerdown', 'pointerup', 'touchend'].forEach(function (type) {"
          "    addEventListener(type, press, true);"
          "  });"
          "  if (window.navigation && navigation.addEventListener) {"
          "    navigation.addEventListener('navigate', function (event) {"
          "      if (pressing && event.downloadRequest !== null && event.destination)"
          "        say('downloads ' + event.destination.url);"
          "    });"
          "  }"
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
          "  addEventListener('click', function (event) {"
          "    hold(event);"
          "    var link = event.target && event.target.closest ? event.target.closest('a[href][download]') : null;"
          "    if (pressing && link) say('downloads ' + link.href);"
          "  }, true);"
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
  const QString downloads = QStringLiteral("downloads ");
  if (report == QStringLiteral("pressing")) {
    // Only the press the window system gave this page.
    const PlayersInput& input = g_lastInput;
    if (input.page == &page && HoldsABrowser(input.window)) g_press = {&page, input.window};
    return true;
  }
  if (report == QStringLiteral("released")) {
    if (g_press.page == &page) g_press = {};
    return true;
  }
  if (report.startsWith(downloads)) {
    // A link the page downloads while it handles the press (a blob it made,
    // a link with `download`): no navigation tells of it.
    if (g_press.page == &page)
      AddGrant(GrantIn(page, g_press.window, QUrl(report.mid(downloads.size())), false, false));
    return true;
  }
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

void NoteOpenedBy(QWebEnginePage& opened, QWebEnginePage& opener) {
  opened.setProperty(kOpenedBy, PageNumber(opener));
  opened.setProperty(kOpenedInPress, g_press.page == &opener ? QVariant(true) : QVariant());
}

void GrantTyped(QWebEnginePage& page, const QUrl& address) { page.setProperty(kTypedTo, Address(address)); }

void NoteRequest(QWebEnginePage& page, const QWebEngineUrlRequestInfo& request) {
  // The page menu's save is fetched like a link, by the browser itself: no
  // page began it, so it has no initiator, while the page's own requests
  // have one, unless they come from a sandboxed frame, which has no origin.
  // Every navigation, of the page or a frame, and each of its redirects, the
  // page announces before its request goes out; a save it never does. Such
  // a request is the save's own, or its server's redirect, which the grant
  // of the save waiting follows.
  const QUrl address = Address(request.requestUrl());
  NoteAsked(page, address);
  if (address == page.property(kNavigatingTo).toUrl()) {
    page.setProperty(kNavigatingTo, QVariant());
    return;
  }
  if (!request.initiator().isEmpty()) return;
  const quint64 number = PageNumber(page);
  const auto save = [number](const Grant& grant) { return grant.pageNumber == number && !grant.navigation; };
  const auto waiting = std::find_if(g_grants.rbegin(), g_grants.rend(), save);
  if (waiting == g_grants.rend()) return;
  Grant next = *waiting;
  next.address = address;
  g_grants.erase(std::next(waiting).base());
  AddGrant(std::move(next));
}

bool MayComeFrom(const QWebEngineDownloadRequest& download, QWebEnginePage& page) {
  const Origin origin = OriginOf(download);
  if (origin.page) return origin.page == &page;
  return std::find(origin.pageNumbers.begin(), origin.pageNumbers.end(), PageNumber(page)) != origin.pageNumbers.end();
}

void GrantSave(QWebEnginePage* page, QWidget* window, const QUrl& address) {
  if (page && address.isValid()) AddGrant(GrantIn(*page, window, address, false, false));
}

std::optional<QPointer<QWidget>> TakeGrant(const QWebEngineDownloadRequest& download) {
  const QUrl address = Address(download.url());
  const Origin origin = OriginOf(download);
  const auto fromOrigin = [&origin](quint64 pageNumber) {
    if (origin.page) return pageNumber == PageNumber(*origin.page);
    return origin.pageNumbers.empty() ||
           std::find(origin.pageNumbers.begin(), origin.pageNumbers.end(), pageNumber) != origin.pageNumbers.end();
  };
  // The window it was granted in, or, once that has closed, the browser's
  // window the player was last in.
  const auto asked = [](const QPointer<QWidget>& window) { return window ? window : BrowsersWindow(); };
  PlayersInput& input = g_lastInput;
  const auto take = [&](std::vector<Grant>::reverse_iterator grant) {
    QPointer<QWidget> window = grant->window;
    // The link the player pressed is downloaded once.
    if (grant->address == input.link) input.kind = PlayersInput::kNone;
    g_grants.erase(std::next(grant).base());
    return asked(window);
  };
  for (auto grant = g_grants.rbegin(); grant != g_grants.rend(); ++grant) {
    if (grant->address == address && fromOrigin(grant->pageNumber)) return take(grant);
  }
  // A save whose page went before its server sent it on: no page was
  // there to see where to. Every request of a page that lives is seen, so
  // only a download of no page that lives may be it.
  const QString scheme = address.scheme();
  if (!origin.askedByALivePage && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
    for (auto grant = g_grants.rbegin(); grant != g_grants.rend(); ++grant) {
      if (!grant->navigation && grant->page.isNull() && fromOrigin(grant->pageNumber)) return take(grant);
    }
  }
  // A link the page downloads (one with `download`) begins no navigation:
  // the download itself comes of the player's press on it.
  if (input.kind != PlayersInput::kNone && input.page && fromOrigin(input.pageNumber) && !input.link.isEmpty() &&
      input.link == address) {
    input.kind = PlayersInput::kNone;
    return asked(input.window);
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
