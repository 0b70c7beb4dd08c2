#pragma once
// The start-up update window: hidden while the update check runs, shown when
// something is to be downloaded, downloading the listed files on a worker
// thread with a progress bar and a speed display, and handing over to a new
// program file when one came.

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <memory>
#include <thread>

#include "shell/updater/download_loop.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QPlainTextEdit;
class QTimer;
class QWidget;

namespace yz {

class UpdaterWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 402;
  static constexpr int kHeight = 120;
  static constexpr int kChangeLogHeight = 210;

  explicit UpdaterWindow(QWidget* parent);
  // Stops a transfer that still runs and waits for the worker.
  ~UpdaterWindow() override;

  // Runs the check and, when the user agrees (or the update is compulsory),
  // starts the download. Leaves the window closed when there is nothing to do,
  // and open with its status saying why when the signing key is not usable.
  void OnUpdaterWindowCreated();
  void OnUpdaterTimerTick();
  void OnChangeLogButtonClicked();
  void OnUpdaterCancelButtonClicked();
  // Whether the window is still open (the modal wait should run).
  bool IsOpen() const { return !closed_; }

  QLabel* statusLabel() const { return status_; }
  QProgressBar* progressBar() const { return progress_; }
  QLabel* speedLabel() const { return speed_; }
  QPushButton* button() const { return button_; }
  QPushButton* changeLogButton() const { return changeLogButton_; }
  QPlainTextEdit* changeLogBox() const { return changeLogBox_; }
  QTimer* timer() const { return timer_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RunDownloadThread();
  // DownloadUpdates' end, on the GUI thread once the worker is done.
  void OnDownloadsDone(const DownloadOutcome& outcome);
  void CloseWindow();
  // Whether the update has ended after a wait: the user closed the window
  // or quit the program.
  bool Ended() const;
  // Closes the window when the update has ended; true then, and the caller
  // stops.
  bool CloseIfEnded();
  void StopDownload();
  // The file being downloaded has ended: the bar is full when it came whole.
  void ShowFileEnded();

  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* speed_ = nullptr;
  QPushButton* button_ = nullptr;
  QPushButton* changeLogButton_ = nullptr;
  QWidget* changeLogPart_ = nullptr;
  QPlainTextEdit* changeLogBox_ = nullptr;
  QTimer* timer_ = nullptr;
  bool closed_ = false;
  bool fileStarted_ = false;  // a transfer began for the file the bar shows
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
};

// Runs the start-up update as a modal window and returns when it has closed.
void RunUpdaterWindow(QWidget* parent);

}  // namespace yz
