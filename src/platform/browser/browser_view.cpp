#include "platform/browser/browser_view.h"

#include <QDataStream>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QResizeEvent>
#include <QStringList>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/browser/browser_download_view.h"
#include "platform/browser/browser_page_view.h"
#include "platform/browser/download_grant_view.h"
#include "platform/browser/download_refusal_view.h"
#include "platform/browser/page_scripts.h"
#include "platform/dialogs.h"
#include "platform/pump.h"

namespace yz {

namespace {

// The page's requests, as the engine makes them.
class FrameWatcher : public QWebEngineUrlRequestInterceptor {
 public:
  explicit FrameWatcher(BrowserControl* owner) : QWebEngineUrlRequestInterceptor(owner), owner_(owner) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (owner_ && owner_->page()) {
      NoteRequest(*owner_->page(), info);
      NoteRequestSent(*owner_->page(), info);
    }
  }

 private:
  QPointer<BrowserControl> owner_;
};

constexpr char kViewSourceScheme[] = "view-source";

// The script that gives the parsed body of a document and of the frames it
// reaches (parsed_body.js), as one expression.
QString ParsedBodyScript() { return PageScriptSource("parsed_body"); }

// Whether a document has wholly arrived, as parsed_body.js says it.
bool ArrivedText(const QString& text) { return text == QLatin1String("arrived"); }

// Whether the body has arrived and the body, then each frame's address, the
// address it began at, whether it has arrived and its body, from
// texts[from] on, as parsed_body.js gives them.
BrowserControl::PageHtml PageHtmlOf(const QStringList& texts, qsizetype from) {
  BrowserControl::PageHtml html;
  if (from + 1 >= texts.size()) return html;
  html.arrived = ArrivedText(texts[from]);
  html.body = UnescapeAmpersands(texts[from + 1].toStdString());
  for (qsizetype i = from + 2; i + 3 < texts.size(); i += 4) {
    html.frames.push_back({texts[i].toStdString(), texts[i + 1].toStdString(),
                           UnescapeAmpersands(texts[i + 3].toStdString()), ArrivedText(texts[i + 2])});
  }
  return html;
}

// The controls that live now.
std::vector<BrowserControl*> g_controls;

}  // namespace

// The page a control makes: a BrowserPage that also reports to the control
// when its main document begins and when it has been parsed. (A busy page
// left behind reports nothing before it goes: its scripts do not run.)
class ControlPage final : public BrowserPage {
 public:
  explicit ControlPage(BrowserControl* owner) : BrowserPage(owner), owner_(owner) {
    // The secret is a string of digits and letters: it needs no quoting.
    scripts().insert(ScriptOfEveryFrame(
        "yz-frame-report", QWebEngineScript::ApplicationWorld,
        PageScriptSource("frame_report",
                         {{QStringLiteral("secret"), Secret()}, {QStringLiteral("parsed_body"), ParsedBodyScript()}})));
  }

 protected:
  void DocumentReported(DocumentReport report, const QString& document, const QUrl& beganAt) override {
    // Only the page in the control's place reports: one left behind goes.
    if (!owner_ || owner_->page_ != this) return;
    if (report == DocumentReport::Begun) owner_->OnDocumentBegun(document, beganAt);
    if (report == DocumentReport::Ready) owner_->OnDocumentReady(document);
  }
  void FrameReported(FrameReport report, const QString& frame, const QStringList& texts) override {
    if (owner_ && owner_->page_ == this) {
      owner_->OnFrameReported(report == FrameReport::Gone, report == FrameReport::Framed, frame, texts);
    }
  }

 private:
  QPointer<BrowserControl> owner_;
};

BrowserControl::BrowserControl(QWidget* parent) : QWebEngineView(parent) {
  interceptor_ = new FrameWatcher(this);
  stoppedNotice_ =
      new QLabel(QStringLiteral("此页面已停止运行。点击“刷新”可重新打开它，也可以输入网址打开其他页面。"), this);
  stoppedNotice_->setObjectName(QStringLiteral("PageStoppedNotice"));
  stoppedNotice_->setAlignment(Qt::AlignCenter);
  stoppedNotice_->setWordWrap(true);
  stoppedNotice_->setAutoFillBackground(true);
  stoppedNotice_->hide();
  AttachPage(new ControlPage(this));
  // The view's menu and the profile's downloads, once: a fresh page that
  // takes a busy one's place is shown by the same view, of the same profile.
  AskWhereToSave(*this);
  g_controls.push_back(this);
}

