#include "platform/browser/browser_page_view.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWidget>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/browser/browser_store_view.h"
#include "platform/browser/browser_view.h"
#include "platform/browser/download_grant_view.h"
#include "platform/browser/download_refusal_view.h"
#include "platform/browser/page_box_dialog.h"
#include "platform/browser/page_scripts.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace yz {

namespace {

constexpr int kProcessWatchMs = 250;
// A page's own console lines go to the program's error output as the
// engine writes them, but a page can write megabytes a second: at most this
// many lines in a spell of this long, each cut to this many characters.
constexpr int kConsoleLinesPerSpell = 20;
constexpr int64_t kConsoleSpellMs = 10'000;
constexpr int kConsoleLineChars = 500;
// The engine tells no one when a page's main document has begun or has
// been parsed. Scripts of our own, in a world the page's scripts do not
// see, run then and say so on the console. A page can give its own lines
// any source name it likes, so our lines open with a secret of the page
// (drawn when the page is made, known to our scripts alone) and name the
// document they come from by a number it draws as it begins.
QString PageSecret() {
  QString secret;
  for (int i = 0; i < 4; ++i) secret += QString::number(QRandomGenerator::system()->generate64(), 36);
  return secret;
}

QWebEngineScript DocumentScript(const char* name, QWebEngineScript::InjectionPoint point, const QString& code) {
  QWebEngineScript script;
  script.setName(QString::fromLatin1(name));
  script.setInjectionPoint(point);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(code);
  return script;
}

// The engine asks its question before a page is left as a confirm box with
// this text of its own.
bool IsLeaveQuestion(const QString& msg) {
  return msg ==
         QCoreApplication::translate(
             "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

// The page's process, by its /proc entry; none known counts as running.
bool ProcessEnded(qint64 pid) { return pid > 0 && ProcessStatSaysEnded("/proc/" + std::to_string(pid) + "/stat"); }

}  // namespace

bool ProcessStatSaysEnded(const std::string& statPath) {
  const int fd = ::open(statPath.c_str(), O_RDONLY | O_CLOEXEC);
  // A process that has gone and been collected has no entry any more.
  if (fd < 0) return errno == ENOENT || errno == ESRCH;
  char buffer[512];
  const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (got <= 0) return false;
  const std::string line(buffer, static_cast<std::size_t>(got));
  // The state follows the command name, which is in parentheses. One that
  // ended stays a zombie until its parent collects it.
  const std::size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) return false;
  const char state = line[nameEnd + 2];
  return state == 'Z' || state == 'X';
}

BrowserPage::BrowserPage(BrowserControl* owner)
    : QWebEnginePage(&BrowserProfile(), owner), owner_(owner), secret_(PageSecret()) {
  // The secret is a string of digits and letters: it needs no quoting.
  const std::vector<std::pair<QString, QString>> secret{{QStringLiteral("secret"), secret_}};
  scripts().insert(DocumentScript("yz-document-begun", QWebEngineScript::DocumentCreation,
                                  PageScriptSource("document_begun", secret)));
  scripts().insert(
      DocumentScript("yz-document-ready", QWebEngineScript::DocumentReady, PageScriptSource("document_ready", secret)));
  scripts().insert(PlayersNavigationsScript(secret_));
  scripts().insert(PostedFormsScript(secret_));
  // The page's window.close() as the page asked it, whatever the engine
  // makes of it (windowCloseRequested, below).
  scripts().insert(
      DocumentScript("yz-close-asked", QWebEngineScript::DocumentCreation, PageScriptSource("close_asked", secret)));
  QWebEngineScript windowClose =
      DocumentScript("yz-window-close", QWebEngineScript::DocumentCreation, PageScriptSource("window_close"));
  windowClose.setWorldId(QWebEngineScript::MainWorld);
  scripts().insert(windowClose);
  // The main frame's navigations, to tell a password question of one that
  // leaves a stopped document from one of the document's own requests.
  connect(this, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest& request) {
    if (request.isMainFrame()) leavingFor_ = request.url();
  });
  connect(this, &QWebEnginePage::authenticationRequired, this, &BrowserPage::AskCredentials);
  connect(this, &QWebEnginePage::newWindowRequested, this, &BrowserPage::OpenNewWindow);
  // The location, notifications, the camera and the rest: a page of this
  // browser needs none of them, and one that waits for an answer would wait
  // for good.
  connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
    setFeaturePermission(origin, feature, PermissionDeniedByUser);
  });
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                           const QString& source) {
  const QString ours = secret_ + QLatin1Char(' ');
  if (!message.startsWith(ours)) {
    PassOnConsoleLine(level, message, line, source);
    return;
  }
  if (PlayersInputReported(*this, message.mid(ours.size()))) return;
  if (PostedFormReported(*this, message.mid(ours.size()))) return;
  if (FrameReportRead(message.mid(ours.size()))) return;
  if (message.mid(ours.size()) == QStringLiteral("close")) {
    // The engine lets a page close only a window that a script opened or
    // one alone in its history, and says nothing to us otherwise: the
    // request is passed on as the engine passes on those it lets through,
    // and what shows the page decides.
    Q_EMIT windowCloseRequested();
    return;
  }
  const QStringList words = message.mid(ours.size()).split(QLatin1Char(' '));
  const bool begun = words.size() == 3 && words[0] == QStringLiteral("begun");
  if (!begun && (words.size() != 2 || words[0] != QStringLiteral("ready"))) return;
  if (begun) {
    // A new document starts with no boxes shown; the player's stop holds
    // for the document it was given for. The load's start is too early for
    // that: the document being left still runs, and asks, until this one
    // has replaced it.
    boxesShown_ = 0;
    boxesStopped_ = false;
    leavingFor_.clear();
  }
  DocumentReported(begun ? DocumentReport::Begun : DocumentReport::Ready, words[1], begun ? QUrl(words[2]) : QUrl());
}

