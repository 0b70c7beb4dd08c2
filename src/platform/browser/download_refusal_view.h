#pragma once
// What the browser refused a page by itself (its own download, its own
// window), named in its window's status bar with the player's last word on
// it. A refused download is offered to the player as their own save of its
// address, unless it came of a request with a body (a form sent with
// POST): only the page could send that again, and fetching its address
// would save another answer under its name, so its line says it cannot be
// taken again. So does the line of a window that a page's form asked for
// with a body: opening its address would send another request.

#include <QString>
#include <QWebEngineScript>
#include <functional>

#include "platform/browser/download_lines_view.h"

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineUrlRequestInfo;
class QUrl;

namespace yz {

class BrowserControl;

// A request of page, as its interceptor sees it. A download the page began
// by itself from a request with a body (a form sent with POST) cannot be
// taken again as it was: its refusal says so and offers no 下载.
void NoteRequestSent(QWebEnginePage& page, const QWebEngineUrlRequestInfo& request);

// The script that tells, from every frame of a page, each form sent with a
// body and where it goes, in a world the page's scripts do not see; its
// reports open with secret.
QWebEngineScript PostedFormsScript(const QString& secret);
// A report of that script in page, after the secret; false when it is not
// one.
bool PostedFormReported(QWebEnginePage& page, const QString& report);
// Whether the window page asks for now at address comes of a form of the
// page sent with a body: the engine gives a refused window only its
// address, and opening that would send another request than the form's.
bool WindowSentWithABody(const QWebEnginePage& page, const QUrl& address);

// What view's page was refused (its own download or window), named in its
// window's status bar with the player's last word on it: take's caption
// (下载, 打开) on a button whose press calls taken, as the player's, and a
// 关闭. The line goes with a press of either, with a newer refusal in the
// window, and once the page is left (another document, or another page in
// the view). A page that stands hidden behind a window it opened is not
// shown: its refusals name nothing, and those it had go.
void NameRefusal(BrowserControl& view, const DownloadLineWords& words, const QString& take,
                 std::function<void()> taken);

// A download that its page began by itself, refused: named (under name) in
// the window of the view that shows its page, with a 下载 where it can be
// taken again as it was.
void NameRefusedDownload(const QWebEngineDownloadRequest& download, const QString& name);

}  // namespace yz
