#include "platform/browser/browser_download_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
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

#include "platform/browser/browser_view.h"
#include "platform/browser/download_grant_view.h"
#include "platform/browser/download_lines_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/save_name.h"

namespace yz {
namespace {

constexpr char kHooked[] = "yzAsksWhereToSave";
constexpr char kCaption[] = "另存为";
constexpr char kRefusalsWatched[] = "yzRefusalsWatched";

// The longest file name the file systems we save to take, less the suffix
// of the file the engine writes while the download runs.
constexpr std::size_t kLongestName = 255 - (sizeof(".download") - 1);

std::function<void(const QString&)> g_endHook;

// Which file or folder a path names on the disk, to tell it from one made
// later under the same name: a new one may get the number of a removed
// one, but not its time of birth.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t bornSeconds = 0;
  uint32_t bornNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Of what path names: with follow, what a symbolic link there leads to
// (an open file's descriptor under /proc leads to the file itself, wherever
// it went), else the path itself.
std::optional<struct statx> StatOf(const QString& path, bool follow) {
  struct statx info {};
  const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), flags, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_BTIME,
              &info) != 0) {
    return std::nullopt;
  }
  return info;
}

FileIdentity IdentityFrom(const struct statx& info) {
  FileIdentity identity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
  if (info.stx_mask & STATX_BTIME) {
    identity.bornSeconds = info.stx_btime.tv_sec;
    identity.bornNanoseconds = info.stx_btime.tv_nsec;
  }
  return identity;
}

// Of the path itself, not of what a symbolic link there leads to.
std::optional<FileIdentity> IdentityOf(const QString& path) {
  const std::optional<struct statx> info = StatOf(path, false);
  if (!info) return std::nullopt;
  return IdentityFrom(*info);
}

// The file path names, in its folder with the folder's symbolic links
// followed: the one name of a place, however the player reached it, and
// the name the engine's open files have there. The path as given while its
// folder is not there.
QString ResolvedPath(const QString& path) {
  const QFileInfo file(path);
  const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
}

// A regular file this process holds open: where it stands now, which file
// it is and how many bytes it holds. The engine writes its downloads in
// this process, so their files are among these while they run.
struct OpenFile {
  QString path;
  FileIdentity identity;
  qint64 size = 0;
};

std::vector<OpenFile> FilesOpenHere() {
  std::vector<OpenFile> files;
  const QDir descriptors(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : descriptors.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
    const QString link = descriptors.filePath(fd);
    const std::optional<struct statx> info = StatOf(link, true);
    if (!info || !S_ISREG(info->stx_mode)) continue;
    files.push_back({QFileInfo(link).symLinkTarget(), IdentityFrom(*info), static_cast<qint64>(info->stx_size)});
  }
  return files;
}

struct Download {
  QString name;   // the file name chosen
  QString path;   // the file chosen
  QString place;  // the same, resolved (ResolvedPath)
  QPointer<QWidget> window;
  QPointer<QWebEngineDownloadRequest> request;
  bool failed = false;
  std::optional<FileIdentity> folder;  // place's folder
  // The files the engine wrote this download into (its unfinished file
  // beside the chosen one, under whatever name the engine gave it, made
  // again in a folder made again), each where it was last seen: a failed
  // download removes only these. Whatever else stands at the chosen path or
  // beside it (the file the player agreed to replace, a file of theirs under
  // the unfinished name, a file another download of ours or another program
  // saved there meanwhile) is not this download's.
  struct Written {
    FileIdentity identity;
    QString path;
  };
  std::vector<Written> written;
  // What has come, as the engine last reported it and as its files on the
  // disk held when last looked at; a change of either is progress.
  qint64 reported = 0;
  qint64 onDisk = 0;
  int64_t lastProgressMs = 0;  // when bytes last came
};

// By the engine's id: a download that the engine sends back for another
// round after its connection dropped keeps the place chosen for it.
std::map<quint32, Download> g_downloads;

