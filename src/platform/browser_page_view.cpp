/*
 * A page's request for a new window signals its control first, then loads in the page of the
 * control it names; once detached, none opens.
 */
#include "platform/browser_page_view.h"

#include "platform/browser_view.h"

namespace yz {

BrowserPage::BrowserPage(BrowserControl* owner) : QWebEnginePage(owner), owner_(owner) {}

QWebEnginePage* BrowserPage::createWindow(WebWindowType) {
  if (!owner_) return nullptr;
  Q_EMIT owner_->NewWindowRequested();
  BrowserControl* target = owner_->NewWindowTarget();
  return target ? target->page() : nullptr;
}

}  // namespace yz
