#pragma once
// A file download on a transfer thread of its own: http and https only,
// resumed with a range request after a dropped connection, retried a set
// number of times, with byte and speed counts that another thread can poll
// and a progress callback. The file is written to "<target>.part" and
// renamed over the target only once it is complete.
//
// A transfer never writes more bytes than the file was listed with, keeps
// to a lowest rate over a window of time, and, when a signing key is set,
// puts the file in place only once "<url>.sig" verifies for the very bytes
// in the part file.
//
// Copies of a task share its transfer: one thread can start it while another
// polls it. The transfer thread is stopped and joined when a new transfer
// starts and when the last copy goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace yz {

// The progress callback: (kind, reserved, value, reserved, reserved), always
// answering 0. Kind 3 carries the file's byte total once it is known, kind 4
// comes once when the transfer has ended, however it ended. It runs on the
// transfer thread.
using DownloadEventFn = std::function<int32_t(int32_t kind, int32_t, int64_t value, int32_t, int32_t)>;

inline constexpr int32_t kDownloadEventTotal = 3;
inline constexpr int32_t kDownloadEventEnded = 4;
inline constexpr const char* kDefaultFtpPassword = "yanzhou@localhost";
// No file of ours comes near this; a list that names a larger one is wrong.
inline constexpr int64_t kDownloadCeilingBytes = int64_t{512} << 20;

// How the last task ended.
enum class DownloadResult {
  None,       // no task has run, or it still runs
  Complete,   // the file is in place
  Failed,     // the server failed or the file could not be written
  WrongSize,  // the server sent or announced another size than listed
  Unsigned,   // "<url>.sig" was missing or did not verify
  Stopped,    // Stop() ended it; the part file stays for Resume()
};

// The task's parameters, one field per word of the record the updater fills.
struct DownloadOptions {
  int32_t flags = 1;                                            // 0: unused here
  std::string url;                                              // 1
  std::string savePath;                                         // 2
  std::string ftpUser = "anonymous";                            // 3: kept for completeness; FTP is never spoken
  std::string ftpPassword = kDefaultFtpPassword;                // 4: likewise
  int32_t retries = 1;                                          // 5: further attempts after the first
  int32_t option6 = 0;                                          // 6: unused
  int32_t connectTimeoutMs = 20000;                             // 7: connecting to the server
  int32_t firstByteTimeoutMs = 20000;                           // 8: no byte at all for this long ends an attempt
  int32_t stallTimeoutMs = 20000;                               // 9: no further byte for this long ends an attempt
  int32_t retryDelayMs = 1000;                                  // 10: pause between attempts
  int32_t bufferBytes = 20480;                                  // 11: receive buffer
  int32_t lowSpeedBytes = 1024;                                 // 12: lowest rate, bytes per second
  int32_t option13 = 0;                                         // 13: unused
  DownloadEventFn onEvent;                                      // 14
  std::string option15;                                         // 15: unused
  int32_t option16 = 1;                                         // 16: unused
  std::string fileTypes = ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm";  // 17: unused
  std::string option18;                                         // 18: unused
  std::string option19;                                         // 19: unused
  // Beyond the record's words; Start leaves them as they are.
  // An attempt that brings fewer than lowSpeedBytes a second over this
  // window ends like a stalled one, so a trickle cannot hold a file forever.
  int32_t lowSpeedWindowMs = 30000;
  // The largest file taken when its size is not given.
  int64_t maxFileBytes = kDownloadCeilingBytes;
  // The 32 raw bytes of an Ed25519 key; when set, a file lands only with a
  // signature "<url>.sig" (64 raw bytes) that verifies for its bytes.
  std::string signatureKey;
  int32_t signatureTimeoutMs = 30000;
};

struct DownloadEngine;

class DownloadTask {
 public:
  explicit DownloadTask(std::string ftpPassword = kDefaultFtpPassword);
  ~DownloadTask();
  DownloadTask(const DownloadTask& other);
  DownloadTask& operator=(const DownloadTask& other);

  // Sets the start values, stops a transfer that still runs and begins a new
  // one from a fresh "<savePath>.part". expectedBytes >= 0 keeps the target
  // unless the file came with exactly that many bytes, and ends the attempt
  // (deleting the part file) once the server sends or announces any other
  // count; without it, maxFileBytes bounds the file. privateFile keeps the
  // finished file readable by its owner only (mode 0600). False when the
  // address is not http or https or no thread could start; the callback then
  // still gets its kind 4.
  bool Start(const std::string& url, const std::string& savePath, int64_t expectedBytes = -1, bool privateFile = false);
  // Stops the transfer and waits for its thread; the ".part" stays for
  // Resume and the target is not touched.
  void Stop();
  // Continues the last task from its ".part" and its task data.
  bool Resume();
  // Bytes per second for the attempts that follow; 0 lifts the limit.
  // Returns the limit now in force.
  int32_t LimitSpeed(int32_t bytesPerSecond);
  // Bytes per second of the running attempt; 0 when nothing runs.
  int32_t GetSpeed() const;
  // Bytes of the file so far, across retries; 0 before the first byte and
  // again once the task has ended.
  int32_t GetDoneLength() const;
  // Retries made so far in the current task.
  int32_t GetRetryCount() const;
  // Fetches what Resume needs into taskData(); false when no task ran.
  bool GetTaskData();

  const DownloadOptions& options() const { return options_; }
  DownloadOptions& options() { return options_; }
  const std::string& taskData() const { return taskData_; }
  // Whether the last task ended with the file in place.
  bool Succeeded() const;
  DownloadResult Result() const;
  // Tests only: caps the pause between attempts, for this task and its copies.
  void SetRetryDelayCap(int32_t ms);

 private:
  bool Launch(bool resume);

  std::shared_ptr<DownloadEngine> handle_;
  DownloadOptions options_;
  std::string taskData_;
  int64_t expectedBytes_ = -1;
  bool privateFile_ = false;
};

}  // namespace yz