void TellTheEnd(const QString& line) {
  if (g_endHook) g_endHook(line);
}

// The file the engine writes a download into until it is complete; it is
// renamed to the chosen name at the end.
QString UnfinishedFile(const QString& path) { return path + QStringLiteral(".download"); }

// Whether path is a name the engine gives the file of a download saving to
// place (resolved): its unfinished name, or that name numbered when a file
// already stands there ("held.bin (1).download"), or place itself, where
// the file goes once whole.
bool EnginesName(const QString& place, const QString& path) {
  static const QRegularExpression numbered(QStringLiteral("^ \\(\\d+\\)\\.download$"));
  if (path == place || path == UnfinishedFile(place)) return true;
  return path.startsWith(place) && numbered.match(QStringView(path).mid(place.size())).hasMatch();
}

// Whether file is one the engine wrote this download into.
bool Wrote(const Download& download, const std::optional<FileIdentity>& file) {
  return file && std::any_of(download.written.begin(), download.written.end(),
                             [&file](const Download::Written& written) { return written.identity == *file; });
}

// Whether another running download of ours noted file first: the names the
// engine gives may be alike ("held.bin (1)" saves through
// "held.bin (1).download", a numbered name of "held.bin"'s).
bool AnothersFile(const Download& download, const FileIdentity& file) {
  return std::any_of(g_downloads.begin(), g_downloads.end(), [&](const auto& entry) {
    return &entry.second != &download && !entry.second.failed && Wrote(entry.second, file);
  });
}

// Notes the files the engine writes the download into now: those this
// process holds open under a name the engine gives them. A file that merely
// has such a name (the player's own, another program's) is not open here,
// and one that another running download of ours noted first is that one's.
// Gives the bytes they hold.
qint64 NoteWrittenFiles(Download& download, const std::vector<OpenFile>& open) {
  qint64 bytes = 0;
  for (const OpenFile& file : open) {
    if (!EnginesName(download.place, file.path) || AnothersFile(download, file.identity)) continue;
    const auto known =
        std::find_if(download.written.begin(), download.written.end(),
                     [&file](const Download::Written& written) { return written.identity == file.identity; });
    if (known == download.written.end()) {
      download.written.push_back({file.identity, file.path});
    } else {
      known->path = file.path;
    }
    bytes = std::max(bytes, file.size);
  }
  return bytes;
}

// Looks at what has come for the download: the engine's report, and its
// files on the disk, which grow also while the engine reports nothing (it
// holds its reports back while a box or question of ours runs inside one of
// its calls). Anything new restarts the download's stall clock.
void NoteProgress(Download& download, const std::vector<OpenFile>& open) {
  const qint64 onDisk = NoteWrittenFiles(download, open);
  const qint64 reported = download.request ? download.request->receivedBytes() : download.reported;
  if (onDisk == download.onDisk && reported == download.reported) return;
  download.onDisk = onDisk;
  download.reported = reported;
  download.lastProgressMs = CurrentClock().MonotonicMs();
}

// What a failed download left: the files it wrote, known by identity,
// wherever they were last seen or under the chosen name, and a folder
// removed during the download that the engine made again (with its own
// rights) to put the file in. What stands in such a folder under the
// download's names is the engine's too: when it cannot move its file
// there, it leaves an empty file behind as it gives up. The folder goes
// once it is empty.
void RemoveLeftovers(const Download& download) {
  QStringList places{download.place, UnfinishedFile(download.place)};
  for (const Download::Written& written : download.written) places << written.path;
  places.removeDuplicates();
  for (const QString& path : places) {
    if (Wrote(download, IdentityOf(path))) QFile::remove(path);
  }
  const QString folder = QFileInfo(download.place).absolutePath();
  const std::optional<FileIdentity> now = IdentityOf(folder);
  if (!download.folder || !now || *now == *download.folder) return;
  for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QString path = QDir(folder).filePath(file);
    if (EnginesName(download.place, path)) QFile::remove(path);
  }
  QDir().rmdir(folder);
}

