#include "platform/browser/download_grant_view.h"

#include <QApplication>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "platform/browser/page_scripts.h"
#include "platform/clock.h"

namespace yz {
namespace {

constexpr char kFollowed[] = "yzFollowsNavigations";
constexpr char kPageNumber[] = "yzPageNumber";
constexpr char kNavigatingTo[] = "yzNavigatingTo";
constexpr char kTypedTo[] = "yzTypedTo";
constexpr char kOpenedInPress[] = "yzOpenedInPress";
constexpr char kBoxAnsweredAt[] = "yzBoxAnsweredAt";
constexpr char kLoading[] = "yzLoading";
constexpr char kOpensForPlayer[] = "yzOpensForPlayer";
constexpr char kScriptGoesTo[] = "yzScriptGoesTo";
constexpr char kPressedAt[] = "yzPressedAt";
constexpr char kPressedOrigins[] = "yzPressedOrigins";
constexpr char kFramesTold[] = "yzFramesTold";
constexpr char kFramesGoing[] = "yzFramesGoing";

// Grants kept at most: the oldest goes first.
constexpr std::size_t kMostGrants = 16;

// What a page notes of its document (the origins its press counts for, the
// navigations of its frames), kept at most until its main frame goes
// elsewhere: the oldest goes first.
constexpr int kMostNoted = 16;

// A download is asked about only when it comes from something the player
// began, as the engine counts it: a navigation or a download that a frame
// begins while the engine counts the player's press there (its transient
// user activation, a few seconds after a press, which no page script can
// give), one that their press on a new window's link or button opened,
// their Return or their click on => (typed), or the page menu's save
// entries. A box of the page that the player answered continues the press,
// counted from the answer: the engine does not count the player's answer
// to a box of ours. Such a download is granted however long its server
// takes and whatever the player does meanwhile, also once its page has
// gone; every other download is the page's own, and is dropped. A download
// then matches a grant by its address and its page, so a page cannot take
// a grant of another page, nor one for another address.

// How long the engine counts a press of the player's as active: a box the
// player answered continues the press as long, on the program's clock.
constexpr int64_t kPressLastsMs = 5000;

// How long a page that went is kept for the player's navigation its server
// has not answered yet.
constexpr int64_t kKeptPageMs = 600'000;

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
  bool everyAskerLives = true;
};

Origin OriginOf(const QWebEngineDownloadRequest& download) {
  Origin origin;
  const QUrl address = Address(download.url());
  bool& allLive = origin.everyAskerLives;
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

// The window of the player's last click or key.
QPointer<QWidget> g_lastInputWindow;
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

class PlayersInputWatch final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only a press the window system delivers is the player's.
    const QEvent::Type type = event->type();
    if (!event->spontaneous() || (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)) return false;
    if (!watched->isWidgetType()) return false;
    g_lastInputWindow = OwningWindow(static_cast<QWidget*>(watched));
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

// Whether what the program's clock noted on page under name happened
// within the time a press lasts.
bool Lasts(const QWebEnginePage& page, const char* name) {
  const QVariant at = page.property(name);
  return at.isValid() && CurrentClock().MonotonicMs() - at.toLongLong() < kPressLastsMs;
}

// Whether a box of page that the player answered continues their press now.
bool PressContinues(const QWebEnginePage& page) { return Lasts(page, kBoxAnsweredAt); }

// Whether the player's press on the document page shows, which the engine
// counted in a frame of it and so in the page's main frame, or a box of it
// they answered, lasts now.
bool PressLasts(const QWebEnginePage& page) { return Lasts(page, kPressedAt) || PressContinues(page); }

void NoteNow(QWebEnginePage& page, const char* name) {
  page.setProperty(name, QVariant::fromValue<qlonglong>(CurrentClock().MonotonicMs()));
}

// Adds value to the list page keeps under name.
void NoteIn(QWebEnginePage& page, const char* name, const QVariant& value) {
  QVariantList noted = page.property(name).toList();
  if (noted.size() >= kMostNoted) noted.removeFirst();
  noted.append(value);
  page.setProperty(name, noted);
}

// Takes value from the list page keeps under name; false when it is not
// there.
bool TakeFrom(QWebEnginePage& page, const char* name, const QVariant& value) {
  QVariantList noted = page.property(name).toList();
  const auto found = std::find(noted.begin(), noted.end(), value);
  if (found == noted.end()) return false;
  noted.erase(found);
  page.setProperty(name, noted);
  return true;
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
  const auto port = [](const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
  return !a.host().isEmpty() && a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

// Whether a document of origin in page may send a frame somewhere for the
// player now: while their press lasts, which the engine counts for the
// frame pressed and every frame above it, so for the page's main document
// too, or a box of the page they answered continues it.
bool PressCountsFor(QWebEnginePage& page, const QUrl& origin) {
  if (!PressLasts(page)) return false;
  if (SameOrigin(origin, page.url())) return true;
  const QVariantList pressed = page.property(kPressedOrigins).toList();
  return std::any_of(pressed.begin(), pressed.end(),
                     [&origin](const QVariant& known) { return SameOrigin(origin, known.toUrl()); });
}

// Whether the player began this navigation of page as the engine reports
// it: the address box's, or the first of a window opened for the player.
// What the page's frames begin our script there tells (PlayersInputReported).
bool BeganByThePlayer(QWebEnginePage& page, const QUrl& address, bool main,
                      QWebEngineNavigationRequest::NavigationType type) {
  if (!main) return false;
  if (page.property(kOpenedInPress).toBool()) {
    page.setProperty(kOpenedInPress, QVariant());
    return true;
  }
  if (type != QWebEngineNavigationRequest::TypedNavigation) return false;
  // The address box's Return, =>, a pick from its list: that address,
  // however long ago (the program's other navigations are typed too).
  const QUrl typed = page.property(kTypedTo).toUrl();
  if (typed.isEmpty()) return false;
  page.setProperty(kTypedTo, QVariant());
  return typed.matches(address, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
}

void OnNavigation(QWebEnginePage& page, QWidget* window, const QWebEngineNavigationRequest& request) {
  using Request = QWebEngineNavigationRequest;
  const QUrl address = Address(request.url());
  const bool main = request.isMainFrame();
  // Its request follows: a navigation's, not a save's.
  page.setProperty(kNavigatingTo, address);
  NoteAsked(page, address);
  // The engine calls a navigation that a script of the page begins while
  // the page still loads a redirect too; our script in the page told of it
  // just before (its reports come ahead of the navigation they tell of). It
  // is the page's own, like any other it begins, and it takes the place of
  // the navigation the player began.
  const bool scripts = main && page.property(kScriptGoesTo).toUrl() == address;
  if (main) page.setProperty(kScriptGoesTo, QVariant());
  if (!main && !TakeFrom(page, kFramesTold, address)) {
    // A frame that told nothing of it: one still at its first empty
    // document, or new, where the engine raises no navigate event (and
    // calls a script's navigation of it a redirect). Its request names the
    // document that sent it there (NoteRequest).
    if (PressLasts(page)) NoteIn(page, kFramesGoing, address);
    return;
  }
  if (request.navigationType() == Request::RedirectNavigation && !scripts) {
    // The server sends the player's navigation on: the grant goes along.
    // A frame's navigation is not followed: the engine names no frame, and
    // a frame of the page's own may be sent on meanwhile.
    if (!main) return;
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
  // (the grant our script in the page gave this one, just before, stays),
  // and what was told of the document it leaves.
  if (main) {
    std::erase_if(g_grants, [number = PageNumber(page), &address](const Grant& grant) {
      return grant.pageNumber == number && grant.navigation && grant.address != address;
    });
    for (const char* noted : {kPressedAt, kPressedOrigins, kFramesTold, kFramesGoing}) page.setProperty(noted, {});
  }
  if (!BeganByThePlayer(page, address, main, request.navigationType())) return;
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

// What keeps the pages kept for the player's navigations. The engine's
// profile must outlive every page of it, and goes as the application ends
// (however the program ends: the main window closed with a browser still
// open in it, a quit with the browser hidden), after every window and
// whatever the event loop's end let go of. The engine's own teardown is the
// last thing the application runs that any page may precede: the keeper,
// and the pages with it, go just before it, in the same teardown.
QObject* g_keptPages = nullptr;

void ReleaseKeptPages() {
  delete g_keptPages;
  g_keptPages = nullptr;
}

QObject* KeptPages() {
  if (!g_keptPages) {
    g_keptPages = new QObject;
    // Run in the reverse order of their adding: this one, added once the
    // engine runs, before the engine's own.
    qAddPostRoutine(ReleaseKeptPages);
  }
  return g_keptPages;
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

QWebEngineScript PlayersNavigationsScript(const QString& secret) {
  // In every frame: a frame's own activation is the engine's word on what
  // that frame begins.
  return ScriptOfEveryFrame("yz-players-navigations", QWebEngineScript::ApplicationWorld,
                            PageScriptSource("players_navigations", {{QStringLiteral("secret"), secret}}));
}

bool PlayersInputReported(QWebEnginePage& page, const QString& report) {
  // "<player|page> <goes main|goes frame|saves> <address>": what a frame of
  // the page began, and whether the engine counted the player's press there;
  // "player presses": the engine counted a press of the player's in a frame.
  QStringView rest(report);
  const bool players = rest.startsWith(u"player ");
  if (!players && !rest.startsWith(u"page ")) return false;
  rest = rest.mid(rest.indexOf(u' ') + 1);
  if (rest.startsWith(u"presses ")) {
    if (!players) return true;
    // The origins of the frames pressed since the press before ran out.
    if (!Lasts(page, kPressedAt)) page.setProperty(kPressedOrigins, {});
    NoteNow(page, kPressedAt);
    // A click reports its mousedown and its click: each origin once, so
    // that many presses in one frame push out no other frame's.
    const QVariant origin = QUrl(rest.mid(8).toString());
    if (!page.property(kPressedOrigins).toList().contains(origin)) NoteIn(page, kPressedOrigins, origin);
    return true;
  }
  bool navigation = true;
  bool main = false;
  if (rest.startsWith(u"goes main ")) {
    main = true;
  } else if (rest.startsWith(u"saves ")) {
    navigation = false;
  } else if (!rest.startsWith(u"goes frame ")) {
    return true;
  }
  rest = rest.mid(rest.indexOf(u' ', navigation ? 5 : 0) + 1);
  // The navigation it tells of follows (OnNavigation).
  if (main) page.setProperty(kScriptGoesTo, Address(QUrl(rest.toString())));
  if (navigation && !main) NoteIn(page, kFramesTold, Address(QUrl(rest.toString())));
  if (!players && !PressContinues(page)) return true;
  AddGrant(GrantIn(page, WindowShowing(page), QUrl(rest.toString()), navigation, main));
  return true;
}

bool OpensForThePlayer(QWebEnginePage& opener, bool engineSays) {
  // The engine's word; the window's first navigation is then the player's
  // too.
  opener.setProperty(kOpensForPlayer, engineSays ? QVariant(true) : QVariant());
  return engineSays;
}

void NoteOpenedBy(QWebEnginePage& opened, QWebEnginePage& opener) {
  const bool players = opener.property(kOpensForPlayer).toBool();
  opener.setProperty(kOpensForPlayer, QVariant());
  opened.setProperty(kOpenedInPress, players ? QVariant(true) : QVariant());
}

bool KeepWhileThePlayersNavigationWaits(QWebEnginePage& page) {
  const quint64 number = PageNumber(page);
  const auto waits = [number] {
    return std::any_of(g_grants.begin(), g_grants.end(), [number](const Grant& grant) {
      return grant.pageNumber == number && grant.navigation && grant.mainFrame;
    });
  };
  // Only while it loads: a grant of a navigation that ended elsewhere than
  // it began (a typed address the server sent on) waits for nothing.
  if (!page.property(kLoading).toBool() || !waits()) return false;
  // The engine ends a page's navigations with the page: kept, with no view
  // and no sound, until its download has taken the grant, or it ended in a
  // page, or for a bound.
  page.setParent(KeptPages());
  page.setAudioMuted(true);
  const int64_t until = CurrentClock().MonotonicMs() + kKeptPageMs;
  auto* watch = new QTimer(&page);
  QObject::connect(watch, &QTimer::timeout, &page, [&page, waits, until] {
    if (!waits() || CurrentClock().MonotonicMs() >= until) page.deleteLater();
  });
  watch->start(CurrentTiming().secondMs);
  QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&page](bool ok) {
    if (ok) page.deleteLater();
  });
  return true;
}

void NoteBoxAnswered(QWebEnginePage& page) { NoteNow(page, kBoxAnsweredAt); }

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
  // A frame that told nothing of its navigation goes there for the player
  // when a document their press counts for sent it.
  if (request.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame &&
      TakeFrom(page, kFramesGoing, address) && PressCountsFor(page, request.initiator())) {
    AddGrant(GrantIn(page, WindowShowing(page), address, true, false));
  }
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

QWebEnginePage* PageOfDownload(const QWebEngineDownloadRequest& download) {
  const Origin origin = OriginOf(download);
  // No page on record asked for it: the engine's word, as ever.
  if (origin.pageNumbers.empty()) return download.page();
  if (origin.everyAskerLives) return origin.page;
  // One that asked for it went, and may be its page: the page that asked
  // last, while that lives.
  const QUrl address = Address(download.url());
  const auto last = std::find_if(g_asked.rbegin(), g_asked.rend(),
                                 [&address](const Asked& known) { return known.address == address; });
  return last->page;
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
  const auto take = [](std::vector<Grant>::reverse_iterator grant) {
    QPointer<QWidget> window = grant->window;
    g_grants.erase(std::next(grant).base());
    return window ? window : BrowsersWindow();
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
  return std::nullopt;
}

void WatchPlayersInput() {
  static QPointer<PlayersInputWatch> watch;
  if (watch || !qApp) return;
  watch = new PlayersInputWatch(qApp);
  qApp->installEventFilter(watch);
}

QPointer<QWidget> BrowsersWindow() {
  if (HoldsABrowser(g_lastInputWindow)) return g_lastInputWindow;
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
  QObject::connect(watched, &QWebEnginePage::loadStarted, watched, [watched] { watched->setProperty(kLoading, true); });
  QObject::connect(watched, &QWebEnginePage::loadFinished, watched, [watched](bool ok) {
    watched->setProperty(kLoading, QVariant());
    if (ok) OnLoaded(watched);
  });
}

}  // namespace yz
