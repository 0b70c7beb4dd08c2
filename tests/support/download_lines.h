#pragma once
// The download lines in a window's status bar, as the player reads them,
// and a download that keeps running.

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "platform/browser/browser_download_view.h"
#include "platform/clock.h"
#include "support/fake_http_server.h"

namespace yz::test {

// Each line of the window's status bar, as a hover shows it whole.
inline std::vector<std::string> DownloadLinesOf(const QMainWindow& window) {
  std::vector<std::string> lines;
  for (const QLabel* line : window.statusBar()->findChildren<QLabel*>(QStringLiteral("DownloadLine"))) {
    if (line->isVisibleTo(&window))
      lines.push_back((line->toolTip().isEmpty() ? line->text() : line->toolTip()).toStdString());
  }
  return lines;
}

// A running download's 取消 in the window's status bar, or nullptr.
inline QToolButton* DownloadCancelIn(const QMainWindow& window) {
  return window.statusBar()->findChild<QToolButton*>(QStringLiteral("CancelDownload"));
}

// A file of 100 bytes sent as an attachment named name, held after its
// first 10: its download runs, at 10%, until it is cancelled.
inline FakeHttpServer::Response HeldFile(const std::string& name) {
  FakeHttpServer::Response held{
      200,
      std::string(100, 'h'),
      {"Content-Type: application/octet-stream", "Content-Disposition: attachment; filename=\"" + name + "\""}};
  held.holdAfterBytes = 10;
  return held;
}

// Ends every download that runs, as its 取消 does, and waits for their
// ends: a test leaves none running behind it. Also once the program quits.
inline bool EndRunningDownloads() {
  CancelRunningDownloads();
  return QTest::qWaitFor([] { return RunningDownloads() == 0; }, 60'000);
}

// What a test of running downloads stands on: the player's input never goes
// stale, a window stands in for the main window (the lines of downloads
// whose own window is not shown stand there), and no download runs on
// after the test.
class RunningDownloadsSetting {
 public:
  RunningDownloadsSetting() : savedClickMs_(CurrentTiming().downloadClickMs) {
    CurrentTiming().downloadClickMs = 1'000'000'000;
    away.setGeometry(700, 0, 800, 200);
    away.show();
    ShowDownloadsAwayFromTheirWindowIn(&away);
  }
  ~RunningDownloadsSetting() {
    EndRunningDownloads();
    ShowDownloadsAwayFromTheirWindowIn(nullptr);
    CurrentTiming().downloadClickMs = savedClickMs_;
  }
  RunningDownloadsSetting(const RunningDownloadsSetting&) = delete;
  RunningDownloadsSetting& operator=(const RunningDownloadsSetting&) = delete;

  QMainWindow away;  // the main window

 private:
  int savedClickMs_;
};

}  // namespace yz::test
