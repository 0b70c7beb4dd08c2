#pragma once
// The update window's download loop and the hand-over to a new program file.
// The loop runs on a worker thread: it owns copies of its inputs, shares only
// the transfer block and a cancel flag, and reaches the window through calls
// that the window queues to its own thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/download_task.h"
#include "platform/pump.h"
#include "session/records/update_records.h"

namespace yz {

// What the worker asks of the window; each call is queued to the GUI thread
// and dropped once the window has gone.
struct DownloadLoopUi {
  std::function<void(const std::string&)> setStatus;
  std::function<void(int32_t maximum)> resetProgress;
  std::function<void()> startTimer;
};

struct DownloadInputs {
  std::vector<UpdateEntry> entries;
  std::string runDirectory;
  std::string ownProgramName;
  DownloadTask task;  // a copy: it shares the transfer with the window's timer
  std::shared_ptr<UpdateTransferState> transfer;
  std::shared_ptr<std::atomic<bool>> cancel;
  int pollMs = 10;
};

struct DownloadOutcome {
  bool cancelled = false;
  // The name a new program file was saved under, and its list entry; empty
  // when none came.
  std::string newExecutableName;
  UpdateEntry programEntry;
  // The entries put in place, and those that were not, by why.
  int installed = 0;
  int skipped = 0;     // a name or listed size never asked for
  int failed = 0;      // the transfer failed
  int wrongSize = 0;   // another size came than listed
  int unverified = 0;  // its signature was missing or did not verify
  // The new program file came whole but was refused at the hand-over, or
  // could not be started there; either way it was deleted.
  bool programRefused = false;
  bool programNotStarted = false;
};

// What the window says of an update whose files were not all put in place
// ("更新失败：2 个文件未通过签名校验，未安装。"), or nothing when every
// listed file was and a new program file, when one came, was started.
std::optional<std::string> UpdateFailureText(const DownloadOutcome& outcome);

// The transfer's progress callback: kind 3 sets the file's byte total, kind
// 4 marks the file as finished; every other kind is ignored. Always 0.
int32_t OnDownloadEvent(UpdateTransferState& transfer, int32_t kind, int64_t value);
// Downloads every entry in order, one at a time, each to its target, where
// it lands only once its signature verifies; a file that fails is deleted
// and logged.
DownloadOutcome DownloadUpdates(DownloadInputs inputs, const DownloadLoopUi& ui);
// Whether an entry's listed size may be asked for: not negative, not 0 for
// a program file, and not above the ceiling.
bool DownloadableSize(const UpdateEntry& entry, int64_t ceiling);
// Logs the entries whose listed size will be skipped.
void PrepareDownloads(const std::vector<UpdateEntry>& list);
// On the GUI thread, before the worker starts: puts the configured signing
// key into the download task's options. Without a usable key (none, or one
// that is refused) nothing downloaded could ever be used: the update
// window's status and the log name the key, and the answer is false.
bool LoadSigningKey();
// The name an entry is saved under in the run directory, or nothing when the
// entry must be skipped: an empty name, "." or a name or version that holds
// a folder separator, a parent-folder part or anything the file-name
// sanitiser would change, and a data file named like the running program.
// A program file "prog.exe" at version 1.0.5 is saved as "prog_1.0.5.exe".
std::optional<std::string> DownloadTargetName(const UpdateEntry& entry, const std::string& ownProgramName);

// The progress bar's position: done of total bytes scaled to the bar's
// maximum, in 64 bits and kept within 0..maximum; 0 while the total is 0.
int32_t UpdaterProgressPosition(int64_t done, int32_t maximum, int32_t total);
// Bytes per second as kilobytes with at most two decimals, + "kb/s".
std::string UpdaterSpeedText(int32_t bytesPerSecond);

enum class HandOver {
  Started,
  Refused,     // the file failed a check and was deleted
  NotStarted,  // it passed, but could not be started
  Ended,       // the user closed the window or quit meanwhile
};

// Opens the downloaded program file once, checks the bytes read through
// that descriptor (its listed size, then its signature "<url>.sig" against
// the configured public key) and starts what the descriptor holds with
// "copy" and the running program's path. A file that fails a check or
// cannot be started is deleted. ended is asked during and after the
// signature's fetch: once it says yes (the user closed the window or quit),
// the hand-over ends there, without a line, and the file stays.
HandOver HandOverToNewProgram(const std::string& runDirectory, const std::string& fileName, const UpdateEntry& entry,
                              const std::string& ownProgramPath, const StepEnded& ended);
// Counts what the hand-over came to: a program file refused or not started
// there is no longer one of the files put in place.
void CountHandOver(DownloadOutcome& outcome, HandOver handOver);

}  // namespace yz
