#pragma once
// Which downloads the player asked for. A download is the player's when a
// frame began it, or began the navigation it comes from, while the engine
// counted the player's press there (its user activation, which no page can
// give), or, in a frame still at its first empty document or new, which
// tells nothing of its navigations, when a document the press counted for
// sent it there; when it comes from the address box, from a window opened
// for the player, or from a save they picked in the page menu; or when the
// page began it just after the player answered one of its boxes. Each gives a
// grant, tied to the address and the page, that the download takes when it
// comes, however long its server takes, also once the page has gone.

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

// A script that runs as each document begins, in the page and in every
// frame, in the given world.
QWebEngineScript ScriptOfEveryFrame(const char* name, quint32 world, const QString& code);

// The script that tells, from every frame of a page, what that frame
// begins and whether the engine counted the player's press then, in a
// world the page's scripts do not see; its reports open with secret, which
// only the page that made them knows.
QWebEngineScript PlayersNavigationsScript(const QString& secret);

// A report of that script in page, after the secret (what a frame began,
// or a press of the player's the engine counted there); false when it is
// not one.
bool PlayersInputReported(QWebEnginePage& page, const QString& report);

// A page that goes (its browser closes, or it is left for a fresh one)
// while a navigation the player began there waits for its server: true
// when page is kept for it, no longer owned by what showed it, and deleted
// once that navigation has ended, at the latest before the engine's profile
// goes at the program's end; false when page may go.
bool KeepWhileThePlayersNavigationWaits(QWebEnginePage& page);

// The player answered a box of page: the downloads the page begins just
// after continue their press.
void NoteBoxAnswered(QWebEnginePage& page);

// Whether the new window opener asks for now is the player's: the engine's
// word (engineSays), which its first navigation then takes too.
bool OpensForThePlayer(QWebEnginePage& opener, bool engineSays);

// A new window of opener opened in opened: its first navigation may be the
// one the player's input in opener began.
void NoteOpenedBy(QWebEnginePage& opened, QWebEnginePage& opener);

// A request of page, as its interceptor sees it: the page menu's saves
// follow their server's redirects, and a frame that told nothing of its
// navigation is the player's when the document that sent it there is one
// their press counts for.
void NoteRequest(QWebEnginePage& page, const QWebEngineUrlRequestInfo& request);

// The address box sends page to address (the player's Return, =>, a pick
// from its list): a download that comes of it is theirs, however long ago
// they asked.
void GrantTyped(QWebEnginePage& page, const QUrl& address);

// Whether download may come from page. The engine's own answer reads a
// page that has gone without looking: this never asks it then.
bool MayComeFrom(const QWebEngineDownloadRequest& download, QWebEnginePage& page);

// The page download comes from, or nullptr. Where a page that asked for
// its address has gone (a page's own download may come just after its page
// went), the page that asked for it last while that lives: the engine's own
// answer would read the gone page without looking.
QWebEnginePage* PageOfDownload(const QWebEngineDownloadRequest& download);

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
