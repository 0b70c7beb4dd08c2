#include "platform/browser_download_view.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/save_name.h"

namespace yz {
namespace {

constexpr char kHooked[] = "yzAsksWhereToSave";
constexpr char kStatusLabel[] = "DownloadStatus";
constexpr char kCaption[] = "另存为";

// The longest file name the file systems we save to take, less the suffix
// of the file the engine writes while the download runs.
constexpr std::size_t kLongestName = 255 - (sizeof(".download") - 1);

// ---------------------------------------------------------------------------
// The player's own clicks.
//
// A download the player asked for comes right after a click of theirs in a
// browser's window (a link, the page menu, =>) or a Return (an address, a
// form). Anything else a page starts by itself: from a timer, or in a loop.
// The engine does not say which page a download comes from in every case
// (the request's page() reads freed memory once its page is gone), so the
// program goes by the player's last input instead: the save question comes
// only for a download that follows the player's click in a browser's window,
// once per click, while nothing else was typed or clicked since. So a page
// can never bring the question up in the middle of the player's typing, nor
// under a click they meant for something else.

struct PlayersInput {
  QPointer<QWidget> window;  // where the player last clicked or typed
  int64_t atMs = 0;
  bool go = false;  // a click or Return in a browser's window, not yet answered by a download
};

PlayersInput g_lastInput;
std::vector<QPointer<QWebEngineView>> g_views;  // every view that asks where to save

bool HoldsABrowser(const QWidget* window) {
  return std::any_of(g_views.begin(), g_views.end(),
                     [window](const QPointer<QWebEngineView>& view) { return view && view->window() == window; });
}

void NotePlayersInput(QWidget* window, bool go) {
  g_lastInput = {window, CurrentClock().MonotonicMs(), go && HoldsABrowser(window)};
}

class PlayersInputWatch final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only a press the window system delivers is the player's. The engine
    // passes presses on to objects of its own, whose types the program
    // cannot see: those are not looked at.
    const QEvent::Type type = event->type();
    if (!event->spontaneous() || (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)) return false;
    if (!watched->isWidgetType()) return false;
    QWidget* window = static_cast<QWidget*>(watched)->window();
    if (type == QEvent::MouseButtonPress) {
      // A click into a text box (the address box) is for typing, not for
      // going anywhere yet: its Return is.
      NotePlayersInput(window, !qobject_cast<QLineEdit*>(watched));
    } else {
      const int key = static_cast<QKeyEvent*>(event)->key();
      NotePlayersInput(window, key == Qt::Key_Return || key == Qt::Key_Enter);
    }
    return false;
  }
};

void WatchPlayersInput() {
  static QPointer<PlayersInputWatch> watch;
  if (watch || !qApp) return;
  watch = new PlayersInputWatch(qApp);
  qApp->installEventFilter(watch);
}

// The window of the player's click that this download follows; nothing for
// a download the page started by itself. Each click answers one download.
QPointer<QWidget> TakePlayersClick() {
  const bool fresh = CurrentClock().MonotonicMs() - g_lastInput.atMs < CurrentTiming().downloadClickMs;
  if (!g_lastInput.go || !fresh || !g_lastInput.window) return nullptr;
  g_lastInput.go = false;
  return g_lastInput.window;
}

// Where a dropped download is told: the window the player was last in,
// when it holds a browser, else the first browser's window.
QPointer<QWidget> BrowsersWindow() {
  if (g_lastInput.window && HoldsABrowser(g_lastInput.window)) return g_lastInput.window;
  for (const QPointer<QWebEngineView>& view : g_views) {
    if (view) return view->window();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The window's word on its downloads.
//
// The window's own status bar gets a label of ours on the right, so the
// window's panes (the player and the server during a login) stay visible.
// It holds one line per download, in the order they began: two at once
// each show their progress, and each one's end stays readable beside the
// other's progress. Lines of ended downloads go when the next one begins.

class DownloadLines final : public QLabel {
 public:
  explicit DownloadLines(QWidget* parent) : QLabel(parent) {
    setObjectName(QLatin1String(kStatusLabel));
    setTextFormat(Qt::PlainText);
  }

  void Begin(quint32 id, const QString& text, bool ended) {
    std::erase_if(lines_, [](const Line& line) { return line.ended; });
    lines_.push_back({id, text, ended});
    Show();
  }
  void Update(quint32 id, const QString& text, bool ended) {
    for (Line& line : lines_) {
      if (line.id != id) continue;
      line.text = text;
      line.ended = ended;
    }
    Show();
  }

 private:
  struct Line {
    quint32 id;
    QString text;
    bool ended;
  };
  void Show() {
    QStringList texts;
    for (const Line& line : lines_) texts << line.text;
    setText(texts.join(QStringLiteral("；")));
  }
  std::vector<Line> lines_;
};

DownloadLines* LinesOf(QWidget* window) {
  auto* main = qobject_cast<QMainWindow*>(window);
  if (!main) return nullptr;
  QStatusBar* bar = main->statusBar();
  auto* label =
      dynamic_cast<DownloadLines*>(bar->findChild<QLabel*>(QLatin1String(kStatusLabel), Qt::FindDirectChildrenOnly));
  if (!label) {
    label = new DownloadLines(bar);
    bar->addPermanentWidget(label);
  }
  return label;
}

void TellBegin(QWidget* window, quint32 id, const QString& text, bool ended = false) {
  if (DownloadLines* lines = LinesOf(window)) lines->Begin(id, text, ended);
}

void TellUpdate(QWidget* window, quint32 id, const QString& text, bool ended = false) {
  if (DownloadLines* lines = LinesOf(window)) lines->Update(id, text, ended);
}

QString ByteCount(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 字节").arg(bytes);
  if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024, 0, 'f', 1);
  return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024 * 1024), 0, 'f', 1);
}

