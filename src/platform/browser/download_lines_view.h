#pragma once
// The word on the downloads in a browser's window: one line per download in
// the status bar, in the order they began, with a 取消 while it runs, and
// a line for what the window refused the page, with a button that takes
// it and a 关闭. The
// lines share the bar's room, so that however many there are each keeps
// what happens to it, how far it has come and part of its name.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <utility>

class QMainWindow;
class QWidget;

namespace yz {

// A line's words: what happens (its head), the file it names, and how far
// it has come (its tail, while it runs).
struct DownloadLineWords {
  DownloadLineWords() = default;
  DownloadLineWords(QString head, QString name, QString tail = {})
      : head(std::move(head)), name(std::move(name)), tail(std::move(tail)) {}
  QString head;
  QString name;
  QString tail;
  QString Whole() const { return head + name + tail; }
};

// A new line for download id in window's status bar: asked, one the player
// asked for (else a dropped one); cancel, its 取消 while it runs. The lines
// of ended downloads that it replaces go.
void BeginDownloadLine(QWidget* window, quint32 id, const DownloadLineWords& words, bool asked,
                       const std::function<void()>& cancel = {});
// A new line for id in window's status bar that names what was refused
// (a page's own download or window) with the player's last word on it:
// take's caption (下载, 打开) on a button whose press calls taken, and a
// 关闭. The line goes with a press of either, and as the word on a dropped
// download does (a newer such word replaces it).
void BeginRefusalLine(QWidget* window, quint32 id, const DownloadLineWords& words, const QString& take,
                      const std::function<void()>& taken);
// A new id for a line that names no download of the engine's.
quint32 NewLineId();
// Line id goes, wherever it stands.
void EndDownloadLine(quint32 id);
// Download id's line says words; ended, its 取消 goes.
void UpdateDownloadLine(QWidget* window, quint32 id, const DownloadLineWords& words, bool ended = false);
// The words of a running download that has received so much of total.
DownloadLineWords DownloadProgressWords(const QString& name, qint64 received, qint64 total);

// While a download's own window is not shown (closed, or hidden by a
// login), its line, with the 取消 of a download that runs, stands in
// window's status bar instead; back in its own once that shows again.
// nullptr: it waits hidden in its own window, or goes with it.
void ShowDownloadsAwayFromTheirWindowIn(QMainWindow* window);

// The window set by ShowDownloadsAwayFromTheirWindowIn, or nullptr.
QWidget* DownloadsAwayFromTheirWindow();

// The downloads the player saved that run now: all, or those of window.
int RunningDownloads(const QWidget* window = nullptr);
// Ends them as their 取消 does: each says "下载失败" and leaves no file.
void CancelRunningDownloads(const QWidget* window = nullptr);

}  // namespace yz
