#include "platform/browser_view.h"

#include <QLocale>
#include <QMetaObject>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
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

}  // namespace

BrowserControl::BrowserControl(QWidget* parent) : QWebEngineView(parent) {
  interceptor_ = new FrameWatcher(this);
  AttachPage(new BrowserPage(this));
}

BrowserControl::~BrowserControl() {
  if (page_) page_->setUrlRequestInterceptor(nullptr);
}

void BrowserControl::AttachPage(BrowserPage* page) {
  page_ = page;
  setPage(page);
  page->setUrlRequestInterceptor(interceptor_);
  connect(page, &QWebEnginePage::loadStarted, this, [this] {
    // Also a link or a script of the page: the page is going elsewhere.
    ++navigations_;
    Q_EMIT NavigationStarted();
    Q_EMIT DownloadBegin();
  });
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
    Q_EMIT NavigateComplete(url().toString());
    Q_EMIT DownloadComplete();
  });
  AskWhereToSave(*this);
}

bool BrowserControl::PageBusy() const { return *page_->unanswered > 0; }

void BrowserControl::ReplacePage() {
  // The page goes from the event loop: this may run inside one of its own
  // signals (a load's end, a new window), or under one of its boxes.
  BrowserPage* old = page_;
  disconnect(old, nullptr, this, nullptr);
  old->setUrlRequestInterceptor(nullptr);
  old->setParent(nullptr);  // so that the view does not delete it when it lets go
  AttachPage(new BrowserPage(this));
  old->setParent(this);
  old->Retire();
}

bool BrowserControl::BeginNavigation() {
  ++navigations_;
  // The busy page's process would hold the next address back until its
  // script ends.
  const bool leaveBusyPage = PageBusy();
  if (leaveBusyPage) ReplacePage();
  Q_EMIT NavigationStarted();
  return leaveBusyPage;
}

void BrowserControl::Empty() {
  // Leaving the page by navigating would run its leave handler, which may
  // ask the player whether to leave: a fresh page asks nothing.
  ++navigations_;
  ReplacePage();
  Q_EMIT NavigationStarted();
  setUrl(QUrl(QStringLiteral("about:blank")));
}

void BrowserControl::Navigate(const std::string& url) {
  BeginNavigation();
  setUrl(QUrl::fromUserInput(QString::fromStdString(url)));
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
  if (BeginNavigation()) {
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
