#pragma once
// The web page a browser control shows. It belongs to its control until the
// control leaves it behind (a busy page that the next address must not wait
// for), and opens a page's new window in the control the owner names.

#include <QPointer>
#include <QWebEnginePage>
#include <memory>

namespace yz {

class BrowserControl;

class BrowserPage : public QWebEnginePage {
  Q_OBJECT
 public:
  explicit BrowserPage(BrowserControl* owner);

  // Scripts asked of this page that it has not answered yet; shared with
  // their callbacks, which may outlive the page.
  const std::shared_ptr<int> unanswered = std::make_shared<int>(0);

  // The page was left behind by its control: it opens no window for it.
  void Detach() { owner_ = nullptr; }

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  QPointer<BrowserControl> owner_;
};

}  // namespace yz