bool BrowserPage::FrameReportRead(const QString& report) {
  // "<frame|framed> <number> <JSON list of texts>" or "gone <number>".
  const qsizetype kindEnd = report.indexOf(QLatin1Char(' '));
  if (kindEnd < 0) return false;
  const QStringView kind = QStringView(report).left(kindEnd);
  const qsizetype frameEnd = report.indexOf(QLatin1Char(' '), kindEnd + 1);
  const QString frame = report.mid(kindEnd + 1, frameEnd < 0 ? -1 : frameEnd - kindEnd - 1);
  if (kind == u"gone") {
    FrameReported(FrameReport::Gone, frame, {});
    return true;
  }
  const bool told = kind == u"frame";
  if ((!told && kind != u"framed") || frameEnd < 0) return false;
  const QJsonDocument json = QJsonDocument::fromJson(QStringView(report).mid(frameEnd + 1).toUtf8());
  QStringList texts;
  for (const QJsonValue& text : json.array()) texts << text.toString();
  if (texts.size() < 2) return true;
  FrameReported(told ? FrameReport::Told : FrameReport::Framed, frame, texts);
  return true;
}

void BrowserPage::PassOnConsoleLine(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                    const QString& source) {
  const int64_t now = CurrentClock().MonotonicMs();
  if (consoleLines_ == 0 || now >= consoleSpellEndMs_) {
    consoleLines_ = 0;
    consoleSpellEndMs_ = now + kConsoleSpellMs;
  }
  ++consoleLines_;
  if (consoleLines_ > kConsoleLinesPerSpell + 1) return;
  if (consoleLines_ == kConsoleLinesPerSpell + 1) {
    QWebEnginePage::javaScriptConsoleMessage(
        WarningMessageLevel,
        QStringLiteral("(the page writes more to its console: left out for %1 s)").arg(kConsoleSpellMs / 1000), line,
        source);
    return;
  }
  if (message.size() <= kConsoleLineChars) {
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    return;
  }
  // Cut on a whole character.
  const int cut = message.at(kConsoleLineChars - 1).isHighSurrogate() ? kConsoleLineChars - 1 : kConsoleLineChars;
  QWebEnginePage::javaScriptConsoleMessage(level, message.left(cut) + QStringLiteral("…"), line, source);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType) {
  // The engine asks here first, without the address or whether the player
  // began it; refused here, it asks again with both (OpenNewWindow).
  return nullptr;
}

