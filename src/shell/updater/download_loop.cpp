#include "shell/updater/download_loop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/clock.h"
#include "platform/desktop_services.h"
#include "platform/files.h"
#include "platform/http_worker.h"
#include "platform/ini.h"
#include "platform/pump.h"
#include "platform/signature.h"
#include "session/gamedb/game_database.h"
#include "session/globals.h"
#include "session/log.h"
#include "shell/startup.h"
#include "shell/updater/update_check.h"

namespace yz {
namespace {

bool HasParentPart(const std::string& text) { return text.find("..") != std::string::npos; }

bool SafeNamePart(const std::string& text) {
  return !text.empty() && text != "." && !HasParentPart(text) && SanitiseFileName(text) == text &&
         text.find('/') == std::string::npos && text.find('\\') == std::string::npos;
}

// File names in these lines come from the update list: whatever they hold,
// each line stays one line.
void LogUpdate(const std::string& text) { AppendLog(CurrentSession(), "[更新]" + OneLogLineText(text)); }

// From the download worker: the line is written on the GUI thread, also
// after the window has gone.
void PostLogUpdate(const std::string& text) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app, [text] { LogUpdate(text); }, Qt::QueuedConnection);
}

// The configured public key's 32 bytes, or nothing when it is missing,
// malformed or of small order; then the line that says so, naming the key,
// is logged and shown as the update window's status.
std::optional<std::string> ConfiguredPublicKey() {
  const std::string where = std::string(kWebSetFile) + " [" + kUpdateSection + "] " + kPublicKeyKey;
  std::string problem;
  const std::string text = ReadIniString(RunPath(kWebSetFile), kUpdateSection, kPublicKeyKey, "");
  if (text.empty()) {
    problem = "未配置程序签名公钥：" + where + "，无法更新!";
  } else {
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(text), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == 32 && !IsSmallOrderPublicKey(decoded.decoded.toStdString())) {
      return decoded.decoded.toStdString();
    }
    problem = "程序签名公钥无效：" + where + "，无法更新!";
  }
  LogUpdate(problem);
  if (G().update.statusHook) G().update.statusHook(problem);
  return std::nullopt;
}

// "<url>.sig" into memory: a 200 answer of exactly 64 bytes, else nothing.
// The fetch also ends as soon as the caller's step has ended.
std::optional<std::string> FetchSignature(const std::string& url, const StepEnded& ended) {
  HttpCall call = SignatureFileCall(url, G().downloadTask.options().signatureTimeoutMs);
  call.userAgent = G().userAgent;
  std::shared_ptr<HttpTransfer> transfer = StartHttpTransfer(std::move(call));
  const auto done = [&] { return transfer->done.load(std::memory_order_acquire); };
  WaitPumpingUntil([&] { return done() || ended(); }, transfer->call.timeoutMs, CurrentTiming().httpPollMs);
  if (!done()) {
    transfer->cancel.store(true);
    return std::nullopt;
  }
  return SignatureFileBody(*transfer);
}

HandOver Reject(const std::string& path, const std::string& why) {
  std::remove(path.c_str());
  LogUpdate(why);
  return HandOver::Refused;
}

// Why a downloaded file was thrown away, for the log; empty otherwise.
std::string FailureText(DownloadResult result, const std::string& fileName) {
  switch (result) {
    case DownloadResult::WrongSize:
      return "升级文件" + fileName + "的大小与列出的不符，已删除";
    case DownloadResult::Unsigned:
      return "升级文件" + fileName + "签名校验失败，已删除";
    case DownloadResult::None:
    case DownloadResult::Failed:  // a failed transfer passes without a word, as it always has
    case DownloadResult::Complete:
    case DownloadResult::Stopped:
      break;
  }
  return {};
}

void Count(DownloadOutcome& outcome, DownloadResult result) {
  switch (result) {
    case DownloadResult::Complete:
      ++outcome.installed;
      break;
    case DownloadResult::WrongSize:
      ++outcome.wrongSize;
      break;
    case DownloadResult::Unsigned:
      ++outcome.unverified;
      break;
    case DownloadResult::None:
    case DownloadResult::Failed:
    case DownloadResult::Stopped:
      ++outcome.failed;
      break;
  }
}

