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

bool BrowserControl::BeginNavigation() {
  ++navigations_;
  const bool leaveBusyPage = PageBusy();
  if (leaveBusyPage) {
    // The busy page's process would hold the next address back until its
    // script ends. The page goes from the event loop: this may run inside
    // one of its own signals (a load's end, a new window).
    BrowserPage* busy = page_;
    busy->Detach();
    disconnect(busy, nullptr, this, nullptr);
    busy->setUrlRequestInterceptor(nullptr);
    busy->setParent(nullptr);  // so that the view does not delete it when it lets go
    AttachPage(new BrowserPage(this));
    busy->setParent(this);
    busy->deleteLater();
  }
  Q_EMIT NavigationStarted();
  return leaveBusyPage;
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
  WaitPumpingUntil([&] { return answer->done || (ended && ended()); }, timeoutMs, 10);
  if (!answer->done || !answer->given) return std::nullopt;
  return UnescapeAmpersands(std::move(answer->html));
}

}  // namespace yz
