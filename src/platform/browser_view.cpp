#include "platform/browser_view.h"

#include <QLocale>
#include <QMetaObject>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <memory>

#include "platform/browser_download_view.h"
#include "platform/pump.h"

namespace yz {

class BrowserPage : public QWebEnginePage {
 public:
  explicit BrowserPage(BrowserControl* owner) : QWebEnginePage(owner), owner_(owner) {}

 protected:
  QWebEnginePage* createWindow(WebWindowType) override {
    if (!owner_) return nullptr;
    Q_EMIT owner_->NewWindowRequested();
    BrowserControl* target = owner_->NewWindowTarget();
    return target ? target->page() : nullptr;
  }

 private:
  QPointer<BrowserControl> owner_;
};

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
  auto* page = new BrowserPage(this);
  setPage(page);
  interceptor_ = new FrameWatcher(this);
  page->setUrlRequestInterceptor(interceptor_);
  connect(page, &QWebEnginePage::loadStarted, this, [this] { Q_EMIT DownloadBegin(); });
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
    Q_EMIT NavigateComplete(url().toString());
    Q_EMIT DownloadComplete();
  });
  AskWhereToSave(*this);
}

BrowserControl::~BrowserControl() {
  if (page()) page()->setUrlRequestInterceptor(nullptr);
}

void BrowserControl::Navigate(const std::string& url) { setUrl(QUrl::fromUserInput(QString::fromStdString(url))); }

void BrowserControl::Back() { back(); }
void BrowserControl::Forward() { forward(); }
void BrowserControl::Refresh() { reload(); }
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
    std::string html;
  };
  // Shared with the callback, which may come after this read gave up, or
  // not at all.
  auto answer = std::make_shared<Answer>();
  QPointer<BrowserControl> self = this;
  page()->runJavaScript(QStringLiteral("document.body ? document.body.outerHTML : ''"),
                        [answer](const QVariant& result) {
                          answer->html = result.toString().toStdString();
                          answer->done = true;
                        });
  WaitPumpingUntil([&] { return answer->done || !self || (ended && ended()); }, timeoutMs, 10);
  if (!answer->done) return std::nullopt;
  return UnescapeAmpersands(std::move(answer->html));
}

}  // namespace yz
