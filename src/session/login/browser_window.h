#pragma once
// The small web browser in which the user opens the game. Two browser
// controls take turns: a page's new window opens in the other control. Once
// a page's document has come, and again when its load has ended, the page
// reader looks for the game client's start parameters in it.
//
// Its parts stand in files of their own: the hand-over between the two
// browsers in browser_hand_over_window.cpp, the page reads in
// page_read_window.cpp, the hold on reconnects while a browser navigates
// in navigation_hold_window.cpp.

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/login/login_page.h"

class QAction;
class QCloseEvent;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolBar;

namespace yz {

class BrowserControl;
struct NewWindowRequest;
class QuestionsOver;
class ReconnectHold;

class BrowserWindow : public QMainWindow, public LoginPageView {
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
  // The address of the game page that wrote the window that browser shows
  // (one with no address of its own), or "": its page is that game page's.
  // The document that opened the window decides (BrowserControl::
  // WindowOpenedBy), not the page above it.
  std::string GamePageThatWrote(const BrowserControl& browser) const;
  // How many frames of the page that browser shows are watched now.
  std::size_t FramesWatched(const BrowserControl& browser) const;

  void OnBrowserWindowCreated();
  void OnBrowserToolbarButtonClicked(QAction* action);
  void OnGoButtonClicked();
  void OnBrowser1DocumentReady();
  void OnBrowser2DocumentReady();
  void OnBrowserDocumentBegun(const BrowserControl& browser);
  // The window browser shows told who opened it: one a game page wrote is
  // read, and watched.
  void OnWindowOpenerTold(BrowserControl& browser);
  void OnBrowser1DownloadComplete();
  void OnBrowser2DownloadComplete();
  void SetStatusPane(int pane, const std::string& text) override;
  std::string StatusPane(int pane) const;