void BrowserPage::OpenNewWindow(QWebEngineNewWindowRequest& request) {
  if (!owner_) return;
  Q_EMIT owner_->NewWindowRequested();
  BrowserControl* target =
      owner_->NewWindowTarget({request.requestedUrl(), OpensForThePlayer(*this, request.isUserInitiated())});
  // Not opened, the window's page goes: the page's script holds a window
  // that is closed.
  if (!target || !target->page()) return;
  QWebEnginePage* taking = target->page();
  request.openIn(taking);
  // The engine made the window's contents before any page of ours took
  // them, and never gives them the taking page's settings: a window that
  // the opener's script has already written into (window.open('') and
  // document.write, a printable page) is laid out without them, and the
  // engine falls over (a null read of its own) as soon as the view shows
  // it. The settings are applied, as on any change of one, before the view
  // draws the contents.
  const bool images = taking->settings()->testAttribute(QWebEngineSettings::AutoLoadImages);
  taking->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, !images);
  taking->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, images);
}

QWidget* BrowserPage::BoxWindow() const { return owner_ ? owner_->window() : nullptr; }

bool BrowserPage::BoxesEnded() const {
  // A page behind the one in front would ask over a page it does not show,
  // and hold the window.
  return boxesStopped_ || leaving_ || !owner_ || owner_->Behind();
}

void BrowserPage::EndQuestions(QWidget* window) {
  CurrentPageBoxes().Dismiss(window);
  CurrentDialogs().EndFileQuestions(window);
}

void BrowserPage::DismissBoxes() {
  if (QWidget* window = BoxWindow(); window && boxDepth_ > 0) EndQuestions(window);
}

void BrowserPage::Retire() {
  DismissBoxes();
  Detach();
  leaving_ = true;
  retired_ = true;
  if (boxDepth_ == 0 && !KeepWhileThePlayersNavigationWaits(*this)) deleteLater();
}

bool BrowserPage::OverWindow(const std::function<void(QWidget*)>& ask) {
  QPointer<QWidget> window = BoxWindow();
  // The window takes no input while the box is up, as under a modal box,
  // but its close button still reaches it.
  const bool blocks = window && window->isEnabled();
  if (blocks) window->setEnabled(false);
  if (window) window->installEventFilter(this);
  ++boxDepth_;
  const QPointer<BrowserPage> self = this;
  // The engine tells that the page's process ended only once the box has
  // returned, and nothing would answer it: the box goes when the process
  // does, and what waits for the page (a read, a hold) ends at once.
  QTimer processWatch;
  processWatch.setInterval(kProcessWatchMs);
  connect(&processWatch, &QTimer::timeout, this, [this, &processWatch, pid = renderProcessPid()] {
    if (!ProcessEnded(pid)) return;
    processWatch.stop();
    DismissBoxes();
    if (owner_ && owner_->page_ == this) owner_->OnPageStopped();
  });
  processWatch.start();
  {
    // The player's time over the box is not the page's; no read of the
    // window's pages starts until it has returned.
    const QuestionOver question(window);
    ask(window);
  }
  if (window && blocks) window->setEnabled(true);
  if (!self) return false;
  if (--boxDepth_ > 0) return true;
  if (window) window->removeEventFilter(this);
  if (closeAfterBox_) {
    // The window goes from the event loop, once this box's frame is gone.
    QWidget* closing = closeAfterBox_;
    closeAfterBox_ = nullptr;
    QMetaObject::invokeMethod(
        closing, [closing] { closing->close(); }, Qt::QueuedConnection);
  }
  if (retired_) deleteLater();
  return true;
}

bool BrowserPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && boxDepth_ > 0 && watched == BoxWindow()) {
    // The player closes the window over the page's box: the box goes, the
    // page asks nothing more, and the window closes once the box's frame
    // has returned (the page must not go while a box of it is on the
    // stack).
    leaving_ = true;
    closeAfterBox_ = static_cast<QWidget*>(watched);
    event->ignore();
    EndQuestions(closeAfterBox_);
    return true;
  }
  return QWebEnginePage::eventFilter(watched, event);
}