void Fail(Download& download, quint32 id) {
  download.failed = true;
  const DownloadLineWords word{QStringLiteral("下载失败："), download.name};
  UpdateDownloadLine(download.window, id, word, true);
  RemoveLeftovers(download);
  TellTheEnd(word.Whole());
}

// Ends every running download that has received nothing for a while: a
// server that stopped sending would hold it, and its unfinished file, for
// as long as the program runs. What has come is judged by the download's
// files on the disk as well as the engine's reports, so a download that
// receives goes on while a box holds the reports back.
void EndStalledDownloads() {
  const bool any = std::any_of(g_downloads.begin(), g_downloads.end(),
                               [](const auto& entry) { return !entry.second.failed && entry.second.request; });
  const std::vector<OpenFile> open = any ? FilesOpenHere() : std::vector<OpenFile>{};
  bool running = false;
  for (auto& [id, download] : g_downloads) {
    if (download.failed || !download.request) continue;
    NoteProgress(download, open);
    if (CurrentClock().MonotonicMs() - download.lastProgressMs >= CurrentTiming().downloadStallMs) {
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
    UpdateDownloadLine(download->second.window, id,
                       DownloadProgressWords(download->second.name, request->receivedBytes(), request->totalBytes()));
  };
  QObject::connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, request, [progress, id] {
    if (const auto download = g_downloads.find(id); download != g_downloads.end())
      NoteProgress(download->second, FilesOpenHere());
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
                         const DownloadLineWords word{QStringLiteral("已保存："), download.path};
                         UpdateDownloadLine(download.window, id, word, true);
                         CurrentDialogs().KeepSaveFolder(QFileInfo(download.path).absolutePath().toStdString());
                         g_downloads.erase(found);
                         TellTheEnd(word.Whole());
                         break;
                       }
                       // Cancelled: by the player's 取消, by a stall, or by
                       // the engine when it cannot make the file. The
                       // engine interrupts one whose connection dropped
                       // once it has given up on it.
                       case QWebEngineDownloadRequest::DownloadCancelled:
                       case QWebEngineDownloadRequest::DownloadInterrupted:
                         NoteWrittenFiles(download, FilesOpenHere());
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

// Whether two names or paths of files are one file to the engine: the same,
// or the one the other's unfinished file.
bool OneFileToTheEngine(const QString& a, const QString& b) {
  return a == b || a == UnfinishedFile(b) || UnfinishedFile(a) == b;
}

// A running download of ours is saving to path (resolved): the file is not
// there yet, so the dialog would not ask to replace it, and a second
// download there would have its file replaced by the first's when that
// completes.
bool SavingTo(const QString& path) {
  return std::any_of(g_downloads.begin(), g_downloads.end(), [&path](const auto& entry) {
    return !entry.second.failed && OneFileToTheEngine(path, entry.second.place);
  });
}

// The name offered for a file: name while no running download of ours
// saves a file of that name (in any folder, as the dialog may open
// elsewhere than suggested), else the first numbered name ("held (1).bin")
// that none saves and folder (when given) does not hold.
QString FreeName(const QString& name, const QString& folder = {}) {
  const auto taken = [](const std::string& candidate) {
    const QString named = QString::fromStdString(candidate);
    return std::any_of(g_downloads.begin(), g_downloads.end(), [&named](const auto& entry) {
      return !entry.second.failed && OneFileToTheEngine(named, entry.second.name);
    });
  };
  return QString::fromStdString(FreeSaveName(name.toStdString(), taken, folder.toStdString(), kLongestName));
}

// Where the player saves the file, suggested first: a file that a running
// download of ours is saving is taken, and asked again under a free name,
// with a word, so that neither download's file is lost. Nothing when the
// player cancelled or the request went meanwhile.
std::optional<QFileInfo> AskWhere(const QPointer<QWidget>& window, const QPointer<QWebEngineDownloadRequest>& request,
                                  QString suggested) {
  for (;;) {
    const std::optional<std::string> chosen = CurrentDialogs().AskSavePath(window, kCaption, suggested.toStdString());
    if (!request || !chosen) return std::nullopt;
    const QFileInfo target(QString::fromStdString(*chosen));
    if (!SavingTo(ResolvedPath(target.absoluteFilePath()))) return target;
    CurrentDialogs().Message(
        window, kCaption,
        QStringLiteral("另一个下载正在保存到“%1”，请另选一个文件名。").arg(target.absoluteFilePath()).toStdString(),
        DialogIcon::Warning);
    if (!request) return std::nullopt;
    suggested = target.dir().filePath(FreeName(target.fileName(), target.absolutePath()));
  }
}

// An address the player sent while a download of theirs ran, that the
// engine has not answered yet: its line says "等待中…" until it does.
struct Waiting {
  // Known by its address also while it is being destroyed, when a guarded
  // pointer to it may already read as empty.
  const QWebEngineView* view;
  quint32 line;
};

std::vector<Waiting> g_waiting;

// The view's address has been answered (or replaced by the next one), or
// the view goes.
void EndWaiting(const QWebEngineView* view) {
  std::erase_if(g_waiting, [view](const Waiting& waiting) {
    if (waiting.view != view) return false;
    EndDownloadLine(waiting.line);
    return true;
  });
}

// A refusal named in a window's status bar, until its page is left.
struct Refusal {
  quint32 line;
  QPointer<BrowserControl> view;
  // The view's documents when it was named: a fresh page in the view
  // counts as one too.
  uint64_t documents;
};

std::vector<Refusal> g_refusals;

void EndRefusalsOfPagesLeft() {
  std::erase_if(g_refusals, [](const Refusal& refusal) {
    const bool left = !refusal.view || refusal.view->Documents() != refusal.documents || refusal.view->Behind();
    if (left) EndDownloadLine(refusal.line);
    return left;
  });
}

// Looks again whether the pages of the refusals named were left, as a view
// shows a new document (also that of a fresh page in its place) or its
// page ends, or is hidden behind a window: at once, so no press reaches
// the line of a page left.
class PagesLeftWatch final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) EndRefusalsOfPagesLeft();
    return QObject::eventFilter(watched, event);
  }
};

