#pragma once
// An embedded web browser with the operations and events the login's browser
// window needs: navigate, back, forward, refresh, stop, the current address,
// handing a page's new window to another control, download-complete events,
// and reading the page's body HTML and what its frames tell of theirs.
//
// A page whose script keeps it busy answers nothing until the script lets
// go, and the engine serves every page of a site that a view goes to from
// the same page process: the next address would load only once the old
// script ends. So a control that goes elsewhere while a script it asked is
// still unanswered leaves the busy page behind and loads the address in a
// fresh one.

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pump.h"

class QLabel;
class QResizeEvent;
class QWebEngineDownloadRequest;
class QWebEngineUrlRequestInterceptor;

namespace yz {

class BrowserPage;
class BrowserControl;

// A page's request for a new window, as the engine gives it.
struct NewWindowRequest {
  QUrl address;       // where the window is to go; a page may leave it empty and send it later
  bool playersPress;  // begun by the player's click or key on the page (OpensForThePlayer)
};

// Where a page's request for a new window goes: the control that shows the
// window, or nullptr to refuse it.
using NewWindowRule = std::function<BrowserControl*(const NewWindowRequest&)>;

class BrowserControl : public QWebEngineView {
  Q_OBJECT
 public:
  explicit BrowserControl(QWidget* parent = nullptr);
  ~BrowserControl() override;

  // The address box's navigation (the player's Return, =>, a pick from its
  // list): a download that comes of it is the player's. The program's own
  // steps go elsewhere with Replace() or Empty().
  void Navigate(const std::string& url);
  // Back; from the source view that ShowSource() put in the page's place,
  // back to the page.
  void Back();
  void Forward();
  void Refresh();
  void Stop();
  std::string CurrentUrl() const;
  // Shows the source of the page shown. The engine shows it in the page's
  // own place in the history, so nothing is left to go back to: Back()
  // shows the page again.
  void ShowSource();
  // Whether the control shows the source that ShowSource() put in its
  // page's place.
  bool ShowsSourceInThePagesPlace() const;
  // Navigations so far: those asked of the control (navigate, back, forward,
  // refresh), counted at once, before their load starts, and every new
  // document that the engine then begins to load in the page's main frame,
  // also one the page began itself (a link, a script, a frame that sends the
  // page elsewhere), even while the page is still loading. A reader compares
  // two readings to learn whether the control went elsewhere.
  uint64_t Navigations() const { return navigations_; }
  // Documents the control has shown so far: a new one began, the page's
  // process ended, or the page was replaced. The engine's own page for an
  // address it could not load reports no beginning: the navigation still
  // waits for its document. A reader of one document
  // compares two readings.
  uint64_t Documents() const { return documents_; }
  // A navigation began and no new document has come of it yet: the page
  // shows the document being left.
  bool DocumentPending() const { return documentPending_; }
  // The address the document shown began at, before any script of it could
  // move it (history.replaceState, pushState); the address shown while no
  // document of the control reported its beginning, or while a navigation
  // waits for its document (the engine's own page for an address it could
  // not load reports none).
  std::string DocumentAddress() const;

  // Empties the control to "about:blank" for the program's own steps (a
  // login, a hand-over): the page goes without being asked whether it may
  // be left, and its boxes end unanswered. Counted as a navigation.
  void Empty();
  // Leaves the page the same way and loads url in its place: for the
  // program's own steps that replace the page the player has up.
  void Replace(const std::string& url);
  // The control's history (its pages, the one shown, and what each keeps
  // of itself), to show again with Restore().
  QByteArray SavedHistory() const;
  // Leaves the page the same way and shows, in a fresh page, the history
  // saved from another page, at the page it showed, loaded again (back and
  // forward go through that history), or url when that cannot be restored:
  // for the program's own steps that give back a page it emptied.
  // asWindow: the page is a window a page opened, as for a new window
  // (WindowCloseRequested).
  void Restore(const QByteArray& history, const std::string& url, bool asWindow);
  // Opens url as a new window that the player asked for (a window a page
  // was refused, taken by the player): in a fresh page, whose page may
  // close it (WindowCloseRequested) whatever it goes on to; a download that
  // comes of it is the player's.
  void OpenAsNewWindow(const std::string& url);

  // The engine asks for a new download: told by the download's handler
  // before anything may end the request.
  static void NoteDownloadRequested(const QWebEngineDownloadRequest& download);

