#include "platform/browser_download_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/browser_view.h"
#include "platform/clock.h"
#include "platform/data_size.h"
#include "platform/dialogs.h"
#include "platform/download_grant_view.h"
#include "platform/save_name.h"

namespace yz {
namespace {

constexpr char kHooked[] = "yzAsksWhereToSave";
constexpr char kStatusLabel[] = "DownloadStatus";
constexpr char kLineLabel[] = "DownloadLine";
constexpr char kCancelButton[] = "CancelDownload";
constexpr char kCaption[] = "另存为";

// The longest file name the file systems we save to take, less the suffix
// of the file the engine writes while the download runs.
constexpr std::size_t kLongestName = 255 - (sizeof(".download") - 1);

std::function<void(const QString&)> g_endHook;

// ---------------------------------------------------------------------------
// The window's word on its downloads.
//
// The window's own status bar gets a row of ours on the right, so the
// window's panes (the player and the server during a login) stay visible.
// It holds one line per download, in the order they began: two at once
// each show their progress, and each one's end stays readable beside the
// other's progress. A running download's line has a 取消 that ends it.
// Lines of ended downloads go when the next download the player asked for
// begins; a dropped download's word replaces only an earlier such word.

class DownloadLines final : public QWidget {
 public:
  explicit DownloadLines(QWidget* parent) : QWidget(parent) {
    setObjectName(QLatin1String(kStatusLabel));
    auto* rows = new QHBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
  }

  void Begin(quint32 id, const QString& text, bool asked, const std::function<void()>& cancel) {
    std::erase_if(lines_, [asked](const Line& line) {
      const bool goes = line.ended && (asked || !line.asked);
      if (goes) delete line.row;
      return goes;
    });
    Line line{id, asked, !cancel, new QWidget(this), new QLabel, nullptr};
    auto* row = new QHBoxLayout(line.row);
    row->setContentsMargins(0, 0, 0, 0);
    line.label->setObjectName(QLatin1String(kLineLabel));
    line.label->setTextFormat(Qt::PlainText);
    row->addWidget(line.label);
    if (cancel) {
      line.cancel = new QToolButton;
      line.cancel->setObjectName(QLatin1String(kCancelButton));
      line.cancel->setText(QStringLiteral("取消"));
      QObject::connect(line.cancel, &QToolButton::clicked, line.cancel, cancel);
      row->addWidget(line.cancel);
    }
    layout()->addWidget(line.row);
    Show(line.label, text);
    lines_.push_back(line);
  }

  void Update(quint32 id, const QString& text, bool ended) {
    for (Line& line : lines_) {
      if (line.id != id) continue;
      Show(line.label, text);
      line.ended = ended;
      if (ended && line.cancel) {
        line.cancel->deleteLater();
        line.cancel = nullptr;
      }
    }
  }

 private:
  struct Line {
    quint32 id;
    bool asked;  // a download the player asked for (else a dropped one)
    bool ended;
    QWidget* row;
    QLabel* label;
    QToolButton* cancel;
  };

  // A line too long for its share of the window (a deep path) is cut in
  // the middle, where a path's folders are, and shows whole on hover.
  void Show(QLabel* label, const QString& text) const {
    const int room = std::max(160, window()->width() * 2 / 5);
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, room);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
  }

