#pragma once
// The boxes a web page asks the player through: its alert, confirm and
// prompt boxes, its question before it is left, and a site's request for a
// name and a password. They go through one service so tests can answer them
// without a box ever blocking; the program's own shows Chinese boxes over
// the page's window.
//
// A box blocks the window of its page only: that window takes no clicks or
// keys while the box is up, every other window of the program stays usable,
// and the window's close button still works (it ends the page and its
// boxes).

#include <optional>
#include <string>

class QWidget;

namespace yz {

enum class PageBoxKind { Alert, Confirm, Prompt, Leave };

struct PageBox {
  PageBoxKind kind = PageBoxKind::Alert;
  std::string host;         // the asking page's host, or how the page is named when it has none
  std::string text;         // the page's message (Alert, Confirm, Prompt)
  std::string defaultText;  // Prompt: the text the field starts with
  // Offer the player to stop this page's boxes: from its second box on.
  bool offerStop = false;
};

struct PageBoxAnswer {
  bool accepted = false;  // OK (Leave: leave the page)
  std::string text;       // Prompt: what the player typed
  bool stopPage = false;  // the player chose to stop the page's boxes
};

struct PageCredentials {
  std::string user;
  std::string password;
};

class PageBoxes {
 public:
  virtual ~PageBoxes() = default;
  // Shows the box over window and returns the player's answer; a box that
  // was dismissed answers as cancelled.
  virtual PageBoxAnswer Ask(QWidget* window, const PageBox& box) = 0;
  // A name and a password for host (realm: how the site names what it
  // guards, as plain text); nothing when the player cancelled.
  virtual std::optional<PageCredentials> AskCredentials(QWidget* window, const std::string& host,
                                                        const std::string& realm) = 0;
  // Closes, unanswered, every box that is up over window.
  virtual void Dismiss(QWidget* window) = 0;
};

PageBoxes& CurrentPageBoxes();
void SetPageBoxes(PageBoxes* boxes);  // nullptr restores the program's own

// How a box names the page that asks: its host, the whole address when it
// has none (a page of a file), or a Chinese word for a page with no address.
std::string PageBoxHost(const std::string& origin);

}  // namespace yz