void WatchForPagesLeft(BrowserControl& view) {
  static QPointer<PagesLeftWatch> watch;
  if (!watch) watch = new PagesLeftWatch(qApp);
  PagesLeftWatch* context = watch;
  if (!view.property(kRefusalsWatched).toBool()) {
    view.setProperty(kRefusalsWatched, true);
    view.installEventFilter(context);
    QObject::connect(&view, &BrowserControl::DocumentBegun, context, &EndRefusalsOfPagesLeft);
    QObject::connect(&view, &BrowserControl::PageStopped, context, &EndRefusalsOfPagesLeft);
  }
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
  // The engine answered an address the player sent: with this download.
  for (const Waiting& waiting : std::vector<Waiting>(g_waiting)) {
    if (waiting.view &&
        waiting.view->url().adjusted(QUrl::RemoveFragment) == download->url().adjusted(QUrl::RemoveFragment))
      EndWaiting(waiting.view);
  }
  // A server's "." or ".." would be offered as the name of the engine's
  // download folder or of the folder above it.
  const std::string named =
      NamesNoFile(download->suggestedFileName().toStdString())
          ? ""
          : WithPictureExtension(download->downloadFileName().toStdString(), download->mimeType().toStdString());
  const QString offered = QString::fromStdString(SafeSaveName(named, "download", kLongestName));
  const std::optional<QPointer<QWidget>> granted = TakeGrant(*download);
  if (!granted) {
    // The player may take it still: as their save of its address in the
    // page it came from, while that lives.
    const QPointer<QWebEnginePage> page = PageOfDownload(*download);
    const QUrl address = download->url();
    if (auto* view = page ? qobject_cast<BrowserControl*>(QWebEngineView::forPage(page)) : nullptr) {
      NameRefusal(*view, {QStringLiteral("已阻止网页自行开始的下载："), offered}, QStringLiteral("下载"),
                  [page, address, offered] {
                    if (!page) return;
                    const QWebEngineView* shows = QWebEngineView::forPage(page);
                    GrantSave(page, shows ? shows->window() : nullptr, address);
                    page->download(address, offered);
                  });
    }
    download->cancel();
    return;
  }
  const QPointer<QWidget> window = *granted;
  // With no browser's window left, the question stands over the window
  // where the line of a download away from its window will.
  const QPointer<QWidget> over = window ? window : QPointer<QWidget>(DownloadsAwayFromTheirWindow());
  const std::optional<QFileInfo> chosen = AskWhere(over, request, QDir(StartFolder()).filePath(FreeName(offered)));
  if (!request) return;
  if (!chosen) {
    request->cancel();
    return;
  }
  const QFileInfo& target = *chosen;
  // The engine would make a folder that is missing, and start a download it
  // cannot write and never end it.
  if (!FolderTakesNewFiles(target.absolutePath().toStdString())) {
    const DownloadLineWords word{QStringLiteral("下载失败："), target.fileName()};
    BeginDownloadLine(window, id, word, true);
    TellTheEnd(word.Whole());
    request->cancel();
    return;
  }
  g_downloads[id] = Download{.name = target.fileName(),
                             .path = target.absoluteFilePath(),
                             .place = ResolvedPath(target.absoluteFilePath()),
                             .window = window,
                             .request = request,
                             .folder = IdentityOf(QFileInfo(target.absolutePath()).canonicalFilePath()),
                             .written = {},
                             .lastProgressMs = CurrentClock().MonotonicMs()};
  request->setDownloadDirectory(target.absolutePath());
  request->setDownloadFileName(target.fileName());
  Follow(request);
  BeginDownloadLine(window, id, {QStringLiteral("正在下载："), target.fileName()}, true, [request, id] {
    if (const auto download = g_downloads.find(id); download != g_downloads.end())
      NoteWrittenFiles(download->second, FilesOpenHere());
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
  // A page, an error page or a navigation stopped: the engine answered.
  QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&view] { EndWaiting(&view); });
  QObject::connect(&view, &QObject::destroyed, [gone = &view] { EndWaiting(gone); });
  QWebEnginePage* page = view.page();
  if (page) FollowPlayersNavigations(view, *page);
  QWebEngineProfile* profile = page ? page->profile() : nullptr;
  if (!profile || profile->property(kHooked).toBool()) return;
  profile->setProperty(kHooked, true);
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, &OnDownloadRequested);
}

void NoteAddressSent(QWebEngineView& view, const QUrl& address) {
  EndWaiting(&view);
  if (RunningDownloads() == 0) return;
  const quint32 line = NewLineId();
  g_waiting.push_back({&view, line});
  // No 取消: it goes as a word on a dropped download does (when the
  // download the player asks for next begins), and when the engine answers.
  BeginDownloadLine(view.window(), line, {QStringLiteral("等待中…："), address.toDisplayString()}, false);
}

void NameRefusal(BrowserControl& view, const DownloadLineWords& words, const QString& take,
                 std::function<void()> taken) {
  if (view.Behind()) return;
  WatchForPagesLeft(view);
  // A newer refusal in the window replaces the word on the last.
  std::erase_if(g_refusals,
                [&view](const Refusal& refusal) { return !refusal.view || refusal.view->window() == view.window(); });
  const quint32 line = NewLineId();
  g_refusals.push_back({line, &view, view.Documents()});
  BeginRefusalLine(view.window(), line, words, take, taken);
}

void SetDownloadEndHook(std::function<void(const QString& line)> hook) { g_endHook = std::move(hook); }

}  // namespace yz