  std::vector<Line> lines_;
};

DownloadLines* LinesOf(QWidget* window) {
  auto* main = qobject_cast<QMainWindow*>(window);
  if (!main) return nullptr;
  QStatusBar* bar = main->statusBar();
  auto* lines = bar->findChild<DownloadLines*>(QLatin1String(kStatusLabel), Qt::FindDirectChildrenOnly);
  if (!lines) {
    lines = new DownloadLines(bar);
    bar->addPermanentWidget(lines);
  }
  return lines;
}

void TellBegin(QWidget* window, quint32 id, const QString& text, bool asked, const std::function<void()>& cancel = {}) {
  if (DownloadLines* lines = LinesOf(window)) lines->Begin(id, text, asked, cancel);
}

void TellUpdate(QWidget* window, quint32 id, const QString& text, bool ended = false) {
  if (DownloadLines* lines = LinesOf(window)) lines->Update(id, text, ended);
}

// The share that has come, or, while the size is not known (the engine
// gives −1 until it has the server's answer, 0 for a server that sends no
// length), the bytes that have come.
QString Progress(const QString& name, qint64 received, qint64 total) {
  if (total <= 0)
    return QStringLiteral("正在下载：%1（已收到 %2）").arg(name, DataSizeText(std::max<qint64>(received, 0)));
  return QStringLiteral("正在下载：%1（%2%）").arg(name).arg(received * 100 / total);
}

// ---------------------------------------------------------------------------
// The downloads.

// Which folder a path names on the disk, to tell it from one made later
// under the same name: a new folder may get the number of a removed one,
// but not its time of birth.
struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t bornSeconds = 0;
  uint32_t bornNanoseconds = 0;
  bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> IdentityOf(const QString& folder) {
  struct statx info {};
  if (::statx(AT_FDCWD, QFile::encodeName(folder).constData(), 0, STATX_INO | STATX_BTIME, &info) != 0)
    return std::nullopt;
  FolderIdentity identity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
  if (info.stx_mask & STATX_BTIME) {
    identity.bornSeconds = info.stx_btime.tv_sec;
    identity.bornNanoseconds = info.stx_btime.tv_nsec;
  }
  return identity;
}

struct Download {
  QString name;  // the file name chosen
  QString path;  // the file chosen
  QPointer<QWidget> window;
  QPointer<QWebEngineDownloadRequest> request;
  bool failed = false;
  bool replaces = false;  // the player agreed to replace a file there
  std::optional<FolderIdentity> folder;
  int64_t lastProgressMs = 0;  // when bytes last came
};

// By the engine's id: a download that the engine sends back for another
// round after its connection dropped keeps the place chosen for it.
std::map<quint32, Download> g_downloads;

void TellTheEnd(const QString& line) {
  if (g_endHook) g_endHook(line);
}

// What a failed download made: the engine may leave an empty file under
// the chosen name, and makes a folder removed during the download again,
// with its own rights, to put the file in. A file the player agreed to
// replace stays; in a folder made again nothing is the player's.
void RemoveLeftovers(const Download& download) {
  const QString folder = QFileInfo(download.path).absolutePath();
  const std::optional<FolderIdentity> now = IdentityOf(folder);
  const bool remade = download.folder && now && *now != *download.folder;
  if (remade || !download.replaces) QFile::remove(download.path);
  if (remade) QDir().rmdir(folder);
}

void Fail(Download& download, quint32 id) {
  download.failed = true;
  const QString word = QStringLiteral("下载失败：%1").arg(download.name);
  TellUpdate(download.window, id, word, true);
  RemoveLeftovers(download);
  TellTheEnd(word);
}

// Ends every running download that has received nothing for a while: a
// server that stopped sending would hold it, and its unfinished file, for
// as long as the program runs.
void EndStalledDownloads() {
  const int64_t now = CurrentClock().MonotonicMs();
  bool running = false;
  for (auto& [id, download] : g_downloads) {
    if (download.failed || !download.request) continue;
    if (now - download.lastProgressMs >= CurrentTiming().downloadStallMs) {
      download.request->cancel();
    } else {
      running = true;
    }
  }
  static QPointer<QTimer> watch;
  if (!running) {
    if (watch) watch->stop();
    return;
  }
  if (!watch) {
    watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, watch, &EndStalledDownloads);
  }
  if (!watch->isActive()) watch->start(CurrentTiming().secondMs);
}

