#include "shell/updater_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/post_unless_gone.h"
#include "platform/pump.h"
#include "session/gamedb/game_database.h"
#include "session/globals.h"
#include "shell/program_exit.h"
#include "shell/startup.h"
#include "shell/updater/update_check.h"

namespace yz {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

QLabel* PlainLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  if (name) label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

UpdaterWindow::UpdaterWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UpdaterWindow"));
  setWindowTitle(QStringLiteral("检查更新"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(PlainLabel(QStringLiteral("当前状态："), nullptr, this), 0, 0);
  status_ = PlainLabel(QStringLiteral("当前状态"), "UpdaterStatusLabel", this);
  status_->setWordWrap(true);  // a line that names a settings key is long
  grid->addWidget(status_, 0, 1, 1, 2);
  grid->addWidget(PlainLabel(QStringLiteral("当前进度："), nullptr, this), 1, 0);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("UpdaterProgressBar"));
  progress_->setValue(0);
  grid->addWidget(progress_, 1, 1);
  speed_ = PlainLabel(QStringLiteral("速度"), "UpdaterSpeedLabel", this);
  grid->addWidget(speed_, 1, 2);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  auto* row = new QHBoxLayout;
  changeLogButton_ = new QPushButton(QStringLiteral("更新内容"), this);
  changeLogButton_->setObjectName(QStringLiteral("ChangeLogButton"));
  changeLogButton_->setEnabled(false);
  button_ = new QPushButton(QStringLiteral("取消"), this);
  button_->setObjectName(QStringLiteral("UpdaterButton"));
  row->addWidget(changeLogButton_);
  row->addStretch();
  row->addWidget(button_);
  layout->addLayout(row);
  // The change log lies below what the window's first height shows.
  changeLogPart_ = new QWidget(this);
  auto* logLayout = new QVBoxLayout(changeLogPart_);
  logLayout->setContentsMargins(0, 0, 0, 0);
  logLayout->addWidget(PlainLabel(QStringLiteral("更新内容："), nullptr, changeLogPart_));
  changeLogBox_ = new QPlainTextEdit(changeLogPart_);
  changeLogBox_->setObjectName(QStringLiteral("ChangeLogBox"));
  changeLogBox_->setReadOnly(true);
  logLayout->addWidget(changeLogBox_);
  layout->addWidget(changeLogPart_);
  changeLogPart_->hide();
  changeLogBox_->hide();
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("UpdaterTimer"));
  setFixedSize(kWidth, kHeight);

  connect(button_, &QPushButton::clicked, this, &UpdaterWindow::OnUpdaterCancelButtonClicked);
  connect(changeLogButton_, &QPushButton::clicked, this, &UpdaterWindow::OnChangeLogButtonClicked);
  connect(timer_, &QTimer::timeout, this, &UpdaterWindow::OnUpdaterTimerTick);

  QPointer<UpdaterWindow> self(this);
  UpdateState& update = G().update;
  update.statusHook = [self](const std::string& text) {
    if (self) self->status_->setText(Text(text));
  };
  update.changeLogHook = [self](const std::string& text) {
    if (!self) return;
    self->changeLogButton_->setEnabled(true);
    self->changeLogBox_->setPlainText(Text(text));
  };
}

UpdaterWindow::~UpdaterWindow() {
  StopDownload();
  UpdateState& update = G().update;
  update.statusHook = nullptr;
  update.changeLogHook = nullptr;
}

void UpdaterWindow::StopDownload() {
  cancel_->store(true);
  timer_->stop();
  if (worker_.joinable()) worker_.join();
}

void UpdaterWindow::OnUpdaterWindowCreated() {
  const std::string title = G().appInfo.title;
  setWindowTitle(Text("[" + title + "]检查更新"));
  setFixedSize(kWidth, kHeight);
  QPointer<UpdaterWindow> self(this);
  const bool found = CheckForUpdates();
  if (!self) return;
  // The main window's version line names the newest version once the check
  // has read it, while this window is still up.
  ShowVersionStatus();
  if (!found) {
    button_->setText(QStringLiteral("确定"));
    CloseWindow();
    return;
  }
  // The check returns at once when the user quits, and the window, not
  // shown yet, cannot be closed meanwhile: nothing more to ask here.
  if (!self) return;
  show();
  setWindowTitle(Text("[" + title + "]在线升级"));
  if (!LoadSigningKey()) {
    // Nothing that came could be put in place: instead of asking, the
    // window shows why (the status names the key) until the user closes it.
    button_->setText(QStringLiteral("确定"));
    return;
  }
  if (!G().appInfo.mustUpdate) {
    const bool agreed = CurrentDialogs().Confirm(
        this, "提示", "发现新版本，是否要更新？\r\n\r\n" + G().update.changeLog, DialogIcon::Information);
    if (!self) return;
    if (!agreed) {
      CloseWindow();
      return;
    }
    if (CloseIfEnded()) return;
  }
  setWindowTitle(Text("[" + title + "]正在升级"));
  button_->setText(QStringLiteral("取消"));
  RunDownloadThread();
}

