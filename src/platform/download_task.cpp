#include "platform/download_task.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/curl_web.h"
#include "platform/files.h"
#include "platform/http_worker.h"
#include "platform/signature.h"

namespace yz {

// What one task's transfer thread and its pollers share.
struct DownloadJob {
  DownloadOptions options;
  int64_t expectedBytes = -1;
  bool privateFile = false;
  bool resume = false;
  uint64_t generation = 0;
  int32_t retryDelayMs = 0;
  int32_t speedLimit = 0;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> done{0};
  std::atomic<int32_t> speed{0};
  std::atomic<int32_t> retries{0};
  std::atomic<bool> ended{false};
  std::atomic<DownloadResult> result{DownloadResult::None};
};

struct DownloadEngine {
  std::mutex startMutex;  // one start or stop at a time; guards thread
  std::thread thread;
  std::mutex jobMutex;  // guards job and generation against event delivery
  std::shared_ptr<DownloadJob> job;
  uint64_t generation = 0;
  std::atomic<int32_t> speedLimit{0};
  std::atomic<int32_t> retryDelayCapMs{INT32_MAX};

  std::shared_ptr<DownloadJob> Current() {
    std::lock_guard<std::mutex> lock(jobMutex);
    return job;
  }
  // Asks the running transfer to stop and waits for its thread; called with
  // startMutex held.
  void StopAndJoin() {
    if (std::shared_ptr<DownloadJob> running = Current()) running->stop.store(true);
    if (thread.joinable()) thread.join();
  }
  ~DownloadEngine() {
    std::lock_guard<std::mutex> lock(startMutex);
    StopAndJoin();
  }
};

namespace {

using SteadyClock = std::chrono::steady_clock;

std::once_flag g_curlInit;

enum class Attempt { Complete, Retry, GiveUp, WrongSize, Stopped };

// Hands an event to the callback unless a newer task has begun since.
void Deliver(DownloadEngine& engine, DownloadJob& job, int32_t kind, int64_t value) {
  std::lock_guard<std::mutex> lock(engine.jobMutex);
  if (engine.generation != job.generation || !job.options.onEvent) return;
  job.options.onEvent(kind, 0, value, 0, 0);
}

bool IsWebAddress(const std::string& url) {
  const auto startsWith = [&](const char* prefix) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    if (url.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] - 'A' + 'a') : url[i];
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

int64_t FileSize(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// One attempt's state, seen by curl's callbacks.
struct AttemptState {
  DownloadEngine* engine = nullptr;
  DownloadJob* job = nullptr;
  CURL* curl = nullptr;
  int fd = -1;
  int64_t offset = 0;        // bytes already in the part file when the attempt began
  int64_t fileBytes = 0;     // bytes in the part file now
  int64_t limit = 0;         // bytes the part file may hold
  int64_t rangeStart = -1;   // start of the answer's Content-Range, -1 when none
  bool headChecked = false;  // the status of the answer was looked at
  bool refused = false;      // the answer's status or range was not acceptable
  bool wrongSize = false;    // the answer sent or announced another size
  bool writeFailed = false;
  int64_t lastTotal = -1;
  int64_t lastSeenBytes = -1;
  SteadyClock::time_point lastByteAt = SteadyClock::now();
  // The lowest-rate window: when it began and the bytes seen by then.
  SteadyClock::time_point windowStart = SteadyClock::now();
  int64_t windowBytes = 0;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<AttemptState*>(user);
  const std::string line(data, size * count);
  // A redirect brings a head of its own: only the last one counts.
  if (line.rfind("HTTP/", 0) == 0) state->rangeStart = -1;
  std::string lower;
  for (const char c : line) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower.rfind("content-range:", 0) == 0) {
    const std::size_t bytes = lower.find("bytes ");
    if (bytes != std::string::npos) {
      long long start = -1;
      if (std::sscanf(lower.c_str() + bytes + 6, "%lld", &start) == 1) state->rangeStart = start;
    }
  }
  return size * count;
}

// Whether a file of this many bytes may be taken.
bool SizeAllowed(const DownloadJob& job, int64_t bytes) {
  return bytes <= job.options.maxFileBytes && (job.expectedBytes < 0 || bytes == job.expectedBytes);
}

// Looks at the answer's status before its first body byte: a whole file
// restarts the part file, a range must continue it exactly, anything else
// is refused. An announced length must make up the listed size.
bool AcceptHead(AttemptState& state) {
  state.headChecked = true;
  long status = 0;
  curl_easy_getinfo(state.curl, CURLINFO_RESPONSE_CODE, &status);
  int64_t base = 0;
  if (status == 200) {
    if (state.offset > 0 && ftruncate(state.fd, 0) != 0) return false;
    state.offset = 0;
    state.fileBytes = 0;
    state.job->done.store(0);
  } else if (status == 206 && state.rangeStart == state.offset) {
    base = state.offset;
  } else {
    return false;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(state.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length >= 0 && !SizeAllowed(*state.job, base + length)) {
    state.wrongSize = true;
    return false;
  }
  if (length >= 0 && base + length != state.lastTotal) {
    state.lastTotal = base + length;
    Deliver(*state.engine, *state.job, kDownloadEventTotal, state.lastTotal);
  }
  return true;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<AttemptState*>(user);
  if (state->job->stop.load(std::memory_order_relaxed)) return 0;
  if (!state->headChecked && !AcceptHead(*state)) {
    state->refused = true;
    return 0;
  }
  const size_t total = size * count;
  // Not one byte past what the file may hold reaches the disk.
  if (static_cast<int64_t>(total) > state->limit - state->fileBytes) {
    state->wrongSize = true;
    return 0;
  }
  size_t written = 0;
  while (written < total) {
    const ssize_t n = write(state->fd, data + written, total - written);
    if (n <= 0) {
      state->writeFailed = true;
      return 0;
    }
    written += static_cast<size_t>(n);
  }
  state->fileBytes += static_cast<int64_t>(total);
  state->job->done.fetch_add(static_cast<int64_t>(total));
  return total;
}

int OnProgress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
  auto* state = static_cast<AttemptState*>(user);
  DownloadJob& job = *state->job;
  if (job.stop.load(std::memory_order_relaxed)) return 1;
  curl_off_t speed = 0;
  curl_easy_getinfo(state->curl, CURLINFO_SPEED_DOWNLOAD_T, &speed);
  job.speed.store(static_cast<int32_t>(std::min<curl_off_t>(speed, INT32_MAX)));
  const SteadyClock::time_point at = SteadyClock::now();
  // A link slower than the lowest rate over a whole window ends the
  // attempt, however steadily its bytes trickle in.
  const DownloadOptions& o = job.options;
  if (o.lowSpeedBytes > 0 && o.lowSpeedWindowMs > 0 &&
      at - state->windowStart >= std::chrono::milliseconds(o.lowSpeedWindowMs)) {
    if ((now - state->windowBytes) * 1000 < static_cast<int64_t>(o.lowSpeedBytes) * o.lowSpeedWindowMs) return 1;
    state->windowStart = at;
    state->windowBytes = now;
  }
  // Otherwise a slow link may take as long as it needs; a link that moves
  // no byte for the set time ends the attempt.
  if (now != state->lastSeenBytes) {
    state->lastSeenBytes = now;
    state->lastByteAt = at;
    return 0;
  }
  const int32_t limitMs = now == 0 && state->offset == 0 ? job.options.firstByteTimeoutMs : job.options.stallTimeoutMs;
  const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(at - state->lastByteAt).count();
  return limitMs > 0 && quiet > limitMs ? 1 : 0;
}

Attempt RunAttempt(DownloadEngine& engine, DownloadJob& job, int fd) {
  AttemptState state;
  state.engine = &engine;
  state.job = &job;
  state.fd = fd;
  state.offset = std::max<int64_t>(FileSize(fd), 0);
  state.fileBytes = state.offset;
  state.limit =
      job.expectedBytes >= 0 ? std::min(job.expectedBytes, job.options.maxFileBytes) : job.options.maxFileBytes;
  job.done.store(state.offset);
  CURL* curl = curl_easy_init();
  if (!curl) return Attempt::Retry;
  state.curl = curl;
  const DownloadOptions& o = job.options;
  SetWebOnlyOptions(curl, o.url.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(o.connectTimeoutMs, 1)));
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(std::max(o.bufferBytes, 1024)));
  if (job.speedLimit > 0) {
    curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(job.speedLimit));
  }
  if (state.offset > 0) curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(state.offset));
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // An empty file brings no body for the status check to run on.
  const bool emptyOk =
      rc == CURLE_OK && !state.headChecked && (status == 200 || (status == 206 && state.rangeStart == state.offset));
  if (rc == CURLE_OK && !state.headChecked && status == 200 && ftruncate(fd, 0) != 0) state.writeFailed = true;
  curl_easy_cleanup(curl);
  job.speed.store(0);

  if (job.stop.load()) return Attempt::Stopped;
  if (state.wrongSize) return Attempt::WrongSize;
  if (state.writeFailed) return Attempt::GiveUp;
  if (rc == CURLE_OK && (state.headChecked ? !state.refused : emptyOk)) return Attempt::Complete;
  if (rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_URL_MALFORMAT || rc == CURLE_TOO_MANY_REDIRECTS) {
    return Attempt::GiveUp;
  }
  // The file is not there or not ours to have: asking again will not help.
  if (status >= 400 && status < 500 && status != 408 && status != 429) return Attempt::GiveUp;
  if (status == 206 && state.refused) {
    // The server answered another range than asked: start over whole.
    if (ftruncate(fd, 0) != 0) return Attempt::GiveUp;
  }
  return Attempt::Retry;
}