void Follow(QWebEngineDownloadRequest* request) {
  const quint32 id = request->id();
  // The engine reports the bytes before it stores the size, so the line is
  // written again when the size comes.
  const auto progress = [request, id] {
    const auto download = g_downloads.find(id);
    if (download == g_downloads.end() || download->second.failed) return;
    TellUpdate(download->second.window, id,
               Progress(download->second.name, request->receivedBytes(), request->totalBytes()));
  };
  QObject::connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, request, [progress, id] {
    if (const auto download = g_downloads.find(id); download != g_downloads.end())
      download->second.lastProgressMs = CurrentClock().MonotonicMs();
    progress();
  });
  QObject::connect(request, &QWebEngineDownloadRequest::totalBytesChanged, request, progress);
  QObject::connect(request, &QWebEngineDownloadRequest::stateChanged, request,
                   [id](QWebEngineDownloadRequest::DownloadState state) {
                     const auto found = g_downloads.find(id);
                     if (found == g_downloads.end() || found->second.failed) return;
                     Download& download = found->second;
                     switch (state) {
                       case QWebEngineDownloadRequest::DownloadCompleted: {
                         const QString word = QStringLiteral("已保存：%1").arg(download.path);
                         TellUpdate(download.window, id, word, true);
                         CurrentDialogs().KeepSaveFolder(QFileInfo(download.path).absolutePath().toStdString());
                         g_downloads.erase(found);
                         TellTheEnd(word);
                         break;
                       }
                       // Cancelled: by the player's 取消, by a stall, or by
                       // the engine when it cannot make the file. The
                       // engine interrupts one whose connection dropped
                       // once it has given up on it.
                       case QWebEngineDownloadRequest::DownloadCancelled:
                       case QWebEngineDownloadRequest::DownloadInterrupted:
                         Fail(download, id);
                         break;
                       case QWebEngineDownloadRequest::DownloadRequested:
                       case QWebEngineDownloadRequest::DownloadInProgress:
                         break;
                     }
                   });
  EndStalledDownloads();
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
void GoOn(QWebEngineDownloadRequest* request, Download& download) {
  if (download.failed) {
    request->cancel();
    return;
  }
  const QFileInfo target(download.path);
  request->setDownloadDirectory(target.absolutePath());
  request->setDownloadFileName(target.fileName());
  download.request = request;
  download.lastProgressMs = CurrentClock().MonotonicMs();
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
  // A retry (above) may come after its page has gone: only a new request
  // names its page.
  BrowserControl::NoteDownloadRequested(*download);
  const QString offered =
      QString::fromStdString(SafeSaveName(download->downloadFileName().toStdString(), "download", kLongestName));
  const std::optional<QPointer<QWidget>> granted = TakeGrant(*download);
  if (!granted) {
    TellBegin(BrowsersWindow(), id, QStringLiteral("已阻止网页自行开始的下载：%1").arg(offered), false);
    download->cancel();
    return;
  }
  const QPointer<QWidget> window = *granted;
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
    const QString word = QStringLiteral("下载失败：%1").arg(target.fileName());
    TellBegin(window, id, word, true);
    TellTheEnd(word);
    request->cancel();
    return;
  }
  g_downloads[id] = Download{.name = target.fileName(),
                             .path = target.absoluteFilePath(),
                             .window = window,
                             .request = request,
                             .replaces = target.exists(),
                             .folder = IdentityOf(target.absolutePath()),
                             .lastProgressMs = CurrentClock().MonotonicMs()};
  request->setDownloadDirectory(target.absolutePath());
  request->setDownloadFileName(target.fileName());
  Follow(request);
  TellBegin(window, id, QStringLiteral("正在下载：%1").arg(target.fileName()), true, [request] {
    if (request) request->cancel();
  });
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

// The menu's entries that save what the pointer was on, with where it
// comes from.
QUrl SavedByEntry(QWebEngineView& view, QAction* entry) {
  const QWebEngineContextMenuRequest* asked = view.lastContextMenuRequest();
  if (!asked) return {};
  if (entry == view.pageAction(QWebEnginePage::DownloadLinkToDisk)) return asked->linkUrl();
  if (entry == view.pageAction(QWebEnginePage::DownloadImageToDisk) ||
      entry == view.pageAction(QWebEnginePage::DownloadMediaToDisk)) {
    return asked->mediaUrl();
  }
  return {};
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
  // An entry picked from the menu is the player's, however long the menu
  // stood open.
  QObject::connect(menu, &QMenu::triggered, &view, [&view](QAction* entry) {
    if (const QUrl saved = SavedByEntry(view, entry); !saved.isEmpty()) GrantSave(view.page(), view.window(), saved);
  });
  if (QAction* save = ReplaceEntry(*menu, view.pageAction(QWebEnginePage::SavePage), "SavePageAction")) {
    QObject::connect(save, &QAction::triggered, &view, [&view] {
      QWebEnginePage* page = view.page();
      if (!page) return;
      const QUrl source = SourceOf(page->url());
      GrantSave(page, view.window(), source);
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
  NoteBrowserView(view);
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&view, &QWidget::customContextMenuRequested, &view,
                   [&view](const QPoint& at) { ShowPageMenu(view, at); });
  QWebEnginePage* page = view.page();
  if (page) FollowPlayersNavigations(view, *page);
  QWebEngineProfile* profile = page ? page->profile() : nullptr;
  if (!profile || profile->property(kHooked).toBool()) return;
  profile->setProperty(kHooked, true);
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, &OnDownloadRequested);
}

void SetDownloadEndHook(std::function<void(const QString& line)> hook) { g_endHook = std::move(hook); }

}  // namespace yz