  // A control hidden (setVisible(false), hide()) is set behind another,
  // where nobody sees its page: the page keeps quiet until the control is
  // shown again. Its sound is off, and it asks the player nothing: its
  // boxes end unanswered as for a page being left, and a site's password
  // question is not put.
  void setVisible(bool visible) override;
  bool Behind() const { return behind_; }

  // Where a page's requests for new windows go, by the request.
  void SetNewWindowRule(NewWindowRule rule) { newWindowRule_ = std::move(rule); }
  // Every request to target, whatever it asks; nullptr refuses them all.
  void SetNewWindowTarget(std::function<BrowserControl*()> target) {
    newWindowRule_ = target ? [target](const NewWindowRequest&) { return target(); } : NewWindowRule();
  }

  // The body's outer HTML as the page now has it, with the "&amp;" that the
  // engine writes into attribute values turned back into "&" so parameters
  // read as the page wrote them; "" when the page has no body. Of a
  // document still being received, only what has been wholly parsed: the
  // node the parser is at (the last one, a text or a script that may still
  // grow) is left out. The page
  // answers once its scripts let it, so a busy page answers late: nothing
  // when it has not answered within timeoutMs, or the read ended first
  // (ended() came true, the program began to quit, or the control or its
  // page was destroyed). The time a box or question of ours is up over the
  // control's window is the player's, not the page's: it is added to the
  // wait.
  // Nothing here touches the control after the wait.
  // Besides the body, the page's frames that it can read (those of its own
  // origin, at any depth, in document order) give their addresses and
  // bodies the same way, with the address each frame's document began at,
  // before its scripts could move it (about:blank for one the page wrote
  // into an empty frame, about:srcdoc for a srcdoc frame). Each says
  // whether its document has wholly arrived (been parsed to its end) or is
  // still being received.
  struct PageHtml {
    std::string body;
    bool arrived = false;
    struct Frame {
      std::string address;
      std::string beganAt;
      std::string body;
      bool arrived = false;
    };
    std::vector<Frame> frames;
  };
  std::optional<PageHtml> ReadPageHtml(int timeoutMs, const StepEnded& ended);
  // What a frame of the page told of itself, from our script in every
  // frame. A frame that no read of the main document reaches (one whose
  // parent is of another origin, at any depth) tells its parsed body and
  // those of the frames below it that it reaches, as ReadPageHtml gives
  // them: once it has been parsed, at its load's end and as it changes.
  // Any other frame tells only that it has been parsed or its load ended
  // (reached: ReadPageHtml reads it).
  struct FrameReport {
    std::string frame;    // a number the frame drew
    std::string address;  // its address now
    std::string beganAt;  // where its document began
    bool reached = false;
    bool arrived = false;  // wholly parsed
    bool gone = false;     // it went (its document unloaded): a report of this alone
    PageHtml html;
  };
  // The latest report of each frame of the document shown that told its
  // body, in the order they first told; a frame that went is left out.
  const std::vector<FrameReport>& FramesTold() const { return framesTold_; }
  // The body alone.
  std::optional<std::string> ReadBodyHtml(int timeoutMs, const StepEnded& ended);
  // For a window that a page opened: where the document that opened it
  // began (a page or a frame of one), then each document above that one
  // that the window can read (those of its origin), up to the highest, as
  // the window's first document sees them; a document with no such note
  // (the empty one a window starts with) by the address it shows. The
  // engine names no opener, so the window's page is asked once it has
  // taken the window, and again at its loads' ends until it has told
  // (OpenerTold). Kept for the window whatever it shows later; empty for a
  // page that no page opened, and for one whose opener it cannot read.
  const std::vector<std::string>& WindowOpenedBy() const { return openedBy_; }

 Q_SIGNALS:
  void DownloadBegin();
  void DownloadComplete();
  // A new document began in the page's main frame, at CurrentUrl(): its
  // HTML comes from here on.
  void DocumentBegun();
  // The page's main document has been parsed (DOMContentLoaded): its HTML
  // is all there, while pictures, frames and what scripts do later may still
  // be on their way, and the load may never end.
  void DocumentReady();
  // The page asked for a new window; emitted before the hand-over.
  void NewWindowRequested();
  // The page shows a window that a page opened (it took the window's
  // contents, or was opened or given back as such: OpenAsNewWindow,
  // Restore) and asks to close it (window.close()), whatever it has gone on
  // to since in that page. Emitted from the event loop; a page the control
  // was not given as a window asks nothing.
  void WindowCloseRequested();
  // The page's process ended (killed, out of memory) while it showed a
  // document: the control says so over the page until the next address,
  // and counts it as a navigation, as the document is gone. Its boxes have
  // ended unanswered.
  void PageStopped();
  // The engine began to load a new document in the page's main frame (also
  // counted in Navigations()). A navigation that loads none (an anchor or a
  // "#" route of the document shown, a history entry of the same document, a
  // javascript: address) raises nothing.
  void NavigationStarted();
  // A frame of the page told of itself (FrameReport), or a frame that had
  // told its body went.
  void FrameReported(const yz::BrowserControl::FrameReport& report);
  // The window's page told who opened it (WindowOpenedBy).
  void OpenerTold();