void BrowserControl::NoteDownloadRequested(const QWebEngineDownloadRequest& download) {
  // A navigation of a page that turned out to be a download (a link to a
  // file) brings no document: the page keeps the one it shows.
  for (BrowserControl* control : g_controls) {
    if (control->documentPending_ && download.url() == control->pendingAddress_ &&
        MayComeFrom(download, *control->page_)) {
      control->documentPending_ = false;
    }
  }
}

BrowserControl::~BrowserControl() {
  std::erase(g_controls, this);
  if (page_) page_->setUrlRequestInterceptor(nullptr);
  // A file the player asked for whose server has not answered yet comes
  // all the same.
  if (page_ && KeepWhileThePlayersNavigationWaits(*page_)) page_->Detach();
}

void BrowserControl::ForgetTheDocumentShown() {
  ++documents_;
  shownDocument_.clear();
  shownBeganAt_.clear();
  readyDocument_.clear();
  framesTold_.clear();
  openedBy_.clear();
}

void BrowserControl::AttachPage(BrowserPage* page) {
  page_ = page;
  // The new page's documents are its own.
  ForgetTheDocumentShown();
  shownBeforeTheWindow_.clear();
  setPage(page);
  page->setUrlRequestInterceptor(interceptor_);
  FollowPlayersNavigations(*this, *page);
  // A new document: asked of the control, or begun by the page (a link, a
  // script, a frame that sends the page elsewhere). The engine asks about
  // every one of the main frame, also while the page is still loading,
  // when it raises no second loadStarted. Navigations within the document
  // it does not ask about, nor about:blank, which no login comes from.
  connect(page, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest& request) {
    if (!request.isMainFrame()) return;
    pendingAddress_ = request.url();
    NewDocumentStarting();
  });
  connect(page, &QWebEnginePage::renderProcessTerminated, this, &BrowserControl::OnPageStopped);
  // The engine asks from inside its own call, which the page may not
  // outlive: the close is handled from the event loop.
  connect(
      page, &QWebEnginePage::windowCloseRequested, this,
      [this, page] {
        if (page_ == page && openedWindow_ == page) Q_EMIT WindowCloseRequested();
      },
      Qt::QueuedConnection);
  connect(page, &QWebEnginePage::loadStarted, this, &BrowserControl::DownloadBegin);
  connect(page, &QWebEnginePage::loadStarted, this, [this] {
    stopped_ = false;
    stoppedNotice_->hide();
  });
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
    // A load that the page's end broke off leaves nothing to read.
    if (stopped_) return;
    AskWhoOpenedTheWindow();
    Q_EMIT DownloadComplete();
  });
}

void BrowserControl::NewDocumentStarting() {
  ++navigations_;
  documentPending_ = true;
  Q_EMIT NavigationStarted();
}

void BrowserControl::OnPageStopped() {
  // Told by the page's own watch while a box was up, and then by the engine.
  if (stopped_) return;
  // What waits for the document (a read of it, a hold for it) ends now: it
  // answers nothing any more. The view would show an empty page.
  ++navigations_;
  ++documents_;
  framesTold_.clear();
  stopped_ = true;
  stoppedNotice_->setGeometry(rect());
  stoppedNotice_->raise();
  stoppedNotice_->show();
  Q_EMIT PageStopped();
}

void BrowserControl::setVisible(bool visible) {
  // Its parent's hide and show do not come here: the window going away for
  // a login sets no page behind. Set before the hide and show events, so
  // that what they tell already sees it.
  behind_ = !visible;
  QWebEngineView::setVisible(visible);
  if (page_) page_->setAudioMuted(behind_);
}

void BrowserControl::resizeEvent(QResizeEvent* event) {
  QWebEngineView::resizeEvent(event);
  stoppedNotice_->setGeometry(rect());
}

bool BrowserControl::PageBusy() const { return *page_->unanswered > 0; }

