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
constexpr char kOpens[] = "yzOpens";
constexpr char kOpensForPlayer[] = "yzOpensForPlayer";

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
// Besides, what the handler of the player's press begins (a button that
// sends the page, a frame or a form to a file, opens a window, or clicks a
// download link), in its own task or through the timers, fetches and
// promises it started while the engine still counts the press, is the
// player's, as a browser counts the user's activation; what the page's
// own schedule begins (a timer set before the press, its load, a frame's
// own timer) is its own, also in the seconds after a press.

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
  // The same begun twice (our script and the engine both tell of it) is
  // one download.
  std::erase_if(g_grants, [&grant](const Grant& known) {
    return known.address == grant.address && known.pageNumber == grant.pageNumber &&
           known.navigation == grant.navigation;
  });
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

// The window of the browser that shows page, if any.
QWidget* WindowShowing(QWebEnginePage& page) {
  for (const QPointer<QWebEngineView>& view : g_views) {
    if (view && view->page() == &page) return view->window();
  }
  return nullptr;
}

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
  // A new navigation of the main frame ends every one the page had waiting
  // (the grant our script in the page gave this one, just before, stays).
  if (main) {
    std::erase_if(g_grants, [number = PageNumber(page), &address](const Grant& grant) {
      return grant.pageNumber == number && grant.navigation && grant.address != address;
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

QWebEngineScript ScriptOfEveryFrame(const char* name, quint32 world, const QString& code) {
  QWebEngineScript script;
  script.setName(QString::fromLatin1(name));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(world);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(code);
  return script;
}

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
  // A portal's links and forms may stand in its frames.
  return ScriptOfEveryFrame("yz-players-input", QWebEngineScript::ApplicationWorld, code);
}

QWebEngineScript PlayersTaskScript(const QString& secret) {
  // What the page begins counts as the player's when the press is the
  // engine's (an event it marks as the user's, `isTrusted`) and the page
  // begins it in the handler of that press, or, while the engine still
  // counts the press as active (`navigator.userActivation`, which no page
  // can set), in what that handler started: its timers, its fetches and
  // the promises that wait for them. What the page's own schedule runs (a
  // timer or interval set before the press, a script of its load, a
  // frame's own timer) carries no press, also in the seconds after one.
  //
  // This has to run in the page's own world, before any script of the
  // page: only there are the page's timers and its calls to be seen. So
  // it keeps, from the start, the engine's own functions it relies on, and
  // calls them through those references alone: a page that replaces them
  // later changes nothing here. What it tells goes out on the console,
  // with the page's secret, which never stands in anything a page script
  // can read (no function of it that a page could reach holds it).
  //
  // The press's own handler is known by the press's event still being
  // dispatched (also once a box the handler raised has been answered, and
  // inside the events that its handler's work dispatches in turn, such as
  // `navigate`). Whether a later task carries the press is kept in `chain`,
  // set as each task of ours begins (a trusted press, a wrapped timer, a
  // wrapped fetch's answer) and cleared after the task and its promises by
  // a message of a channel of our own. It names the press (each press
  // counts up): what an earlier press started is the page's own once a
  // later press is the one the engine counts.
  const QString code =
      QStringLiteral(
          "(function () {"
          "  'use strict';"
          "  var secret = '%1';"
          "  var apply = Reflect.apply, log = console.log, output = console, evaluate = eval;"
          "  var say = function (what) { apply(log, output, [secret + ' ' + what]); };"
          "  var getter = function (object, name) {"
          "    for (var at = object; at; at = Object.getPrototypeOf(at)) {"
          "      var described = Object.getOwnPropertyDescriptor(at, name);"
          "      if (described) return described.get;"
          "    }"
          "    return undefined;"
          "  };"
          "  var eventNow = getter(window, 'event'), typeOf = getter(Event.prototype, 'type');"
          "  var targetOf = getter(Event.prototype, 'target'), phaseOf = getter(Event.prototype, 'eventPhase');"
          "  var activation = navigator.userActivation;"
          "  var activeNow = activation ? getter(activation, 'isActive') : undefined;"
          "  var main = window === window.top;"
          "  var presses = Object.create(null);"
          "  ['mousedown', 'mouseup', 'click', 'auxclick', 'dblclick', 'keydown', 'keypress', 'keyup',"
          "   'pointerdown', 'pointerup', 'touchend'].forEach(function (type) { presses[type] = 1; });"
          "  var pressed = null;"
          "  var inPress = function () {"
          "    var event = eventNow ? apply(eventNow, window, []) : undefined;"
          "    if (!!event && event.isTrusted === true && presses[apply(typeOf, event, [])] === 1) return true;"
          "    return pressed !== null && apply(phaseOf, pressed, []) !== 0;"
          "  };"
          "  var chain = 0, gesture = 0, clearing = false;"
          "  var channel = new MessageChannel(), port = channel.port2, post = port.postMessage;"
          "  channel.port1.onmessage = function () { clearing = false; chain = 0; };"
          "  var enter = function (carried) {"
          "    chain = carried;"
          "    if (!clearing) { clearing = true; apply(post, port, [0]); }"
          "  };"
          "  var carries = function () { return inPress() ? gesture : chain; };"
          "  var players = function () {"
          "    return inPress() ||"
          "           (chain !== 0 && chain === gesture && !!activeNow && apply(activeNow, activation, []) === true);"
          "  };"
          "  var addListener = EventTarget.prototype.addEventListener;"
          "  Object.keys(presses).forEach(function (type) {"
          "    var starts = type === 'pointerdown' || type === 'keydown';"
          "    apply(addListener, window, [type, function (event) {"
          "      if (event.isTrusted !== true) return;"
          "      pressed = event;"
          "      if (starts || gesture === 0) gesture += 1;"
          "      enter(gesture);"
          "    }, true]);"
          "  });"
          "  var later = function (original) {"
          "    return function (callback) {"
          "      var carried = carries(), run = callback;"
          "      if (typeof run === 'function') {"
          "        arguments[0] = function () { enter(carried); return apply(run, this, arguments); };"
          "      } else if (typeof run === 'string') {"
          "        arguments[0] = function () { enter(carried); evaluate(run); };"
          "      }"
          "      return apply(original, window, arguments);"
          "    };"
          "  };"
          "  window.setTimeout = later(window.setTimeout);"
          "  window.setInterval = later(window.setInterval);"
          "  window.requestAnimationFrame = later(window.requestAnimationFrame);"
          "  var then = Promise.prototype.then;"
          "  var follow = function (promise, carried) {"
          "    return apply(then, promise, [function (value) { enter(carried); return value; },"
          "                                 function (reason) { enter(carried); throw reason; }]);"
          "  };"
          "  var fetching = window.fetch;"
          "  window.fetch = function () { var carried = carries(); return follow(apply(fetching, window, arguments), "
          "carried); };"
          "  ['arrayBuffer', 'blob', 'formData', 'json', 'text'].forEach(function (name) {"
          "    var reading = Response.prototype[name];"
          "    Response.prototype[name] = function () {"
          "      var carried = carries();"
          "      return follow(apply(reading, this, arguments), carried);"
          "    };"
          "  });"
          "  var opened = function () { say(players() ? 'opens player' : 'opens page'); };"
          "  var opening = window.open;"
          "  window.open = function () { opened(); return apply(opening, window, arguments); };"
          "  var closest = Element.prototype.closest;"
          "  var linkClicked = function (event) {"
          "    try {"
          "      var target = apply(targetOf, event, []);"
          "      if (target instanceof Element && apply(closest, target, ['a[href][target], area[href][target]']))"
          "        opened();"
          "    } catch (error) {}"
          "  };"
          "  apply(addListener, window, ['click', linkClicked, true]);"
          "  apply(addListener, window, ['auxclick', linkClicked, true]);"
          "  var sending = false, form = HTMLFormElement.prototype;"
          "  var submitting = form.submit, requesting = form.requestSubmit;"
          "  form.submit = function () { sending = players(); return apply(submitting, this, arguments); };"
          "  form.requestSubmit = function () { sending = players(); return apply(requesting, this, arguments); };"
          "  apply(addListener, window, ['submit', function () { sending = players(); }, true]);"
          "  if (!window.navigation || typeof NavigateEvent !== 'function') return;"
          "  var destinationOf = getter(NavigateEvent.prototype, 'destination');"
          "  var downloadOf = getter(NavigateEvent.prototype, 'downloadRequest');"
          "  var formOf = getter(NavigateEvent.prototype, 'formData');"
          "  var urlOf = getter(NavigationDestination.prototype, 'url');"
          "  apply(addListener, window.navigation, ['navigate', function (event) {"
          "    var sent = formOf && apply(formOf, event, []) !== null;"
          "    var began = sent ? sending || players() : players();"
          "    if (sent) sending = false;"
          "    if (!began) return;"
          "    var address = apply(urlOf, apply(destinationOf, event, []), []);"
          "    var download = downloadOf && apply(downloadOf, event, []) !== null;"
          "    say((download ? 'saves ' : main ? 'goes main ' : 'goes frame ') + address);"
          "  }]);"
          "})();")
          .arg(secret);
  return ScriptOfEveryFrame("yz-players-task", QWebEngineScript::MainWorld, code);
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
  // What the page began in the player's press, as our script in its own
  // world saw it.
  const QString goes = QStringLiteral("goes ");
  const QString saves = QStringLiteral("saves ");
  if (report.startsWith(goes) || report.startsWith(saves)) {
    const bool navigation = report.startsWith(goes);
    QStringView rest = QStringView(report).mid(navigation ? goes.size() : saves.size());
    bool main = false;
    if (navigation) {
      main = rest.startsWith(u"main ");
      if (!main && !rest.startsWith(u"frame ")) return true;
      rest = rest.mid(rest.indexOf(u' ') + 1);
    }
    AddGrant(GrantIn(page, WindowShowing(page), QUrl(rest.toString()), navigation, main));
    return true;
  }
  if (report == QStringLiteral("opens player") || report == QStringLiteral("opens page")) {
    page.setProperty(kOpens, report == QStringLiteral("opens player"));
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

bool OpensForThePlayer(QWebEnginePage& opener, bool engineSays) {
  // What our script said of the call or the link that opens it; nothing
  // said (a window the page opens some other way), the engine's word.
  const QVariant said = opener.property(kOpens);
  opener.setProperty(kOpens, QVariant());
  const bool ours = g_press.page == &opener || said.toBool();
  // Only what our scripts saw makes the window's first navigation the
  // player's too.
  opener.setProperty(kOpensForPlayer, ours ? QVariant(true) : QVariant());
  return ours || (!said.isValid() && engineSays);
}

void NoteOpenedBy(QWebEnginePage& opened, QWebEnginePage& opener) {
  opened.setProperty(kOpenedBy, PageNumber(opener));
  const bool players = g_press.page == &opener || opener.property(kOpensForPlayer).toBool();
  opener.setProperty(kOpensForPlayer, QVariant());
  opened.setProperty(kOpenedInPress, players ? QVariant(true) : QVariant());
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