void UpdaterWindow::RunDownloadThread() {
  // The task's FTP password is a setting like the others; FTP itself is
  // never spoken.
  G().downloadTask.options().ftpPassword =
      ReadIniString(RunPath(kWebSetFile), "Update", "FtpPassword", kDefaultFtpPassword);
  DownloadInputs inputs;
  inputs.entries = G().update.updateList;
  inputs.runDirectory = RunDirectory();
  inputs.ownProgramName = OwnProgramName();
  inputs.task = G().downloadTask;
  inputs.transfer = G().update.transfer;
  inputs.cancel = cancel_;

  const QPointer<UpdaterWindow> self(this);
  DownloadLoopUi ui;
  ui.setStatus = [self](const std::string& text) {
    PostUnlessGone(self, [text](UpdaterWindow& w) { w.status_->setText(Text(text)); });
  };
  ui.resetProgress = [self](int32_t maximum) {
    PostUnlessGone(self, [maximum](UpdaterWindow& w) {
      w.fileStarted_ = false;
      w.progress_->setValue(0);
      w.progress_->setMaximum(std::max(maximum, 0));
    });
  };
  ui.startTimer = [self] {
    PostUnlessGone(self, [](UpdaterWindow& w) {
      w.fileStarted_ = true;
      w.timer_->start(1000);
    });
  };

  worker_ = std::thread([self, inputs = std::move(inputs), ui]() mutable {
    const DownloadOutcome outcome = DownloadUpdates(std::move(inputs), ui);
    PostUnlessGone(self, [outcome](UpdaterWindow& w) { w.OnDownloadsDone(outcome); });
  });
}

void UpdaterWindow::OnDownloadsDone(const DownloadOutcome& downloaded) {
  if (worker_.joinable()) worker_.join();
  if (downloaded.cancelled) {
    CloseWindow();
    return;
  }
  if (CloseIfEnded()) return;
  QPointer<UpdaterWindow> self(this);
  ShowFileEnded();
  timer_->stop();
  DownloadOutcome outcome = downloaded;
  G().update.newExecutableName = outcome.newExecutableName;
  // The update's word waits for the hand-over of a new program file, so
  // that it is said once and holds: a program that is refused or cannot
  // start is not one of the files put in place.
  bool started = false;
  if (!outcome.newExecutableName.empty()) {
    status_->setText(QStringLiteral("正在校验新程序文件"));
    const std::string ownPath = QCoreApplication::applicationFilePath().toStdString();
    // The signature's fetch waits: closing the window or quitting meanwhile
    // forbids the hand-over as closing it during the download does.
    const StepEnded ended = [self] { return !self || self->Ended(); };
    const HandOver handOver =
        HandOverToNewProgram(RunDirectory(), outcome.newExecutableName, outcome.programEntry, ownPath, ended);
    started = handOver == HandOver::Started;
    if (!started && (!self || Ended())) {
      if (self) CloseWindow();
      return;
    }
    CountHandOver(outcome, handOver);
  }
  // A file that was not put in place is never called done: the window and
  // the box say which and why, and start-up goes on as after a good update.
  const std::optional<std::string> failure = UpdateFailureText(outcome);
  const std::string word = failure.value_or("下载完毕!");
  status_->setText(Text(word));
  CurrentDialogs().Message(this, "提示", word, failure ? DialogIcon::Warning : DialogIcon::Information);
  if (self && !Ended()) {
    if (!failure) status_->setText(QStringLiteral("更新完毕"));
    button_->setText(failure ? QStringLiteral("确定") : QStringLiteral("完成"));
  }
  // The new program runs by now: this one ends, whatever became of the box.
  if (started) EndProgram(0);
  if (self) CloseWindow();
}

void UpdaterWindow::OnUpdaterTimerTick() {
  const DownloadTask& task = G().downloadTask;
  UpdateTransferState& transfer = *G().update.transfer;
  const int32_t done = task.GetDoneLength();
  if (done == 0 && (transfer.transferStarted.load() || transfer.downloadFinished.load())) {
    // The task's counts fall back to 0 once the file has ended: the bar and
    // the speed keep what the file came to.
    ShowFileEnded();
  } else {
    progress_->setValue(UpdaterProgressPosition(done, progress_->maximum(), transfer.currentFileByteTotal.load()));
    speed_->setText(Text(UpdaterSpeedText(task.GetSpeed())));
  }
  if (done > 0) {
    transfer.transferStarted.store(true);
  } else if (transfer.transferStarted.load() || task.GetRetryCount() > 9) {
    transfer.downloadFinished.store(true);
  }
}

void UpdaterWindow::ShowFileEnded() {
  if (fileStarted_ && G().downloadTask.Succeeded()) progress_->setValue(progress_->maximum());
}

void UpdaterWindow::OnChangeLogButtonClicked() {
  const bool showing = changeLogButton_->text() == QStringLiteral("更新内容");
  changeLogPart_->setVisible(showing);
  changeLogBox_->setVisible(showing);
  setFixedSize(kWidth, height() + (showing ? kChangeLogHeight : -kChangeLogHeight));
  changeLogButton_->setText(showing ? QStringLiteral("隐藏内容") : QStringLiteral("更新内容"));
}

void UpdaterWindow::OnUpdaterCancelButtonClicked() { CloseWindow(); }

bool UpdaterWindow::Ended() const { return closed_ || IsQuitting(); }

bool UpdaterWindow::CloseIfEnded() {
  if (!Ended()) return false;
  CloseWindow();
  return true;
}

void UpdaterWindow::CloseWindow() {
  closed_ = true;
  // Closing mid-download stops the transfer and forbids the hand-over; the
  // worker notices the flag within its next poll.
  cancel_->store(true);
  timer_->stop();
  if (isVisible()) {
    done(QDialog::Rejected);
  }
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
  closed_ = true;
  cancel_->store(true);
  timer_->stop();
  QDialog::closeEvent(event);
}

void RunUpdaterWindow(QWidget* parent) {
  auto window = std::make_unique<UpdaterWindow>(parent);
  QPointer<UpdaterWindow> guard(window.get());
  window->OnUpdaterWindowCreated();
  if (guard && window->IsOpen() && !IsQuitting()) window->exec();
  // The worker is joined here: its transfer was stopped when the window closed.
}

}  // namespace yz
