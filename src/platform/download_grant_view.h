#pragma once
// Which downloads the player asked for. A download is the player's when it
// comes from a navigation that their click on a link or a form's button,
// their Return or their => began, or from a save they picked in the page
// menu: each gives a grant, tied to the address and the page, that the
// download takes when it comes, however long its server takes. The engine
// calls a page script's navigation a link click too, so a link click is the
// player's only when it goes to the link the pointer was on when they
// clicked, right after the click; a typed address no page can make.

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineView;

namespace yz {

// Watches the player's clicks and keys (once for the program): only what
// the window system delivers counts.
void WatchPlayersInput();

// A view whose window is a browser's: the player's input there may begin
// navigations.
void NoteBrowserView(QWebEngineView& view);

// Follows the navigations of a page that view shows, to learn which the
// player began; a view that takes a fresh page calls this for it.
void FollowPlayersNavigations(QWebEngineView& view, QWebEnginePage& page);

// The player picked a save of address in page's menu, in window.
void GrantSave(QWebEnginePage* page, QWidget* window, const QUrl& address);

// The window of the grant this download was given, taken; nothing for a
// download that no one asked for.
std::optional<QPointer<QWidget>> TakeGrant(const QWebEngineDownloadRequest& download);

// Where a dropped download is told: the browser window the player was last
// in, else the first browser's window.
QPointer<QWidget> BrowsersWindow();

}  // namespace yz
