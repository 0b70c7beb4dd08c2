#pragma once
// The model behind the browser window: where the game's servers live, which
// addresses belong to them, reading a game page's text for the login, and
// what the login asks of the window it started from.

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yz {

struct SessionContext;

// Where the game's servers live and which portals the address box offers.
// Kept in Setting/WebSet.ini so they can be changed without a new build.
struct BrowserSettings {
  std::string gameHostMarker;
  std::string gameUrlPrefix;
  std::vector<std::string> platformAddresses;
};
BrowserSettings LoadBrowserSettings();

// Whether an address belongs to the game's servers: it is an http or https
// address whose host holds the marker, in any letter case. The user part,
// port, path, query and fragment never count.
bool IsGameHostAddress(std::string_view address, std::string_view marker);
// Whether an address is an http or https one.
bool IsWebAddress(std::string_view address);

// Whether an address is one of the game's own pages: on the game's servers
// and beginning with the game address prefix.
bool IsGamePageAddress(std::string_view address, std::string_view marker, std::string_view prefix);
// Whether a text of a page (its body, or a frame of its own) shows a sign of
// the game's client: the address key of its parameters, as the page format
// writes it, even where the rest of the set has not come (yet).
bool ShowsTheGameClient(std::string_view html);

// The part of reading a page that works on its text: the first whole set of
// the game's start parameters in it (FindWholeLoginParameters) is parsed and
// handed to the login runner; a text that holds none starts nothing and
// leaves later texts to be read. Once a login has begun (pageLoginDone)
// nothing is read. arrived: the text is that of a document that has wholly
// arrived, not one still being received. True when the read of this page
// is over: the text gave its parameters, or no login may begin any more.
bool ReadLoginPageText(std::string_view html, bool arrived = true);
// The browser window was opened again: its pages may start a login unless
// the session is logged in and connected. A session whose connection is
// down (also one whose reconnects keep dropping) is replaced from here.
void ReopenPageLogin();
// A page refused by the game-host rule that still carries a game's start
// parameters most likely means the marker setting does not fit the user's
// servers: say so once per address, naming the setting. Reading the page
// costs a wait, so the window asks first whether the address was noted.
bool RefusedGamePageNoted(std::string_view address);
void NoteRefusedGamePage(std::string_view address, std::string_view marker, std::string_view html, bool arrived);
// A game page that did not answer the read in time (its scripts kept it
// busy): one line names it and asks the user to reload it, unless a login
// from the page has begun meanwhile. The read asks about the quit first.
void NoteUnansweredGamePage(std::string_view address);
// The line that names such a page.
std::string UnansweredGamePageLine(std::string_view address);
// A game page that gave no whole set of start parameters while it was
// watched for them, though it showed a sign of the game's client or never
// wholly arrived: one line names it and asks the user to reload it, unless
// a login from a page has begun meanwhile.
void NoteGamePageWithoutParameters(std::string_view address);
std::string GamePageWithoutParametersLine(std::string_view address);
using LoginRunner = std::function<void(SessionContext&)>;
void SetLoginRunner(LoginRunner runner);

// What the login does to the browser window it was started from.
class LoginPageView {
 public:
  // Both browsers to an empty page, so the game stops running twice.
  virtual void BlankPages() = 0;
  virtual void SetStatusPane(int pane, const std::string& text) = 0;
  // Hidden while the login runs, so the user can try again after a failure.
  virtual void HideForLogin() = 0;
  // Closed once the login is done. Destroyed from the event loop, maybe a
  // wait of an older login below this one: logins hold the window only
  // through a handle, and never run inside its signals.
  virtual void CloseAfterLogin() = 0;

 protected:
  ~LoginPageView() = default;
};

// The open browser window as the login sees it; a view that is gone reads
// as nullptr, also across waits.
class LoginPageHandle {
 public:
  LoginPageHandle() = default;
  LoginPageHandle(QObject* object, LoginPageView* view) : object_(object), view_(view) {}
  LoginPageView* get() const { return object_ ? view_ : nullptr; }
  LoginPageView* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  QPointer<QObject> object_;
  LoginPageView* view_ = nullptr;
};
// The browser window registers itself when it is built.
void SetLoginPage(LoginPageHandle page);
LoginPageHandle TheLoginPage();

}  // namespace yz
