#include "platform/browser_view.h"

#include <QLocale>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QWebEngineHistory>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <memory>

#include "platform/browser_download_view.h"
#include "platform/browser_page_view.h"
#include "platform/pump.h"

namespace yz {

namespace {

// Frame navigations do not raise load events of their own; their requests
// are seen here and reported as navigations of the page.
class FrameWatcher : public QWebEngineUrlRequestInterceptor {
 public:
  explicit FrameWatcher(BrowserControl* owner) : QWebEngineUrlRequestInterceptor(owner), owner_(owner) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeSubFrame) return;
    const QString url = info.requestUrl().toString();
    QPointer<BrowserControl> owner = owner_;
    QMetaObject::invokeMethod(
        owner_,
        [owner, url] {
          if (owner) Q_EMIT owner->NavigateComplete(url);
        },
        Qt::QueuedConnection);
  }

 private:
  QPointer<BrowserControl> owner_;
};

// The engine tells no one when a page's main document has begun or has
// been parsed. Scripts of our own, in a world the page's scripts do not
// see, run then and say so on the console, where the page the control makes
// hears them. A page can give its own lines any source name it likes, so
// our lines open with a secret of the page (drawn when the page is made,
// known to our scripts alone) and name the document they come from by a
// number it draws as it begins.
constexpr const char* kDocumentScript = "yz-document";

QString PageSecret() {
  QString secret;
  for (int i = 0; i < 4; ++i) secret += QString::number(QRandomGenerator::system()->generate64(), 36);
  return secret;
}

QWebEngineScript DocumentScript(const QString& name, QWebEngineScript::InjectionPoint point, const QString& code) {
  QWebEngineScript script;
  script.setName(name);
  script.setInjectionPoint(point);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(code);
  return script;
}

}  // namespace

// The page a control makes: a BrowserPage that also reports to the control
// when its main document begins and when it has been parsed. (A busy page
// left behind reports nothing before it goes: its scripts do not run.)
class ControlPage final : public BrowserPage {
 public:
  explicit ControlPage(BrowserControl* owner) : BrowserPage(owner), owner_(owner), secret_(PageSecret()) {
    const QString name = QString::fromLatin1(kDocumentScript);
    // The secret is a string of digits and letters: it needs no quoting.
    const QString say = QStringLiteral("console.log('%1 ' + %2 + ' ' + yzDocument);").arg(secret_);
    scripts().insert(
        DocumentScript(name + QStringLiteral("-begun"), QWebEngineScript::DocumentCreation,
                       QStringLiteral("var yzDocument = crypto.getRandomValues(new Uint32Array(2)).join('.');") +
                           say.arg(QStringLiteral("'begun'"))));
    scripts().insert(DocumentScript(name + QStringLiteral("-ready"), QWebEngineScript::DocumentReady,
                                    say.arg(QStringLiteral("'ready'"))));
  }

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override {
    const QString ours = secret_ + QLatin1Char(' ');
    if (!message.startsWith(ours)) {
      BrowserPage::javaScriptConsoleMessage(level, message, line, source);
      return;
    }
    // Only the page in the control's place reports: one left behind goes.
    if (!owner_ || owner_->page_ != this) return;
    const QStringList words = message.mid(ours.size()).split(QLatin1Char(' '));
    if (words.size() != 2) return;
    if (words[0] == QStringLiteral("begun")) owner_->OnDocumentBegun(words[1]);
    if (words[0] == QStringLiteral("ready")) owner_->OnDocumentReady(words[1]);
  }

 private:
  QPointer<BrowserControl> owner_;
  const QString secret_;
};

BrowserControl::BrowserControl(QWidget* parent) : QWebEngineView(parent) {
  interceptor_ = new FrameWatcher(this);
  AttachPage(new ControlPage(this));
  // The view's menu and the profile's downloads, once: a fresh page that
  // takes a busy one's place is shown by the same view, of the same profile.
  AskWhereToSave(*this);
}

BrowserControl::~BrowserControl() {
  if (page_) page_->setUrlRequestInterceptor(nullptr);
}

