#include "platform/http_worker.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

#include "platform/curl_web.h"

namespace yz {
namespace {

struct Worker {
  std::shared_ptr<HttpTransfer> transfer;
  std::thread thread;
};

// Cancels and joins the given workers; a joinable thread must never reach its
// destructor.
void CancelAndJoin(std::vector<Worker>& workers) {
  for (Worker& worker : workers) worker.transfer->cancel.store(true);
  for (Worker& worker : workers) {
    if (worker.thread.joinable()) worker.thread.join();
  }
  workers.clear();
}

// The running workers. Its destructor ends the stragglers at exit, so a
// program that leaves without ShutdownHttpWorkers (or a test program) does not
// abort on a still-joinable thread.
struct WorkerList {
  std::vector<Worker> workers;
  ~WorkerList() { CancelAndJoin(workers); }
};

std::mutex g_workersMutex;
WorkerList g_workers;
std::once_flag g_curlInit;

bool Cancelled(const HttpTransfer& transfer) {
  return transfer.cancel.load(std::memory_order_relaxed) ||
         (transfer.call.stopFlag && transfer.call.stopFlag->load(std::memory_order_relaxed));
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  if (Cancelled(*transfer)) return 0;
  // A body past its limit is refused, not cut: a short write ends the
  // transfer as failed.
  if (size * count > transfer->call.maxBodyBytes - transfer->response.size()) return 0;
  transfer->response.append(data, size * count);
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Cancelled(*static_cast<HttpTransfer*>(user)) ? 1 : 0;
}

void Run(HttpTransfer* transfer) {
  const HttpCall& call = transfer->call;
  CURL* curl = curl_easy_init();
  if (!curl) {
    transfer->done.store(true, std::memory_order_release);
    return;
  }
  curl_slist* headers = nullptr;
  for (const std::string& header : call.headers) headers = curl_slist_append(headers, header.c_str());

  SetWebOnlyOptions(curl, call.url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, call.userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(call.timeoutMs > 0 ? call.timeoutMs : 1));
  // A server that announces a longer body is refused before it sends it.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(call.maxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  if (call.post) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);

  transfer->status = status;
  transfer->ok = rc == CURLE_OK && !Cancelled(*transfer);
  if (!transfer->ok) transfer->response.clear();
  transfer->done.store(true, std::memory_order_release);
}

// Joins workers that have finished; called with the mutex held.
void ReapFinished() {
  std::vector<Worker>& workers = g_workers.workers;
  for (auto it = workers.begin(); it != workers.end();) {
    if (it->transfer->done.load(std::memory_order_acquire)) {
      it->thread.join();
      it = workers.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

std::shared_ptr<HttpTransfer> StartHttpTransfer(HttpCall call) {
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  auto transfer = std::make_shared<HttpTransfer>();
  transfer->call = std::move(call);
  std::lock_guard<std::mutex> lock(g_workersMutex);
  ReapFinished();
  // The thread keeps its own reference, so the block outlives an impatient
  // caller.
  std::shared_ptr<HttpTransfer> keep = transfer;
  g_workers.workers.push_back(Worker{transfer, std::thread([keep] { Run(keep.get()); })});
  return transfer;
}

void RunHttpTransfer(HttpTransfer& transfer) {
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Run(&transfer);
}

void ShutdownHttpWorkers() {
  std::vector<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(g_workersMutex);
    workers.swap(g_workers.workers);
  }
  CancelAndJoin(workers);
}

}  // namespace yz