 private:
  friend class BrowserPage;
  friend class ControlPage;
  BrowserControl* NewWindowTarget(const NewWindowRequest& request);
  // Everything a page of this control is given: the frame watcher, the
  // load events, the document-ready report and the new-window rule.
  void AttachPage(BrowserPage* page);
  // The document shown is gone: a new one comes, and what the old one told
  // (its beginning, its frames, its opener) goes with it.
  void ForgetTheDocumentShown();
  // The engine began to load a new document in the main frame.
  void NewDocumentStarting();
  // Counts a navigation and, when a script asked of the page is still
  // unanswered, puts a fresh page in its place first; true then.
  bool BeginNavigation();
  // Puts a fresh page in place of the current one, which is retired.
  void ReplacePage();
  // Asks the page of a window a page opened who opened it, while it has not
  // told.
  void AskWhoOpenedTheWindow();
  bool PageBusy() const;
  // Whether going to address only moves within the document shown (to a
  // "#" of it), which brings no new document: as typed, or as a history
  // entry of the document (fromHistory: also the entry without a "#" that
  // the document was loaded at, while a "#" of it is shown).
  bool WithinTheDocument(const QUrl& address, bool fromHistory) const;
  // Back, forward and refresh: the page's own way, or the address in a
  // fresh page.
  void Go(const QUrl& address, void (QWebEngineView::*sameWay)());
  // The page's reports of its main document: it began, it has been parsed.
  // A document is named by a number it drew itself.
  void OnDocumentBegun(const QString& document, const QUrl& beganAt);
  void OnDocumentReady(const QString& document);
  // A frame's report, as the page's script gave it: the frame went, or,
  // reached by the read of the main document, it has been parsed or its
  // load ended; else what it told.
  void OnFrameReported(bool gone, bool reached, const QString& frame, const QStringList& texts);

  void OnPageStopped();
  void resizeEvent(QResizeEvent* event) override;

  NewWindowRule newWindowRule_;
  // The page that took the contents of a window a page opened, while it is
  // the page in place. Held as the engine's page: it is only compared, also
  // from the engine's calls while the page is being destroyed, when it is
  // no longer one of ours.
  QPointer<QWebEnginePage> openedWindow_;
  QWebEngineUrlRequestInterceptor* interceptor_ = nullptr;
  BrowserPage* page_ = nullptr;
  uint64_t navigations_ = 0;
  // The document the page shows now, and the last one reported ready.
  QString shownDocument_;
  QString readyDocument_;
  // A navigation began and no new document has come of it yet: until one
  // does, the page still shows the document being left, which is not read.
  // A "#" of the document shown begins none; a navigation that turns out
  // to be a download ends it. One that brings none otherwise (a stop, a
  // "#" route of 后退) leaves it set until the next document: the document
  // being left has been reported ready or is read at its load's end.
  bool documentPending_ = false;
  QUrl pendingAddress_;  // where the engine's last new document was to come from
  QUrl shownBeganAt_;    // where the document shown began
  // The address shown when the page took a window a page opened, until the
  // window begins a document of its own (DocumentAddress()).
  QUrl shownBeforeTheWindow_;
  uint64_t documents_ = 0;
  std::vector<FrameReport> framesTold_;
  std::vector<std::string> openedBy_;  // WindowOpenedBy()
  // The page whose source ShowSource() showed last.
  QUrl sourceShownFor_;
  bool behind_ = false;
  // The page's process ended; until its next load starts. The label says
  // so over the page.
  bool stopped_ = false;
  QLabel* stoppedNotice_ = nullptr;
};

// The browser engine speaks Simplified Chinese whatever the desktop's
// language: its own pages (errors, dialogs); the profile asks web servers for
// Chinese. The engine reads its language once, when it starts, so this runs
// before the first browser is made.
void UseChineseBrowserLanguage();

// Undoes the escaping of "&" in serialised HTML.
std::string UnescapeAmpersands(std::string html);

}  // namespace yz