PageBoxAnswer BrowserPage::AskPlayer(PageBox box) {
  PageBoxAnswer answer;
  if (BoxesEnded()) {
    // A page that may ask no more is left when it asks to be left.
    answer.accepted = box.kind == PageBoxKind::Leave;
    return answer;
  }
  box.offerStop = boxesShown_ > 0;
  ++boxesShown_;
  if (!OverWindow([&](QWidget* window) { answer = CurrentPageBoxes().Ask(window, box); })) return {};
  // Answered by the player, not ended with the page: what the page goes on
  // to do is what the player's answer lets it do.
  if (!BoxesEnded()) NoteBoxAnswered(*this);
  if (answer.stopPage) boxesStopped_ = true;
  if (leaving_) answer = PageBoxAnswer{box.kind == PageBoxKind::Leave, {}, false};
  return answer;
}

QStringList BrowserPage::chooseFiles(FileSelectionMode mode, const QStringList&, const QStringList&) {
  // Only the player's click on the page's file input asks; a page that is
  // being left asks nothing.
  if (leaving_ || !owner_) return {};
  Dialogs::OpenKind kind = Dialogs::OpenKind::File;
  QString caption = QStringLiteral("打开");
  switch (mode) {
    case FileSelectOpen:
      break;
    case FileSelectOpenMultiple:
      kind = Dialogs::OpenKind::Files;
      break;
    case FileSelectUploadFolder:
      kind = Dialogs::OpenKind::Folder;
      caption = QStringLiteral("选择文件夹");
      break;
    default:
      return {};
  }
  std::vector<std::string> chosen;
  const auto ask = [&](QWidget* window) {
    chosen = CurrentDialogs().AskOpenPaths(window, caption.toStdString(), kind);
  };
  if (!OverWindow(ask) || leaving_) return {};
  QStringList files;
  for (const std::string& path : chosen) files << QString::fromStdString(path);
  return files;
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
  AskPlayer({PageBoxKind::Alert, PageBoxHost(securityOrigin.toString().toStdString()), msg.toStdString(), {}, false});
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  const PageBoxKind kind = IsLeaveQuestion(msg) ? PageBoxKind::Leave : PageBoxKind::Confirm;
  return AskPlayer({kind, PageBoxHost(securityOrigin.toString().toStdString()), msg.toStdString(), {}, false}).accepted;
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                   QString* result) {
  const PageBoxAnswer answer = AskPlayer({PageBoxKind::Prompt, PageBoxHost(securityOrigin.toString().toStdString()),
                                          msg.toStdString(), defaultValue.toStdString(), false});
  if (answer.accepted && result) *result = QString::fromStdString(answer.text);
  return answer.accepted;
}

bool BrowserPage::AsksCredentials(const QUrl& requestUrl) const {
  if (leaving_ || !owner_ || owner_->Behind()) return false;
  // The player's stop holds for the document it was given for. The next
  // site's question comes before the next document has replaced it.
  const auto address = [](const QUrl& url) { return url.adjusted(QUrl::RemoveFragment); };
  return !boxesStopped_ || (!leavingFor_.isEmpty() && address(requestUrl) == address(leavingFor_));
}

void BrowserPage::AskCredentials(const QUrl& requestUrl, QAuthenticator* authenticator) {
  // A null authenticator gives up: the engine then shows the server's
  // answer and tries nothing on its own.
  std::optional<PageCredentials> given;
  if (AsksCredentials(requestUrl)) {
    const std::string host = PageBoxHost(requestUrl.toString().toStdString());
    const std::string realm = authenticator->realm().toStdString();
    if (!OverWindow([&](QWidget* window) { given = CurrentPageBoxes().AskCredentials(window, host, realm); })) return;
  }
  if (!given || leaving_) {
    *authenticator = QAuthenticator();
    return;
  }
  authenticator->setUser(QString::fromStdString(given->user));
  authenticator->setPassword(QString::fromStdString(given->password));
}

}  // namespace yz