  void BlankPages() override;
  void HideForLogin() override;
  void CloseAfterLogin() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildToolbar();
  void BuildAddressBar(QWidget* central);
  void BuildStatusBar();
  void OnBrowserWindowSizeChanged();
  // Whether a browser shows an address of its page's own: not an emptied
  // browser, nor a window that its opener wrote into (about:blank).
  static bool OwnAddress(const QUrl& address);
  // A page in from asks for a new window: to shows it, or nullptr refuses
  // it.
  BrowserControl* HandOver(BrowserControl* from, BrowserControl* to, const NewWindowRequest& request);
  // Puts front in the window's place and behind it behind, where its page
  // keeps quiet and starts no login; the reads left for front run.
  void PutInFront(BrowserControl& front, BrowserControl& behind);
  struct HandedOver;
  struct OpenedWindow;
  // Where closing a window goes back to: the page's address, with the
  // history of the browser that showed it (empty when it is not known).
  struct WayBack {
    QUrl address;
    QByteArray history;
  };
  // Where closing the window browser shows goes back to: its own page, or,
  // for a window its opener wrote into, the way back from that window.
  WayBack WayBackFrom(const BrowserControl& browser) const;
  // The place went back from a hand-over to a window with no address of
  // its own: closing that window still leads back the way it came.
  void KeepWayBack(const HandedOver& ended);
  // window is the window in front now, with its way back; the way back
  // from the window before it, if any, is kept under it.
  void OpenWindow(const OpenedWindow& window);
  // The player takes the window refused to from's page: to shows address,
  // as a window they opened.
  void OpenRefusedWindow(BrowserControl& from, BrowserControl& to, const QUrl& address);
  // A browser began to show a new document: the page that opened it as a
  // new window goes.
  void OnBrowserShowsNewDocument(const BrowserControl& browser);
  // The new window's first load ended with no document of its own (its
  // navigation turned out to be a download, failed, or was stopped): the
  // browser that opened it takes its place back, with its page as it was.
  void OnHandedOverLoaded(BrowserControl& to);
  // The page of a window that a page opened asks to close it: the page
  // that opened it takes its place back, as it was, or at the address it
  // showed when it was emptied (the way back from it, when it was a window
  // its own opener wrote into). Any other page's request changes nothing.
  void OnWindowCloseRequested(BrowserControl& window);
  // The address box shows the address of the browser in front, unless the
  // player is at its text.
  void ShowAddressOfBrowserShown();
  // arrival: the read at the document's readiness or at its load's end,
  // from which a game page's scripts get their time to write the
  // parameters; otherwise a read of the watch below.
  void PostLoginPageRead(BrowserControl* browser, bool arrival);
  // Reads a browser's page as asked at that navigation, then ends the
  // browser's hold and watches a game page that gave no parameters for
  // them. One read runs at a time: a read asked while another waits for its
  // page takes that one's place and runs in its frame. None runs while a
  // box, question or dialog of ours is up over the window, nor while the
  // browser is behind a window: it is left, a newer one of the browser in
  // its place, and runs from the event loop once they have returned and
  // the browser is in front.
  static void RunPageReads(BrowserWindow* window, BrowserControl* browser, uint64_t navigation, bool arrival);
  struct LeftRead {
    bool due = false;
    uint64_t navigation = 0;
    bool arrival = false;
  };
  // Runs the reads left, of a browser that is in front, once no box or
  // question of ours is up.
  static void RunReadsLeftForQuestions(BrowserWindow& window);
  // A game page (a document that began at an address of the game address
  // prefix, wherever its scripts move the address since, or a window that a
  // game page wrote into) is read every half second from the moment its
  // document begins, so its parameters are taken as soon as they have been
  // parsed, also while the rest of it arrives slowly or never, and its
  // scripts may write them later: until Timing::pageReadMs after its
  // document has wholly arrived, and again after its load's end; while it
  // still arrives, until Timing::pageArrivalMs after its beginning. A frame
  // of the game's pages that its read reaches gives it its time again when
  // it has been parsed and when its load ends. The player's time over our
  // boxes and questions does not count. By then, a page that showed a sign
  // of the game's client (ShowsTheGameClient) without a whole set is named
  // in the log, once, and so is one still arriving (the text still coming
  // is not read); one that has arrived and showed none is not named (a
  // portal on the prefix's letters). A game page's frame that no read of
  // the page reaches (of another origin) is read as it tells its body, and
  // watched the same way with its own time: it is named, by its address,
  // as a page would be. The watch follows the document shown: a navigation
  // that brings none (a download) does not end it, and the page being left
  // is neither read nor named. A frame that goes (it says so as its
  // document unloads, also each time it reloads itself) takes its watch with
  // it, and at most 32 frames are watched at once. A document's page and its
  // frames are named at most 32 times, each address once.
  struct WatchedFrame {
    std::string frame;  // the number it drew
    std::string address;
    int64_t until = 0;  // on the page's time (PageTime)
    bool arrived = false;
    bool client = false;
    bool over = false;  // its bound has passed
  };
  struct ParameterWatch {
    QTimer* timer = nullptr;  // the next round
    uint64_t document = 0;    // the document watched
    bool reading = false;     // the page itself is read each round
    int64_t until = 0;        // on the page's time (PageTime)
    bool timed = false;       // until has been set for the document
    bool noted = false;       // the page has been named in the log
    bool client = false;      // a read of the page showed a sign of the game's client
    bool arrived = false;     // the document has wholly arrived, or its load ended
    std::vector<WatchedFrame> frames;
    std::vector<std::string> named;  // the addresses named in the log for the document
  };
  ParameterWatch& WatchOf(const BrowserControl& browser);
  // The program's clock less the player's time over our boxes and
  // questions over the window.
  int64_t PageTime() const;
  // The watch of the document the browser shows, begun afresh for a new one.
  ParameterWatch& WatchOfDocument(const BrowserControl& browser);
  // arrival: the read at the document's readiness or its load's end, from
  // which the watch counts Timing::pageReadMs. client: that read showed a
  // sign of the game's client.
  void WatchForParameters(const BrowserControl& browser, bool arrival, bool client = false);
  void StopWatchingForParameters(const BrowserControl& browser);
  void OnParameterWatchTick(BrowserControl& browser);
  // Names address in the log as a game page that gave no parameters, unless
  // the watch named it, or 32 addresses, already.
  static void NameWithoutParameters(ParameterWatch& watch, const std::string& address);
  // A frame of the browser's page told of itself: a frame of the game's
  // pages that a read of the page reaches has the page read, with its own
  // time; one that told its body is read and watched.
  void OnFrameReported(BrowserControl& browser, const std::string& frame, const std::string& beganAt, bool reached);
  // A frame of the browser's page that told its body went: it is no longer
  // watched.
  void OnFrameGone(const BrowserControl& browser, const std::string& frame);
  // From the moment a browser begins to load a new document until a read of
  // that page has ended, the session in place starts no reconnect: the page
  // may start a login that replaces it. Never for long: the hold ends at
  // the latest Timing::pageReadMs after the navigation that began it,
  // however often the browser goes elsewhere meanwhile, as the read gives a
  // page up by then (停止 ends the load, and so the hold, at once). A
  // browser whose hold ran out takes no new one until a page of it has been
  // read, so a page that keeps sending itself to an address that never
  // answers holds nothing for long. A navigation that loads no new document
  // takes none.
  struct NavigationHold {
    std::unique_ptr<ReconnectHold> hold;
    QTimer* bound = nullptr;  // looks at the program's clock while the hold lives
    int64_t until = 0;        // on the program's clock, from the hold's first navigation
    bool ranOut = false;      // the bound ended the hold, and no page has been read since
  };
  NavigationHold& HoldOf(const BrowserControl& browser);
  void HoldReconnectsWhileNavigating(const BrowserControl& browser);
  // The read of the page at this navigation has ended.
  void EndNavigationHold(const BrowserControl& browser, uint64_t navigation);
  // Ends the browser's hold, and its running out.
  void EndNavigationHold(const BrowserControl& browser);
  void OnPageStopped(const BrowserControl& browser);
  void OnNavigationHoldBound(const BrowserControl& browser);
  void OnBackAction();
  void OnForwardAction();
  void OnRefreshAction();
  void OnStopAction();
  void OnLoginToggleAction();
  // Downloads of the window run: the player chooses whether they go on
  // without it, end with it, or the window stays.
  static void AskBeforeClosing(BrowserWindow& window);