void BrowserControl::ReplacePage() {
  // The page goes from the event loop: this may run inside one of its own
  // signals (a load's end, a new window), or under one of its boxes.
  BrowserPage* old = page_;
  disconnect(old, nullptr, this, nullptr);
  old->setUrlRequestInterceptor(nullptr);
  old->setParent(nullptr);  // so that the view does not delete it when it lets go
  auto* fresh = new ControlPage(this);
  // What the user set on the view stays with it, and a page behind
  // another keeps quiet.
  fresh->setZoomFactor(old->zoomFactor());
  fresh->setAudioMuted(old->isAudioMuted());
  AttachPage(fresh);
  old->setParent(this);
  old->Retire();
}

bool BrowserControl::BeginNavigation() {
  // Counted before the load starts, which the engine reports later: a read
  // of the page being left ends at once. Whether a new document comes at
  // all, only the engine tells (NavigationStarted).
  ++navigations_;
  documentPending_ = true;
  // The busy page's process would hold the next address back until its
  // script ends.
  const bool leaveBusyPage = PageBusy();
  if (leaveBusyPage) ReplacePage();
  return leaveBusyPage;
}

void BrowserControl::Empty() {
  // Like every about:blank, the empty page holds nothing back: no login
  // comes from it.
  Replace("about:blank");
}