// Whether "<url>.sig" holds a signature of the part file's bytes.
bool SignatureHolds(DownloadJob& job, int fd) {
  HttpTransfer fetch;
  fetch.call = SignatureFileCall(job.options.url, job.options.signatureTimeoutMs);
  fetch.call.stopFlag = &job.stop;
  RunHttpTransfer(fetch);
  const std::optional<std::string> signature = SignatureFileBody(fetch);
  if (!signature) return false;
  // The bytes checked are those the transfer wrote and the rename puts in
  // place: the part file's own descriptor, not its path.
  const std::optional<std::string> bytes = ReadDescriptor(fd);
  return bytes && VerifyEd25519Signature(*bytes, *signature, job.options.signatureKey);
}

// Moves the finished part file over the target, when it is what was wanted.
DownloadResult Finish(DownloadJob& job, int fd, const std::string& part) {
  if (!SizeAllowed(job, FileSize(fd))) return DownloadResult::WrongSize;
  if (!job.options.signatureKey.empty() && !SignatureHolds(job, fd)) {
    return job.stop.load() ? DownloadResult::Stopped : DownloadResult::Unsigned;
  }
  if (fchmod(fd, job.privateFile ? 0600 : 0644) != 0) return DownloadResult::Failed;
  if (fsync(fd) != 0) return DownloadResult::Failed;
  return std::rename(part.c_str(), job.options.savePath.c_str()) == 0 ? DownloadResult::Complete
                                                                      : DownloadResult::Failed;
}