  using Handler = void (BrowserWindow::*)();
  BrowserSettings settings_;
  QToolBar* toolbar_ = nullptr;
  QFrame* urlBar_ = nullptr;
  QComboBox* urlBox_ = nullptr;
  QPushButton* goButton_ = nullptr;
  QAction* loginToggle_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  BrowserControl* browser1_ = nullptr;
  BrowserControl* browser2_ = nullptr;
  std::vector<QLabel*> statusPanes_;
  std::vector<std::pair<QAction*, Handler>> toolbarHandlers_;
  NavigationHold navigationHolds_[2];  // Browser1's, Browser2's
  ParameterWatch parameterWatches_[2];
  bool closeAsked_ = false;     // the question before closing is up
  bool closeAnswered_ = false;  // the player chose to close
  // The last hand-over, until the new window shows a document or its
  // first load ends without one.
  struct HandedOver {
    BrowserControl* from = nullptr;
    BrowserControl* to = nullptr;
    uint64_t navigations = 0;  // to's, when it took the window
    QUrl asked;                // the window's address as the page asked for it
    bool addressCame = false;  // to has told an address of the window since
    QUrl wayBack;              // WayBackFrom(from) when the page asked
    QByteArray wayBackHistory;
  } handedOver_;
  // The window in front that showed a document of its own, and the browser
  // that opened it, emptied then, with the address it showed (or the way
  // back from it) and its history: until the window closes or the pages
  // are emptied for a login.
  struct OpenedWindow {
    BrowserControl* window = nullptr;
    BrowserControl* opener = nullptr;
    QUrl openerAddress;
    QByteArray openerHistory;
  } openedWindow_;
  // The windows that opened it, each with its way back, the one that
  // opened it last: closing the window in front gives back the one before
  // it, which may close in turn, down to the page the player opened first.
  // The oldest go beyond this many.
  static constexpr std::size_t kMostWindowsKept = 16;
  std::vector<OpenedWindow> earlierWindows_;
  LeftRead readsAfterQuestions_[2];
  int readsWaiting_[2] = {0, 0};              // reads of each browser's page that wait for it now
  std::shared_ptr<QuestionsOver> questions_;  // over this window
};

// The one browser window, or nullptr.
BrowserWindow* TheBrowserWindow();
// Opens the browser window (a new one when none is loaded, else the hidden
// one is shown again).
void ShowBrowserWindow(QWidget* owner);
}  // namespace yz
