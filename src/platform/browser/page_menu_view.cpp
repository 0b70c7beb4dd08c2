#include "platform/browser/page_menu_view.h"

#include <QAction>
#include <QMenu>
#include <QUrl>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/browser/browser_view.h"
#include "platform/browser/download_grant_view.h"

namespace yz {
namespace {

// A page is saved as HTML under its title. A page without a title (the
// engine gives its address then) goes under the last part of its address's
// path without the query, or its folder's or host's name for an address
// that ends in "/".
QString PageFileName(const QString& title, const QUrl& url) {
  QString name = title;
  const QString address = url.toString();
  if (name.isEmpty() || address.endsWith(name) || address.endsWith(name + QLatin1Char('/'))) {
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    name = parts.isEmpty() ? url.host() : parts.back();
  }
  if (name.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
      name.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive)) {
    return name;
  }
  return name + QStringLiteral(".html");
}

// The source view shows the page at the address after "view-source:";
// saving it saves that page's source, as the server sends it.
QUrl SourceOf(const QUrl& shown) {
  if (shown.scheme() != QStringLiteral("view-source")) return shown;
  return QUrl(shown.toString().mid(static_cast<int>(sizeof("view-source:")) - 1));
}

// The menu's entry for the engine's action, in its place and under its
// caption, doing what the program does instead; nullptr when the menu does
// not offer the action.
QAction* ReplaceEntry(QMenu& menu, QAction* engines, const char* name) {
  if (!menu.actions().contains(engines)) return nullptr;
  auto* entry = new QAction(engines->text(), &menu);
  entry->setObjectName(QString::fromLatin1(name));
  entry->setEnabled(engines->isEnabled());
  menu.insertAction(engines, entry);
  menu.removeAction(engines);
  return entry;
}

// The menu's entries that save what the pointer was on, with where it
// comes from.
QUrl SavedByEntry(QWebEngineView& view, QAction* entry) {
  const QWebEngineContextMenuRequest* asked = view.lastContextMenuRequest();
  if (!asked) return {};
  if (entry == view.pageAction(QWebEnginePage::DownloadLinkToDisk)) return asked->linkUrl();
  if (entry == view.pageAction(QWebEnginePage::DownloadImageToDisk) ||
      entry == view.pageAction(QWebEnginePage::DownloadMediaToDisk)) {
    return asked->mediaUrl();
  }
  return {};
}

}  // namespace

// The engine's menu, with some entries replaced. The engine saves a page
// through a download folder of its own, which it makes in the home folder
// before it asks where: 保存页面 downloads the page's address, as the
// server sends it, and so asks like every other download. The engine shows
// a page's source as a new window, which takes the other browser's place
// without the page in its history: 查看页面源代码 shows it in the same
// browser, and 后退 there leads back to the page.
void ShowPageMenu(QWebEngineView& view, const QPoint& at) {
  // A menu for each right click; the engine's goes once it has closed.
  QMenu* menu = view.createStandardContextMenu();
  // An entry picked from the menu is the player's, however long the menu
  // stood open.
  QObject::connect(menu, &QMenu::triggered, &view, [&view](QAction* entry) {
    if (const QUrl saved = SavedByEntry(view, entry); !saved.isEmpty()) GrantSave(view.page(), view.window(), saved);
  });
  if (QAction* save = ReplaceEntry(*menu, view.pageAction(QWebEnginePage::SavePage), "SavePageAction")) {
    QObject::connect(save, &QAction::triggered, &view, [&view] {
      QWebEnginePage* page = view.page();
      if (!page) return;
      const QUrl source = SourceOf(page->url());
      GrantSave(page, view.window(), source);
      page->download(source, PageFileName(source == page->url() ? page->title() : QString(), source));
    });
  }
  if (auto* control = qobject_cast<BrowserControl*>(&view)) {
    if (QAction* source = ReplaceEntry(*menu, view.pageAction(QWebEnginePage::ViewSource), "ViewSourceAction"))
      QObject::connect(source, &QAction::triggered, control, &BrowserControl::ShowSource);
    // The engine greys its 后退 where the source took the page's place.
    QAction* back = control->ShowsSourceInThePagesPlace()
                        ? ReplaceEntry(*menu, view.pageAction(QWebEnginePage::Back), "BackAction")
                        : nullptr;
    if (back) {
      back->setEnabled(true);
      QObject::connect(back, &QAction::triggered, control, &BrowserControl::Back);
    }
  }
  menu->popup(view.mapToGlobal(at));
}

}  // namespace yz