void RunJob(DownloadEngine* engine, std::shared_ptr<DownloadJob> job) {
  const std::string part = job->options.savePath + ".part";
  if (!job->resume) unlink(part.c_str());
  // Never follow a link someone left at the part file's place. Read as
  // well: the signature is checked on the bytes this descriptor wrote.
  const int fd = open(part.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  DownloadResult result = DownloadResult::Failed;
  if (fd >= 0) {
    for (int32_t attempt = 0;; ++attempt) {
      if (attempt > 0) {
        job->retries.fetch_add(1);
        const auto until = SteadyClock::now() + std::chrono::milliseconds(job->retryDelayMs);
        while (!job->stop.load() && SteadyClock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      if (job->stop.load()) {
        result = DownloadResult::Stopped;
        break;
      }
      const Attempt attempted = RunAttempt(*engine, *job, fd);
      if (attempted == Attempt::Stopped) {
        result = DownloadResult::Stopped;
        break;
      }
      if (attempted == Attempt::Complete) {
        result = Finish(*job, fd, part);
        break;
      }
      // A server that sends more than the file holds would only do so again.
      if (attempted == Attempt::WrongSize) {
        result = DownloadResult::WrongSize;
        break;
      }
      if (attempted == Attempt::GiveUp || attempt >= job->options.retries) break;
    }
    close(fd);
  }
  if (result != DownloadResult::Complete && result != DownloadResult::Stopped) unlink(part.c_str());
  job->result.store(result);
  job->done.store(0);
  job->speed.store(0);
  job->ended.store(true);
  Deliver(*engine, *job, kDownloadEventEnded, 0);
}

}  // namespace

DownloadTask::DownloadTask(std::string ftpPassword) : handle_(std::make_shared<DownloadEngine>()) {
  options_.ftpPassword = std::move(ftpPassword);
}

DownloadTask::~DownloadTask() = default;

DownloadTask::DownloadTask(const DownloadTask& other) = default;

DownloadTask& DownloadTask::operator=(const DownloadTask& other) = default;

bool DownloadTask::Start(const std::string& url, const std::string& savePath, int64_t expectedBytes, bool privateFile) {
  options_.flags = 4096;
  options_.url = url;
  options_.savePath = savePath;
  options_.retries = 5;
  options_.connectTimeoutMs = 5000;
  options_.firstByteTimeoutMs = 5000;
  options_.stallTimeoutMs = 10000;
  options_.retryDelayMs = 1000;
  options_.bufferBytes = 10240;
  expectedBytes_ = expectedBytes;
  privateFile_ = privateFile;
  taskData_.clear();
  return Launch(false);
}

bool DownloadTask::Launch(bool resume) {
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  DownloadEngine& engine = *handle_;
  std::lock_guard<std::mutex> lock(engine.startMutex);
  {
    // From here on the previous task's late events go nowhere.
    std::lock_guard<std::mutex> jobLock(engine.jobMutex);
    ++engine.generation;
  }
  engine.StopAndJoin();

  auto job = std::make_shared<DownloadJob>();
  job->options = options_;
  job->expectedBytes = expectedBytes_;
  job->privateFile = privateFile_;
  job->resume = resume;
  job->retryDelayMs = std::clamp(options_.retryDelayMs, 0, engine.retryDelayCapMs.load());
  job->speedLimit = engine.speedLimit.load();
  {
    std::lock_guard<std::mutex> jobLock(engine.jobMutex);
    job->generation = engine.generation;
    engine.job = job;
  }
  if (!IsWebAddress(options_.url) || options_.savePath.empty()) {
    job->result.store(DownloadResult::Failed);
    job->ended.store(true);
    Deliver(engine, *job, kDownloadEventEnded, 0);
    return false;
  }
  try {
    engine.thread = std::thread(RunJob, &engine, job);
  } catch (const std::system_error&) {
    job->result.store(DownloadResult::Failed);
    job->ended.store(true);
    Deliver(engine, *job, kDownloadEventEnded, 0);
    return false;
  }
  return true;
}

void DownloadTask::Stop() {
  DownloadEngine& engine = *handle_;
  std::lock_guard<std::mutex> lock(engine.startMutex);
  engine.StopAndJoin();
  GetTaskData();
}

bool DownloadTask::Resume() {
  if (options_.url.empty() || options_.savePath.empty()) return false;
  return Launch(true);
}

int32_t DownloadTask::LimitSpeed(int32_t bytesPerSecond) {
  handle_->speedLimit.store(std::max(bytesPerSecond, 0));
  return handle_->speedLimit.load();
}

int32_t DownloadTask::GetSpeed() const {
  const std::shared_ptr<DownloadJob> job = handle_->Current();
  return job ? job->speed.load() : 0;
}

int32_t DownloadTask::GetDoneLength() const {
  const std::shared_ptr<DownloadJob> job = handle_->Current();
  if (!job || job->ended.load()) return 0;
  return static_cast<int32_t>(std::min<int64_t>(job->done.load(), INT32_MAX));
}

int32_t DownloadTask::GetRetryCount() const {
  const std::shared_ptr<DownloadJob> job = handle_->Current();
  return job ? job->retries.load() : 0;
}

bool DownloadTask::GetTaskData() {
  const std::shared_ptr<DownloadJob> job = handle_->Current();
  if (!job) return false;
  // What Resume needs beyond the options: where the part file stood.
  taskData_ = job->options.url + "\n" + job->options.savePath + ".part\n" + std::to_string(job->done.load());
  return true;
}

void DownloadTask::SetRetryDelayCap(int32_t ms) { handle_->retryDelayCapMs.store(std::max(ms, 0)); }

bool DownloadTask::Succeeded() const { return Result() == DownloadResult::Complete; }

DownloadResult DownloadTask::Result() const {
  const std::shared_ptr<DownloadJob> job = handle_->Current();
  return job && job->ended.load() ? job->result.load() : DownloadResult::None;
}

}  // namespace yz
