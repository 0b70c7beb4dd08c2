#pragma once
// The download lines in a window's status bar, as the player reads them,
// and a download that keeps running.

#include <QLabel>
#include <QMainWindow>
#include <QRect>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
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

// A running line as the player sees it: the text drawn, and whether it
// reads as such a line should, with its 取消 beside it.
struct SeenRunningLine {
  std::string shown;
  std::string whole;  // on hover
  // The name's letters drawn ("…" aside), each where it stands in the name.
  int nameLetters = 0;
  // The text is drawn unclipped inside the line, the line and its 取消
  // inside the window's status bar, clear of each other and of every
  // other line.
  bool inPlace = false;
};

// Each running line of the window's status bar ("正在下载：<name><share>"),
// in the order they stand.
inline std::vector<SeenRunningLine> SeenRunningLines(const QMainWindow& window, const std::string& share) {
  const QString head = QStringLiteral("正在下载：");
  const QString tail = QString::fromStdString(share);
  const QChar cut(0x2026);
  std::vector<const QLabel*> labels;
  for (const QLabel* label : window.statusBar()->findChildren<QLabel*>(QStringLiteral("DownloadLine"))) {
    if (label->isVisibleTo(&window)) labels.push_back(label);
  }
  const auto inWindow = [&window](const QWidget* widget) {
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
  };
  std::vector<SeenRunningLine> seen;
  for (const QLabel* label : labels) {
    SeenRunningLine line;
    const QString shown = label->text();
    const QString whole = label->toolTip().isEmpty() ? shown : label->toolTip();
    line.shown = shown.toStdString();
    line.whole = whole.toStdString();
    if (shown.startsWith(head) && shown.endsWith(tail) && whole.startsWith(head) && whole.endsWith(tail)) {
      const QString name = whole.mid(head.size(), whole.size() - head.size() - tail.size());
      const QString drawn = shown.mid(head.size(), shown.size() - head.size() - tail.size());
      const qsizetype at = drawn.indexOf(cut);
      const QString front = at < 0 ? drawn : drawn.left(at);
      const QString back = at < 0 ? QString() : drawn.mid(at + 1);
      if (name.startsWith(front) && name.endsWith(back) && front.size() + back.size() <= name.size())
        line.nameLetters = static_cast<int>(front.size() + back.size());
    }
    const QToolButton* cancel =
        label->parentWidget()->findChild<QToolButton*>(QStringLiteral("CancelDownload"), Qt::FindDirectChildrenOnly);
    const QRect place = inWindow(label);
    const QRect bar = inWindow(window.statusBar());
    line.inPlace =
        label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width() && window.rect().contains(bar) &&
        bar.contains(place) && cancel && cancel->isVisibleTo(&window) && bar.contains(inWindow(cancel)) &&
        !inWindow(cancel).intersects(place) && std::none_of(labels.begin(), labels.end(), [&](const QLabel* other) {
          return other != label && (inWindow(other).intersects(place) || inWindow(other).intersects(inWindow(cancel)));
        });
    seen.push_back(line);
  }
  return seen;
}

// Whether every line is in place with at least letters of its name.
inline bool AllInPlace(const std::vector<SeenRunningLine>& lines, int letters) {
  return std::all_of(lines.begin(), lines.end(),
                     [letters](const SeenRunningLine& line) { return line.inPlace && line.nameLetters >= letters; });
}

// A refusal's line in the window's status bar, as the player sees it: its
// words, and its buttons (the one that takes what was refused, if any, and
// its 关闭) with their captions.
struct SeenRefusalLine {
  std::string shown;  // as drawn
  std::string whole;  // on hover
  std::string take;   // the caption of the button that takes it, or ""
  QToolButton* takeButton = nullptr;
  QToolButton* closeButton = nullptr;
  // The text and both captions are drawn unclipped, inside the window's
  // status bar, clear of each other and of every other line.
  bool inPlace = false;
};

// The refusal lines of the window's status bar, in the order they stand.
inline std::vector<SeenRefusalLine> SeenRefusalLines(const QMainWindow& window) {
  const auto inWindow = [&window](const QWidget* widget) {
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
  };
  const auto drawnWhole = [](const QToolButton* button) {
    return button->fontMetrics().horizontalAdvance(button->text()) <= button->contentsRect().width();
  };
  std::vector<const QLabel*> labels;
  for (const QLabel* label : window.statusBar()->findChildren<QLabel*>(QStringLiteral("DownloadLine"))) {
    if (label->isVisibleTo(&window)) labels.push_back(label);
  }
  std::vector<SeenRefusalLine> seen;
  for (const QLabel* label : labels) {
    QWidget* row = label->parentWidget();
    auto* close = row->findChild<QToolButton*>(QStringLiteral("CloseLine"), Qt::FindDirectChildrenOnly);
    if (!close) continue;
    SeenRefusalLine line;
    line.shown = label->text().toStdString();
    line.whole = (label->toolTip().isEmpty() ? label->text() : label->toolTip()).toStdString();
    line.closeButton = close;
    line.takeButton = row->findChild<QToolButton*>(QStringLiteral("TakeRefused"), Qt::FindDirectChildrenOnly);
    if (line.takeButton) line.take = line.takeButton->text().toStdString();
    const QRect bar = inWindow(window.statusBar());
    const QRect text = inWindow(label);
    bool buttonsInPlace = true;
    for (QToolButton* button : {line.takeButton, line.closeButton}) {
      if (!button) continue;
      buttonsInPlace = buttonsInPlace && button->isVisibleTo(&window) && drawnWhole(button) &&
                       bar.contains(inWindow(button)) && !inWindow(button).intersects(text);
    }
    const QRect whole = inWindow(row);
    line.inPlace = label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width() &&
                   window.rect().contains(bar) && bar.contains(text) && buttonsInPlace &&
                   !(line.takeButton && inWindow(line.takeButton).intersects(inWindow(close))) &&
                   std::none_of(labels.begin(), labels.end(), [&](const QLabel* other) {
                     return other != label && inWindow(other).intersects(whole);
                   });
    seen.push_back(line);
  }
  return seen;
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
  RunningDownloadsSetting() {
    away.setGeometry(700, 0, 800, 200);
    away.show();
    ShowDownloadsAwayFromTheirWindowIn(&away);
  }
  ~RunningDownloadsSetting() {
    EndRunningDownloads();
    ShowDownloadsAwayFromTheirWindowIn(nullptr);
  }
  RunningDownloadsSetting(const RunningDownloadsSetting&) = delete;
  RunningDownloadsSetting& operator=(const RunningDownloadsSetting&) = delete;

  QMainWindow away;  // the main window
};

}  // namespace yz::test