// Closes a descriptor when it goes out of scope.
struct DescriptorCloser {
  int fd;
  ~DescriptorCloser() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

int32_t OnDownloadEvent(UpdateTransferState& transfer, int32_t kind, int64_t value) {
  if (kind == kDownloadEventTotal) {
    transfer.currentFileByteTotal.store(static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX)));
  } else if (kind == kDownloadEventEnded) {
    transfer.downloadFinished.store(true);
  }
  return 0;
}

bool DownloadableSize(const UpdateEntry& entry, int64_t ceiling) {
  return entry.size >= 0 && entry.size <= ceiling && !(entry.size == 0 && IsProgramFile(entry.fileName));
}

void PrepareDownloads(const std::vector<UpdateEntry>& list) {
  for (const UpdateEntry& entry : list) {
    if (!DownloadableSize(entry, G().downloadTask.options().maxFileBytes)) {
      LogUpdate("升级文件" + entry.fileName + "列出的大小" + std::to_string(entry.size) + "不可下载，已跳过");
    }
  }
}

bool LoadSigningKey() {
  const std::optional<std::string> key = ConfiguredPublicKey();
  // The worker takes its copy of the task, and with it the key.
  G().downloadTask.options().signatureKey = key.value_or(std::string());
  return key.has_value();
}

std::optional<std::string> DownloadTargetName(const UpdateEntry& entry, const std::string& ownProgramName) {
  if (!SafeNamePart(entry.fileName)) return std::nullopt;
  if (IsProgramFile(entry.fileName)) {
    if (!SafeNamePart(entry.versionText)) return std::nullopt;
    return entry.fileName.substr(0, entry.fileName.size() >= 4 ? entry.fileName.size() - 4 : 0) + "_" +
           entry.versionText + ".exe";
  }
  // A data file by the program's own name would replace the program without
  // any signature check.
  if (entry.fileName == ownProgramName) return std::nullopt;
  return entry.fileName;
}

DownloadOutcome DownloadUpdates(DownloadInputs inputs, const DownloadLoopUi& ui) {
  DownloadOutcome outcome;
  UpdateTransferState& transfer = *inputs.transfer;
  std::shared_ptr<UpdateTransferState> shared = inputs.transfer;
  inputs.task.options().onEvent = [shared](int32_t kind, int32_t, int64_t value, int32_t, int32_t) {
    return OnDownloadEvent(*shared, kind, value);
  };
  ui.setStatus("正在下载升级文件");
  const std::size_t n = inputs.entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    const UpdateEntry& entry = inputs.entries[i];
    ui.setStatus("正在下载升级文件:" + entry.fileName + " - (" + std::to_string(i + 1) + "/" + std::to_string(n) + ")");
    transfer.downloadFinished.store(false);
    transfer.currentFileByteTotal.store(entry.size);
    transfer.transferStarted.store(false);
    ui.resetProgress(entry.size);
    const std::optional<std::string> target = DownloadTargetName(entry, inputs.ownProgramName);
    // Without a key nothing downloaded could ever be used.
    if (!target || !DownloadableSize(entry, inputs.task.options().maxFileBytes) ||
        inputs.task.options().signatureKey.empty()) {
      ++outcome.skipped;
      continue;
    }
    const bool program = IsProgramFile(entry.fileName);
    if (program) {
      outcome.newExecutableName = *target;
      outcome.programEntry = entry;
    }
    // A program file stays private to its owner until its signature holds.
    inputs.task.Start(entry.url, inputs.runDirectory + "/" + *target, entry.size, program);
    ui.startTimer();
    while (!transfer.downloadFinished.load()) {
      if (inputs.cancel->load()) {
        inputs.task.Stop();
        // Nothing resumes a cancelled update: no half file stays behind.
        std::remove((inputs.runDirectory + "/" + *target + ".part").c_str());
        outcome.cancelled = true;
        return outcome;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(inputs.pollMs));
    }
    const DownloadResult result = inputs.task.Result();
    if (program && result != DownloadResult::Complete) outcome.newExecutableName.clear();
    Count(outcome, result);
    const std::string failure = FailureText(result, entry.fileName);
    if (!failure.empty()) PostLogUpdate(failure);
  }
  outcome.cancelled = inputs.cancel->load();
  return outcome;
}