void BrowserControl::AttachPage(BrowserPage* page) {
  page_ = page;
  // The new page's documents are its own.
  shownDocument_.clear();
  readyDocument_.clear();
  setPage(page);
  page->setUrlRequestInterceptor(interceptor_);
  // A new document: asked of the control, or begun by the page (a link, a
  // script, a frame that sends the page elsewhere). The engine asks about
  // every one of the main frame, also while the page is still loading,
  // when it raises no second loadStarted. Navigations within the document
  // it does not ask about, nor about:blank, which no login comes from.
  connect(page, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest& request) {
    if (request.isMainFrame()) NewDocumentStarting();
  });
  connect(page, &QWebEnginePage::loadStarted, this, &BrowserControl::DownloadBegin);
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
    Q_EMIT NavigateComplete(url().toString());
    Q_EMIT DownloadComplete();
  });
}

void BrowserControl::NewDocumentStarting() {
  ++navigations_;
  documentPending_ = true;
  Q_EMIT NavigationStarted();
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
  // What the user set on the view stays with it.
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
  // Leaving the page by navigating would run its leave handler, which may
  // ask the player whether to leave: a fresh page asks nothing.
  // Like every about:blank, the empty page holds nothing back: no login
  // comes from it.
  ++navigations_;
  ReplacePage();
  setUrl(QUrl(QStringLiteral("about:blank")));
}

void BrowserControl::Navigate(const std::string& url) {
  BeginNavigation();
  setUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

void BrowserControl::OnDocumentBegun(const QString& document) {
  shownDocument_ = document;
  documentPending_ = false;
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
  if (history()->canGoBack()) Go(history()->backItem().url(), &QWebEngineView::back);
}

void BrowserControl::Forward() {
  if (history()->canGoForward()) Go(history()->forwardItem().url(), &QWebEngineView::forward);
}

void BrowserControl::Refresh() { Go(url(), &QWebEngineView::reload); }

void BrowserControl::Go(const QUrl& address, void (QWebEngineView::*sameWay)()) {
  // A fresh page has no history: it loads the address itself.
  const bool fresh = BeginNavigation();
  if (fresh) {
    setUrl(address);
  } else {
    (this->*sameWay)();
  }
}

void BrowserControl::Stop() { stop(); }
std::string BrowserControl::CurrentUrl() const { return url().toString().toStdString(); }

BrowserControl* BrowserControl::NewWindowTarget() { return newWindowTarget_ ? newWindowTarget_() : nullptr; }

void UseChineseBrowserLanguage() {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
  QWebEngineProfile::defaultProfile()->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh"));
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
  struct Answer {
    bool done = false;
    bool given = false;  // a page destroyed before it answered gives no value
    std::string html;
  };
  // Shared with the callback, which may come after this read gave up, or
  // not at all.
  auto answer = std::make_shared<Answer>();
  const std::shared_ptr<int> unanswered = page_->unanswered;
  ++*unanswered;
  page_->runJavaScript(QStringLiteral("document.body ? document.body.outerHTML : ''"),
                       [answer, unanswered](const QVariant& result) {
                         --*unanswered;
                         answer->given = result.isValid();
                         answer->html = result.toString().toStdString();
                         answer->done = true;
                       });
  // A page that goes away (with its control, or left behind busy) answers
  // every script it owed at once, with no value.
  const auto answeredOrEnded = [&] { return answer->done || (ended && ended()); };
  // The player's time over a box of the page is not the page's: the page
  // answers once the box is answered, so the wait grows by the time its
  // boxes were up. A box already up when the read began stays up until
  // this wait returns, so it gives nothing.
  const std::shared_ptr<PageBoxTime> boxTime = page_->boxTime;
  const bool boxBelow = boxTime->BoxUp();
  const int64_t boxAtStart = boxTime->Ms();
  int64_t credited = 0;
  for (int64_t wait = timeoutMs;;) {
    if (WaitPumpingUntil(answeredOrEnded, static_cast<int>(wait), 10) || boxBelow || IsQuitting()) break;
    const int64_t boxed = boxTime->Ms() - boxAtStart;
    if (boxed <= credited) break;
    wait = boxed - credited;
    credited = boxed;
  }
  if (!answer->done || !answer->given) return std::nullopt;
  return UnescapeAmpersands(std::move(answer->html));
}

}  // namespace yz