// The share that has come, or, from a server that sends no length (the
// engine gives −1 then), the bytes that have come.
QString Progress(const QString& name, qint64 received, qint64 total) {
  if (total <= 0)
    return QStringLiteral("正在下载：%1（已收到 %2）").arg(name, ByteCount(std::max<qint64>(received, 0)));
  return QStringLiteral("正在下载：%1（%2%）").arg(name).arg(received * 100 / total);
}

// ---------------------------------------------------------------------------
// The downloads.

struct Download {
  QString name;  // the file name chosen
  QString path;  // the file chosen
  QPointer<QWidget> window;
  bool failed = false;
};

// By the engine's id: a download that the engine sends back for another
// round after its connection dropped keeps the place chosen for it.
std::map<quint32, Download> g_downloads;

void Follow(QWebEngineDownloadRequest* request) {
  const quint32 id = request->id();
  QObject::connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, request, [request, id] {
    const auto download = g_downloads.find(id);
    if (download == g_downloads.end() || download->second.failed) return;
    TellUpdate(download->second.window, id,
               Progress(download->second.name, request->receivedBytes(), request->totalBytes()));
  });
  QObject::connect(request, &QWebEngineDownloadRequest::stateChanged, request,
                   [id](QWebEngineDownloadRequest::DownloadState state) {
                     const auto found = g_downloads.find(id);
                     if (found == g_downloads.end()) return;
                     Download& download = found->second;
                     switch (state) {
                       case QWebEngineDownloadRequest::DownloadCompleted:
                         TellUpdate(download.window, id, QStringLiteral("已保存：%1").arg(download.path), true);
                         g_downloads.erase(found);
                         break;
                       // Nothing here cancels a download the user accepted:
                       // the engine does, when it cannot make the file, and
                       // interrupts one whose connection dropped once it has
                       // given up on it; it removes its unfinished file.
                       case QWebEngineDownloadRequest::DownloadCancelled:
                       case QWebEngineDownloadRequest::DownloadInterrupted:
                         download.failed = true;
                         TellUpdate(download.window, id, QStringLiteral("下载失败：%1").arg(download.name), true);
                         break;
                       case QWebEngineDownloadRequest::DownloadRequested:
                       case QWebEngineDownloadRequest::DownloadInProgress:
                         break;
                     }
                   });
}

// Where the save dialog suggests: the user's download folder when there is
// one, else the home folder (the dialog itself prefers the folder last
// saved to). Nothing is made there.
QString StartFolder() {
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) return downloads;
  return QDir::homePath();
}

// A download the engine sent back for another round goes on where it was
// going, unasked; once it has failed, it stays ended.
void GoOn(QWebEngineDownloadRequest* request, const Download& download) {
  if (download.failed) {
    request->cancel();
    return;
  }
  const QFileInfo target(download.path);
  request->setDownloadDirectory(target.absolutePath());
  request->setDownloadFileName(target.fileName());
  Follow(request);
  request->accept();
}

// The engine asks from inside its own call and drops the request unless it
// was accepted by the time the signal returns, so the question runs here,
// in the signal.
void OnDownloadRequested(QWebEngineDownloadRequest* download) {
  const QPointer<QWebEngineDownloadRequest> request = download;
  const quint32 id = download->id();
  if (const auto known = g_downloads.find(id); known != g_downloads.end()) {
    GoOn(download, known->second);
    return;
  }
  const QString offered =
      QString::fromStdString(SafeSaveName(download->downloadFileName().toStdString(), "download", kLongestName));
  const QPointer<QWidget> window = TakePlayersClick();
  if (!window) {
    TellBegin(BrowsersWindow(), id, QStringLiteral("已阻止网页自行开始的下载：%1").arg(offered), true);
    download->cancel();
    return;
  }
  const std::optional<std::string> chosen =
      CurrentDialogs().AskSavePath(window, kCaption, QDir(StartFolder()).filePath(offered).toStdString());
  if (!request) return;
  if (!chosen) {
    request->cancel();
    return;
  }
  const QFileInfo target(QString::fromStdString(*chosen));
  // The engine would make a folder that is missing, and start a download it
  // cannot write and never end it.
  if (!FolderTakesNewFiles(target.absolutePath().toStdString())) {
    TellBegin(window, id, QStringLiteral("下载失败：%1").arg(target.fileName()), true);
    request->cancel();
    return;
  }
  g_downloads[id] = {target.fileName(), target.absoluteFilePath(), window};
  request->setDownloadDirectory(target.absolutePath());
  request->setDownloadFileName(target.fileName());
  Follow(request);
  TellBegin(window, id, QStringLiteral("正在下载：%1").arg(target.fileName()));
  request->accept();
}

