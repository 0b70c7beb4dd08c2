#include "platform/browser/download_refusal_view.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/browser/browser_view.h"
#include "platform/browser/download_grant_view.h"
#include "platform/browser/page_scripts.h"
#include "platform/clock.h"

namespace yz {
namespace {

constexpr char kRefusalsWatched[] = "yzRefusalsWatched";

// The navigations each page sent lately, of its main frame and its frames,
// and whether each carried a body (a form sent with POST): the engine
// gives a download only its address, and fetching that again would bring
// another answer than the one refused.
struct Sent {
  QPointer<QWebEnginePage> page;
  QUrl address;
  bool withBody;
};

constexpr std::size_t kMostSent = 256;
std::deque<Sent> g_sent;

// Whether the last navigation that page sent to address carried a body.
bool SentWithABody(const QWebEnginePage* page, const QUrl& address) {
  const QUrl sentTo = address.adjusted(QUrl::RemoveFragment);
  for (auto sent = g_sent.rbegin(); sent != g_sent.rend(); ++sent) {
    if (sent->page == page && sent->address == sentTo) return sent->withBody;
  }
  return false;
}

// The forms each page sent with a body lately, by the address they went
// to: a window that the page asks for just after, at that address, is the
// form's. The form's report comes before the engine asks for its window.
struct Posted {
  QPointer<QWebEnginePage> page;
  QUrl address;
  int64_t atMs;  // on the program's clock
};

constexpr std::size_t kMostPosted = 64;
constexpr int64_t kPostOpensWindowMs = 5000;
std::deque<Posted> g_posted;

// A refusal named in a window's status bar, until its page is left.
struct Refusal {
  quint32 line;
  QPointer<BrowserControl> view;
  // The view's documents when it was named: a fresh page in the view
  // counts as one too.
  uint64_t documents;
};

std::vector<Refusal> g_refusals;

void EndRefusalsOfPagesLeft() {
  std::erase_if(g_refusals, [](const Refusal& refusal) {
    const bool left = !refusal.view || refusal.view->Documents() != refusal.documents || refusal.view->Behind();
    if (left) EndDownloadLine(refusal.line);
    return left;
  });
}

// Looks again whether the pages of the refusals named were left, as a view
// shows a new document (also that of a fresh page in its place) or its
// page ends, or is hidden behind a window: at once, so no press reaches
// the line of a page left.
class PagesLeftWatch final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) EndRefusalsOfPagesLeft();
    return QObject::eventFilter(watched, event);
  }
};

void WatchForPagesLeft(BrowserControl& view) {
  static QPointer<PagesLeftWatch> watch;
  if (!watch) watch = new PagesLeftWatch(qApp);
  PagesLeftWatch* context = watch;
  if (!view.property(kRefusalsWatched).toBool()) {
    view.setProperty(kRefusalsWatched, true);
    view.installEventFilter(context);
    QObject::connect(&view, &BrowserControl::DocumentBegun, context, &EndRefusalsOfPagesLeft);
    QObject::connect(&view, &BrowserControl::PageStopped, context, &EndRefusalsOfPagesLeft);
  }
}

}  // namespace

void NameRefusal(BrowserControl& view, const DownloadLineWords& words, const QString& take,
                 std::function<void()> taken) {
  if (view.Behind()) return;
  WatchForPagesLeft(view);
  // A newer refusal in the window replaces the word on the last.
  std::erase_if(g_refusals,
                [&view](const Refusal& refusal) { return !refusal.view || refusal.view->window() == view.window(); });
  const quint32 line = NewLineId();
  g_refusals.push_back({line, &view, view.Documents()});
  BeginRefusalLine(view.window(), line, words, take, taken);
}

QWebEngineScript PostedFormsScript(const QString& secret) {
  return ScriptOfEveryFrame("yz-posted-forms", QWebEngineScript::ApplicationWorld,
                            PageScriptSource("posted_forms", {{QStringLiteral("secret"), secret}}));
}

bool PostedFormReported(QWebEnginePage& page, const QString& report) {
  // "posts <address>".
  if (!report.startsWith(QStringLiteral("posts "))) return false;
  const QUrl address = QUrl(report.mid(6)).adjusted(QUrl::RemoveFragment);
  const int64_t now = CurrentClock().MonotonicMs();
  // A page that posts again and again keeps one note of each address, and
  // notes past their time make room first: others' stay.
  std::erase_if(g_posted, [&](const Posted& posted) {
    return posted.page.isNull() || now - posted.atMs > kPostOpensWindowMs ||
           (posted.page == &page && posted.address == address);
  });
  if (g_posted.size() >= kMostPosted) g_posted.pop_front();
  g_posted.push_back({&page, address, now});
  return true;
}

bool WindowSentWithABody(const QWebEnginePage& page, const QUrl& address) {
  const QUrl asked = address.adjusted(QUrl::RemoveFragment);
  const int64_t now = CurrentClock().MonotonicMs();
  return std::any_of(g_posted.begin(), g_posted.end(), [&](const Posted& posted) {
    return posted.page == &page && posted.address == asked && now - posted.atMs <= kPostOpensWindowMs;
  });
}

void NoteRequestSent(QWebEnginePage& page, const QWebEngineUrlRequestInfo& request) {
  using Info = QWebEngineUrlRequestInfo;
  // Only a navigation becomes a download.
  const Info::ResourceType type = request.resourceType();
  if (type != Info::ResourceTypeMainFrame && type != Info::ResourceTypeSubFrame) return;
  const QUrl address = request.requestUrl().adjusted(QUrl::RemoveFragment);
  std::erase_if(g_sent, [&page, &address](const Sent& known) {
    return known.page.isNull() || (known.page == &page && known.address == address);
  });
  if (g_sent.size() >= kMostSent) g_sent.pop_front();
  g_sent.push_back({&page, address, request.requestMethod() != QByteArrayLiteral("GET")});
}

void NameRefusedDownload(const QWebEngineDownloadRequest& download, const QString& name) {
  // The player may take it still: as their save of its address in the
  // page it came from, while that lives.
  const QPointer<QWebEnginePage> page = PageOfDownload(download);
  const QUrl address = download.url();
  auto* view = page ? qobject_cast<BrowserControl*>(QWebEngineView::forPage(page)) : nullptr;
  if (!view) return;
  const QString refused = QStringLiteral("已阻止网页自行开始的下载：");
  if (SentWithABody(page, address)) {
    // What the page sent is not ours to send again.
    NameRefusal(*view, {refused, name, QStringLiteral("（含网页提交的数据，无法重新下载）")}, QString(), {});
    return;
  }
  NameRefusal(*view, {refused, name}, QStringLiteral("下载"), [page, address, name] {
    if (!page) return;
    const QWebEngineView* shows = QWebEngineView::forPage(page);
    GrantSave(page, shows ? shows->window() : nullptr, address);
    page->download(address, name);
  });
}

}  // namespace yz
