#pragma once
// HTTP transfers on worker threads. Each transfer owns copies of its inputs
// and hands its result back through a shared block; the caller polls the
// block while its own event loop runs. Transfers are cancelled cooperatively,
// never killed. Only http and https are spoken.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace yz {

struct HttpCall {
  std::string url;
  bool post = false;
  std::string body;
  std::vector<std::string> headers;  // "Name: value"; "Name:" removes a default header
  std::string userAgent;
  int timeoutMs = 90000;  // the transfer gives up by itself after this long
  // A response body longer than this ends the transfer as failed.
  std::size_t maxBodyBytes = std::size_t{64} << 20;
  // Also ends the transfer when set; it must outlive the transfer (for
  // transfers run on a thread that already has a stop flag of its own).
  const std::atomic<bool>* stopFlag = nullptr;
};

struct HttpTransfer {
  HttpCall call;
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  // Written by the worker before done is set; read by the caller after.
  bool ok = false;
  long status = 0;
  std::string response;
};

// Starts a transfer on a worker thread of its own.
std::shared_ptr<HttpTransfer> StartHttpTransfer(HttpCall call);
// Runs a transfer to its end on the calling thread, which must not be the
// GUI thread.
void RunHttpTransfer(HttpTransfer& transfer);
// Cancels every running transfer and waits for the workers to end. Called at
// exit.
void ShutdownHttpWorkers();

}  // namespace yz