std::optional<std::string> UpdateFailureText(const DownloadOutcome& outcome) {
  const struct {
    int count;
    const char* why;
  } causes[] = {
      {outcome.unverified, "个文件未通过签名校验"},
      {outcome.wrongSize, "个文件的大小与列出的不符"},
      {outcome.failed, "个文件下载失败"},
      {outcome.skipped, "个文件的名称或大小不可下载"},
  };
  std::string text;
  if (outcome.programRefused) text = "新程序文件未通过校验";
  if (outcome.programNotStarted) text = "新程序无法启动";
  for (const auto& cause : causes) {
    if (cause.count == 0) continue;
    text += (text.empty() ? "" : "，") + std::to_string(cause.count) + " " + cause.why;
  }
  if (text.empty()) return std::nullopt;
  text = "更新失败：" + text + "，未安装。";
  if (outcome.installed > 0) text += "其余 " + std::to_string(outcome.installed) + " 个文件已安装。";
  return text;
}

int32_t UpdaterProgressPosition(int64_t done, int32_t maximum, int32_t total) {
  if (total <= 0 || maximum <= 0 || done <= 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(done * maximum / total, maximum));
}

std::string UpdaterSpeedText(int32_t bytesPerSecond) {
  const double kilobytes = std::round(bytesPerSecond / 1024.0 * 100.0) / 100.0;
  return QByteArray::number(kilobytes, 'g', 15).toStdString() + "kb/s";
}

HandOver HandOverToNewProgram(const std::string& runDirectory, const std::string& fileName, const UpdateEntry& entry,
                              const std::string& ownProgramPath, const StepEnded& ended) {
  const std::string path = runDirectory + "/" + fileName;
  // One descriptor from here to the start: its bytes are checked and then
  // run, whatever is put at the path in between.
  const DescriptorCloser file{open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  struct stat st {};
  if (file.fd < 0 || fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return Reject(path, "新程序文件无法打开，已删除");
  }
  // Only a file of ours that nobody else may write stays as it was checked.
  if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Reject(path, "新程序文件不是本程序写下的，已删除");
  }
  const std::optional<std::string> data = ReadDescriptor(file.fd);
  if (!data || data->size() != static_cast<std::size_t>(std::max(entry.size, 0))) {
    return Reject(path, "新程序文件大小不符，已删除");
  }
  const std::optional<std::string> key = ConfiguredPublicKey();
  if (!key) return Reject(path, "新程序文件未经签名校验，已删除");
  const std::optional<std::string> signature = FetchSignature(entry.url, ended);
  if (ended()) return HandOver::Ended;
  if (!signature || !VerifyEd25519Signature(*data, *signature, *key)) {
    return Reject(path, "新程序文件签名校验失败，已删除");
  }
  if (fchmod(file.fd, 0755) != 0) return Reject(path, "无法设置新程序文件的权限，已删除");
  if (!CurrentProcessLauncher().Launch(file.fd, path, {"copy", ownProgramPath})) {
    // Executable by now: nothing of it stays for a later start to find.
    std::remove(path.c_str());
    LogUpdate("无法启动新程序 " + fileName + "，已删除");
    return HandOver::NotStarted;
  }
  return HandOver::Started;
}

void CountHandOver(DownloadOutcome& outcome, HandOver handOver) {
  const bool refused = handOver == HandOver::Refused;
  if (!refused && handOver != HandOver::NotStarted) return;
  --outcome.installed;
  outcome.programRefused = refused;
  outcome.programNotStarted = !refused;
}

}  // namespace yz