void BrowserControl::Replace(const std::string& url) {
  // Leaving the page by navigating would run its leave handler, which may
  // ask the player whether to leave: a fresh page asks nothing.
  ++navigations_;
  ReplacePage();
  setUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

void BrowserControl::OpenAsNewWindow(const std::string& url) {
  // The pages this control showed before stay with the page left: the
  // window's history begins with it, as a new window's does.
  ReplacePage();
  openedWindow_ = page_;
  Navigate(url);
}

QByteArray BrowserControl::SavedHistory() const {
  QByteArray saved;
  QDataStream out(&saved, QIODevice::WriteOnly);
  out << *history();
  return saved;
}

void BrowserControl::Restore(const QByteArray& saved, const std::string& url, bool asWindow) {
  ++navigations_;
  ReplacePage();
  if (asWindow) openedWindow_ = page_;
  if (!saved.isEmpty()) {
    QDataStream in(saved);
    in >> *history();
    // The engine makes the page's contents anew from the history, and the
    // request watcher stays with the contents it had.
    page_->setUrlRequestInterceptor(interceptor_);
    if (in.status() == QDataStream::Ok && history()->count() > 0) {
      // The engine would show the page from its cache: its server's answer
      // now is what the window may have changed (a login on the platform).
      reload();
      return;
    }
  }
  setUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

bool BrowserControl::WithinTheDocument(const QUrl& address, bool fromHistory) const {
  // Had the engine begun a new document all the same, it says so
  // (NewDocumentStarting).
  if (documentPending_ || shownDocument_.isEmpty()) return false;
  const QUrl shown = url();
  if (address.adjusted(QUrl::RemoveFragment) != shown.adjusted(QUrl::RemoveFragment)) return false;
  // A history entry of the document may stand at the very address shown:
  // the engine may file a "#" typed while the page still loads in place of
  // the entry the page began at.
  return address.hasFragment() || (fromHistory && shown.hasFragment());
}

void BrowserControl::Navigate(const std::string& url) {
  const QUrl address = QUrl::fromUserInput(QString::fromStdString(url));
  // A "#" of the document shown: the engine goes there within the
  // document, which keeps its reports (a game page still loading is still
  // read when it is ready).
  if (!WithinTheDocument(address, false)) {
    BeginNavigation();
    // In the page it loads in: a busy one was left for a fresh one.
    GrantTyped(*page_, address);
    NoteAddressSent(*this, address);
  }
  setUrl(address);
}

std::string BrowserControl::DocumentAddress() const {
  if (documentPending_ || shownDocument_.isEmpty()) {
    // A window the page took has no address until it tells one: the engine
    // goes on giving the address of the document shown before.
    if (!shownBeforeTheWindow_.isEmpty() && url() == shownBeforeTheWindow_) return "about:blank";
    return CurrentUrl();
  }
  return shownBeganAt_.toString().toStdString();
}

void BrowserControl::OnDocumentBegun(const QString& document, const QUrl& beganAt) {
  // The report of the document being left may come late, after the next
  // navigation began: that document began elsewhere than where the view
  // is now going. Its address as it began, before any script of it could
  // change it, tells. (A document that began at another address than the
  // view's, an error page among them, is then read at its load's end.)
  if (documentPending_ && beganAt.adjusted(QUrl::RemoveFragment) != url().adjusted(QUrl::RemoveFragment)) return;
  shownDocument_ = document;
  shownBeganAt_ = beganAt;
  shownBeforeTheWindow_.clear();
  documentPending_ = false;
  ++documents_;
  framesTold_.clear();
  Q_EMIT DocumentBegun();
}

void BrowserControl::OnFrameReported(bool gone, bool reached, const QString& frame, const QStringList& texts) {
  const std::string number = frame.toStdString();
  const auto known = std::find_if(framesTold_.begin(), framesTold_.end(),
                                  [&number](const FrameReport& told) { return told.frame == number; });
  FrameReport report;
  report.frame = number;
  if (gone) {
    if (known == framesTold_.end()) return;
    framesTold_.erase(known);
    report.gone = true;
    Q_EMIT FrameReported(report);
    return;
  }
  report.address = texts.value(0).toStdString();
  report.beganAt = texts.value(1).toStdString();
  if (reached) {
    report.reached = true;
    Q_EMIT FrameReported(report);
    return;
  }
  report.arrived = ArrivedText(texts.value(2));
  report.html = PageHtmlOf(texts, 3);
  if (known != framesTold_.end()) {
    *known = report;
  } else {
    framesTold_.push_back(report);
  }
  Q_EMIT FrameReported(report);
}

void BrowserControl::OnDocumentReady(const QString& document) {
  // The document being left stays until the next one begins, and may be
  // parsed meanwhile: it is no longer what the user asked to see. Each
  // document is ready once.
  if (documentPending_ || document != shownDocument_ || document == readyDocument_) return;
  readyDocument_ = document;
  Q_EMIT DocumentReady();
}

void BrowserControl::Back() {
  if (ShowsSourceInThePagesPlace()) {
    Navigate(sourceShownFor_.toString().toStdString());
  } else if (history()->canGoBack()) {
    Go(history()->backItem().url(), &QWebEngineView::back);
  }
}

void BrowserControl::ShowSource() {
  const QUrl page = url();
  if (page.scheme() == QLatin1String(kViewSourceScheme) || page.isEmpty()) return;
  sourceShownFor_ = page;
  Navigate(std::string(kViewSourceScheme) + ":" + page.toString().toStdString());
}

bool BrowserControl::ShowsSourceInThePagesPlace() const {
  return !sourceShownFor_.isEmpty() &&
         url().toString() == QLatin1String(kViewSourceScheme) + QLatin1Char(':') + sourceShownFor_.toString();
}

void BrowserControl::Forward() {
  if (history()->canGoForward()) Go(history()->forwardItem().url(), &QWebEngineView::forward);
}

void BrowserControl::Refresh() { Go(url(), &QWebEngineView::reload); }

void BrowserControl::Go(const QUrl& address, void (QWebEngineView::*sameWay)()) {
  // 后退 or 前进 over a "#" of the document stays in it, as the "#" did.
  if (sameWay != &QWebEngineView::reload && WithinTheDocument(address, true)) {
    (this->*sameWay)();
    return;
  }
  // A fresh page has no history: it loads the address itself. A window
  // stays one.
  const bool window = openedWindow_ == page_;
  const bool fresh = BeginNavigation();
  if (fresh) {
    if (window) openedWindow_ = page_;
    setUrl(address);
  } else {
    (this->*sameWay)();
  }
}

void BrowserControl::Stop() { stop(); }
std::string BrowserControl::CurrentUrl() const { return url().toString().toStdString(); }

BrowserControl* BrowserControl::NewWindowTarget(const NewWindowRequest& request) {
  // The hand-over may leave this control's page behind.
  QWebEnginePage* opener = page();
  BrowserControl* target = newWindowRule_ ? newWindowRule_(request) : nullptr;
  if (target && target->page() && opener) NoteOpenedBy(*target->page(), *opener);
  if (target) {
    target->openedWindow_ = target->page_;
    // The window's contents take the place of the document the page
    // showed, which may still be in it (one behind a window it wrote):
    // nothing that document told stands for them. A window its opener
    // writes into tells no beginning of its own.
    target->ForgetTheDocumentShown();
    target->shownBeforeTheWindow_ = target->url();
    // The page takes the new window's contents once this has returned, and
    // the engine's request interceptor stays with the contents it had: the
    // page is given it again. The window's first document can then tell
    // who opened it.
    const QPointer<BrowserControl> taking = target;
    QMetaObject::invokeMethod(
        target,
        [taking] {
          if (!taking || !taking->page_) return;
          taking->page_->setUrlRequestInterceptor(taking->interceptor_);
          taking->AskWhoOpenedTheWindow();
        },
        Qt::QueuedConnection);
  }
  return target;
}

void BrowserControl::AskWhoOpenedTheWindow() {
  if (!openedBy_.empty() || !page_ || openedWindow_ != page_) return;
  // In our own world, where each document noted where it began, out of
  // the page's reach.
  const QPointer<BrowserControl> self = this;
  // The engine answers a page being destroyed with nothing, from its
  // destructor: the page is then no longer one of ours.
  const QPointer<QWebEnginePage> asked = page_;
  page_->runJavaScript(PageScriptSource("window_opener"), QWebEngineScript::ApplicationWorld,
                       [self, asked](const QVariant& result) {
                         if (!result.isValid() || !self) return;
                         if (self->page_ != asked || self->openedWindow_ != asked) return;
                         if (!self->openedBy_.empty()) return;
                         for (const QString& address : result.toStringList())
                           self->openedBy_.push_back(address.toStdString());
                         if (!self->openedBy_.empty()) Q_EMIT self->OpenerTold();
                       });
}

void UseChineseBrowserLanguage() {
  // The languages it asks servers for are the profile's (BrowserProfile).
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
}

std::string UnescapeAmpersands(std::string html) {
  std::string out;
  out.reserve(html.size());
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html.compare(i, 5, "&amp;") == 0) {
      out += '&';
      i += 4;
    } else {
      out += html[i];
    }
  }
  return out;
}

