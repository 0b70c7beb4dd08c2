#include "platform/browser_download_view.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QStatusBar>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "platform/files.h"

namespace yz {
namespace {

constexpr char kHooked[] = "yzAsksWhereToSave";
constexpr char kStatusLabel[] = "DownloadStatus";
constexpr char kCaption[] = "另存为";

// Where the save dialog opens: the user's download folder when there is
// one, else the home folder. Nothing is made there.
QString StartFolder() {
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) return downloads;
  return QDir::homePath();
}

std::string Suggestion(const QString& nameFromOutside, const char* fallback) {
  std::string name = SanitiseFileName(nameFromOutside.trimmed().toStdString());
  if (name.empty()) name = fallback;
  return QDir(StartFolder()).filePath(QString::fromStdString(name)).toStdString();
}

// The window's own status bar gets a label of ours on the right, so the
// window's panes (the player and the server during a login) stay visible.
void Tell(const QPointer<QWidget>& window, const QString& text) {
  auto* main = qobject_cast<QMainWindow*>(window.data());
  if (!main) return;
  QStatusBar* bar = main->statusBar();
  auto* label = bar->findChild<QLabel*>(QLatin1String(kStatusLabel), Qt::FindDirectChildrenOnly);
  if (!label) {
    label = new QLabel(bar);
    label->setObjectName(QLatin1String(kStatusLabel));
    label->setTextFormat(Qt::PlainText);
    bar->addPermanentWidget(label);
  }
  label->setText(text);
}

void Follow(QWebEngineDownloadRequest* request, const QPointer<QWidget>& window) {
  const QString name = request->downloadFileName();
  const QString path = QDir(request->downloadDirectory()).filePath(name);
  QObject::connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, request, [request, window, name] {
    if (request->totalBytes() <= 0) return;
    Tell(window,
         QStringLiteral("正在下载：%1（%2%）").arg(name).arg(request->receivedBytes() * 100 / request->totalBytes()));
  });
  QObject::connect(request, &QWebEngineDownloadRequest::stateChanged, request,
                   [window, name, path](QWebEngineDownloadRequest::DownloadState state) {
                     switch (state) {
                       case QWebEngineDownloadRequest::DownloadCompleted:
                         Tell(window, QStringLiteral("已保存：%1").arg(path));
                         break;
                       // Nothing here cancels a download the user accepted:
                       // the engine does, when it cannot make the file.
                       case QWebEngineDownloadRequest::DownloadCancelled:
                       case QWebEngineDownloadRequest::DownloadInterrupted:
                         Tell(window, QStringLiteral("下载失败：%1").arg(name));
                         break;
                       case QWebEngineDownloadRequest::DownloadRequested:
                       case QWebEngineDownloadRequest::DownloadInProgress:
                         break;
                     }
                   });
  Tell(window, QStringLiteral("正在下载：%1").arg(name));
}

// The window the user saves from. The request's own page() crashes for a
// download whose page is gone by the time it starts, so the window in
// front stands in, when it holds a browser.
QPointer<QWidget> SavingWindow() {
  QWidget* window = QApplication::activeWindow();
  return window && window->findChild<QWebEngineView*>() ? window : nullptr;
}

// The engine asks from inside its own call and drops the request unless it
// was accepted by the time the signal returns, so the question runs here,
// in the signal.
void OnDownloadRequested(QWebEngineDownloadRequest* download) {
  const QPointer<QWebEngineDownloadRequest> request = download;
  const QPointer<QWidget> window = SavingWindow();
  const std::optional<std::string> chosen =
      CurrentDialogs().AskSavePath(window, kCaption, Suggestion(download->downloadFileName(), "download"));
  if (!request) return;
  if (!chosen) {
    request->cancel();
    return;
  }
  const QFileInfo target(QString::fromStdString(*chosen));
  request->setDownloadDirectory(target.absolutePath());
  request->setDownloadFileName(target.fileName());
  Follow(request, window);
  request->accept();
}

// A page is saved as HTML under its title. A page without a title has its
// address as its title, which often ends in ".html" already.
QString PageFileName(const QString& title) {
  if (title.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
      title.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive)) {
    return title;
  }
  return title + QStringLiteral(".html");
}

// The engine's menu, with its 保存页面 replaced: the engine saves a page
// through a download folder of its own, which it makes in the home folder
// before it asks where. This one downloads the page's address, as the
// server sends it, and so asks like every other download.
void ShowPageMenu(QWebEngineView& view, const QPoint& at) {
  QMenu* menu = view.createStandardContextMenu();
  // A menu for each right click: it goes once it has closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* engineSave = view.pageAction(QWebEnginePage::SavePage);
  if (menu->actions().contains(engineSave)) {
    auto* save = new QAction(engineSave->text(), menu);
    save->setObjectName(QStringLiteral("SavePageAction"));
    menu->insertAction(engineSave, save);
    menu->removeAction(engineSave);
    QObject::connect(save, &QAction::triggered, &view, [&view] {
      if (QWebEnginePage* page = view.page()) page->download(page->url(), PageFileName(page->title()));
    });
  }
  menu->popup(view.mapToGlobal(at));
}

}  // namespace

void AskWhereToSave(QWebEngineView& view) {
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&view, &QWidget::customContextMenuRequested, &view,
                   [&view](const QPoint& at) { ShowPageMenu(view, at); });
  QWebEngineProfile* profile = view.page() ? view.page()->profile() : nullptr;
  if (!profile || profile->property(kHooked).toBool()) return;
  profile->setProperty(kHooked, true);
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, &OnDownloadRequested);
}

}  // namespace yz
