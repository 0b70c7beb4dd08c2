#pragma once
// The small web browser in which the user opens the game. Two browser
// controls take turns: a page's new window opens in the other control. When a
// page has finished downloading, the page reader looks for the game client's
// start parameters in it.

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QPushButton;
class QStatusBar;
class QToolBar;

namespace yz {

class BrowserControl;

// Where the game's servers live and which portals the address box offers.
// Kept in Setting/WebSet.ini so they can be changed without a new build.
struct BrowserSettings {
  std::string gameHostMarker;
  std::string gameUrlPrefix;
  std::vector<std::string> platformAddresses;
};
BrowserSettings LoadBrowserSettings();

class BrowserWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit BrowserWindow(QWidget* parent = nullptr);
  ~BrowserWindow() override;

  BrowserControl* browser1() const { return browser1_; }
  BrowserControl* browser2() const { return browser2_; }
  BrowserControl* CurrentBrowser() const;
  QToolBar* toolbar() const { return toolbar_; }
  QFrame* urlBar() const { return urlBar_; }
  QComboBox* urlBox() const { return urlBox_; }
  const BrowserSettings& settings() const { return settings_; }

  void OnBrowserWindowCreated();
  void OnBrowserToolbarButtonClicked(QAction* action);
  void OnGoButtonClicked();
  void OnBrowser1NavigateComplete(const QString& url);
  void OnBrowser2NavigateComplete(const QString& url);
  void OnBrowser1DownloadComplete();
  void OnBrowser2DownloadComplete();
  void SetStatusPane(int pane, const std::string& text);
  std::string StatusPane(int pane) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnBrowserWindowSizeChanged();
  void HandOver(BrowserControl* from, BrowserControl* to);

  BrowserSettings settings_;
  QToolBar* toolbar_ = nullptr;
  QFrame* urlBar_ = nullptr;
  QComboBox* urlBox_ = nullptr;
  QPushButton* goButton_ = nullptr;
  BrowserControl* browser1_ = nullptr;
  BrowserControl* browser2_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
};

// The one browser window, or nullptr.
BrowserWindow* TheBrowserWindow();
// Opens the browser window (a new one when none is loaded, else the hidden
// one is shown again).
void ShowBrowserWindow(QWidget* owner);

// Whether an address belongs to the game's servers: it is an http or https
// address whose host holds the marker, in any letter case. The user part,
// port, path, query and fragment never count.
bool IsGameHostAddress(std::string_view address, std::string_view marker);

// Reads the page of a browser whose download completed and, when it is the
// game page of one of the game's servers, runs the login.
void ReadLoginPage(BrowserWindow& window, BrowserControl& browser);
// The part that works on the page's text: a page holding "&ip=" is parsed
// and, when it names a server, handed to the login runner. Pages are read
// until one names a player; after that, none.
void ReadLoginPageText(std::string_view html);
using LoginRunner = std::function<void(struct SessionContext&)>;
void SetLoginRunner(LoginRunner runner);

}  // namespace yz
