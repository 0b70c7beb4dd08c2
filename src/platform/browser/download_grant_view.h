#pragma once
// Which downloads the player asked for. A download is the player's when it
// comes from a navigation that their press on a link, their sending of a
// form or the address box began, from a link they pressed that the page
// downloads (a link with `download`), from what the page's handler of
// their press began (in the press's task, or through the timers, fetches
// and promises it started while the press lasts), or from a save they
// picked in the page menu: each gives a grant, tied to the address and the
// page, that the download takes when it comes, however long its server
// takes, also once the page has gone. The engine calls a page script's
// navigation a link click too, and a form the page's script sends a form's
// submission: what the player pressed and sent, and when the page handles
// their press, a script of ours in the page tells, from the events the
// browser marks as the user's (`isTrusted`), which no page can make.

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineScript>
#include <QWidget>
#include <optional>

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineUrlRequestInfo;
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

// The script that tells what the player pressed in a page and which form
// they sent, in a world the page's scripts do not see; its reports open
// with secret, which only the page that made them knows.
QWebEngineScript PlayersInputScript(const QString& secret);

// A script that runs as each document begins, in the page and in every
// frame, in the given world.
QWebEngineScript ScriptOfEveryFrame(const char* name, quint32 world, const QString& code);

// The script that tells, in the page's own world, what the page begins in
// the player's press or in what the handler of that press started while
// the engine still counts the press as active; its reports open with
// secret too.
QWebEngineScript PlayersTaskScript(const QString& secret);

// A report of those scripts in page, after the secret; false when it is not
// one.
bool PlayersInputReported(QWebEnginePage& page, const QString& report);

// Whether the new window opener asks for now is the player's: what our
// script said of what opens it, else the engine's word (engineSays).
bool OpensForThePlayer(QWebEnginePage& opener, bool engineSays);

// A new window of opener opened in opened: its first navigation may be the
// one the player's input in opener began.
void NoteOpenedBy(QWebEnginePage& opened, QWebEnginePage& opener);

// A request of page, as its interceptor sees it: the page menu's saves
// follow their server's redirects.
void NoteRequest(QWebEnginePage& page, const QWebEngineUrlRequestInfo& request);

// The address box sends page to address (the player's Return, =>, a pick
// from its list): a download that comes of it is theirs, however long ago
// they asked.
void GrantTyped(QWebEnginePage& page, const QUrl& address);

// Whether download may come from page. The engine's own answer reads a
// page that has gone without looking: this never asks it then.
bool MayComeFrom(const QWebEngineDownloadRequest& download, QWebEnginePage& page);

// The player picked a save of address in page's menu, in window.
void GrantSave(QWebEnginePage* page, QWidget* window, const QUrl& address);

// The window of the grant this download was given, taken (once that has
// closed, the browser window the player was last in, if any); nothing for
// a download that no one asked for. Never reads a page that has gone.
std::optional<QPointer<QWidget>> TakeGrant(const QWebEngineDownloadRequest& download);

// Where a dropped download is told: the browser window the player was last
// in, else the first browser's window.
QPointer<QWidget> BrowsersWindow();

}  // namespace yz
