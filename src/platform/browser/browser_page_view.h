#pragma once
// The web page a browser control shows. It belongs to its control until the
// control leaves it behind (a busy page that the next address must not wait
// for, or a page emptied by the program), and opens a page's new window in
// the control the owner names.
//
// The page's own boxes (alert, confirm, prompt, the question before it is
// left, a site's password) go to the player through the page box service
// and block the page's window only. From its second box on a page may be
// stopped by the player; closing the window while a box is up ends the
// page's boxes and then closes the window. Requests for the location,
// notifications and the like are refused at once. A page's file question
// is the program's own open dialog over the page's window, which it ends
// like a box.

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAuthenticator;
class QWebEngineNewWindowRequest;

namespace yz {

class BrowserControl;
struct PageBox;
struct PageBoxAnswer;

// Whether the process whose /proc/<pid>/stat is at statPath is known to have
// ended: its entry is gone, or it is a zombie. An entry that cannot be read
// says nothing, and the process counts as running.
bool ProcessStatSaysEnded(const std::string& statPath);

class BrowserPage : public QWebEnginePage {
  Q_OBJECT
 public:
  explicit BrowserPage(BrowserControl* owner);

  // Scripts asked of this page that it has not answered yet; shared with
  // their callbacks, which may outlive the page.
  const std::shared_ptr<int> unanswered = std::make_shared<int>(0);

  // The page was left behind by its control: it opens no window for it.
  void Detach() { owner_ = nullptr; }
  // Leaves the page for good: its boxes end unanswered, and the page is
  // deleted from the event loop once no box of it is on the stack.
  void Retire();

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                          const QStringList& acceptedMimeTypes) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;
  // Our scripts' reports of the page's main document: it began (before any
  // script of the page runs, at this address), it has been parsed. A
  // document is named by a number it drew as it began. A page cannot forge
  // them.
  enum class DocumentReport { Begun, Ready };
  virtual void DocumentReported(DocumentReport, const QString& /*document*/, const QUrl& /*beganAt*/) {}
  // Our script's reports from a frame of the page (frame_report.js): a
  // frame that no read of the main document reaches tells its parsed body
  // (Told: the texts it gave) and that it goes (Gone); any other, that it
  // has been parsed or its load ended (Framed: its address and the address
  // its document began at). A frame is named by a number it drew itself.
  enum class FrameReport { Told, Framed, Gone };
  virtual void FrameReported(FrameReport, const QString& /*frame*/, const QStringList& /*texts*/) {}
  // The secret that opens our scripts' lines.
  const QString& Secret() const { return secret_; }

 private:
  // Opens a new window that the page asks for where the owner's rule says.
  void OpenNewWindow(QWebEngineNewWindowRequest& request);
  // Asks the player unless the page's boxes have ended; a box not asked
  // answers as cancelled.
  PageBoxAnswer AskPlayer(PageBox box);
  void AskCredentials(const QUrl& requestUrl, QAuthenticator* authenticator);
  // Whether a site's password question is put to the player: not after
  // the player stopped this document's boxes, unless the question is for a
  // navigation that leaves the document.
  bool AsksCredentials(const QUrl& requestUrl) const;
  // Hands a frame's report on to FrameReported; false when the line is no
  // such report.
  bool FrameReportRead(const QString& report);
  // Passes a line the page wrote to its console on to the program's error
  // output, within a bound: at most so many lines in a spell, each cut to a
  // readable length.
  void PassOnConsoleLine(JavaScriptConsoleMessageLevel level, const QString& message, int line, const QString& source);
  // Closes, unanswered, the boxes and the file question of this page that
  // are up.
  void DismissBoxes();
  // The window the page's boxes stand over, or nullptr.
  QWidget* BoxWindow() const;
  bool BoxesEnded() const;
  // Runs ask with the window that the box blocks meanwhile; false when the
  // page was destroyed while the box was up (nothing of it may be touched).
  bool OverWindow(const std::function<void(QWidget*)>& ask);
  // Ends the boxes and the file question standing over window.
  static void EndQuestions(QWidget* window);

  QPointer<BrowserControl> owner_;
  const QString secret_;       // opens our scripts' reports
  int boxesShown_ = 0;         // this document's boxes that reached the player
  bool boxesStopped_ = false;  // the player stopped this document's boxes
  QUrl leavingFor_;            // the main frame's last navigation since this document began
  bool leaving_ = false;       // the window closes or the page was left: no more boxes
  int boxDepth_ = 0;           // boxes of this page on the stack now
  bool retired_ = false;
  QPointer<QWidget> closeAfterBox_;  // a window whose close waits for the box
  int consoleLines_ = 0;             // the page's console lines in this spell
  int64_t consoleSpellEndMs_ = 0;    // on the program's clock
};

}  // namespace yz