// ---------------------------------------------------------------------------
// The page menu.

// A page is saved as HTML under its title. A page without a title (the
// engine gives its address then) goes under the last part of its address's
// path without the query, or its folder's or host's name for an address
// that ends in "/".
QString PageFileName(const QString& title, const QUrl& url) {
  QString name = title;
  const QString address = url.toString();
  if (name.isEmpty() || address.endsWith(name) || address.endsWith(name + QLatin1Char('/'))) {
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    name = parts.isEmpty() ? url.host() : parts.back();
  }
  if (name.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
      name.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive)) {
    return name;
  }
  return name + QStringLiteral(".html");
}

// The source view shows the page at the address after "view-source:";
// saving it saves that page's source, as the server sends it.
QUrl SourceOf(const QUrl& shown) {
  if (shown.scheme() != QStringLiteral("view-source")) return shown;
  return QUrl(shown.toString().mid(static_cast<int>(sizeof("view-source:")) - 1));
}

// The menu's entry for the engine's action, in its place and under its
// caption, doing what the program does instead; nullptr when the menu does
// not offer the action.
QAction* ReplaceEntry(QMenu& menu, QAction* engines, const char* name) {
  if (!menu.actions().contains(engines)) return nullptr;
  auto* entry = new QAction(engines->text(), &menu);
  entry->setObjectName(QString::fromLatin1(name));
  entry->setEnabled(engines->isEnabled());
  menu.insertAction(engines, entry);
  menu.removeAction(engines);
  return entry;
}

// The engine's menu, with some entries replaced. The engine saves a page
// through a download folder of its own, which it makes in the home folder
// before it asks where: 保存页面 downloads the page's address, as the
// server sends it, and so asks like every other download. The engine shows
// a page's source as a new window, which takes the other browser's place
// without the page in its history: 查看页面源代码 shows it in the same
// browser, and 后退 there leads back to the page.
void ShowPageMenu(QWebEngineView& view, const QPoint& at) {
  // A menu for each right click; the engine's goes once it has closed.
  QMenu* menu = view.createStandardContextMenu();
  // An entry picked from the menu is the player's click, however long the
  // menu stood open.
  QObject::connect(menu, &QMenu::triggered, &view, [&view] { NotePlayersInput(view.window(), true); });
  if (QAction* save = ReplaceEntry(*menu, view.pageAction(QWebEnginePage::SavePage), "SavePageAction")) {
    QObject::connect(save, &QAction::triggered, &view, [&view] {
      QWebEnginePage* page = view.page();
      if (!page) return;
      const QUrl source = SourceOf(page->url());
      page->download(source, PageFileName(source == page->url() ? page->title() : QString(), source));
    });
  }
  if (auto* control = qobject_cast<BrowserControl*>(&view)) {
    if (QAction* source = ReplaceEntry(*menu, view.pageAction(QWebEnginePage::ViewSource), "ViewSourceAction"))
      QObject::connect(source, &QAction::triggered, control, &BrowserControl::ShowSource);
    // The engine greys its 后退 where the source took the page's place.
    QAction* back = control->ShowsSourceInThePagesPlace()
                        ? ReplaceEntry(*menu, view.pageAction(QWebEnginePage::Back), "BackAction")
                        : nullptr;
    if (back) {
      back->setEnabled(true);
      QObject::connect(back, &QAction::triggered, control, &BrowserControl::Back);
    }
  }
  menu->popup(view.mapToGlobal(at));
}

}  // namespace

void AskWhereToSave(QWebEngineView& view) {
  WatchPlayersInput();
  if (std::find(g_views.begin(), g_views.end(), &view) == g_views.end()) g_views.emplace_back(&view);
  std::erase_if(g_views, [](const QPointer<QWebEngineView>& known) { return known.isNull(); });
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&view, &QWidget::customContextMenuRequested, &view,
                   [&view](const QPoint& at) { ShowPageMenu(view, at); });
  QWebEngineProfile* profile = view.page() ? view.page()->profile() : nullptr;
  if (!profile || profile->property(kHooked).toBool()) return;
  profile->setProperty(kHooked, true);
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, &OnDownloadRequested);
}

}  // namespace yz