std::optional<std::string> BrowserControl::ReadBodyHtml(int timeoutMs, const StepEnded& ended) {
  std::optional<PageHtml> html = ReadPageHtml(timeoutMs, ended);
  if (!html) return std::nullopt;
  return std::move(html->body);
}

std::optional<BrowserControl::PageHtml> BrowserControl::ReadPageHtml(int timeoutMs, const StepEnded& ended) {
  struct Answer {
    bool done = false;
    bool given = false;  // a page destroyed before it answered gives no value
    QStringList texts;   // as parsed_body.js gives them (PageHtmlOf)
  };
  // Shared with the callback, which may come after this read gave up, or
  // not at all.
  auto answer = std::make_shared<Answer>();
  const std::shared_ptr<int> unanswered = page_->unanswered;
  ++*unanswered;
  // In a world of our own, so the page's scripts cannot change what the
  // read's script does.
  page_->runJavaScript(ParsedBodyScript(), QWebEngineScript::ApplicationWorld,
                       [answer, unanswered](const QVariant& result) {
                         --*unanswered;
                         answer->given = result.isValid();
                         answer->texts = result.toStringList();
                         answer->done = true;
                       });
  // A page that goes away (with its control, or left behind busy) answers
  // every script it owed at once, with no value.
  const auto answeredOrEnded = [&] { return answer->done || (ended && ended()); };
  // The player's time over a box or question of ours is not the page's:
  // the page answers once the box is answered, so the wait grows by the
  // time they were up over the window. One already up when the read began
  // stays up until this wait returns, so it gives nothing (the browser
  // window starts no read under one).
  const std::shared_ptr<QuestionsOver> boxTime = QuestionsOverWindow(window());
  const bool boxBelow = boxTime->Up();
  const int64_t boxAtStart = boxTime->Ms();
  int64_t credited = 0;
  for (int64_t wait = timeoutMs;;) {
    if (WaitPumpingUntil(answeredOrEnded, static_cast<int>(wait), 10) || boxBelow || IsQuitting()) break;
    const int64_t boxed = boxTime->Ms() - boxAtStart;
    if (boxed <= credited) break;
    wait = boxed - credited;
    credited = boxed;
  }
  if (!answer->done || !answer->given || answer->texts.isEmpty()) return std::nullopt;
  return PageHtmlOf(answer->texts, 0);
}

}  // namespace yz
