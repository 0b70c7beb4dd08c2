#pragma once
// Saving from the embedded browsers: the page menu's saves (the page, a
// link, an image) and an address that a server sends as a file to keep.
// Each asks where with the save dialog (through Dialogs), once, and writes
// only there; cancelled, nothing is written. Only a download that the
// player began is asked about: one of a navigation that their click on a
// link or a form's button, their Return or their => began, or a save they
// picked from the page menu; a page cannot bring the question up by itself.
// A download the page began by itself is refused with a word that offers it
// to the player: their press of its 下载 asks as their own save does
// (download_refusal_view.h).
// The browser's window says in its status bar how each download goes, with
// a 取消 while it runs (in another window while the browser's is not shown);
// a download that receives nothing for a while ends.
// Nothing lands in the user's home unasked: the engine's own way of saving
// a page makes a download folder there before it asks, so the page menu's
// 保存页面 downloads the page's address instead.

#include <QString>
#include <functional>

#include "platform/browser/download_lines_view.h"
#include "platform/browser/download_refusal_view.h"

class QUrl;
class QWebEngineView;
class QWidget;

namespace yz {

// Hooks the view's page menu, its page's navigations, and the download
// requests of its page's profile (once per profile, so every page of the
// profile is covered); watches the player's input (once for the program).
void AskWhereToSave(QWebEngineView& view);

// The player sent view to address (the address box): while a download of
// theirs runs, the window's status bar says "等待中…" with the address
// until the engine answers it (a page, a question, an end), so an address
// the engine holds back behind a running download is never lost without a
// word.
void NoteAddressSent(QWebEngineView& view, const QUrl& address);

// Hears the end of every download the player saved, wherever its window
// went: "已保存：<path>" or "下载失败：<name>".
void SetDownloadEndHook(std::function<void(const QString& line)> hook);

}  // namespace yz
