#pragma once
// What the start-up update check learns and what its download loop shares.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yz {

// One file of the server's update list, or one local file.
struct UpdateEntry {
  std::string fileName;
  int64_t versionNumber = 0;
  std::string versionText;
  int32_t size = 0;
  bool mustUpdate = false;
  std::string url;
};

// Shared between the download worker, the transfer's callback and the
// update window's timer; each word is read and written whole.
struct UpdateTransferState {
  std::atomic<int32_t> currentFileByteTotal{0};
  std::atomic<bool> downloadFinished{false};
  std::atomic<bool> transferStarted{false};
};

struct UpdateState {
  std::vector<UpdateEntry> localFileVersions;
  std::vector<UpdateEntry> updateList;
  std::string changeLog;
  std::string newExecutableName;
  std::shared_ptr<UpdateTransferState> transfer = std::make_shared<UpdateTransferState>();
  // Set by the update window while it is open: its status label and its
  // change-log box.
  std::function<void(const std::string&)> statusHook;
  std::function<void(const std::string&)> changeLogHook;
};

}  // namespace yz
